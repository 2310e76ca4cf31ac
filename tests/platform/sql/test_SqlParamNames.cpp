// Parameter names in a statement: one parameter per name whatever its case, in the order of
// first use, bound at every place the name stands; values kept by name when the text changes.
#include "TestBackends.h"
#include "platform/sql/SqlQuery.h"

#include <gtest/gtest.h>

using namespace zv;
using zvtest::Backend;
using zvtest::DatabaseTest;

namespace {

// Fixture on both backends for how parameter names in a text map to the entries of Params().
class SqlParamNamesTest : public DatabaseTest {
protected:
    // The first row of the statement, after binding 10 * (n + 1) to the n-th parameter.
    QString firstRow(TSQLQuery& q) {
        // Values follow the order of q.Params(), which is the order of first use, so the n-th
        // distinct name gives 10 * (n + 1) wherever it stands: "SELECT :a, :B, :A" gives 10|20|10.
        for (int i = 0; i < q.Params().size(); ++i)
            q.Params()[i].Value = TVariant(std::int64_t{10} * (i + 1));
        q.Open();
        QStringList row;
        for (int i = 0; i < q.FieldCount(); ++i)
            row << q.Fields(i).AsString();
        q.Close();
        return row.join(u'|');
    }
};

// Builds ":P0, :P1, ..." or, with reverse, ":P59, ..., :P0" for an n of 60; either way it yields n
// distinct names.
QString numbered(int n, const char* prefix, bool reverse) {
    QStringList names;
    for (int i = 0; i < n; ++i)
        names << QStringLiteral(":%1%2").arg(QString::fromLatin1(prefix)).arg(reverse ? n - 1 - i : i);
    return names.join(QStringLiteral(", "));
}

TEST_P(SqlParamNamesTest, RepeatedNamesShareOneParameter) {
    QString manyExpected;
    // Expected row for the sixty-name case: 10 to 600 for P0 to P59, then 600 back down to 10 for
    // p59 to p0, which bind to the same parameters.
    for (int i = 0; i < 60; ++i)
        manyExpected += (i ? QStringLiteral("|") : QString()) + QString::number(10 * (i + 1));
    for (int i = 59; i >= 0; --i)
        manyExpected += u'|' + QString::number(10 * (i + 1));
    // names is the expected parameter list, each name spelled as first written, and row is what
    // the statement returns once firstRow has bound it.
    const struct Case {
        const char* what;
        QString sql;
        QStringList names;
        QString row;
    } cases[] = {
        {"case differs", QStringLiteral("SELECT :a, :B, :A, :b, :c"), {"a", "B", "c"}, "10|20|10|20|30"},
        {"name inside a longer one",
         QStringLiteral("SELECT :KEY1, :KEY, :key1, :Key"),
         {"KEY1", "KEY"},
         "10|20|10|20"},
        {"non-ASCII letters keep their case", QStringLiteral("SELECT :É, :é, :É"), {"É", "é"}, "10|20|10"},
        {"sixty names, then each again backwards in lower case",
         QStringLiteral("SELECT %1, %2").arg(numbered(60, "P", false), numbered(60, "p", true)),
         [] {
             QStringList n;
             for (int i = 0; i < 60; ++i)
                 n << QStringLiteral("P%1").arg(i);
             return n;
         }(),
         manyExpected},
    };
    for (const Case& c : cases) {
        // A new query per case, so a parameter list from one case cannot carry into the next.
        TSQLQuery q(&conn());
        q.SetSQLText(c.sql);
        QStringList names;
        for (const TParam& p : q.Params())
            names << p.Name;
        EXPECT_EQ(names, c.names) << c.what;
        EXPECT_EQ(firstRow(q), c.row) << c.what;
    }
}

// Values set on the first text move by name, regardless of case, into the second text: :Y takes
// y's 6, :x keeps 5, and :z starts unassigned. The names take their new spelling.
TEST_P(SqlParamNamesTest, ValuesFollowTheirNameIntoANewText) {
    TSQLQuery q(&conn());
    q.SetSQLText(QStringLiteral("SELECT :X, :y, :x"));
    ASSERT_EQ(q.Params().size(), 1 + 1);
    q.Params()[0].Value = TVariant(std::int64_t{5});
    q.Params()[1].Value = TVariant(std::int64_t{6});
    q.SetSQLText(QStringLiteral("SELECT :Y, :z, :x, :Z"));
    QStringList names, values;
    for (const TParam& p : q.Params()) {
        names << p.Name;
        values << (p.Value.isNullOrUnassigned() ? QStringLiteral("-") : p.Value.toString());
    }
    EXPECT_EQ(names, QStringList({"Y", "z", "x"}));
    EXPECT_EQ(values, QStringList({"6", "-", "5"}));
    // ParamByName finds z when asked for Z, so both of its places read 7, which makes the row
    // 6|7|5|7.
    q.ParamByName(QStringLiteral("Z")).Value = TVariant(std::int64_t{7});
    q.Open();
    EXPECT_EQ(q.Fields(0).AsString() + u'|' + q.Fields(1).AsString() + u'|' + q.Fields(2).AsString() + u'|' +
                  q.Fields(3).AsString(),
              QStringLiteral("6|7|5|7"));
}

// Both backends run these cases.
INSTANTIATE_TEST_SUITE_P(Db, SqlParamNamesTest, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         zvtest::BackendNamer());

} // namespace

// Updates and deletes that compare every column find rows whose stored values differ in form
// from what the dataset read (a NUMERIC computed by the database, a date-time column holding a
// date, a date column holding a date-time, single-precision floats, padded text).
#include "QtPrint.h"
#include "TestBackends.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSetProvider.h"
#include "platform/sql/SqlQuery.h"

#include <gtest/gtest.h>

using namespace zv;
using zvtest::Backend;

namespace {

// One kind of awkward column: `type` and `stored` each hold one entry per backend, picked by
// `backendIndex`, so a single entry can state the same case in each backend's own SQL.
struct Awkward {
    const char* name;
    // Column type per backend: SQLite, MariaDB, Firebird.
    const char* type[3];
    // The stored value as SQL per backend, as another program may have written it.
    const char* stored[3];
};

// Each entry gets its own table and three rows. The `stored` texts are spliced into the INSERT as
// they stand, so an expression such as `107*0.07` or `1.0/3` is worked out by the database, not by
// the test.
const Awkward kAwkward[] = {
    {"money computed by the database",
     {"NUMERIC", "DECIMAL(19,4)", "DECIMAL(18,4)"},
     {"107*0.07", "107*0.07", "107*0.07"}},
    {"money with more decimals than read",
     {"NUMERIC", "DECIMAL(19,6)", "DECIMAL(18,6)"},
     {"1.234567", "1.234567", "1.234567"}},
    {"date-time column holding a date",
     {"DATETIME", "DATETIME", "TIMESTAMP"},
     {"'2024-03-05'", "'2024-03-05'", "'2024-03-05'"}},
    {"date-time with milliseconds",
     {"DATETIME", "DATETIME(3)", "TIMESTAMP"},
     {"'2024-03-05 10:20:30.123'", "'2024-03-05 10:20:30.123'", "'2024-03-05 10:20:30.123'"}},
    {"date column holding a date-time",
     {"DATE", "DATE", "DATE"},
     {"'2024-03-05 10:20:30'", "'2024-03-05'", "'2024-03-05'"}},
    {"time column", {"TIME", "TIME", "TIME"}, {"'10:20'", "'10:20'", "'10:20'"}},
    {"single-precision float", {"REAL", "FLOAT", "FLOAT"}, {"0.1", "0.1", "0.1"}},
    {"double", {"DOUBLE", "DOUBLE", "DOUBLE PRECISION"}, {"1.0/3", "1.0/3", "1.0/3"}},
    {"integer stored as text", {"INTEGER", "INTEGER", "INTEGER"}, {"'42'", "'42'", "'42'"}},
    {"padded text", {"CHAR(10)", "CHAR(10)", "CHAR(10)"}, {"'ab'", "'ab'", "'ab'"}},
    {"text with trailing blanks",
     {"VARCHAR(10)", "VARCHAR(10)", "VARCHAR(10)"},
     {"'ab  '", "'ab  '", "'ab  '"}},
    {"Thai text", {"VARCHAR(20)", "VARCHAR(20)", "VARCHAR(20)"}, {"'ภาษาไทย'", "'ภาษาไทย'", "'ภาษาไทย'"}},
    {"boolean-like small integer", {"SMALLINT", "SMALLINT", "SMALLINT"}, {"1", "1", "1"}},
};

// Maps a backend to the column of `Awkward::type` and `Awkward::stored`: Sqlite gives 0, MariaDb
// gives 1, and any other backend falls to 2.
int backendIndex(Backend b) {
    return b == Backend::Sqlite ? 0 : b == Backend::MariaDb ? 1 : 2;
}

// Each test gets its own `TestDatabase` for the backend in the parameter. The ASSERT in `SetUp`
// stops the test before its body runs if the connection failed.
class StoredFormTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        db = std::make_unique<zvtest::TestDatabase>(GetParam(), QStringLiteral("sf"),
                                                    QStringLiteral("sftest"));
        ASSERT_TRUE(db->connected());
    }

    std::unique_ptr<zvtest::TestDatabase> db;
};

// With `upWhereAll`, every UPDATE and DELETE compares every column it read. If the stored form
// differs from the read form, no row matches and a reconcile error follows. Row 1 changes only
// `AW_N`, row 2 puts the awkward value into the WHERE and null into the SET, and row 3 is deleted.
TEST_P(StoredFormTest, EveryColumnComparisonFindsTheRowItRead) {
    const int b = backendIndex(GetParam());
    for (const Awkward& a : kAwkward) {
        SCOPED_TRACE(a.name);
        // `&a - kAwkward` is the entry's position, so the third entry gives table AW2. Each case
        // then starts from an empty table of its own type.
        const QString table = QStringLiteral("AW%1").arg(&a - kAwkward);
        db->exec(
            QStringLiteral("CREATE TABLE %1 (AW_KEY INTEGER NOT NULL PRIMARY KEY, AW_V %2, AW_N VARCHAR(10))")
                .arg(table, QString::fromUtf8(a.type[b])));
        // Three identical rows, keys 1 to 3, one for each kind of change made below.
        for (int key = 1; key <= 3; ++key)
            db->exec(QStringLiteral("INSERT INTO %1 VALUES (%2, %3, 'old')")
                         .arg(table)
                         .arg(key)
                         .arg(QString::fromUtf8(a.stored[b])));
        TSQLQuery query(&db->conn());
        TDataSetProvider provider(QStringLiteral("pvAw"));
        provider.SetDataSet(&query);
        // `poAllowCommandText` lets the client dataset send its own SELECT, set at `CommandText`
        // below.
        provider.Options = {poAllowCommandText};
        // The test only means something when every column is compared, so it checks that the
        // default mode is still `upWhereAll` rather than setting it.
        ASSERT_EQ(provider.UpdateMode, upWhereAll);
        TClientDataSet cds;
        cds.SetProvider(&provider);
        cds.CommandText = QStringLiteral("SELECT * FROM %1 ORDER BY AW_KEY").arg(table);
        cds.Open();
        ASSERT_EQ(cds.RecordCount(), 3);
        // row 1: another column changes; row 2: the awkward value itself is written back; row 3 goes
        cds.First();
        cds.Edit();
        cds.FieldByName(QStringLiteral("AW_N")).SetAsString(QStringLiteral("new"));
        cds.Post();
        cds.Next();
        cds.Edit();
        // `read` is kept only so the failure message at `ApplyUpdates` shows the value as the
        // dataset saw it.
        const TVariant read = cds.FieldByName(QStringLiteral("AW_V")).Value();
        // Writing null changes the awkward column itself, so its old value as read has to match
        // the stored form in the WHERE.
        cds.FieldByName(QStringLiteral("AW_V")).SetValue(TVariant::Null());
        cds.FieldByName(QStringLiteral("AW_N")).SetAsString(QStringLiteral("cleared"));
        cds.Post();
        cds.Next();
        cds.Delete();
        QStringList errors;
        // Installed before `ApplyUpdates`. Each failing row adds its message and is skipped, so
        // one mismatch does not hide the others and all show up in `errors`.
        cds.OnReconcileError = [&](TClientDataSet&, EReconcileError& e, TUpdateKind,
                                   TReconcileAction& action) {
            errors << e.Message();
            action = raSkip;
        };
        // The result counts rows that failed; 0 means all three statements found their row.
        EXPECT_EQ(cds.ApplyUpdates(0), 0) << read.toString().toStdString();
        EXPECT_EQ(errors, QStringList());
        // Three rows less the deleted row 3 leaves 2.
        EXPECT_EQ(db->count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), 2);
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT AW_N FROM %1 WHERE AW_KEY = 1").arg(table)).toString(),
                  QStringLiteral("new"));
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT AW_N FROM %1 WHERE AW_KEY = 2").arg(table)).toString(),
                  QStringLiteral("cleared"));
        EXPECT_TRUE(db->value(QStringLiteral("SELECT AW_V FROM %1 WHERE AW_KEY = 2").arg(table))
                        .isNullOrUnassigned());
    }
}

// The flip side of the test above: whatever lets the awkward forms match must still catch a real
// change. Here 7.49 is read, another statement makes it 7.4901 (a difference of 0.0001), and the
// update of `AW_N` must not find the row.
TEST_P(StoredFormTest, AChangeByAnotherUserIsStillSeen) {
    db->exec(QStringLiteral("CREATE TABLE AWC (AW_KEY INTEGER NOT NULL PRIMARY KEY, AW_V DECIMAL(18,4), "
                            "AW_N VARCHAR(10))"));
    db->exec(QStringLiteral("INSERT INTO AWC VALUES (1, 7.49, 'old')"));
    TSQLQuery query(&db->conn());
    TDataSetProvider provider(QStringLiteral("pvAw"));
    provider.SetDataSet(&query);
    provider.Options = {poAllowCommandText};
    TClientDataSet cds;
    cds.SetProvider(&provider);
    cds.CommandText = QStringLiteral("SELECT * FROM AWC");
    cds.Open();
    // Runs after `Open`, outside `cds`, so `cds` still holds 7.49 as the old value that goes into
    // the WHERE.
    db->exec(QStringLiteral("UPDATE AWC SET AW_V = 7.4901"));
    cds.Edit();
    cds.FieldByName(QStringLiteral("AW_N")).SetAsString(QStringLiteral("mine"));
    cds.Post();
    QStringList errors;
    cds.OnReconcileError = [&](TClientDataSet&, EReconcileError& e, TUpdateKind, TReconcileAction& action) {
        errors << e.Message();
        action = raSkip;
    };
    // One row failed, and the handler skipped it.
    EXPECT_EQ(cds.ApplyUpdates(0), 1);
    EXPECT_EQ(errors, QStringList{QStringLiteral("Record not found or changed by another user")});
    // The skipped update left the row as it was: `AW_N` is still 'old'.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT AW_N FROM AWC")).toString(), QStringLiteral("old"));
}

// Each test runs once for each of the three backends; `BackendNamer` gives the instance names.
INSTANTIATE_TEST_SUITE_P(Databases, StoredFormTest,
                         ::testing::Values(Backend::Sqlite, Backend::MariaDb, Backend::Firebird),
                         zvtest::BackendNamer());

} // namespace

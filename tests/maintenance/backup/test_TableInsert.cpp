// Rows appended by statements sent ahead as text store exactly what bound statements store, over
// every column type and odd values; a failing statement fails the load even when the rows after
// it were already sent, also with the session's key checks off, and the session stays usable.

#include "TempEnv.h"
#include "TestBackends.h"
#include "maintenance/backup/TableIO.h"
#include "platform/core/DateTime.h"
#include "platform/sql/SqlError.h"
#include "platform/sql/SqlQuery.h"
#include "platform/sql/SqlTransaction.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace zvtest;
using namespace zv;

namespace {

class TableInsert : public DatabaseTest {
protected:
    // The backend under test comes from the suite's parameter, so one test body runs once per
    // backend listed at the bottom.
    bool isMaria() const { return GetParam() == Backend::MariaDb; }

    // EXTRA gets no value from any field, so every stored row should show its default 7. DT is
    // DATETIME(3) on MariaDB because plain DATETIME there drops milliseconds, which the rows below
    // carry.
    void createAllTypes(const QString& table) {
        exec(
            QStringLiteral("CREATE TABLE %1 (K INTEGER, S VARCHAR(1200), T %2, I INTEGER, B BIGINT, "
                           "F DOUBLE PRECISION, C DECIMAL(19,4), D DATE, DT %3, TM TIME, BL %4, BO SMALLINT, "
                           "EXTRA INTEGER DEFAULT 7)")
                .arg(table, db->textType(),
                     isMaria() ? QStringLiteral("DATETIME(3)") : QStringLiteral("DATETIME"), db->blobType()));
    }

    // The field order matches the value order in the rows from oddRows, so index 5 is F. The last
    // field names a column the table lacks, and the inserter must skip it.
    static std::vector<TPacketField> allTypeFields() {
        const std::pair<const char*, TFieldType> defs[] = {
            {"K", ftInteger},          {"S", ftString}, {"T", ftMemo},     {"I", ftInteger},
            {"B", ftLargeint},         {"F", ftFloat},  {"C", ftCurrency}, {"D", ftDate},
            {"DT", ftDateTime},        {"TM", ftTime},  {"BL", ftBlob},    {"BO", ftBoolean},
            {"NOT_IN_TABLE", ftString}};
        std::vector<TPacketField> fields;
        for (const auto& [name, type] : defs) {
            TPacketField f;
            f.Name = QString::fromLatin1(name);
            f.DataType = type;
            // Only string fields get a size, the 1200 that matches the VARCHAR(1200) column S.
            f.Size = type == ftString ? 1200 : 0;
            fields.push_back(f);
        }
        return fields;
    }

    // Every row as text, by key; blobs as hex.
    QStringList rowsOf(const QString& table) {
        // Ordering by K lets two tables loaded in different ways be compared line for line. SELECT
        // * also brings back EXTRA.
        TSQLQuery q(&conn());
        q.SetSQLText(QStringLiteral("SELECT * FROM %1 ORDER BY K").arg(table));
        q.Open();
        QStringList rows;
        for (; !q.Eof(); q.Next()) {
            QStringList values;
            for (int i = 0; i < q.FieldCount(); ++i) {
                const TSQLField& f = q.Fields(i);
                // Nulls get a marker no stored text in these tests equals. Blobs are shown as hex,
                // so bytes such as zero, quote and backslash compare exactly.
                values << (f.IsNull()               ? QStringLiteral("<null>")
                           : f.DataType() == ftBlob ? QString::fromLatin1(f.AsBytes().toHex())
                                                    : f.AsString());
            }
            rows << values.join(u'|');
        }
        return rows;
    }

    // Adds every row, then calls Flush, then returns RowsSent, which the tests compare with the
    // number of rows given. The 100 is passed unchanged to the inserter.
    static std::int64_t load(TSQLConnection& c, const QString& table, const std::vector<TPacketField>& fields,
                             const std::vector<TPacketRow>& rows, zvmaint::TInsertSending sending) {
        zvmaint::TTableInserter inserter(c, table, fields, 100, sending);
        for (const TPacketRow& row : rows)
            inserter.Add(row);
        inserter.Flush();
        return inserter.RowsSent();
    }
};

// Wraps values in a row. A row may hold fewer values than there are fields.
TPacketRow rowOf(std::vector<TVariant> values) {
    TPacketRow row;
    row.Values = std::move(values);
    return row;
}

// Odd values of every type, then enough wide rows to need several statements.
std::vector<TPacketRow> oddRows() {
    const TVariant null = TVariant::Null();
    const QString thai = QStringLiteral("ใบกำกับภาษีเต็มรูป ก๊วยเตี๋ยว");
    // Each full row has 13 values, one per field including NOT_IN_TABLE. Keys 1 to 7 stay below
    // the wide rows' keys, so none repeats.
    std::vector<TPacketRow> rows = {
        rowOf({1, null, null, null, null, null, null, null, null, null, null, null, null}),
        rowOf({2, QString(), QString(QLatin1String("")), 0, std::int64_t(0), 0.0, Currency::fromRaw(0),
               TVariant::fromDateTime(EncodeDate(1899, 12, 30)),
               TVariant::fromDateTime(EncodeDate(1900, 1, 1)), TVariant::fromDateTime(EncodeTime(0, 0, 0, 0)),
               QByteArray(""), false, QStringLiteral("x")}),
        rowOf({3, QStringLiteral("it's \\ a \"quote\" '' \\' \\\\"), QStringLiteral("\\n\\0 ' \r\n\ttab"),
               std::numeric_limits<int>::min(), std::numeric_limits<std::int64_t>::min(), -0.0,
               Currency::fromRaw(-999999999999999999LL), TVariant::fromDateTime(EncodeDate(1, 1, 1)),
               TVariant::fromDateTime(EncodeDate(2024, 2, 29) + EncodeTime(23, 59, 59, 999)),
               TVariant::fromDateTime(EncodeTime(23, 59, 59, 0)), QByteArray("\x00'\\\xff\x01", 5), true,
               null}),
        rowOf({4, thai, QString(thai + QStringLiteral(" 😀 ๑๒๓")), std::numeric_limits<int>::max(),
               std::numeric_limits<std::int64_t>::max(), 1.7976931348623157e308,
               Currency::fromRaw(999999999999999999LL), TVariant::fromDateTime(EncodeDate(9999, 12, 31)),
               TVariant::fromDateTime(EncodeDate(1999, 12, 31) + EncodeTime(12, 0, 0, 5)),
               TVariant::fromDateTime(EncodeTime(12, 30, 15, 250)), QByteArray(300, '\''), -1, null}),
        rowOf({5, QStringLiteral("é ß ¢ €"), QString(1000, u'\''), -1, std::int64_t(-1), 4.9e-324,
               Currency::fromRaw(-1), TVariant::fromDateTime(EncodeDate(2567, 6, 15)),
               TVariant::fromDateTime(EncodeDate(2024, 1, 1)), null, null, null, null}),
        rowOf({6, QStringLiteral("0.1"), QStringLiteral("NULL"), 42, std::int64_t(1) << 53, 0.1,
               Currency::fromRaw(5000), TVariant::fromDateTime(EncodeDate(2024, 3, 1)),
               TVariant::fromDateTime(EncodeDate(2024, 3, 1) + EncodeTime(0, 0, 1, 0)), null,
               QByteArray(70000, '\\'), true, null}),
        rowOf({7, QStringLiteral("short row")}), // the fields after the last value are null
    };
    // Adds 1500 wide rows, keys 100 to 1599, each with an 1100-character string. Months and days
    // stay valid: for k = 100 the date is 2024-05-17, from 1 + 100 % 12 and 1 + 100 % 28.
    for (int k = 100; k < 1600; ++k)
        rows.push_back(rowOf(
            {k, QString(1100, QChar(u'ก' + k % 40)), QStringLiteral("line %1").arg(k), k, k * 1000003LL,
             k / 7.0, Currency::fromRaw(k * 12345LL - 9000000),
             TVariant::fromDateTime(EncodeDate(2024, 1 + k % 12, 1 + k % 28)),
             TVariant::fromDateTime(EncodeDate(2024, 5, 5) + EncodeTime(k % 24, k % 60, k % 60, k % 1000)),
             TVariant::fromDateTime(EncodeTime(k % 24, 1, 2, 0)), QByteArray(k % 50, char(k)), k % 2 == 0,
             null}));
    return rows;
}

TEST_P(TableInsert, AheadStoresWhatBoundStatementsStore) {
    createAllTypes(QStringLiteral("BOUND_T"));
    createAllTypes(QStringLiteral("AHEAD_T"));
    const std::vector<TPacketField> fields = allTypeFields();
    const std::vector<TPacketRow> rows = oddRows();
    {
        // Ahead is only a request. The inserter reports sending ahead only on MariaDB, and on
        // SQLite this test compares bound with bound. Its 12 columns exclude NOT_IN_TABLE.
        zvmaint::TTableInserter probe(conn(), QStringLiteral("AHEAD_T"), fields, 100,
                                      zvmaint::TInsertSending::Ahead);
        EXPECT_EQ(probe.SendsAhead(), isMaria());
        EXPECT_EQ(probe.Columns().size(), 12) << "the field the table lacks is skipped";
    }
    // The bound load fills the reference table that the ahead load must match exactly.
    EXPECT_EQ(load(conn(), QStringLiteral("BOUND_T"), fields, rows, zvmaint::TInsertSending::Bound),
              std::int64_t(rows.size()));
    int statements = 0;
    {
        zvmaint::TTableInserter inserter(conn(), QStringLiteral("AHEAD_T"), fields, 100,
                                         zvmaint::TInsertSending::Ahead);
        // Counts one call per statement the inserter reports.
        inserter.OnBatch = [&](std::int64_t) {
            ++statements;
        };
        for (const TPacketRow& row : rows)
            inserter.Add(row);
        inserter.Flush();
        EXPECT_EQ(inserter.RowsSent(), std::int64_t(rows.size()));
    }
    if (isMaria()) {
        // Checked only on MariaDB, the backend that sends ahead.
        EXPECT_GE(statements, 3) << "the wide rows need several statements";
    }
    const QStringList bound = rowsOf(QStringLiteral("BOUND_T"));
    // A size mismatch stops here, before the row-by-row comparison.
    ASSERT_EQ(bound.size(), qsizetype(rows.size()));
    EXPECT_EQ(rowsOf(QStringLiteral("AHEAD_T")), bound);
    // Row 1 has only its key set. It must end with BO null and EXTRA at its default 7, which shows
    // the skipped field did not shift any value.
    EXPECT_TRUE(bound.at(0).endsWith(QStringLiteral("|<null>|7"))) << bound.at(0).toStdString();
}

struct FailingLoad {
    const char* name;
    bool checksOff;  // the session's unique and foreign key checks off, as a restore's copy loads
    // The repeated key is 0, the key of row 0. So duplicateAt 1 fails on the second row, and 1999
    // fails on the very last.
    int duplicateAt; // row whose key repeats an earlier one
};

TEST_P(TableInsert, AFailingStatementFailsTheLoadAndLeavesTheSessionUsable) {
    // Failures early, in the middle and at the end check that the failure still surfaces after
    // later rows were sent. The checks-off cases check it when the server skips its unique-key
    // work.
    const FailingLoad cases[] = {
        {"duplicate in the first statement", false, 5},
        {"duplicate in a middle statement", false, 900},
        {"duplicate in the last statement", false, 1999},
        {"duplicate with the checks off", true, 900},
        {"duplicate of the first row with the checks off", true, 1},
    };
    std::vector<TPacketField> fields(2);
    fields[0].Name = QStringLiteral("K");
    fields[0].DataType = ftInteger;
    fields[1].Name = QStringLiteral("S");
    fields[1].DataType = ftString;
    for (const FailingLoad& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is created fresh for each case and dropped at the end of the loop, so each
        // count covers only that case.
        exec(QStringLiteral("CREATE TABLE KEYED (K INTEGER NOT NULL PRIMARY KEY, S VARCHAR(1200))"));
        // SQLite has no such session variables, so only MariaDB turns them off.
        if (c.checksOff && isMaria())
            exec(QStringLiteral("SET SESSION unique_checks = 0, foreign_key_checks = 0"));
        std::vector<TPacketRow> rows;
        for (int k = 0; k < 2000; ++k)
            rows.push_back(rowOf({k == c.duplicateAt ? 0 : k, QString(1000, u'ข')}));
        bool failed = false;
        try {
            // The load and the commit run in one transaction. The count of zero below shows
            // nothing from the failed load stays.
            TSqlTransaction transaction(conn(), TTransactionJoin::Refuse);
            load(conn(), QStringLiteral("KEYED"), fields, rows, zvmaint::TInsertSending::Ahead);
            transaction.Commit();
        } catch (const ESQLError& e) {
            failed = true;
            if (isMaria()) {
                // 1062 is MariaDB's duplicate-entry error code. The test checks the server's own
                // failure, not some other error.
                EXPECT_EQ(e.NativeCode(), QStringLiteral("1062")) << e.Message().toStdString();
            }
        }
        EXPECT_TRUE(failed);
        // Turns the checks back on for every case on MariaDB, so the next case starts with them
        // on. The statement succeeding also shows the session still accepts work after the
        // failure.
        if (isMaria())
            exec(QStringLiteral("SET SESSION unique_checks = 1, foreign_key_checks = 1"));
        // A working query after the error, with an empty result, covers both halves of the test's
        // name.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM KEYED")).toInt(), 0);
        exec(QStringLiteral("DROP TABLE KEYED"));
    }
}

// SQLite stores a double that is not finite; MariaDB has no literal for it.
class TableInsertMaria : public TableInsert {};

// A NaN and then an infinity go into F of row 350, among the first 400 rows. Both sending modes
// must refuse the load with the same wording, and no row may stay.
TEST_P(TableInsertMaria, NumberWithoutFiniteValueIsRefusedAsBoundStatementsRefuseIt) {
    createAllTypes(QStringLiteral("NF_T"));
    const std::vector<TPacketField> fields = allTypeFields();
    for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        // Taking a fresh copy for each bad value keeps the earlier value from lingering in the
        // rows.
        std::vector<TPacketRow> rows = oddRows();
        rows.resize(400);
        rows[350].Values[5] = bad;
        // Slot 0 holds the bound load's message and slot 1 the ahead load's. It stays empty if
        // that load wrongly succeeds, and then the checks below fail as well.
        QString messages[2];
        int i = 0;
        for (const auto sending : {zvmaint::TInsertSending::Bound, zvmaint::TInsertSending::Ahead}) {
            try {
                TSqlTransaction transaction(conn(), TTransactionJoin::Refuse);
                load(conn(), QStringLiteral("NF_T"), fields, rows, sending);
                transaction.Commit();
                ADD_FAILURE() << "loaded";
            } catch (const ESQLError& e) {
                messages[i] = e.Message();
            }
            ++i;
        }
        EXPECT_TRUE(messages[0].contains(QStringLiteral("holds no finite number")))
            << messages[0].toStdString();
        EXPECT_TRUE(messages[1].contains(QStringLiteral("holds no finite number")))
            << messages[1].toStdString();
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM NF_T")).toInt(), 0);
    }
}

// The general tests run on SQLite and MariaDB.
INSTANTIATE_TEST_SUITE_P(Backends, TableInsert, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         BackendNamer());

// The not-finite test runs on MariaDB only.
INSTANTIATE_TEST_SUITE_P(Backends, TableInsertMaria, ::testing::Values(Backend::MariaDb), BackendNamer());

} // namespace

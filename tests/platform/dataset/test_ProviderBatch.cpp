// Inserts and deletes that share a statement give the same database, change log, errors and
// reconcile calls as the record by record path, which a BeforeUpdateRecord hook forces.
#include "TestBackends.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSetProvider.h"
#include "platform/sql/SqlMonitor.h"
#include "platform/sql/SqlQuery.h"

#include <gtest/gtest.h>

using namespace zv;
using zvtest::Backend;

namespace {

// What another session does between the fetch and the apply.
enum class Interference {
    None,
    // Key 5 is the second of the three headers the run deletes; the other two deletes still
    // succeed.
    DeletedHeaderGone,   // a header deleted here was deleted there, in the middle of the deletes
    DeletedLineGone,     // a line below a deleted header was deleted there
    UpdatedHeaderGone,   // a header changed here between the deletes was deleted there
    InsertedLineTaken,   // a key of a new line in the middle of the new lines is taken there
    InsertedHeaderTaken, // a key of a new header is taken there
};

// One run's results, kept as plain values and strings so the record by record run and the shared
// run can be compared field by field.
struct Outcome {
    int errors = 0;
    int changesBefore = 0;
    int changesLeft = 0;
    QStringList reconciled;   // kind, key and message of each reconcile call, in order
    QStringList updateErrors; // the same for the provider's update-error event
    // Every row of each table after the apply, ordered by key and formatted by snapshot.
    QStringList headers, lines;
    // SQL traced by the monitor, which is active only during ApplyUpdates.
    QStringList statements;
};

// Parameterised by backend, so every case runs on both SQLite and MariaDB.
class ProviderBatchTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        db = std::make_unique<zvtest::TestDatabase>(GetParam(), QStringLiteral("dsb"),
                                                    QStringLiteral("dsbtest"));
    }

    void createTables() {
        db->exec(QStringLiteral("DROP TABLE IF EXISTS BHDR"));
        db->exec(QStringLiteral("DROP TABLE IF EXISTS BLIN"));
        // BH_NOTE and BH_PIC use the backend's own text and blob types; the other column types are
        // written the same for both backends.
        db->exec(
            QStringLiteral("CREATE TABLE BHDR (BH_KEY INTEGER NOT NULL PRIMARY KEY, BH_NAME VARCHAR(200), "
                           "BH_NOTE %1, BH_AMT DECIMAL(19,4), BH_DATE DATE, BH_TS DATETIME, "
                           "BH_FLAG SMALLINT, BH_PIC %2)")
                .arg(db->textType(), db->blobType()));
        db->exec(QStringLiteral("CREATE TABLE BLIN (BL_KEY INTEGER NOT NULL PRIMARY KEY, BL_BH INTEGER, "
                                "BL_TEXT VARCHAR(100), BL_AMT DECIMAL(19,4))"));
        for (int h = 1; h <= 12; ++h) {
            db->exec(
                QStringLiteral("INSERT INTO BHDR (BH_KEY, BH_NAME, BH_AMT) VALUES (%1, 'h%1', %1.5)").arg(h));
            for (int l = 0; l < 2; ++l)
                db->exec(
                    QStringLiteral("INSERT INTO BLIN VALUES (%1, %2, 'l%1', %2.25)").arg(10 * h + l).arg(h));
        }
    }

    // Values that stress quoting and encoding: single and double quotes, backslashes, Thai script,
    // a null QString, LIKE wildcards and an SQL comment marker.
    static QString text(int i) {
        const QString texts[] = {QStringLiteral("it's \"q\""),     QStringLiteral("back\\slash\\"),
                                 QStringLiteral("บริษัท ทดสอบ ๑๒๓"), QString(),
                                 QStringLiteral("100% a_b"),       QStringLiteral("';--")};
        // The index wraps around, so text(9) gives the same null string as text(3).
        return texts[i % std::size(texts)];
    }

    // Formats one row so that two runs compare as plain strings: null or unassigned as <null>,
    // bytes as hex, date-times as numbers with six decimals.
    static QString snapshot(TSQLQuery& q) {
        QStringList row;
        for (int i = 0; i < q.FieldCount(); ++i) {
            const TVariant& v = q.Fields(i).Value();
            row << (v.isNullOrUnassigned()          ? QStringLiteral("<null>")
                    : v.type() == VarType::Bytes    ? QString::fromLatin1(v.toBytes().toHex())
                    : v.type() == VarType::DateTime ? QString::number(v.toDateTime(), 'f', 6)
                                                    : v.toString());
        }
        return row.join(u'|');
    }

    // Reads the table after the apply through its own query on the same test connection.
    QStringList rows(const QString& sql) {
        TSQLQuery q(&db->conn());
        q.SetSQLText(sql);
        QStringList out;
        for (q.Open(); !q.Eof(); q.Next())
            out << snapshot(q);
        return out;
    }

    // The same changes each run: header edits between header deletes (with their lines), a line
    // deleted and a line added below kept headers, and new headers with two lines each, with odd
    // values in every column type.
    Outcome run(bool recordByRecord, Interference interference, int maxErrors) {
        // Rebuilding first gives both runs of a case identical starting data.
        createTables();
        TSQLQuery head(&db->conn()), lines(&db->conn());
        // The :BH_KEY parameter selects the lines of the current header; registered as detail
        // qyLines, they appear as a nested dataset field of the client dataset.
        lines.SetSQLText(QStringLiteral("SELECT * FROM BLIN WHERE BL_BH = :BH_KEY ORDER BY BL_KEY"));
        TDataSetProvider provider(QStringLiteral("pvBatch"));
        provider.SetDataSet(&head);
        // poAllowCommandText lets the CommandText set on the client dataset below supply the
        // header query.
        provider.Options = {poAllowCommandText};
        provider.UpdateMode = upWhereKeyOnly;
        provider.AddDetail(QStringLiteral("qyLines"), &lines);
        // The hook body is empty; whether it is set is the only difference between the two runs.
        if (recordByRecord)
            provider.BeforeUpdateRecord = [](TDataSetProvider&, TSQLQuery*, TClientDataSet&, TUpdateKind,
                                             bool&) {
            };
        Outcome out;
        // Logs the same kind, key and message triple as the reconcile handler, always taking the
        // old key value.
        provider.OnUpdateError = [&](TDataSetProvider&, TClientDataSet& ds, EUpdateError& e, TUpdateKind kind,
                                     TResolverResponse&) {
            out.updateErrors << QStringLiteral("%1 %2 %3")
                                    .arg(int(kind))
                                    .arg(ds.Field(0).OldValue().toString(), e.Message());
        };
        TClientDataSet cds;
        cds.SetProvider(&provider);
        cds.CommandText = QStringLiteral("SELECT * FROM BHDR ORDER BY BH_KEY");
        cds.Open();
        // Inserted records have no old key, so they are reported by their new one; in the case
        // table, kind 0 is an edit, 1 an insert and 2 a delete.
        cds.OnReconcileError = [&](TClientDataSet& ds, EReconcileError& e, TUpdateKind kind,
                                   TReconcileAction&) {
            const TField& key = ds.Field(0);
            out.reconciled << QStringLiteral("%1 %2 %3")
                                  .arg(int(kind))
                                  .arg(kind == ukInsert ? key.NewValue().toString()
                                                        : key.OldValue().toString(),
                                       e.Message());
        };
        // Lines of the current header, reached through the nested field named after the detail
        // query.
        TClientDataSet* det = cds.FieldByName(QStringLiteral("qyLines")).NestedDataSet();
        int h = 0;
        // h counts visited headers and stays equal to BH_KEY; the delete branch skips Next and
        // relies on Delete leaving the cursor on the following header.
        for (cds.First(); !cds.Eof();) {
            ++h;
            // Header 11 is kept, so the deleted headers are 2, 5 and 8, each lying between the
            // edited headers 1, 4, 7 and 10.
            if (h % 3 == 2 && h != 11) {
                cds.Delete();
                continue;
            }
            if (h % 3 == 1) {
                cds.Edit();
                cds.FieldByName(QStringLiteral("BH_NAME")).SetAsString(text(h));
                cds.FieldByName(QStringLiteral("BH_NOTE")).SetAsString(text(h + 1));
                // Header 4 gets an 11-digit negative amount with four decimals; the other edited
                // headers get zero.
                cds.FieldByName(QStringLiteral("BH_AMT"))
                    .SetAsString(h == 4 ? QStringLiteral("-99999999999.9999") : QStringLiteral("0"));
                // Years come out as 1920, 1980, 2040 and 2100 for headers 1, 4, 7 and 10; 2100 is
                // not a leap year, so February 28 is its last day of February.
                cds.FieldByName(QStringLiteral("BH_DATE")).SetAsDateTime(EncodeDate(1900 + 20 * h, 2, 28));
                cds.Post();
            } else if (h == 6) {
                det->Last();
                det->Delete();
                det->AppendRecord({66, h, text(h), Currency::fromRaw(1)});
            }
            cds.Next();
        }
        // The length is given explicitly because the bytes include a NUL, which would end a plain
        // C string.
        QByteArray blob("\0\x01'\\\xff", 5);
        for (int k = 0; k < 8; ++k) {
            const int key = 100 + k;
            cds.Append();
            cds.FieldByName(QStringLiteral("BH_KEY")).SetAsInteger(key);
            cds.FieldByName(QStringLiteral("BH_NAME")).SetAsString(text(k));
            cds.FieldByName(QStringLiteral("BH_NOTE")).SetAsString(text(k + 2));
            cds.FieldByName(QStringLiteral("BH_AMT"))
                .SetAsString(k % 2 ? QStringLiteral("12345678901.2345") : QStringLiteral("-0.0001"));
            cds.FieldByName(QStringLiteral("BH_DATE")).SetAsDateTime(EncodeDate(2024, 2, 29));
            cds.FieldByName(QStringLiteral("BH_TS"))
                .SetAsDateTime(EncodeDate(1999, 12, 31) + EncodeTime(23, 59, 58, 0));
            // The flag alternates between the two SMALLINT limits.
            cds.FieldByName(QStringLiteral("BH_FLAG")).SetAsInteger(k % 2 ? 32767 : -32768);
            cds.FieldByName(QStringLiteral("BH_PIC")).SetAsBytes(blob);
            cds.Post();
            det->AppendRecord({1000 + 2 * key, key, QStringLiteral("ล%1'").arg(k), Currency::fromRaw(-k)});
            // The second line of header 107 has a null text and a null amount.
            if (k == 7)
                det->AppendRecord({1001 + 2 * key, key, TVariant::Null(), TVariant::Null()});
            else
                det->AppendRecord({1001 + 2 * key, key, QStringLiteral("x\\"), Currency::fromRaw(k)});
        }
        switch (interference) {
        case Interference::None:
            break;
        case Interference::DeletedHeaderGone:
            // 5 is the second of the three deleted headers.
            db->exec(QStringLiteral("DELETE FROM BHDR WHERE BH_KEY = 5"));
            break;
        case Interference::DeletedLineGone:
            // 81 is the second line of header 8, which is deleted together with its lines.
            db->exec(QStringLiteral("DELETE FROM BLIN WHERE BL_KEY = 81"));
            break;
        case Interference::UpdatedHeaderGone:
            // 7 is the third of the four edited headers.
            db->exec(QStringLiteral("DELETE FROM BHDR WHERE BH_KEY = 7"));
            break;
        case Interference::InsertedLineTaken:
            // 1208 is the key of the first new line of header 104, in the middle of the new lines.
            db->exec(QStringLiteral("INSERT INTO BLIN VALUES (1208, 5, 'theirs', 0)"));
            break;
        case Interference::InsertedHeaderTaken:
            // 103 is the fourth of the eight new headers.
            db->exec(QStringLiteral("INSERT INTO BHDR (BH_KEY, BH_NAME) VALUES (103, 'theirs')"));
            break;
        }
        // Counted after the interference and just before the apply.
        out.changesBefore = cds.ChangeCount();
        // Active only around ApplyUpdates, so the trace holds only the apply's statements and not
        // the table setup or the reads.
        TSQLMonitor monitor;
        monitor.SetSQLConnection(&db->conn());
        monitor.SetActive(true);
        out.errors = cds.ApplyUpdates(maxErrors);
        monitor.SetActive(false);
        out.statements = monitor.TraceList();
        out.changesLeft = cds.ChangeCount();
        out.headers = rows(QStringLiteral("SELECT * FROM BHDR ORDER BY BH_KEY"));
        out.lines = rows(QStringLiteral("SELECT * FROM BLIN ORDER BY BL_KEY"));
        return out;
    }

    // Counts the statements that contain both strings, wherever each appears in the text.
    static int countStarting(const QStringList& statements, const QString& head, const QString& part) {
        int n = 0;
        for (const QString& s : statements)
            if (s.contains(head) && s.contains(part))
                ++n;
        return n;
    }

    std::unique_ptr<zvtest::TestDatabase> db;
};

TEST_P(ProviderBatchTest, SharedStatementsMatchRecordByRecord) {
    struct Case {
        Interference interference;
        int maxErrors;
        int errors;
        const char* failing; // kind, key and message of the one failing record
    };
    const char* gone = "Record not found or changed by another user";
    // Each case gives the interference, the maxErrors passed to ApplyUpdates, the error count the
    // record by record run must report, and the kind and key of the failing record, e.g. "2 5" for
    // deleting header 5.
    const Case cases[] = {
        {Interference::None, 0, 0, ""},
        {Interference::DeletedHeaderGone, -1, 1, "2 5"},
        {Interference::DeletedHeaderGone, 0, 1, "2 5"},
        {Interference::DeletedLineGone, -1, 1, "2 81"},
        {Interference::DeletedLineGone, 0, 1, "2 81"},
        {Interference::UpdatedHeaderGone, -1, 1, "0 7"},
        {Interference::UpdatedHeaderGone, 0, 1, "0 7"},
        {Interference::InsertedLineTaken, -1, 1, "1 1208"},
        {Interference::InsertedHeaderTaken, 0, 1, "1 103"},
    };
    for (const Case& c : cases) {
        const std::string label = "interference " + std::to_string(int(c.interference)) + " maxErrors " +
                                  std::to_string(c.maxErrors);
        // Each run rebuilds the tables, so the order of the two runs does not matter; the record
        // by record run supplies the values the shared run must match.
        const Outcome general = run(true, c.interference, c.maxErrors);
        const Outcome shared = run(false, c.interference, c.maxErrors);
        EXPECT_EQ(general.errors, c.errors) << label;
        EXPECT_EQ(shared.errors, general.errors) << label;
        EXPECT_EQ(shared.changesLeft, general.changesLeft) << label;
        EXPECT_EQ(shared.reconciled, general.reconciled) << label;
        EXPECT_EQ(shared.updateErrors, general.updateErrors) << label;
        EXPECT_EQ(shared.headers, general.headers) << label;
        EXPECT_EQ(shared.lines, general.lines) << label;
        if (c.errors) {
            ASSERT_EQ(shared.reconciled.size(), 1) << label;
            // The space after the prefix keeps "2 5" from matching a key such as 51.
            EXPECT_TRUE(shared.reconciled[0].startsWith(QString::fromLatin1(c.failing) + u' ')) << label;
            // Only the cases where the target row is gone are checked against the fixed not-found
            // message.
            if (c.interference != Interference::InsertedLineTaken &&
                c.interference != Interference::InsertedHeaderTaken) {
                EXPECT_TRUE(shared.reconciled[0].endsWith(QString::fromLatin1(gone))) << label;
            }
        }
        // Checked only for maxErrors 0; with -1 the two runs only have to agree with each other.
        if (c.errors && c.maxErrors == 0) {
            EXPECT_EQ(shared.changesLeft, shared.changesBefore) << label; // everything stays in the log
        }
        // The general path writes one record a statement; the shared one lists keys and rows.
        EXPECT_EQ(countStarting(general.statements, QStringLiteral("DELETE FROM"), QStringLiteral(" IN (")),
                  0)
            << label;
        // Without interference, the shared run must delete through one IN list per table and
        // insert the new lines in one multi-row INSERT; for headers, at least one multi-row INSERT
        // is required.
        if (c.interference == Interference::None) {
            EXPECT_EQ(shared.changesLeft, 0);
            EXPECT_EQ(
                countStarting(shared.statements, QStringLiteral("DELETE FROM BLIN"), QStringLiteral(" IN (")),
                1);
            EXPECT_EQ(
                countStarting(shared.statements, QStringLiteral("DELETE FROM BHDR"), QStringLiteral(" IN (")),
                1);
            EXPECT_EQ(
                countStarting(shared.statements, QStringLiteral("INSERT INTO BLIN"), QStringLiteral("), (")),
                1);
            EXPECT_GE(
                countStarting(shared.statements, QStringLiteral("INSERT INTO BHDR"), QStringLiteral("), (")),
                1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, ProviderBatchTest, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         zvtest::BackendNamer());

} // namespace

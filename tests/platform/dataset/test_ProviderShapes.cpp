// Records of one apply that change different columns, or compare different ones, each get a
// statement that writes exactly their own columns, also when an earlier record of the same
// kind wrote other ones.
#include "TestBackends.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSetProvider.h"
#include "platform/sql/SqlQuery.h"

#include <gtest/gtest.h>

using namespace zv;
using zvtest::Backend;

namespace {

// Parameterised by backend; the test refills the table for every case.
class ProviderShapesTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        db = std::make_unique<zvtest::TestDatabase>(GetParam(), QStringLiteral("dss"),
                                                    QStringLiteral("dsstest"));
    }

    // Recreates SHP with rows 1 to 6 as (k, 'ak', k, 'ck'); for example, row 3 reads 3|a3|3|c3.
    void fill() {
        db->exec(QStringLiteral("DROP TABLE IF EXISTS SHP"));
        db->exec(QStringLiteral("CREATE TABLE SHP (SH_KEY INTEGER NOT NULL PRIMARY KEY, SH_A VARCHAR(40), "
                                "SH_B INTEGER, SH_C VARCHAR(40))"));
        for (int k = 1; k <= 6; ++k)
            db->exec(QStringLiteral("INSERT INTO SHP VALUES (%1, 'a%1', %1, 'c%1')").arg(k));
    }

    // Null shows as <null>, so an empty string written to SH_C appears as an empty last field, as
    // in 4|x4|4|.
    QStringList rows() {
        TSQLQuery q(&db->conn());
        q.SetSQLText(QStringLiteral("SELECT * FROM SHP ORDER BY SH_KEY"));
        QStringList out;
        for (q.Open(); !q.Eof(); q.Next()) {
            QStringList row;
            for (int i = 0; i < q.FieldCount(); ++i)
                row << (q.Fields(i).IsNull() ? QStringLiteral("<null>") : q.Fields(i).AsString());
            out << row.join(u'|');
        }
        return out;
    }

    std::unique_ptr<zvtest::TestDatabase> db;
};

// Record 4 changes two columns in two edits and the other records change one column each, so
// neighbouring updates never have the same column list.
TEST_P(ProviderShapesTest, EachRecordWritesItsOwnColumns) {
    struct Change {
        int key;
        const char* column; // nullptr: delete the record
        QString value;
    };
    // expected is the table after the apply; reconciled holds the key, message and statement head
    // of each refused record.
    const struct Case {
        const char* what;
        TUpdateMode mode;
        bool theyChangeB2; // another session changes SH_B of record 2 before the apply
        std::vector<Change> changes;
        QStringList expected;
        QStringList reconciled;
    } cases[] = {
        {"key only, columns differ from record to record",
         upWhereKeyOnly,
         false,
         {{1, "SH_A", "x1"},
          {2, "SH_B", "20"},
          {3, "SH_C", "z3"},
          {4, "SH_A", "x4"},
          {4, "SH_C", ""},
          {5, nullptr, {}},
          {6, "SH_B", "60"}},
         {"1|x1|1|c1", "2|a2|20|c2", "3|a3|3|z3", "4|x4|4|", "6|a6|60|c6"},
         {}},
        {"changed columns compared, one refused",
         upWhereChanged,
         true,
         {{1, "SH_A", "x1"}, {2, "SH_B", "20"}, {3, "SH_B", "30"}, {4, "SH_A", "x4"}, {6, "SH_C", "z6"}},
         {"1|x1|1|c1", "2|a2|99|c2", "3|a3|30|c3", "4|x4|4|c4", "5|a5|5|c5", "6|a6|6|z6"},
         {"2 Record not found or changed by another user SELECT SH_B FROM SHP"}},
        {"all columns compared, one refused",
         upWhereAll,
         true,
         {{1, "SH_A", "x1"}, {2, "SH_C", "z2"}, {3, "SH_B", "30"}, {6, nullptr, {}}},
         {"1|x1|1|c1", "2|a2|99|c2", "3|a3|30|c3", "4|a4|4|c4", "5|a5|5|c5"},
         {"2 Record not found or changed by another user SELECT SH_A, SH_B, SH_C FROM SHP"}},
    };
    for (const Case& c : cases) {
        fill();
        TSQLQuery head(&db->conn());
        TDataSetProvider provider(QStringLiteral("pvShapes"));
        provider.SetDataSet(&head);
        provider.Options = {poAllowCommandText};
        provider.UpdateMode = c.mode;
        TClientDataSet cds;
        cds.SetProvider(&provider);
        cds.CommandText = QStringLiteral("SELECT * FROM SHP ORDER BY SH_KEY");
        cds.Open();
        QStringList reconciled;
        // The statement text up to the first " WHERE" shows which columns were compared: only SH_B
        // under upWhereChanged, and all three under upWhereAll.
        cds.OnReconcileError = [&](TClientDataSet& ds, EReconcileError& e, TUpdateKind, TReconcileAction&) {
            reconciled << QStringLiteral("%1 %2 %3")
                              .arg(ds.Field(0).OldValue().toString(), e.Message(),
                                   e.Context().section(QStringLiteral(" WHERE"), 0, 0));
        };
        for (const Change& ch : c.changes) {
            // Each change first moves to its record by key, and a failed Locate stops the test.
            ASSERT_TRUE(cds.Locate(QStringLiteral("SH_KEY"), TVariant(ch.key), {})) << c.what;
            if (!ch.column) {
                cds.Delete();
                continue;
            }
            cds.Edit();
            cds.FieldByName(QString::fromLatin1(ch.column)).SetAsString(ch.value);
            cds.Post();
        }
        // The other session sets SH_B of record 2 to 99, so record 2's compared values no longer
        // match; under upWhereAll, record 2 fails even though it edited SH_C.
        if (c.theyChangeB2)
            db->exec(QStringLiteral("UPDATE SHP SET SH_B = 99 WHERE SH_KEY = 2"));
        // With -1 the apply goes on past the refused record, so the expected table still shows
        // every other change written.
        const int errors = cds.ApplyUpdates(-1);
        EXPECT_EQ(errors, int(c.reconciled.size())) << c.what;
        EXPECT_EQ(rows(), c.expected) << c.what;
        EXPECT_EQ(reconciled, c.reconciled) << c.what;
        // Only the refused record stays in the change log.
        EXPECT_EQ(cds.ChangeCount(), int(c.reconciled.size())) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, ProviderShapesTest, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         zvtest::BackendNamer());

} // namespace

// Provider and apply cycle on SQLite and on the private MariaDB server.
#include "TestBackends.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSetProvider.h"
#include "platform/sql/SqlQuery.h"

#include <gtest/gtest.h>

using namespace zv;
using zvtest::Backend;

namespace {

// Each test gets a fresh ADDRBOOK with two rows on the parameter's backend. A TSQLQuery feeds the
// provider, which feeds cds; the test body sets CommandText and opens.
class ProviderTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        db = std::make_unique<zvtest::TestDatabase>(GetParam(), QStringLiteral("ds"),
                                                    QStringLiteral("dstest"));
        // Column types for long text and blobs come from the backend helper, so the same statement
        // runs on both databases.
        db->exec(QStringLiteral(
                     "CREATE TABLE ADDRBOOK (ADDB_KEY INTEGER NOT NULL PRIMARY KEY, ADDB_NAME VARCHAR(200), "
                     "ADDB_NOTE %1, ADDB_AMT DECIMAL(19,4), ADDB_DATE DATE, ADDB_TS DATETIME, "
                     "ADDB_PIC %2, ADDB_FLAG SMALLINT)")
                     .arg(db->textType(), db->blobType()));
        db->exec(QStringLiteral("INSERT INTO ADDRBOOK (ADDB_KEY, ADDB_NAME, ADDB_AMT, ADDB_DATE) VALUES "
                                "(1, 'one', 1.5, '2024-03-05')"));
        db->exec(QStringLiteral("INSERT INTO ADDRBOOK (ADDB_KEY, ADDB_NAME) VALUES (2, 'two')"));
        query = std::make_unique<TSQLQuery>(&db->conn());
        provider.SetDataSet(query.get());
        // poAllowCommandText lets the client's CommandText reach the provider. Without it, Open
        // throws, as the first test shows.
        provider.Options = {poAllowCommandText};
        cds.SetProvider(&provider);
        cds.Name = QStringLiteral("cdsAddr");
    }

    // Closing first means a new CommandText is fetched afresh rather than reusing the open data.
    void open(const QString& sql = QStringLiteral("SELECT * FROM ADDRBOOK ORDER BY ADDB_KEY")) {
        cds.Close();
        cds.CommandText = sql;
        cds.Open();
    }

    // One column of the table by key (null when the row is missing or the value is null).
    TVariant dbValue(int key, const QString& column) {
        TSQLQuery q(&db->conn());
        // The column name is spliced into the text while the key is bound as parameter K.
        q.SetSQLText(QStringLiteral("SELECT %1 FROM ADDRBOOK WHERE ADDB_KEY = :K").arg(column));
        q.ParamByName(QStringLiteral("K")).SetAsInteger(key);
        q.Open();
        // At Eof no row matched, so a missing row and a null value both come back as Null.
        return q.Eof() ? TVariant::Null() : q.Fields(0).Value();
    }

    int dbCount(const QString& table = QStringLiteral("ADDRBOOK")) {
        TSQLQuery q(&db->conn());
        q.SetSQLText(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
        q.Open();
        return q.Fields(0).AsInteger();
    }

    void append(int key, const QString& name) {
        cds.Append();
        cds.FieldByName(QStringLiteral("ADDB_KEY")).SetAsInteger(key);
        cds.FieldByName(QStringLiteral("ADDB_NAME")).SetAsString(name);
        cds.Post();
    }

    std::unique_ptr<zvtest::TestDatabase> db;
    std::unique_ptr<TSQLQuery> query;
    TDataSetProvider provider{QStringLiteral("pvAddr")};
    TClientDataSet cds;
};

TEST_P(ProviderTest, OpenFetchesTypedRows) {
    open();
    EXPECT_EQ(cds.RecordCount(), 2);
    EXPECT_EQ(cds.FieldByName(QStringLiteral("ADDB_KEY")).DataType(), ftInteger);
    EXPECT_TRUE(IsStringFieldType(cds.FieldByName(QStringLiteral("ADDB_NAME")).DataType()));
    EXPECT_TRUE(IsDecimalFieldType(cds.FieldByName(QStringLiteral("ADDB_AMT")).DataType()));
    EXPECT_EQ(cds.FieldByName(QStringLiteral("ADDB_DATE")).DataType(), ftDate);
    EXPECT_TRUE(IsBlobFieldType(cds.FieldByName(QStringLiteral("ADDB_PIC")).DataType()));
    // DECIMAL 1.5 arrives as Currency with raw value 15000, in ten-thousandths.
    EXPECT_EQ(cds.FieldByName(QStringLiteral("ADDB_AMT")).AsCurrency().raw(), 15000);
    EXPECT_EQ(cds.FieldByName(QStringLiteral("ADDB_DATE")).AsDateTime(), EncodeDate(2024, 3, 5));
    EXPECT_TRUE(cds.FieldByName(QStringLiteral("ADDB_NOTE")).IsNull());
    EXPECT_EQ(cds.ChangeCount(), 0);
    // Command text needs the provider's permission.
    provider.Options = {};
    cds.Close();
    EXPECT_THROW(cds.Open(), EDatabaseError);
    EXPECT_FALSE(cds.Active());
}

TEST_P(ProviderTest, HostileValuesRoundTripUnchanged) {
    QString longText;
    // 20000 repetitions of five characters make a 100000-character note. It mixes Thai, a quote, a
    // backslash and LIKE wildcards.
    for (int i = 0; i < 20000; ++i)
        longText += QStringLiteral("ก'\\%_");
    QString controls;
    for (char16_t c = 1; c < 32; ++c)
        controls += QChar(c);
    const QString texts[] = {QStringLiteral("it's"),
                             QStringLiteral("O''Brien \"x\""),
                             QStringLiteral("back\\slash\\"),
                             QStringLiteral("\\'; DROP TABLE ADDRBOOK; --"),
                             QStringLiteral("100% a_b"),
                             controls,
                             QStringLiteral("บริษัท ทดสอบ จำกัด (มหาชน) ๑๒๓"),
                             QString(),
                             longText};
    // All 256 byte values followed by 1000 NULs, so truncation at a zero byte would show.
    QByteArray blob;
    for (int i = 0; i < 256; ++i)
        blob.append(char(i));
    blob.append(QByteArray(1000, '\0'));
    // SQLite keeps NUMERIC as a double: 15 significant digits survive there, 19 on MariaDB.
    const QString amount = GetParam() == Backend::Sqlite ? QStringLiteral("-12345678901.2345")
                                                         : QStringLiteral("-123456789012345.6789");
    open();
    int key = 100;
    // Keys from 100 up keep these rows apart from the two set up. Names are cut to 200 characters
    // to fit VARCHAR(200).
    for (const QString& t : texts) {
        cds.Append();
        cds.FieldByName(QStringLiteral("ADDB_KEY")).SetAsInteger(key++);
        cds.FieldByName(QStringLiteral("ADDB_NAME")).SetAsString(t.left(200));
        cds.FieldByName(QStringLiteral("ADDB_NOTE")).SetAsString(t);
        cds.FieldByName(QStringLiteral("ADDB_PIC")).SetAsBytes(blob);
        cds.FieldByName(QStringLiteral("ADDB_AMT")).SetAsString(amount);
        cds.FieldByName(QStringLiteral("ADDB_TS"))
            .SetAsDateTime(EncodeDate(2024, 2, 29) + EncodeTime(23, 59, 58, 0));
        cds.Post();
    }
    EXPECT_EQ(cds.ApplyUpdates(0), 0);
    EXPECT_EQ(cds.ChangeCount(), 0);
    // Two setup rows plus nine texts: 11 rows.
    EXPECT_EQ(dbCount(), 2 + int(std::size(texts)));

    TClientDataSet back;
    back.SetProvider(&provider);
    back.CommandText = QStringLiteral("SELECT * FROM ADDRBOOK WHERE ADDB_KEY >= 100 ORDER BY ADDB_KEY");
    back.Open();
    ASSERT_EQ(back.RecordCount(), int(std::size(texts)));
    for (const QString& t : texts) {
        EXPECT_EQ(back.FieldByName(QStringLiteral("ADDB_NOTE")).AsString(), t);
        EXPECT_FALSE(back.FieldByName(QStringLiteral("ADDB_NOTE")).IsNull()); // the empty text is not null
        EXPECT_EQ(back.FieldByName(QStringLiteral("ADDB_NAME")).AsString(), t.left(200));
        EXPECT_EQ(back.FieldByName(QStringLiteral("ADDB_PIC")).AsBytes(), blob);
        EXPECT_EQ(back.FieldByName(QStringLiteral("ADDB_AMT")).AsString(), amount);
        EXPECT_EQ(back.FieldByName(QStringLiteral("ADDB_TS")).AsDateTime(),
                  EncodeDate(2024, 2, 29) + EncodeTime(23, 59, 58, 0));
        back.Next();
    }
    // Modify by key with hostile values in the old and the new values, then delete.
    back.First();
    // Row i takes the next text's name, so both the old value and the new value of ADDB_NAME are
    // hostile strings. The flag records i, to check which row got which name.
    for (int i = 0; !back.Eof(); ++i, back.Next()) {
        back.Edit();
        back.FieldByName(QStringLiteral("ADDB_NAME"))
            .SetAsString(texts[(i + 1) % std::size(texts)].left(200));
        back.FieldByName(QStringLiteral("ADDB_FLAG")).SetAsInteger(i);
        back.Post();
    }
    EXPECT_EQ(back.ApplyUpdates(0), 0);
    for (int i = 0; i < int(std::size(texts)); ++i) {
        EXPECT_EQ(dbValue(100 + i, QStringLiteral("ADDB_NAME")).toString(),
                  texts[(i + 1) % std::size(texts)].left(200));
        EXPECT_EQ(dbValue(100 + i, QStringLiteral("ADDB_FLAG")).toInt(), i);
    }
    back.First();
    // Delete moves to the following record, so the loop empties the dataset without calling Next.
    while (!back.Eof())
        back.Delete();
    EXPECT_EQ(back.ApplyUpdates(0), 0);
    EXPECT_EQ(dbCount(), 2);
}

// Each round opens fresh, then another session renames row 1 before the edit is posted. The old
// name the dataset holds is therefore stale.
TEST_P(ProviderTest, UpdateModesUseOldValuesInWhere) {
    open();
    // Another session changes row 1 behind the dataset's back.
    db->exec(QStringLiteral("UPDATE ADDRBOOK SET ADDB_NAME = 'changed' WHERE ADDB_KEY = 1"));
    struct Case {
        TUpdateMode mode;
        const char* field; // the field this dataset changes
        int errors;
    };
    // upWhereAll includes the stale name in the WHERE, so no row matches and the apply gives 1
    // error. upWhereChanged misses only when the changed field is the one renamed. upWhereKeyOnly
    // matches by key alone.
    const Case cases[] = {{upWhereAll, "ADDB_FLAG", 1},
                          {upWhereChanged, "ADDB_FLAG", 0},
                          {upWhereChanged, "ADDB_NAME", 1},
                          {upWhereKeyOnly, "ADDB_NAME", 0}};
    int round = 0;
    for (const auto& c : cases) {
        open();
        db->exec(
            QStringLiteral("UPDATE ADDRBOOK SET ADDB_NAME = 'theirs%1' WHERE ADDB_KEY = 1").arg(++round));
        provider.UpdateMode = c.mode;
        cds.Edit();
        if (QString::fromLatin1(c.field) == QStringLiteral("ADDB_FLAG"))
            cds.FieldByName(QStringLiteral("ADDB_FLAG")).SetAsInteger(9);
        else
            cds.FieldByName(QStringLiteral("ADDB_NAME")).SetAsString(QStringLiteral("mine"));
        cds.Post();
        EXPECT_EQ(cds.ApplyUpdates(-1), c.errors) << int(c.mode) << c.field;
        // A failed change stays in the log, so the change count equals the error count.
        EXPECT_EQ(cds.ChangeCount(), c.errors) << int(c.mode) << c.field;
    }
}

struct ReconcileCase {
    TReconcileAction action;
    int changesAfter;
    int recordsAfter;
    const char* nameAfter; // name of the record with key 1 in the dataset
};

// Inserting key 1 again collides with the existing row. Each action is then checked for the
// changes left, the record count and the inserted record's name. Row 1 in the database stays "one"
// every time.
TEST_P(ProviderTest, ReconcileActionsOnKeyConflict) {
    // raSkip, raAbort and raCorrect keep the failed insert. raCancel drops the inserted record.
    // raMerge keeps "mine" as applied. raRefresh replaces it with the database's "one".
    const ReconcileCase cases[] = {
        {raSkip, 1, 3, "mine"},  {raAbort, 1, 3, "mine"},  {raCancel, 0, 2, "one"},
        {raMerge, 0, 3, "mine"}, {raRefresh, 0, 3, "one"}, {raCorrect, 1, 3, "mine"},
    };
    for (const auto& c : cases) {
        open();
        append(1, QStringLiteral("mine")); // key 1 exists
        int calls = 0;
        cds.OnReconcileError = [&](TClientDataSet& ds, EReconcileError& e, TUpdateKind kind,
                                   TReconcileAction& action) {
            ++calls;
            EXPECT_EQ(kind, ukInsert);
            EXPECT_FALSE(e.Message().isEmpty());
            EXPECT_TRUE(e.Context().startsWith(QStringLiteral("INSERT INTO ADDRBOOK")))
                << e.Context().toStdString();
            EXPECT_EQ(ds.FieldByName(QStringLiteral("ADDB_NAME")).NewValue().toString(),
                      QStringLiteral("mine"));
            // CurValue is the database's current value for the conflicting key.
            EXPECT_EQ(ds.FieldByName(QStringLiteral("ADDB_NAME")).CurValue().toString(),
                      QStringLiteral("one"));
            EXPECT_EQ(ds.UpdateStatus(), usInserted);
            if (c.action == raCorrect)
                ds.FieldByName(QStringLiteral("ADDB_KEY")).SetNewValue(TVariant(77));
            action = c.action;
        };
        EXPECT_EQ(cds.ApplyUpdates(-1), 1) << c.action;
        EXPECT_EQ(calls, 1) << c.action;
        EXPECT_EQ(cds.ChangeCount(), c.changesAfter) << c.action;
        EXPECT_EQ(cds.RecordCount(), c.recordsAfter) << c.action;
        // Last is the appended record whenever three records remain.
        cds.Last();
        if (c.recordsAfter == 3) {
            EXPECT_EQ(cds.FieldByName(QStringLiteral("ADDB_NAME")).AsString(),
                      QString::fromLatin1(c.nameAfter))
                << c.action;
        }
        EXPECT_EQ(dbValue(1, QStringLiteral("ADDB_NAME")).toString(), QStringLiteral("one")) << c.action;
        if (c.action == raCorrect) {
            cds.OnReconcileError = nullptr;
            EXPECT_EQ(cds.ApplyUpdates(0), 0);
            EXPECT_EQ(dbValue(77, QStringLiteral("ADDB_NAME")).toString(), QStringLiteral("mine"));
        }
        cds.OnReconcileError = nullptr;
    }
}

// Both appended keys already exist. raAbort on the first stops reconciling, so the handler runs
// once and both changes stay.
TEST_P(ProviderTest, AbortStopsReconcilingFurtherRecords) {
    open();
    append(1, QStringLiteral("a"));
    append(2, QStringLiteral("b"));
    int calls = 0;
    cds.OnReconcileError = [&](TClientDataSet&, EReconcileError&, TUpdateKind, TReconcileAction& action) {
        ++calls;
        action = raAbort;
    };
    EXPECT_EQ(cds.ApplyUpdates(-1), 2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(cds.ChangeCount(), 2);
}

// Row 2 is renamed "theirs" behind the dataset, so modifying it finds no match.
TEST_P(ProviderTest, ModifyConflictShowsOldNewAndCurrentValues) {
    open();
    db->exec(QStringLiteral("UPDATE ADDRBOOK SET ADDB_NAME = 'theirs' WHERE ADDB_KEY = 2"));
    cds.Last();
    cds.Edit();
    cds.FieldByName(QStringLiteral("ADDB_NAME")).SetAsString(QStringLiteral("mine"));
    cds.Post();
    bool called = false;
    cds.OnReconcileError = [&](TClientDataSet& ds, EReconcileError& e, TUpdateKind kind,
                               TReconcileAction& action) {
        called = true;
        EXPECT_EQ(kind, ukModify);
        EXPECT_EQ(e.Message(), QStringLiteral("Record not found or changed by another user"));
        TField& name = ds.FieldByName(QStringLiteral("ADDB_NAME"));
        EXPECT_EQ(name.OldValue().toString(), QStringLiteral("two"));
        EXPECT_EQ(name.NewValue().toString(), QStringLiteral("mine"));
        EXPECT_EQ(name.CurValue().toString(), QStringLiteral("theirs"));
        // Unassigned means "not given": an unchanged field has no NewValue, and a key the database
        // still holds unchanged has no CurValue.
        EXPECT_TRUE(ds.FieldByName(QStringLiteral("ADDB_FLAG")).NewValue().isUnassigned()); // unchanged
        EXPECT_TRUE(ds.FieldByName(QStringLiteral("ADDB_KEY")).CurValue().isUnassigned());  // same as old
        action = raRefresh;
    };
    EXPECT_EQ(cds.ApplyUpdates(0), 1);
    EXPECT_TRUE(called);
    // raRefresh clears the change and loads the database's value into the record.
    EXPECT_EQ(cds.ChangeCount(), 0);
    EXPECT_EQ(cds.FieldByName(QStringLiteral("ADDB_NAME")).AsString(), QStringLiteral("theirs"));
}

struct MaxErrorsCase {
    int maxErrors;
    int rowsInDb; // after apply
    int changesLeft;
};

TEST_P(ProviderTest, MaxErrorsRollsBackTheWholeApply) {
    // Appends are 10, then the conflicting key 1, then 11. With maxErrors 0 the one error rolls
    // back the whole apply: 2 rows stay and 3 changes are left. With 1 or -1 the other two inserts
    // land, giving 4 rows and 1 change left.
    const MaxErrorsCase cases[] = {{0, 2, 3}, {1, 4, 1}, {-1, 4, 1}};
    for (const auto& c : cases) {
        // Rows from the previous round are removed so each round starts from the two setup rows.
        db->exec(QStringLiteral("DELETE FROM ADDRBOOK WHERE ADDB_KEY > 2"));
        open();
        append(10, QStringLiteral("a"));
        append(1, QStringLiteral("conflict"));
        append(11, QStringLiteral("b"));
        EXPECT_EQ(cds.ApplyUpdates(c.maxErrors), 1) << c.maxErrors;
        EXPECT_EQ(dbCount(), c.rowsInDb) << c.maxErrors;
        EXPECT_EQ(cds.ChangeCount(), c.changesLeft) << c.maxErrors;
    }
}

TEST_P(ProviderTest, ApplyJoinsTheConnectionsTransaction) {
    open();
    // The apply runs inside the caller's open transaction and never ends it.
    db->conn().StartTransaction();
    db->exec(QStringLiteral("INSERT INTO ADDRBOOK (ADDB_KEY, ADDB_NAME) VALUES (50, 'before')"));
    append(51, QStringLiteral("ok"));
    EXPECT_EQ(cds.ApplyUpdates(0), 0);
    EXPECT_TRUE(db->conn().InTransaction()); // the caller's transaction stays open
    append(52, QStringLiteral("x"));
    append(1, QStringLiteral("conflict"));
    // The failure undoes only this apply's work, so 52 is gone while 50 and 51 survive until the
    // caller commits. Both changes of this apply remain in the log.
    EXPECT_EQ(cds.ApplyUpdates(0), 1); // rolled back to where this apply began
    EXPECT_TRUE(db->conn().InTransaction());
    db->conn().Commit();
    EXPECT_EQ(dbValue(50, QStringLiteral("ADDB_NAME")).toString(), QStringLiteral("before"));
    EXPECT_EQ(dbValue(51, QStringLiteral("ADDB_NAME")).toString(), QStringLiteral("ok"));
    EXPECT_TRUE(dbValue(52, QStringLiteral("ADDB_NAME")).isNull());
    EXPECT_EQ(cds.ChangeCount(), 2);

    // The caller rolling back takes a successful apply with it.
    cds.CancelUpdates();
    db->conn().StartTransaction();
    append(60, QStringLiteral("gone"));
    EXPECT_EQ(cds.ApplyUpdates(0), 0);
    // Rolling back the caller's transaction also discards row 60, although its apply reported
    // success.
    db->conn().Rollback();
    EXPECT_TRUE(dbValue(60, QStringLiteral("ADDB_NAME")).isNull());
}

TEST_P(ProviderTest, KeysFromFlagsPrimaryKeyOrPrefixElseRefused) {
    db->exec(QStringLiteral("CREATE TABLE NOKEY (NK_NAME VARCHAR(20), NK_KEY INTEGER, NK_X INTEGER)"));
    db->exec(QStringLiteral("CREATE TABLE BARE (B_NAME VARCHAR(20), B_X INTEGER)"));
    // Two NOKEY rows share the name 'a'. They differ only in NK_KEY, so a WHERE built without that
    // column would match both.
    db->exec(QStringLiteral("INSERT INTO NOKEY VALUES ('a', 1, 0)"));
    db->exec(QStringLiteral("INSERT INTO NOKEY VALUES ('a', 2, 0)"));
    db->exec(QStringLiteral("INSERT INTO BARE VALUES ('a', 0)"));
    db->exec(QStringLiteral("INSERT INTO BARE VALUES ('a', 0)"));
    // <prefix>_KEY column: only the record with that key changes although the names are equal.
    provider.UpdateMode = upWhereKeyOnly;
    open(QStringLiteral("SELECT * FROM NOKEY ORDER BY NK_KEY"));
    cds.Edit();
    cds.FieldByName(QStringLiteral("NK_X")).SetAsInteger(5);
    cds.Post();
    EXPECT_EQ(cds.ApplyUpdates(0), 0);
    {
        TSQLQuery q(&db->conn());
        q.SetSQLText(QStringLiteral("SELECT NK_X FROM NOKEY ORDER BY NK_KEY"));
        q.Open();
        EXPECT_EQ(q.Fields(0).AsInteger(), 5);
        q.Next();
        EXPECT_EQ(q.Fields(0).AsInteger(), 0);
    }
    // No key at all: a modify or delete is refused, never sent without a WHERE; inserts pass.
    open(QStringLiteral("SELECT * FROM BARE"));
    cds.Edit();
    cds.FieldByName(QStringLiteral("B_X")).SetAsInteger(7);
    cds.Post();
    // The modify on the first row and the delete on the second have no key to find their row. The
    // appended row is an insert.
    cds.Next();
    cds.Delete();
    cds.AppendRecord({QStringLiteral("new"), 1});
    QStringList messages;
    cds.OnReconcileError = [&](TClientDataSet&, EReconcileError& e, TUpdateKind, TReconcileAction&) {
        messages << e.Message();
    };
    EXPECT_EQ(cds.ApplyUpdates(-1), 2);
    EXPECT_EQ(messages, (QStringList{QStringLiteral("Unable to find record. No key specified"),
                                     QStringLiteral("Unable to find record. No key specified")}));
    // Two original BARE rows plus the new one: the refused modify and delete left them as they
    // were.
    EXPECT_EQ(dbCount(QStringLiteral("BARE")), 3);
    // Flags set by the update-data hook make the key.
    provider.OnUpdateData = [](TDataSetProvider&, TClientDataSet& ds) {
        ds.FieldByName(QStringLiteral("B_NAME")).ProviderFlags = {pfInUpdate, pfInKey};
    };
    // Only the inserted row has B_X = 1, so exactly one row is named 'z'. With B_NAME flagged as
    // key, the modify finds that row.
    db->exec(QStringLiteral("UPDATE BARE SET B_NAME = 'z' WHERE B_X = 1"));
    open(QStringLiteral("SELECT * FROM BARE WHERE B_NAME = 'z'"));
    cds.Edit();
    cds.FieldByName(QStringLiteral("B_X")).SetAsInteger(8);
    cds.Post();
    EXPECT_EQ(cds.ApplyUpdates(0), 0);
}

// Two hooks are set. OnUpdateData clears ADDB_NOTE's flags, so the note edit is not written while
// the flag edit is. BeforeUpdateRecord marks deletes as applied, so no SQL runs for them yet they
// still leave the log.
TEST_P(ProviderTest, HooksSkipColumnsAndRecords) {
    open();
    provider.OnUpdateData = [](TDataSetProvider&, TClientDataSet& ds) {
        ds.FieldByName(QStringLiteral("ADDB_NOTE")).ProviderFlags = {}; // never written
    };
    provider.BeforeUpdateRecord = [](TDataSetProvider&, TSQLQuery*, TClientDataSet& delta, TUpdateKind kind,
                                     bool& applied) {
        if (kind == ukDelete) {
            EXPECT_EQ(delta.FieldByName(QStringLiteral("ADDB_KEY")).OldValue().toInt(), 2);
            applied = true; // deletes are skipped
        }
    };
    cds.Edit();
    cds.FieldByName(QStringLiteral("ADDB_NOTE")).SetAsString(QStringLiteral("note"));
    cds.FieldByName(QStringLiteral("ADDB_FLAG")).SetAsInteger(3);
    cds.Post();
    cds.Last();
    cds.Delete();
    EXPECT_EQ(cds.ApplyUpdates(0), 0);
    EXPECT_EQ(cds.ChangeCount(), 0);
    EXPECT_TRUE(dbValue(1, QStringLiteral("ADDB_NOTE")).isNull());
    EXPECT_EQ(dbValue(1, QStringLiteral("ADDB_FLAG")).toInt(), 3);
    EXPECT_EQ(dbCount(), 2);
}

TEST_P(ProviderTest, ReadOnlyProviderAndPackets) {
    // poReadOnly makes the dataset unmodifiable, so Edit throws.
    provider.Options = {poAllowCommandText, poReadOnly};
    open();
    EXPECT_FALSE(cds.CanModify());
    EXPECT_THROW(cds.Edit(), EDatabaseError);
    provider.Options = {poAllowCommandText};
    // Three more rows make five. Two-row packets then arrive as 2, 2 and 1.
    for (int k = 3; k <= 5; ++k)
        db->exec(QStringLiteral("INSERT INTO ADDRBOOK (ADDB_KEY) VALUES (%1)").arg(k));
    cds.Close();
    cds.PacketRecords = 2;
    cds.FetchOnDemand = false;
    int packets = 0;
    cds.BeforeGetRecords = [&](TClientDataSet& ds, TVariant&) {
        ++packets;
        // Emptying before each later packet leaves only that packet's rows to walk. The first call
        // comes before the dataset is active.
        if (ds.Active())
            ds.EmptyDataSet(); // each packet stands alone
    };
    cds.Open();
    EXPECT_EQ(cds.RecordCount(), 2);
    QList<int> keys;
    int got = 0;
    do {
        for (cds.First(); !cds.Eof(); cds.Next())
            keys << cds.FieldByName(QStringLiteral("ADDB_KEY")).AsInteger();
        // GetNextPacket returns the number of rows fetched. The loop stops once it returns zero or
        // less.
        got = cds.GetNextPacket();
    } while (got > 0);
    EXPECT_EQ(keys, (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(packets, 3); // no call once the provider reported the end
    // With fetching on demand, moving past the end fetches the rest.
    cds.Close();
    cds.BeforeGetRecords = nullptr;
    cds.FetchOnDemand = true;
    cds.Open();
    EXPECT_EQ(cds.RecordCount(), 2);
    // Last runs past the two fetched rows, so the remaining three are fetched on demand.
    cds.Last();
    EXPECT_EQ(cds.RecordCount(), 5);
}

// The voucher query is parameterised by :DI_KEY, taken from the master row, and the journal query
// by :VC_KEY, taken from the voucher. Passing &voucher nests the journal under it.
TEST_P(ProviderTest, NestedDetailsLoadAndApplyWithTheirMaster) {
    db->exec(
        QStringLiteral("CREATE TABLE DOCINFO (DI_KEY INTEGER NOT NULL PRIMARY KEY, DI_REF VARCHAR(20))"));
    db->exec(QStringLiteral(
        "CREATE TABLE ACCOUNTVOUCHER (VC_KEY INTEGER NOT NULL, VC_DI INTEGER, VC_TEXT VARCHAR(20))"));
    db->exec(QStringLiteral(
        "CREATE TABLE ACCOUNTJOURNAL (JR_KEY INTEGER NOT NULL, JR_VC INTEGER, JR_SEQ INTEGER)"));
    db->exec(QStringLiteral("INSERT INTO DOCINFO VALUES (1, 'V1')"));
    db->exec(QStringLiteral("INSERT INTO DOCINFO VALUES (2, 'V2')"));
    db->exec(QStringLiteral("INSERT INTO ACCOUNTVOUCHER VALUES (10, 1, 'a')"));
    db->exec(QStringLiteral("INSERT INTO ACCOUNTVOUCHER VALUES (11, 1, 'b')"));
    db->exec(QStringLiteral("INSERT INTO ACCOUNTVOUCHER VALUES (20, 2, 'c')"));
    db->exec(QStringLiteral("INSERT INTO ACCOUNTJOURNAL VALUES (100, 10, 1)"));
    db->exec(QStringLiteral("INSERT INTO ACCOUNTJOURNAL VALUES (101, 10, 2)"));
    db->exec(QStringLiteral("INSERT INTO ACCOUNTJOURNAL VALUES (200, 20, 1)"));
    TSQLQuery voucher(&db->conn()), journal(&db->conn());
    voucher.SetSQLText(QStringLiteral("SELECT * FROM ACCOUNTVOUCHER WHERE VC_DI=:DI_KEY ORDER BY VC_KEY"));
    journal.SetSQLText(QStringLiteral("SELECT * FROM ACCOUNTJOURNAL WHERE JR_VC = :VC_KEY ORDER BY JR_SEQ"));
    provider.AddDetail(QStringLiteral("qyvcAccountVoucher"), &voucher);
    provider.AddDetail(QStringLiteral("qyVcAccountJournal"), &journal, &voucher);
    provider.UpdateMode = upWhereKeyOnly;
    provider.OnUpdateData = [](TDataSetProvider&, TClientDataSet& ds) {
        ds.FieldByName(QStringLiteral("DI_KEY")).ProviderFlags = {pfInUpdate, pfInKey};
        // The hook finds the voucher field by an upper-case name while the tests use mixed case.
        // It relies on FieldByName ignoring case.
        TClientDataSet* vc = ds.FieldByName(QStringLiteral("QYVCACCOUNTVOUCHER")).NestedDataSet();
        vc->FieldByName(QStringLiteral("VC_KEY")).ProviderFlags = {pfInUpdate, pfInKey};
        vc->FieldByName(QStringLiteral("qyVcAccountJournal"))
            .NestedDataSet()
            ->FieldByName(QStringLiteral("JR_KEY"))
            .ProviderFlags = {pfInUpdate, pfInKey};
    };
    open(QStringLiteral("SELECT * FROM DOCINFO ORDER BY DI_KEY"));
    TClientDataSet* vc = cds.FieldByName(QStringLiteral("qyvcAccountVoucher")).NestedDataSet();
    TClientDataSet* jr = vc->FieldByName(QStringLiteral("qyVcAccountJournal")).NestedDataSet();
    EXPECT_EQ(vc->RecordCount(), 2);
    EXPECT_EQ(jr->RecordCount(), 2);
    vc->Next();
    // Voucher 11 has no journal lines.
    EXPECT_EQ(jr->RecordCount(), 0);

    // Document 1: change a voucher, add a voucher with a journal line, delete a journal line.
    vc->First();
    vc->Edit();
    vc->FieldByName(QStringLiteral("VC_TEXT")).SetAsString(QStringLiteral("a2"));
    vc->Post();
    jr->Last();
    jr->Delete();
    vc->AppendRecord({12, 1, QStringLiteral("new")});
    jr->AppendRecord({120, 12, 1});
    // Document 2 goes with its voucher and journal.
    cds.Last();
    cds.Delete();
    // A new document with one voucher.
    cds.AppendRecord({3, QStringLiteral("V3")});
    vc->AppendRecord({30, 3, QStringLiteral("x")});
    // The seven changes are voucher 10's text, the deleted journal 101, voucher 12, journal 120,
    // the deleted document 2, document 3 and voucher 30.
    EXPECT_EQ(cds.ChangeCount(), 7);
    EXPECT_EQ(cds.ApplyUpdates(0), 0);
    EXPECT_EQ(cds.ChangeCount(), 0);
    EXPECT_EQ(dbCount(QStringLiteral("DOCINFO")), 2);
    EXPECT_EQ(dbCount(QStringLiteral("ACCOUNTVOUCHER")), 4);
    EXPECT_EQ(dbCount(QStringLiteral("ACCOUNTJOURNAL")), 2);
    TSQLQuery q(&db->conn());
    q.SetSQLText(QStringLiteral("SELECT VC_TEXT FROM ACCOUNTVOUCHER WHERE VC_KEY = 10"));
    q.Open();
    EXPECT_EQ(q.Fields(0).AsString(), QStringLiteral("a2"));
    // Reopened (new default fields), the tree matches the database.
    open(QStringLiteral("SELECT * FROM DOCINFO ORDER BY DI_KEY"));
    vc = cds.FieldByName(QStringLiteral("qyvcAccountVoucher")).NestedDataSet();
    jr = vc->FieldByName(QStringLiteral("qyVcAccountJournal")).NestedDataSet();
    EXPECT_EQ(cds.RecordCount(), 2);
    EXPECT_EQ(vc->RecordCount(), 3);
    vc->Last();
    EXPECT_EQ(jr->RecordCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Databases, ProviderTest, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         zvtest::BackendNamer());

// Each case checks the name TableNameOf gives for a statement. It is the first table after the
// FROM keyword, whatever its case, skipping a quoted 'from x' and following a CRLF. Backquotes are
// stripped, FROMAGE does not count as the keyword, and a statement with no FROM gives an empty
// name.
TEST(DataSetProvider, TableNameOfStatements) {
    struct Case {
        const char* sql;
        const char* table;
    };
    const Case cases[] = {
        {"SELECT * FROM ADDRBOOK ORDER BY ADDB_KEY", "ADDRBOOK"},
        {"select a, 'from x' from  docinfo, doctype where 1=1", "docinfo"},
        {"SELECT BSTM_KEY\r\nFROM BANKSTATEMENT, DOCINFO", "BANKSTATEMENT"},
        {"SELECT * FROM `odd name` WHERE 1", "odd name"},
        {"SELECT FROMAGE FROM T1", "T1"},
        {"SELECT 1", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TDataSetProvider::TableNameOf(QString::fromLatin1(c.sql)), QString::fromLatin1(c.table))
            << c.sql;
}

} // namespace

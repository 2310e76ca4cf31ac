// Template rows, pumping, reconcile handling and duplication on SQLite and MariaDB.
#include "DialogRecorder.h"
#include "PostErrorForm.h"
#include "TempEnv.h"
#include "TestBackends.h"
#include "share/PostError.h"
#include "share/ZDbPost.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QTableWidget>

using namespace zv;

namespace {

class DbFixture : public ::testing::TestWithParam<zvtest::Backend> {
protected:
    void SetUp() override {
        // The database is made before the query because the query is built on its connection, and
        // the provider reads through that query; poAllowCommandText is what lets the tests below
        // choose their rows by setting cds.CommandText.
        db = std::make_unique<zvtest::TestDatabase>(GetParam(), QStringLiteral("post"),
                                                    QStringLiteral("posttest"));
        query = std::make_unique<TSQLQuery>(&db->conn());
        provider.SetDataSet(query.get());
        provider.Options.include(poAllowCommandText);
    }

    // One text per row of the table: the columns joined by "|" (null as "-").
    QStringList table(const QString& sql) { return zvtest::queryRows(db->conn(), sql, QStringLiteral("-")); }

    // Members are destroyed in reverse order, so cds, provider and query go before db, and db goes
    // before messages and env; query must not outlive the connection it was built on.
    zvtest::TempEnv env;
    // Records every message box shown during a test; most tests end by expecting its count to be
    // zero.
    zvtest::DialogRecorder messages;
    std::unique_ptr<zvtest::TestDatabase> db;
    std::unique_ptr<TSQLQuery> query;
    // The dataset name "cdsItems" is the one that later appears in the Thai error text and is
    // matched by shownPostErrorForm.
    TDataSetProvider provider{QStringLiteral("pvItems")};
    TClientDataSet cds{QStringLiteral("cdsItems")};
};

// ---- template rows

class TemplateTest : public DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        // ITEMS starts with only key 2, holding a local name and a note, so each test can tell
        // template rows apart from rows the database already had.
        db->exec(
            QStringLiteral("CREATE TABLE ITEMS (ITM_KEY INTEGER NOT NULL PRIMARY KEY, ITM_NAME VARCHAR(40), "
                           "ITM_NOTE VARCHAR(40))"));
        db->exec(QStringLiteral("INSERT INTO ITEMS VALUES (2, 'Card-local', 'keep note')"));
        // The template's columns are in another order than the table's and lack ITM_NOTE.
        TClientDataSet t;
        t.FieldDefs().Add(QStringLiteral("ITM_NAME"), ftString, 40);
        t.FieldDefs().Add(QStringLiteral("ITM_KEY"), ftInteger);
        // The template has three rows (keys 1, 2, 3). Key 2 clashes with the existing database
        // row.
        t.CreateDataSet();
        t.AppendRecord({QStringLiteral("Cash"), 1});
        t.AppendRecord({QStringLiteral("Card"), 2});
        t.AppendRecord({QStringLiteral("Coupon"), 3});
        // Merging the change log before saving stores the three rows as plain data rather than as
        // pending inserts.
        t.MergeChangeLog();
        // SaveToFile needs the Structure folder to exist first.
        QDir().mkpath(env.programDir() + QStringLiteral("/Structure"));
        t.SaveToFile(templatePath());
    }
    QString base() const { return env.programDir() + u'/'; }
    QString templatePath() const { return env.programDir() + QStringLiteral("/Structure/Items.xml"); }
    QStringList items() { return table(QStringLiteral("SELECT * FROM ITEMS ORDER BY ITM_KEY")); }
};

// The call is run twice and the same three rows are expected both times, so rows are only added
// when their key is missing. Key 2 keeps "Card-local" and its note. Keys 1 and 3 get a null
// ITM_NOTE because the template has no such column. The template lists ITM_NAME before ITM_KEY, so
// matching must be by field name, not position.
TEST_P(TemplateTest, SetAsDefaultCdsAddsMissingRowsOnceByFieldName) {
    for (int run = 0; run < 2; ++run) {
        TZuvelDbPost::SetAsDefaultCds(base(), QStringLiteral("Items.xml"), QStringLiteral("ITEMS"),
                                      QStringLiteral("ITM_KEY"), provider, cds);
        EXPECT_EQ(items(), (QStringList{QStringLiteral("1|Cash|-"), QStringLiteral("2|Card-local|keep note"),
                                        QStringLiteral("3|Coupon|-")}))
            << "run " << run;
        EXPECT_FALSE(cds.Active());
    }
    EXPECT_EQ(messages.count(), 0);
}

TEST_P(TemplateTest, UpdateAsDefaultCdsOverwritesOnlyTheTemplatesColumns) {
    // Unlike SetAsDefaultCds, the update form overwrites key 2's name with the template's "Card".
    // ITM_NOTE is not in the template, so "keep note" survives.
    const QStringList expected{QStringLiteral("1|Cash|-"), QStringLiteral("2|Card|keep note"),
                               QStringLiteral("3|Coupon|-")};
    TZuvelDbPost::UpdateAsDefaultCds(base(), QStringLiteral("Items.xml"), QStringLiteral("ITEMS"),
                                     QStringLiteral("ITM_KEY"), provider, cds, QString());
    EXPECT_EQ(items(), expected);

    // The connection form, with a full file name that wins over the base folder.
    db->exec(QStringLiteral("UPDATE ITEMS SET ITM_NAME = 'changed'"));
    // "/nowhere/" plus "None.xml" does not exist, so the names are only restored to the template
    // values if the full file name given last is the one read.
    TZuvelDbPost::UpdateAsDefaultCds(QStringLiteral("/nowhere/"), QStringLiteral("None.xml"),
                                     QStringLiteral("ITEMS"), QStringLiteral("ITM_KEY"), db->conn(),
                                     templatePath());
    EXPECT_EQ(items(), expected);
    EXPECT_EQ(messages.count(), 0);
}

TEST_P(TemplateTest, UpdateAsDefaultCdsOverRowsStoredInAnotherForm) {
    // Values as another program stored them: money the database computed, a date in a
    // date-time column.
    const bool sqlite = GetParam() == zvtest::Backend::Sqlite;
    // The column type is chosen per backend. The only requirement is a numeric column holding a
    // value the database computed.
    db->exec(
        QStringLiteral("ALTER TABLE ITEMS ADD COLUMN ITM_AMT %1").arg(sqlite ? "NUMERIC" : "DECIMAL(19,4)"));
    db->exec(QStringLiteral("ALTER TABLE ITEMS ADD COLUMN ITM_AT DATETIME"));
    // 107*0.07 is computed by the database, and the date is written as text without a time part.
    // The update must still succeed with no messages even though neither column is in the
    // template.
    db->exec(QStringLiteral("UPDATE ITEMS SET ITM_AMT = 107*0.07, ITM_AT = '2024-03-05'"));
    TZuvelDbPost::UpdateAsDefaultCds(base(), QStringLiteral("Items.xml"), QStringLiteral("ITEMS"),
                                     QStringLiteral("ITM_KEY"), provider, cds, QString());
    // Only the template's columns are compared; the extra columns' values are not checked.
    EXPECT_EQ(table(QStringLiteral("SELECT ITM_KEY, ITM_NAME, ITM_NOTE FROM ITEMS ORDER BY ITM_KEY")),
              (QStringList{QStringLiteral("1|Cash|-"), QStringLiteral("2|Card|keep note"),
                           QStringLiteral("3|Coupon|-")}));
    EXPECT_EQ(messages.count(), 0);
}

TEST_P(TemplateTest, MissingTemplateIsReported) {
    struct Case {
        QString fileName;
        QString fullFileName;
        QString shown;
    };
    // First case: the full name is empty, so the shown path is built from the base folder. Second
    // case: Items.xml exists under the base folder, but the full name wins, so its absence is what
    // gets reported.
    const Case cases[] = {
        {QStringLiteral("Absent.xml"), QString(), base() + QStringLiteral("Structure/Absent.xml")},
        {QStringLiteral("Items.xml"), QStringLiteral("/nowhere/Full.xml"),
         QStringLiteral("/nowhere/Full.xml")},
    };
    for (const Case& c : cases) {
        // Clearing the recorder for each case makes the count of one apply to that case alone.
        messages.clear();
        if (c.fullFileName.isEmpty())
            TZuvelDbPost::SetAsDefaultCds(base(), c.fileName, QStringLiteral("ITEMS"),
                                          QStringLiteral("ITM_KEY"), provider, cds);
        else
            TZuvelDbPost::UpdateAsDefaultCds(base(), c.fileName, QStringLiteral("ITEMS"),
                                             QStringLiteral("ITM_KEY"), provider, cds, c.fullFileName);
        // Each case must show exactly one error message naming the path, leave cds closed, and
        // leave ITEMS untouched.
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().text, QStringLiteral("File %1 Not Found..").arg(c.shown));
        EXPECT_EQ(messages.last().kind, mtError);
        EXPECT_FALSE(cds.Active());
        EXPECT_EQ(items(), QStringList{QStringLiteral("2|Card-local|keep note")});
    }
}

TEST_P(TemplateTest, PumpFilexStartsAtTheSourcesCurrentRow) {
    TClientDataSet source;
    source.LoadFromFile(templatePath());
    source.First();
    // The source now sits on its second row (key 2). PumpFilex copies from there to the end, so
    // key 1 is never inserted. Key 2 takes "Card" but keeps its note, and key 3 is added. Both
    // datasets are closed afterwards.
    source.Next(); // Card
    TZuvelDbPost::SetDataBaseProvider(cds, provider);
    cds.CommandText = QStringLiteral("SELECT * FROM ITEMS ORDER BY ITM_KEY");
    cds.Open();
    TZuvelDbPost::PumpFilex(source, cds, QStringLiteral("ITM_KEY"));
    EXPECT_EQ(items(), (QStringList{QStringLiteral("2|Card|keep note"), QStringLiteral("3|Coupon|-")}));
    EXPECT_FALSE(source.Active());
    EXPECT_FALSE(cds.Active());
}

TEST_P(TemplateTest, RefusedInsertIsReportedInThai) {
    TZuvelDbPost::SetDataBaseProvider(cds, provider);
    // Key -1 matches nothing, so cds opens empty but with the table's columns, ready for an
    // insert.
    cds.CommandText = QStringLiteral("SELECT * FROM ITEMS WHERE ITM_KEY = -1");
    cds.Open();
    TZuvelDbPost::SetSimpleDataSetProperties(cds);
    // Key 2 already exists in ITEMS, so applying this insert breaks the primary key.
    cds.AppendRecord({2, QStringLiteral("duplicate")});
    // ApplyUpdates(0) returns the error count, which is 1. The expected text starts with the key
    // field name in parentheses and the dataset name, each on its own CRLF line, and ends with two
    // fixed Thai lines.
    EXPECT_EQ(cds.ApplyUpdates(0), 1);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.last().text.startsWith(QStringLiteral("ไม่สามารถเพิ่มข้อมูลได้(ITM_KEY)\r\ncdsItems\r\n")))
        << messages.last().text.toStdString();
    EXPECT_TRUE(
        messages.last().text.endsWith(QStringLiteral("\r\nผู้อื่นทำการจองข้อมูลไว้\r\nโปรดรอสักครู่แล้วกดบันทึกอีกครั้ง")));
    // The refused insert stays in the change log, so it can be saved again later.
    EXPECT_EQ(cds.ChangeCount(), 1);
}

// ---- the reconcile dialog on a real conflict

struct ReconcileCase {
    const char* name;
    // Object name of the radio button clicked in the dialog.
    const char* action;
    // Text typed into the Modified Value cell before answering, or null to leave the cell alone.
    const char* edit;
    TModalResult answer;
    // Expected ITM_NAME in cds after ApplyUpdates, and below it the change-log size that should
    // remain.
    QString nameAfter;
    int changesAfter;
};

TEST_P(TemplateTest, UserReconcileDialogOnAConflict) {
    const ReconcileCase cases[] = {
        {"refresh takes the database's row", "rbRefresh", nullptr, mrOk, QStringLiteral("Theirs"), 0},
        {"cancel aborts and keeps the change", "rbCorrect", "ignored", mrCancel, QStringLiteral("Mine"), 1},
        {"correct keeps the edited value", "rbCorrect", "Agreed", mrOk, QStringLiteral("Agreed"), 1},
        {"skip keeps the change", "rbSkip", nullptr, mrOk, QStringLiteral("Mine"), 1},
    };
    for (const ReconcileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with key 2 back at "Card-local", because the previous case leaves
        // "Theirs" in the database.
        db->exec(QStringLiteral("UPDATE ITEMS SET ITM_NAME = 'Card-local' WHERE ITM_KEY = 2"));
        TZuvelDbPost::SetDataBaseProvider(cds, provider);
        cds.CommandText = QStringLiteral("SELECT * FROM ITEMS ORDER BY ITM_KEY");
        cds.Open();
        // The user form of the handlers is the one that opens the reconcile dialog instead of
        // resolving the conflict silently.
        TZuvelDbPost::SetUserDataSetProperties(cds);
        cds.Edit();
        cds.FieldByName(QStringLiteral("ITM_NAME")).SetAsString(QStringLiteral("Mine"));
        cds.Post();
        // The database changes after cds read the row, so the row's original value no longer
        // matches and applying "Mine" conflicts.
        db->exec(QStringLiteral("UPDATE ITEMS SET ITM_NAME = 'Theirs' WHERE ITM_KEY = 2"));

        // The answerer takes the place of the modal dialog. Its callback inspects the form, then
        // returns the modal result for the case.
        zvtest::DialogAnswerer dialogs;
        dialogs.answerWith([&](const DialogRequest& request) {
            // Any dialog other than the post-error form for cdsItems with a "Modified" update gets
            // an empty answer.
            auto* form = shownPostErrorForm(request, QStringLiteral("cdsItems"), QStringLiteral("Modified"));
            if (!form)
                return DialogAnswer{};
            QStringList actions;
            for (const QRadioButton* b : form->findChildren<QRadioButton*>())
                actions << b->text();
            EXPECT_EQ(actions, (QStringList{QStringLiteral("Skip"), QStringLiteral("Abort"),
                                            QStringLiteral("Merge"), QStringLiteral("Correct"),
                                            QStringLiteral("Cancel"), QStringLiteral("Refresh")}));
            // Skip is the action preselected when the dialog opens.
            EXPECT_TRUE(form->findChild<QRadioButton*>(QStringLiteral("rbSkip"))->isChecked());
            auto* conflicts = form->findChild<QCheckBox*>(QStringLiteral("cbConflictsOnly"));
            EXPECT_TRUE(conflicts->isEnabled());
            EXPECT_TRUE(conflicts->isChecked());
            auto* grid = form->findChild<QTableWidget*>(QStringLiteral("sgUpdateData"));
            QStringList titles;
            for (int col = 0; col < grid->columnCount(); ++col)
                titles << grid->horizontalHeaderItem(col)->text();
            EXPECT_EQ(titles,
                      (QStringList{QStringLiteral("Field Name"), QStringLiteral("Modified Value"),
                                   QStringLiteral("Conflicting Value"), QStringLiteral("Original Value")}));
            // Only the conflicting field is listed.
            EXPECT_EQ(grid->rowCount(), 1);
            QStringList cells;
            for (int col = 0; col < grid->columnCount(); ++col)
                cells << grid->item(0, col)->text();
            EXPECT_EQ(cells, (QStringList{QStringLiteral("ITM_NAME"), QStringLiteral("Mine"),
                                          QStringLiteral("Theirs"), QStringLiteral("Card-local")}));
            // Unchecking "conflicts only" lists all three fields; it is checked again so the edits
            // below hit the ITM_NAME row.
            conflicts->setChecked(false);
            EXPECT_EQ(grid->rowCount(), 3);
            conflicts->setChecked(true);

            form->findChild<QRadioButton*>(QString::fromLatin1(c.action))->click();
            if (c.edit) {
                // Choosing Correct makes the Modified Value cell editable; that cell's text is the
                // value kept.
                EXPECT_TRUE(grid->item(0, 1)->flags() & Qt::ItemIsEditable);
                grid->item(0, 1)->setText(QString::fromLatin1(c.edit));
            }
            // The form is hidden by hand because the answer stands in for the user closing it.
            form->hide();
            DialogAnswer answer;
            answer.result = c.answer;
            return answer;
        });
        // Every case reports one error, Refresh included. Refresh loads "Theirs" and leaves no
        // change. Cancel keeps "Mine" even though "ignored" was typed. Correct keeps the typed
        // "Agreed". None of them writes to the database, which keeps "Theirs" each time.
        EXPECT_EQ(cds.ApplyUpdates(0), 1);
        EXPECT_EQ(dialogs.count(), 1);
        ASSERT_TRUE(cds.Locate(QStringLiteral("ITM_KEY"), TVariant(2)));
        EXPECT_EQ(cds.FieldByName(QStringLiteral("ITM_NAME")).AsString(), c.nameAfter);
        EXPECT_EQ(cds.ChangeCount(), c.changesAfter);
        EXPECT_EQ(db->value(QStringLiteral("SELECT ITM_NAME FROM ITEMS WHERE ITM_KEY = 2")).toString(),
                  QStringLiteral("Theirs"));
        // Closing lets the next case reopen cds with a fresh read of the table.
        cds.Close();
    }
    EXPECT_EQ(messages.count(), 0);
}

// ---- duplication

class DuplicateTest : public DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        // MST_LASTUPD and DTL_LASTUPD hold the stamp value passed to the duplicate calls ("S0" for
        // the seeded rows).
        db->exec(QStringLiteral(
            "CREATE TABLE MASTERS (MST_KEY INTEGER NOT NULL PRIMARY KEY, MST_NAME VARCHAR(60), "
            "MST_ENAME VARCHAR(60), MST_LASTUPD VARCHAR(17))"));
        // Key 203 is refused, so a copy that reaches it fails part-way.
        db->exec(
            QStringLiteral("CREATE TABLE DETAILS (DTL_KEY INTEGER NOT NULL PRIMARY KEY, DTL_MST_KEY INTEGER, "
                           "DTL_ITEM VARCHAR(20), DTL_LASTUPD VARCHAR(17), CHECK (DTL_KEY <> 203))"));
        db->exec(QStringLiteral("INSERT INTO MASTERS VALUES (1, 'ลูกค้า', 'Customer', 'S0')"));
        db->exec(QStringLiteral("INSERT INTO MASTERS VALUES (2, 'ว่าง', 'Empty', 'S0')"));
        // Master 1 has details 11, 12 and 13; master 2 has none.
        for (const char* row : {"(11, 1, 'a', 'S0')", "(12, 1, 'b', 'S0')", "(13, 1, 'c', 'S0')"})
            db->exec(QStringLiteral("INSERT INTO DETAILS VALUES ") + QString::fromLatin1(row));
    }
    QStringList masters() { return table(QStringLiteral("SELECT * FROM MASTERS ORDER BY MST_KEY")); }
    QStringList details(int master) {
        return table(
            QStringLiteral("SELECT * FROM DETAILS WHERE DTL_MST_KEY = %1 ORDER BY DTL_KEY").arg(master));
    }
    // The counter is passed by reference. The new row's key comes from it, and every copy is
    // stamped "S1".
    bool duplicateMaster(std::int32_t oldKey, std::int32_t& nextKey) {
        return TZuvelDbPost::DuplicateSingle(db->conn(), QStringLiteral("MASTERS"), QStringLiteral("MST_KEY"),
                                             QStringLiteral("MST_NAME"), QStringLiteral("MST_ENAME"), oldKey,
                                             nextKey, QStringLiteral("MST_LASTUPD"), QStringLiteral("S1"));
    }
    bool duplicateDetails(std::int32_t oldMaster, std::int32_t newMaster, std::int32_t& nextKey) {
        return TZuvelDbPost::DuplicateSlave(
            db->conn(), QStringLiteral("DETAILS"), QStringLiteral("DTL_MST_KEY"), oldMaster, newMaster,
            QStringLiteral("DTL_KEY"), nextKey, QStringLiteral("DTL_LASTUPD"), QStringLiteral("S1"));
    }
};

TEST_P(DuplicateTest, SingleRows) {
    std::int32_t nextKey = 100;
    // The counter is raised before use: it starts at 100 and the copy gets key 101.
    // DuplicateSingle puts a fixed Thai word and a space in front of both name columns.
    // DuplicateNoName copies the names unchanged and writes its own stamp.
    EXPECT_TRUE(duplicateMaster(1, nextKey));
    EXPECT_EQ(nextKey, 101);
    EXPECT_TRUE(TZuvelDbPost::DuplicateNoName(db->conn(), QStringLiteral("MASTERS"),
                                              QStringLiteral("MST_KEY"), 2, nextKey,
                                              QStringLiteral("MST_LASTUPD"), QStringLiteral("S2")));
    EXPECT_EQ(nextKey, 102);
    // A missing row writes nothing and keeps the counter.
    EXPECT_FALSE(duplicateMaster(99, nextKey));
    EXPECT_EQ(nextKey, 102);
    EXPECT_EQ(masters(), (QStringList{QStringLiteral("1|ลูกค้า|Customer|S0"), QStringLiteral("2|ว่าง|Empty|S0"),
                                      QStringLiteral("101|สำเนา ลูกค้า|สำเนา Customer|S1"),
                                      QStringLiteral("102|ว่าง|Empty|S2")}));
    EXPECT_EQ(messages.count(), 0);
}

TEST_P(DuplicateTest, DetailRowsAllOrNothing) {
    std::int32_t nextKey = 300;
    // Starting from 300, the three details become 301 to 303 in key order, each pointing to master
    // 50 and stamped "S1".
    EXPECT_TRUE(duplicateDetails(1, 50, nextKey));
    EXPECT_EQ(nextKey, 303);
    EXPECT_EQ(details(50), (QStringList{QStringLiteral("301|50|a|S1"), QStringLiteral("302|50|b|S1"),
                                        QStringLiteral("303|50|c|S1")}));
    // A master without details copies nothing and succeeds.
    EXPECT_TRUE(duplicateDetails(2, 51, nextKey));
    EXPECT_EQ(nextKey, 303);
    EXPECT_EQ(messages.count(), 0);

    // The third copy is refused: none is kept, the counter is put back, the error is shown.
    nextKey = 200;
    // The two rows already written are removed and the counter goes back to 200. One message names
    // DTL_KEY, and no transaction is left open afterwards.
    EXPECT_FALSE(duplicateDetails(1, 60, nextKey));
    EXPECT_EQ(nextKey, 200);
    EXPECT_EQ(details(60), QStringList());
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.last().text.startsWith(QStringLiteral("ไม่สามารถเพิ่มข้อมูลได้(DTL_KEY)")));
    EXPECT_FALSE(db->conn().InTransaction());
}

TEST_P(DuplicateTest, MasterWithDetailsInOneTransaction) {
    struct Case {
        const char* name;
        std::int32_t detailKey;
        bool ok;
    };
    const Case cases[] = {{"details refused", 200, false}, {"all written", 400, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::int32_t masterKey = 100;
        std::int32_t detailKey = c.detailKey;
        // Here the caller owns the transaction. Both calls leave it open, even after a failure,
        // and the caller decides whether to commit or roll back.
        db->conn().StartTransaction();
        // The detail call only runs if the master copy succeeded, and it links the details to the
        // master's new key, 101.
        const bool ok = duplicateMaster(1, masterKey) && duplicateDetails(1, masterKey, detailKey);
        EXPECT_EQ(ok, c.ok);
        EXPECT_TRUE(db->conn().InTransaction());
        if (ok)
            db->conn().Commit();
        else
            db->conn().Rollback();
        EXPECT_EQ(masters().size(), c.ok ? 3 : 2);
        EXPECT_EQ(details(101).size(), c.ok ? 3 : 0);
    }
}

// Every TEST_P in both suites runs once on SQLite and once on MariaDB, with test names made by
// BackendNamer.
INSTANTIATE_TEST_SUITE_P(Databases, TemplateTest,
                         ::testing::Values(zvtest::Backend::Sqlite, zvtest::Backend::MariaDb),
                         zvtest::BackendNamer());
INSTANTIATE_TEST_SUITE_P(Databases, DuplicateTest,
                         ::testing::Values(zvtest::Backend::Sqlite, zvtest::Backend::MariaDb),
                         zvtest::BackendNamer());

} // namespace

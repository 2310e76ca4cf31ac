// Restores that fail part-way, or whose process is killed part-way, leave every table, row, index
// and trigger as they were, and the same set restores completely afterwards.

#include "BackupFixture.h"
#include "maintenance/backup/BackupSet.h"
#include "platform/dataset/DataPacket.h"
#include "platform/sql/SqlQuery.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <functional>

using namespace zvtest;
using namespace zv;

namespace {

// Fixture run once per backend, SQLite and MariaDB, as GetParam() tells. It lifts src to public so
// the spoil and mend lambdas of each case, which get a RestoreAtomic&, can run statements on the
// fixture's database.
class RestoreAtomic : public BackupTest {
public:
    using BackupTest::src;

protected:
    // The check clauses are added after the base set-up, so every test here starts from the
    // stricter SQLite table script.
    void SetUp() override {
        BackupTest::SetUp();
        strictSqlite();
    }

    // SQLite takes any text and any type in a column: checks make it refuse what MariaDB refuses.
    void strictSqlite() {
        // QByteArray::replace changes nothing when the exact text is absent, so these checks hold
        // only while TABLES.SQL declares the columns word for word like this.
        change(QStringLiteral("cmd/SQLITE/TABLES.SQL"), [](QByteArray text) {
            // length() counts characters, not bytes: the 61 Thai letters of the "text too long"
            // case break this check on SQLite as the VARCHAR(60) does on MariaDB.
            text.replace("LN_NAME VARCHAR(60)", "LN_NAME VARCHAR(60) CHECK (length(LN_NAME) <= 60)");
            // Refuses any text in NK_QTY, such as the "many" that the "changed field type" case
            // writes.
            text.replace("NK_QTY INTEGER", "NK_QTY INTEGER CHECK (typeof(NK_QTY) IN ('integer', 'null'))");
            return text;
        });
    }

public:
    // Each failure case calls this first, and the GT_NOKEY case mends with it, so it must bring
    // back the full table scripts as well as the checks.
    void writeScripts() {
        writeCommandIni();
        strictSqlite();
    }
    // The install scripts make no table GT_NOKEY.
    void installWithoutNoKey() {
        for (const char* trade : {"SQLITE", "MYSQL"}) {
            change(QStringLiteral("cmd/%1/TABLES.SQL").arg(QString::fromLatin1(trade)), [](QByteArray text) {
                // Cuts the script at its first CREATE TABLE GT_NOKEY, so that table and every
                // statement after it are no longer made.
                text.truncate(text.indexOf("CREATE TABLE GT_NOKEY"));
                return text;
            });
        }
    }
    // The install scripts keep the tables (and mode 1 empties them).
    void keepTables() {
        for (const char* trade : {"SQLITE", "MYSQL"}) {
            // With both scripts empty the restore neither drops nor makes tables; the set's rows
            // must then replace the rows of tables that stay in place.
            env.writeFile(QStringLiteral("cmd/%1/DROP.SQL").arg(QString::fromLatin1(trade)), "");
            env.writeFile(QStringLiteral("cmd/%1/TABLES.SQL").arg(QString::fromLatin1(trade)), "");
        }
    }

protected:
    // The rows of the set as restored, without the stamp of the backup's identity.
    QStringList restoredRows(const QString& set) {
        QStringList rows = tableRows(src->conn(), productTables());
        // The set's DataID is blanked in every row, so the rows can be compared with setRows, read
        // before the backup stamped anything.
        rows.replaceInStrings(ReadBackupInformationFile(set + QStringLiteral("ZuvelWin.Ini")).DataID,
                              QString());
        return rows;
    }

    // Nothing of a restore's copy is left beside the database.
    void expectNoLeftovers() {
        // No table whose name holds ZVOLD$ may survive a restore, whether it failed or succeeded.
        EXPECT_TRUE(databaseState(src->conn(), {}).filter(QStringLiteral("ZVOLD$")).isEmpty());
        if (GetParam() == Backend::Sqlite) {
            // On SQLite the restore's copy is a file named after the database with ".restore"
            // appended.
            EXPECT_FALSE(QFile::exists(src->database() + QStringLiteral(".restore")));
        } else {
            TSQLQuery q(&src->conn());
            // On MariaDB the copy is a schema named <database>_zvrestore; a count of 0 means it
            // was dropped.
            q.SetSQLText(
                QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '") +
                src->database() + QStringLiteral("_zvrestore'"));
            q.Open();
            EXPECT_EQ(q.Fields(0).AsInteger(), 0);
        }
    }

public:
    // The trigger is named NODEL on both backends, because the mend of the trigger case drops it
    // by that name.
    QString triggerRefusingDelete(const QString& table) {
        return GetParam() == Backend::Sqlite
                   ? QStringLiteral(
                         "CREATE TRIGGER NODEL BEFORE DELETE ON %1 BEGIN SELECT RAISE(ABORT, 'kept'); END")
                         .arg(table)
                   : QStringLiteral("CREATE TRIGGER NODEL BEFORE DELETE ON %1 FOR EACH ROW "
                                    "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'kept'")
                         .arg(table);
    }
};

// One way to make a restore fail, with the mode it runs in and the text the user must see.
struct Failure {
    const char* name;
    int mode;
    // Spoils the set copy or the database; the restore must then fail.
    std::function<void(RestoreAtomic&, const QString& folder)> spoil;
    // Puts it right for the second run.
    std::function<void(RestoreAtomic&, const QString& folder, const QString& set)> mend;
    // Checked with startsWith against the text refusedRestoreText() gives.
    const char* failure; // start of the error shown
    // What the loading's error then says on SQLite and on MariaDB, never with the copy's name.
    const char* sqliteCause = "";
    const char* mariaCause = "";
};

// QFile::copy will not overwrite an existing file, hence the remove before each copy, putting back
// every file of the set unspoilt.
void mendSet(RestoreAtomic&, const QString& folder, const QString& set) {
    for (const QString& f : filesIn(set)) {
        QFile::remove(folder + f);
        QFile::copy(set + f, folder + f);
    }
}

TEST_P(RestoreAtomic, FailureLeavesTheDatabaseAsItWasAndTheSetRestoresAfterwards) {
    const QString set = makeSet();
    // The rows taken right after the backup, which every successful restore must reproduce.
    const QStringList setRows = tableRows(src->conn(), productTables());
    const Failure failures[] = {
        {"duplicate key", 0,
         [](RestoreAtomic&, const QString& folder) {
             // The second row gets the first row's key; the MariaDB text expected below shows that
             // key is 1.
             rewritePacket(folder + QStringLiteral("USERTAB-0001.cds"), [](auto& fields, auto& rows) {
                 const std::size_t key = fieldIndex(fields, "USER_KEY");
                 rows.at(1).Values[key] = rows.at(0).Values[key];
             });
         },
         mendSet, "พบข้อผิดพลาดขณะนำสำเนาแฟ้ม USERTAB-0001.cds กลับมาใช้งาน",
         "UNIQUE constraint failed: USERTAB.USER_KEY", "%1.USERTAB: Duplicate entry '1' for key 'PRIMARY'"},
        {"table the install does not make", 0,
         [](RestoreAtomic& t, const QString&) { t.installWithoutNoKey(); },
         [](RestoreAtomic& t, const QString&, const QString&) { t.writeScripts(); },
         "พบข้อผิดพลาดขณะนำสำเนาแฟ้ม GT_NOKEY-0001.cds กลับมาใช้งาน", "no such table: GT_NOKEY",
         "Table '%1.GT_NOKEY' doesn't exist"},
        {"text too long for its column", 0,
         [](RestoreAtomic&, const QString& folder) {
             rewritePacket(folder + QStringLiteral("GT_LINE-0002.cds"), [](auto& fields, auto& rows) {
                 // Row 10 of the second GT_LINE packet gets 61 characters, one more than its
                 // column takes.
                 rows.at(10).Values[fieldIndex(fields, "LN_NAME")] = TVariant(QString(61, u'ก'));
             });
         },
         mendSet, "พบข้อผิดพลาดขณะนำสำเนาแฟ้ม GT_LINE-0002.cds กลับมาใช้งาน"},
        {"changed field type", 0,
         [](RestoreAtomic&, const QString& folder) {
             // NK_QTY is declared as text in the packet. Every non-null value becomes its string
             // form, and row 3 gets "many", which no integer column takes.
             rewritePacket(folder + QStringLiteral("GT_NOKEY-0001.cds"), [](auto& fields, auto& rows) {
                 const std::size_t qty = fieldIndex(fields, "NK_QTY");
                 fields[qty].DataType = ftString;
                 fields[qty].Size = 20;
                 for (TPacketRow& row : rows)
                     if (!row.Values[qty].isNullOrUnassigned())
                         row.Values[qty] = TVariant(row.Values[qty].toString());
                 rows.at(3).Values[qty] = TVariant(QStringLiteral("many"));
             });
         },
         mendSet, "พบข้อผิดพลาดขณะนำสำเนาแฟ้ม GT_NOKEY-0001.cds กลับมาใช้งาน"},
        {"failing DROP of a table the database lacks", 0,
         [](RestoreAtomic& t, const QString&) { t.src->exec(QStringLiteral("DROP TABLE GT_BLOB")); },
         [](RestoreAtomic& t, const QString&, const QString&) {
             // Makes GT_BLOB again, so the restore's DROP of it succeeds on the second run.
             t.src->exec(QStringLiteral("CREATE TABLE GT_BLOB (BL_KEY INTEGER NOT NULL PRIMARY KEY, "
                                        "BL_NAME VARCHAR(40), BL_DATA %1)")
                             .arg(t.src->blobType()));
         },
         "พบข้อผิดพลาด\r\n", "no such table: GT_BLOB", "Unknown table '%1.GT_BLOB'"},
        {"DELETE refused by a trigger", 1,
         [](RestoreAtomic& t, const QString&) {
             // Mode 1 with kept tables must delete USERTAB's rows, and the trigger then refuses
             // that delete.
             t.keepTables();
             t.src->exec(t.triggerRefusingDelete(QStringLiteral("USERTAB")));
         },
         [](RestoreAtomic& t, const QString&, const QString&) {
             t.src->exec(QStringLiteral("DROP TRIGGER NODEL"));
         },
         "พบข้อผิดพลาด\r\n"},
    };
    // Numbers the cases: the third case, for example, copies into case3/ and inserts key 103.
    int n = 0;
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.name);
        // Puts back the scripts an earlier case may have changed before this case spoils anything.
        writeScripts();
        const QString folder = copySet(set, env.path(QStringLiteral("case%1/").arg(++n)));
        failure.spoil(*this, folder);
        // A row that is not in the set: the state read next must still hold it after the failed
        // restore.
        src->exec(QStringLiteral("INSERT INTO USERTAB VALUES (%1, 'after the backup', 1)").arg(100 + n));
        const QStringList before = databaseState(src->conn(), productTables());
        // Clears earlier message boxes so that only this restore's text is checked.
        boxes.clear();
        EXPECT_FALSE(restore(src->conn(), folder, failure.mode));
        EXPECT_EQ(databaseState(src->conn(), productTables()), before);
        const QString shown = refusedRestoreText();
        EXPECT_TRUE(shown.startsWith(QString::fromUtf8(failure.failure))) << shown.toStdString();
        const QString cause =
            QString::fromUtf8(GetParam() == Backend::Sqlite ? failure.sqliteCause : failure.mariaCause);
        EXPECT_TRUE(shown.contains(cause.contains(QStringLiteral("%1")) ? cause.arg(src->database()) : cause))
            << shown.toStdString();
        if (!cause.isEmpty()) {
            EXPECT_FALSE(shown.contains(QStringLiteral("_zvrestore"))) << shown.toStdString();
        }
        expectNoLeftovers();

        // The same folder and mode are used again, now that the cause is gone.
        failure.mend(*this, folder, set);
        boxes.clear();
        // ASSERT ends the loop, since later cases would start from a database this one left
        // unknown.
        ASSERT_TRUE(restore(src->conn(), folder, failure.mode)) << boxes.texts().join(u'\n').toStdString();
        EXPECT_EQ(restoredRows(folder), setRows);
        expectNoLeftovers();
    }
}

TEST_P(RestoreAtomic, SuccessKeepsTriggersAndIndexes) {
    const QString set = makeSet();
    // Tables are kept, so mode 1 must leave the trigger and index made on them in place.
    keepTables();
    src->exec(GetParam() == Backend::Sqlite
                  ? QStringLiteral("CREATE TRIGGER KEEPME AFTER UPDATE ON GT_LINE BEGIN SELECT 1; END")
                  : QStringLiteral("CREATE TRIGGER KEEPME AFTER UPDATE ON GT_LINE FOR EACH ROW SET @zv = 1"));
    // Emptied before the restore; 25 rows back means the set's GT_NOKEY was loaded into the kept
    // table.
    src->exec(QStringLiteral("DELETE FROM GT_NOKEY"));
    ASSERT_TRUE(restore(src->conn(), set, 1)) << boxes.texts().join(u'\n').toStdString();
    const QStringList state = databaseState(src->conn(), productTables());
    EXPECT_FALSE(state.filter(QStringLiteral("KEEPME")).isEmpty()) << state.join(u'\n').toStdString();
    EXPECT_FALSE(state.filter(QStringLiteral("XGT_LINE_NAME")).isEmpty()) << state.join(u'\n').toStdString();
    EXPECT_EQ(src->count(QStringLiteral("SELECT COUNT(*) FROM GT_NOKEY")), 25);
    expectNoLeftovers();
}

// Where a separate restore process is killed; nth picks the nth statement matching pattern, such
// as the fifth INSERT INTO GT_LINE.
struct Kill {
    const char* name;
    const char* pattern; // the statement after which the restore's process is killed
    int nth;
};

TEST_P(RestoreAtomic, KilledRestoreLeavesTheDatabaseAsItWasAndTheSetRestoresAfterwards) {
    const QString set = makeSet();
    const QStringList setRows = tableRows(src->conn(), productTables());
    const Kill kills[] = {
        {"during UNINSTALL", "^DROP TABLE USERTAB", 1},
        {"during the load", "^INSERT INTO GT_LINE ", 5},
        {"during INDEX", "^CREATE INDEX XGT_LINE_NAME", 1},
    };
    int n = 0;
    for (const Kill& kill : kills) {
        SCOPED_TRACE(kill.name);
        // Keys 101, 102 and 103 in turn, each a row the killed restore must leave in place.
        src->exec(QStringLiteral("INSERT INTO USERTAB VALUES (%1, 'after the backup', 1)").arg(100 + ++n));
        const QStringList before = databaseState(src->conn(), productTables());
        QProcess worker;
        // RESTORE_WORKER is a separate program, so killing it cannot end this test. It gets the
        // backend, the connection parameters joined by '|', the command ini, the set, the pattern
        // and nth.
        worker.start(QStringLiteral(RESTORE_WORKER),
                     {tradeName(GetParam()), connectionParams(GetParam(), src->database()).join(u'|'),
                      commandIni(), set, QString::fromLatin1(kill.pattern), QString::number(kill.nth)});
        ASSERT_TRUE(worker.waitForFinished(120000));
        const QByteArray err = worker.readAllStandardError();
        // A normal exit means the pattern was never met; stderr then shows why.
        ASSERT_EQ(worker.exitStatus(), QProcess::CrashExit) << "not killed: " << err.toStdString();

        // Reopened so the state is read through a new session rather than the one open during the
        // kill.
        src->conn().Close();
        src->conn().Open();
        EXPECT_EQ(databaseState(src->conn(), productTables()), before);

        boxes.clear();
        // The unchanged set must then restore completely.
        ASSERT_TRUE(restore(src->conn(), set)) << boxes.texts().join(u'\n').toStdString();
        EXPECT_EQ(restoredRows(set), setRows);
        expectNoLeftovers();
    }
}

// Scripts from other tools hold transactions of their own (BEGIN ... COMMIT, an inner ROLLBACK):
// inside a restore they neither end its work early nor undo more than their own part.
TEST_P(RestoreAtomic, AScriptsOwnTransactionsStayInsideTheRestore) {
    const QString set = makeSet();
    const QStringList setRows = tableRows(src->conn(), productTables());
    const bool sqlite = GetParam() == Backend::Sqlite;
    const QByteArray begin = sqlite ? "BEGIN TRANSACTION;\n" : "START TRANSACTION;\n";
    const QString dir = QStringLiteral("cmd/%1/").arg(tradeName(GetParam()));
    // A part the script rolls back itself, then its work in one transaction.
    change(dir + QStringLiteral("DROP.SQL"), [&](const QByteArray& text) -> QByteArray {
        // A script transaction that deletes USERTAB and rolls itself back, then the real drop in
        // its own transaction. The rollback must undo only that delete, and the COMMIT must not
        // make the drop permanent while the restore still fails.
        return begin + "DELETE FROM USERTAB;\nROLLBACK;\n" + begin + text + "COMMIT;\n";
    });
    change(dir + QStringLiteral("TABLES.SQL"),
           [&](const QByteArray& text) -> QByteArray { return begin + text + "COMMIT;\n"; });
    src->exec(QStringLiteral("INSERT INTO USERTAB VALUES (101, 'after the backup', 1)"));
    const QStringList before = databaseState(src->conn(), productTables());

    boxes.clear();
    // The copy repeats a key, so loading fails after the scripts with their COMMITs have run.
    EXPECT_FALSE(restore(src->conn(), copySetRepeatingAKey(set, QStringLiteral("spoilt"))));
    // value() on index -1 gives an empty string when no box was shown, so the check fails instead
    // of crashing.
    EXPECT_EQ(boxes.texts().value(boxes.texts().size() - 1), kRestoreUnchanged)
        << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(databaseState(src->conn(), productTables()), before);
    expectNoLeftovers();

    boxes.clear();
    ASSERT_TRUE(restore(src->conn(), set)) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(restoredRows(set), setRows);
    expectNoLeftovers();
}

// Every test above runs once against SQLite and once against MariaDB.
INSTANTIATE_TEST_SUITE_P(Backends, RestoreAtomic, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         BackendNamer());

} // namespace

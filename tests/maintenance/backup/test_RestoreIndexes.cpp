// A restore on MariaDB gives back every table with the same definition (indexes of every kind,
// their names, columns, prefixes, order, comments and visibility), also where a foreign key needs
// an index; a restore that fails or is killed while the indexes are being made leaves the database
// as it was.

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

// The tables every test compares by rows and definition; SetUp passes their key columns in this
// same order, so VER_KEY goes with ZUVELVERSION and C_KEY with IX_CHILD.
const QStringList kTables{QStringLiteral("ZUVELVERSION"), QStringLiteral("USERTAB"),
                          QStringLiteral("IX_MANY"), QStringLiteral("IX_PARENT"), QStringLiteral("IX_CHILD")};

// Tables whose indexes are of every kind the load may treat differently: plain ones with
// prefixes, descending parts, comments, a hidden one and an odd name, a unique secondary key
// among them and a full-text one after them; a parent whose middle index a child's foreign key
// needs; the child with that foreign key.
const char* const kTablesSql =
    "CREATE TABLE ZUVELVERSION (VER_KEY INTEGER NOT NULL PRIMARY KEY, VER_GUID VARCHAR(38),\n"
    "  VER_DATA_ID VARCHAR(38), VER_DESC VARCHAR(60));\n"
    "CREATE TABLE USERTAB (USER_KEY INTEGER NOT NULL PRIMARY KEY, USER_NAME VARCHAR(60),\n"
    "  USER_POSITION INTEGER);\n"
    "CREATE TABLE IX_MANY (MK_KEY INTEGER NOT NULL, MK_CODE VARCHAR(20), MK_NAME VARCHAR(60),\n"
    "  MK_NOTE TEXT, MK_QTY INTEGER, MK_AT DATETIME, MK_AMT DECIMAL(19,4),\n"
    "  PRIMARY KEY (MK_KEY),\n"
    "  KEY XMANY_NAME (MK_NAME(10), MK_QTY DESC) COMMENT 'ชื่อ ''ย่อ'' :P1',\n"
    "  UNIQUE KEY UMANY_CODE (MK_CODE),\n"
    "  KEY XMANY_QTY (MK_QTY) USING BTREE,\n"
    "  KEY `XMANY odd``name` (MK_AT, MK_KEY) IGNORED,\n"
    "  KEY XMANY_AMT (MK_AMT, MK_NAME, MK_CODE(4)),\n"
    "  FULLTEXT KEY FMANY_NOTE (MK_NOTE)\n"
    ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;\n"
    "CREATE TABLE IX_PARENT (P_KEY INTEGER NOT NULL PRIMARY KEY, P_A INTEGER, P_CODE VARCHAR(10),\n"
    "  P_B VARCHAR(30), KEY XPARENT_A (P_A), KEY XPARENT_CODE (P_CODE, P_A), KEY XPARENT_B (P_B))\n"
    "  ENGINE=InnoDB;\n"
    "CREATE TABLE IX_CHILD (C_KEY INTEGER NOT NULL PRIMARY KEY, C_CODE VARCHAR(10), C_X INTEGER,\n"
    "  KEY XCHILD_X (C_X),\n"
    "  FOREIGN KEY (C_CODE) REFERENCES IX_PARENT (P_CODE)) ENGINE=InnoDB;\n";

// Fixture whose SetUp writes the product's MariaDB scripts for these tables; makeIndexSet then
// installs and fills them and backs them up, and each test checks a restore of that set.
class RestoreIndexes : public BackupTest {
protected:
    void SetUp() override {
        BackupTest::SetUp();
        // Each table here is paired by position with one key column, so kTables and this list must
        // keep the same length and order.
        writeMariaProduct(kTables,
                          {QStringLiteral("VER_KEY"), QStringLiteral("USER_KEY"), QStringLiteral("MK_KEY"),
                           QStringLiteral("P_KEY"), QStringLiteral("C_KEY")},
                          kTablesSql);
    }

    // The product filled with odd values, backed up into set/.
    QString makeIndexSet() {
        // The tables exist only once the product is installed, so this must come before any
        // insert.
        install(src->conn());
        src->exec(
            QStringLiteral("INSERT INTO ZUVELVERSION VALUES (1, '{8E1D2C1A-0000-4000-8000-000000000001}', "
                           "'', 'รุ่น 2.9')"));
        // The doubled backslash in the C++ literal reaches the server as one backslash inside the
        // quoted value, so the set carries a value with escape handling in it.
        src->exec(QStringLiteral("INSERT INTO USERTAB VALUES (1, 'ผู้ดูแล ''ระบบ''', 0), (2, 'cashier\\1', 3)"));
        QStringList rows;
        // Row k takes code 'C-k' or NULL every 11th row, note NULL every 5th, and date NULL every
        // 7th; rows 1 and 2 hold the INTEGER limits. For k = 20: code 'C-20', name number 20, note
        // NULL, qty 7, at '2024-03-21 10:00:00', amount '20.2500'. Codes stay distinct, and NULLs
        // may repeat in the unique key.
        for (int k = 1; k <= 3000; ++k)
            rows.append(QStringLiteral("(%1, %2, 'สินค้า %3 ''ก๋วยเตี๋ยว'' \\\\', %4, %5, %6, %7)")
                            .arg(k)
                            .arg(k % 11 == 0 ? QStringLiteral("NULL") : QStringLiteral("'C-%1'").arg(k))
                            .arg(k % 37)
                            .arg(k % 5 == 0 ? QStringLiteral("NULL") : QStringLiteral("'บันทึก; n%1'").arg(k))
                            .arg(k == 1   ? QStringLiteral("-2147483648")
                                 : k == 2 ? QStringLiteral("2147483647")
                                          : QString::number(k % 13))
                            .arg(k % 7 == 0
                                     ? QStringLiteral("NULL")
                                     : QStringLiteral("'2024-03-%1 10:00:0%2'").arg(1 + k % 28).arg(k % 10))
                            .arg(k % 3 == 0 ? QStringLiteral("-99999999999999.9999")
                                            : QStringLiteral("%1.2500").arg(k)));
        src->exec(QStringLiteral("INSERT INTO IX_MANY VALUES ") + rows.join(u','));
        // The empty code differs from every 'C-k', so the unique key still holds; the columns not
        // named stay NULL.
        src->exec(QStringLiteral("INSERT INTO IX_MANY (MK_KEY, MK_CODE, MK_NAME) VALUES (5000, '', '')"));
        rows.clear();
        // P_CODE runs 'P1' to 'P200', one per row, so each child code below finds its parent.
        for (int k = 1; k <= 200; ++k)
            rows.append(QStringLiteral("(%1, %2, 'P%3', 'ข้อ %4')").arg(k).arg(k % 9).arg(k).arg(k % 4));
        src->exec(QStringLiteral("INSERT INTO IX_PARENT VALUES ") + rows.join(u','));
        rows.clear();
        // Child k points at 'P(1 + k % 200)', always between P1 and P200 (k = 200 gives 'P1');
        // every 10th row has NULL, which the foreign key accepts.
        for (int k = 1; k <= 400; ++k)
            rows.append(
                QStringLiteral("(%1, %2, %3)")
                    .arg(k)
                    .arg(k % 10 == 0 ? QStringLiteral("NULL") : QStringLiteral("'P%1'").arg(1 + k % 200))
                    .arg(k % 17));
        src->exec(QStringLiteral("INSERT INTO IX_CHILD VALUES ") + rows.join(u','));
        return backUpToSet();
    }
};

// Statements of the restore's copy that change a table's indexes.
struct IndexStatements {
    // Catches every successful ALTER TABLE while the object lives and hands each traced event,
    // failed ones too, to after when it is set; the hook captures this, so copying is deleted.
    IndexStatements() {
        old = SetSqlTraceHook([this](const TSqlTraceEvent& e) {
            if (e.Succeeded && e.SQL.startsWith(QStringLiteral("ALTER TABLE")))
                seen.append(e.SQL);
            if (after)
                after(e);
        });
    }
    // Puts back the hook that was there before; the previous hook is not called while this one is
    // set.
    ~IndexStatements() { SetSqlTraceHook(old); }
    IndexStatements(const IndexStatements&) = delete;
    IndexStatements& operator=(const IndexStatements&) = delete;

    TSqlTraceHook old;
    QStringList seen;
    // Optional extra step run for every traced event, after the ALTER TABLE check.
    std::function<void(const TSqlTraceEvent&)> after;
};

TEST_P(RestoreIndexes, TablesComeBackWithTheSameDefinitionsAndRows) {
    const QString set = makeIndexSet();
    const std::string tablesBefore = definitions();
    // Makes sure each table shows up in the definitions, so the later comparison covers all of
    // them.
    for (const QString& table : kTables)
        ASSERT_NE(tablesBefore.find("CREATE TABLE `" + table.toStdString() + "` ("), std::string::npos);
    const QStringList rowsBefore = tableRows(src->conn(), kTables);
    // Rows removed after the backup, so the restore has something to bring back and the row check
    // means something.
    src->exec(QStringLiteral("DELETE FROM IX_CHILD WHERE C_KEY > 10"));

    // Declared before the restore so that every statement it issues is caught.
    IndexStatements statements;
    ASSERT_TRUE(restore(src->conn(), set)) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(definitions(), tablesBefore);
    EXPECT_EQ(rowsWithoutIdentity(kTables, set), rowsBefore);
    expectNoRestoreLeft();

    // The load went the bulk way: the plain indexes after the last one that stays were made
    // again in one statement; the one the foreign key needs and those before it stayed.
    EXPECT_EQ(statements.seen.filter(QStringLiteral(" ADD ")).join(u'\n').toStdString(),
              "ALTER TABLE `IX_MANY` ADD KEY `XMANY_NAME` (`MK_NAME`(10),`MK_QTY` DESC) "
              "COMMENT 'ชื่อ ''ย่อ'' :P1', ADD KEY `XMANY_QTY` (`MK_QTY`) USING BTREE, "
              "ADD KEY `XMANY odd``name` (`MK_AT`,`MK_KEY`) IGNORED, "
              "ADD KEY `XMANY_AMT` (`MK_AMT`,`MK_NAME`,`MK_CODE`(4))\n"
              "ALTER TABLE `IX_PARENT` ADD KEY `XPARENT_B` (`P_B`)");
}

TEST_P(RestoreIndexes, DuplicateInAUniqueKeyIsRefusedByTheLoad) {
    const QString set = makeIndexSet();
    // A code of row 20 again in row 500.
    rewritePacket(set + QStringLiteral("IX_MANY-0002.cds"), [](auto& fields, auto& rows) {
        // fieldIndex finds the column's position from the packet's fields; rows.at throws if the
        // packet holds fewer rows.
        const std::size_t code = fieldIndex(fields, "MK_CODE");
        rows.at(500).Values[code] = rows.at(20).Values[code];
    });
    // A row the set lacks, so an unchanged state shows the refused restore put nothing of the set
    // in place.
    src->exec(QStringLiteral("INSERT INTO USERTAB VALUES (100, 'after the backup', 1)"));
    const QStringList before = databaseState(src->conn(), kTables);
    const std::string tablesBefore = definitions();
    EXPECT_FALSE(restore(src->conn(), set));
    EXPECT_EQ(databaseState(src->conn(), kTables), before);
    EXPECT_EQ(definitions(), tablesBefore);
    const QString failure = refusedRestoreText();
    EXPECT_TRUE(failure.startsWith(QStringLiteral("พบข้อผิดพลาดขณะนำสำเนาแฟ้ม IX_MANY-")))
        << failure.toStdString();
    // The load itself refused it, not the making of the indexes after it.
    EXPECT_TRUE(failure.contains(QStringLiteral("Duplicate entry 'C-1021'"))) << failure.toStdString();
    // No mention of indexes shows the failure came from inserting rows, before any ADD.
    EXPECT_FALSE(failure.contains(QStringLiteral("indexes"))) << failure.toStdString();
    expectNoRestoreLeft();
}

TEST_P(RestoreIndexes, IndexesRefusedAfterTheLoadLeaveTheDatabaseAsItWas) {
    const QString set = makeIndexSet();
    const QStringList rowsOfSet = tableRows(src->conn(), kTables);
    src->exec(QStringLiteral("INSERT INTO USERTAB VALUES (100, 'after the backup', 1)"));
    const QStringList before = databaseState(src->conn(), kTables);
    const std::string tablesBefore = definitions();
    // A second session, so the name is taken from outside the restore's own connection.
    const std::unique_ptr<TSQLConnection> other = src->newConnection();
    {
        // Once the copy's indexes are gone, another session takes the name of one of them.
        IndexStatements statements;
        bool taken = false;
        // On the first DROP of IX_MANY's indexes, another index named XMANY_QTY is made on the
        // copy, in the database named after this one with the _zvrestore suffix, so making
        // XMANY_QTY again there fails with a duplicate name.
        statements.after = [&](const TSqlTraceEvent& e) {
            if (!taken && e.Succeeded && e.SQL.startsWith(QStringLiteral("ALTER TABLE `IX_MANY` DROP"))) {
                taken = true;
                other->ExecuteDirect(QStringLiteral("CREATE INDEX XMANY_QTY ON `") + src->database() +
                                     QStringLiteral("_zvrestore`.IX_MANY (MK_AMT)"));
            }
        };
        // The hook is still installed here and is removed at the closing brace, before the second
        // restore below.
        EXPECT_FALSE(restore(src->conn(), set));
        EXPECT_TRUE(taken);
    }
    EXPECT_EQ(databaseState(src->conn(), kTables), before);
    EXPECT_EQ(definitions(), tablesBefore);
    const QString failure = refusedRestoreText();
    EXPECT_TRUE(failure.startsWith(QStringLiteral("พบข้อผิดพลาดขณะนำสำเนาแฟ้ม IX_MANY-0004.cds กลับมาใช้งาน\r\n"
                                                  "Cannot make the indexes of table `IX_MANY` again: ")))
        << failure.toStdString();
    EXPECT_TRUE(failure.contains(QStringLiteral("Duplicate key name 'XMANY_QTY'"))) << failure.toStdString();
    expectNoRestoreLeft();

    // Restoring again after the refusal must work, so the failed attempt left nothing that blocks
    // it.
    boxes.clear();
    ASSERT_TRUE(restore(src->conn(), set)) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(definitions(), tablesBefore);
    EXPECT_EQ(rowsWithoutIdentity(kTables, set), rowsOfSet);
    expectNoRestoreLeft();
}

TEST_P(RestoreIndexes, KilledWhileTheIndexesAreOffLeavesTheDatabaseAsItWas) {
    const QString set = makeIndexSet();
    const QStringList rowsOfSet = tableRows(src->conn(), kTables);
    const std::string tablesBefore = definitions();
    struct Kill {
        const char* name;
        const char* pattern;
    };
    // Each pattern is matched against the restore's statements and the worker is killed after its
    // first match ("1"), once per phase: indexes dropped, rows loading, IX_MANY's indexes back,
    // and IX_PARENT's indexes back.
    const Kill kills[] = {
        {"after the indexes are dropped", "^ALTER TABLE `IX_MANY` DROP"},
        {"during the load", "^INSERT INTO IX_MANY "},
        {"after the indexes are made again", "^ALTER TABLE `IX_MANY` ADD"},
        {"after the last table's indexes", "^ALTER TABLE `IX_PARENT` ADD"},
    };
    int n = 0;
    for (const Kill& kill : kills) {
        SCOPED_TRACE(kill.name);
        // Keys 101, 102 and so on, a new one each round, so that before differs both from the set
        // and from the previous round.
        src->exec(QStringLiteral("INSERT INTO USERTAB VALUES (%1, 'after the backup', 1)").arg(100 + ++n));
        const QStringList before = databaseState(src->conn(), kTables);
        QProcess worker;
        worker.start(QStringLiteral(RESTORE_WORKER),
                     {tradeName(GetParam()), connectionParams(GetParam(), src->database()).join(u'|'),
                      commandIni(), set, QString::fromLatin1(kill.pattern), QStringLiteral("1")});
        // Allows two minutes for the worker to run up to the kill.
        ASSERT_TRUE(worker.waitForFinished(120000));
        const QByteArray err = worker.readAllStandardError();
        // A normal exit would mean the pattern never matched, so the round would test nothing.
        ASSERT_EQ(worker.exitStatus(), QProcess::CrashExit) << "not killed: " << err.toStdString();

        // Reconnects before reading the database after the worker's session has died.
        src->conn().Close();
        src->conn().Open();
        EXPECT_EQ(databaseState(src->conn(), kTables), before);
        EXPECT_EQ(definitions(), tablesBefore);
    }
    boxes.clear();
    // A full restore after all the kills must still work and give back the set's rows.
    ASSERT_TRUE(restore(src->conn(), set)) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(rowsWithoutIdentity(kTables, set), rowsOfSet);
    EXPECT_EQ(definitions(), tablesBefore);
    expectNoRestoreLeft();
}

// Only MariaDB is run.
INSTANTIATE_TEST_SUITE_P(Backends, RestoreIndexes, ::testing::Values(Backend::MariaDb), BackendNamer());

} // namespace

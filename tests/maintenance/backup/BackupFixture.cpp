/*
 * Shared helpers and the BackupTest fixture for the backup and restore tests, run once for each
 * database driver that GetParam gives. SetUp opens a source database and writes a command INI with
 * SQL scripts for each driver. install runs the INSTALL steps, fill loads rows with awkward
 * values, and backup and restore call ExecZuvelBackup and ExecZuvelRestore against a folder with
 * fixed names. The free helpers rewrite a data packet file in place, dump tables as sorted text
 * and summarize a database's tables, rows and schema, so tests can compare states before and
 * after.
 */
#include "BackupFixture.h"

#include "maintenance/Exports.h"
#include "maintenance/backup/BackupSet.h"
#include "maintenance/setup/Setupcmd.h"
#include "platform/sql/SqlQuery.h"
#include "share/ZShData.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <algorithm>

using namespace zv;

namespace zvtest {

// Reads every field and row of a packet file, lets change edit them, then writes the result back
// through QSaveFile, so the file is replaced only when commit succeeds. The reader sits in its own
// block so the input file is closed before the same path is rewritten. A failed open or commit
// ends the helper through the gtest assertion.
void rewritePacket(const QString& fileName,
                   const std::function<void(std::vector<TPacketField>&, std::vector<TPacketRow>&)>& change) {
    std::vector<TPacketField> fields;
    std::vector<TPacketRow> rows;
    {
        QFile in(fileName);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << fileName.toStdString();
        TDataPacketReader reader(in, fileName);
        fields = reader.Fields();
        TPacketRow row;
        while (reader.ReadRow(row))
            rows.push_back(row);
    }
    change(fields, rows);
    QSaveFile out(fileName);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    TDataPacketWriter writer(out, fields);
    for (const TPacketRow& row : rows)
        writer.WriteRow(row.Values);
    writer.Finish();
    ASSERT_TRUE(out.commit());
}

// Finds a column by name without regard to case. A missing name records a test failure but returns
// 0, so the caller goes on with the first column.
std::size_t fieldIndex(const std::vector<TPacketField>& fields, const char* name) {
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].Name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return i;
    ADD_FAILURE() << "no field " << name;
    return 0;
}

// Dumps each table as one string per row: the table name, then each value, joined by |, with
// <null> for nulls and hex for binary blobs. Rows are sorted within each table so that row order
// does not matter, while the tables keep the order given.
QStringList tableRows(TSQLConnection& conn, const QStringList& tables) {
    QStringList all;
    for (const QString& table : tables) {
        TSQLQuery q(&conn);
        q.SetSQLText(QStringLiteral("SELECT * FROM ") + table);
        q.Open();
        QStringList rows;
        while (!q.Eof()) {
            QStringList values{table};
            for (int i = 0; i < q.FieldCount(); ++i) {
                const TSQLField& f = q.Fields(i);
                if (f.IsNull())
                    values.append(QStringLiteral("<null>"));
                else if (IsBlobFieldType(f.DataType()) && !IsStringFieldType(f.DataType()))
                    values.append(QString::fromLatin1(f.AsBytes().toHex()));
                else
                    values.append(f.AsString());
            }
            rows.append(values.join(u'|'));
            q.Next();
        }
        rows.sort();
        all.append(rows);
    }
    return all;
}

// Lists regular files only, sorted without regard to case.
QStringList filesIn(const QString& folder) {
    QStringList files = QDir(folder).entryList(QDir::Files);
    files.sort(Qt::CaseInsensitive);
    return files;
}

// Builds a summary that compares as a list. It starts with a line of all table names. Each
// requested table then gives either missing, or its row count and the SHA-1 of its dumped rows.
// Schema rows from the driver's catalog come last.
QStringList databaseState(TSQLConnection& conn, const QStringList& tables) {
    QStringList state;
    QStringList names = conn.GetTableNames();
    names.sort(Qt::CaseInsensitive);
    state.append(QStringLiteral("tables: ") + names.join(u','));
    for (const QString& table : tables) {
        if (!names.contains(table, Qt::CaseInsensitive)) {
            state.append(table + QStringLiteral(": missing"));
            continue;
        }
        const QStringList rows = tableRows(conn, {table});
        state.append(
            QStringLiteral("%1: %2 rows %3")
                .arg(table)
                .arg(rows.size())
                .arg(QString::fromLatin1(
                    QCryptographicHash::hash(rows.join(u'\n').toUtf8(), QCryptographicHash::Sha1).toHex())));
    }
    // SQLite keeps its schema as SQL text in sqlite_master; internal sqlite_ names are left out.
    if (conn.DriverKind() == TDriverKind::Sqlite) {
        state += queryRows(conn, QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master "
                                                "WHERE name NOT LIKE 'sqlite_%' ORDER BY type, name"));
    } else {
        // For the other driver, the current database's columns, index columns and triggers are
        // listed, with each trigger body given by its MD5.
        state += queryRows(
            conn,
            QStringLiteral("SELECT TABLE_NAME, ORDINAL_POSITION, COLUMN_NAME, CAST(COLUMN_TYPE AS CHAR(200)) "
                           "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                           "ORDER BY TABLE_NAME, ORDINAL_POSITION"));
        state += queryRows(
            conn, QStringLiteral("SELECT TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX, COLUMN_NAME "
                                 "FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() "
                                 "ORDER BY TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX"));
        state += queryRows(
            conn, QStringLiteral("SELECT TRIGGER_NAME, EVENT_OBJECT_TABLE, MD5(ACTION_STATEMENT) "
                                 "FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE() "
                                 "ORDER BY TRIGGER_NAME"));
    }
    return state;
}

// The source database is named bksrc. The command INI is written here because install and backup
// read it.
void BackupTest::SetUp() {
    src = newDatabase(QStringLiteral("bksrc"));
    ASSERT_TRUE(src->connected());
    writeCommandIni();
}

// The database is released first. The global trade name that install sets is then cleared, so the
// next parameter starts without it.
void BackupTest::TearDown() {
    src.reset();
    ZuvelAliasTradeName.clear();
}

std::unique_ptr<TestDatabase> BackupTest::newDatabase(const QString& name) {
    return std::make_unique<TestDatabase>(GetParam(), name, name.toUpper());
}

// The five tables of the UserTable list, in the same order; the static list is built once.
const QStringList& BackupTest::productTables() {
    static const QStringList t{QStringLiteral("ZUVELVERSION"), QStringLiteral("USERTAB"),
                               QStringLiteral("GT_LINE"), QStringLiteral("GT_BLOB"),
                               QStringLiteral("GT_NOKEY")};
    return t;
}

// Product.ini lists the five tables, with GT_LINE written as gt_line. It puts USERTAB and
// ZUVELVERSION under PreventTable and GT_BLOB under SKIPNOBLOB, and names a key column for every
// table except GT_NOKEY. INSTALL, UNINSTALL, UNINDEX and INDEX each run one script. Tests can
// append sections through extraSections. The INI's path is returned.
QString BackupTest::writeCommandIni(const QByteArray& extraSections) {
    const QByteArray ini =
        "[GT.UserTable]\n1=ZUVELVERSION\n2=USERTAB\n3=gt_line\n4=GT_BLOB\n5=GT_NOKEY\n"
        "[GT.PreventTable]\n1=USERTAB\n2=ZUVELVERSION\n"
        "[GT.SKIPNOBLOB]\n1=GT_BLOB\n"
        "[KeyName]\nZUVELVERSION=VER_KEY\nUSERTAB=USER_KEY\nGT_LINE=LN_KEY\nGT_BLOB=BL_KEY\n"
        "[GT.INSTALL]\nMaxStep=1\nSTEP001=สร้างตาราง,Create tables,TABLES.SQL\n"
        "[GT.UNINSTALL]\nMaxStep=1\nSTEP001=ลบตาราง,Drop tables,DROP.SQL\n"
        "[GT.UNINDEX]\nMaxStep=1\nSTEP001=ลบดัชนี,Drop indexes,UNINDEX.SQL\n"
        "[GT.INDEX]\nMaxStep=1\nSTEP001=สร้างดัชนี,Create indexes,INDEX.SQL\n" +
        extraSections;
    // Each trade name has its own script folder. SQLite and MySQL differ in the large text and
    // binary column types, and in DROP INDEX, which MySQL writes with ON and the table.
    for (const char* trade : {"SQLITE", "MYSQL"}) {
        const bool sqlite = QByteArray(trade) == "SQLITE";
        const QByteArray blob = sqlite ? "BLOB" : "LONGBLOB";
        const QByteArray text = sqlite ? "TEXT" : "LONGTEXT";
        const QString dir = QStringLiteral("cmd/") + QString::fromLatin1(trade) + u'/';
        env.writeFile(
            dir + QStringLiteral("TABLES.SQL"),
            "CREATE TABLE ZUVELVERSION (VER_KEY INTEGER NOT NULL PRIMARY KEY, VER_GUID VARCHAR(38),\n"
            "  VER_DATA_ID VARCHAR(38), VER_DESC VARCHAR(60));\n"
            "CREATE TABLE USERTAB (USER_KEY INTEGER NOT NULL PRIMARY KEY, USER_NAME VARCHAR(60),\n"
            "  USER_POSITION INTEGER);\n"
            "CREATE TABLE GT_LINE (LN_KEY BIGINT, LN_NAME VARCHAR(60), LN_AMT DECIMAL(19,4), LN_DATE DATE,\n"
            "  LN_NOTE " +
                text +
                ");\n"
                "CREATE TABLE GT_BLOB (BL_KEY INTEGER NOT NULL PRIMARY KEY, BL_NAME VARCHAR(40), BL_DATA " +
                blob +
                ");\n"
                "CREATE TABLE GT_NOKEY (NK_CODE VARCHAR(20), NK_QTY INTEGER, NK_TIME DATETIME);\n");
        env.writeFile(dir + QStringLiteral("DROP.SQL"),
                      "DROP TABLE GT_NOKEY;\nDROP TABLE GT_BLOB;\nDROP TABLE GT_LINE;\n"
                      "DROP TABLE USERTAB;\nDROP TABLE ZUVELVERSION;\n");
        env.writeFile(dir + QStringLiteral("INDEX.SQL"),
                      "CREATE INDEX XGT_LINE_NAME ON GT_LINE (LN_NAME);\n");
        env.writeFile(dir + QStringLiteral("UNINDEX.SQL"),
                      sqlite ? "DROP INDEX XGT_LINE_NAME;\n" : "DROP INDEX XGT_LINE_NAME ON GT_LINE;\n");
    }
    return env.writeFile(QStringLiteral("cmd/Product.ini"), ini);
}

// ZuvelAliasTradeName is set before the setup runs. On failure, the recorded dialog texts are
// shown.
void BackupTest::install(TSQLConnection& conn) {
    ZuvelAliasTradeName = tradeName(GetParam());
    ASSERT_TRUE(ExecSetupCommand(nullptr, conn, QStringLiteral("GT"), commandIni(), QStringLiteral("INSTALL"),
                                 QStringLiteral("สร้างฐานข้อมูล..."), false, true))
        << boxes.texts().join(u'\n').toStdString();
}

// All inserts run in one transaction that is committed at the end. run binds its values to the
// parameters by position.
void BackupTest::fill(TSQLConnection& conn, int lineRows) {
    conn.StartTransaction();
    auto run = [&](const QString& sql, const QList<TVariant>& values) {
        TSQLQuery q(&conn);
        q.SetSQLText(sql);
        for (qsizetype i = 0; i < values.size(); ++i)
            q.Params()[i].Value = values[i];
        q.ExecSQL();
    };
    run(QStringLiteral("INSERT INTO ZUVELVERSION VALUES (:A, :B, :C, :D)"),
        {1, QStringLiteral("{8E1D2C1A-0000-4000-8000-000000000001}"), QString(), QStringLiteral("รุ่น 2.9")});
    run(QStringLiteral("INSERT INTO USERTAB VALUES (:A, :B, :C)"), {1, QStringLiteral("ผู้ดูแล 'ระบบ'"), 0});
    run(QStringLiteral("INSERT INTO USERTAB VALUES (:A, :B, :C)"), {2, QStringLiteral("cashier\\1"), 3});
    {
        TSQLQuery q(&conn);
        q.SetSQLText(QStringLiteral("INSERT INTO GT_LINE VALUES (:K, :N, :A, :D, :T)"));
        // Binds one GT_LINE row. The date parameter's type is set to ftDate after its value on
        // every call.
        auto line = [&](const TVariant& key, const TVariant& name, const TVariant& amt, const TVariant& date,
                        const TVariant& note) {
            q.ParamByName(QStringLiteral("K")).Value = key;
            q.ParamByName(QStringLiteral("N")).Value = name;
            q.ParamByName(QStringLiteral("A")).Value = amt;
            q.ParamByName(QStringLiteral("D")).Value = date;
            q.ParamByName(QStringLiteral("D")).DataType = ftDate;
            q.ParamByName(QStringLiteral("T")).Value = note;
            q.ExecSQL();
        };
        const TDateTime day = EncodeDate(2024, 3, 15);
        // For k = 14 the row gets raw amount 14 * 12345 = 172830 and date day + 14, and its note
        // is null because 14 is a multiple of 7.
        for (int k = 1; k <= lineRows; ++k)
            line(TVariant(k), QStringLiteral("สินค้า %1 ก๋วยเตี๋ยว").arg(k),
                 TVariant(Currency::fromRaw(k * 12345)), TVariant::fromDateTime(day + k % 40),
                 k % 7 == 0 ? TVariant::Null() : TVariant(QStringLiteral("n;%1").arg(k)));
        // 64-bit keys, a negative key and rows without a key.
        line(TVariant(std::int64_t(5000000000)), QStringLiteral("big"), TVariant(Currency::fromRaw(1)),
             TVariant::Null(), TVariant(QString()));
        // The name and note carry quotes, a backslash, a semicolon, a newline and a tab, and the
        // key lies near the top of the 64-bit range.
        line(TVariant(std::int64_t(9000000000000000000)), QStringLiteral("huge ' \" \\ ;"), TVariant::Null(),
             TVariant::fromDateTime(day), TVariant(QStringLiteral("line1\nline2\ttab")));
        line(TVariant(-7), QStringLiteral("negative"), TVariant(Currency::fromRaw(-99999)), TVariant::Null(),
             TVariant::Null());
        // GT_LINE has no key constraint, so three rows can hold a null key.
        for (int i = 0; i < 3; ++i)
            line(TVariant::Null(), QStringLiteral("ไม่มีคีย์ %1").arg(i), TVariant(Currency::fromRaw(i)),
                 TVariant::Null(), TVariant::Null());
    }
    {
        // The first blob holds every byte value from 0 to 255 once. The others are a two-byte
        // value that starts with a zero byte, a null and 70000 bytes.
        QByteArray all(256, '\0');
        for (int i = 0; i < 256; ++i)
            all[i] = static_cast<char>(i);
        const QList<TVariant> data{TVariant(all), TVariant(QByteArray("\x00\x01", 2)), TVariant::Null(),
                                   TVariant(QByteArray(70000, 'z'))};
        // Each blob row uses a fresh query and marks the data parameter as ftBlob.
        for (int i = 0; i < data.size(); ++i) {
            TSQLQuery q(&conn);
            q.SetSQLText(QStringLiteral("INSERT INTO GT_BLOB VALUES (:K, :N, :D)"));
            q.ParamByName(QStringLiteral("K")).SetAsInteger(i + 1);
            q.ParamByName(QStringLiteral("N")).SetAsString(QStringLiteral("รูป %1").arg(i));
            q.ParamByName(QStringLiteral("D")).Value = data[i];
            q.ParamByName(QStringLiteral("D")).DataType = ftBlob;
            q.ExecSQL();
        }
    }
    // GT_NOKEY gets 25 rows. Every fifth quantity is null, and each time is half a day after its
    // date.
    for (int i = 0; i < 25; ++i)
        run(QStringLiteral("INSERT INTO GT_NOKEY VALUES (:A, :B, :C)"),
            {QStringLiteral("รหัส-%1").arg(i), i % 5 == 0 ? TVariant::Null() : TVariant(i),
             TVariant::fromDateTime(EncodeDate(2024, 1, 1) + i + 0.5)});
    conn.Commit();
}

// Everything except the connection, the folder and the three flags is fixed. The flags reach
// ExecZuvelBackup as skipMissing, skipNoBlob, noDiskPrompt, which is not the order of this
// method's parameters.
bool BackupTest::backup(TSQLConnection& conn, const QString& folder, bool noDiskPrompt, bool skipMissing,
                        bool skipNoBlob) {
    return ExecZuvelBackup(&conn, QStringLiteral("GTDB"), QStringLiteral("GT"), tradeName(GetParam()),
                           QStringLiteral("tester"), QStringLiteral("บริษัท ทดสอบ จำกัด"),
                           QStringLiteral("Test Co."), QStringLiteral("GT"), commandIni(), folder,
                           skipMissing, skipNoBlob, noDiskPrompt);
}

// message is preset and must come back unchanged, which checks that ExecZuvelRestore does not
// write it in these calls.
bool BackupTest::restore(TSQLConnection& conn, const QString& folder, int mode) {
    QString message = QStringLiteral("kept");
    const bool ok = ExecZuvelRestore(&conn, QStringLiteral("GTDB"), QStringLiteral("GT"),
                                     tradeName(GetParam()), QStringLiteral("tester"),
                                     QStringLiteral("บริษัท ทดสอบ จำกัด"), QStringLiteral("Test Co."),
                                     QStringLiteral("GT"), commandIni(), folder, mode, message);
    EXPECT_EQ(message, QStringLiteral("kept"));
    return ok;
}

// Installs and fills the source, then backs it up, and returns the set folder.
QString BackupTest::makeSet() {
    install(src->conn());
    fill(src->conn());
    return backUpToSet();
}

QString BackupTest::backUpToSet() {
    const QString folder = env.path(QStringLiteral("set/"));
    QDir().mkpath(folder);
    EXPECT_TRUE(backup(src->conn(), folder)) << boxes.texts().join(u'\n').toStdString();
    // The dialogs from the backup are dropped, so later checks see only those of the step under
    // test.
    boxes.clear();
    return folder;
}

// Both folder names must end with a separator, because file names are appended directly. Only
// regular files are copied.
QString BackupTest::copySet(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QString& f : filesIn(from))
        QFile::copy(from + f, to + f);
    return to;
}

// Reads a file of the environment whole and writes back whatever edit returns.
void BackupTest::change(const QString& name, const std::function<QByteArray(const QByteArray&)>& edit) {
    QFile f(env.path(name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    const QByteArray text = f.readAll();
    f.close();
    env.writeFile(name, edit(text));
}

// Copies the set and gives the second USERTAB row the first row's USER_KEY, so the packet holds a
// duplicate key.
QString BackupTest::copySetRepeatingAKey(const QString& set, const QString& folder) {
    const QString copy = copySet(set, env.path(folder + u'/'));
    rewritePacket(copy + QStringLiteral("USERTAB-0001.cds"), [](auto& fields, auto& rows) {
        const std::size_t key = fieldIndex(fields, "USER_KEY");
        rows.at(1).Values[key] = rows.at(0).Values[key];
    });
    return copy;
}

// Replaces the MySQL install script and Product.ini with a product made of the given tables.
// DROP.SQL drops them in reverse order, so tables {A, B} give DROP TABLE B, then DROP TABLE A.
// PreventTable takes the second table and then the first. A table without a matching entry in keys
// gets an empty KeyName value. Only INSTALL and UNINSTALL are written.
void BackupTest::writeMariaProduct(const QStringList& tables, const QStringList& keys,
                                   const char* tablesSql) {
    env.writeFile(QStringLiteral("cmd/MYSQL/TABLES.SQL"), tablesSql);
    QByteArray drop;
    for (auto t = tables.crbegin(); t != tables.crend(); ++t)
        drop += "DROP TABLE " + t->toUtf8() + ";\n";
    env.writeFile(QStringLiteral("cmd/MYSQL/DROP.SQL"), drop);
    QByteArray ini = "[GT.UserTable]\n";
    for (int i = 0; i < tables.size(); ++i)
        ini += QByteArray::number(i + 1) + '=' + tables[i].toUtf8() + '\n';
    ini += "[GT.PreventTable]\n1=" + tables.value(1).toUtf8() + "\n2=" + tables.value(0).toUtf8() +
           "\n[KeyName]\n";
    for (int i = 0; i < tables.size(); ++i)
        ini += tables[i].toUtf8() + '=' + keys.value(i).toUtf8() + '\n';
    ini += "[GT.INSTALL]\nMaxStep=1\nSTEP001=สร้างตาราง,Create tables,TABLES.SQL\n"
           "[GT.UNINSTALL]\nMaxStep=1\nSTEP001=ลบตาราง,Drop tables,DROP.SQL\n";
    env.writeFile(QStringLiteral("cmd/Product.ini"), ini);
}

// Collects each table's CREATE statement, column 1 of SHOW CREATE TABLE, in sorted name order,
// then every trigger with its timing, event and body, all joined by blank lines. The statements
// use MySQL syntax.
std::string BackupTest::definitions() {
    QStringList all;
    QStringList names = src->conn().GetTableNames();
    names.sort();
    for (const QString& table : names) {
        TSQLQuery q(&src->conn());
        q.SetSQLText(QStringLiteral("SHOW CREATE TABLE `") + table + u'`');
        q.Open();
        all.append(q.Fields(1).AsString());
    }
    TSQLQuery q(&src->conn());
    q.SetSQLText(QStringLiteral("SELECT TRIGGER_NAME, EVENT_OBJECT_TABLE, ACTION_TIMING, EVENT_MANIPULATION, "
                                "ACTION_STATEMENT FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = "
                                "DATABASE() ORDER BY TRIGGER_NAME"));
    q.Open();
    for (; !q.Eof(); q.Next())
        all.append(QStringLiteral("TRIGGER %1 %2 %3 %4 %5")
                       .arg(q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsString(),
                            q.Fields(3).AsString(), q.Fields(4).AsString()));
    return all.join(QStringLiteral("\n\n")).toStdString();
}

// Dumps the tables and removes the set's DataID, read from its ZuvelWin.Ini, wherever it appears,
// so the rows can be compared with those of another set.
QStringList BackupTest::rowsWithoutIdentity(const QStringList& tables, const QString& set) {
    QStringList rows = tableRows(src->conn(), tables);
    rows.replaceInStrings(ReadBackupInformationFile(set + QStringLiteral("ZuvelWin.Ini")).DataID, QString());
    return rows;
}

// No schema named after the database with _zvrestore or _zvold may remain, and no ZVOLD$ name may
// appear in the table list or the schema rows.
void BackupTest::expectNoRestoreLeft() {
    for (const char* suffix : {"_zvrestore", "_zvold"})
        EXPECT_EQ(src->count(QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE "
                                            "SCHEMA_NAME = '") +
                             src->database() + QLatin1String(suffix) + u'\''),
                  0)
            << suffix;
    EXPECT_TRUE(databaseState(src->conn(), {}).filter(QStringLiteral("ZVOLD$")).isEmpty());
}

// In addition, no table matching ZV%$% and no trigger starting with ZV may remain in the current
// database; the leftover names are shown on failure.
void BackupTest::expectNoRestoreOrItsTablesLeft() {
    expectNoRestoreLeft();
    const QStringList left = queryRows(
        src->conn(),
        QStringLiteral(
            "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
            "AND TABLE_NAME LIKE 'ZV%$%' UNION ALL SELECT TRIGGER_NAME FROM "
            "information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE() AND TRIGGER_NAME LIKE 'ZV%'"));
    EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
}

// The last recorded box must be kRestoreUnchanged, and the one before it is returned as the
// refusal text. With fewer than two boxes the failure is recorded and an empty string is returned.
QString BackupTest::refusedRestoreText() {
    const std::vector<RecordedMessage> shown = boxes.messages();
    EXPECT_GE(shown.size(), 2u);
    if (shown.size() < 2)
        return {};
    EXPECT_EQ(shown.back().text, kRestoreUnchanged);
    return shown[shown.size() - 2].text;
}

} // namespace zvtest

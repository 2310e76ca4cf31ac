// Setup commands on SQLite and MariaDB: scripts from the trade name's folder, data files,
// translation and repeat inis, failures reported, Abort ending the run.

#include "DialogRecorder.h"
#include "TestBackends.h"
#include "maintenance/backup/TableIO.h"
#include "maintenance/setup/ExecSQLF.h"
#include "maintenance/setup/Setupcmd.h"
#include "platform/dataset/DataPacket.h"
#include "share/ZShData.h"
#include "share/ZuvelSys.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QSaveFile>
#include <gtest/gtest.h>

using namespace zvtest;

namespace {

bool ExistTableOf(TestDatabase& db, const QString& table) {
    for (const QString& t : db.conn().GetTableNames())
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

class SetupCommand : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        ZuvelAliasTradeName = tradeName(GetParam());
        BaseLanguage = 0;
    }
    void TearDown() override {
        ZuvelAliasTradeName.clear();
        DatabaseTest::TearDown();
    }
    QString ini(const QByteArray& text) { return env.writeFile(QStringLiteral("cmd/Product.ini"), text); }
    bool run(const QString& command, bool onlyNew = false, bool showErrors = true) {
        return ExecSetupCommand(nullptr, conn(), QStringLiteral("P"),
                                env.path(QStringLiteral("cmd/Product.ini")), command,
                                QStringLiteral("สร้างฐานข้อมูล..."), onlyNew, showErrors);
    }
    DialogRecorder boxes;
};

TEST_P(SetupCommand, ScriptFromTradeNameFolderWithSetTermAndQuotedTerminators) {
    ini("[P.INSTALL]\nMaxStep=2\nSTEP001=a,a,TABLES.SQL\nSTEP002=b,b,DATA.SQL\n");
    env.writeFile(QStringLiteral("cmd/TABLES.SQL"), "CREATE TABLE WRONG_FOLDER (X INTEGER);\n");
    const QByteArray trigger = GetParam() == Backend::Sqlite
                                   ? "CREATE TRIGGER TR1 AFTER INSERT ON T1\nBEGIN\n  UPDATE T1 SET S = S || "
                                     "'!' WHERE K = NEW.K;\nEND^\n"
                                   : "CREATE TRIGGER TR1 BEFORE INSERT ON T1 FOR EACH ROW\nBEGIN\n  SET "
                                     "NEW.S = CONCAT(NEW.S, '!');\nEND^\n";
    env.writeFile(QStringLiteral("cmd/") + tradeName(GetParam()) + QStringLiteral("/TABLES.SQL"),
                  "/* tables of the product */\n"
                  "CREATE TABLE T1 (K INTEGER, S VARCHAR(40)); /* first\n"
                  "// a note\n"
                  "SET TERM ^\n" +
                      trigger +
                      "SET TERM ;^\n"
                      "INSERT INTO T1 VALUES (1, 'a;b');\n");
    env.writeFile(QStringLiteral("cmd/DATA.SQL"),
                  "INSERT INTO T1 VALUES (3, 'x;y');\nINSERT INTO T1 VALUES (4, 'no end')");
    EXPECT_TRUE(run(QStringLiteral("INSTALL"))) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(db->count(QStringLiteral("SELECT COUNT(*) FROM T1")), 2)
        << "the last statement has no terminator";
    EXPECT_EQ(db->value(QStringLiteral("SELECT S FROM T1 WHERE K = 1")).toString(), QStringLiteral("a;b!"))
        << "the trigger body ran whole";
    EXPECT_EQ(db->value(QStringLiteral("SELECT S FROM T1 WHERE K = 3")).toString(), QStringLiteral("x;y!"));
    EXPECT_FALSE(ExistTableOf(*db, QStringLiteral("WRONG_FOLDER")));
}

TEST_P(SetupCommand, ScriptInCodePage874KeepsItsThaiText) {
    ini("[P.INSTALL]\nMaxStep=1\nSTEP001=a,a,THAI.SQL\n");
    // "ภาษาไทย แดง" in code page 874; its bytes are no valid UTF-8.
    env.writeFile(QStringLiteral("cmd/THAI.SQL"), "CREATE TABLE T9 (K INTEGER, S VARCHAR(40));\r\n"
                                                  "INSERT INTO T9 VALUES (1, '\xC0\xD2\xC9\xD2\xE4\xB7\xC2 "
                                                  "\xE1\xB4\xA7');\r\n");
    EXPECT_TRUE(run(QStringLiteral("INSTALL"))) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(db->value(QStringLiteral("SELECT S FROM T9 WHERE K = 1")).toString(),
              QStringLiteral("ภาษาไทย แดง"));
}

TEST_P(SetupCommand, SetTermInsideALiteralLeavesTheTerminator) {
    ini("[P.INSTALL]\nMaxStep=1\nSTEP001=a,a,NOTES.SQL\n");
    env.writeFile(QStringLiteral("cmd/NOTES.SQL"), "CREATE TABLE T10 (K INTEGER, S VARCHAR(40));\n"
                                                   "INSERT INTO T10 VALUES (1, 'SET TERM ^');\n"
                                                   "INSERT INTO T10 VALUES (2, 'after');\n");
    EXPECT_TRUE(run(QStringLiteral("INSTALL"))) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(queryRows(conn(), QStringLiteral("SELECT K, S FROM T10 ORDER BY K")),
              (QStringList{QStringLiteral("1|SET TERM ^"), QStringLiteral("2|after")}));
}

TEST_P(SetupCommand, FailuresAreReported) {
    ini("[P.INSTALL]\nMaxStep=3\nSTEP001=a,a,MISSING.SQL\nSTEP002=b,b,BAD.SQL\nSTEP003=c,c,../OUT.SQL\n");
    env.writeFile(
        QStringLiteral("cmd/BAD.SQL"),
        "CREATE TABLE T2 (K INTEGER);\nINSERT INTO NO_SUCH_TABLE VALUES (1);\nINSERT INTO T2 VALUES (1);\n");
    env.writeFile(QStringLiteral("OUT.SQL"), "CREATE TABLE OUTSIDE (K INTEGER);\n");
    EXPECT_FALSE(run(QStringLiteral("INSTALL")));
    EXPECT_EQ(db->count(QStringLiteral("SELECT COUNT(*) FROM T2")), 1)
        << "the script goes on after a failing statement";
    const QStringList texts = boxes.texts();
    ASSERT_EQ(texts.size(), 3) << texts.join(u'\n').toStdString();
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("ไม่พบแฟ้มคำสั่ง SQL (")));
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("พบข้อผิดพลาด\r\n")));
    EXPECT_TRUE(texts[2].startsWith(QStringLiteral("ไม่พบแฟ้มคำสั่ง SQL (")));
    EXPECT_FALSE(ExistTableOf(*db, QStringLiteral("OUTSIDE")));
}

TEST_P(SetupCommand, WindowShowsTheLabelAndTheHourglass) {
    ini("[P.INSTALL]\nMaxStep=1\nSTEP001=ป้ายไทย,English label,T.SQL\n");
    env.writeFile(QStringLiteral("cmd/T.SQL"), "CREATE TABLE T8 (K INTEGER);\n");
    {
        TfmExecSQLFile window;
        EXPECT_EQ(fmExecSQLFile, &window);
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        EXPECT_EQ(window.Progress().TotalLabel(), QStringLiteral("%งานทั้งหมด"));
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    for (int language : {0, 30000}) {
        BaseLanguage = language;
        QString label;
        const TProgressViewFactory old = SetProgressViewFactory([&](TfmShowProgress& model) {
            struct LabelView : TProgressView {
                TfmShowProgress& m;
                QString& out;
                LabelView(TfmShowProgress& model, QString& o) : m(model), out(o) {}
                void Update() override {
                    if (!m.Label().isEmpty())
                        out = m.Label();
                }
                void Show() override {}
                void Hide() override {}
            };
            return std::make_unique<LabelView>(model, label);
        });
        exec(QStringLiteral("DROP TABLE IF EXISTS T8"));
        EXPECT_TRUE(run(QStringLiteral("INSTALL")));
        SetProgressViewFactory(old);
        EXPECT_EQ(label, language == 0 ? QStringLiteral("ป้ายไทย") : QStringLiteral("English label"));
    }
    BaseLanguage = 0;
}

TEST_P(SetupCommand, NoSectionRunsNothingAndSucceeds) {
    ini("[P.OTHER]\nMaxStep=1\n");
    EXPECT_TRUE(run(QStringLiteral("INSTALL")));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_P(SetupCommand, OnlyNewDatabaseSkipsADatabaseWithUsers) {
    ini("[P.INSTALL]\nMaxStep=1\nSTEP001=a,a,T.SQL\n");
    env.writeFile(QStringLiteral("cmd/T.SQL"), "CREATE TABLE T3 (K INTEGER);\n");
    exec(QStringLiteral("CREATE TABLE USERTAB (USER_KEY INTEGER, USER_POSITION INTEGER)"));
    EXPECT_FALSE(run(QStringLiteral("INSTALL"), true));
    EXPECT_FALSE(ExistTableOf(*db, QStringLiteral("T3")));
}

TEST_P(SetupCommand, TranslationAndRepeat) {
    ini("[P.INSTALL]\nMaxStep=2\nSTEP001=a,a,T.SQL,TRANS.INI\nSTEP002=b,b,R.SQL,,REPEAT.INI\n");
    env.writeFile(QStringLiteral("cmd/TRANS.INI"),
                  "[SQLITE]\nMONEY=DECIMAL(19,4)\n[MYSQL]\nMONEY=DECIMAL(19,4)\n");
    env.writeFile(QStringLiteral("cmd/T.SQL"),
                  "create table t4 (k integer, amt money);\ncreate table t5 (k integer);\n");
    env.writeFile(QStringLiteral("cmd/REPEAT.INI"), "[Repeat]\nSQL=SELECT K FROM T4 ORDER BY K\nKEY=K\n");
    env.writeFile(QStringLiteral("cmd/R.SQL"), "INSERT INTO T5 VALUES (%K% * 10);\n");
    exec(QStringLiteral("CREATE TABLE T0 (K INTEGER)"));
    ASSERT_TRUE(run(QStringLiteral("INSTALL"))) << boxes.texts().join(u'\n').toStdString();
    for (int k : {1, 2, 3})
        exec(QStringLiteral("INSERT INTO T4 (K, AMT) VALUES (%1, 1.25)").arg(k));
    ini("[P.MORE]\nMaxStep=1\nSTEP001=b,b,R.SQL,,REPEAT.INI\n");
    ASSERT_TRUE(run(QStringLiteral("MORE")));
    EXPECT_EQ(db->count(QStringLiteral("SELECT SUM(K) FROM T5")), 60);
    EXPECT_EQ(db->count(QStringLiteral("SELECT COUNT(*) FROM T5")), 3);
}

TEST_P(SetupCommand, AbortStopsTheWholeRunAndKeepsTheStatement) {
    ini("[P.INSTALL]\nMaxStep=2\nSTEP001=b,b,R.SQL,,REPEAT.INI\nSTEP002=c,c,AFTER.SQL\n");
    exec(QStringLiteral("CREATE TABLE T6 (K INTEGER)"));
    exec(QStringLiteral("INSERT INTO T6 VALUES (1)"));
    env.writeFile(QStringLiteral("cmd/REPEAT.INI"), "[Repeat]\nSQL=SELECT K FROM T6\nKEY=NOT_A_FIELD\n");
    env.writeFile(QStringLiteral("cmd/R.SQL"),
                  "INSERT INTO T6 VALUES (%NOT_A_FIELD%);\nINSERT INTO T6 VALUES (2);\n");
    env.writeFile(QStringLiteral("cmd/AFTER.SQL"), "INSERT INTO T6 VALUES (3);\n");
    boxes.answer(zv::mrAbort);
    EXPECT_FALSE(run(QStringLiteral("INSTALL")));
    EXPECT_EQ(db->count(QStringLiteral("SELECT COUNT(*) FROM T6")), 1) << "nothing after Abort ran";
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("พบข้อผิดพลาดขณะทำงานตามคำสั่งในแฟ้ม ")));
    QFile last(TZuvelWin32::GetWindowsTempPath() + QStringLiteral("LastCmd.sql"));
    ASSERT_TRUE(last.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(last.readAll()), QStringLiteral("INSERT INTO T6 VALUES (%NOT_A_FIELD%)\r\n"));
}

TEST_P(SetupCommand, DataFileStepLoadsRowsOrNothing) {
    exec(QStringLiteral("CREATE TABLE T7 (K INTEGER PRIMARY KEY, NAME VARCHAR(40))"));
    ini("[P.DATA]\nMaxStep=3\nSTEP001=a,a,GOOD.CDS,T7,K\nSTEP002=b,b,DUP.CDS,T7,K\nSTEP003=c,c,GOOD.CDS,T7,"
        "\n");
    const auto write = [&](const QString& rel, const std::vector<std::pair<int, QString>>& rows) {
        QSaveFile f(env.path(rel));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        std::vector<zv::TPacketField> fields(2);
        fields[0].Name = QStringLiteral("K");
        fields[0].DataType = zv::ftInteger;
        fields[1].Name = QStringLiteral("NAME");
        fields[1].DataType = zv::ftWideString;
        fields[1].Size = 40;
        zv::TDataPacketWriter w(f, fields);
        for (const auto& [k, name] : rows)
            w.WriteRow(std::vector<zv::TVariant>{zv::TVariant(k), zv::TVariant(name)});
        w.Finish();
        EXPECT_TRUE(f.commit());
    };
    write(QStringLiteral("cmd/GOOD.CDS"), {{1, QStringLiteral("หนึ่ง")}, {2, QStringLiteral("two")}});
    write(QStringLiteral("cmd/DUP.CDS"), {{5, QStringLiteral("x")}, {1, QStringLiteral("dup")}});
    EXPECT_FALSE(run(QStringLiteral("DATA")));
    EXPECT_EQ(db->count(QStringLiteral("SELECT COUNT(*) FROM T7")), 2) << "the failing file left no row";
    EXPECT_EQ(db->value(QStringLiteral("SELECT NAME FROM T7 WHERE K = 1")).toString(), QStringLiteral("หนึ่ง"));
    EXPECT_EQ(boxes.count(), 1) << "the command ends at the failing data file";
}

INSTANTIATE_TEST_SUITE_P(Backends, SetupCommand, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         BackendNamer());

} // namespace

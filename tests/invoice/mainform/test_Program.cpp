// The program's start without settings, its sale-line columns, the key functions it exports, and
// automatic numbering from two programs at once.

#include "DemoConnect.h"
#include "framework/data/DataM.h"
#include "framework/data/ZLView.h"
#include "invoice/FInv0001.h"
#include "invoice/Startup.h"
#include "platform/print/RawPrint.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QImageReader>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace zv;

TEST(InvoiceProgram, FirstStartWithoutSettingsFile) {
    zvtest::TempEnv env;
    zvtest::DialogRecorder boxes;
    zvtest::DialogAnswerer dialogs;
    TdmZuvel dm;
    TfmFInv0001 form(nullptr, 1024);
    // The text-mode print forms find no printer profiles either.
    EXPECT_EQ(boxes.texts(),
              QStringList({QStringLiteral("ไม่พบแฟ้ม ") + env.programDir() + QStringLiteral("/PrtParam.ini"),
                           QStringLiteral("โปรดตั้งค่าฐานข้อมูลเครื่องแม่ก่อนใช้งาน")}));
    boxes.clear();
    form.FormActivate();
    // The connection with the empty name, then the check of the (unnamed) selected report.
    EXPECT_EQ(boxes.texts(), QStringList({QStringLiteral("ไม่สามารถติดต่อฐานข้อมูล "),
                                          QStringLiteral("Report. : โปรดระบุชื่อแฟ้มที่เก็บรูปแบบใบกำกับเต็มรูป")}));
    for (const char* name : {"sbSearch", "sbExtraSearch", "sbNewAddress", "sbEditAddress", "sbReadAbbInv"})
        EXPECT_FALSE(form.findChild<QToolButton*>(QLatin1String(name))->isEnabled()) << name;
    EXPECT_FALSE(form.FirstActivation());

    // The settings dialog still opens.
    QString shown;
    dialogs.answerWith([&shown](const DialogRequest& request) {
        shown = request.dialog ? request.dialog->objectName() : QString();
        return DialogAnswer{};
    });
    form.Config1->trigger();
    EXPECT_EQ(dialogs.count(), 1);
    EXPECT_EQ(shown, QStringLiteral("fmFInv0002"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("โปรแกรมพิมพ์ใบกำกับภาษีเต็มรูป"));
}

TEST(InvoiceProgram, DefaultPrinterFromTheSettingsElseTheSystemDefault) {
    // The system's default printer stands in where [Config] names none, also after the settings
    // are read again, and it is what the print takes.
    struct Case {
        const char* name;
        const char* ini; // nullptr: no settings file
        const char* expected;
    } const cases[] = {
        {"named in the settings", "[Config]\r\nHeadOffice=HeadOffice\r\nPrinter=Label\r\n", "Label"},
        {"named empty", "[Config]\r\nHeadOffice=HeadOffice\r\nPrinter=\r\n", ""},
        {"not named", "[Config]\r\nHeadOffice=HeadOffice\r\n", "Office"},
        {"no settings file", nullptr, "Office"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zvtest::TempEnv env;
        env.setEnv("LPDEST", QString());
        env.setEnv("PRINTER", QStringLiteral("Office"));
        if (c.ini)
            env.writeFile(QStringLiteral("program/ZFullInv.ini"), QByteArray(c.ini));
        zvtest::DialogRecorder boxes;
        TdmZuvel dm;
        TfmFInv0001 form(nullptr, 800);
        form.FormActivate();
        form.ReadSettings();
        EXPECT_EQ(form.DefaultPrinter(), QString::fromUtf8(c.expected));
        form.PrintInvoice(false);
        EXPECT_EQ(form.Report.DefaultPrinter, QString::fromUtf8(c.expected));
    }
}

TEST(InvoiceProgram, StartsWithoutTheSpoolerUntilThePrinterIsAskedFor) {
    // No printer in the settings or the environment: the spooler's default, asked for only when
    // the printer is first needed, not at the start up to the first painted window. The start on
    // the SQLite head office does not load the MariaDB client either. Making the forms reads the
    // image list's pictures without probing the image format plugins, and the first paint of the
    // maximised window loads none of them either and leaves at most one helper thread beside the
    // main one.
    zvtest::TempEnv env;
    env.setEnv("LPDEST", QString());
    env.setEnv("PRINTER", QString());
    env.setEnv("QT_QPA_PLATFORM", QStringLiteral("offscreen"));
    env.writeFile(QStringLiteral("program/ZFullInv.ini"), "[Config]\r\nHeadOffice=HeadOffice\r\n");
    QProcess start;
    start.start(QStringLiteral(ZV_START_LIBRARIES), {});
    ASSERT_TRUE(start.waitForFinished(60000));
    ASSERT_EQ(start.exitCode(), 0) << start.readAllStandardError().toStdString();
    QStringList lines = QString::fromUtf8(start.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 7) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines.takeFirst(), QStringLiteral("forms imageformats 0"));
    EXPECT_EQ(lines.takeFirst(), QStringLiteral("paint imageformats 0"));
    const QString threads = lines.takeFirst();
    ASSERT_TRUE(threads.startsWith(QStringLiteral("paint threads "))) << threads.toStdString();
    EXPECT_LE(threads.section(u' ', 2).toInt(), 2) << threads.toStdString();
    EXPECT_EQ(lines,
              QStringList({QStringLiteral("start libcups 0"), QStringLiteral("start libmariadb 0"),
                           QStringLiteral("printer ") + DefaultPrinterName(), QStringLiteral("asked 1")}));
}

TEST(InvoiceProgram, GroupBoxFrameReadAtStartIsTheStylesPicture) {
    // What the style's load of its frame picture finds after the start is the picture the general
    // reader makes of the file.
    const QString file = QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png");
    CacheGroupBoxFrame();
    const QImage loaded = QPixmap(file).toImage();
    QImageReader reader(file);
    const QImage general = QPixmap::fromImage(reader.read()).toImage();
    ASSERT_FALSE(general.isNull());
    EXPECT_EQ(loaded.format(), general.format());
    EXPECT_EQ(loaded, general);
}

TEST(InvoiceProgram, LoadsTheMariaDbClientAtItsFirstConnection) {
    // A file by the client library's name found first on the search path cannot be loaded: the
    // connection fails with the loader's reason, and the program that uses no MariaDB runs.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString broken = dir.filePath(QStringLiteral("libmariadb.so.3"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a library\n");
    }
    struct Case {
        const char* name;
        QString searchPath;
        QString opened; // the line after "before 0", up to the reason when it failed
        const char* after;
    } const cases[] = {
        {"the system's client library", QString(), QStringLiteral("open 2"), "after 1"},
        {"a client library that cannot be loaded", dir.path(),
         QStringLiteral("failed 2000 The MariaDB client library could not be loaded: ") + broken + u':',
         "after 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!c.searchPath.isEmpty())
            environment.insert(QStringLiteral("LD_LIBRARY_PATH"), c.searchPath);
        QProcess client;
        client.setProcessEnvironment(environment);
        client.start(QStringLiteral(ZV_MARIADB_CLIENT), {});
        ASSERT_TRUE(client.waitForFinished(60000));
        ASSERT_EQ(client.exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
        const QStringList lines =
            QString::fromUtf8(client.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 3) << lines.join(u'|').toStdString();
        EXPECT_EQ(lines[0], QStringLiteral("before 0"));
        EXPECT_TRUE(lines[1] == c.opened || (c.opened.endsWith(u':') && lines[1].startsWith(c.opened) &&
                                             lines[1].size() > c.opened.size() + 1))
            << lines[1].toStdString();
        EXPECT_EQ(lines[2], QString::fromUtf8(c.after));
    }
}

TEST(InvoiceProgram, SaleLineColumnsScaleWithTheScreen) {
    struct Case {
        const char* caption;
        int at800;
        int at1024;
    } const cases[] = {{"ลำดับ", 50, 64},  {"รหัสซื้อขาย", 120, 153}, {"รายการ", 200, 256}, {"จำนวน", 70, 89},
                       {"@ราคา", 70, 89}, {"ส่วนลด(บาท)", 70, 89}, {"ยอดเงิน", 140, 179}};
    TZuvelListView at800, at1024;
    at1024.KeyList = QStringList{QStringLiteral("1")};
    at1024.Orderkey = QStringLiteral("GOODS_CODE");
    new QTreeWidgetItem(&at1024, QStringList{QStringLiteral("old")});
    TfmFInv0001::BuildColumns(at800, 800);
    TfmFInv0001::BuildColumns(at1024, 1024);
    ASSERT_EQ(at1024.columnCount(), 7);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(at1024.headerItem()->text(i), QString::fromUtf8(cases[i].caption));
        EXPECT_EQ(at800.columnWidth(i), cases[i].at800);
        EXPECT_EQ(at1024.columnWidth(i), cases[i].at1024);
    }
    EXPECT_EQ(at1024.topLevelItemCount(), 0);
    EXPECT_TRUE(at1024.KeyList.isEmpty());
    EXPECT_TRUE(at1024.Orderkey.isEmpty());
}

TEST(InvoiceProgram, ExportsTheKeyFunctions) {
    QProcess nm;
    nm.start(QStringLiteral("nm"),
             {QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral(ZV_INVOICE_PROGRAM)});
    ASSERT_TRUE(nm.waitForFinished(30000));
    ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
    QSet<QString> defined;
    for (const QByteArray& line : nm.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() == 3 && parts[1] == "T")
            defined.insert(QString::fromLatin1(parts[2]));
    }
    for (const char* name : {"CreateGenKey", "FreeGenKey", "Lastkey", "NextKey", "SetKey", "RefreshKey",
                             "UseGenKeyServer", "LockRec", "UnLockRec", "UnLockTable", "UnLockDataBase"})
        EXPECT_TRUE(defined.contains(QLatin1String(name))) << name;
}

TEST(InvoiceProgram, TwoProgramsNumberingAtOnceNeverShareANumber) {
    zvtest::TempEnv env;
    zvtest::DemoConnect demo(env, zvtest::Dialect::MariaDb,
                             {{QStringLiteral("HeadOffice"), QStringLiteral("headoffice")}});
    ASSERT_TRUE(demo.ok());
    constexpr int kEach = 8;
    QProcess first, second;
    for (QProcess* p : {&first, &second})
        p->start(QStringLiteral(ZV_DRAW_NUMBERS), {QStringLiteral("HeadOffice"), QStringLiteral("1001"),
                                                   QStringLiteral("2024-03-15"), QString::number(kEach)});
    QStringList numbers;
    for (QProcess* p : {&first, &second}) {
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        numbers += QString::fromUtf8(p->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }
    ASSERT_EQ(numbers.size(), 2 * kEach);
    const QSet<QString> distinct(numbers.begin(), numbers.end());
    EXPECT_EQ(distinct.size(), numbers.size()) << numbers.join(u' ').toStdString();
    EXPECT_FALSE(distinct.contains(QStringLiteral("?")));
    EXPECT_FALSE(distinct.contains(QStringLiteral("IV256703/006"))); // already in DOCINFO
    for (const QString& n : numbers)
        EXPECT_TRUE(n.startsWith(QStringLiteral("IV256703/"))) << n.toStdString();
}

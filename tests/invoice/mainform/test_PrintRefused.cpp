// A press of print that a print path refuses uses nothing up: no number drawn from the running
// numbers, no stamp on the sale; the operator sees why. On the demo head office and station, on
// SQLite and MariaDB.

#include "OnePrinter.h"
#include "StationForm.h"
#include "framework/data/DataM.h"
#include "invoice/FInv0001.h"
#include "invoice/InvoicePrint.h"
#include "platform/core/DateTime.h"
#include "platform/widgets/ZuvelEditDate.h"
#include "share/SQLFunc.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace zv;
using zvtest::DemoConnect;
using zvtest::Dialect;

namespace {

// One way to make the press fail before printing: what the program folder gets.
struct Case {
    const char* name;
    const char* report;          // the report chosen: Text or A4
    QByteArray prtParamInit;     // PrtParam.ini's InitCmd of the demo form's printer model
    QByteArray formFrom, formTo; // a change to the demo form's text
    QByteArray reportFile;       // replaces the A4 report file when not empty
    QByteArray configPrinter;    // [Config] Printer
    const char* reason;          // part of the message shown
};

// Each case gets a program folder holding the settings, the printer profile, the text form and the
// A4 report, and then a fresh main window; database() takes a snapshot of the rows a print could
// change, so the states before and after the press can be compared.
class PrintRefused : public zvtest::StationFormTest {
protected:
    // Every file is written before the window is made, so the window created at the end of this
    // method finds the case's files.
    void start(const Case& c) {
        QDir().mkpath(env.programDir());
        const QString demo = zvtest::demoDir() + u'/';
        // QFile::copy does not overwrite an existing file, so the old copy is removed first; each
        // case then starts from the demo report even if an earlier case wrote over it.
        QFile::remove(env.programDir() + QStringLiteral("/FullInvA4.json"));
        QFile::copy(demo + QStringLiteral("reports/FullInvA4.json"),
                    env.programDir() + QStringLiteral("/FullInvA4.json"));
        if (!c.reportFile.isEmpty())
            env.writeFile(QStringLiteral("program/FullInvA4.json"), c.reportFile);

        QFile prt(demo + QStringLiteral("PrtParam.ini"));
        ASSERT_TRUE(prt.open(QIODevice::ReadOnly));
        QByteArray profile = prt.readAll();
        // Only the InitCmd value of that profile section changes; for example the first case turns
        // <ESC>@ into <SPACE>.
        if (!c.prtParamInit.isEmpty())
            profile.replace("[Printer.Epson LX-300]\nInitCmd=<ESC>@",
                            QByteArray(QByteArray("[Printer.Epson LX-300]\nInitCmd=") + c.prtParamInit));
        env.writeFile(QStringLiteral("program/PrtParam.ini"), profile);

        QFile frm(demo + QStringLiteral("FullTaxInv.frm"));
        ASSERT_TRUE(frm.open(QIODevice::ReadOnly));
        QByteArray text = frm.readAll();
        if (!c.formFrom.isEmpty()) {
            // A case whose anchor text is not in the demo form fails here, rather than quietly
            // testing the unchanged form.
            ASSERT_TRUE(text.contains(c.formFrom)) << c.formFrom.toStdString();
            text.replace(c.formFrom, c.formTo);
        }
        env.writeFile(QStringLiteral("program/FullTaxInv.frm"), text);

        // The Text report prints to this file, and the test later checks that it never comes into
        // being.
        const QString job = env.path(QStringLiteral("textjob.prn"));
        env.writeFile(
            QStringLiteral("program/ZFullInv.ini"),
            QByteArray("[Config]\r\nHeadOffice=HeadOffice\r\nPosPrefix=Pos-\r\nPrinter=") + c.configPrinter +
                "\r\nFullInvNo=2\r\nDtFullTInv=1001\r\nPosDateType=0\r\nReport=" + c.report +
                "\r\n[Report]\r\n1=Text\r\n2=A4\r\n[Report.A4]\r\nRptFile=FullInvA4.json\r\nPrintMode=1\r\n"
                "[Report.Text]\r\nPrintMode=0\r\nCmdFile=FullTaxInv.frm\r\nPrinter=" +
                job.toUtf8() + "\r\n[Option]\r\nChangeDate=1\r\nChangeForm=1\r\nPrintTo=2\r\n");
        form = std::make_unique<TfmFInv0001>(nullptr, 1024);
        // The only installed printer is the job file, so the "nowhere" case names a printer that
        // is not in this list.
        form->Report.InstalledPrinters = [job] {
            return QStringList{job};
        };
        form->FormActivate();
    }

    // Every row of the running numbers and the sale header, as text.
    QStringList database() const {
        QStringList rows;
        const std::pair<const char*, const char*> reads[] = {
            {"HeadOffice", "SELECT * FROM DOCRUN ORDER BY DR_KEY"},
            {"HeadOffice", "SELECT * FROM DOCINFO ORDER BY 1"},
            {"Pos-0001", "SELECT * FROM H2403 WHERE PSH_NO = '000100000001'"},
        };
        for (const auto& [name, sql] : reads) {
            // Each read opens its own connection by name, one on the head office and one on the
            // station.
            auto conn = connect->open(QLatin1String(name));
            TSQLQuery q(conn.get());
            q.SetSQLText(QLatin1String(sql));
            q.Open();
            for (; !q.Eof(); q.Next()) {
                QStringList values;
                for (int i = 0; i < q.FieldCount(); ++i)
                    values << q.Fields(i).AsString();
                rows << QLatin1String(sql) + u':' + values.join(u'|');
            }
        }
        return rows;
    }

    zvtest::OnePrinter printers;
};

// For each case, the test finds the customer, loads sale 000100000001 of 2024-03-15, presses print
// and expects no change in the data, a message holding the case's reason, no job file, and a
// window that still holds the sale.
TEST_P(PrintRefused, NothingIsNumberedOrStamped) {
    // Each case breaks one input. For example, "size" turns DetailPerPage=28 into 20000 and
    // expects "DetailPerPage = 20000" in the message, and "report printer" names a printer that
    // the settings have but the system lacks.
    const Case cases[] = {
        {"blank control word", "Text", "<SPACE>", {}, {}, {}, "office", "InitCmd=<SPACE>"},
        {"blank in a number", "Text", "<27 >@", {}, {}, {}, "office", "InitCmd=<27 >@"},
        {"report format",
         "Text",
         {},
         "ReportFormat=1\n",
         "ReportFormat=3\n",
         {},
         "office",
         "ReportFormat = 3"},
        {"amount format",
         "Text",
         {},
         "DsplBahtFmt=%12.2n\n",
         "DsplBahtFmt=%q\n",
         {},
         "office",
         "DsplBahtFmt = %q"},
        {"size",
         "Text",
         {},
         "DetailPerPage=28\n",
         "DetailPerPage=20000\n",
         {},
         "office",
         "DetailPerPage = 20000"},
        {"sum formula",
         "Text",
         {},
         "[TotalField]\n",
         "[TotalField]\nBAD=@PSD_VALUES*(2\n",
         {},
         "office",
         "BAD=@PSD_VALUES*(2"},
        {"round mode",
         "Text",
         {},
         "[Detail]\n",
         "[Detail]\n1,70,\"0+ROUND(@PSD_SHOW_UNET,1.5)\",8\n",
         {},
         "office",
         "not a valid integer"},
        // An item the form could not take would leave its amount off the invoice.
        {"item formula", "Text", {}, "[Detail]\n", "[Detail]\n1,70,1*(2,8\n", {}, "office", "1,70,1*(2"},
        {"item function",
         "Text",
         {},
         "[Detail]\n",
         "[Detail]\n1,70,\"0+ROUND(1)\",8\n",
         {},
         "office",
         "1,70,\"0+ROUND(1)\""},
        // A field of another sale-line kind would print its own name.
        {"field of another kind",
         "Text",
         {},
         "[Detail]\n",
         "[Detail]\n1,70,@PSD_VALUES,8\n",
         {},
         "office",
         "[Detail] 1,70,@PSD_VALUES"},
        // A field named in a formula or a sum would count as 0 and print a wrong amount.
        {"formula of a missing field",
         "Text",
         {},
         "[Detail]\n",
         "[Detail]\n1,70,@ZZ_NO_SUCH_FIELD*2,8\n",
         {},
         "office",
         "[Detail] 1,70,@ZZ_NO_SUCH_FIELD*2"},
        {"footer formula of a missing field",
         "Text",
         {},
         "[ReportFooter]\n",
         "[ReportFooter]\n9,69,@PSH_CHARGE-@ZZ_NO_SUCH_FIELD,12,R\n",
         {},
         "office",
         "[ReportFooter] 9,69,@PSH_CHARGE-@ZZ_NO_SUCH_FIELD"},
        {"sum of a missing field",
         "Text",
         {},
         "[TotalField]\n",
         "[TotalField]\nZZSUM=@ZZ_NO_SUCH_FIELD\n",
         {},
         "office",
         "ZZSUM=@ZZ_NO_SUCH_FIELD"},
        {"report file", "A4", {}, {}, {}, "{ not a report", "office", "Report.A4 : "},
        {"report printer", "A4", {}, {}, {}, {}, "nowhere", "nowhere"},
    };
    // The cases run one after another on the same databases, and each compares the states just
    // before and just after its own press.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c);
        auto* search = form->findChild<QLineEdit*>(QStringLiteral("edSearch"));
        search->setText(QStringLiteral("SOMCHAI"));
        QTest::keyClick(search, Qt::Key_Return);
        auto* number = form->findChild<QLineEdit*>(QStringLiteral("edPshNo"));
        // keyClicks appends, so any number the window put there is cleared first.
        number->clear();
        QTest::keyClicks(number, QStringLiteral("000100000001"));
        form->findChild<TZuvelEditDate*>(QStringLiteral("edPosDate"))->SetZuvelDate(EncodeDate(2024, 3, 15));
        // Return in the date field starts the read of the sale, as the sale date test also relies
        // on.
        QTest::keyClick(form->findChild<QWidget*>(QStringLiteral("edPosDate")), Qt::Key_Return);
        // If the sale did not load, the recorded messages say why.
        ASSERT_TRUE(form->SaleLoaded()) << boxes.texts().join(u'\n').toStdString();

        const QStringList before = database();
        // An empty snapshot on both sides would compare equal whatever the press did, so the
        // snapshot must hold rows.
        ASSERT_FALSE(before.isEmpty());
        // The messages of the search and the load are dropped, so only what the press shows is
        // checked.
        boxes.clear();
        form->bbPrintClick();
        EXPECT_EQ(database(), before);
        ASSERT_FALSE(boxes.texts().isEmpty());
        EXPECT_TRUE(boxes.texts().join(u'\n').contains(QLatin1String(c.reason)))
            << boxes.texts().join(u'\n').toStdString();
        // A refusal shows its reason; none of its messages may carry this fixed text, which the
        // queued-print message is also checked to lack.
        for (const QString& text : boxes.texts())
            EXPECT_FALSE(text.contains(QStringLiteral("ไม่สำเร็จ"))) << text.toStdString();
        EXPECT_FALSE(QFile::exists(env.path(QStringLiteral("textjob.prn"))));
        // The window keeps the sale and the customer for another press.
        EXPECT_TRUE(form->SaleLoaded());
        // The customer found by the search is still selected.
        EXPECT_EQ(form->CustomerKey(), 103);
        // The invoice number field stays empty, so no number reached the window either.
        EXPECT_TRUE(form->findChild<QLineEdit*>(QStringLiteral("edFullInvNo"))->text().isEmpty());
        // The window is destroyed before the next case's start() rewrites the files and builds a
        // new one.
        form.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Demo, PrintRefused, ::testing::Values(Dialect::Sqlite, Dialect::MariaDb),
                         zvtest::BackendNamer());

// ---- the rest of the press does not depend on the database

TEST(PrintQueued, TheMessageNamesNumberPrinterAndJob) {
    // The number, the printer and the job id 42 must each appear in the text.
    const QString text = PrintQueuedText(QStringLiteral("IV256703/007"), QStringLiteral("heldq"), 42);
    for (const char* part : {"IV256703/007", "heldq", "42"})
        EXPECT_TRUE(text.contains(QLatin1String(part))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("ไม่สำเร็จ")));
}

TEST(MainFormHelp, TheHelpButtonShowsThatTheTopicIsNotFound) {
    zvtest::TempEnv env;
    zvtest::DialogRecorder boxes;
    QDir().mkpath(env.programDir());
    // The data module exists before the window and lives as long as it does.
    TdmZuvel dm;
    TfmFInv0001 form(nullptr, 1024);
    // Making the window shows messages of its own, so they are dropped to check only what the
    // click shows.
    boxes.clear();
    form.findChild<QPushButton*>(QStringLiteral("bbHelp"))->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("ไม่พบวิธีใช้ที่ต้องการ")});
}

} // namespace

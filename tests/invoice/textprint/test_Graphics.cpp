// Graphics mode: the rows drawn with a Thai font on printer pages, as a PDF file and as a job on
// the private CUPS daemon's queue; the text read back with pdftotext.

#include "CupsServer.h"
#include "TextPrintFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QThread>
#include <QUuid>

using namespace textprint;

namespace {

// Thai text as pdftotext gives it back, made comparable: marks and private-use glyphs dropped,
// sara am read as sara aa, blanks removed.
QString Comparable(const QString& text) {
    // Each UTF-16 unit is checked on its own, and Thai marks, the listed private-use glyphs and
    // any blank are skipped. For example, "หน้า 1" comes out as "หนา1" once the tone mark and the
    // space are gone.
    QString out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0xF700 && u <= 0xF71A) || u == 0x0E31 || (u >= 0x0E34 && u <= 0x0E3A) ||
            (u >= 0x0E47 && u <= 0x0E4E) || c.isSpace())
            continue;
        // Sara am becomes sara aa. A decomposed sara am (nikhahit, then sara aa) loses its
        // nikhahit in the check above, so both spellings end as the same letter.
        out += u == 0x0E33 ? QChar(0x0E32) : c;
    }
    return out;
}

// Runs pdftotext with -raw, writing to standard output ("-"), and waits at most 30 seconds. On a
// timeout or a nonzero exit it returns a text holding the tool's error output, which no expected
// word matches, so the failing assertion prints the reason. NFC puts the text in composed form.
QString PdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed: %1>").arg(QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_C);
}

// With three detail rows per page, the four records of goods() put the fourth row on page 2. There
// the last-page footer prints TOTAL, the sum of @AMT: 14 + 49.5 + 30 + 1234.5 = 1328, shown as
// "1,328.00".
const QByteArray kDrawForm =
    "[Control]\nDriver=1\nFeature=Test\nFontName=Loma\nFontSize=10\nFirstDetail=4\n"
    "FirstFooter=12\nDetailPerPage=3\nMaxCol=80\nGroupName=NONE\n"
    "[TotalField]\nTOTAL=@AMT\n"
    "[PageHeader]\n1,1,'ใบกำกับภาษีเต็มรูป,,,,,,B\n1,50,'หน้า\n1,56,?PAGE\n2,1,@SINGLELINE,60\n"
    "[Detail]\n1,1,@SEQ,3,R\n1,6,@NAME,30\n1,40,@AMT,12,R\n"
    "[LastPageFooter]\n1,1,'รวมทั้งสิ้น\n1,40,TOTAL,12,R\n";

class GraphicsTest : public TextPrintTest {
protected:
    // The marker is the fourth record, so it lands on the second page.
    std::unique_ptr<zv::TClientDataSet> goods(const QString& marker) {
        return records({{QString(), QStringLiteral("น้ำดื่มช้างน้อย"), 14, 1},
                        {QString(), QStringLiteral("นมสดพาสเจอร์ไรส์"), 49.5, 1},
                        {QString(), QStringLiteral("บะหมี่กึ่งสำเร็จรูป"), 30, 1},
                        {QString(), marker, 1234.5, 1}},
                       false);
    }
};

TEST_F(GraphicsTest, RowsAreDrawnWithThaiTextOnPages) {
    ASSERT_TRUE(load(kDrawForm));
    const QString pdfPath = env.path(QStringLiteral("drawn.pdf"));
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(pdfPath);
    // The form draws on this PDF printer, so the name given to Fill below does not fail the way an
    // unlisted name does in APrinterThatIsNotListedIsReported.
    intf->Form().SetPrinterOverride(&pdf);
    auto ds = goods(QStringLiteral("ABC-123"));
    const TPrintOutcome r = intf->Fill(*ds, lines, 2, QStringLiteral("ignored"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(lines.isEmpty()) << "graphics mode has no output list";
    EXPECT_GT(intf->Form().LineHeight, 0);
    EXPECT_GT(intf->Form().CharWidth, 0);

    const QString text = PdfText(pdfPath);
    // pdftotext ends each page with a form feed. SkipEmptyParts drops the empty piece after the
    // last one, leaving one entry per page.
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 2) << text.toStdString();
    for (const QString& word : {QStringLiteral("ใบกำกับภาษีเต็มรูป"), QStringLiteral("น้ำดื่มช้างน้อย"),
                                QStringLiteral("นมสดพาสเจอร์ไรส์"), QStringLiteral("บะหมี่กึ่งสำเร็จรูป")})
        EXPECT_TRUE(Comparable(pages[0]).contains(Comparable(word))) << word.toStdString() << "\n"
                                                                     << text.toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("49.50")));
    // The page header prints "หน้า" at column 50 and ?PAGE at column 56. With blanks removed the
    // two meet, giving "หน้า1" here and "หน้า2" on the next page.
    EXPECT_TRUE(Comparable(pages[0]).contains(Comparable(QStringLiteral("หน้า1"))));
    EXPECT_TRUE(Comparable(pages[1]).contains(Comparable(QStringLiteral("หน้า2"))));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("ABC-123")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("1,328.00"))) << "the total on the last page";
    EXPECT_TRUE(Comparable(pages[1]).contains(Comparable(QStringLiteral("รวมทั้งสิ้น"))));
}

TEST_F(GraphicsTest, EmphasisLettersPickTheFace) {
    ASSERT_TRUE(
        load("[Control]\nDriver=1\nFeature=Test\nFontName=Loma\nFontSize=10\nFirstDetail=1\nFirstFooter=3\n"
             "[Detail]\n1,1,'plain\n1,20,'bold,,,,,,B\n1,40,'both,,,,,,BI\n"));
    const QString pdfPath = env.path(QStringLiteral("faces.pdf"));
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(pdfPath);
    intf->Form().SetPrinterOverride(&pdf);
    auto ds = records({{QString(), QStringLiteral("x"), 0, 0}}, false);
    ASSERT_TRUE(intf->Fill(*ds, lines, 2, QString()).ok);
    QProcess p;
    p.start(QStringLiteral("pdffonts"), {pdfPath});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString fonts = QString::fromUtf8(p.readAllStandardOutput());
    // A bare check for "Loma-Bold" would also match "Loma-BoldOblique". Requiring a blank or a
    // line end after the name proves the plain bold face is there as well.
    EXPECT_TRUE(fonts.contains(QStringLiteral("Loma-Bold ")) || fonts.contains(QStringLiteral("Loma-Bold\n")))
        << fonts.toStdString();
    EXPECT_TRUE(fonts.contains(QStringLiteral("Loma-BoldOblique"))) << fonts.toStdString();
    EXPECT_TRUE(PdfText(pdfPath).contains(QStringLiteral("bold")));
}

TEST_F(GraphicsTest, APrinterThatIsNotListedIsReported) {
    ASSERT_TRUE(load(kDrawForm));
    auto ds = goods(QStringLiteral("X"));
    // With no printer override, an unknown name fails the run with this exact message.
    const TPrintOutcome r = intf->Fill(*ds, lines, 2, QStringLiteral("no-such-printer-here"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("Printer not found: no-such-printer-here"));
}

TEST_F(GraphicsTest, ADrawnJobReachesTheCupsQueue) {
    const auto server = zvtest::cupsServerFromEnv();
    ASSERT_TRUE(server.has_value()) << "the private CUPS daemon is missing: run scripts/test";
    bool listed = false;
    // The queue must be visible to Qt before a drawn job can go there, so a missing listing stops
    // the test before the print run is judged.
    for (const QPrinterInfo& p : QPrinterInfo::availablePrinters())
        listed = listed || p.printerName() == QStringLiteral("rawq");
    ASSERT_TRUE(listed) << "Qt does not list the private queue (CUPS_SERVER)";

    ASSERT_TRUE(load(kDrawForm));
    // "M" plus the first 12 hex digits of a fresh UUID, upper-cased, gives a text unique to this
    // run that the captured job must contain.
    const QString marker =
        QStringLiteral("M") + QUuid::createUuid().toString(QUuid::Id128).left(12).toUpper();
    auto ds = goods(marker);
    const TPrintOutcome r = intf->Fill(*ds, lines, 2, QStringLiteral("rawq"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();

    // Other tests print on the same queue: look for the PDF job that carries the marker.
    const QDir out(server->dir + QStringLiteral("/out"));
    QString found;
    QElapsedTimer timer;
    timer.start();
    // Polls the capture directory for up to 15 seconds, resting 100 ms between passes, until a
    // matching job appears.
    while (found.isEmpty() && timer.elapsed() < 15000) {
        for (const QFileInfo& f :
             out.entryInfoList({QStringLiteral("rawq.bin.*")}, QDir::Files, QDir::Time)) {
            // Skips names ending in ".part" and files last modified more than 60 seconds ago, so
            // only recent captures are converted.
            if (f.fileName().endsWith(QStringLiteral(".part")) ||
                f.lastModified().secsTo(QDateTime::currentDateTime()) > 60)
                continue;
            QFile file(f.filePath());
            // Only captures whose first bytes are "%PDF" go to pdftotext; jobs of other formats
            // are passed over.
            if (!file.open(QIODevice::ReadOnly) || !file.read(5).startsWith("%PDF"))
                continue;
            if (PdfText(f.filePath()).contains(marker)) {
                found = f.filePath();
                break;
            }
        }
        if (found.isEmpty())
            QThread::msleep(100);
    }
    ASSERT_FALSE(found.isEmpty()) << "no captured PDF job with " << marker.toStdString();
    const QString text = PdfText(found);
    EXPECT_TRUE(Comparable(text).contains(Comparable(QStringLiteral("นมสดพาสเจอร์ไรส์"))))
        << text.toStdString();

    // A queue whose device fails: the printer object says nothing, the run asks CUPS and fails.
    ASSERT_TRUE(load(kDrawForm));
    // The error must name the queue and carry the words "cannot write".
    const TPrintOutcome failed = intf->Fill(*ds, lines, 2, QStringLiteral("failq"));
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.error.contains(QStringLiteral("failq"))) << failed.error.toStdString();
    EXPECT_TRUE(failed.error.contains(QStringLiteral("cannot write"))) << failed.error.toStdString();
    // A queue that refuses jobs: the printer object begins and ends without a job.
    ASSERT_TRUE(load(kDrawForm));
    const TPrintOutcome refused = intf->Fill(*ds, lines, 2, QStringLiteral("rejectq"));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, QStringLiteral("No print job reached the printer rejectq"));
}

} // namespace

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

using namespace Qt::Literals::StringLiterals;
using namespace textprint;

namespace {

// Thai text as pdftotext gives it back, made comparable: marks and private-use glyphs dropped,
// sara am read as sara aa, blanks removed.
QString Comparable(const QString& text) {
    QString out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0xF700 && u <= 0xF71A) || u == 0x0E31 || (u >= 0x0E34 && u <= 0x0E3A) ||
            (u >= 0x0E47 && u <= 0x0E4E) || c.isSpace())
            continue;
        out += u == 0x0E33 ? QChar(0x0E32) : c;
    }
    return out;
}

QString PdfText(const QString& pdf) {
    QProcess p;
    p.start(u"pdftotext"_s, {u"-raw"_s, pdf, u"-"_s});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return u"<pdftotext failed: %1>"_s.arg(QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_C);
}

const QByteArray kDrawForm =
    "[Control]\nDriver=1\nFeature=Test\nFontName=Loma\nFontSize=10\nFirstDetail=4\n"
    "FirstFooter=12\nDetailPerPage=3\nMaxCol=80\nGroupName=NONE\n"
    "[TotalField]\nTOTAL=@AMT\n"
    "[PageHeader]\n1,1,'ใบกำกับภาษีเต็มรูป,,,,,,B\n1,50,'หน้า\n1,56,?PAGE\n2,1,@SINGLELINE,60\n"
    "[Detail]\n1,1,@SEQ,3,R\n1,6,@NAME,30\n1,40,@AMT,12,R\n"
    "[LastPageFooter]\n1,1,'รวมทั้งสิ้น\n1,40,TOTAL,12,R\n";

class GraphicsTest : public TextPrintTest {
protected:
    std::unique_ptr<zv::TClientDataSet> goods(const QString& marker) {
        return records({{QString(), u"น้ำดื่มช้างน้อย"_s, 14, 1},
                        {QString(), u"นมสดพาสเจอร์ไรส์"_s, 49.5, 1},
                        {QString(), u"บะหมี่กึ่งสำเร็จรูป"_s, 30, 1},
                        {QString(), marker, 1234.5, 1}},
                       false);
    }
};

TEST_F(GraphicsTest, RowsAreDrawnWithThaiTextOnPages) {
    ASSERT_TRUE(load(kDrawForm));
    const QString pdfPath = env.path(u"drawn.pdf"_s);
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(pdfPath);
    intf->Form().SetPrinterOverride(&pdf);
    auto ds = goods(u"ABC-123"_s);
    const TPrintOutcome r = intf->Fill(*ds, lines, 2, u"ignored"_s);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(lines.isEmpty()) << "graphics mode has no output list";
    EXPECT_GT(intf->Form().LineHeight, 0);
    EXPECT_GT(intf->Form().CharWidth, 0);

    const QString text = PdfText(pdfPath);
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 2) << text.toStdString();
    for (const QString& word :
         {u"ใบกำกับภาษีเต็มรูป"_s, u"น้ำดื่มช้างน้อย"_s, u"นมสดพาสเจอร์ไรส์"_s, u"บะหมี่กึ่งสำเร็จรูป"_s})
        EXPECT_TRUE(Comparable(pages[0]).contains(Comparable(word))) << word.toStdString() << "\n"
                                                                     << text.toStdString();
    EXPECT_TRUE(pages[0].contains(u"49.50"_s));
    EXPECT_TRUE(Comparable(pages[0]).contains(Comparable(u"หน้า1"_s)));
    EXPECT_TRUE(Comparable(pages[1]).contains(Comparable(u"หน้า2"_s)));
    EXPECT_TRUE(pages[1].contains(u"ABC-123"_s));
    EXPECT_TRUE(pages[1].contains(u"1,328.00"_s)) << "the total on the last page";
    EXPECT_TRUE(Comparable(pages[1]).contains(Comparable(u"รวมทั้งสิ้น"_s)));
}

TEST_F(GraphicsTest, APrinterThatIsNotListedIsReported) {
    ASSERT_TRUE(load(kDrawForm));
    auto ds = goods(u"X"_s);
    const TPrintOutcome r = intf->Fill(*ds, lines, 2, u"no-such-printer-here"_s);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, u"Printer not found: no-such-printer-here"_s);
}

TEST_F(GraphicsTest, ADrawnJobReachesTheCupsQueue) {
    const auto server = zvtest::cupsServerFromEnv();
    ASSERT_TRUE(server.has_value()) << "the private CUPS daemon is missing: run scripts/test";
    bool listed = false;
    for (const QPrinterInfo& p : QPrinterInfo::availablePrinters())
        listed = listed || p.printerName() == u"rawq"_s;
    ASSERT_TRUE(listed) << "Qt does not list the private queue (CUPS_SERVER)";

    ASSERT_TRUE(load(kDrawForm));
    const QString marker = u"M"_s + QUuid::createUuid().toString(QUuid::Id128).left(12).toUpper();
    auto ds = goods(marker);
    const TPrintOutcome r = intf->Fill(*ds, lines, 2, u"rawq"_s);
    ASSERT_TRUE(r.ok) << r.error.toStdString();

    // Other tests print on the same queue: look for the PDF job that carries the marker.
    const QDir out(server->dir + u"/out"_s);
    QString found;
    QElapsedTimer timer;
    timer.start();
    while (found.isEmpty() && timer.elapsed() < 15000) {
        for (const QFileInfo& f : out.entryInfoList({u"rawq.bin.*"_s}, QDir::Files, QDir::Time)) {
            if (f.fileName().endsWith(u".part"_s) ||
                f.lastModified().secsTo(QDateTime::currentDateTime()) > 60)
                continue;
            QFile file(f.filePath());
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
    EXPECT_TRUE(Comparable(text).contains(Comparable(u"นมสดพาสเจอร์ไรส์"_s))) << text.toStdString();
}

} // namespace

// Bitmap printing: the page geometry, the footer, refusals, and a print to PDF read back.

#include "DialogRecorder.h"
#include "QtPrint.h"
#include "TempEnv.h"
#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "share/PrintBmp.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QTime>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

// Runs the action and returns the message of any zv::Exception it raises, or an empty string when
// it returns normally. Other exception types pass through to the test framework. An empty result
// is therefore how the tests below check that a print succeeded.
QString raisedBy(const std::function<void()>& action) {
    try {
        action();
    } catch (const zv::Exception& e) {
        return e.Message();
    }
    return {};
}

// A PDF printer that is the current printer for the life of the object.
class PdfPrinter {
public:
    // The printer is fully set up as an A4 PDF writer before it is made current, so code that
    // reads the current printer sees these settings from the start. SetCurrentPrinter hands back
    // the printer it replaces, and that pointer is kept for the destructor.
    explicit PdfPrinter(const QString& file, QPageLayout::Orientation orientation = QPageLayout::Portrait)
        : printer(QPrinter::HighResolution) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(orientation);
        previous = SetCurrentPrinter(&printer);
    }
    // Puts the earlier printer back when the object leaves scope. In the loop of the last test,
    // each pass therefore installs its own PDF printer and removes it again.
    ~PdfPrinter() { SetCurrentPrinter(previous); }
    QPrinter printer;
    // Not owned here; it is only handed back to SetCurrentPrinter.
    QPrinter* previous = nullptr;
};

// Reads a PDF back as text with pdftotext. With "-layout", the words of one printed line stay on
// one line, and "-" sends the text to standard output. If the tool does not finish within 20
// seconds, the expectation fails and whatever output was captured is returned.
QString pdfText(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(20000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Every expected value fits a 12% side margin and a picture 76% of the page wide, with its height
// scaled from the bitmap. For portrait: 4960·12/100 = 595.2 → 595; 4960·76/100 = 3769.6 → 3770;
// 3770·960/1920 = 1885. The title is centred: (4960 − 960)/2 = 2000. In the table, the title top
// is 3·textH, the picture top is 5·textH, and the footer top is pageH minus the last argument
// (7016 − 100 = 6916).
TEST(PrintBitmapLayout, PictureIs76PercentWideAndKeepsItsProportions) {
    const struct {
        const char* what;
        int pageW, pageH, textH, titleW, bmpW, bmpH;
        TBitmapPageLayout expected;
    } cases[] = {
        // A4 portrait at 600 dpi; a capture twice as wide as high.
        {"portrait 2:1",
         4960,
         7016,
         100,
         960,
         1920,
         960,
         {2000, 300, QRect(595, 500, 3770, 1885), 595, 6916}},
        // Landscape page.
        {"landscape 2:1",
         7016,
         4960,
         100,
         960,
         1920,
         960,
         {3028, 300, QRect(842, 500, 5332, 2666), 842, 4860}},
        // A picture larger than the page is scaled down, a small one up.
        {"larger", 4960, 7016, 100, 0, 20000, 30000, {2480, 300, QRect(595, 500, 3770, 5655), 595, 6916}},
        {"smaller", 4960, 7016, 100, 0, 10, 3, {2480, 300, QRect(595, 500, 3770, 1131), 595, 6916}},
        // A title wider than the page starts left of it.
        {"wide title", 1000, 1400, 20, 1301, 100, 50, {-150, 60, QRect(120, 100, 760, 380), 120, 1390}},
    };
    for (const auto& c : cases) {
        // The last argument is 10 only for the "wide title" case, which gives its footer top as
        // 1400 − 10 = 1390. Every other case uses 100.
        const TBitmapPageLayout l = BitmapPageLayout(c.pageW, c.pageH, c.textH, c.titleW, c.bmpW, c.bmpH,
                                                     c.what[0] == 'w' ? 10 : 100);
        EXPECT_EQ(l.TitleLeft, c.expected.TitleLeft) << c.what;
        EXPECT_EQ(l.TitleTop, c.expected.TitleTop) << c.what;
        EXPECT_EQ(l.Picture, c.expected.Picture) << c.what;
        EXPECT_EQ(l.FooterLeft, c.expected.FooterLeft) << c.what;
        EXPECT_EQ(l.FooterTop, c.expected.FooterTop) << c.what;
    }
    // Shows ZuvelMulDiv rounding to the nearest integer. An exact quotient passes through
    // unchanged, and a half rounds away from zero (0.5 → 1).
    EXPECT_EQ(ZuvelMulDiv(4960, 12, 100), 595) << "595.2";
    EXPECT_EQ(ZuvelMulDiv(7016, 76, 100), 5332) << "5332.16";
    EXPECT_EQ(ZuvelMulDiv(12, 600, 72), 100);
    EXPECT_EQ(ZuvelMulDiv(1, 1, 2), 1) << "halves away from zero";
}

// With ZUVEL_THAI_CALENDAR set to 0, the fixed clock prints as month/day/two-digit year, then two
// spaces, then hours and minutes. The 30 seconds are dropped. The clock is reset at the end so
// later tests read real time again.
TEST(PrintBitmapLayout, FooterShowsMonthDayYearAndTime) {
    zvtest::TempEnv env;
    env.setEnv("ZUVEL_THAI_CALENDAR", QStringLiteral("0"));
    zv::setClock(
        std::make_shared<zv::FixedClock>(zv::fromQDateTime(QDateTime(QDate(2024, 7, 3), QTime(14, 5, 30)))));
    EXPECT_EQ(TPrintBitmap::FooterText(), QStringLiteral("7/3/24  14:05"));
    zv::setClock(nullptr);
}

// A PDF printer is made current so that the refusals cannot come from a missing printer. A missing
// file and a zero-byte file both give the same "not found" message with the path appended. A file
// that starts with "BM" but holds no picture is refused as invalid. Because no PDF was written,
// each refusal happens before a print job begins.
TEST(PrintBitmap, RefusesMissingEmptyAndUnreadableFiles) {
    zvtest::TempEnv env;
    PdfPrinter pdf(env.path(QStringLiteral("out.pdf")));
    TPrintBitmap printer;
    const QString missing = env.path(QStringLiteral("none.bmp"));
    EXPECT_EQ(raisedBy([&] { printer.PrintBmpFile(missing, QStringLiteral("t")); }),
              QStringLiteral("ไม่พบแฟ้ม ") + missing);
    const QString empty = env.writeFile(QStringLiteral("empty.bmp"), QByteArray());
    EXPECT_EQ(raisedBy([&] { printer.PrintBmpFile(empty, QStringLiteral("t")); }),
              QStringLiteral("ไม่พบแฟ้ม ") + empty);
    const QString garbage = env.writeFile(QStringLiteral("garbage.bmp"), "BM this is no picture");
    EXPECT_EQ(raisedBy([&] { printer.PrintBmpFile(garbage, QStringLiteral("t")); }),
              QStringLiteral("Bitmap image is not valid"));
    EXPECT_FALSE(QFile::exists(env.path(QStringLiteral("out.pdf")))) << "no job was started";
}

// A valid bitmap is saved first, so that the only failure left is opening the PDF under a path
// whose parent is a regular file.
TEST(PrintBitmap, AJobThatCannotStartIsReported) {
    zvtest::TempEnv env;
    // The output's parent folder is a regular file.
    env.writeFile(QStringLiteral("file"), "x");
    PdfPrinter pdf(env.path(QStringLiteral("file/out.pdf")));
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString bmp = env.path(QStringLiteral("shot.bmp"));
    ASSERT_TRUE(image.save(bmp, "BMP"));
    TPrintBitmap printer;
    EXPECT_EQ(raisedBy([&] { printer.PrintBmpFile(bmp, QStringLiteral("t")); }),
              QStringLiteral("Printer selected is not valid"));
}

// Prints a 200×100 blue bitmap in both orientations and reads each PDF back. The footer check
// accepts one or two spaces because pdftotext may collapse the gap. "pdfimages -list" shows the
// embedded image's width and height columns, so "200   100" means the bitmap was placed at its own
// pixel size rather than resampled.
TEST(PrintBitmap, PrintsTitlePictureAndFooterToPdf) {
    zvtest::TempEnv env;
    env.setEnv("ZUVEL_THAI_CALENDAR", QStringLiteral("0"));
    zv::setClock(
        std::make_shared<zv::FixedClock>(zv::fromQDateTime(QDateTime(QDate(2024, 7, 3), QTime(14, 5)))));
    for (const auto orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
        const QString out = env.path(orientation == QPageLayout::Portrait ? QStringLiteral("portrait.pdf")
                                                                          : QStringLiteral("landscape.pdf"));
        PdfPrinter pdf(out, orientation);
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::blue);
        // The same bitmap path is rewritten on each pass, while each orientation gets its own PDF
        // name.
        const QString bmp = env.path(QStringLiteral("shot.bmp"));
        ASSERT_TRUE(image.save(bmp, "BMP"));
        TPrintBitmap printer;
        ASSERT_EQ(raisedBy([&] { printer.PrintBmpFile(bmp, QStringLiteral("fmScreenDump")); }), QString());
        ASSERT_TRUE(QFile::exists(out));
        const QString text = pdfText(out);
        EXPECT_TRUE(text.contains(QStringLiteral("fmScreenDump"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("7/3/24  14:05")) ||
                    text.contains(QStringLiteral("7/3/24 14:05")))
            << text.toStdString();
        QProcess images;
        images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), out});
        ASSERT_TRUE(images.waitForFinished(20000));
        EXPECT_TRUE(QString::fromUtf8(images.readAllStandardOutput()).contains(QStringLiteral("200   100")))
            << "the picture at its own size";
    }
    zv::setClock(nullptr);
}

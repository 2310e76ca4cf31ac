/*
 * Prints one image file on a single page. It checks and loads the file, converts it to 24-bit RGB,
 * opens a painter on the current printer, and draws a centred title, the scaled picture and a
 * time-stamped footer. All positions come from BitmapPageLayout, which works on plain numbers.
 * Font sizes follow the device's vertical resolution. The printer is process-wide state:
 * CurrentPrinter returns the one installed by SetCurrentPrinter, or a high-resolution default
 * built on first use.
 */
#include "share/PrintBmp.h"

#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "share/ZShConst.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>
#include <QPrinter>
#include <cmath>
#include <cstdint>
#include <memory>

namespace {

// The installed printer, not owned here; null selects the static default in CurrentPrinter.
QPrinter* g_printer = nullptr;

QFont arial(const QPaintDevice& device, int points) {
    QFont font(QStringLiteral("Arial"));
    // Pixel size is points × the device's vertical dpi / 72, so 12 points at 1200 dpi gives 200
    // pixels. It is kept at 1 or more, so a low dpi still yields a drawable font.
    font.setPixelSize(std::max(1, ZuvelMulDiv(points, device.logicalDpiY(), 72)));
    return font;
}

int pageWidthOf(const QPainter& canvas) {
    return canvas.device()->width();
}

} // namespace

// A zero divisor returns -1 instead of dividing. The product is formed in 64 bits, so a × b cannot
// overflow before the division.
int ZuvelMulDiv(int a, int b, int c) {
    if (c == 0)
        return -1;
    // Halves round away from zero.
    return static_cast<int>(std::llround(static_cast<double>(static_cast<std::int64_t>(a) * b) / c));
}

TBitmapPageLayout BitmapPageLayout(int pageWidth, int pageHeight, int textHeight, int titleWidth,
                                   int bitmapWidth, int bitmapHeight, int footerTextHeight) {
    TBitmapPageLayout l;
    // Worked example: a page 4800 wide, text 100 high, a title 1000 wide and a 640×480 bitmap give
    // the title at (1900, 300). The picture starts at left 576 and top 500, is 3648 wide, and is
    // 480 × 3648 / 640 = 2736 high.
    l.TitleLeft = (pageWidth - titleWidth) / 2;
    l.TitleTop = 3 * textHeight;
    const int left = ZuvelMulDiv(pageWidth, 12, 100);
    const int width = ZuvelMulDiv(pageWidth, 76, 100);
    // A zero-width bitmap gives a zero-height picture rather than a division by zero; the 64-bit
    // product keeps large bitmaps from overflowing.
    const int height =
        bitmapWidth > 0 ? static_cast<int>(static_cast<std::int64_t>(bitmapHeight) * width / bitmapWidth) : 0;
    l.Picture = QRect(left, 5 * textHeight, width, height);
    l.FooterLeft = left;
    l.FooterTop = pageHeight - footerTextHeight;
    return l;
}

QPrinter& CurrentPrinter() {
    if (g_printer)
        return *g_printer;
    // Built only when nothing is installed, on the first such call, and kept for the rest of the
    // program.
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

QPrinter* SetCurrentPrinter(QPrinter* printer) {
    // Returns the printer installed before, possibly null, so the caller can put it back later.
    std::swap(g_printer, printer);
    return printer;
}

int TPrintBitmap::CenterText(QPainter& canvas, const QString& text) const {
    // Halving truncates; text wider than the page gives a negative position.
    return (pageWidthOf(canvas) - canvas.fontMetrics().horizontalAdvance(text)) / 2;
}

void TPrintBitmap::PrintBitmap(QPainter& canvas, const QRect& rect, const QImage& bitmap) {
    canvas.drawImage(rect, bitmap, bitmap.rect());
}

QString TPrintBitmap::FooterText() {
    return zv::FormatDateTime(QStringLiteral("m/d/yy  h:nn"), zv::Now());
}

void TPrintBitmap::PrintFooterTimeStamp(QPainter& canvas, int left) {
    canvas.setFont(arial(*canvas.device(), 8));
    canvas.setBackground(Qt::white);
    const int top = canvas.device()->height() - canvas.fontMetrics().height();
    // The baseline is the line's top plus the ascent, so the footer's top edge sits one full line
    // height above the device's bottom.
    canvas.drawText(QPoint(left, top + canvas.fontMetrics().ascent()), FooterText());
}

void TPrintBitmap::PrintBmpFile(const QString& fileName, const QString& title) {
    const QFileInfo info(fileName);
    if (!info.isFile() || info.size() == 0)
        throw zv::Exception(zv::Format(rstrEFileNotFound, {fileName}));
    QImageReader reader(fileName);
    QImage bitmap = reader.read();
    if (bitmap.isNull() || bitmap.width() <= 0)
        throw zv::Exception(QStringLiteral("Bitmap image is not valid"));
    // Every image is brought to 24-bit RGB before drawing; a result in any other format counts as
    // an invalid image.
    bitmap = bitmap.convertToFormat(QImage::Format_RGB888);
    if (bitmap.format() != QImage::Format_RGB888)
        throw zv::Exception(QStringLiteral("Bitmap image is not valid"));

    QPrinter& printer = CurrentPrinter();
    // The job takes the title as its document name, set before begin starts the job.
    printer.setDocName(title);
    QPainter canvas;
    if (!canvas.begin(&printer))
        throw zv::Exception(QStringLiteral("Printer selected is not valid"));
    canvas.setFont(arial(printer, 12));
    const int h = canvas.fontMetrics().height();
    // The footer's height is measured with separate 8-point metrics on the printer, because the
    // painter still carries the 12-point title font.
    const QFontMetrics footer(arial(printer, 8), &printer);
    const TBitmapPageLayout l =
        BitmapPageLayout(printer.width(), printer.height(), h, canvas.fontMetrics().horizontalAdvance(title),
                         bitmap.width(), bitmap.height(), footer.height());
    canvas.setPen(Qt::black);
    canvas.drawText(QPoint(l.TitleLeft, l.TitleTop + canvas.fontMetrics().ascent()), title);
    PrintBitmap(canvas, l.Picture, bitmap);
    PrintFooterTimeStamp(canvas, l.FooterLeft);
    // Ending the painter completes the job; if that fails, the printer job is aborted before the
    // error is raised.
    if (!canvas.end()) {
        printer.abort();
        throw zv::Exception(QStringLiteral("Printing failed"));
    }
}

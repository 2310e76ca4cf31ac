#pragma once
// TPrintBitmap: prints a bitmap file on one page of the current printer: a centred title, the
// picture 76 % of the page wide keeping its proportions, and a date-and-time footer.

#include <QImage>
#include <QRect>
#include <QString>

class QPainter;
class QPrinter;

// Where a page's parts go, in printer device units from the page's top-left corner.
struct TBitmapPageLayout {
    int TitleLeft = 0;
    int TitleTop = 0;
    QRect Picture;
    int FooterLeft = 0;
    int FooterTop = 0;
};

// (a × b) / c rounded to the nearest integer, as the system's multiply-divide did.
int ZuvelMulDiv(int a, int b, int c);
// The title at (page width − title width) / 2 (cut towards zero) and 3 text lines down; the
// picture from 12 % of the page width, 76 % wide, 5 text lines down, its height the bitmap's
// height × that width / the bitmap's width; the footer at the picture's left, one footer line
// above the page's bottom.
TBitmapPageLayout BitmapPageLayout(int pageWidth, int pageHeight, int textHeight, int titleWidth,
                                   int bitmapWidth, int bitmapHeight, int footerTextHeight);

// The printer print jobs go to (the system's default printer unless replaced).
QPrinter& CurrentPrinter();
// Installs a printer (not owned; nullptr: the default) and returns the one it replaces.
QPrinter* SetCurrentPrinter(QPrinter* printer);

class TPrintBitmap {
public:
    // Prints the file on one page. A missing or empty file raises the shared "file not found"
    // text; a file that is no readable image raises "Bitmap image is not valid"; a job that
    // cannot start or finish is aborted and raises "Printer selected is not valid" / "Printing
    // failed".
    void PrintBmpFile(const QString& fileName, const QString& title);
    // Draws the bitmap stretched into the rectangle.
    void PrintBitmap(QPainter& canvas, const QRect& rect, const QImage& bitmap);
    // The left position of the text centred on the page in the painter's current font.
    int CenterText(QPainter& canvas, const QString& text) const;
    // The current date and time "m/d/yy  h:nn" at the bottom of the page from the left position.
    void PrintFooterTimeStamp(QPainter& canvas, int left);
    // The footer's text for the clock's current time.
    static QString FooterText();
};

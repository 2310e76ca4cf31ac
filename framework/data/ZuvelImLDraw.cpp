// The pictures of the shared image list, drawn on a 16-unit grid and scaled to the asked size.

#include "framework/data/ZuvelImL.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

// Colours shared by the pictures below; a few fills, such as the magnifier glass, the calculator
// display and the clipboard, use their own values.
const QColor kInk(40, 40, 40);
const QColor kPaper(255, 255, 255);
const QColor kBlue(30, 100, 200);
const QColor kGreen(30, 150, 60);
const QColor kRed(200, 40, 40);
const QColor kYellow(240, 200, 60);
const QColor kGrey(150, 150, 150);

// Round caps and joins keep the ends and corners of short strokes soft once the 16-unit drawing is
// scaled and antialiased.
QPen pen(const QColor& c, qreal w = 1.0) {
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void page(QPainter& p, const QRectF& r) {
    p.setPen(pen(kInk));
    p.setBrush(kPaper);
    p.drawRect(r);
    p.setPen(pen(kGrey));
    for (qreal y = r.top() + 3; y < r.bottom() - 1; y += 2.5)
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
}

// Block arrow of seven points: the tip at x 8 on one edge, a head 12 units wide (x 2 to 14) at y
// 8, and a shaft from x 5.5 to 10.5. The down arrow mirrors the up one from top to bottom.
void arrow(QPainter& p, bool up, const QColor& c) {
    p.setPen(pen(c.darker(130)));
    p.setBrush(c);
    QPolygonF head;
    if (up)
        head << QPointF(8, 1.5) << QPointF(14, 8) << QPointF(10.5, 8) << QPointF(10.5, 14.5)
             << QPointF(5.5, 14.5) << QPointF(5.5, 8) << QPointF(2, 8);
    else
        head << QPointF(8, 14.5) << QPointF(14, 8) << QPointF(10.5, 8) << QPointF(10.5, 1.5)
             << QPointF(5.5, 1.5) << QPointF(5.5, 8) << QPointF(2, 8);
    p.drawPolygon(head);
}

// Plus sign with arms of length r each way from (cx, cy), drawn with a 2.2-unit stroke; lines have
// no fill, so the current brush plays no part.
void plus(QPainter& p, const QColor& c, qreal cx, qreal cy, qreal r) {
    p.setPen(pen(c, 2.2));
    p.drawLine(QPointF(cx - r, cy), QPointF(cx + r, cy));
    p.drawLine(QPointF(cx, cy - r), QPointF(cx, cy + r));
}

// Diagonal cross reaching r units from the centre on both axes; the Cancel picture passes a
// thicker 2.8 stroke.
void cross(QPainter& p, const QColor& c, qreal cx, qreal cy, qreal r, qreal w = 2.2) {
    p.setPen(pen(c, w));
    p.drawLine(QPointF(cx - r, cy - r), QPointF(cx + r, cy + r));
    p.drawLine(QPointF(cx - r, cy + r), QPointF(cx + r, cy - r));
}

// Paper tray on top, a grey body with a green status dot, and an output sheet drawn last so that
// it covers the lower edge of the body.
void printer(QPainter& p) {
    p.setPen(pen(kInk));
    p.setBrush(kPaper);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setBrush(kGrey.lighter(130));
    p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1, 1);
    p.setBrush(kPaper);
    p.drawRect(QRectF(4.5, 10.5, 7, 4));
    p.setPen(pen(kGreen, 1.5));
    p.drawPoint(QPointF(12.5, 8.5));
}

// The disc and the "?" share the 13-unit square at (1.5, 1.5), so the bold glyph is centred in the
// disc. Its 11-pixel size is in drawing units and scales with the painter.
void questionMark(QPainter& p, const QColor& c) {
    p.setPen(pen(c.darker(120)));
    p.setBrush(c);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    QFont f;
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(1.5, 1.5, 13, 13), Qt::AlignCenter, QStringLiteral("?"));
}

// Each case draws one picture in 16×16 units. The cases are exactly the positions in
// ZuvelImage::Used; any other index draws nothing and leaves the transparent pixmap of
// ZuvelDrawImage empty.
void drawImage(QPainter& p, int index) {
    using namespace ZuvelImage;
    switch (index) {
    case FindFile: { // open folder
        p.setPen(pen(kInk));
        p.setBrush(kYellow.darker(115));
        // The darker back of the folder is drawn first, so the lighter front flap, slanted from x
        // 3.5 to 15 at its top, overlaps it.
        p.drawPolygon(QPolygonF() << QPointF(1.5, 3.5) << QPointF(6, 3.5) << QPointF(7.5, 5)
                                  << QPointF(13.5, 5) << QPointF(13.5, 13.5) << QPointF(1.5, 13.5));
        p.setBrush(kYellow);
        p.drawPolygon(QPolygonF() << QPointF(3.5, 7.5) << QPointF(15, 7.5) << QPointF(13.5, 13.5)
                                  << QPointF(1.5, 13.5));
        break;
    }
    case Ok: // check mark
        p.setPen(pen(kGreen, 2.6));
        // A single polyline gives the check one rounded join at (6.5, 12.5) rather than two
        // separate strokes.
        p.drawPolyline(QPolygonF() << QPointF(2.5, 8.5) << QPointF(6.5, 12.5) << QPointF(13.5, 3.5));
        break;
    case RecordEdit: { // pencil over a page
        page(p, QRectF(1.5, 1.5, 9, 12));
        p.setPen(pen(kInk));
        p.setBrush(kYellow);
        // The pencil is drawn after the page, so it lies over the page's right edge; its tip
        // points down-left at (5.5, 14).
        p.drawPolygon(QPolygonF() << QPointF(13, 4) << QPointF(15, 6) << QPointF(8, 13) << QPointF(5.5, 14)
                                  << QPointF(6.5, 11.5));
        break;
    }
    case RecordNew: // page with a green plus
        page(p, QRectF(1.5, 1.5, 9, 12));
        // The plus is centred at (11.5, 11.5), over the page's lower-right corner; with r 3.5 it
        // reaches x 15.
        plus(p, kGreen, 11.5, 11.5, 3.5);
        break;
    case RecordDelete: // page with a red cross
        page(p, QRectF(1.5, 1.5, 9, 12));
        cross(p, kRed, 11.5, 11.5, 3);
        break;
    case FindNow: // magnifier
        p.setPen(pen(kInk, 1.6));
        p.setBrush(QColor(200, 230, 255));
        // Glass of diameter 9 centred at (6, 6); the 3-unit handle begins at (9.5, 9.5), where the
        // thick rim outline meets the diagonal.
        p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
        p.setPen(pen(kInk, 3));
        p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
        break;
    case MoveUp:
        arrow(p, true, kBlue);
        break;
    case MoveDown:
        arrow(p, false, kBlue);
        break;
    case Calculator: {
        p.setPen(pen(kInk));
        p.setBrush(kGrey.lighter(140));
        p.drawRoundedRect(QRectF(2.5, 0.5, 11, 15), 1.5, 1.5);
        p.setBrush(QColor(190, 220, 190));
        p.drawRect(QRectF(4, 2, 8, 3));
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        // 3×3 keypad of keys 2 units wide on a 3-unit pitch from x 4, and rows 2.7 apart from y 7.
        // The last row ends at 7 + 2·2.7 + 1.7 = 14.1, inside the body's bottom at 15.5.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                p.drawRect(QRectF(4 + c * 3, 7 + r * 2.7, 2, 1.7));
        break;
    }
    case Calendar: {
        p.setPen(pen(kInk));
        p.setBrush(kPaper);
        p.drawRect(QRectF(1.5, 2.5, 13, 12));
        p.setBrush(kRed);
        // The red header is drawn after the white page, over its top 3 units.
        p.drawRect(QRectF(1.5, 2.5, 13, 3));
        p.setPen(Qt::NoPen);
        p.setBrush(kGrey);
        // 4 columns by 3 rows of grey day cells from (3, 7). The last column ends at 3 + 9 + 2 =
        // 14, inside the page edge at 14.5, and the last row ends at 13.5.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                p.drawRect(QRectF(3 + c * 3, 7 + r * 2.5, 2, 1.5));
        break;
    }
    case Cancel: // red cross
        cross(p, kRed, 8, 8, 5, 2.8);
        break;
    case AddLookup: // green plus in a box
        p.setPen(pen(kInk));
        p.setBrush(kPaper);
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
        plus(p, kGreen, 8, 8, 4);
        break;
    case Help:
        questionMark(p, kBlue);
        break;
    case Print:
        printer(p);
        break;
    case PrintSetup: { // printer with a small gear
        printer(p);
        p.setPen(pen(kInk));
        p.setBrush(kYellow);
        // The gear is drawn after the printer, so it lies over the lower-right of the body and the
        // output sheet.
        p.drawEllipse(QRectF(9, 9, 6.5, 6.5));
        p.setBrush(kPaper);
        p.drawEllipse(QRectF(11, 11, 2.5, 2.5));
        break;
    }
    case Refresh: { // two arrows in a circle
        p.setPen(pen(kGreen, 2));
        p.setBrush(Qt::NoBrush);
        // Qt arc angles are in sixteenths of a degree, counter-clockwise from 3 o'clock. The arcs
        // span 30° to 180° and 210° to 360°, leaving two 30° gaps for the arrow heads.
        p.drawArc(QRectF(2.5, 2.5, 11, 11), 30 * 16, 150 * 16);
        p.drawArc(QRectF(2.5, 2.5, 11, 11), 210 * 16, 150 * 16);
        p.setPen(pen(kGreen));
        p.setBrush(kGreen);
        // The two heads sit at the upper right and the lower left, at the ends of the arcs next to
        // the gaps.
        p.drawPolygon(QPolygonF() << QPointF(13.5, 1.5) << QPointF(14.5, 6.5) << QPointF(9.5, 5.5));
        p.drawPolygon(QPolygonF() << QPointF(2.5, 14.5) << QPointF(1.5, 9.5) << QPointF(6.5, 10.5));
        break;
    }
    case ThaiEnglish: { // ก and A side by side
        QFont f;
        f.setPixelSize(10);
        f.setBold(true);
        p.setFont(f);
        p.setPen(kBlue);
        // U+0E01 is the first Thai consonant. The two text boxes overlap by 2 units (0 to 9 and 7
        // to 16), so both glyphs fit in the 16-unit width.
        p.drawText(QRectF(0, 0, 9, 11), Qt::AlignCenter, QString(QChar(0x0E01)));
        p.setPen(kRed);
        p.drawText(QRectF(7, 5, 9, 11), Qt::AlignCenter, QStringLiteral("A"));
        break;
    }
    case HelpTopics: { // closed book
        p.setPen(pen(kInk));
        p.setBrush(kBlue);
        p.drawRect(QRectF(2.5, 1.5, 10, 13));
        p.setBrush(kPaper);
        p.drawRect(QRectF(12.5, 2.5, 1.5, 11));
        p.setPen(pen(kYellow, 1.4));
        p.drawLine(QPointF(5, 5), QPointF(10, 5));
        break;
    }
    case Copy: // two pages
        // The second page is drawn last, so it covers the lower right of the first.
        page(p, QRectF(1.5, 1.5, 8, 10));
        page(p, QRectF(6.5, 4.5, 8, 10));
        break;
    case Cut: { // scissors
        p.setPen(pen(kInk, 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(1.5, 10, 4.5, 4.5));
        p.drawEllipse(QRectF(10, 10, 4.5, 4.5));
        p.setPen(pen(kGrey.darker(130), 1.6));
        // The blades mirror each other about x 8 and cross near (8, 6.6), above the finger rings
        // drawn first.
        p.drawLine(QPointF(5, 11), QPointF(11.5, 1.5));
        p.drawLine(QPointF(11, 11), QPointF(4.5, 1.5));
        break;
    }
    case EditDelete: // a cross over a text line
        p.setPen(pen(kGrey, 2));
        p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        // The red cross is drawn after the grey line, so it lies on top of the line at the centre.
        cross(p, kRed, 8, 8, 4.5);
        break;
    case Paste: { // clipboard with a page
        p.setPen(pen(kInk));
        p.setBrush(QColor(190, 140, 80));
        p.drawRoundedRect(QRectF(1.5, 2.5, 10, 12), 1, 1);
        p.setBrush(kGrey);
        // The grey clip straddles the board's top edge (y 1 to 4 across the edge at 2.5); the page
        // drawn last covers the board's lower right.
        p.drawRect(QRectF(4, 1, 5, 3));
        page(p, QRectF(7.5, 6.5, 7, 8));
        break;
    }
    case Undo: { // curved arrow to the left
        QPainterPath path;
        path.moveTo(5, 6);
        // The curve runs from (5, 6) over the top and ends at (12, 13). The head is drawn
        // afterwards with its tip at (1.5, 6.5), so it covers the start of the curve.
        path.cubicTo(10, 2, 16, 6, 12, 13);
        p.setPen(pen(kBlue, 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.setPen(pen(kBlue));
        p.setBrush(kBlue);
        p.drawPolygon(QPolygonF() << QPointF(1.5, 6.5) << QPointF(7, 2.5) << QPointF(7, 9.5));
        break;
    }
    case Email: // envelope
        p.setPen(pen(kInk));
        p.setBrush(kPaper);
        p.drawRect(QRectF(1.5, 3.5, 13, 9));
        // The flap is an open polyline from corner to corner, meeting at (8, 9), so it gets no
        // fill.
        p.drawPolyline(QPolygonF() << QPointF(1.5, 3.5) << QPointF(8, 9) << QPointF(14.5, 3.5));
        break;
    case Screencam: { // film camera
        p.setPen(pen(kInk));
        p.setBrush(kGrey.darker(110));
        p.drawRoundedRect(QRectF(1.5, 5.5, 9, 7), 1, 1);
        // The lens is a trapezoid on the body's right side, narrow where it meets the body (y 8 to
        // 10) and wide at the front (y 5.5 to 12.5).
        p.drawPolygon(QPolygonF() << QPointF(10.5, 8) << QPointF(14.5, 5.5) << QPointF(14.5, 12.5)
                                  << QPointF(10.5, 10));
        p.setBrush(kPaper);
        // Two film reels sit above the body, and the red recording dot sits on the body's upper
        // left.
        p.drawEllipse(QRectF(2, 1, 4, 4));
        p.drawEllipse(QRectF(6, 1, 4, 4));
        p.setPen(pen(kRed, 1.6));
        p.drawPoint(QPointF(3.5, 7.5));
        break;
    }
    default:
        break;
    }
}

} // namespace

QPixmap ZuvelDrawImage(int index, int size) {
    // The painter is scaled by size/16, so the 16-unit coordinates fill the pixmap. For size 32
    // the factor is 2, and pen widths and text double too.
    QPixmap out(size, size);
    // The pixmap is filled with transparency first, so an index with no picture yields an empty
    // transparent pixmap.
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(size / 16.0, size / 16.0);
    drawImage(p, index);
    return out;
}

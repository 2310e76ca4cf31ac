// The shared image list: a picture at every position the forms and actions use, and glyphs on
// the button face without touching the list's own background colour.

#include "framework/data/ZuvelImL.h"

#include "QtPrint.h"
#include <QApplication>
#include <QImage>
#include <QPalette>

#include <gtest/gtest.h>
#include <set>

namespace {

bool hasInk(const QPixmap& pixmap) {
    const QImage img = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 0)
                return true;
    return false;
}

} // namespace

TEST(ZuvelImageList, HoldsADistinctPictureAtEveryUsedPosition) {
    TZuvelImageList list;
    EXPECT_EQ(list.Count(), ZuvelImage::Count);
    EXPECT_EQ(list.Width(), 16);
    EXPECT_EQ(list.Height(), 16);
    std::set<QByteArray> seen;
    for (int index : ZuvelImage::Used) {
        ASSERT_LT(index, list.Count());
        const QPixmap bmp = list.GetBitmap(index);
        EXPECT_EQ(bmp.size(), QSize(16, 16)) << "image " << index;
        EXPECT_TRUE(hasInk(bmp)) << "image " << index << " is empty";
        const QImage img = bmp.toImage().convertToFormat(QImage::Format_ARGB32);
        const QByteArray bytes(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes());
        EXPECT_TRUE(seen.insert(bytes).second) << "image " << index << " repeats another";
        EXPECT_FALSE(list.GetIcon(index).isNull()) << "image " << index;
    }
}

TEST(ZuvelImageList, PositionsOutsideTheListGiveNothing) {
    TZuvelImageList list;
    for (int index : {-1, ZuvelImage::Count}) {
        EXPECT_TRUE(list.GetBitmap(index).isNull()) << index;
        QPixmap glyph(4, 4);
        glyph.fill(Qt::green);
        EXPECT_FALSE(list.GetGlyph(index, glyph)) << index;
        EXPECT_EQ(glyph.size(), QSize(4, 4)) << "the bitmap stays as it was";
    }
}

TEST(ZuvelImageList, GlyphIsDrawnOnTheButtonFaceAndKeepsTheBackgroundColour) {
    struct Case {
        QColor background;
    };
    const Case cases[] = {{QColor()}, {QColor(Qt::red)}, {QColor(10, 20, 30)}};
    const QColor face = QApplication::palette().color(QPalette::Active, QPalette::Button);
    for (const Case& c : cases) {
        TZuvelImageList list;
        list.SetBkColor(c.background);
        QPixmap glyph;
        ASSERT_TRUE(list.GetGlyph(ZuvelImage::Ok, glyph));
        EXPECT_EQ(list.BkColor(), c.background);
        // The corner of the check mark is empty: it shows the face colour.
        EXPECT_EQ(glyph.toImage().pixelColor(0, 0), face);
        // The list's own drawing still uses its own background.
        const QColor corner = list.GetBitmap(ZuvelImage::Ok).toImage().pixelColor(0, 0);
        if (c.background.isValid())
            EXPECT_EQ(corner.rgb(), c.background.rgb());
        else
            EXPECT_EQ(corner.alpha(), 0);
    }
}

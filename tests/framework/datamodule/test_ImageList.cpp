// The shared image list: a picture at every position the forms and actions use, and glyphs on
// the button face without touching the list's own background colour.

#include "framework/data/ZuvelImL.h"

#include "QtPrint.h"
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace {

// Returns true at the first pixel with non-zero alpha, so a fully transparent pixmap counts as
// empty. The conversion to ARGB32 lets qAlpha read every source format the same way.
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
    // The list holds exactly ZuvelImage::Count images of 16 by 16 pixels.
    EXPECT_EQ(list.Count(), ZuvelImage::Count);
    EXPECT_EQ(list.Width(), 16);
    EXPECT_EQ(list.Height(), 16);
    std::set<QByteArray> seen;
    // Only the positions listed in ZuvelImage::Used are checked for content.
    for (int index : ZuvelImage::Used) {
        ASSERT_LT(index, list.Count());
        const QPixmap bmp = list.GetBitmap(index);
        EXPECT_EQ(bmp.size(), QSize(16, 16)) << "image " << index;
        EXPECT_TRUE(hasInk(bmp)) << "image " << index << " is empty";
        const QImage img = bmp.toImage().convertToFormat(QImage::Format_ARGB32);
        // The raw ARGB32 bytes serve as the key, so two images count as equal only when every
        // pixel matches.
        const QByteArray bytes(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes());
        // insert returns false in second when the same bytes were seen before.
        EXPECT_TRUE(seen.insert(bytes).second) << "image " << index << " repeats another";
        EXPECT_FALSE(list.GetIcon(index).isNull()) << "image " << index;
    }
}

TEST(ZuvelImageList, PositionsOutsideTheListGiveNothing) {
    TZuvelImageList list;
    // -1 and Count lie one step outside each end of the valid range 0 to Count-1.
    for (int index : {-1, ZuvelImage::Count}) {
        EXPECT_TRUE(list.GetBitmap(index).isNull()) << index;
        // A 4 by 4 green pixmap, so any change made by a failed GetGlyph would show in its size.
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
    // An invalid colour stands for no background, next to two solid colours.
    const Case cases[] = {{QColor()}, {QColor(Qt::red)}, {QColor(10, 20, 30)}};
    // The expected glyph corner is the active Button colour of the application palette.
    const QColor face = QApplication::palette().color(QPalette::Active, QPalette::Button);
    for (const Case& c : cases) {
        TZuvelImageList list;
        list.SetBkColor(c.background);
        QPixmap glyph;
        ASSERT_TRUE(list.GetGlyph(ZuvelImage::Ok, glyph));
        // GetGlyph leaves the list's background colour unchanged.
        EXPECT_EQ(list.BkColor(), c.background);
        // The corner of the check mark is empty: it shows the face colour.
        EXPECT_EQ(glyph.toImage().pixelColor(0, 0), face);
        // The list's own drawing still uses its own background.
        const QColor corner = list.GetBitmap(ZuvelImage::Ok).toImage().pixelColor(0, 0);
        // With no valid background the bitmap corner is transparent. Otherwise it carries the
        // background colour, compared through rgb().
        if (c.background.isValid())
            EXPECT_EQ(corner.rgb(), c.background.rgb());
        else
            EXPECT_EQ(corner.alpha(), 0);
    }
}

TEST(ZuvelImageList, EveryWayInGivesThePictureOfItsFile) {
    // Each picture is read when first asked for; whichever call asks first, the result is the
    // resource file's picture, and an image added after the others takes the next position.
    const auto bytesOf = [](const QPixmap& pixmap) {
        // Pictures are compared through their raw ARGB32 bytes.
        const QImage img = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        return QByteArray(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes());
    };
    // Draws a picture onto a transparent 16 by 16 pixmap, the form GetBitmap and GetIcon are
    // expected to match.
    const auto onClear = [](const QPixmap& picture) {
        QPixmap out(16, 16);
        out.fill(Qt::transparent);
        QPainter p(&out);
        p.drawPixmap(0, 0, picture);
        return out;
    };
    enum class First { Bitmap, Icon, Glyph };
    // Each access order runs on a fresh list, so nothing read in an earlier pass is reused.
    for (const First first : {First::Bitmap, First::Icon, First::Glyph}) {
        TZuvelImageList list;
        QPixmap added(16, 16);
        added.fill(Qt::blue);
        // An image added to a fresh list takes position Count, right after the built-in ones.
        ASSERT_EQ(list.Add(added), ZuvelImage::Count);
        for (int index : ZuvelImage::Used) {
            SCOPED_TRACE(testing::Message()
                         << "image " << index << " first asked " << static_cast<int>(first));
            QPixmap glyph;
            // For Icon and Glyph the first access is the call here. For Bitmap it is the GetBitmap
            // call below.
            if (first == First::Icon) {
                EXPECT_FALSE(list.GetIcon(index).isNull());
            } else if (first == First::Glyph) {
                EXPECT_TRUE(list.GetGlyph(index, glyph));
            }
            const QPixmap file(
                QStringLiteral(":/framework/icons/%1.png").arg(index, 2, 10, QLatin1Char('0')));
            ASSERT_FALSE(file.isNull());
            EXPECT_EQ(bytesOf(list.GetBitmap(index)), bytesOf(onClear(file)));
            EXPECT_EQ(bytesOf(list.GetIcon(index).pixmap(16, 16)), bytesOf(onClear(file)));
        }
        // The added blue image still reads back at position Count after every built-in picture has
        // been loaded.
        EXPECT_EQ(bytesOf(list.GetBitmap(ZuvelImage::Count)), bytesOf(onClear(added)));
    }
}

TEST(ZuvelImageList, IconsDrawAsIconsOfTheFilesAndOutliveTheList) {
    // An icon reads its picture when first drawn, also after the list that handed it out is gone;
    // in every size and mode it draws as an icon made from the file's picture.
    const auto bytesOf = [](const QPixmap& pixmap) {
        const QImage img = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        return QByteArray(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes());
    };
    std::vector<std::pair<int, QIcon>> icons;
    {
        TZuvelImageList list;
        for (int index : ZuvelImage::Used)
            icons.emplace_back(index, list.GetIcon(index));
    }
    // The sizes include the native size, a smaller, a larger and a non-square one.
    const QSize sizes[] = {{16, 16}, {8, 8}, {32, 32}, {16, 24}};
    const QIcon::Mode modes[] = {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected};
    for (const auto& [index, icon] : icons) {
        const QIcon fromFile(
            QPixmap(QStringLiteral(":/framework/icons/%1.png").arg(index, 2, 10, QLatin1Char('0'))));
        ASSERT_FALSE(fromFile.isNull());
        EXPECT_FALSE(icon.isNull()) << "image " << index;
        for (const QSize& size : sizes) {
            EXPECT_EQ(icon.actualSize(size), fromFile.actualSize(size)) << "image " << index;
            for (QIcon::Mode mode : modes) {
                SCOPED_TRACE(testing::Message() << "image " << index << " size " << size.width() << "x"
                                                << size.height() << " mode " << static_cast<int>(mode));
                EXPECT_EQ(bytesOf(icon.pixmap(size, mode)), bytesOf(fromFile.pixmap(size, mode)));
                QPixmap drawn(size), expected(size);
                // Both targets start white, so the painted results match only if the two icons
                // draw alike.
                drawn.fill(Qt::white);
                expected.fill(Qt::white);
                {
                    QPainter p(&drawn);
                    icon.paint(&p, drawn.rect(), Qt::AlignCenter, mode);
                }
                {
                    QPainter p(&expected);
                    fromFile.paint(&p, expected.rect(), Qt::AlignCenter, mode);
                }
                EXPECT_EQ(bytesOf(drawn), bytesOf(expected));
            }
        }
    }
}

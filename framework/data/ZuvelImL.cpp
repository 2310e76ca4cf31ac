/*
 * Holds the shared image list as a vector of shared entries. Each entry is a resource path until
 * its picture is first asked for, and the decoded pixmap after that. GetIcon hands out icons whose
 * engine holds the same entry, so a file is read only when an icon is first drawn or measured, and
 * both the list and the icon keep the result. GetBitmap and GetGlyph paint a valid position onto a
 * new list-sized pixmap over a background. Add appends images scaled to the list's size.
 */
#include "framework/data/ZuvelImL.h"

#include <QApplication>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPalette>

struct TZuvelImageList::TEntry {
    QString file; // empty once read, or for an added image
    QPixmap pixmap;

    const QPixmap& Picture() {
        // Clearing the path after the first attempt makes later calls return the kept pixmap, even
        // when both reads failed and left it null.
        if (!file.isEmpty()) {
            // The files are PNG: reading them as such spares probing every image format plugin.
            QImageReader reader(file, "png");
            reader.setAutoDetectImageFormat(false);
            const QImage read = reader.read();
            // When the fixed-format PNG read gives nothing, QPixmap(file) tries again with its own
            // format detection.
            pixmap = read.isNull() ? QPixmap(file) : QPixmap::fromImage(read);
            file.clear();
        }
        return pixmap;
    }
};

namespace {

// An icon of the list: the picture is read when the icon is first drawn or measured.
class TImageIconEngine : public QIconEngine {
public:
    explicit TImageIconEngine(std::shared_ptr<TZuvelImageList::TEntry> entry) : m_entry(std::move(entry)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return icon().isNull(); }
    // A clone shares the entry but starts with its own unbuilt QIcon; the picture itself is still
    // read only once, through the shared entry.
    QIconEngine* clone() const override { return new TImageIconEngine(m_entry); }

private:
    // The QIcon is built from the entry's picture at the first call of any engine method and kept
    // for every later one.
    const QIcon& icon() {
        if (!m_read) {
            m_icon = QIcon(m_entry->Picture());
            m_read = true;
        }
        return m_icon;
    }

    std::shared_ptr<TZuvelImageList::TEntry> m_entry;
    QIcon m_icon;
    bool m_read = false;
};

} // namespace

TZuvelImageList::TZuvelImageList(QObject* owner) : QObject(owner) {
    setObjectName(QStringLiteral("ZuvelImageList"));
    m_images.reserve(ZuvelImage::Count);
    // The images are files of the resource ZuvelImL.qrc (framework/data/icons/NN.png, NN = position).
    // Each is decoded when it is first drawn, so a program pays only for the images it shows.
    Q_INIT_RESOURCE(ZuvelImL);
    // Every position from 0 to Count - 1 gets a zero-padded two-digit path: position 3 gives
    // ":/framework/icons/03.png", and position 96 gives "96.png".
    for (int i = 0; i < ZuvelImage::Count; ++i)
        m_images.push_back(std::make_shared<TEntry>(
            TEntry{QStringLiteral(":/framework/icons/%1.png").arg(i, 2, 10, QLatin1Char('0')), {}}));
}

const QPixmap& TZuvelImageList::image(int index) const {
    // No bounds check here: GetBitmap and GetGlyph test the position before calling.
    return m_images[static_cast<std::size_t>(index)]->Picture();
}

TZuvelImageList::~TZuvelImageList() = default;

int TZuvelImageList::Add(const QPixmap& image) {
    // A null image, or one already at the list's size, is kept as it is. Any other image is scaled
    // to fit inside 16×16 with its aspect ratio kept, so a 32×24 image becomes 16×12.
    QPixmap scaled = image.isNull() || image.size() == QSize(m_width, m_height)
                         ? image
                         : image.scaled(m_width, m_height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_images.push_back(std::make_shared<TEntry>(TEntry{QString(), scaled}));
    // The new entry is the last one, so its position is Count() - 1; after Clear the first image
    // added is at 0.
    return Count() - 1;
}

QPixmap TZuvelImageList::GetBitmap(int index) const {
    if (index < 0 || index >= Count())
        return {};
    QPixmap out(m_width, m_height);
    // The picture is drawn at (0, 0) without scaling, so a larger picture is clipped and a smaller
    // one sits in the top-left corner of the background.
    out.fill(m_bkColor.isValid() ? m_bkColor : QColor(Qt::transparent));
    QPainter p(&out);
    p.drawPixmap(0, 0, image(index));
    return out;
}

QIcon TZuvelImageList::GetIcon(int index) const {
    if (index < 0 || index >= Count())
        return {};
    return QIcon(new TImageIconEngine(m_images[static_cast<std::size_t>(index)]));
}

bool TZuvelImageList::GetGlyph(int index, QPixmap& bitmap) const {
    if (index < 0 || index >= Count())
        return false;
    // The colour is read from the application palette at each call, so glyphs follow the palette
    // in use when they are made.
    const QColor face = QApplication::palette().color(QPalette::Active, QPalette::Button);
    QPixmap out(m_width, m_height);
    out.fill(face);
    QPainter p(&out);
    p.drawPixmap(0, 0, image(index));
    // The painter is ended before the copy, so the pixmap handed out is no longer being painted
    // on.
    p.end();
    bitmap = out;
    return true;
}

#include "framework/data/ZuvelImL.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

TZuvelImageList::TZuvelImageList(QObject* owner) : QObject(owner) {
    setObjectName(QStringLiteral("ZuvelImageList"));
    m_images.reserve(ZuvelImage::Count);
    // The images are files of the resource ZuvelImL.qrc (framework/data/icons/NN.png, NN = position).
    // Each is decoded when it is first drawn, so a program pays only for the images it shows.
    Q_INIT_RESOURCE(ZuvelImL);
    for (int i = 0; i < ZuvelImage::Count; ++i)
        m_images.push_back({QStringLiteral(":/framework/icons/%1.png").arg(i, 2, 10, QLatin1Char('0')), {}});
}

const QPixmap& TZuvelImageList::image(int index) const {
    TEntry& entry = m_images[static_cast<std::size_t>(index)];
    if (!entry.file.isEmpty()) {
        entry.pixmap = QPixmap(entry.file);
        entry.file.clear();
    }
    return entry.pixmap;
}

TZuvelImageList::~TZuvelImageList() = default;

int TZuvelImageList::Add(const QPixmap& image) {
    QPixmap scaled = image.isNull() || image.size() == QSize(m_width, m_height)
                         ? image
                         : image.scaled(m_width, m_height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_images.push_back({QString(), scaled});
    return Count() - 1;
}

QPixmap TZuvelImageList::GetBitmap(int index) const {
    if (index < 0 || index >= Count())
        return {};
    QPixmap out(m_width, m_height);
    out.fill(m_bkColor.isValid() ? m_bkColor : QColor(Qt::transparent));
    QPainter p(&out);
    p.drawPixmap(0, 0, image(index));
    return out;
}

QIcon TZuvelImageList::GetIcon(int index) const {
    if (index < 0 || index >= Count())
        return {};
    return QIcon(image(index));
}

bool TZuvelImageList::GetGlyph(int index, QPixmap& bitmap) const {
    if (index < 0 || index >= Count())
        return false;
    const QColor face = QApplication::palette().color(QPalette::Active, QPalette::Button);
    QPixmap out(m_width, m_height);
    out.fill(face);
    QPainter p(&out);
    p.drawPixmap(0, 0, image(index));
    p.end();
    bitmap = out;
    return true;
}

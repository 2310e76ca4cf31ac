#include "invoice/Startup.h"

#include "framework/data/DATAM07.h"
#include "framework/data/DataM.h"
#include "framework/data/DataM03.h"
#include "framework/data/DataM09.h"
#include "framework/data/Datam08.h"
#include "framework/forms/DataFind.h"
#include "framework/smartcard/ViewIdCardInfo.h"
#include "invoice/FInv0001.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmapCache>
#include <QStyle>
#include <QThreadPool>

namespace {

// The key under which QPixmap::load caches a file's picture: the path, then the file's time,
// size and pixmap type, each as its bytes in memory order, low nibble first.
QString PixmapFileKey(const QFileInfo& info) {
    QString key = QStringLiteral("qt_pixmap") + info.absoluteFilePath();
    const auto append = [&key](auto value) {
        const auto* byte = reinterpret_cast<const unsigned char*>(&value);
        for (std::size_t i = 0; i < sizeof(value); ++i, ++byte) {
            key += QLatin1Char("0123456789abcdef"[*byte & 0xf]);
            key += QLatin1Char("0123456789abcdef"[*byte >> 4]);
        }
    };
    append(static_cast<uint>(info.lastModified().toSecsSinceEpoch()));
    append(static_cast<quint64>(info.size()));
    append(0u); // a pixmap, not a bitmap
    return key;
}

} // namespace

// The Fusion style draws group box frames from a PNG of its resources, loaded by file name, which
// probes every image format plugin. Read as PNG and put where that load looks first, it spares
// loading the plugins at the first paint; should the key not match, the style reads it itself.
void CacheGroupBoxFrame() {
    if (QApplication::style()->name() != QLatin1String("fusion"))
        return;
    const QFileInfo file(QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png"));
    QImageReader reader(file.filePath(), "png");
    reader.setAutoDetectImageFormat(false);
    const QImage frame = reader.read();
    if (!frame.isNull())
        QPixmapCache::insert(PixmapFileKey(file), QPixmap::fromImage(frame));
}

TfmFInv0001* CreateInvoiceForms(QObject* owner) {
    // The raster engine splits each large fill over the global thread pool. For the program's
    // window that starts a thread per core at the first paint and joins them at the end, which
    // costs more than the fills gain; one helper thread does.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    CacheGroupBoxFrame();
    new TdmZuvel(owner);
    auto* form = new TfmFInv0001();
    new TdmZuvelFind(owner);
    new TdmZuvel03(owner);
    new TdmZuvel07(owner);
    new TdmZuvel08(owner);
    new TdmZuvel09(owner);
    new TfmViewIdCardInfo(form, TfmViewIdCardInfo::TWidgets::OnUse);
    return form;
}

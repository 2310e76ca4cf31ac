// Scrncam.ini as the base form reads it: any bytes give a title of one line (possibly empty) and
// the recording name of the help context, never a crash.
#include "framework/forms/Standard.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString folder =
        QDir::tempPath() + QStringLiteral("/zv-fuzz-scrncam-") + QString::number(::getpid()) + u'/';
    static const bool made = QDir().mkpath(folder + QStringLiteral("Structure"));
    if (!made)
        std::abort();
    // The first two bytes choose the help context, the rest is the file.
    int context = 0;
    if (size >= 2) {
        context = (data[0] << 8) | data[1];
        data += 2;
        size -= 2;
    }
    QFile file(folder + QStringLiteral("Structure/Scrncam.ini"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();
    const TScreencamInfo info = ReadScreencamInfo(folder, context);
    if (info.Title.contains(u'\n') || info.Title.contains(u'\r'))
        std::abort();
    if (info.File != QStringLiteral("Sc%1.scm").arg(context, 6, 10, QLatin1Char('0')))
        std::abort();
    return 0;
}

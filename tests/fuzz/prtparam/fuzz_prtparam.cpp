// PrtParam.ini and its command notation: a profile converts or fails with a conversion error
// naming its key; nothing else may escape.
#include "invoice/textprint/ZHex.h"
#include "platform/core/Cp874.h"
#include "platform/core/Exceptions.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TZuvelHex hex;
    try {
        hex.TextToCommand(zv::cp874::decodeAuto(bytes));
    } catch (const zv::EConvertError&) {
    }
    static QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/PrtParam.ini");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(bytes);
    }
    for (const QString& section : {QStringLiteral("Printer.Epson TM-9xx"), QStringLiteral("Printer.X")}) {
        TPrinterProfile profile;
        QString error;
        if (!ReadPrinterProfile(path, section, profile, error) && error.isEmpty())
            std::abort();
    }
    return 0;
}

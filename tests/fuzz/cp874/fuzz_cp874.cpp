// The code-page codec and the text-file decision: every byte survives a round trip, and text
// of code-page characters written as UTF-8 reads back as itself.
#include "FuzzSupport.h"
#include "platform/core/Cp874.h"

#include <QList>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zv::cp874;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString decoded = decode(bytes);
    FUZZ_CHECK(decoded.size() == bytes.size());
    FUZZ_CHECK(encode(decoded) == bytes);
    const QString automatic = decodeAuto(bytes);
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    if (isValidUtf8(bytes)) // Qt drops a leading BOM
        FUZZ_CHECK(QString::fromUtf8(bytes).toUtf8() == (bom ? bytes.mid(3) : bytes));
    else if (!bom) // with a BOM the file is UTF-8 whatever follows
        FUZZ_CHECK(automatic == decoded);
    FUZZ_CHECK(decodeAuto(decoded.toUtf8()) == decoded);
    // Any text encodes to one byte a character (outside the code page: "?").
    const QString text = QString::fromUtf8(bytes);
    FUZZ_CHECK(encode(text).size() == text.toUcs4().size());
    return 0;
}

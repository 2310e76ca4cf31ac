// The ini reader: any file content parses; what it reads is what it writes back.
#include "FuzzSupport.h"
#include "platform/core/Cp874.h"
#include "platform/core/Exceptions.h"
#include "platform/ini/IniDocument.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    zv::IniDocument doc = zv::IniDocument::FromText(zv::cp874::decodeAuto(bytes));
    const QStringList sections = doc.Sections();
    for (const QString& section : sections) {
        FUZZ_CHECK(doc.HasSection(section));
        for (const QString& key : doc.Keys(section)) {
            QString value;
            FUZZ_CHECK(doc.Find(section, key, value));
        }
        doc.NameValues(section);
        doc.RawLines(section);
    }
    // Written out and read again, the document has the same sections and values.
    const QString text = doc.ToText();
    const zv::IniDocument again = zv::IniDocument::FromText(text);
    FUZZ_CHECK(again.Sections() == sections);
    for (const QString& section : sections)
        FUZZ_CHECK(again.NameValues(section) == doc.NameValues(section));
    FUZZ_CHECK(again.ToText() == text);

    // A value set is read back as the reader cleans it, or refused as a whole.
    const QString value = QString::fromUtf8(bytes.left(60));
    try {
        doc.Set(QStringLiteral("Fuzz"), QStringLiteral("Key"), value);
        QString back;
        FUZZ_CHECK(doc.Find(QStringLiteral("Fuzz"), QStringLiteral("Key"), back));
        FUZZ_CHECK(back == zv::IniDocument::CleanValue(value));
    } catch (const zv::Exception&) {
    }
    return 0;
}

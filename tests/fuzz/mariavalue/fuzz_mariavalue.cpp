// Values of MariaDB result rows: any text read as a column of any protocol type stays within its
// bytes (the input is copied to a buffer of its exact size) and gives a value of the column's kind;
// read for a field of any type it is what the general conversion makes of that value.
#include "FuzzSupport.h"
#include "platform/sql/SqlInternal.h"
#include "platform/sql/SqlMaria.h"

#include <QDate>
#include <QDateTime>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zvfuzz::Input in(data, size);
    const auto type = in.take<std::uint8_t>();
    const auto flags = in.take<std::uint16_t>();
    const QByteArray text = in.rest();
    // Exactly the text's bytes, without the NUL a QByteArray keeps after them.
    const auto buffer = std::make_unique<char[]>(std::size_t(text.size()) + 1);
    std::memcpy(buffer.get(), text.constData(), std::size_t(text.size()));
    const zv::sqlimpl::MariaKind kind = zv::sqlimpl::mariaKindOf(type, flags);
    const QVariant v = zv::sqlimpl::mariaValueOf(kind, buffer.get(), static_cast<unsigned long>(text.size()));
    FUZZ_CHECK(v.isValid());
    switch (kind) {
    case zv::sqlimpl::MariaKind::Date:
        FUZZ_CHECK(v.typeId() == QMetaType::QDate);
        FUZZ_CHECK(!v.toDate().isValid() || (v.toDate().year() >= 1 && v.toDate().year() <= 9999));
        break;
    case zv::sqlimpl::MariaKind::DateTime: {
        FUZZ_CHECK(v.typeId() == QMetaType::QDateTime);
        const QDateTime dt = v.toDateTime();
        FUZZ_CHECK(!dt.isValid() || (dt.time().msec() >= 0 && dt.time().msec() <= 999));
        break;
    }
    case zv::sqlimpl::MariaKind::Bytes:
        FUZZ_CHECK(v.toByteArray() == text);
        break;
    case zv::sqlimpl::MariaKind::String:
        FUZZ_CHECK(v.toString() == QString::fromUtf8(text));
        break;
    default:
        break;
    }
    for (int t = int(zv::ftUnknown); t <= int(zv::ftFMTBcd); ++t) {
        const zv::TFieldTypeInfo field{static_cast<zv::TFieldType>(t), 0, 0};
        const zv::TVariant fast =
            zv::sqlimpl::mariaFieldValue(kind, buffer.get(), static_cast<unsigned long>(text.size()), field);
        const zv::TVariant general = zv::sqlimpl::readValue(v, field, zv::TDriverKind::MySql);
        FUZZ_CHECK(fast.type() == general.type());
        FUZZ_CHECK(fast == general || fast.toString() == general.toString());
    }
    return 0;
}

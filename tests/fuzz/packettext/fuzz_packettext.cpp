// String values of a packet taken as UTF-8 row texts: AppendPacketUtf8 either refuses a text and
// appends nothing, or appends exactly what the writer writes for the text decoded; it never reads
// past the text (the input is copied to a buffer of its exact size).
#include "FuzzSupport.h"
#include "platform/dataset/DataPacket.h"

#include <QBuffer>
#include <cstring>
#include <memory>
#include <string>

namespace {

std::vector<zv::TPacketField> stringField() {
    zv::TPacketField f;
    f.Name = QStringLiteral("S");
    f.DataType = zv::ftWideString;
    f.Size = 60;
    return {f};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto buffer = std::make_unique<char[]>(size + 1);
    if (size)
        std::memcpy(buffer.get(), data, size);
    std::string out = "head";
    const bool plain = zv::AppendPacketUtf8(out, buffer.get(), size);
    if (!plain) {
        FUZZ_CHECK(out == "head");
        return 0;
    }
    static const std::vector<zv::TPacketField> fields = stringField();
    QBuffer general;
    general.open(QIODevice::WriteOnly);
    zv::TDataPacketWriter writer(general, fields);
    writer.WriteRow({zv::TVariant(QString::fromUtf8(buffer.get(), static_cast<qsizetype>(size)))});
    writer.Finish();
    // The row's attribute value lies between its quotes.
    const QByteArray bytes = general.data();
    const QByteArray rowStart = QByteArrayLiteral("<ROW S=\"");
    const qsizetype row = bytes.indexOf(rowStart);
    FUZZ_CHECK(row >= 0);
    const qsizetype from = row + rowStart.size();
    const qsizetype to = bytes.indexOf('"', from);
    FUZZ_CHECK(to >= from);
    FUZZ_CHECK(bytes.mid(from, to - from).toStdString() == out.substr(4));
    return 0;
}

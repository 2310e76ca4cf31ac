// The byte scanner of data packets against the XML reader: for any input both give the same
// fields, the same rows and the same end (the same error message for a damaged packet), and
// checking the rows without their values counts the same rows and ends the same way.
#include "FuzzSupport.h"
#include "platform/core/Exceptions.h"
#include "platform/dataset/DataPacket.h"

#include <QBuffer>
#include <QStringList>
#include <cstring>

namespace {

QString describe(const zv::TVariant& v) {
    switch (v.type()) {
    case zv::VarType::Float:
    case zv::VarType::DateTime: {
        const double d = v.type() == zv::VarType::Float ? v.toDouble() : v.toDateTime();
        std::uint64_t bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        return QString::number(int(v.type())) + u':' + QString::number(bits, 16);
    }
    case zv::VarType::Bytes:
        return QStringLiteral("b:") + QString::fromLatin1(v.toBytes().toHex());
    default:
        return QString::number(int(v.type())) + u':' + v.toString();
    }
}

QString describe(const zv::TPacketRow& row) {
    QString out = QString::number(row.RowState) + u'|';
    for (const zv::TVariant& v : row.Values)
        out += describe(v) + QChar(0x1F);
    for (std::size_t i = 0; i < row.Nested.size(); ++i)
        for (const zv::TPacketRow& child : row.Nested[i])
            out += QString::number(i) + u'{' + describe(child) + u'}';
    return out;
}

struct Outcome {
    QStringList rows;
    qsizetype fields = -1;
    QString end;
};

Outcome read(const QByteArray& bytes, zv::TPacketReading reading, bool values) {
    Outcome o;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    try {
        zv::TDataPacketReader reader(buffer, QStringLiteral("fuzz.cds"), reading);
        o.fields = static_cast<qsizetype>(reader.Fields().size());
        zv::TPacketRow row;
        while (values ? reader.ReadRow(row) : reader.SkipRow())
            o.rows << (values ? describe(row) : QString());
        o.end = QStringLiteral("end");
    } catch (const zv::EDatabaseError& e) {
        o.end = e.Message();
    }
    return o;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const Outcome general = read(bytes, zv::TPacketReading::General, true);
    const Outcome fast = read(bytes, zv::TPacketReading::Fast, true);
    FUZZ_CHECK(fast.fields == general.fields);
    FUZZ_CHECK(fast.rows == general.rows);
    FUZZ_CHECK(fast.end == general.end);
    const Outcome counted = read(bytes, zv::TPacketReading::Fast, false);
    FUZZ_CHECK(counted.rows.size() == general.rows.size());
    FUZZ_CHECK(counted.end == general.end);
    return 0;
}

// The data-packet reader: damaged packets raise the dataset error and nothing else; a packet it
// accepts is written back and read again unchanged.
#include "FuzzSupport.h"
#include "platform/core/Exceptions.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataPacket.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        try {
            zv::TDataPacketReader reader(buffer, QStringLiteral("fuzz.cds"));
            zv::TPacketRow row;
            while (reader.ReadRow(row)) {
            }
        } catch (const zv::EDatabaseError&) {
        }
    }
    zv::TClientDataSet ds;
    try {
        ds.SetData(bytes);
    } catch (const zv::EDatabaseError&) {
        return 0;
    }
    // What the layer writes it reads: the same rows, and the same packet once more.
    const QByteArray written = ds.Data();
    zv::TClientDataSet back;
    back.SetData(written);
    FUZZ_CHECK(back.RecordCount() == ds.RecordCount());
    FUZZ_CHECK(back.ChangeCount() == ds.ChangeCount());
    FUZZ_CHECK(back.Data() == written);
    return 0;
}

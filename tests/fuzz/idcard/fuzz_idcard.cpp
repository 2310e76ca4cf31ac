// Card responses as they reach the ID-card reading: the input is a flag byte (bit 0: read the
// photo) followed by responses, each a 2-byte big-endian length and its data, handed out one per
// command. Also feeds the raw input to the citizen-number check, the block decoders and the
// PC/SC text helpers.
#include "framework/smartcard/IdCardReading.h"
#include "platform/core/Cp874.h"
#include "platform/pcsc/YK_PCSCRaw.h"
#include "platform/pcsc/YK_Tools.h"

#include <QCoreApplication>
#include <cstddef>
#include <cstdint>

namespace {

void Ensure(bool condition) {
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_idcard";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;

    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::size_t pos = 1;
    TIdCardReading card;
    card.ReadPhoto = size > 0 && (data[0] & 1);
    const auto send = [&](const QString&) {
        if (pos + 2 > size)
            return QByteArray();
        const std::size_t length = static_cast<std::size_t>(data[pos]) << 8 | data[pos + 1];
        pos += 2;
        const std::size_t take = std::min(length, size - pos);
        QByteArray out(reinterpret_cast<const char*>(data + pos), static_cast<qsizetype>(take));
        pos += take;
        return out;
    };
    bool read = false;
    try {
        card.ReadCard(send, [](const QString&) {});
        read = true;
    } catch (const zv::Exception&) {
    }
    Ensure(card.PhotoData().size() <= TIdCardReading::PhotoBufferSize);
    // A reading that went through always hands on a valid citizen number.
    Ensure(!read || TIdCardReading::IsCitizenId(card.IdNumber));

    const QString text = zv::cp874::decode(input);
    if (TIdCardReading::IsCitizenId(text)) {
        Ensure(text.size() == 13);
        for (const QChar c : text)
            Ensure(c >= u'0' && c <= u'9');
    }
    TIdCardReading blocks;
    try {
        blocks.ParseNames(text);
    } catch (const zv::Exception&) {
    }
    blocks.ParseAddress(text);
    try {
        blocks.ParseCardDates(text);
    } catch (const zv::Exception&) {
    }
    (void)blocks.GetProvince();

    QStringList names;
    zv::pcsc::MultiStrToList(input.constData(), input.size(), &names);
    const QByteArray bytes = zv::pcsc::HexStrToBytes(QString::fromLatin1(input));
    Ensure(zv::pcsc::HexStrToBytes(zv::pcsc::BytesToHexStr(bytes)) == bytes);
    if (size >= 2)
        (void)zv::pcsc::StatusWordText(static_cast<std::uint16_t>(data[0] << 8 | data[1]));
    return 0;
}

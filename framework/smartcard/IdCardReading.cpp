/*
 * Drives a Thai national ID card through a fixed command sequence and decodes the answers into
 * name, address, date and photo fields. ReadCard sends each block's select, read and fetch
 * commands through the caller's send function. It decodes the fetched bytes as CP874 text and
 * hands each block to its parser. The photo comes back in pieces that are gathered into a fixed
 * buffer and then decoded as JPEG. CommandSequence lists the same commands in the same order, so
 * it must change together with ReadCard.
 */
#include "framework/smartcard/IdCardReading.h"

#include "platform/core/Clock.h"
#include "platform/core/Cp874.h"
#include "platform/core/DateTime.h"
#include "platform/core/SysUtils.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// One card data block. logFormat holds a %1 that the block's decoded text fills for the log.
struct TBlock {
    int offset;
    int length;
    const char* logFormat;
};

constexpr TBlock kIdentity{0x0004, 13, "***ID=%1"};
constexpr TBlock kNames{0x0011, 209, "***Name=%1"};
constexpr TBlock kAddress{0x1579, 100, "***Address=%1"};
constexpr TBlock kDates{0x0167, 18, "***Last=%1"};
constexpr int kPhotoOffset = 0x017B;
constexpr int kPhotoPieces = 21;

// Lowercase hex, zero-padded on the left. A value wider than the digit count is not cut down.
QString Hex(int value, int digits) {
    return QString::number(value, 16).rightJustified(digits, u'0');
}

// Piece i starts 254 bytes after piece i-1. The last piece, i = 20, starts at 0x017B + 5080 =
// 0x1553.
QString PhotoReadCommand(int i, int length) {
    return "80b0"_L1 + Hex(kPhotoOffset + 254 * i, 4) + "0200"_L1 + Hex(length, 2);
}

// Only the first character is checked, so any word beginning with a non-ASCII letter counts as
// Thai.
bool IsThai(const QString& word) {
    return !word.isEmpty() && word.front().unicode() > 0x7F;
}

// Joins parts[from] through parts[to], both ends included; to < from gives an empty string. The
// caller keeps the indices inside the list.
QString Join(const QStringList& parts, int from, int to, const QString& separator) {
    QStringList joined;
    for (int i = from; i <= to; ++i)
        joined.append(parts[i]);
    return joined.join(separator);
}

// The field is trimmed before each word is added, so words end up separated by exactly one space
// and never have a leading one.
void AppendWord(QString& field, const QString& word) {
    const QString trimmed = zv::Trim(field);
    field = trimmed.isEmpty() ? word : trimmed + u' ' + word;
}

} // namespace

// The third command's length must match the second's, because the fetch returns the bytes the read
// asked for.
QStringList TIdCardReading::BlockCommands(int offset, int length) {
    return {QStringLiteral("00a4040008a000000054480001"),
            "80b0"_L1 + Hex(offset, 4) + "02"_L1 + "00"_L1 + Hex(length, 2), "00c00000"_L1 + Hex(length, 2)};
}

// Mirrors the sends in ReadCard one for one: 4 blocks × 3 commands, then 2 per photo piece, so 12
// + 42 = 54 commands when readPhoto is set.
QStringList TIdCardReading::CommandSequence(bool readPhoto) {
    QStringList commands;
    for (const TBlock& b : {kIdentity, kNames, kAddress, kDates})
        commands += BlockCommands(b.offset, b.length);
    if (readPhoto) {
        for (int i = 0; i < kPhotoPieces; ++i) {
            // 20 pieces of 254 bytes and one of 38 give 5118 bytes, which fits the 5120-byte
            // PhotoBufferSize.
            const int length = i == kPhotoPieces - 1 ? 38 : 254;
            commands += PhotoReadCommand(i, length);
            commands += "00c00000"_L1 + Hex(length, 2);
        }
    }
    return commands;
}

void TIdCardReading::ClearTexts() {
    for (QString* s : {&IdNumber, &ThaiInitial, &ThaiName, &ThaiSurName, &EngInitial, &EngName, &EngSurName,
                       &AddrNo, &Tork, &Road, &Tambol, &Amphor, &Province})
        s->clear();
}

void TIdCardReading::ReadCard(const TSendCommand& send, const TLog& log,
                              const std::function<void(int)>& photoProgress) {
    // Every text field starts empty and every date starts as today, so a reading that throws
    // part-way leaves blanks and today's date instead of the previous card's data.
    ClearTexts();
    const QDate today = zv::toQDate(zv::Date());
    BirthDate = IssueDate = ExpiryDate = TIdCardDate{today, DateToThaiText(today)};
    const auto readBlock = [&](const TBlock& b) {
        const QStringList commands = BlockCommands(b.offset, b.length);
        send(commands[0]);
        send(commands[1]);
        // The responses to select and read are ignored; only the fetch's data is decoded. A failed
        // send that returns nothing gives an empty string.
        const QString data = zv::cp874::decode(send(commands[2]));
        if (log)
            log(QString::fromLatin1(b.logFormat).arg(data));
        return data;
    };
    const QString id = readBlock(kIdentity);
    if (id.isEmpty())
        throw EIdNumberError(QStringLiteral("อ่านเลขประจำตัวประชาชนจากบัตรไม่ได้"));
    // The identity block is checked before any other block is fetched, so a bad number stops the
    // reading early.
    if (!IsCitizenId(id))
        throw EIdNumberError(QStringLiteral("เลขประจำตัวประชาชนที่อ่านจากบัตรไม่ถูกต้อง"));
    IdNumber = id;
    ParseNames(readBlock(kNames));
    ParseAddress(readBlock(kAddress));
    ParseCardDates(readBlock(kDates));
    // Without ReadPhoto, Photo and the photo buffer keep whatever the previous reading left in
    // them.
    if (!ReadPhoto)
        return;
    if (photoProgress)
        photoProgress(0);
    if (log)
        log(QStringLiteral("Reading image..."));
    m_photoSize = 0;
    Photo = QImage();
    for (int i = 0; i < kPhotoPieces; ++i) {
        if (photoProgress)
            photoProgress(i + 1);
        const int length = i == kPhotoPieces - 1 ? 38 : 254;
        send(PhotoReadCommand(i, length));
        const QByteArray piece = send("00c00000"_L1 + Hex(length, 2));
        // Anything past the buffer is cut.
        const int take = std::min<int>(static_cast<int>(piece.size()), PhotoBufferSize - m_photoSize);
        std::copy_n(piece.constData(), take, m_photo.data() + m_photoSize);
        m_photoSize += take;
    }
    // No photo bytes at all leaves Photo null without an error.
    if (m_photoSize == 0)
        return;
    QByteArray stream = PhotoData();
    if (log)
        log(QStringLiteral("ImageStream.Size  = %1").arg(stream.size()));
    QBuffer device(&stream);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device, "JPEG");
    QImage image = reader.read();
    if (image.isNull())
        throw zv::Exception(reader.errorString());
    Photo = std::move(image);
}

QStringList TIdCardReading::SplitWords(const QString& block) {
    // Blanks become "#" and runs collapse, so "a  b " becomes "a#b#", then splits into a and b. A
    // leading blank still leaves an empty first part.
    QString text = block;
    text.replace(u' ', u'#');
    while (text.contains("##"_L1))
        text.replace("##"_L1, "#"_L1);
    QStringList parts = text.split(u'#');
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    return parts;
}

void TIdCardReading::ParseNames(const QString& block) {
    const QStringList parts = SplitWords(block);
    if (parts.size() < 7)
        throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(parts.size()));
    // With exactly seven parts the layout is fixed: Thai prefix, Thai name, Thai surname, English
    // prefix, English name, English surname, birth date.
    int thaiName = 1, thaiSurName = 2, engPrefix = 3, engName = 4, engSurName = 5, datePart = 6;
    // With more parts, the English name, surname and date are taken from the end. The scan then
    // steps back over non-Thai words to the last Thai one, which becomes the surname. Example:
    // [T0,T1,T2,T3,L4,L5,L6,L7,D] gives k = 3, Thai name T2, Thai initial T0T1, and English
    // initial "L4 L5".
    if (parts.size() > 7) {
        const int last = static_cast<int>(parts.size()) - 1;
        datePart = last;
        engSurName = last - 1;
        engName = last - 2;
        int k = last - 3;
        while (k > 2 && !IsThai(parts[k]))
            --k;
        thaiSurName = k;
        thaiName = k - 1;
        engPrefix = k + 1;
    }
    // The Thai prefix parts are joined without a separator, while the English ones are joined with
    // a space.
    ThaiInitial = Join(parts, 0, thaiName - 1, QString());
    ThaiName = parts[thaiName];
    ThaiSurName = parts[thaiSurName];
    EngInitial = Join(parts, engPrefix, engName - 1, QStringLiteral(" "));
    EngName = parts[engName];
    EngSurName = parts[engSurName];
    BirthDate = DecodeCardDate(parts[datePart]);
}

void TIdCardReading::ParseAddress(const QString& block) {
    static const std::array<std::pair<QString, QString TIdCardReading::*>, 13> keywords = {{
        {QStringLiteral("เลขที่"), &TIdCardReading::AddrNo},
        {QStringLiteral("ชั้น"), &TIdCardReading::AddrNo},
        {QStringLiteral("อาคาร"), &TIdCardReading::AddrNo},
        {QStringLiteral("ตรอก"), &TIdCardReading::Tork},
        {QStringLiteral("ซอย"), &TIdCardReading::Tork},
        {QStringLiteral("หมู่"), &TIdCardReading::Tork},
        {QStringLiteral("ถนน"), &TIdCardReading::Road},
        {QStringLiteral("ตำบล"), &TIdCardReading::Tambol},
        {QStringLiteral("แขวง"), &TIdCardReading::Tambol},
        {QStringLiteral("อำเภอ"), &TIdCardReading::Amphor},
        {QStringLiteral("เขต"), &TIdCardReading::Amphor},
        {QStringLiteral("จังหวัด"), &TIdCardReading::Province},
        {QStringLiteral("กรุงเทพ"), &TIdCardReading::Province},
    }};
    // Words before the first keyword go into AddrNo. After that, each keyword word switches the
    // target field, and the keyword word itself is kept in that field.
    QString TIdCardReading::*target = &TIdCardReading::AddrNo;
    for (const QString& word : SplitWords(block)) {
        // The first keyword in table order that the word starts with wins.
        for (const auto& [keyword, field] : keywords) {
            if (word.startsWith(keyword)) {
                target = field;
                break;
            }
        }
        AppendWord(this->*target, word);
    }
}

void TIdCardReading::ParseCardDates(const QString& block) {
    // Issue date is characters 0–7 and expiry date is characters 8–15; a short block gives shorter
    // strings to DecodeCardDate.
    IssueDate = DecodeCardDate(block.mid(0, 8));
    ExpiryDate = DecodeCardDate(block.mid(8, 8));
}

QString TIdCardReading::GetProvince() const {
    const QString prefix = QStringLiteral("จังหวัด");
    return Province.startsWith(prefix) ? Province.mid(prefix.size()) : Province;
}

// The first twelve digits are weighted 13 down to 2. Example: twelve 1s give 90, 90 % 11 = 2, and
// (11 − 2) % 10 = 9, so "1111111111119" passes.
bool TIdCardReading::IsCitizenId(const QString& number) {
    if (number.size() != 13)
        return false;
    int sum = 0;
    for (qsizetype i = 0; i < number.size(); ++i) {
        const char16_t c = number[i].unicode();
        // Any non-digit, including one in the check position, rejects the number.
        if (c < u'0' || c > u'9')
            return false;
        if (i < 12)
            sum += (c - u'0') * static_cast<int>(13 - i);
    }
    return (11 - sum % 11) % 10 == number[12].unicode() - u'0';
}

QString TIdCardReading::DateToThaiText(const QDate& date) {
    // 2024-03-15 gives "15/03/2567".
    return date.toString(QStringLiteral("dd/MM/")) +
           QString::number(date.year() + 543).rightJustified(4, u'0');
}

TIdCardDate TIdCardReading::DecodeCardDate(const QString& digits) {
    const QString year = digits.mid(0, 4);
    const QString month = digits.mid(4, 2);
    const QString day = digits.mid(6, 2);
    const int y = zv::StrToInt(year);
    const int m = zv::StrToInt(month);
    const int d = zv::StrToInt(day);
    // The text is rebuilt from the raw digits, so "99999999" shows as "99/99/9999".
    if (digits.left(8) == "99999999"_L1 || m == 0 || d == 0)
        return {QDate(), day + u'/' + month + u'/' + year};
    // The card year is Buddhist era: "25670315" becomes 2024-03-15, shown as "15/03/2567".
    const QDate date = zv::toQDate(zv::EncodeDate(y - 543, m, d));
    return {date, DateToThaiText(date)};
}

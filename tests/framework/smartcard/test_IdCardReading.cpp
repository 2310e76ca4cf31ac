// Reading and decoding a Thai ID card, without a reader: commands go to a simulated card.
#include "IdCardImage.h"
#include "QtPrint.h"
#include "SimulatedIdCard.h"
#include "framework/smartcard/IdCardReading.h"
#include "platform/core/Clock.h"
#include "platform/core/Cp874.h"
#include "platform/core/DateTime.h"
#include "platform/pcsc/YK_Tools.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Sends through the simulated card, keeping the commands.
struct CardSender {
    // The simulated card works on the bytes of the image it is given.
    explicit CardSender(const QByteArray& image) : card(zvtest::Bytes(image.begin(), image.end())) {}
    // Records the hex command, runs its bytes through the card, and returns the answer without its
    // last two bytes, the status word; an answer shorter than that gives an empty array.
    QByteArray operator()(const QString& hex) {
        sent << hex;
        const QByteArray apdu = zv::pcsc::HexStrToBytes(hex);
        const zvtest::Bytes r = card.Process(zvtest::Bytes(apdu.begin(), apdu.end()));
        return r.size() < 2 ? QByteArray()
                            : QByteArray(reinterpret_cast<const char*>(r.data()), r.size() - 2);
    }
    zvtest::SimulatedIdCard card;
    QStringList sent;
};

// Without the photo, reading is twelve fixed commands in four groups of three, and every group
// opens with the same command.
TEST(IdCardReading, TheFixedCommandSequence) {
    const QStringList expected = {
        QStringLiteral("00a4040008a000000054480001"),
        QStringLiteral("80b0000402000d"),
        QStringLiteral("00c000000d"),
        QStringLiteral("00a4040008a000000054480001"),
        QStringLiteral("80b000110200d1"),
        QStringLiteral("00c00000d1"),
        QStringLiteral("00a4040008a000000054480001"),
        QStringLiteral("80b01579020064"),
        QStringLiteral("00c0000064"),
        QStringLiteral("00a4040008a000000054480001"),
        QStringLiteral("80b00167020012"),
        QStringLiteral("00c0000012"),
    };
    EXPECT_EQ(TIdCardReading::CommandSequence(false), expected);
    // With the photo, 42 commands follow the first twelve, in pairs; indexes 12–13 are the first
    // pair and 52–53 the last.
    const QStringList withPhoto = TIdCardReading::CommandSequence(true);
    ASSERT_EQ(withPhoto.size(), 12 + 42);
    EXPECT_EQ(withPhoto[12], QStringLiteral("80b0017b0200fe"));
    EXPECT_EQ(withPhoto[13], QStringLiteral("00c00000fe"));
    EXPECT_EQ(withPhoto[52], QStringLiteral("80b01553020026"));
    EXPECT_EQ(withPhoto[53], QStringLiteral("00c0000026"));
}

TEST(IdCardReading, NameBlocks) {
    struct Case {
        const char* name;
        QString block;
        QStringList fields; // Thai prefix, first, surname, English prefix, first, surname
        QDate birth;
    };
    // Trace of the first case: splitting on '#' gives seven parts. The fourth part holds the Thai
    // surname and the English prefix, parted by a run of spaces, so the one space in "Pol. Capt."
    // stays. The last part holds the English surname and the birth digits 25301231, and 2530 - 543
    // = 1987. A non-empty third part, as in the second case, is taken as the first name, and the
    // part before it is joined to the prefix.
    const Case cases[] = {
        {"seven parts",
         QStringLiteral("นาย#ทดสอบ##ใจงาม      Mr.#Thotsop##Jai-ngam     25301231 "),
         {QStringLiteral("นาย"), QStringLiteral("ทดสอบ"), QStringLiteral("ใจงาม"), QStringLiteral("Mr."),
          QStringLiteral("Thotsop"), QStringLiteral("Jai-ngam")},
         QDate(1987, 12, 31)},
        {"middle names",
         QStringLiteral("นางสาว#สมหญิง#กลาง#ทองดี   Miss#Somying#Klang#Thongdee   252001011"),
         {QStringLiteral("นางสาวสมหญิง"), QStringLiteral("กลาง"), QStringLiteral("ทองดี"),
          QStringLiteral("Miss Somying"), QStringLiteral("Klang"), QStringLiteral("Thongdee")},
         QDate(1977, 1, 1)},
        {"English prefix of two words",
         QStringLiteral("ร.ต.อ.#สมชาย##ใจดี   Pol. Capt.#Somchai##Jaidee   25110229 "),
         {QStringLiteral("ร.ต.อ."), QStringLiteral("สมชาย"), QStringLiteral("ใจดี"),
          QStringLiteral("Pol. Capt."), QStringLiteral("Somchai"), QStringLiteral("Jaidee")},
         QDate(1968, 2, 29)},
        {"English name without a Thai part before it stops at index 2",
         QStringLiteral("A#B#C#D#E#F#G#25300101"),
         {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D E"),
          QStringLiteral("F"), QStringLiteral("G")},
         QDate(1987, 1, 1)},
    };
    // A new reading for each case, so no field carries over between cases.
    for (const Case& c : cases) {
        TIdCardReading card;
        card.ParseNames(c.block);
        EXPECT_EQ((QStringList{card.ThaiInitial, card.ThaiName, card.ThaiSurName, card.EngInitial,
                               card.EngName, card.EngSurName}),
                  c.fields)
            << c.name;
        EXPECT_EQ(card.BirthDate.Date, c.birth) << c.name;
    }
}

TEST(IdCardReading, NameBlocksOfFewerThanSevenPartsAreAnIndexError) {
    struct Case {
        QString block;
        QString message;
    };
    // The index in the message equals the number of parts, the first one missing: an empty block
    // has 0 parts, blanks alone have 1, and the third block splits into 5.
    const Case cases[] = {
        {QString(), QStringLiteral("List index out of bounds (0)")},
        {QStringLiteral("      "), QStringLiteral("List index out of bounds (1)")}, // one empty part
        {QStringLiteral("นาย#ทดสอบ##ใจงาม Mr.#Thotsop"), QStringLiteral("List index out of bounds (5)")},
        {QStringLiteral("a#b#c#d#e#f"), QStringLiteral("List index out of bounds (6)")},
    };
    for (const Case& c : cases) {
        TIdCardReading card;
        // try/catch rather than EXPECT_THROW, so the error's message can be compared.
        try {
            card.ParseNames(c.block);
            ADD_FAILURE() << "no error for " << c.block.toStdString();
        } catch (const EStringListError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST(IdCardReading, CardDates) {
    struct Case {
        QString digits;
        QDate date;
        QString text;
    };
    // The first eight characters are read as year, month and day in the Buddhist era, and anything
    // after them is ignored, as the X shows. 2543 - 543 = 2000, a leap year, so 29 February is
    // accepted. Text is always built from the digits as day/month/year.
    const Case cases[] = {
        {QStringLiteral("25301231"), QDate(1987, 12, 31), QStringLiteral("31/12/2530")},
        {QStringLiteral("25620115X"), QDate(2019, 1, 15), QStringLiteral("15/01/2562")},
        {QStringLiteral("25430229"), QDate(2000, 2, 29), QStringLiteral("29/02/2543")},
        // A lifetime card and dates without day or month are no errors and give no date.
        {QStringLiteral("99999999"), QDate(), QStringLiteral("99/99/9999")},
        {QStringLiteral("25300000"), QDate(), QStringLiteral("00/00/2530")},
        {QStringLiteral("25300300"), QDate(), QStringLiteral("00/03/2530")},
        {QStringLiteral("25300015"), QDate(), QStringLiteral("15/00/2530")},
    };
    for (const Case& c : cases) {
        const TIdCardDate d = TIdCardReading::DecodeCardDate(c.digits);
        EXPECT_EQ(d.Date, c.date) << c.digits.toStdString();
        EXPECT_EQ(d.Text, c.text) << c.digits.toStdString();
    }
}

TEST(IdCardReading, CardDatesThatAreNoDatesAreAConversionError) {
    struct Case {
        QString digits;
        QString message;
    };
    // Year 0500 - 543 = -43 is before year 1. For "2530" the year converts, but the month slice is
    // empty, so '' is quoted; for an empty string the year slice itself is empty.
    const Case cases[] = {
        {QStringLiteral("25300231"), QStringLiteral("Invalid argument to date encode")},
        {QStringLiteral("25301301"), QStringLiteral("Invalid argument to date encode")},
        {QStringLiteral("05000101"), QStringLiteral("Invalid argument to date encode")}, // before year 1
        {QStringLiteral("abcd0101"), QStringLiteral("'abcd' is not a valid integer value")},
        {QString(), QStringLiteral("'' is not a valid integer value")},
        {QStringLiteral("2530"), QStringLiteral("'' is not a valid integer value")},
    };
    for (const Case& c : cases) {
        try {
            TIdCardReading::DecodeCardDate(c.digits);
            ADD_FAILURE() << "no error for " << c.digits.toStdString();
        } catch (const zv::EConvertError& e) {
            EXPECT_EQ(e.Message(), c.message) << c.digits.toStdString();
        }
    }
    TIdCardReading card;
    // The issue date is read from the first eight digits and the expiry date from the next eight;
    // 99999999 is the lifetime expiry, and the trailing blanks are ignored.
    card.ParseCardDates(QStringLiteral("2560060199999999  "));
    EXPECT_EQ(card.IssueDate.Date, QDate(2017, 6, 1));
    EXPECT_FALSE(card.ExpiryDate.Date.isValid());
    EXPECT_EQ(card.ExpiryDate.Text, QStringLiteral("99/99/9999"));
}

TEST(IdCardReading, Addresses) {
    struct Case {
        const char* name;
        QString block;
        QStringList fields; // AddrNo, Tork, Road, Tambol, Amphor, Province
        QString province;
    };
    // Fields are not filled by position alone: in the third case the third part goes to Tambol and
    // Road stays empty. Trailing blanks are trimmed from the province. GetProvince drops the
    // leading จังหวัด, keeps กรุงเทพมหานคร whole, and gives an empty result when there is no
    // province.
    const Case cases[] = {
        {"provincial",
         QStringLiteral("12/3#หมู่ที่ 5#ถนนสุขุมวิท#ตำบลบางพลี#อำเภอบางพลี#จังหวัดสมุทรปราการ      "),
         {QStringLiteral("12/3"), QStringLiteral("หมู่ที่ 5"), QStringLiteral("ถนนสุขุมวิท"),
          QStringLiteral("ตำบลบางพลี"), QStringLiteral("อำเภอบางพลี"), QStringLiteral("จังหวัดสมุทรปราการ")},
         QStringLiteral("สมุทรปราการ")},
        {"Bangkok",
         QStringLiteral("99/12#ซอยลาดพร้าว 15##ถนนลาดพร้าว#แขวงจอมพล#เขตจตุจักร#กรุงเทพมหานคร"),
         {QStringLiteral("99/12"), QStringLiteral("ซอยลาดพร้าว 15"), QStringLiteral("ถนนลาดพร้าว"),
          QStringLiteral("แขวงจอมพล"), QStringLiteral("เขตจตุจักร"), QStringLiteral("กรุงเทพมหานคร")},
         QStringLiteral("กรุงเทพมหานคร")},
        {"house-number keywords",
         QStringLiteral("เลขที่ 7 อาคารเอ ชั้น 3#ตรอกวัด#แขวงวัดเลียบ"),
         {QStringLiteral("เลขที่ 7 อาคารเอ ชั้น 3"), QStringLiteral("ตรอกวัด"), QString(),
          QStringLiteral("แขวงวัดเลียบ"), QString(), QString()},
         QString()},
        {"empty", QString(), {QString(), QString(), QString(), QString(), QString(), QString()}, QString()},
    };
    for (const Case& c : cases) {
        TIdCardReading card;
        card.ParseAddress(c.block);
        EXPECT_EQ((QStringList{card.AddrNo, card.Tork, card.Road, card.Tambol, card.Amphor, card.Province}),
                  c.fields)
            << c.name;
        EXPECT_EQ(card.GetProvince(), c.province) << c.name;
    }
}

TEST(IdCardReading, ReadsEveryBlockWithTheFixedSequence) {
    CardSender sender(zvtest::CardImage(zvtest::ProvincialLifetimeIdentity()));
    QStringList log;
    TIdCardReading card;
    // std::ref keeps the commands in this sender, so sender.sent can be compared afterwards.
    card.ReadCard(std::ref(sender), [&](const QString& line) { log << line; });
    EXPECT_EQ(sender.sent, TIdCardReading::CommandSequence(false));
    EXPECT_EQ(card.IdNumber, QStringLiteral("1509900123453"));
    EXPECT_EQ(card.ThaiSurName, QStringLiteral("ทองดี"));
    EXPECT_EQ(card.EngInitial, QStringLiteral("Miss Somying"));
    EXPECT_EQ(card.Tork, QStringLiteral("หมู่ที่ 5"));
    EXPECT_EQ(card.BirthDate.Text, QStringLiteral("00/03/2495"));
    EXPECT_EQ(card.IssueDate.Date, QDate(2017, 6, 1));
    EXPECT_EQ(card.ExpiryDate.Text, QStringLiteral("99/99/9999"));
    // There is one log line per block; the last one shows the raw date digits of that block.
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log[0], QStringLiteral("***ID=1509900123453"));
    EXPECT_TRUE(log[1].startsWith(QStringLiteral("***Name=นางสาว#สมหญิง#กลาง#ทองดี ")));
    EXPECT_TRUE(log[2].startsWith(QStringLiteral("***Address=12/3#")));
    EXPECT_EQ(log[3], QStringLiteral("***Last=256006019999999901"));
    EXPECT_TRUE(card.Photo.isNull()); // the photo is not read unless asked
}

TEST(IdCardReading, PulledCardStopsAtTheEmptyIdentityBlock) {
    // A fixed clock makes the reading's dates predictable; after the failure, IssueDate holds that
    // clock's day.
    zv::setClock(std::make_shared<zv::FixedClock>(zv::EncodeDate(2024, 5, 6)));
    TIdCardReading card;
    card.IdNumber = QStringLiteral("stale");
    QStringList sent;
    try {
        // Every command gets an empty answer, as from a card pulled out.
        card.ReadCard(
            [&](const QString& hex) {
                sent << hex;
                return QByteArray();
            },
            {});
        ADD_FAILURE() << "no error";
    } catch (const EIdNumberError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("อ่านเลขประจำตัวประชาชนจากบัตรไม่ได้"));
    }
    // The real clock is restored before the checks, so that no later test sees the fixed one.
    zv::setClock(nullptr);
    // Only the identity block's three commands are sent, and the stale number is cleared rather
    // than kept.
    EXPECT_EQ(sent.size(), 3); // the identity block only
    EXPECT_TRUE(card.IdNumber.isEmpty());
    EXPECT_EQ(card.IssueDate.Date, QDate(2024, 5, 6));
}

TEST(IdCardReading, CitizenNumberNeedsThirteenDigitsAndItsCheckDigit) {
    struct Case {
        QString number;
        bool valid;
    };
    // Weights run from 13 down to 2 over the first twelve digits, and the check digit is 11 minus
    // the sum mod 11, keeping only its last digit. For 3100912345679:
    // 39+12+0+0+81+8+14+18+20+20+18+14 = 244, and 244 mod 11 = 2, so 11 - 2 = 9. Only exactly 13
    // ASCII digits qualify.
    const Case cases[] = {
        {QStringLiteral("3100912345679"), true},
        {QStringLiteral("1509900123453"), true},
        {QStringLiteral("1101700230708"), true},
        {QStringLiteral("0100000000000"), true}, // 11 - 1: the check digit 10 is written 0
        {QStringLiteral("0000000000001"), true}, // 11 - 0: 11 is written 1
        {QStringLiteral("0100000000001"), false},
        {QStringLiteral("3100912345671"), false}, // check digit
        {QStringLiteral("1509900123458"), false},
        {QStringLiteral("310091234567"), false}, // 12 digits
        {QStringLiteral("31009123456790"), false},
        {QStringLiteral("3100912345679 "), false},
        {QStringLiteral(" 310091234567"), false},
        {QStringLiteral("31009-2345679"), false},
        {QString(13, QChar(0)), false},
        {QString(13, u' '), false},
        {QString(), false},
        {QStringLiteral("๓๑๐๐๙๑๒๓๔๕๖๗๙"), false}, // Thai digits are no card data
    };
    for (const Case& c : cases)
        EXPECT_EQ(TIdCardReading::IsCitizenId(c.number), c.valid) << c.number.toStdString();
}

// A reading whose identity block holds no valid number stops there: nothing else is read and
// no number is handed on.
TEST(IdCardReading, IdentityWithoutAValidNumberStopsTheReading) {
    struct Case {
        const char* name;
        QByteArray identity; // the identity fetch's answer
        QString message;
    };
    const QString unreadable = QStringLiteral("อ่านเลขประจำตัวประชาชนจากบัตรไม่ได้");
    const QString invalid = QStringLiteral("เลขประจำตัวประชาชนที่อ่านจากบัตรไม่ถูกต้อง");
    const Case cases[] = {
        {"fetch failed", QByteArray(), unreadable},
        {"NUL-filled", QByteArray(13, '\0'), invalid},
        {"blank", QByteArray(13, ' '), invalid},
        {"check digit", QByteArray("3100912345671"), invalid},
        {"short", QByteArray("310091234567"), invalid},
        {"trailing NUL", QByteArray("310091234567\0", 13), invalid},
    };
    // The wrapper replaces only the answer to the identity fetch, which is the third command: an
    // empty answer gives the "unreadable" message, and any other bad number gives the "invalid"
    // one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardSender inner(zvtest::CardImage(zvtest::BangkokIdentity()));
        QStringList log;
        TIdCardReading card;
        // The number from the earlier reading must be cleared when the new number is rejected.
        card.IdNumber = QStringLiteral("3100912345679"); // from an earlier reading
        try {
            card.ReadCard(
                [&](const QString& hex) {
                    const QByteArray answer = inner(hex);
                    return hex == QLatin1String("00c000000d") ? c.identity : answer;
                },
                [&](const QString& line) { log << line; });
            ADD_FAILURE() << "no error";
        } catch (const EIdNumberError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        // Three commands and one log line show that the reading stopped right after the identity
        // block.
        EXPECT_EQ(inner.sent.size(), 3);
        EXPECT_EQ(log.size(), 1);
        EXPECT_TRUE(card.IdNumber.isEmpty());
    }
}

// A small solid-colour JPEG encoded in memory, small enough to fit in the card's photo area.
QByteArray SmallJpeg() {
    QImage image(24, 32, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

TEST(IdCardReading, PhotoIsReadInPiecesAndDecoded) {
    zvtest::ThaiIdentity who = zvtest::BangkokIdentity();
    who.photo = SmallJpeg();
    ASSERT_LT(who.photo.size(), zvtest::kPhotoLength);
    CardSender sender(zvtest::CardImage(who));
    QStringList log;
    QList<int> progress;
    TIdCardReading card;
    card.ReadPhoto = true;
    card.ReadCard(
        std::ref(sender), [&](const QString& line) { log << line; },
        [&](int position) { progress << position; });
    // The photo commands come after the twelve text commands, in the full fixed sequence.
    EXPECT_EQ(sender.sent, TIdCardReading::CommandSequence(true));
    // PhotoData holds the whole photo area, kPhotoLength bytes, with padding after the JPEG, yet
    // it still decodes to 24 by 32.
    EXPECT_EQ(card.PhotoData().size(), zvtest::kPhotoLength);
    EXPECT_TRUE(card.PhotoData().startsWith(who.photo));
    EXPECT_EQ(card.Photo.size(), QSize(24, 32));
    EXPECT_TRUE(log.contains(QStringLiteral("Reading image...")));
    EXPECT_TRUE(log.contains(QStringLiteral("ImageStream.Size  = 5118")));
    // Progress is reported 22 times, from 0 to 21.
    ASSERT_EQ(progress.size(), 22);
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 21);
}

TEST(IdCardReading, PhotoLongerThanTheBufferIsCut) {
    // A card that answers every photo piece with more than was asked for.
    CardSender inner(zvtest::CardImage(zvtest::BangkokIdentity()));
    int photoFetches = 0;
    const QByteArray jpeg = SmallJpeg();
    TIdCardReading card;
    card.ReadPhoto = true;
    card.ReadCard(
        [&](const QString& hex) {
            // Photo commands follow the twelve text commands; only the fetches among them are
            // replaced, and these are recorded by hand because they bypass inner.
            if (inner.sent.size() >= 12 && hex.startsWith(QStringLiteral("00c0"))) {
                inner.sent << hex;
                // The first piece holds a valid JPEG; the rest is padding after its end marker.
                return photoFetches++ == 0 ? jpeg + QByteArray(300, '\0') : QByteArray(300, '\x55');
            }
            return inner(hex);
        },
        {});
    // However long the answers, PhotoData is cut at PhotoBufferSize; the JPEG at its start still
    // decodes.
    EXPECT_EQ(card.PhotoData().size(), TIdCardReading::PhotoBufferSize);
    EXPECT_TRUE(card.PhotoData().startsWith(jpeg));
    EXPECT_FALSE(card.Photo.isNull());
}

TEST(IdCardReading, PhotoThatIsNoJpegIsAnError) {
    zvtest::ThaiIdentity who = zvtest::BangkokIdentity();
    who.photo = QByteArray(400, 'x');
    CardSender sender(zvtest::CardImage(who));
    TIdCardReading card;
    card.ReadPhoto = true;
    // Photo data that is no JPEG throws, and Photo stays null.
    EXPECT_THROW(card.ReadCard(std::ref(sender), {}), zv::Exception);
    EXPECT_TRUE(card.Photo.isNull());
    // The text fields were read before the photo.
    EXPECT_EQ(card.IdNumber, QStringLiteral("3100912345679"));
}

TEST(IdCardReading, DateToThaiTextAddsTheBuddhistEra) {
    // The year gains 543, while day and month are zero-padded: 2024 + 543 = 2567, and 5 February
    // is written 05/02.
    EXPECT_EQ(TIdCardReading::DateToThaiText(QDate(1987, 12, 31)), QStringLiteral("31/12/2530"));
    EXPECT_EQ(TIdCardReading::DateToThaiText(QDate(2024, 2, 5)), QStringLiteral("05/02/2567"));
}

} // namespace

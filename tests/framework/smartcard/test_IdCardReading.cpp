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

using namespace Qt::StringLiterals;

namespace {

// Sends through the simulated card, keeping the commands.
struct CardSender {
    explicit CardSender(const QByteArray& image) : card(zvtest::Bytes(image.begin(), image.end())) {}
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

TEST(IdCardReading, TheFixedCommandSequence) {
    const QStringList expected = {
        u"00a4040008a000000054480001"_s, u"80b0000402000d"_s, u"00c000000d"_s,
        u"00a4040008a000000054480001"_s, u"80b000110200d1"_s, u"00c00000d1"_s,
        u"00a4040008a000000054480001"_s, u"80b01579020064"_s, u"00c0000064"_s,
        u"00a4040008a000000054480001"_s, u"80b00167020012"_s, u"00c0000012"_s,
    };
    EXPECT_EQ(TIdCardReading::CommandSequence(false), expected);
    const QStringList withPhoto = TIdCardReading::CommandSequence(true);
    ASSERT_EQ(withPhoto.size(), 12 + 42);
    EXPECT_EQ(withPhoto[12], u"80b0017b0200fe"_s);
    EXPECT_EQ(withPhoto[13], u"00c00000fe"_s);
    EXPECT_EQ(withPhoto[52], u"80b01553020026"_s);
    EXPECT_EQ(withPhoto[53], u"00c0000026"_s);
}

TEST(IdCardReading, NameBlocks) {
    struct Case {
        const char* name;
        QString block;
        QStringList fields; // Thai prefix, first, surname, English prefix, first, surname
        QDate birth;
    };
    const Case cases[] = {
        {"seven parts",
         u"นาย#ทดสอบ##ใจงาม      Mr.#Thotsop##Jai-ngam     25301231 "_s,
         {u"นาย"_s, u"ทดสอบ"_s, u"ใจงาม"_s, u"Mr."_s, u"Thotsop"_s, u"Jai-ngam"_s},
         QDate(1987, 12, 31)},
        {"middle names",
         u"นางสาว#สมหญิง#กลาง#ทองดี   Miss#Somying#Klang#Thongdee   252001011"_s,
         {u"นางสาวสมหญิง"_s, u"กลาง"_s, u"ทองดี"_s, u"Miss Somying"_s, u"Klang"_s, u"Thongdee"_s},
         QDate(1977, 1, 1)},
        {"English prefix of two words",
         u"ร.ต.อ.#สมชาย##ใจดี   Pol. Capt.#Somchai##Jaidee   25110229 "_s,
         {u"ร.ต.อ."_s, u"สมชาย"_s, u"ใจดี"_s, u"Pol. Capt."_s, u"Somchai"_s, u"Jaidee"_s},
         QDate(1968, 2, 29)},
        {"English name without a Thai part before it stops at index 2",
         u"A#B#C#D#E#F#G#25300101"_s,
         {u"A"_s, u"B"_s, u"C"_s, u"D E"_s, u"F"_s, u"G"_s},
         QDate(1987, 1, 1)},
    };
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
    const Case cases[] = {
        {QString(), u"List index out of bounds (0)"_s},
        {u"      "_s, u"List index out of bounds (1)"_s}, // one empty part
        {u"นาย#ทดสอบ##ใจงาม Mr.#Thotsop"_s, u"List index out of bounds (5)"_s},
        {u"a#b#c#d#e#f"_s, u"List index out of bounds (6)"_s},
    };
    for (const Case& c : cases) {
        TIdCardReading card;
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
    const Case cases[] = {
        {u"25301231"_s, QDate(1987, 12, 31), u"31/12/2530"_s},
        {u"25620115X"_s, QDate(2019, 1, 15), u"15/01/2562"_s},
        {u"25430229"_s, QDate(2000, 2, 29), u"29/02/2543"_s},
        // A lifetime card and dates without day or month are no errors and give no date.
        {u"99999999"_s, QDate(), u"99/99/9999"_s},
        {u"25300000"_s, QDate(), u"00/00/2530"_s},
        {u"25300300"_s, QDate(), u"00/03/2530"_s},
        {u"25300015"_s, QDate(), u"15/00/2530"_s},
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
    const Case cases[] = {
        {u"25300231"_s, u"Invalid argument to date encode"_s},
        {u"25301301"_s, u"Invalid argument to date encode"_s},
        {u"05000101"_s, u"Invalid argument to date encode"_s}, // before year 1
        {u"abcd0101"_s, u"'abcd' is not a valid integer value"_s},
        {QString(), u"'' is not a valid integer value"_s},
        {u"2530"_s, u"'' is not a valid integer value"_s},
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
    card.ParseCardDates(u"2560060199999999  "_s);
    EXPECT_EQ(card.IssueDate.Date, QDate(2017, 6, 1));
    EXPECT_FALSE(card.ExpiryDate.Date.isValid());
    EXPECT_EQ(card.ExpiryDate.Text, u"99/99/9999"_s);
}

TEST(IdCardReading, Addresses) {
    struct Case {
        const char* name;
        QString block;
        QStringList fields; // AddrNo, Tork, Road, Tambol, Amphor, Province
        QString province;
    };
    const Case cases[] = {
        {"provincial",
         u"12/3#หมู่ที่ 5#ถนนสุขุมวิท#ตำบลบางพลี#อำเภอบางพลี#จังหวัดสมุทรปราการ      "_s,
         {u"12/3"_s, u"หมู่ที่ 5"_s, u"ถนนสุขุมวิท"_s, u"ตำบลบางพลี"_s, u"อำเภอบางพลี"_s, u"จังหวัดสมุทรปราการ"_s},
         u"สมุทรปราการ"_s},
        {"Bangkok",
         u"99/12#ซอยลาดพร้าว 15##ถนนลาดพร้าว#แขวงจอมพล#เขตจตุจักร#กรุงเทพมหานคร"_s,
         {u"99/12"_s, u"ซอยลาดพร้าว 15"_s, u"ถนนลาดพร้าว"_s, u"แขวงจอมพล"_s, u"เขตจตุจักร"_s, u"กรุงเทพมหานคร"_s},
         u"กรุงเทพมหานคร"_s},
        {"house-number keywords",
         u"เลขที่ 7 อาคารเอ ชั้น 3#ตรอกวัด#แขวงวัดเลียบ"_s,
         {u"เลขที่ 7 อาคารเอ ชั้น 3"_s, u"ตรอกวัด"_s, QString(), u"แขวงวัดเลียบ"_s, QString(), QString()},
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
    card.ReadCard(std::ref(sender), [&](const QString& line) { log << line; });
    EXPECT_EQ(sender.sent, TIdCardReading::CommandSequence(false));
    EXPECT_EQ(card.IdNumber, u"1509900123458"_s);
    EXPECT_EQ(card.ThaiSurName, u"ทองดี"_s);
    EXPECT_EQ(card.EngInitial, u"Miss Somying"_s);
    EXPECT_EQ(card.Tork, u"หมู่ที่ 5"_s);
    EXPECT_EQ(card.BirthDate.Text, u"00/03/2495"_s);
    EXPECT_EQ(card.IssueDate.Date, QDate(2017, 6, 1));
    EXPECT_EQ(card.ExpiryDate.Text, u"99/99/9999"_s);
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log[0], u"***ID=1509900123458"_s);
    EXPECT_TRUE(log[1].startsWith(u"***Name=นางสาว#สมหญิง#กลาง#ทองดี "_s));
    EXPECT_TRUE(log[2].startsWith(u"***Address=12/3#"_s));
    EXPECT_EQ(log[3], u"***Last=256006019999999901"_s);
    EXPECT_TRUE(card.Photo.isNull()); // the photo is not read unless asked
}

TEST(IdCardReading, PulledCardStopsAtTheEmptyNameBlock) {
    zv::setClock(std::make_shared<zv::FixedClock>(zv::EncodeDate(2024, 5, 6)));
    TIdCardReading card;
    card.IdNumber = u"stale"_s;
    QStringList sent;
    try {
        card.ReadCard(
            [&](const QString& hex) {
                sent << hex;
                return QByteArray();
            },
            {});
        ADD_FAILURE() << "no error";
    } catch (const EStringListError& e) {
        EXPECT_EQ(e.Message(), u"List index out of bounds (0)"_s);
    }
    zv::setClock(nullptr);
    EXPECT_EQ(sent.size(), 6); // identity and name blocks only
    EXPECT_TRUE(card.IdNumber.isEmpty());
    EXPECT_EQ(card.IssueDate.Date, QDate(2024, 5, 6));
}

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
    EXPECT_EQ(sender.sent, TIdCardReading::CommandSequence(true));
    EXPECT_EQ(card.PhotoData().size(), zvtest::kPhotoLength);
    EXPECT_TRUE(card.PhotoData().startsWith(who.photo));
    EXPECT_EQ(card.Photo.size(), QSize(24, 32));
    EXPECT_TRUE(log.contains(u"Reading image..."_s));
    EXPECT_TRUE(log.contains(u"ImageStream.Size  = 5118"_s));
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
            if (inner.sent.size() >= 12 && hex.startsWith(u"00c0"_s)) {
                inner.sent << hex;
                // The first piece holds a valid JPEG; the rest is padding after its end marker.
                return photoFetches++ == 0 ? jpeg + QByteArray(300, '\0') : QByteArray(300, '\x55');
            }
            return inner(hex);
        },
        {});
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
    EXPECT_THROW(card.ReadCard(std::ref(sender), {}), zv::Exception);
    EXPECT_TRUE(card.Photo.isNull());
    // The text fields were read before the photo.
    EXPECT_EQ(card.IdNumber, u"3100912345671"_s);
}

TEST(IdCardReading, DateToThaiTextAddsTheBuddhistEra) {
    EXPECT_EQ(TIdCardReading::DateToThaiText(QDate(1987, 12, 31)), u"31/12/2530"_s);
    EXPECT_EQ(TIdCardReading::DateToThaiText(QDate(2024, 2, 5)), u"05/02/2567"_s);
}

} // namespace

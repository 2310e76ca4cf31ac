// Reading a sale by its abbreviated number from the demo stations, up to the customer.

#include "SaleReaderFixture.h"
#include "platform/core/DateTime.h"
#include "share/SQLFunc.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace zv;
using zvtest::DemoConnect;
using zvtest::Dialect;

// The cases show the rule for the number that comes back after a read. A remembered number returns
// unless it equals the previous sale's stored number. In the one case where the sale shows a
// number now, that number returns instead. An empty remembered number gives an empty result.
TEST(SaleReaderRestore, OnlyTheOperatorsOwnNumberComesBack) {
    struct Case {
        const char* remembered;
        const char* previousStored;
        const char* shownNow;
        const char* expected;
    } const cases[] = {
        {"INV-77", "", "", "INV-77"},                   // typed before reading
        {"IV256703/005", "IV256703/005", "", ""},       // the last sale's stored number
        {"INV-77", "IV256703/005", "", "INV-77"},       // typed over a stored one
        {"INV-77", "", "IV256703/005", "IV256703/005"}, // this sale has its own
        {"", "IV256703/005", "", ""},
    };
    for (const Case& c : cases) {
        // The trace names the remembered number, so the last case shows an empty trace.
        SCOPED_TRACE(c.remembered);
        EXPECT_EQ(TSaleReader::FullInvNoToRestore(QString::fromUtf8(c.remembered),
                                                  QString::fromUtf8(c.previousStored),
                                                  QString::fromUtf8(c.shownNow)),
                  QString::fromUtf8(c.expected));
    }
}

namespace {

// Two stations are connected. A number whose first four digits name any other station, such as
// 0009, finds no connection.
class SaleReading : public zvtest::SaleReaderTest {
protected:
    void SetUp() override {
        connectStations({{QStringLiteral("Pos-0001"), QStringLiteral("pos-0001")},
                         {QStringLiteral("Pos-0002"), QStringLiteral("pos-0002")}});
    }

    // Clearing the recorded boxes first means each check sees only the boxes of this one read. The
    // fixture's print dataset and lines are reused by every read in a test.
    bool read(const QString& number, TDateTime date) {
        boxes.clear();
        return reader.Read(number, date, settings, files, fullTInv, lines);
    }

    TClientDataSet fullTInv;
    TSaleLines lines;
};

const TDateTime kMarch = EncodeDate(2024, 3, 15);
const TDateTime kApril = EncodeDate(2024, 4, 12);

} // namespace

// Each number is wrong in one way: eleven digits, thirteen digits, a dash, a letter, or a leading
// blank. Every one gets the same single box and leaves the connection closed, so it is refused
// before any station is opened.
TEST_P(SaleReading, NumbersThatAreNotTwelveDigitsAreRefused) {
    for (const char* number :
         {"00010000000", "0001000000011", "0001-0000001", "00010000000a", " 00100000001"}) {
        SCOPED_TRACE(number);
        EXPECT_FALSE(read(QLatin1String(number), kMarch));
        EXPECT_EQ(boxes.texts(), QStringList({QStringLiteral("เลขที่ใบกำกับภาษีอย่างย่อไม่ถูกต้อง")}));
        EXPECT_FALSE(conn.Connected());
    }
}

// The station 0009 has no connection name, so its box names the connection it looked for.
TEST_P(SaleReading, MissingStationPeriodOrSaleIsNotFound) {
    EXPECT_FALSE(read(QStringLiteral("000900000001"), kMarch));
    EXPECT_EQ(boxes.texts(), QStringList({QStringLiteral("ไม่สามารถติดต่อฐานข้อมูล Pos-0009")}));
    struct Case {
        const char* number;
        TDateTime date;
    } const cases[] = {
        {"000100000099", kMarch}, {"000100000001", EncodeDate(2023, 1, 10)}, {"000100000012", kApril}};
    // The three cases are a number absent from the March period, a date with no period, and a
    // number absent from April. Each leaves the state reset, with no sale key and no table suffix.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_FALSE(read(QLatin1String(c.number), c.date));
        EXPECT_EQ(boxes.texts(), QStringList({QStringLiteral("ไม่พบรายละเอียดบิลขายที่ต้องการ")}));
        EXPECT_FALSE(conn.Connected());
        EXPECT_EQ(reader.State.SaleKey, -1);
        EXPECT_EQ(reader.State.TableSuffix, QString());
    }
}

TEST_P(SaleReading, APlainSaleFillsThePrintDatasetAndTheList) {
    // The connection is closed after a successful read as well. The table suffix follows the date:
    // March 2024 gives "2403" here, and April 2024 gives "2404" further down.
    ASSERT_TRUE(read(QStringLiteral("000100000001"), kMarch)) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_FALSE(conn.Connected());
    EXPECT_EQ(reader.State.StationConnection, QStringLiteral("Pos-0001"));
    EXPECT_EQ(reader.State.StationNo, QStringLiteral("0001"));
    EXPECT_EQ(reader.State.TableSuffix, QStringLiteral("2403"));
    EXPECT_EQ(reader.State.VatRate, Currency::fromInt(7));
    EXPECT_GT(reader.State.SaleKey, 0);
    EXPECT_TRUE(reader.State.SaleLoaded);
    EXPECT_EQ(reader.State.StoredFullInvNo, QString());
    EXPECT_GT(fullTInv.RecordCount(), 0);
    EXPECT_FALSE(lines.Items.isEmpty());
    EXPECT_FALSE(lines.ThaiBaht.isEmpty());
    EXPECT_EQ(reader.StructureKind(), 0);
    EXPECT_TRUE(QFile::exists(files.SaleFile));
    EXPECT_TRUE(QFile::exists(files.PrintFile));
}

TEST_P(SaleReading, APrintedSaleBringsItsNumberCountAndCustomer) {
    ASSERT_TRUE(read(QStringLiteral("000100000007"), kMarch)) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(reader.State.StoredFullInvNo, QStringLiteral("IV256703/005"));
    EXPECT_EQ(reader.State.PrintCount, 1);
    EXPECT_EQ(reader.State.CustomerKey, 101);
    // The next sale, never printed, starts without them.
    ASSERT_TRUE(read(QStringLiteral("000100000001"), kMarch));
    EXPECT_EQ(reader.State.StoredFullInvNo, QString());
    EXPECT_EQ(reader.State.PrintCount, 0);
}

TEST_P(SaleReading, ACancelledSaleIsNotLoaded) {
    EXPECT_FALSE(read(QStringLiteral("000100000006"), kMarch));
    EXPECT_EQ(boxes.texts(), QStringList({QStringLiteral("บิลที่ต้องการถูกยกเลิกไปแล้ว")}));
    EXPECT_FALSE(reader.State.SaleLoaded);
    EXPECT_FALSE(conn.Connected());
}

TEST_P(SaleReading, ThePrintStructureFollowsTheKindAndTheStationPeriod) {
    // The structure suffix and kind follow the latest read's period and the PosDateType setting.
    // Kinds 1 and 2 both build a print dataset.
    ASSERT_TRUE(read(QStringLiteral("000100000001"), kMarch));
    EXPECT_EQ(reader.StructureSuffix(), QStringLiteral("2403"));
    ASSERT_TRUE(read(QStringLiteral("000100000009"), kApril)) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(reader.StructureSuffix(), QStringLiteral("2404"));
    settings.PosDateType = 2;
    ASSERT_TRUE(read(QStringLiteral("000100000009"), kApril)) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(reader.StructureKind(), 2);
    settings.PosDateType = 1;
    ASSERT_TRUE(read(QStringLiteral("000100000009"), kApril)) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(reader.StructureKind(), 1);
    EXPECT_GT(fullTInv.RecordCount(), 0);
    EXPECT_NE(fullTInv.FindField(QStringLiteral("PSD_TYPE")), nullptr);
    // Kind 5 is not a kind the reader knows, so the read fails with one generic error box and
    // disconnects.
    settings.PosDateType = 5;
    EXPECT_FALSE(read(QStringLiteral("000100000009"), kApril));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.texts().at(0).startsWith(QStringLiteral("พบข้อผิดพลาด ")));
    EXPECT_FALSE(conn.Connected());
}

TEST_P(SaleReading, AFileThatCannotBeWrittenEndsInTheReadErrorAndDisconnects) {
    // An ordinary file named blocker is used as a folder in the sale file's path, so writing the
    // sale file fails.
    QFile blocker(env.path(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    files.SaleFile = blocker.fileName() + QStringLiteral("/PosData.cds");
    EXPECT_FALSE(read(QStringLiteral("000100000001"), kMarch));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.texts().at(0).startsWith(QStringLiteral("พบข้อผิดพลาด ")));
    EXPECT_TRUE(boxes.texts().at(0).endsWith(QStringLiteral(" ขณะอ่านรายละเอียดบิลขายที่ต้องการ")));
    EXPECT_FALSE(conn.Connected());
    EXPECT_EQ(reader.State.SaleKey, -1);
}

// Failures of the layers below come back to the reader, which shows each once: a VAT rate that
// cannot be read stops the read (no invoice on a rate guessed), and a print file gone since it was
// built leaves the sale unloaded with the file named.
TEST_P(SaleReading, FailuresBelowAreShownOnceByTheReader) {
    // The first read creates the print file. Removing it makes the next read fail when it loads
    // that file, and the box must name it.
    ASSERT_TRUE(read(QStringLiteral("000100000001"), kMarch)) << boxes.texts().join(u'\n').toStdString();
    ASSERT_TRUE(QFile::remove(files.PrintFile));
    EXPECT_FALSE(read(QStringLiteral("000100000002"), kMarch));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.texts().at(0).contains(QStringLiteral("FullTInv.cds")))
        << boxes.texts().at(0).toStdString();
    EXPECT_FALSE(reader.State.SaleLoaded);
    EXPECT_FALSE(conn.Connected());

    // VATRATE is dropped through a separate connection to the same demo station. The reader's next
    // read then fails on the rate, shows one box and clears the sale key.
    connect->open(QStringLiteral("Pos-0001"))->ExecuteDirect(QStringLiteral("DROP TABLE VATRATE"));
    EXPECT_FALSE(read(QStringLiteral("000100000001"), kMarch));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.texts().at(0).startsWith(QStringLiteral("พบข้อผิดพลาด ")));
    EXPECT_TRUE(boxes.texts().at(0).contains(QStringLiteral("VATRATE"), Qt::CaseInsensitive))
        << boxes.texts().at(0).toStdString();
    EXPECT_FALSE(conn.Connected());
    EXPECT_EQ(reader.State.SaleKey, -1);
}

// Every SaleReading test runs once on SQLite and once on MariaDB.
INSTANTIATE_TEST_SUITE_P(Demo, SaleReading, ::testing::Values(Dialect::Sqlite, Dialect::MariaDb),
                         zvtest::BackendNamer());

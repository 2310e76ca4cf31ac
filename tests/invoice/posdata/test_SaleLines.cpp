// The print dataset of a sale read in the sale-columns layouts (the fourteen computed fields, VAT
// split, normal and promotion totals, line prices and discounts, line filters) and the list the
// main form shows; the printed-lines layout loaded as it is.

#include "PosTestDb.h"
#include "invoice/sale/PosDataI.h"
#include "invoice/sale/Prepare01.h"
#include "invoice/sale/SaleLines.h"

#include <gtest/gtest.h>

using postest::PosFixture;
using zv::Currency;

namespace {

// Parses decimal text into a Currency for the tables below. Text that does not parse fails the
// test, naming that text. The value is still returned, so the check that uses it still runs.
Currency C(const char* text) {
    Currency c;
    EXPECT_TRUE(Currency::tryParse(QString::fromLatin1(text), c)) << text;
    return c;
}

// Each expected VAT equals (charge − nonVat) × rate / (100 + rate), to the satang. For example,
// 266.9 − 141.8 = 125.1, and 125.1 × 7 / 107 = 8.184…, which gives 8.18. Likewise 948 − 740 = 208
// gives 13.607… and so 13.61. A zero charge gives zero, and a negative charge gives the positive
// charge's VAT with its sign.
TEST(SaleLinesVat, VatOfCharge) {
    struct Case {
        const char* charge;
        const char* nonVat;
        const char* rate;
        const char* vat;
    };
    const Case cases[] = {
        {"107", "0", "7", "7"},       {"100", "0", "7", "6.54"},     {"266.9", "141.8", "7", "8.18"},
        {"1100", "0", "10", "100"},   {"542.75", "0", "7", "35.51"}, {"0", "0", "7", "0"},
        {"948", "740", "7", "13.61"}, {"-107", "0", "7", "-7"},
    };
    // The failure message names the charge and the non-VAT part, but not the rate.
    for (const Case& c : cases)
        EXPECT_EQ(TSaleLines::VatOf(C(c.charge), C(c.nonVat), C(c.rate)), C(c.vat))
            << c.charge << " " << c.nonVat;
}

// The quotient is rounded once: 100.35 x 7 / 107 = 6.56495... gives 6.56, not 6.57 by way of a
// four-decimal 6.5650. Every charge from 100 to 2,000 baht, to the satang, against the exact
// quotient in whole satang.
TEST(SaleLinesVat, RoundedOnceFromTheExactQuotient) {
    EXPECT_EQ(TSaleLines::VatOf(C("100.35"), C("0"), C("7")), C("6.56"));
    // 100 of the 200.35 is non-VAT, so the taxed part is the same 100.35 and the VAT is the same
    // 6.56.
    EXPECT_EQ(TSaleLines::VatOf(C("200.35"), C("100"), C("7")), C("6.56"));
    // A negative charge gives the VAT of the positive charge with its sign, not a value rounded
    // the other way.
    EXPECT_EQ(TSaleLines::VatOf(C("-100.35"), C("0"), C("7")), C("-6.56"));
    struct Rate {
        const char* text;
        std::int64_t hundredths;
    };
    // Each rate is also given in hundredths of a percent. So 7 % is 700, and the divisor 700 +
    // 10000 stands for 107.
    const Rate rates[] = {{"7", 700}, {"10", 1000}, {"7.5", 750}};
    for (const Rate& r : rates) {
        const Currency rate = C(r.text);
        // Every mismatch is counted, but only the first three for each rate are reported; the rest
        // are only counted.
        int wrong = 0;
        // 10,000 to 200,000 satang is 100.00 to 2,000.00 baht, which is 190,001 charges for each
        // rate.
        for (std::int64_t satang = 10000; satang <= 200000; ++satang) {
            // satang x rate / (rate + 100), half up, in integers.
            const std::int64_t num = satang * r.hundredths;
            const std::int64_t den = r.hundredths + 10000;
            // This is half-up rounding in integers, exact because num and den are positive here.
            // For 10035 satang at 700, num = 7,024,500 and den = 10,700. Then (14,049,000 +
            // 10,700) / 21,400 = 656, that is 6.56.
            const std::int64_t exact = (2 * num + den) / (2 * den);
            // The charge goes in as satang × 100 raw units, with a default Currency as the non-VAT
            // part. The expected VAT is built the same way from whole satang.
            if (TSaleLines::VatOf(Currency::fromRaw(satang * 100), Currency(), rate) !=
                    Currency::fromRaw(exact * 100) &&
                ++wrong <= 3)
                ADD_FAILURE() << "rate " << r.text << " charge " << satang / 100 << "." << satang % 100;
        }
        EXPECT_EQ(wrong, 0) << "rate " << r.text;
    }
}

// Keeps one TSaleLines and one print dataset across every build in a test, so each later build
// runs on what the earlier ones left behind.
class SaleLinesTest : public PosFixture {
protected:
    // Reads the sale the way the main form does for kinds 0 (english false) and 2 (true).
    bool build(const QString& suffix, int key, int filter, bool english = false, const char* rate = "7") {
        TPosDataIntf pos;
        QString error;
        std::int32_t first = 0;
        // Both files keep the same names on every call, so each build rewrites the files of the
        // one before.
        const QString printFile = file(QStringLiteral("FullTInv.cds"));
        const QString saleFile = file(QStringLiteral("PosData.cds"));
        // The first-column value returned by the print structure goes unchanged into
        // BuildSaleLines. UnfitFilesAreReported shows that first + 1 fails.
        const bool built = english ? pos.CreatePrintStructureEng(db().conn(), suffix, printFile, first, error)
                                   : pos.CreatePrintStructure(db().conn(), suffix, printFile, first, error);
        // These failures are only expected, not asserted, so BuildSaleLines still runs and its own
        // error is seen as well.
        EXPECT_TRUE(built) << error.toStdString();
        const bool read = english ? pos.ReadSaleLinesEng(db().conn(), suffix, key, saleFile, filter, error)
                                  : pos.ReadSaleLines(db().conn(), suffix, key, saleFile, filter, error);
        EXPECT_TRUE(read) << error.toStdString();
        const bool ok =
            lines.BuildSaleLines(fullTInv, printFile, saleFile, first, C(rate), filter, buildError);
        // Success must leave buildError empty and failure must fill it, so callers may rely on
        // either.
        EXPECT_EQ(ok, buildError.isEmpty()) << buildError.toStdString();
        return ok;
    }

    // Reads the field of the record under the cursor. The text has no trailing zeros ("1142.3"),
    // unlike the list, which shows two decimals and thousands separators.
    QString money(const QString& field) const { return fullTInv.FieldByName(field).AsCurrency().toString(); }

    TSaleLines lines;
    zv::TClientDataSet fullTInv{QStringLiteral("FullTInv")};
    QString buildError;
};

// Describes one sale read with one line filter: the row count the print dataset must have, and the
// totals that every row carries, as text.
struct HeaderCase {
    const char* suffix;
    int key;
    int filter;
    int rows;
    // computed header fields
    const char* vat;
    const char* vatGoods;
    const char* vatSell;
    const char* goods;
    const char* normal;
    const char* promotion;
    const char* coupon;
    const char* disc;
    const char* cpnDisc;
};

// The totals hold together. vatSell = vat + vatGoods (24.47 + 349.53 = 374), and cpnDisc = coupon
// + disc (20 + 57.12 = 77.12). On sale 9, goods = vatGoods + the exempt 141.8 = 258.72. With
// filter 2, sale 2 splits 374 into normal 20 and promotion 354; with filter 1, all 411 is normal.
TEST_P(SaleLinesTest, ComputedHeaderFieldsOnEveryRow) {
    const HeaderCase cases[] = {
        // promotion lines in force: tag 03 lines go to the promotion total
        {"2403", 2, 2, 4, "24.47", "349.53", "374", "349.53", "20", "354", "0", "0", "0"},
        // till lines only: all of them normal
        {"2403", 2, 1, 4, "24.47", "349.53", "374", "349.53", "411", "0", "0", "0", "0"},
        // bill discount 5 % and coupon 20
        {"2403", 4, 2, 3, "69.67", "995.33", "1065", "995.33", "1142.3", "0", "20", "57.12", "77.12"},
        // VAT-exempt goods (PSH_N_NV)
        {"2404", 9, 2, 5, "8.18", "116.92", "125.1", "258.72", "141.8", "125.1", "0", "0", "0"},
        // voided line left out, status-6 line kept
        {"2404", 10, 2, 5, "35.51", "507.24", "542.75", "507.24", "490.5", "0", "0", "0", "0"},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE("sale " + std::to_string(c.key) + " filter " + std::to_string(c.filter));
        // The assert ends the test on a failed build, since the rows after it would be
        // meaningless.
        ASSERT_TRUE(build(QString::fromLatin1(c.suffix), c.key, c.filter));
        EXPECT_EQ(fullTInv.RecordCount(), c.rows);
        // A build leaves the cursor on the first record.
        EXPECT_EQ(fullTInv.RecNo(), 1);
        // The header values repeat on each row, so every row is checked, not only the first.
        for (fullTInv.First(); !fullTInv.Eof(); fullTInv.Next()) {
            EXPECT_EQ(money(QStringLiteral("PSH_VAT_RATE")), QStringLiteral("7"));
            EXPECT_EQ(money(QStringLiteral("PSH_VAT_APX")), QString::fromLatin1(c.vat));
            EXPECT_EQ(money(QStringLiteral("PSH_VAT_GOODS")), QString::fromLatin1(c.vatGoods));
            EXPECT_EQ(money(QStringLiteral("PSH_VAT_SELL")), QString::fromLatin1(c.vatSell));
            EXPECT_EQ(money(QStringLiteral("PSH_GOODS")), QString::fromLatin1(c.goods));
            EXPECT_EQ(money(QStringLiteral("PSH_NORMAL")), QString::fromLatin1(c.normal));
            EXPECT_EQ(money(QStringLiteral("PSH_PROMOTION")), QString::fromLatin1(c.promotion));
            EXPECT_EQ(money(QStringLiteral("PSH_COUPON_V")), QString::fromLatin1(c.coupon));
            EXPECT_EQ(money(QStringLiteral("PSH_DISC_V")), QString::fromLatin1(c.disc));
            EXPECT_EQ(money(QStringLiteral("PSH_CPN_DISC_V")), QString::fromLatin1(c.cpnDisc));
            EXPECT_EQ(fullTInv.FieldByName(QStringLiteral("PSH_KEY")).AsInteger(), c.key);
            // No customer company is filled in for any of these sales.
            EXPECT_TRUE(fullTInv.FieldByName(QStringLiteral("ADDB_COMPANY")).IsNull());
        }
    }
}

// In the expected values, net is price × quantity less the discount. For example, 213.3 + 23.7 =
// 237, which is three times 79; 890 − 50 = 840; and 89 × 2 − 10 = 168.
TEST_P(SaleLinesTest, LinePricesDiscountsAndNames) {
    struct Case {
        const char* suffix;
        int sale;
        int line;
        const char* name;
        const char* price;
        const char* discount;
        const char* net;
    };
    const Case cases[] = {
        {"2403", 4, 16, "สบู่เหลว 500 มล.", "79", "23.7", "213.3"},  // category 1: line discount
        {"2403", 4, 17, "กาต้มน้ำไฟฟ้า 1.7 ลิตร", "890", "50", "840"}, // category 2: line coupon
        {"2403", 4, 18, "ผงซักฟอก 900 ก.", "89", "0", "89"},        // no category
        {"2403", 2, 7, "ผงซักฟอก 900 ก.", "89", "10", "168"},       // category 3
        {"2403", 2, 5, "น้ำดื่มช้างน้อย แพ็ค 6", "50", "0", "150"},      // the goods alias wins
        {"2404", 10, 42, "ขนมปังโฮลวีท", "25.5", "0", "25.5"},       // keyed price
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The sale is rebuilt for every case, even a repeated sale, so each line is read from a
        // build of its own.
        ASSERT_TRUE(build(QString::fromLatin1(c.suffix), c.sale, 2));
        // Locate moves the cursor to the line, which money() and FieldByName then read.
        ASSERT_TRUE(fullTInv.Locate(QStringLiteral("PSD_KEY"), zv::TVariant(c.line)));
        EXPECT_EQ(fullTInv.FieldByName(QStringLiteral("PSD_SHOW_SKUNAME")).AsString(),
                  QString::fromUtf8(c.name));
        EXPECT_EQ(money(QStringLiteral("PSD_SHOW_UPRC")), QString::fromLatin1(c.price));
        EXPECT_EQ(money(QStringLiteral("PSD_SHOW_UDSC")), QString::fromLatin1(c.discount));
        EXPECT_EQ(money(QStringLiteral("PSD_SHOW_UNET")), QString::fromLatin1(c.net));
    }
}

TEST_P(SaleLinesTest, ListRowsAndSummaryPairs) {
    const QString sep(20, u'-');
    // A summary row has its label in the name column and its amount in the last column; the other
    // columns are empty.
    auto summary = [](const char* label, const char* amount) {
        return TSaleListItem{QString(),
                             {QString(), QString::fromUtf8(label), QString(), QString(), QString(),
                              QString::fromUtf8(amount)}};
    };
    // Separator rows carry twenty dashes in the amount column only.
    const TSaleListItem separator{QString(), {QString(), QString(), QString(), QString(), QString(), sep}};

    // Service charge and rounding, nothing else.
    ASSERT_TRUE(build(QStringLiteral("2404"), 10, 2));
    // There is one row per sale line: code, name, quantity to four decimals, price, discount and
    // amount. The lines add up to 490.50. Then 490.50 + 52.48 = 542.98, and the rounding of −0.23
    // leaves 542.75.
    QList<TSaleListItem> expected{
        {QStringLiteral("1"),
         {QStringLiteral("2000000000145"), QStringLiteral("ข้าวผัดกุ้ง"), QStringLiteral("2.0000"),
          QStringLiteral("80.00"), QStringLiteral("0.00"), QStringLiteral("160.00")}},
        {QStringLiteral("2"),
         {QStringLiteral("2000000000152"), QStringLiteral("ต้มยำกุ้งน้ำข้น"), QStringLiteral("1.0000"),
          QStringLiteral("150.00"), QStringLiteral("0.00"), QStringLiteral("150.00")}},
        {QStringLiteral("3"),
         {QStringLiteral("2000000000060"), QStringLiteral("กาแฟเย็น"), QStringLiteral("3.0000"),
          QStringLiteral("45.00"), QStringLiteral("0.00"), QStringLiteral("135.00")}},
        {QStringLiteral("4"),
         {QStringLiteral("8851234000017"), QStringLiteral("น้ำดื่มช้างน้อย 600 มล."), QStringLiteral("2.0000"),
          QStringLiteral("10.00"), QStringLiteral("0.00"), QStringLiteral("20.00")}},
        {QStringLiteral("5"),
         {QStringLiteral("8851234000086"), QStringLiteral("ขนมปังโฮลวีท"), QStringLiteral("1.0000"),
          QStringLiteral("25.50"), QStringLiteral("0.00"), QStringLiteral("25.50")}},
        separator,
        summary("ยอดก่อนค่าบริการ", "490.50"),
        summary("ค่าบริการ", "52.48"),
        separator,
        summary("ยอดก่อนปัดเศษ", "542.98"),
        summary("ปัดเศษ", "-0.23"),
        separator};
    EXPECT_EQ(lines.Items, expected);
    // This is the charge after rounding, the same 542.75 that sale 10 carries as PSH_VAT_SELL.
    EXPECT_EQ(lines.Charge, QStringLiteral("542.75"));
    // The same charge, written out in Thai words, in parentheses.
    EXPECT_EQ(lines.ThaiBaht, QStringLiteral("(ห้าร้อยสี่สิบสองบาทเจ็ดสิบห้าสตางค์)"));

    // Marketing pair only with line filter 1; bill discount and rounding pairs.
    struct Case {
        int sale;
        int filter;
        QList<TSaleListItem> tail;
    };
    const Case cases[] = {
        {2, 1, {separator, summary("ยอดก่อนลดการตลาด", "411.00"), summary("ลดการตลาด", "37.00"), separator}},
        {2, 2, {separator}},
        {4,
         2,
         {separator, summary("ยอดก่อนลดรวม", "1,142.30"), summary("ลดรวม", "77.12"), separator,
          summary("ยอดก่อนปัดเศษ", "1,065.18"), summary("ปัดเศษ", "-0.18"), separator}},
        {5,
         2,
         {separator, summary("ยอดก่อนลดสมาชิก", "268.00"), summary("ลดสมาชิก", "8.04"), separator,
          summary("ยอดก่อนปัดเศษ", "259.96"), summary("ปัดเศษ", "-0.21"), separator}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("sale " + std::to_string(c.sale) + " filter " + std::to_string(c.filter));
        ASSERT_TRUE(build(QStringLiteral("2403"), c.sale, c.filter));
        // The list starts with one row per print-dataset row, so everything after those rows is
        // the summary tail. For sale 4, 1,142.30 − 77.12 = 1,065.18, rounded by −0.18 to 1,065.00.
        // For sale 5, 268.00 − 8.04 = 259.96. With filter 2, sale 2 has no summary pair at all.
        EXPECT_EQ(lines.Items.mid(fullTInv.RecordCount()), c.tail);
    }
}

TEST_P(SaleLinesTest, FeeAndStoredStamp) {
    ASSERT_TRUE(build(QStringLiteral("2404"), 11, 2));
    const QString sep(20, u'-');
    // Two sale lines, then a separator and the fee pair, then a closing separator.
    ASSERT_EQ(lines.Items.size(), 2 + 3 + 1);
    EXPECT_EQ(lines.Items[3].SubItems, (QStringList{QString(), QStringLiteral("ยอดก่อนค่าธรรมเนียม"), QString(),
                                                    QString(), QString(), QStringLiteral("2,190.00")}));
    EXPECT_EQ(lines.Items[4].SubItems, (QStringList{QString(), QStringLiteral("ค่าธรรมเนียม"), QString(),
                                                    QString(), QString(), QStringLiteral("43.80")}));
    // With no stored invoice number the text is empty, and with no customer the key is -1.
    EXPECT_EQ(lines.StoredFullInvNo, QString());
    EXPECT_EQ(lines.CustomerKey, -1);

    struct Case {
        int sale;
        const char16_t* stored;
        int count;
        int customer;
    };
    // Sale 7 carries a stored number printed once and customer 101. Sale 8 has a customer but no
    // number. Sale 1 has neither.
    const Case cases[] = {{7, u"IV256703/005", 1, 101}, {8, u"", 0, 102}, {1, u"", 0, -1}};
    for (const Case& c : cases) {
        ASSERT_TRUE(build(QStringLiteral("2403"), c.sale, 2));
        EXPECT_EQ(lines.StoredFullInvNo, QString::fromUtf16(c.stored));
        EXPECT_EQ(lines.PrintCount, c.count);
        EXPECT_EQ(lines.CustomerKey, c.customer);
    }
}

// The kind-2 layout adds the English name beside the Thai one, plus the unit name. The VAT stays
// that of the Thai layout of the same sale.
TEST_P(SaleLinesTest, EnglishLayoutCarriesBothNames) {
    ASSERT_TRUE(build(QStringLiteral("2404"), 10, 2, true));
    ASSERT_TRUE(fullTInv.Locate(QStringLiteral("PSD_KEY"), zv::TVariant(39)));
    EXPECT_EQ(fullTInv.FieldByName(QStringLiteral("SKU_E_NAME")).AsString(), QStringLiteral("Iced Coffee"));
    EXPECT_EQ(fullTInv.FieldByName(QStringLiteral("PSD_SHOW_SKUNAME")).AsString(), QStringLiteral("กาแฟเย็น"));
    EXPECT_EQ(fullTInv.FieldByName(QStringLiteral("UTQ_NAME")).AsString(), QStringLiteral("แก้ว"));
    EXPECT_EQ(money(QStringLiteral("PSH_VAT_APX")), QStringLiteral("35.51"));
}

// One TSaleLines building sale after sale (English and Thai layouts, other sales, a cancelled
// one in between) gives for each what a new one building only that sale gives.
TEST_P(SaleLinesTest, EachBuildGivesWhatAFirstBuildGives) {
    struct Step {
        const char* suffix;
        int key;
        int filter;
        bool english;
    };
    // Thai and English layouts alternate. Sale 6 of 2403 is cancelled, so a failed build sits
    // between good ones.
    const Step steps[] = {{"2404", 10, 2, true}, {"2404", 10, 2, false}, {"2403", 4, 2, false},
                          {"2403", 6, 2, false}, {"2403", 2, 1, true},   {"2404", 9, 2, false}};
    // The kept objects build first, through build(). Then the print structure is made again and a
    // fresh TSaleLines builds from the same two files. Every output of the fresh build, and its
    // dataset, must match the kept one.
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.suffix) + " sale " + std::to_string(s.key) + (s.english ? " eng" : ""));
        const bool built = build(QString::fromLatin1(s.suffix), s.key, s.filter, s.english);
        TPosDataIntf pos;
        QString error;
        std::int32_t first = 0;
        const QString printFile = file(QStringLiteral("FullTInv.cds"));
        ASSERT_TRUE(s.english ? pos.CreatePrintStructureEng(db().conn(), QString::fromLatin1(s.suffix),
                                                            printFile, first, error)
                              : pos.CreatePrintStructure(db().conn(), QString::fromLatin1(s.suffix),
                                                         printFile, first, error));
        TSaleLines fresh;
        zv::TClientDataSet freshInv{QStringLiteral("FullTInv")};
        EXPECT_EQ(fresh.BuildSaleLines(freshInv, printFile, file(QStringLiteral("PosData.cds")), first,
                                       C("7"), s.filter, error),
                  built);
        // This compares holds because a successful BuildSaleLines clears its error, as
        // UnfitFilesAreReported shows; it does not matter what the structure call left in error.
        EXPECT_EQ(error, buildError);
        EXPECT_EQ(lines.Items, fresh.Items);
        EXPECT_EQ(lines.ThaiBaht, fresh.ThaiBaht);
        EXPECT_EQ(lines.Charge, fresh.Charge);
        EXPECT_EQ(lines.Totals.Normal, fresh.Totals.Normal);
        EXPECT_EQ(lines.Totals.Promotion, fresh.Totals.Promotion);
        EXPECT_EQ(lines.Totals.Vat, fresh.Totals.Vat);
        EXPECT_EQ(lines.StoredFullInvNo, fresh.StoredFullInvNo);
        EXPECT_EQ(lines.Cancelled, fresh.Cancelled);
        EXPECT_EQ(fullTInv.Data(), freshInv.Data());
    }
}

TEST_P(SaleLinesTest, CancelledSaleIsReported) {
    EXPECT_FALSE(build(QStringLiteral("2403"), 6, 2));
    EXPECT_EQ(buildError, QStringLiteral("บิลที่ต้องการถูกยกเลิกไปแล้ว"));
    EXPECT_EQ(messages.count(), 0) << "the caller shows it";
    // A cancelled sale leaves neither list rows nor print records.
    EXPECT_TRUE(lines.Items.isEmpty());
    EXPECT_TRUE(fullTInv.IsEmpty());
}

// A missing file and a print structure of the other sale-line kind (its sale columns one off
// from the lines') give False and a message; nothing is raised or shown, nothing is listed.
TEST_P(SaleLinesTest, UnfitFilesAreReported) {
    TPosDataIntf pos;
    QString error;
    std::int32_t first = 0;
    const QString printFile = file(QStringLiteral("FullTInv.cds"));
    const QString saleFile = file(QStringLiteral("PosData.cds"));
    ASSERT_TRUE(pos.CreatePrintStructure(db().conn(), QStringLiteral("2404"), printFile, first, error));
    // The print structure is of the Thai kind but the lines are of the English kind, so the build
    // fails with a message naming SKU_E_NAME.
    ASSERT_TRUE(pos.ReadSaleLinesEng(db().conn(), QStringLiteral("2404"), 10, saleFile, 2, error));
    EXPECT_FALSE(lines.BuildSaleLines(fullTInv, printFile, saleFile, first, C("7"), 2, error));
    EXPECT_TRUE(error.contains(QStringLiteral("SKU_E_NAME"))) << error.toStdString();
    EXPECT_TRUE(lines.Items.isEmpty());

    ASSERT_TRUE(pos.ReadSaleLines(db().conn(), QStringLiteral("2404"), 10, saleFile, 2, error));
    // An index one off from the built structure fails. The next call, with the right index,
    // succeeds and empties the error.
    EXPECT_FALSE(lines.BuildSaleLines(fullTInv, printFile, saleFile, first + 1, C("7"), 2, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(lines.BuildSaleLines(fullTInv, printFile, saleFile, first, C("7"), 2, error))
        << error.toStdString();
    EXPECT_EQ(error, QString());

    struct Case {
        QString print;
        QString sale;
    };
    const Case cases[] = {{file(QStringLiteral("none.cds")), saleFile},
                          {printFile, file(QStringLiteral("none.cds"))}};
    for (const Case& c : cases) {
        // A build that fails after a good one leaves no list and a default charge total, not the
        // earlier build's results.
        EXPECT_FALSE(lines.BuildSaleLines(fullTInv, c.print, c.sale, first, C("7"), 2, error));
        EXPECT_TRUE(error.contains(QStringLiteral("none.cds"))) << error.toStdString();
        EXPECT_TRUE(lines.Items.isEmpty());
        EXPECT_EQ(lines.Totals.Charge, Currency());
    }
    // Loading prepared lines from a missing file fails the same way, naming the file.
    EXPECT_FALSE(lines.LoadPreparedLines(fullTInv, file(QStringLiteral("none.cds")), error));
    EXPECT_TRUE(error.contains(QStringLiteral("none.cds"))) << error.toStdString();
    EXPECT_EQ(messages.count(), 0);
}

TEST_P(SaleLinesTest, PreparedLinesListedAsStored) {
    // Prepare writes sale 7 into the sale file, and LoadPreparedLines lists it as stored, with
    // sale 7's stamp, print count and customer.
    TPrepare01 prepare;
    QString error;
    const QString saleFile = file(QStringLiteral("PosData.cds"));
    ASSERT_TRUE(prepare.Prepare(db().conn(), QStringLiteral("2403"), 7, saleFile, QString(), error))
        << error.toStdString();
    ASSERT_TRUE(lines.LoadPreparedLines(fullTInv, saleFile, error)) << error.toStdString();
    EXPECT_EQ(lines.StoredFullInvNo, QStringLiteral("IV256703/005"));
    EXPECT_EQ(lines.PrintCount, 1);
    EXPECT_EQ(lines.CustomerKey, 101);
    // Stored rows leave the discount column empty. The net row (สุทธิ) and the trade-receivable
    // row (ลูกหนี้การค้า) appear as lines, each with 750.00 + 312.00 = 1,062.00.
    const QList<TSaleListItem> expected{
        {QStringLiteral("1"),
         {QStringLiteral("8851234000185"), QStringLiteral("น้ำดื่มช้างน้อย 600 มล."), QStringLiteral("10.0000"),
          QStringLiteral("75.00"), QString(), QStringLiteral("750.00")}},
        {QStringLiteral("2"),
         {QStringLiteral("8851234000116"), QStringLiteral("น้ำมันพืช 1 ลิตร"), QStringLiteral("6.0000"),
          QStringLiteral("52.00"), QString(), QStringLiteral("312.00")}},
        {QStringLiteral("3"),
         {QString(), QStringLiteral("สุทธิ"), QStringLiteral("0.0000"), QStringLiteral("0.00"), QString(),
          QStringLiteral("1,062.00")}},
        {QStringLiteral("4"),
         {QString(), QStringLiteral("ลูกหนี้การค้า"), QStringLiteral("0.0000"), QStringLiteral("0.00"), QString(),
          QStringLiteral("1,062.00")}},
    };
    EXPECT_EQ(lines.Items, expected);
    EXPECT_EQ(fullTInv.RecNo(), 1);
    // No charge text is worked out for prepared lines.
    EXPECT_EQ(lines.Charge, QString());

    // A sale without rows loads as an empty list.
    ASSERT_TRUE(prepare.Prepare(db().conn(), QStringLiteral("2403"), 999, saleFile, QString(), error));
    EXPECT_TRUE(lines.LoadPreparedLines(fullTInv, saleFile, error));
    EXPECT_TRUE(lines.Items.isEmpty());
    EXPECT_EQ(lines.CustomerKey, -1);
    // Even with no rows, the print dataset still has its fifty fields.
    EXPECT_EQ(fullTInv.FieldCount(), 50);
}

// Runs every SaleLinesTest once for each parameter that POS_INSTANTIATE supplies.
POS_INSTANTIATE(SaleLinesTest);

} // namespace

// The station table set for a date, the sale key, the three line readers with their statements,
// the print structure and stamping the sale, on the demo station databases.

#include "PosTestDb.h"
#include "invoice/sale/PosDataI.h"

#include "platform/core/DateTime.h"
#include "platform/sql/SqlQuery.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using postest::fieldNames;
using postest::loadFile;
using postest::PosFixture;
using zv::EncodeDate;

namespace {

QStringList lines(const char* text) {
    return QString::fromUtf8(text).split(u'\n');
}

// ---- statements

// Statements only: the connection gives the server's kind and is never opened.
using PosDataSql = PosFixture;

TEST_P(PosDataSql, TableSetAndSaleKeyStatements) {
    zv::TSQLConnection conn;
    conn.DriverName = trade();
    EXPECT_EQ(TPosDataIntf::PosTableSQL(conn, u"0001"_s, EncodeDate(2024, 3, 4)),
              lines("SELECT POSC_TABLE FROM POSCONFIG1, POSCONTROL\n"
                    "WHERE (POS1_KEY = POSC_POS)\n"
                    "AND (POS1_STATION = '0001')\n"
                    "AND (POSC_FM_DATE <= '2024-03-04')\n"
                    "AND (POSC_TO_DATE >= '2024-03-04')"));
    EXPECT_EQ(TPosDataIntf::SaleKeySQL(conn, u"2403"_s, u"000100000007"_s),
              lines("SELECT PSH_KEY FROM H2403\n"
                    "WHERE (PSH_NO = '000100000007')\n"
                    "AND ((PSH_TYPE = 1)OR(PSH_TYPE = 2))"));
    // Texts from outside cannot end their literal.
    EXPECT_EQ(TPosDataIntf::PosTableSQL(conn, u"0'1"_s, EncodeDate(2024, 3, 4))[2],
              u"AND (POS1_STATION = '0''1')"_s);
    EXPECT_EQ(TPosDataIntf::SaleKeySQL(conn, u"2403"_s, u"1' OR '1'='1"_s)[1],
              u"WHERE (PSH_NO = '1'' OR ''1''=''1')"_s);
}

struct LinesCase {
    int filter;
    bool english;
    const char* filterLine; // nullptr: none
};

TEST_P(PosDataSql, SaleLinesStatementsByFilter) {
    const LinesCase cases[] = {
        {0, false, nullptr}, {1, false, "AND (PSD_CREATOR = 0)"}, {2, false, "AND (PSD_SKIPPRO = 0)"},
        {3, false, nullptr}, {2, true, "AND (PSD_SKIPPRO = 0)"},
    };
    for (const LinesCase& c : cases) {
        QStringList expected = lines("SELECT H2404.*, D2404.*,\n"
                                     "GOODS_CODE, GOODS_ALIAS, GOODS_WEIGHT, GOODS_VOLUME,\n"
                                     "SKU_CODE, SKU_NAME,\n"
                                     "POS1_POS_ID, POS1_STATION,\n"
                                     "TAG_CODE, TAG_NAME, UTQ_NAME\n"
                                     "FROM H2404\n"
                                     "JOIN POSCONFIG1 ON PSH_POS = POS1_KEY\n"
                                     "JOIN D2404 ON PSD_PSH = PSH_KEY\n"
                                     "JOIN PRICETAG ON PSD_TAG = TAG_KEY\n"
                                     "JOIN GOODSMASTER ON PSD_GOODS = GOODS_KEY\n"
                                     "JOIN SKUMASTER ON GOODS_SKU = SKU_KEY\n"
                                     "JOIN UOFQTY ON GOODS_UTQ = UTQ_KEY\n"
                                     "AND ((PSD_STATUS = 0) or (PSD_STATUS = 6))");
        if (c.english)
            expected[2] = u"SKU_CODE, SKU_NAME, SKU_E_NAME,"_s;
        if (c.filterLine)
            expected << QString::fromUtf8(c.filterLine);
        expected << u"WHERE (PSH_KEY = 9)"_s << u"ORDER BY PSD_KEY"_s;
        EXPECT_EQ(TPosDataIntf::SaleLinesSQL(u"2404"_s, 9, c.filter, c.english), expected)
            << "filter " << c.filter << " english " << c.english;
    }
}

TEST_P(PosDataSql, StructureAndStampStatements) {
    zv::TSQLConnection conn;
    conn.DriverName = trade();
    EXPECT_EQ(TPosDataIntf::AddressStructureSQL(),
              lines("SELECT ADDB_COMPANY, ADDB_BRANCH, ADDB_TAX_ID,\n"
                    "ADDB_ADDB_1, ADDB_ADDB_2, ADDB_ADDB_3, ADDB_PROVINCE,\n"
                    "ADDB_POST, ADDB_PHONE, ADDB_FAX, ADDB_WEBSITE\n"
                    "FROM ADDRBOOK WHERE ADDB_KEY = -1"));
    EXPECT_EQ(TPosDataIntf::SaleStructureSQL(u"2403"_s, true),
              lines("SELECT H2403.*, D2403.*,\n"
                    "GOODS_CODE, GOODS_ALIAS, GOODS_WEIGHT, GOODS_VOLUME,\n"
                    "SKU_CODE, SKU_NAME, SKU_E_NAME,\n"
                    "POS1_POS_ID, POS1_STATION,\n"
                    "TAG_CODE, TAG_NAME, UTQ_NAME\n"
                    "FROM H2403\n"
                    "JOIN D2403 ON PSD_PSH = PSH_KEY\n"
                    "JOIN POSCONFIG1 ON PSH_POS = POS1_KEY\n"
                    "JOIN PRICETAG ON PSD_TAG = TAG_KEY\n"
                    "JOIN GOODSMASTER ON PSD_GOODS = GOODS_KEY\n"
                    "JOIN SKUMASTER ON GOODS_SKU = SKU_KEY\n"
                    "JOIN UOFQTY ON GOODS_UTQ = UTQ_KEY\n"
                    "WHERE (PSH_KEY IS NULL)"));
    EXPECT_EQ(TPosDataIntf::StampSaleSQL(conn, u"2403"_s, 3, u"IV'2567/01"_s, 2, 101),
              lines("UPDATE H2403 SET PSH_TAX_INV = 'IV''2567/01',\n"
                    "PSH_CNT_INV = 2, PSH_ADDB = 101\n"
                    "WHERE (PSH_KEY = 3)"));
}

POS_INSTANTIATE(PosDataSql);

// ---- finding the sale

using PosDataRead = PosFixture;

TEST_P(PosDataRead, TableSetOfTheStationPeriod) {
    struct Case {
        const char16_t* station;
        int y, m, d;
        const char16_t* suffix;
    };
    const Case cases[] = {
        {u"0001", 2024, 3, 1, u"2403"},  {u"0001", 2024, 3, 31, u"2403"}, {u"0001", 2024, 4, 1, u"2404"},
        {u"0001", 2024, 4, 30, u"2404"}, {u"0001", 2024, 5, 1, u""},      {u"0001", 2024, 2, 29, u""},
        {u"0002", 2024, 4, 11, u""}, // another station's period is not this one's
        {u"0'01", 2024, 4, 11, u""},
    };
    TPosDataIntf pos;
    for (const Case& c : cases) {
        QString error = u"left over"_s;
        EXPECT_EQ(
            pos.GetPosTable(db().conn(), QString::fromUtf16(c.station), EncodeDate(c.y, c.m, c.d), error),
            QString::fromUtf16(c.suffix))
            << QString::fromUtf16(c.station).toStdString() << " " << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(error, QString());
    }
}

TEST_P(PosDataRead, SaleKeyOfTypesOneAndTwoOnly) {
    struct Case {
        const char16_t* suffix;
        const char16_t* number;
        int key;
    };
    const Case cases[] = {
        {u"2403", u"000100000001", 1},  {u"2403", u"000100000008", 8},  // type 2
        {u"2404", u"000100000009", 9},  {u"2404", u"000100000012", -1}, // type 9
        {u"2404", u"000100000001", -1}, {u"2403", u"00010000'001", -1},
    };
    TPosDataIntf pos;
    for (const Case& c : cases) {
        QString error;
        EXPECT_EQ(
            pos.GetSaleKey(db().conn(), QString::fromUtf16(c.suffix), QString::fromUtf16(c.number), error),
            c.key)
            << QString::fromUtf16(c.number).toStdString();
        EXPECT_EQ(error, QString());
    }
}

TEST_P(PosDataRead, FailingLookupsGiveTheirErrorText) {
    TPosDataIntf pos;
    QString error;
    EXPECT_EQ(pos.GetSaleKey(db().conn(), u"9999"_s, u"000100000001"_s, error), -1);
    EXPECT_FALSE(error.isEmpty());
    db().exec(u"DROP TABLE POSCONTROL"_s);
    error.clear();
    EXPECT_EQ(pos.GetPosTable(db().conn(), u"0001"_s, EncodeDate(2024, 3, 4), error), QString());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(messages.count(), 0);
}

// ---- the line readers

TEST_P(PosDataRead, LineFiltersAndStatuses) {
    struct Case {
        const char16_t* suffix;
        int sale;
        int filter;
        QList<int> keys;
    };
    const Case cases[] = {
        {u"2403", 2, 0, {4, 5, 6, 7, 8, 9, 10}}, // superseded and created lines both
        {u"2403", 2, 1, {4, 6, 8, 10}},          // till lines only
        {u"2403", 2, 2, {5, 7, 9, 10}},          // lines in force only
        {u"2404", 10, 2, {37, 38, 39, 41, 42}},  // the voided line 40 never, the status-6 line 41 always
        {u"2403", 6, 0, {}},                     // a cancelled sale
        {u"2403", 999, 2, {}},
    };
    TPosDataIntf pos;
    for (const Case& c : cases) {
        const QString path = file(u"PosData.cds"_s);
        QString error = u"left over"_s;
        ASSERT_TRUE(
            pos.ReadSaleLines(db().conn(), QString::fromUtf16(c.suffix), c.sale, path, c.filter, error))
            << error.toStdString();
        EXPECT_EQ(error, QString());
        auto ds = loadFile(path);
        QList<int> keys;
        for (ds->First(); !ds->Eof(); ds->Next())
            keys << ds->FieldByName(u"PSD_KEY"_s).AsInteger();
        EXPECT_EQ(keys, c.keys) << "sale " << c.sale << " filter " << c.filter;
    }
}

TEST_P(PosDataRead, LinesCarryHeaderGoodsAndEnglishNames) {
    TPosDataIntf pos;
    QString error;
    const QString th = file(u"th.cds"_s);
    const QString en = file(u"en.cds"_s);
    ASSERT_TRUE(pos.ReadSaleLines(db().conn(), u"2404"_s, 10, th, 2, error)) << error.toStdString();
    ASSERT_TRUE(pos.ReadSaleLinesEng(db().conn(), u"2404"_s, 10, en, 2, error)) << error.toStdString();
    auto a = loadFile(th);
    auto b = loadFile(en);
    QStringList names = fieldNames(*a);
    const qsizetype sku = names.indexOf(u"SKU_NAME"_s);
    ASSERT_GT(sku, 0);
    EXPECT_FALSE(names.contains(u"SKU_E_NAME"_s));
    names.insert(sku + 1, u"SKU_E_NAME"_s);
    EXPECT_EQ(fieldNames(*b), names);
    EXPECT_EQ(names.first(), u"PSH_KEY"_s);
    EXPECT_EQ(names.last(), u"UTQ_NAME"_s);

    ASSERT_TRUE(b->Locate(u"PSD_KEY"_s, zv::TVariant(42)));
    EXPECT_EQ(b->FieldByName(u"PSH_NO"_s).AsString(), u"000100000010"_s);
    EXPECT_EQ(b->FieldByName(u"PSD_U_PRCK"_s).AsString(), u"25.50"_s);
    EXPECT_EQ(b->FieldByName(u"GOODS_CODE"_s).AsString(), u"8851234000086"_s);
    EXPECT_EQ(b->FieldByName(u"SKU_NAME"_s).AsString(), u"ขนมปังโฮลวีท"_s);
    EXPECT_EQ(b->FieldByName(u"SKU_E_NAME"_s).AsString(), u"Whole Wheat Bread"_s);
    EXPECT_EQ(b->FieldByName(u"POS1_STATION"_s).AsString(), u"0001"_s);
    EXPECT_EQ(b->FieldByName(u"TAG_CODE"_s).AsString(), u"01"_s);
    EXPECT_EQ(b->FieldByName(u"UTQ_NAME"_s).AsString(), u"ถุง"_s);
    EXPECT_EQ(b->FieldByName(u"PSH_CHARGE"_s).AsCurrency(), zv::Currency::fromRaw(5427500));
    EXPECT_EQ(b->FieldByName(u"PSH_DATE"_s).AsDateTime(), EncodeDate(2024, 4, 12));
}

TEST_P(PosDataRead, FailingReadGivesFalseAndTheMessage) {
    TPosDataIntf pos;
    const QString path = file(u"PosData.cds"_s);
    for (const bool english : {false, true}) {
        QString error;
        const bool ok = english ? pos.ReadSaleLinesEng(db().conn(), u"9999"_s, 1, path, 2, error)
                                : pos.ReadSaleLines(db().conn(), u"9999"_s, 1, path, 2, error);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(error.contains(u"9999"_s)) << error.toStdString();
        EXPECT_FALSE(QFile::exists(path));
    }
    EXPECT_EQ(messages.count(), 0);
}

// ---- the print structure

TEST_P(PosDataRead, PrintStructureLayouts) {
    TPosDataIntf pos;
    QString error;
    std::int32_t count = 0;
    const QString th = file(u"FullTInv.cds"_s);
    const QString en = file(u"FullTInvEng.cds"_s);
    ASSERT_TRUE(pos.CreatePrintStructure(db().conn(), u"2403"_s, th, count, error)) << error.toStdString();
    EXPECT_EQ(count, 11);
    std::int32_t countEng = 0;
    ASSERT_TRUE(pos.CreatePrintStructureEng(db().conn(), u"2404"_s, en, countEng, error))
        << error.toStdString();
    EXPECT_EQ(countEng, 11);

    auto a = loadFile(th);
    auto b = loadFile(en);
    EXPECT_TRUE(a->IsEmpty());
    const QStringList names = fieldNames(*a);
    EXPECT_EQ(
        names.mid(0, 11),
        lines("ADDB_COMPANY\nADDB_BRANCH\nADDB_TAX_ID\nADDB_ADDB_1\nADDB_ADDB_2\nADDB_ADDB_3\nADDB_PROVINCE\n"
              "ADDB_POST\nADDB_PHONE\nADDB_FAX\nADDB_WEBSITE"));
    EXPECT_EQ(names.at(11), u"PSH_KEY"_s);
    const QStringList computed =
        lines("PSD_SHOW_SKUNAME\nPSD_SHOW_UPRC\nPSD_SHOW_UDSC\nPSD_SHOW_UNET\nPSH_VAT_RATE\n"
              "PSH_VAT_APX\nPSH_VAT_GOODS\nPSH_VAT_SELL\nPSH_GOODS\nPSH_NORMAL\nPSH_PROMOTION\n"
              "PSH_COUPON_V\nPSH_DISC_V\nPSH_CPN_DISC_V");
    EXPECT_EQ(names.mid(names.size() - 14), computed);
    EXPECT_EQ(a->FieldByName(u"PSD_SHOW_SKUNAME"_s).DataType(), zv::ftString);
    EXPECT_EQ(a->FieldByName(u"PSD_SHOW_SKUNAME"_s).Size(), 100);
    for (const QString& name : computed.mid(1))
        EXPECT_EQ(a->FieldByName(name).DataType(), zv::ftCurrency) << name.toStdString();
    EXPECT_EQ(a->FieldByName(u"ADDB_COMPANY"_s).Size(), 100);

    // The sale fields are exactly the reader's, so lines copy into them by position.
    ASSERT_TRUE(pos.ReadSaleLines(db().conn(), u"2403"_s, 1, file(u"PosData.cds"_s), 2, error));
    EXPECT_EQ(names.mid(11, names.size() - 25), fieldNames(*loadFile(file(u"PosData.cds"_s))));

    // Layout 2 has one field more, SKU_E_NAME right after SKU_NAME.
    QStringList withEnglish = names;
    withEnglish.insert(names.indexOf(u"SKU_NAME"_s) + 1, u"SKU_E_NAME"_s);
    EXPECT_EQ(fieldNames(*b), withEnglish);
}

TEST_P(PosDataRead, FailingStructureGivesFalseWithoutFile) {
    TPosDataIntf pos;
    QString error;
    std::int32_t count = 0;
    const QString path = file(u"FullTInv.cds"_s);
    EXPECT_FALSE(pos.CreatePrintStructure(db().conn(), u"9999"_s, path, count, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(count, 11); // the address query ran
    EXPECT_FALSE(QFile::exists(path));
}

// ---- stamping

struct Stamp {
    QString taxInv;
    int count = 0;
    int customer = 0;
};

Stamp readStamp(zv::TSQLConnection& conn, int key) {
    zv::TSQLQuery q(&conn);
    q.SetSQLText(u"SELECT PSH_TAX_INV, PSH_CNT_INV, PSH_ADDB FROM H2403 WHERE PSH_KEY = "_s +
                 QString::number(key));
    q.Open();
    return {q.Fields(0).AsString(), q.Fields(1).AsInteger(), q.Fields(2).AsInteger()};
}

TEST_P(PosDataRead, StampSaleWritesNumberCountAndCustomer) {
    struct Case {
        const char16_t* number;
    };
    const Case cases[] = {{u"IV256703/006"}, {u"IV'67/0\\1"}, {u"ใบกำกับ-001"}};
    TPosDataIntf pos;
    int count = 1;
    for (const Case& c : cases) {
        const QString number = QString::fromUtf16(c.number);
        QString error;
        ASSERT_TRUE(pos.StampSale(db().conn(), u"2403"_s, 3, number, count, 104, error))
            << error.toStdString();
        EXPECT_EQ(error, QString());
        const Stamp s = readStamp(db().conn(), 3);
        EXPECT_EQ(s.taxInv, number);
        EXPECT_EQ(s.count, count);
        EXPECT_EQ(s.customer, 104);
        ++count;
    }
    EXPECT_EQ(readStamp(db().conn(), 2).taxInv, QString()); // other sales untouched
    EXPECT_EQ(messages.count(), 0);
}

TEST_P(PosDataRead, FailedStampIsReportedAndChangesNothing) {
    TPosDataIntf pos;
    QString error;
    EXPECT_FALSE(pos.StampSale(db().conn(), u"9999"_s, 3, u"IV1"_s, 1, 101, error));
    EXPECT_TRUE(error.contains(u"H9999"_s, Qt::CaseInsensitive)) << error.toStdString();
    EXPECT_EQ(messages.count(), 0);
    const Stamp s = readStamp(db().conn(), 3);
    EXPECT_EQ(s.taxInv, QString());
    EXPECT_EQ(s.count, 0);
}

// Every reader takes the error text: no form of them can drop a failure and read as "not found".
template <class P>
concept ShortLookups = requires(P p, zv::TSQLConnection& c) {
    p.GetPosTable(c, QString(), zv::TDateTime());
}
|| requires(P p, zv::TSQLConnection& c) {
    p.GetSaleKey(c, QString(), QString());
}
|| requires(P p, zv::TSQLConnection& c, std::int32_t& n) {
    p.CreatePrintStructure(c, QString(), QString(), n);
}
|| requires(P p, zv::TSQLConnection& c, std::int32_t& n) {
    p.CreatePrintStructureEng(c, QString(), QString(), n);
};
static_assert(!ShortLookups<TPosDataIntf>);

POS_INSTANTIATE(PosDataRead);

} // namespace

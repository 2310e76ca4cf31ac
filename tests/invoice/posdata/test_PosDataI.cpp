// The station table set for a date, the sale key, the three line readers with their statements,
// the print structure and stamping the sale, on the demo station databases.

#include "PosTestDb.h"
#include "invoice/sale/PosDataI.h"

#include "platform/core/DateTime.h"
#include "platform/sql/SqlQuery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

using postest::fieldNames;
using postest::loadFile;
using postest::PosFixture;
using zv::EncodeDate;

namespace {

// Statements are compared line by line, which makes a difference easy to spot in the output of a
// failed test.
QStringList lines(const char* text) {
    return QString::fromUtf8(text).split(u'\n');
}

// ---- statements

// Statements only: the connection gives the server's kind and is never opened.
using PosDataSql = PosFixture;

TEST_P(PosDataSql, TableSetAndSaleKeyStatements) {
    zv::TSQLConnection conn;
    conn.DriverName = trade();
    // The date goes into the literal as YYYY-MM-DD, and the station is compared as text.
    EXPECT_EQ(TPosDataIntf::PosTableSQL(conn, QStringLiteral("0001"), EncodeDate(2024, 3, 4)),
              lines("SELECT POSC_TABLE FROM POSCONFIG1, POSCONTROL\n"
                    "WHERE (POS1_KEY = POSC_POS)\n"
                    "AND (POS1_STATION = '0001')\n"
                    "AND (POSC_FM_DATE <= '2024-03-04')\n"
                    "AND (POSC_TO_DATE >= '2024-03-04')"));
    EXPECT_EQ(TPosDataIntf::SaleKeySQL(conn, QStringLiteral("2403"), QStringLiteral("000100000007")),
              lines("SELECT PSH_KEY FROM H2403\n"
                    "WHERE (PSH_NO = '000100000007')\n"
                    "AND ((PSH_TYPE = 1)OR(PSH_TYPE = 2))"));
    // Texts from outside cannot end their literal.
    EXPECT_EQ(TPosDataIntf::PosTableSQL(conn, QStringLiteral("0'1"), EncodeDate(2024, 3, 4))[2],
              QStringLiteral("AND (POS1_STATION = '0''1')"));
    // Every quote in the number is doubled, so the whole text is one literal that PSH_NO is
    // compared against.
    EXPECT_EQ(TPosDataIntf::SaleKeySQL(conn, QStringLiteral("2403"), QStringLiteral("1' OR '1'='1"))[1],
              QStringLiteral("WHERE (PSH_NO = '1'' OR ''1''=''1')"));
}

// The case holds a filter number, the english flag, and the extra line that the filter adds.
struct LinesCase {
    int filter;
    bool english;
    const char* filterLine; // nullptr: none
};

// Filters 0 and 3 add no line, 1 adds PSD_CREATOR = 0 and 2 adds PSD_SKIPPRO = 0. The english flag
// adds SKU_E_NAME to the third line. The status line and the filter line both start with AND right
// after the last JOIN, so they join the condition of that ON.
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
            expected[2] = QStringLiteral("SKU_CODE, SKU_NAME, SKU_E_NAME,");
        if (c.filterLine)
            expected << QString::fromUtf8(c.filterLine);
        expected << QStringLiteral("WHERE (PSH_KEY = 9)") << QStringLiteral("ORDER BY PSD_KEY");
        // No connection is passed, so the text depends only on the suffix, the key, the filter and
        // the flag; "2404" names both H2404 and D2404.
        EXPECT_EQ(TPosDataIntf::SaleLinesSQL(QStringLiteral("2404"), 9, c.filter, c.english), expected)
            << "filter " << c.filter << " english " << c.english;
    }
}

TEST_P(PosDataSql, StructureAndStampStatements) {
    zv::TSQLConnection conn;
    conn.DriverName = trade();
    // No address has the key -1, so the query returns the columns with no row, which is the
    // structure.
    EXPECT_EQ(TPosDataIntf::AddressStructureSQL(),
              lines("SELECT ADDB_COMPANY, ADDB_BRANCH, ADDB_TAX_ID,\n"
                    "ADDB_ADDB_1, ADDB_ADDB_2, ADDB_ADDB_3, ADDB_PROVINCE,\n"
                    "ADDB_POST, ADDB_PHONE, ADDB_FAX, ADDB_WEBSITE\n"
                    "FROM ADDRBOOK WHERE ADDB_KEY = -1"));
    // PSH_KEY IS NULL likewise selects no sale. Here D2403 is joined before POSCONFIG1, the
    // reverse of the order in the sale-lines statement.
    EXPECT_EQ(TPosDataIntf::SaleStructureSQL(QStringLiteral("2403"), true),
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
    // The arguments are the suffix, sale key 3, the number, count 2 and customer 101; the quote in
    // the number is doubled.
    EXPECT_EQ(
        TPosDataIntf::StampSaleSQL(conn, QStringLiteral("2403"), 3, QStringLiteral("IV'2567/01"), 2, 101),
        lines("UPDATE H2403 SET PSH_TAX_INV = 'IV''2567/01',\n"
              "PSH_CNT_INV = 2, PSH_ADDB = 101\n"
              "WHERE (PSH_KEY = 3)"));
}

POS_INSTANTIATE(PosDataSql);

// ---- finding the sale

using PosDataRead = PosFixture;

// The first and last days of March and April find their table sets; 1 May and 29 February fall
// outside every period and give an empty suffix with no error.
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
        // The error starts non-empty, so the check after the call shows that a lookup that finds
        // nothing clears it.
        QString error = QStringLiteral("left over");
        EXPECT_EQ(
            pos.GetPosTable(db().conn(), QString::fromUtf16(c.station), EncodeDate(c.y, c.m, c.d), error),
            QString::fromUtf16(c.suffix))
            << QString::fromUtf16(c.station).toStdString() << " " << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(error, QString());
    }
}

// Only sales of types 1 and 2 are found. A type 9 sale, a number of another month's table and a
// number holding a quote give -1 with an empty error.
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

// Each failure gives its own error text while the return value looks like "not found". No message
// box is shown, so the caller alone decides what the operator sees.
TEST_P(PosDataRead, FailingLookupsGiveTheirErrorText) {
    TPosDataIntf pos;
    QString error;
    EXPECT_EQ(pos.GetSaleKey(db().conn(), QStringLiteral("9999"), QStringLiteral("000100000001"), error), -1);
    EXPECT_FALSE(error.isEmpty());
    {
        zv::TSQLQuery query(&db().conn());
        zv::TDataSetProvider provider;
        zv::TClientDataSet lines;
        error.clear();
        EXPECT_FALSE(pos.OpenSaleLines(db().conn(), QStringLiteral("9999"), 1, 2, false, query, provider,
                                       lines, error));
        EXPECT_TRUE(error.contains(QStringLiteral("9999"))) << error.toStdString();
        // A failed open leaves the dataset closed.
        EXPECT_FALSE(lines.Active());
    }
    // The table is dropped last, since every lookup after it in this test would fail.
    db().exec(QStringLiteral("DROP TABLE POSCONTROL"));
    error.clear();
    EXPECT_EQ(pos.GetPosTable(db().conn(), QStringLiteral("0001"), EncodeDate(2024, 3, 4), error), QString());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(messages.count(), 0);
}

// ---- the line readers

TEST_P(PosDataRead, LineFiltersAndStatuses) {
    // Each case gives the table set, the sale key, the filter, and the line keys expected in
    // order.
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
        // Every case writes the same path; ReadSaleLines leaves the lines there as a data packet,
        // which loadFile reads back.
        const QString path = file(QStringLiteral("PosData.cds"));
        QString error = QStringLiteral("left over");
        ASSERT_TRUE(
            pos.ReadSaleLines(db().conn(), QString::fromUtf16(c.suffix), c.sale, path, c.filter, error))
            << error.toStdString();
        EXPECT_EQ(error, QString());
        auto ds = loadFile(path);
        QList<int> keys;
        // The order of the keys comes from the ORDER BY PSD_KEY of the statement.
        for (ds->First(); !ds->Eof(); ds->Next())
            keys << ds->FieldByName(QStringLiteral("PSD_KEY")).AsInteger();
        EXPECT_EQ(keys, c.keys) << "sale " << c.sale << " filter " << c.filter;
    }
}

// The Thai and English readers read the same sale 10 with filter 2. Their field lists must match
// except for SKU_E_NAME, which follows SKU_NAME.
TEST_P(PosDataRead, LinesCarryHeaderGoodsAndEnglishNames) {
    TPosDataIntf pos;
    QString error;
    const QString th = file(QStringLiteral("th.cds"));
    const QString en = file(QStringLiteral("en.cds"));
    ASSERT_TRUE(pos.ReadSaleLines(db().conn(), QStringLiteral("2404"), 10, th, 2, error))
        << error.toStdString();
    ASSERT_TRUE(pos.ReadSaleLinesEng(db().conn(), QStringLiteral("2404"), 10, en, 2, error))
        << error.toStdString();
    auto a = loadFile(th);
    auto b = loadFile(en);
    QStringList names = fieldNames(*a);
    const qsizetype sku = names.indexOf(QStringLiteral("SKU_NAME"));
    // Greater than 0 means SKU_NAME is both present and not the first field, so the insert lands
    // inside the list.
    ASSERT_GT(sku, 0);
    EXPECT_FALSE(names.contains(QStringLiteral("SKU_E_NAME")));
    names.insert(sku + 1, QStringLiteral("SKU_E_NAME"));
    EXPECT_EQ(fieldNames(*b), names);
    EXPECT_EQ(names.first(), QStringLiteral("PSH_KEY"));
    EXPECT_EQ(names.last(), QStringLiteral("UTQ_NAME"));

    ASSERT_TRUE(b->Locate(QStringLiteral("PSD_KEY"), zv::TVariant(42)));
    EXPECT_EQ(b->FieldByName(QStringLiteral("PSH_NO")).AsString(), QStringLiteral("000100000010"));
    EXPECT_EQ(b->FieldByName(QStringLiteral("PSD_U_PRCK")).AsString(), QStringLiteral("25.50"));
    EXPECT_EQ(b->FieldByName(QStringLiteral("GOODS_CODE")).AsString(), QStringLiteral("8851234000086"));
    EXPECT_EQ(b->FieldByName(QStringLiteral("SKU_NAME")).AsString(), QStringLiteral("ขนมปังโฮลวีท"));
    EXPECT_EQ(b->FieldByName(QStringLiteral("SKU_E_NAME")).AsString(), QStringLiteral("Whole Wheat Bread"));
    EXPECT_EQ(b->FieldByName(QStringLiteral("POS1_STATION")).AsString(), QStringLiteral("0001"));
    EXPECT_EQ(b->FieldByName(QStringLiteral("TAG_CODE")).AsString(), QStringLiteral("01"));
    EXPECT_EQ(b->FieldByName(QStringLiteral("UTQ_NAME")).AsString(), QStringLiteral("ถุง"));
    EXPECT_EQ(b->FieldByName(QStringLiteral("PSH_CHARGE")).AsCurrency(), zv::Currency::fromRaw(5427500));
    EXPECT_EQ(b->FieldByName(QStringLiteral("PSH_DATE")).AsDateTime(), EncodeDate(2024, 4, 12));
}

// Both readers fail on the missing table set 9999 with an error that names it, and neither leaves
// a file at the path.
TEST_P(PosDataRead, FailingReadGivesFalseAndTheMessage) {
    TPosDataIntf pos;
    const QString path = file(QStringLiteral("PosData.cds"));
    for (const bool english : {false, true}) {
        QString error;
        const bool ok = english ? pos.ReadSaleLinesEng(db().conn(), QStringLiteral("9999"), 1, path, 2, error)
                                : pos.ReadSaleLines(db().conn(), QStringLiteral("9999"), 1, path, 2, error);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(error.contains(QStringLiteral("9999"))) << error.toStdString();
        EXPECT_FALSE(QFile::exists(path));
    }
    EXPECT_EQ(messages.count(), 0);
}

// ---- the sale file

QByteArray bytesOf(const QString& path) {
    // A file that cannot be opened reads as empty, so a missing file compares equal only to an
    // empty one.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The sale file holds what SaveToFile writes of the same lines, and goes where SaveToFile puts
// it: a new file, one with a longer sale before, a link, a file of two names.
TEST_P(PosDataRead, TheSaleFileIsWhatSaveToFileWrites) {
    TPosDataIntf pos;
    const QString path = file(QStringLiteral("PosData.cds"));
    const QString other = file(QStringLiteral("Other.cds"));
    const QString reference = file(QStringLiteral("Reference.cds"));
    // This is what sits at the path before the write: nothing, a regular file, a symbolic link to
    // the other file, or a second hard name of it.
    enum class Before { Nothing, LongerFile, Link, SecondName };
    struct Case {
        const char* what;
        Before before;
        const char* suffix;
        int sale;
        int filter;
        bool english;
    } const cases[] = {
        {"new file", Before::Nothing, "2403", 1, 2, false},
        {"over a longer file", Before::LongerFile, "2404", 10, 0, true},
        {"over a link", Before::Link, "2403", 4, 1, false},
        {"over a file of two names", Before::SecondName, "2404", 9, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path);
        QFile::remove(other);
        // This filler is what the "over a longer file" case writes first; a writer that did not
        // truncate would leave its tail, and the byte comparison would fail.
        const QByteArray otherBytes(100000, 'x');
        if (c.before != Before::Nothing) {
            // LongerFile writes the filler at the path itself; Link and SecondName write it to the
            // other file and then point the path at that file.
            QFile f(c.before == Before::LongerFile ? path : other);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(otherBytes);
        }
        if (c.before == Before::Link) {
            ASSERT_TRUE(QFile::link(other, path));
        }
        if (c.before == Before::SecondName) {
            // The path and the other file become two names of one file.
            ASSERT_EQ(::link(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
        }

        zv::TSQLQuery query;
        zv::TDataSetProvider provider;
        zv::TClientDataSet lines;
        QString error;
        // ExtractSaleLines opens the lines and writes the file. The reference is then written from
        // the same dataset by SaveToFile, so the bytes must match.
        ASSERT_TRUE(pos.ExtractSaleLines(db().conn(), QString::fromLatin1(c.suffix), c.sale, path, c.filter,
                                         c.english, query, provider, lines, error))
            << error.toStdString();
        ASSERT_GT(lines.RecordCount(), 0);
        lines.SaveToFile(reference);
        EXPECT_EQ(bytesOf(path), bytesOf(reference));
        // As SaveToFile does: a link is written through, a second name keeps the old file.
        EXPECT_EQ(QFileInfo(path).isSymLink(), c.before == Before::Link);
        if (c.before == Before::Link) {
            // The write went through the link, so the other file now holds the sale.
            EXPECT_EQ(bytesOf(other), bytesOf(reference));
        }
        if (c.before == Before::SecondName) {
            // The second name still shows the filler, so the path was replaced by a new file
            // rather than written over in place.
            EXPECT_EQ(bytesOf(other), otherBytes);
        }
        // The dataset is closed before the next case reuses the same names.
        lines.Close();
    }
}

// A sale file that cannot be written gives the message SaveToFile gives and leaves no file; one
// that fails midway leaves no part of the sale behind.
TEST_P(PosDataRead, AnUnwritableSaleFileFailsWithoutAFile) {
    TPosDataIntf pos;
    // The blocker is a regular file, so "blocker/PosData.cds" has a file where its folder should
    // be; the folder is an existing directory used as the file's name. Both writes must fail.
    const QString blocker = file(QStringLiteral("NotAFolder"));
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString folder = file(QStringLiteral("AFolder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& path : {QString(blocker + QStringLiteral("/PosData.cds")), folder}) {
        SCOPED_TRACE(path.toStdString());
        zv::TSQLQuery query;
        zv::TDataSetProvider provider;
        zv::TClientDataSet lines;
        QString error;
        EXPECT_FALSE(pos.ExtractSaleLines(db().conn(), QStringLiteral("2403"), 1, path, 2, false, query,
                                          provider, lines, error));
        // The general way's own message for the same name.
        zv::TSQLQuery query2;
        zv::TDataSetProvider provider2;
        zv::TClientDataSet reference;
        QString ignored;
        // The same lines, opened by OpenSaleLines and saved by SaveToFile to the same path, give
        // the message that ExtractSaleLines must repeat word for word.
        ASSERT_TRUE(pos.OpenSaleLines(db().conn(), QStringLiteral("2403"), 1, 2, false, query2, provider2,
                                      reference, ignored));
        QString expected;
        try {
            reference.SaveToFile(path);
        } catch (const zv::Exception& e) {
            expected = e.Message();
        }
        EXPECT_FALSE(expected.isEmpty());
        EXPECT_EQ(error, expected);
    }
    // The failed write left the directory that stood at the path in place.
    EXPECT_TRUE(QFileInfo(folder).isDir());

    // A file size limit stops the write midway (SIGXFSZ ignored, so the write reports EFBIG).
    const QString path = file(QStringLiteral("PosData.cds"));
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // By default SIGXFSZ ends the process; with the signal ignored, a write past the limit fails
    // instead, and the process keeps running.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    // At 512 bytes the packet cannot be written whole. The limit is set for the whole process and
    // is restored right after the one call, with no ASSERT in between that could return early and
    // leave it in force.
    small.rlim_cur = 512;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    zv::TSQLQuery query;
    zv::TDataSetProvider provider;
    zv::TClientDataSet lines;
    QString error;
    const bool ok = pos.ExtractSaleLines(db().conn(), QStringLiteral("2403"), 1, path, 2, false, query,
                                         provider, lines, error);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(ok);
    // The message starts with the same wording SaveToFile uses, followed by the path.
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot write file \"") + path)) << error.toStdString();
    // Nothing of the part that was written is left at the path.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(messages.count(), 0);
}

// ---- the print structure

TEST_P(PosDataRead, PrintStructureLayouts) {
    // The structure holds 11 address fields, then exactly the reader's sale fields, then 14
    // computed fields and 6 seller fields, so there are 20 trailing fields in all.
    TPosDataIntf pos;
    QString error;
    std::int32_t count = 0;
    const QString th = file(QStringLiteral("FullTInv.cds"));
    const QString en = file(QStringLiteral("FullTInvEng.cds"));
    ASSERT_TRUE(pos.CreatePrintStructure(db().conn(), QStringLiteral("2403"), th, count, error))
        << error.toStdString();
    // The count is the number of address columns, the 11 leading fields.
    EXPECT_EQ(count, 11);
    std::int32_t countEng = 0;
    ASSERT_TRUE(pos.CreatePrintStructureEng(db().conn(), QStringLiteral("2404"), en, countEng, error))
        << error.toStdString();
    EXPECT_EQ(countEng, 11);

    auto a = loadFile(th);
    auto b = loadFile(en);
    // Only the fields are written; the dataset has no rows.
    EXPECT_TRUE(a->IsEmpty());
    const QStringList names = fieldNames(*a);
    EXPECT_EQ(
        names.mid(0, 11),
        lines("ADDB_COMPANY\nADDB_BRANCH\nADDB_TAX_ID\nADDB_ADDB_1\nADDB_ADDB_2\nADDB_ADDB_3\nADDB_PROVINCE\n"
              "ADDB_POST\nADDB_PHONE\nADDB_FAX\nADDB_WEBSITE"));
    EXPECT_EQ(names.at(11), QStringLiteral("PSH_KEY"));
    const QStringList computed =
        lines("PSD_SHOW_SKUNAME\nPSD_SHOW_UPRC\nPSD_SHOW_UDSC\nPSD_SHOW_UNET\nPSH_VAT_RATE\n"
              "PSH_VAT_APX\nPSH_VAT_GOODS\nPSH_VAT_SELL\nPSH_GOODS\nPSH_NORMAL\nPSH_PROMOTION\n"
              "PSH_COUPON_V\nPSH_DISC_V\nPSH_CPN_DISC_V");
    EXPECT_EQ(names.mid(names.size() - 20, 14), computed);
    // Then the seller, as the printed-lines layout carries it.
    EXPECT_EQ(names.mid(names.size() - 6), lines("CMPNY_TCOMPANYNAME\nCMPNY_TADDRESS_1\nCMPNY_TADDRESS_2\n"
                                                 "CMPNY_TADDRESS_3\nCMPNY_TAXID\nCMPNY_BRANCH"));
    EXPECT_EQ(a->FieldByName(QStringLiteral("PSD_SHOW_SKUNAME")).DataType(), zv::ftString);
    EXPECT_EQ(a->FieldByName(QStringLiteral("PSD_SHOW_SKUNAME")).Size(), 100);
    // The first computed field, the SKU name, is a string of size 100, so it is skipped; the other
    // 13 must be currency.
    for (const QString& name : computed.mid(1))
        EXPECT_EQ(a->FieldByName(name).DataType(), zv::ftCurrency) << name.toStdString();
    EXPECT_EQ(a->FieldByName(QStringLiteral("CMPNY_BRANCH")).DataType(), zv::ftString);
    EXPECT_EQ(a->FieldByName(QStringLiteral("ADDB_COMPANY")).Size(), 100);

    // The sale fields are exactly the reader's, so lines copy into them by position.
    ASSERT_TRUE(pos.ReadSaleLines(db().conn(), QStringLiteral("2403"), 1, file(QStringLiteral("PosData.cds")),
                                  2, error));
    // 31 is the 11 address fields plus the 20 trailing fields; what lies between them equals the
    // reader's fields, in the same order.
    EXPECT_EQ(names.mid(11, names.size() - 31), fieldNames(*loadFile(file(QStringLiteral("PosData.cds")))));

    // Layout 2 has one field more, SKU_E_NAME right after SKU_NAME.
    QStringList withEnglish = names;
    // names still includes the address, computed and seller fields, so the English layout differs
    // only by the one inserted name.
    withEnglish.insert(names.indexOf(QStringLiteral("SKU_NAME")) + 1, QStringLiteral("SKU_E_NAME"));
    EXPECT_EQ(fieldNames(*b), withEnglish);
}

TEST_P(PosDataRead, FailingStructureGivesFalseWithoutFile) {
    TPosDataIntf pos;
    QString error;
    std::int32_t count = 0;
    const QString path = file(QStringLiteral("FullTInv.cds"));
    // The table set 9999 does not exist, so building the sale part fails after the address part
    // has run.
    EXPECT_FALSE(pos.CreatePrintStructure(db().conn(), QStringLiteral("9999"), path, count, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(count, 11); // the address query ran
    // A failed build leaves no file at the path.
    EXPECT_FALSE(QFile::exists(path));
}

// ---- stamping

struct Stamp {
    QString taxInv;
    int count = 0;
    int customer = 0;
};

// This reads back the three columns that StampSale writes, for one sale of the 2403 table set.
Stamp readStamp(zv::TSQLConnection& conn, int key) {
    zv::TSQLQuery q(&conn);
    q.SetSQLText(QStringLiteral("SELECT PSH_TAX_INV, PSH_CNT_INV, PSH_ADDB FROM H2403 WHERE PSH_KEY = ") +
                 QString::number(key));
    q.Open();
    return {q.Fields(0).AsString(), q.Fields(1).AsInteger(), q.Fields(2).AsInteger()};
}

TEST_P(PosDataRead, StampSaleWritesNumberCountAndCustomer) {
    struct Case {
        const char16_t* number;
    };
    // The numbers hold a quote, a backslash and Thai text, and each must come back unchanged on
    // both backends.
    const Case cases[] = {{u"IV256703/006"}, {u"IV'67/0\\1"}, {u"ใบกำกับ-001"}};
    TPosDataIntf pos;
    // The same sale 3 is stamped three times with counts 1, 2 and 3, so each stamp must fully
    // replace the one before it.
    int count = 1;
    for (const Case& c : cases) {
        const QString number = QString::fromUtf16(c.number);
        QString error;
        ASSERT_TRUE(pos.StampSale(db().conn(), QStringLiteral("2403"), 3, number, count, 104, error))
            << error.toStdString();
        EXPECT_EQ(error, QString());
        const Stamp s = readStamp(db().conn(), 3);
        EXPECT_EQ(s.taxInv, number);
        EXPECT_EQ(s.count, count);
        EXPECT_EQ(s.customer, 104);
        ++count;
    }
    // Sale 2 keeps its empty number, so the UPDATE touched only sale 3.
    EXPECT_EQ(readStamp(db().conn(), 2).taxInv, QString()); // other sales untouched
    EXPECT_EQ(messages.count(), 0);
}

TEST_P(PosDataRead, FailedStampIsReportedAndChangesNothing) {
    TPosDataIntf pos;
    QString error;
    EXPECT_FALSE(pos.StampSale(db().conn(), QStringLiteral("9999"), 3, QStringLiteral("IV1"), 1, 101, error));
    // The error must name the missing table H9999, in any letter case.
    EXPECT_TRUE(error.contains(QStringLiteral("H9999"), Qt::CaseInsensitive)) << error.toStdString();
    EXPECT_EQ(messages.count(), 0);
    // Sale 3 still has no number and a count of 0.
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
// Compiling fails if any of the four lookups can be called without the trailing error text, for
// example through an overload or a default argument.
static_assert(!ShortLookups<TPosDataIntf>);

POS_INSTANTIATE(PosDataRead);

} // namespace

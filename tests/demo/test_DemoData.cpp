// The demo schema and data: every script runs on SQLite and MariaDB, the sale amounts agree with
// their lines and payments, and the sales the demo documents are there.

#include "DemoData.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>

using zvtest::DemoDatabases;
using zvtest::Dialect;

namespace {

// Amounts compared in ten-thousandths: SQLite hands NUMERIC back as doubles, MariaDB as text.
qint64 units(const QVariant& v) {
    // Rounds to the nearest unit; for example 12.5 baht becomes 125000.
    return qRound64(v.toDouble() * 10000.0);
}
qint64 round2(double baht) {
    // Rounds a baht amount to two decimals and expresses it in the same ten-thousandths as
    // units(): 1.234 gives qRound64(123.4) = 123, times 100 = 12300.
    return qRound64(baht * 100.0) * 100;
}

std::string str(const QString& s) {
    // Converts Qt text for gtest failure messages.
    return s.toStdString();
}

// Runs each test once per SQL dialect; every test gets its own DemoDatabases for its dialect, and
// an empty manifest stops the test in SetUp.
class DemoData : public ::testing::TestWithParam<Dialect> {
protected:
    void SetUp() override {
        demo = std::make_unique<DemoDatabases>(GetParam());
        ASSERT_FALSE(demo->manifest().empty());
    }

    // Rows of a query as maps of column name → value; a failing query fails the test.
    std::vector<std::map<QString, QVariant>> rows(const QString& dbName, const QString& sql) {
        // Column names are stored upper-cased, so lookups by upper-case name work whatever case
        // the driver reports; at() on a name the query did not return throws.
        std::vector<std::map<QString, QVariant>> out;
        QSqlQuery q(demo->db(dbName));
        // A failed statement is recorded as a non-fatal failure and yields no rows, so the
        // callers' size assertions then fail as well.
        if (!q.exec(sql)) {
            ADD_FAILURE() << str(dbName) << ": " << str(q.lastError().text()) << "\n" << str(sql);
            return out;
        }
        while (q.next()) {
            std::map<QString, QVariant> r;
            const QSqlRecord rec = q.record();
            for (int i = 0; i < rec.count(); ++i)
                r[rec.fieldName(i).toUpper()] = q.value(i);
            out.push_back(std::move(r));
        }
        return out;
    }

    // Each test builds the databases it reads on first use.
    std::unique_ptr<DemoDatabases> demo;
};

// System tables that every database in the manifest must contain, looked up by upper-case name.
const char* const kSystemTables[] = {"ZUVELSYNC", "ZUVELVERSION", "ZUVELDELETELOG", "ZUVELCURRENTUSER",
                                     "SCTYTAB"};

TEST_P(DemoData, EveryDatabaseHasTheWholeSchemaAndItsTableSets) {
    ASSERT_TRUE(demo->build());
    for (const auto& d : demo->manifest()) {
        QStringList tables = demo->db(d.name).tables();
        // Upper-cased because the expected names are upper-case literals.
        for (QString& t : tables)
            t = t.toUpper();
        for (const char* t : kSystemTables)
            EXPECT_TRUE(tables.contains(QLatin1String(t))) << str(d.name) << " lacks " << t;
        for (const char* t : {"ADDRBOOK", "COMPANYINFO", "DOCTYPE", "DOCRUN", "DOCINFO", "MISCLOOKUP",
                              "POSCONFIG1", "POSCONTROL", "VATRATE", "GOODSMASTER", "SKUMASTER"})
            EXPECT_TRUE(tables.contains(QLatin1String(t))) << str(d.name) << " lacks " << t;
        // Each suffix names one set of four tables, H, D, P and L followed by the suffix; for
        // "2403" they are H2403, D2403, P2403 and L2403.
        for (const QString& sfx : d.suffixes) {
            for (const char* letter : {"H", "D", "P", "L"})
                EXPECT_TRUE(tables.contains(QLatin1String(letter) + sfx))
                    << str(d.name) << " lacks " << letter << str(sfx);
        }
        // One stamp counter and one identity row; no stored stamp is above the counter.
        const auto sync =
            rows(d.name, QStringLiteral("SELECT SYN_LASTSEND FROM ZUVELSYNC WHERE SYN_KEY = 1"));
        ASSERT_EQ(sync.size(), 1u) << str(d.name);
        const QString last = sync[0].at(QStringLiteral("SYN_LASTSEND")).toString();
        // The counter is held as 17-character text.
        EXPECT_EQ(last.size(), 17);
        EXPECT_EQ(rows(d.name, QStringLiteral("SELECT VER_GUID FROM ZUVELVERSION WHERE VER_KEY = 1")).size(),
                  1u);
        const auto stamps = rows(d.name, QStringLiteral("SELECT MAX(ADDB_LASTUPD) AS M FROM ADDRBOOK"));
        ASSERT_EQ(stamps.size(), 1u);
        // Compared as strings, not numbers: the largest ADDRBOOK stamp must not sort after the
        // counter.
        EXPECT_LE(stamps[0].at(QStringLiteral("M")).toString(), last) << str(d.name);
    }
}

// One expected count, read from the named database.
struct OfficeCase {
    const char* db;
    const char* what;
    const char* sql; // a count that must equal expected
    int expected;
};

const OfficeCase kOfficeCases[] = {
    {"headoffice", "company row with a 13-digit tax id",
     "SELECT COUNT(*) FROM COMPANYINFO WHERE CMPNY_CODE = 1 AND CMPNY_TAXID = '0105556123453' AND "
     "CMPNY_BRANCH = 'สำนักงานใหญ่'",
     1},
    {"branch", "company row of the branch",
     "SELECT COUNT(*) FROM COMPANYINFO WHERE CMPNY_CODE = 1 AND CMPNY_BRANCH = 'สาขาที่ 00001'", 1},
    {"headoffice", "the 77 provinces, in order from 1",
     "SELECT COUNT(*) FROM MISCLOOKUP WHERE LOOKUP_TYPE = 9 AND LOOKUP_KEY BETWEEN 1 AND 77", 77},
    {"headoffice", "Bangkok first among the provinces",
     "SELECT COUNT(*) FROM MISCLOOKUP WHERE LOOKUP_TYPE = 9 AND LOOKUP_KEY = 1 AND LOOKUP_DESC = "
     "'กรุงเทพมหานคร'",
     1},
    {"branch", "the provinces at the branch too", "SELECT COUNT(*) FROM MISCLOOKUP WHERE LOOKUP_TYPE = 9",
     77},
    {"headoffice", "every customer joins a business type and a contact state",
     "SELECT COUNT(*) FROM ADDRBOOK WHERE NOT EXISTS (SELECT * FROM BUSINESSTYPE WHERE BT_KEY = ADDB_BT) OR "
     "NOT EXISTS (SELECT * FROM CONTACTSTATUS WHERE STA_KEY = ADDB_STA)",
     0},
    {"headoffice", "customers above key 0", "SELECT COUNT(*) FROM ADDRBOOK WHERE ADDB_KEY > 0", 7},
    {"headoffice", "a cash customer at key 0", "SELECT COUNT(*) FROM ADDRBOOK WHERE ADDB_KEY = 0", 1},
    {"headoffice", "one company under two branches",
     "SELECT COUNT(*) FROM ADDRBOOK WHERE ADDB_COMPANY = 'บริษัท ไทยพาณิชย์การค้า จำกัด'", 2},
    {"headoffice", "a name and a search text with a quote",
     "SELECT COUNT(*) FROM ADDRBOOK WHERE ADDB_SEARCH = 'O''NEIL' AND ADDB_COMPANY LIKE '%โอ''นีล%'", 1},
    {"headoffice", "full-invoice document types", "SELECT COUNT(*) FROM DOCTYPE WHERE DT_PROPERTIES = 103",
     2},
    {"headoffice", "running number of March 2024",
     "SELECT COUNT(*) FROM DOCRUN WHERE DR_DT = 1001 AND DR_YEAR = 2024 AND DR_MONTH = 3 AND DR_SEQ = 5", 1},
    {"headoffice", "the next number already taken",
     "SELECT COUNT(*) FROM DOCINFO WHERE DI_REF = 'IV256703/006' AND DI_DT = 1001", 1},
    {"headoffice", "rights of the manager and of the cashier",
     "SELECT COUNT(*) FROM SCTYTAB WHERE SEC_TEMPDEF = 16102 AND ((SEC_POSN = 1 AND SEC_DELETE = 'Y') OR "
     "(SEC_POSN = 2 AND SEC_DELETE = 'N'))",
     2},
    {"branch", "an older copy of a head-office customer",
     "SELECT COUNT(*) FROM ADDRBOOK WHERE ADDB_KEY = 101 AND ADDB_PHONE = '02-234-0000'", 1},
    {"pos-0001", "the customers of the station's sales",
     "SELECT COUNT(*) FROM ADDRBOOK WHERE ADDB_KEY IN (101, 102, 104)", 3},
    {"pos-0002", "VAT rates across the 1997 and 1999 changes", "SELECT COUNT(*) FROM VATRATE", 3},
};

TEST_P(DemoData, OfficeAndMasterRowsArePresent) {
    for (const OfficeCase& c : kOfficeCases) {
        // Each statement's COUNT(*) gets the alias N so the single result column has a known name;
        // every COUNT(*) in the text would be renamed.
        const auto r =
            rows(QLatin1String(c.db), QString::fromUtf8(c.sql).replace(QStringLiteral("COUNT(*)"),
                                                                       QStringLiteral("COUNT(*) AS N")));
        ASSERT_EQ(r.size(), 1u) << c.what;
        // The ASSERT above ends the whole test at the first case whose query gives no row.
        EXPECT_EQ(r[0].at(QStringLiteral("N")).toInt(), c.expected) << c.db << ": " << c.what;
    }
}

TEST_P(DemoData, TaxIdsCarryTheirCheckDigit) {
    // The first twelve digits are weighted 13 down to 2, and the last digit must equal (11 − sum
    // mod 11) mod 10; for twelve 1s the sum is 90, 90 mod 11 = 2, 11 − 2 = 9, so the thirteenth
    // digit must be 9.
    const auto check = [](const QString& id) {
        if (id.size() != 13 || !QRegularExpression(QStringLiteral("^[0-9]{13}$")).match(id).hasMatch())
            return false;
        int sum = 0;
        for (int i = 0; i < 12; ++i)
            sum += id.at(i).digitValue() * (13 - i);
        return (11 - sum % 11) % 10 == id.at(12).digitValue();
    };
    // Gathers the company's tax id and that of every customer above key 0 into one column named
    // ID, leaving out the cash customer at key 0.
    for (const auto& r : rows(QStringLiteral("headoffice"),
                              QStringLiteral("SELECT CMPNY_TAXID AS ID FROM COMPANYINFO UNION ALL SELECT "
                                             "ADDB_TAX_ID FROM ADDRBOOK WHERE ADDB_KEY > 0")))
        EXPECT_TRUE(check(r.at(QStringLiteral("ID")).toString()))
            << str(r.at(QStringLiteral("ID")).toString());
}

// The sales of every station period, with what a consistent sale must satisfy.
TEST_P(DemoData, SaleAmountsAgreeWithLinesAndPayments) {
    // Counts every header row across all databases and suffixes.
    int sales = 0;
    for (const auto& d : demo->manifest()) {
        // The VAT rates of a database are read once and reused for each of its suffixes.
        const auto rates =
            rows(d.name, QStringLiteral("SELECT VAR_RATE, VAR_ST_DATE, VAR_EN_DATE FROM VATRATE"));
        for (const QString& sfx : d.suffixes) {
            for (const auto& h :
                 rows(d.name, QStringLiteral("SELECT H%1.*, COUNTING.N AS CNT FROM H%1 LEFT JOIN (SELECT "
                                             "PSD_PSH, COUNT(*) AS N FROM D%1 WHERE PSD_STATUS IN (0, 6) "
                                             "GROUP BY PSD_PSH) COUNTING ON COUNTING.PSD_PSH = PSH_KEY")
                                  .arg(sfx))) {
                ++sales;
                const QString no = h.at(QStringLiteral("PSH_NO")).toString();
                // Every failure below names the database, suffix and sale number.
                SCOPED_TRACE(str(d.name + u' ' + sfx + u' ' + no));
                const auto H = [&](const char* col) {
                    return units(h.at(QLatin1String(col)));
                };
                // A sale without a counting line was cancelled: its rows keep status 9.
                const bool cancelled = h.at(QStringLiteral("CNT")).isNull();
                // These status lists are spliced into the IN clauses of the line and payment
                // queries below.
                const QString lineStatus = cancelled ? QStringLiteral("(9)") : QStringLiteral("(0, 6)");
                const QString payStatus = cancelled ? QStringLiteral("(9)") : QStringLiteral("(0)");
                const QString key = h.at(QStringLiteral("PSH_KEY")).toString();
                const auto lines =
                    rows(d.name,
                         QStringLiteral(
                             "SELECT D%1.*, SKU_VAT_TY FROM D%1 JOIN GOODSMASTER ON PSD_GOODS = GOODS_KEY "
                             "JOIN SKUMASTER ON GOODS_SKU = SKU_KEY WHERE PSD_PSH = %2 AND PSD_STATUS IN %3")
                             .arg(sfx, key, lineStatus));
                // This ASSERT and the ones after it return from the whole test, so later sales go
                // unchecked after the first failure.
                ASSERT_FALSE(lines.empty());
                const QString date = h.at(QStringLiteral("PSH_DATE")).toDate().toString(Qt::ISODate);
                qint64 rate = -1;
                // Dates are compared as ISO text, which sorts in date order; the first rate whose
                // range holds the sale date is used.
                for (const auto& v : rates) {
                    if (v.at(QStringLiteral("VAR_ST_DATE")).toDate().toString(Qt::ISODate) <= date &&
                        date <= v.at(QStringLiteral("VAR_EN_DATE")).toDate().toString(Qt::ISODate)) {
                        rate = units(v.at(QStringLiteral("VAR_RATE")));
                        break;
                    }
                }
                ASSERT_GT(rate, 0) << "no VAT rate for " << str(date);

                // Totals in units: b4mkt sums lines no promotion created, b4tdsc and nAmt sum
                // lines no promotion superseded, and nonVat is the exempt part of nAmt.
                qint64 b4mkt = 0, b4tdsc = 0, nAmt = 0, nonVat = 0;
                // Keyed by promotion code and keyed-in code, each summing quantities in units.
                std::map<std::pair<int, QString>, qint64> superseded, created; // units
                for (const auto& l : lines) {
                    const auto L = [&](const char* col) {
                        return units(l.at(QLatin1String(col)));
                    };
                    // A line's amount before market promotions: gross less its percent and baht
                    // discounts and coupons.
                    const qint64 net0 = L("PSD_G_AMT") - L("PSD_DSC_PCNTV") - L("PSD_CPN_PCNTV") -
                                        L("PSD_DSC_BAHTV") - L("PSD_CPN_BAHTV");
                    const int creator = l.at(QStringLiteral("PSD_CREATOR")).toInt();
                    const int skip = l.at(QStringLiteral("PSD_SKIPPRO")).toInt();
                    const QString keyin = l.at(QStringLiteral("PSD_KEYIN")).toString();
                    EXPECT_EQ(L("PSD_G_AMT"), round2(l.at(QStringLiteral("PSD_QTY")).toDouble() *
                                                     l.at(QStringLiteral("PSD_U_PRC")).toDouble()))
                        << str(keyin);
                    EXPECT_EQ(L("PSD_N_SELL") + L("PSD_N_VAT"), L("PSD_N_AMT")) << str(keyin);
                    const bool exempt = l.at(QStringLiteral("SKU_VAT_TY")).toInt() == 3;
                    // VAT is taken out of the VAT-inclusive net amount: a VAR_RATE of 7 is 70000
                    // units, and a net amount of 107.00 is 1070000 units, so 107 × 70000 / 1070000
                    // = 7 and PSD_N_VAT must be 70000.
                    EXPECT_EQ(L("PSD_N_VAT"),
                              exempt ? 0 : round2(L("PSD_N_AMT") / 10000.0 * rate / (rate + 1000000)))
                        << str(keyin);
                    if (creator == 0)
                        b4mkt += net0;
                    if (skip == 0) {
                        b4tdsc += net0;
                        nAmt += L("PSD_N_AMT");
                        if (exempt)
                            nonVat += L("PSD_N_AMT");
                    }
                    // A superseded line carries its promotion's code in PSD_SKIPPRO, a created
                    // line in PSD_CREATOR.
                    if (skip > 0)
                        superseded[{skip, keyin}] += L("PSD_QTY");
                    if (creator > 0)
                        created[{creator, keyin}] += L("PSD_QTY");
                    // No line may be both superseded and created.
                    EXPECT_FALSE(creator > 0 && skip > 0) << str(keyin);
                }
                // A promotion creates lines for as many units of a keyed code as it superseded, and
                // creates none elsewhere.
                EXPECT_EQ(superseded, created);
                EXPECT_EQ(H("PSH_B4_MKT"), b4mkt);
                EXPECT_EQ(H("PSH_B4_TDSC"), b4tdsc);
                // The header chain: market deductions take B4_MKT to B4_TDSC, bill discounts and
                // coupons take it to B4_MEMBER, the member discount to B4_SERVICE, service charge
                // and its VAT to B4_PAYMENT, and the rounding terms to B4_CHARGE.
                EXPECT_EQ(H("PSH_B4_MKT") - H("PSH_D_REPACK") - H("PSH_D_QTYUPRC") - H("PSH_D_QTYUDSC") -
                              H("PSH_D_QTYUFREE") - H("PSH_D_QFREE") - H("PSH_D_VFREE") - H("PSH_D_QXCHG") -
                              H("PSH_D_VXCHG"),
                          H("PSH_B4_TDSC"));
                EXPECT_EQ(H("PSH_B4_TDSC") - H("PSH_DSC_PCNTV") - H("PSH_DSC_BAHTV") - H("PSH_CPN_PCNTV") -
                              H("PSH_CPN_BAHTV"),
                          H("PSH_B4_MEMBER"));
                EXPECT_EQ(H("PSH_B4_MEMBER") - H("PSH_DSC_MBV"), H("PSH_B4_SERVICE"));
                EXPECT_EQ(H("PSH_B4_SERVICE") + H("PSH_SERV_CHG") + H("PSH_SERV_VAT"), H("PSH_B4_PAYMENT"));
                EXPECT_EQ(H("PSH_B4_PAYMENT") + H("PSH_CHG_RND") + H("PSH_PMT_RND"), H("PSH_B4_CHARGE"));
                // CHARGE may only round down, by less than 2500 units (0.25 baht): 100.10 rounded
                // to 100.00 gives −1000, and 1000000 units is a multiple of 2500.
                const qint64 rounding = H("PSH_CHARGE") - H("PSH_B4_CHARGE");
                EXPECT_TRUE(rounding <= 0 && rounding > -2500) << rounding;
                EXPECT_TRUE(rounding == 0 || H("PSH_CHARGE") % 2500 == 0) << "rounded to 25 satang";
                EXPECT_EQ(nAmt, H("PSH_B4_SERVICE"))
                    << "net line amounts carry the bill and member discounts";
                EXPECT_EQ(nonVat, H("PSH_N_NV"));

                // SUM with COUNT always gives one row; at least one payment must exist, and the
                // payments must add up to the charge.
                const auto pay = rows(d.name, QStringLiteral("SELECT SUM(PSP_BAHT) AS S, COUNT(*) AS N FROM "
                                                             "P%1 WHERE PSP_PSH = %2 AND PSP_STATUS IN %3")
                                                  .arg(sfx, key, payStatus));
                ASSERT_EQ(pay.size(), 1u);
                EXPECT_GT(pay[0].at(QStringLiteral("N")).toInt(), 0);
                EXPECT_EQ(units(pay[0].at(QStringLiteral("S"))), H("PSH_CHARGE")) << "payments pay the bill";
            }
        }
    }
    // Equals the number of entries in kSaleCases.
    EXPECT_EQ(sales, 17);
}

TEST_P(DemoData, AbbreviatedNumbersBeginWithTheStationAndFitTheirPeriod) {
    for (const auto& d : demo->manifest()) {
        // Numbers are collected per database across all its suffixes, so a number may not repeat
        // between periods either.
        std::set<QString> numbers;
        for (const QString& sfx : d.suffixes) {
            // POSC_TABLE is matched to the suffix text, tying each header to the control row of
            // its own period.
            const auto r =
                rows(d.name, QStringLiteral("SELECT PSH_NO, PSH_DATE, POS1_STATION, POSC_FM_DATE, "
                                            "POSC_TO_DATE FROM H%1 JOIN POSCONFIG1 ON PSH_POS = POS1_KEY "
                                            "JOIN POSCONTROL ON POSC_POS = POS1_KEY AND POSC_TABLE = '%1'")
                                 .arg(sfx));
            EXPECT_FALSE(r.empty()) << str(d.name) << ' ' << str(sfx);
            for (const auto& h : r) {
                const QString no = h.at(QStringLiteral("PSH_NO")).toString();
                EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{12}$")).match(no).hasMatch())
                    << str(no);
                // The first four digits of a sale number are its station code.
                EXPECT_EQ(no.left(4), h.at(QStringLiteral("POS1_STATION")).toString());
                EXPECT_TRUE(numbers.insert(no).second) << "number used twice: " << str(no);
                const QDate date = h.at(QStringLiteral("PSH_DATE")).toDate();
                EXPECT_TRUE(date >= h.at(QStringLiteral("POSC_FM_DATE")).toDate() &&
                            date <= h.at(QStringLiteral("POSC_TO_DATE")).toDate())
                    << str(no);
            }
        }
    }
}

// Each documented case: a sale number and a condition its header row meets; {S} stands for the
// table suffix, so the condition may look at the sale's lines, payments and texts.
struct SaleCase {
    const char* db;
    const char* sfx;
    const char* no;
    const char* what;
    const char* condition;
};

// Each condition is pasted into a WHERE clause on the header and must match exactly one row.
const SaleCase kSaleCases[] = {
    {"pos-0001", "2403", "000100000001", "plain goods, cash with change",
     "PSH_CHARGE = PSH_B4_MKT AND NOT EXISTS (SELECT * FROM D{S} WHERE PSD_PSH = PSH_KEY AND (PSD_CREATOR > "
     "0 OR PSD_SKIPPRO > 0 OR PSD_G_AMT <> PSD_N_AMT)) AND EXISTS (SELECT * FROM P{S} WHERE PSP_PSH = "
     "PSH_KEY AND PSP_PMT = 2 AND PSP_BAHT < 0)"},
    {"pos-0001", "2403", "000100000002", "quantity promotions 164, 165 and 166, card",
     "PSH_D_QTYUPRC > 0 AND PSH_D_QTYUDSC > 0 AND PSH_D_QTYUFREE > 0 AND (SELECT COUNT(*) FROM D{S} WHERE "
     "PSD_PSH = PSH_KEY AND PSD_SKIPPRO IN (164, 165, 166)) = 3 AND EXISTS (SELECT * FROM P{S} WHERE PSP_PSH "
     "= PSH_KEY AND PSP_PMT = 11 AND PSP_CARD_NO <> '')"},
    {"pos-0001", "2403", "000100000003", "golden minute 160 and wholesale price 167, cash and transfer",
     "EXISTS (SELECT * FROM D{S} WHERE PSD_PSH = PSH_KEY AND PSD_CREATOR = 160) AND EXISTS (SELECT * FROM "
     "D{S} WHERE PSD_PSH = PSH_KEY AND PSD_CREATOR = 167) AND (SELECT COUNT(*) FROM P{S} WHERE PSP_PSH = "
     "PSH_KEY) = 2"},
    {"pos-0001", "2403", "000100000004", "line and bill discounts, coupon, rounding, serial number, cheque",
     "PSH_DSC_KEYIN = '5%' AND PSH_DSC_PCNTV > 0 AND PSH_CPN_BAHTV > 0 AND PSH_CHARGE < PSH_B4_CHARGE AND "
     "EXISTS (SELECT * FROM D{S} WHERE PSD_PSH = PSH_KEY AND PSD_DSC_KEYIN = '10%' AND PSD_DSC_PCNTV > 0) "
     "AND EXISTS (SELECT * FROM D{S} WHERE PSD_PSH = PSH_KEY AND PSD_SERIAL <> '') AND EXISTS (SELECT * FROM "
     "P{S} WHERE PSP_PSH = PSH_KEY AND PSP_PMT = 19 AND PSP_CHEQUE_NO <> '' AND PSP_CHEQUE_DD IS NOT NULL)"},
    {"pos-0001", "2403", "000100000005", "member discount, member prices, salesman, till texts",
     "PSH_MBCODE = 'M000123' AND PSH_DSC_MBV > 0 AND PSH_SLMNCODE = 'S01' AND EXISTS (SELECT * FROM D{S} "
     "JOIN PRICETAG ON PSD_TAG = TAG_KEY WHERE PSD_PSH = PSH_KEY AND TAG_CODE = '02') AND (SELECT COUNT(*) "
     "FROM L{S} WHERE PSL_PSH = PSH_KEY AND PSL_STATION = 2 AND PSL_FUNC = 1 AND PSL_COL_2 = '\"' AND "
     "PSL_COL_1 LIKE '+%') = 2 AND (SELECT COUNT(*) FROM L{S} WHERE PSL_PSH = PSH_KEY) = 6"},
    {"pos-0001", "2403", "000100000006", "cancelled sale",
     "NOT EXISTS (SELECT * FROM D{S} WHERE PSD_PSH = PSH_KEY AND PSD_STATUS IN (0, 6)) AND NOT EXISTS "
     "(SELECT * FROM P{S} WHERE PSP_PSH = PSH_KEY AND PSP_STATUS = 0)"},
    {"pos-0001", "2403", "000100000007", "printed before, with its customer, debtor payment",
     "PSH_TAX_INV = 'IV256703/005' AND PSH_CNT_INV = 1 AND PSH_ADDB = 101 AND EXISTS (SELECT * FROM P{S} "
     "WHERE PSP_PSH = PSH_KEY AND PSP_PMT = 20 AND PSP_AR_CODE <> '')"},
    {"pos-0001", "2403", "000100000008", "customer stored but never printed, sale type 2, debtor card",
     "PSH_ADDB = 102 AND PSH_TAX_INV = '' AND PSH_CNT_INV = 0 AND PSH_TYPE = 2 AND EXISTS (SELECT * FROM "
     "P{S} WHERE PSP_PSH = PSH_KEY AND PSP_PMT = 22 AND PSP_AR_CODE <> '' AND PSP_CARD_NO <> '')"},
    {"pos-0001", "2404", "000100000009", "campaign, quantity promotion 166, VAT-exempt goods",
     "PSH_D_VFREE > 0 AND PSH_N_NV > 0 AND EXISTS (SELECT * FROM D{S} JOIN ARCAMPAIGN ON ARCPGN_CODE = "
     "PSD_ARCPGNCODE WHERE PSD_PSH = PSH_KEY AND PSD_ARCPGNCODE <> '' AND PSD_SKIPPRO > 0) AND EXISTS "
     "(SELECT * FROM D{S} WHERE PSD_PSH = PSH_KEY AND PSD_CREATOR > 0 AND PSD_ARCPGNCODE = 'CP2404')"},
    {"pos-0001", "2404", "000100000010", "service charge, rounding, voided line, status-6 line, keyed price",
     "PSH_SERV_CHG > 0 AND PSH_SERV_VAT > 0 AND PSH_CHARGE < PSH_B4_CHARGE AND EXISTS (SELECT * FROM D{S} "
     "WHERE PSD_PSH = PSH_KEY AND PSD_STATUS = 1) AND EXISTS (SELECT * FROM D{S} WHERE PSD_PSH = PSH_KEY AND "
     "PSD_STATUS = 6) AND EXISTS (SELECT * FROM D{S} WHERE PSD_PSH = PSH_KEY AND PSD_U_PRCK = '25.50') AND "
     "(SELECT COUNT(*) FROM P{S} WHERE PSP_PSH = PSH_KEY) = 2"},
    {"pos-0001", "2404", "000100000011", "card fee, travel documents, serial number, voucher",
     "PSH_PMT_RND > 0 AND PSH_PASSPORT <> '' AND PSH_FLIGHT <> '' AND PSH_BOARDING <> '' AND EXISTS (SELECT "
     "* FROM D{S} WHERE PSD_PSH = PSH_KEY AND PSD_SERIAL <> '') AND EXISTS (SELECT * FROM P{S} WHERE PSP_PSH "
     "= PSH_KEY AND PSP_PMT = 30)"},
    {"pos-0001", "2404", "000100000012", "sale type outside 1 and 2", "PSH_TYPE = 9"},
    {"pos-0001", "2404", "000100000013", "one till line superseded by promotion lines at two prices",
     "(SELECT COUNT(DISTINCT PSD_U_PRC) FROM D{S} WHERE PSD_PSH = PSH_KEY AND PSD_CREATOR = 164) = 2 AND "
     "(SELECT COUNT(*) FROM D{S} WHERE PSD_PSH = PSH_KEY AND PSD_SKIPPRO = 164) = 1"},
    {"pos-0001", "2404", "000100000014", "till lines of statuses 0 and 6 superseded by one promotion line",
     "(SELECT COUNT(DISTINCT PSD_STATUS) FROM D{S} WHERE PSD_PSH = PSH_KEY AND PSD_SKIPPRO = 166) = 2 AND "
     "(SELECT COUNT(*) FROM D{S} WHERE PSD_PSH = PSH_KEY AND PSD_CREATOR = 166) = 1"},
    {"pos-0002", "2404", "000200000001", "plain goods on the last day of April",
     "PSH_DATE = '2024-04-30' AND PSH_CHARGE = PSH_B4_MKT"},
    {"pos-0002", "2405", "000200000002", "golden minute 161, 162, 163, campaign, member, instalment card",
     "(SELECT COUNT(*) FROM D{S} WHERE PSD_PSH = PSH_KEY AND PSD_CREATOR IN (161, 162, 163, 171)) = 4 AND "
     "PSH_DSC_MBV > 0 AND PSH_SLMNCODE = 'S02' AND EXISTS (SELECT * FROM P{S} WHERE PSP_PSH = PSH_KEY AND "
     "PSP_PMT = 23)"},
    {"pos-0002", "2405", "000200000003",
     "baht bill discount, percent coupon, printed twice under its own number, cheque",
     "PSH_DSC_BAHTV = 50 AND PSH_CPN_PCNTV > 0 AND PSH_TAX_INV = PSH_NO AND PSH_CNT_INV = 2 AND PSH_ADDB = "
     "104 AND EXISTS (SELECT * FROM P{S} WHERE PSP_PSH = PSH_KEY AND PSP_PMT = 19)"},
};

TEST_P(DemoData, DocumentedSalesShowTheirCase) {
    for (const SaleCase& c : kSaleCases) {
        // arg() fills in the suffix, number and condition first; only then is {S} replaced,
        // because the marker arrives with the condition text.
        const QString sql =
            QStringLiteral("SELECT COUNT(*) AS N FROM H%1 WHERE PSH_NO = '%2' AND %3")
                .arg(QLatin1String(c.sfx), QLatin1String(c.no), QString::fromUtf8(c.condition))
                .replace(QStringLiteral("{S}"), QLatin1String(c.sfx));
        const auto r = rows(QLatin1String(c.db), sql);
        ASSERT_EQ(r.size(), 1u) << c.what;
        EXPECT_EQ(r[0].at(QStringLiteral("N")).toInt(), 1) << c.no << ": " << c.what;
    }
}

// Statements of the invoice program's readers, with the rows they give on the demo data.
struct ReaderCase {
    const char* db;
    const char* sql;
    // The exact number of rows the statement must return.
    int expectedRows;
};

// The counts follow from the data: sale 12 is of type 9, so the type 1-or-2 lookup finds nothing;
// cancelled sale 6 has no counting lines; no customer has key −1; and MAX without GROUP BY yields
// one row.
const ReaderCase kReaderCases[] = {
    {"pos-0001",
     "SELECT POSC_TABLE FROM POSCONFIG1, POSCONTROL\nWHERE (POS1_KEY = POSC_POS)\nAND (POS1_STATION = "
     "'0001')\nAND (POSC_FM_DATE <= '2024-04-12')\nAND (POSC_TO_DATE >= '2024-04-12')",
     1},
    {"pos-0001",
     "SELECT PSH_KEY FROM H2404\nWHERE (PSH_NO = '000100000012')\nAND ((PSH_TYPE = 1)OR(PSH_TYPE = 2))", 0},
    {"pos-0001",
     "SELECT PSH_KEY FROM H2403\nWHERE (PSH_NO = '000100000008')\nAND ((PSH_TYPE = 1)OR(PSH_TYPE = 2))", 1},
    {"pos-0001",
     "SELECT H2403.*, D2403.*,\nGOODS_CODE, GOODS_ALIAS, GOODS_WEIGHT, GOODS_VOLUME,\nSKU_CODE, SKU_NAME, "
     "SKU_E_NAME,\nPOS1_POS_ID, POS1_STATION,\nTAG_CODE, TAG_NAME, UTQ_NAME\nFROM H2403\nJOIN POSCONFIG1 ON "
     "PSH_POS = POS1_KEY\nJOIN D2403 ON PSD_PSH = PSH_KEY\nJOIN PRICETAG ON PSD_TAG = TAG_KEY\nJOIN "
     "GOODSMASTER ON PSD_GOODS = GOODS_KEY\nJOIN SKUMASTER ON GOODS_SKU = SKU_KEY\nJOIN UOFQTY ON GOODS_UTQ "
     "= UTQ_KEY\nAND ((PSD_STATUS = 0) or (PSD_STATUS = 6))\nAND (PSD_SKIPPRO = 0)\nWHERE (PSH_KEY = "
     "2)\nORDER BY PSD_KEY",
     4},
    {"pos-0001",
     "SELECT H2403.*, D2403.*,\nGOODS_CODE, GOODS_ALIAS, GOODS_WEIGHT, GOODS_VOLUME,\nSKU_CODE, "
     "SKU_NAME,\nPOS1_POS_ID, POS1_STATION,\nTAG_CODE, TAG_NAME, UTQ_NAME\nFROM H2403\nJOIN POSCONFIG1 ON "
     "PSH_POS = POS1_KEY\nJOIN D2403 ON PSD_PSH = PSH_KEY\nJOIN PRICETAG ON PSD_TAG = TAG_KEY\nJOIN "
     "GOODSMASTER ON PSD_GOODS = GOODS_KEY\nJOIN SKUMASTER ON GOODS_SKU = SKU_KEY\nJOIN UOFQTY ON GOODS_UTQ "
     "= UTQ_KEY\nAND ((PSD_STATUS = 0) or (PSD_STATUS = 6))\nWHERE (PSH_KEY = 6)\nORDER BY PSD_KEY",
     0},
    {"pos-0001",
     "SELECT ADDB_COMPANY, ADDB_BRANCH, ADDB_TAX_ID, ADDB_ADDB_1, ADDB_ADDB_2, ADDB_ADDB_3,\nADDB_PROVINCE, "
     "ADDB_POST, ADDB_PHONE, ADDB_FAX, ADDB_WEBSITE, PSH_TAX_INV,\nPSH_NO, PSH_DATE, PSH_STOP, PSH_CASHIER, "
     "PSH_MBCODE, PSH_MBCARD,\nPSH_ADDB, PSH_CNT_INV,\nPSH_SLMNCODE, PSH_PASSPORT, PSH_FLIGHT, "
     "PSH_BOARDING,\nPSH_DSC_KEYIN, PSH_DSC_PCNTV, PSH_CPN_PCNTV, PSH_DSC_BAHTV, "
     "PSH_CPN_BAHTV,\nPSH_DSC_MBK, PSH_DSC_MBV, PSH_PMT_RND, PSH_B4_CHARGE, PSH_CHARGE\nFROM H2403\nLEFT "
     "JOIN ADDRBOOK ON PSH_ADDB=ADDB_KEY\nWHERE PSH_KEY =7",
     1},
    {"pos-0001",
     "SELECT PSD_ARCPGNCODE, ARCPGN_NAME, PSD_SKIPPRO\nFROM D2404\nJOIN ARCAMPAIGN ON ARCPGN_CODE = "
     "PSD_ARCPGNCODE\nWHERE PSD_PSH =9\nAND PSD_ARCPGNCODE <> ''\nAND PSD_SKIPPRO > 0\nORDER BY "
     "PSD_ARCPGNCODE",
     2},
    {"pos-0001",
     "SELECT SUM(PSD_G_AMT-PSD_DSC_PCNTV-PSD_CPN_PCNTV-PSD_DSC_BAHTV-PSD_CPN_BAHTV) AS SUMB4MKT\nFROM "
     "D2403\nJOIN GOODSMASTER ON PSD_GOODS=GOODS_KEY\nJOIN SKUMASTER ON GOODS_SKU=SKU_KEY\nWHERE PSD_PSH "
     "=2\nAND PSD_STATUS=0\nAND PSD_SKIPPRO >= 160\nAND PSD_SKIPPRO <= 168\nAND PSD_CREATOR=0",
     1},
    {"pos-0001",
     "SELECT PSP_PMT, PMT_NAME, PMT_CAT, SUM(PSP_BAHT) AS SUMBAHT,\nPSP_CARD_NO, PSP_EXPIRE, "
     "PSP_APPROV,\nPSP_CHEQUE_NO, PSP_CHEQUE_DD,PSP_CHEQUE_OWNER, PSP_CHEQUE_INFO,\nPSP_AR_CODE\nFROM "
     "P2403\nJOIN PAYMENTTYPE ON PSP_PMT=PMT_KEY\nWHERE PSP_PSH =1\nAND PSP_STATUS=0\nGROUP BY PSP_PMT, "
     "PMT_NAME, PMT_CAT, PSP_CARD_NO, PSP_EXPIRE, PSP_APPROV,\nPSP_CHEQUE_NO, "
     "PSP_CHEQUE_DD,PSP_CHEQUE_OWNER, PSP_CHEQUE_INFO,\nPSP_AR_CODE",
     2},
    {"pos-0001",
     "SELECT PSL_KEY, PSL_COL_1\nFROM L2403\nWHERE PSL_PSH =5\nAND PSL_STATION=2\nAND PSL_FUNC=1\nAND "
     "PSL_COL_2='\"'\nAND PSL_COL_1 LIKE '+%'\nORDER BY PSL_KEY",
     2},
    {"pos-0001",
     "SELECT MT_NAME, MB_INTL, MB_NAME, MB_SURNME,\nMB_CODE, MB_CARD, MB_EXPIRE, MB_BIRTH, MB_SH_POINT, "
     "MB_SH_DATE\nFROM MEMBER\nJOIN MBTYPE ON MB_MT = MT_KEY\nWHERE (MB_CODE = 'M000123')",
     1},
    {"pos-0001", "SELECT SLMN_NAME FROM SALESMAN\nWHERE (SLMN_CODE = 'S01')", 1},
    {"pos-0001",
     "SELECT VAR_RATE FROM VATRATE WHERE (VAR_ST_DATE <= '1998-06-01') AND (VAR_EN_DATE >= '1998-06-01') "
     "ORDER BY VAR_ST_DATE",
     1},
    {"pos-0001",
     "SELECT ADDB_COMPANY, ADDB_BRANCH, ADDB_TAX_ID,\nADDB_ADDB_1, ADDB_ADDB_2, ADDB_ADDB_3, "
     "ADDB_PROVINCE,\nADDB_POST, ADDB_PHONE, ADDB_FAX, ADDB_WEBSITE\nFROM ADDRBOOK WHERE ADDB_KEY = -1",
     0},
    {"headoffice", "SELECT * FROM COMPANYINFO WHERE CMPNY_CODE = 1", 1},
    {"headoffice",
     "SELECT * FROM ADDRBOOK, BUSINESSTYPE, CONTACTSTATUS\nWHERE (ADDB_BT = BT_KEY)\nAND (ADDB_STA  = "
     "STA_KEY)\nAND (ADDB_KEY > 0)\nORDER BY ADDB_PHONE ASC",
     7},
    {"headoffice", "SELECT LOOKUP_KEY, LOOKUP_DESC FROM MISCLOOKUP WHERE LOOKUP_TYPE = 9 ORDER BY LOOKUP_KEY",
     77},
    {"headoffice",
     "SELECT DT_KEY, DT_DOCCODE, DT_THAIDESC FROM DOCTYPE WHERE DT_PROPERTIES=103 ORDER BY DT_DOCCODE", 2},
    {"headoffice",
     "SELECT DR_SEQ, DR_KEY FROM DOCRUN WHERE (DR_DT = 1001) AND (DR_YEAR = 2024) AND (DR_MONTH = 3)", 1},
    {"headoffice", "SELECT DI_KEY FROM DOCINFO WHERE DI_REF='IV256703/006' AND DI_DT=1001", 1},
    {"headoffice", "SELECT SEC_WRITE FROM SCTYTAB WHERE (SEC_TEMPDEF = 16101) AND (SEC_POSN = 2)", 1},
    {"headoffice", "SELECT VER_DATA_ID FROM ZUVELVERSION WHERE VER_KEY = 1", 1},
    {"headoffice", "SELECT MAX(DEL_KEY) AS RECORDCOUNT FROM ZUVELDELETELOG", 1},
    {"headoffice",
     "SELECT ZCU_KEY FROM ZUVELCURRENTUSER WHERE ZCU_GUID = '{00000000-0000-0000-0000-000000000000}'", 0},
};

TEST_P(DemoData, ReaderStatementsRunOnTheDemoSchema) {
    for (const ReaderCase& c : kReaderCases) {
        const auto r = rows(QLatin1String(c.db), QString::fromUtf8(c.sql));
        // Only the number of rows is checked, not their values.
        EXPECT_EQ(int(r.size()), c.expectedRows) << c.sql;
    }
}

// The goods statement of the printed-lines layout: on MariaDB a join condition sees only the
// tables joined before it; SQLite resolves PSD_GOODS against the later alias B as well and
// calls it ambiguous, so there the reader has to qualify the column.
TEST_P(DemoData, GoodsGroupStatementGivesOneRowPerKeyedCode) {
    // %1 becomes "A." on SQLite only, which qualifies PSD_GOODS there.
    const QString sql =
        QStringLiteral(
            "SELECT SKU_NAME, UTQ_NAME, UTQ_QTY, SKU_VAT_TY,\n"
            "A.MINKEY, A.PSD_KEYIN, A.PSD_SERIAL, A.PSD_U_PRC, A.PSD_U_PRCK, A.PSD_STATUS,\n"
            "A.SUMQTY, A.PSD_DSC_KEYIN, A.SUMB4MKT, A.SUMB4NETSELL, A.SUMB4NETVAT, A.SUMB4NETAMT,\n"
            "B.PSD_U_PRC AS NEWUPRC, B.PSD_N_SELL AS SUMAFNETSELL, B.PSD_N_VAT AS SUMAFNETVAT, B.PSD_N_AMT "
            "AS "
            "SUMAFNETAMT, B.PSD_SKIPPRO\n"
            "FROM (SELECT PSD_KEYIN, PSD_GOODS, PSD_SERIAL, PSD_U_PRC, PSD_U_PRCK, PSD_STATUS,\n"
            "SUM(PSD_QTY) AS SUMQTY, PSD_DSC_KEYIN, MIN(PSD_KEY) AS MINKEY,\n"
            "SUM(PSD_G_AMT-PSD_DSC_PCNTV-PSD_CPN_PCNTV-PSD_DSC_BAHTV-PSD_CPN_BAHTV) AS SUMB4MKT,\n"
            "SUM(PSD_N_SELL) AS SUMB4NETSELL, SUM(PSD_N_VAT) AS SUMB4NETVAT, SUM(PSD_N_AMT) AS SUMB4NETAMT\n"
            "FROM D2403\nWHERE PSD_PSH =2\nAND ((PSD_STATUS=0)\nOR (PSD_STATUS=6))\nAND PSD_CREATOR=0\n"
            "GROUP BY PSD_KEYIN, PSD_GOODS, PSD_SERIAL, PSD_U_PRC, PSD_DSC_KEYIN, PSD_U_PRCK, PSD_STATUS) A\n"
            "JOIN GOODSMASTER ON %1PSD_GOODS=GOODS_KEY\nJOIN SKUMASTER ON GOODS_SKU=SKU_KEY\n"
            "JOIN UOFQTY ON GOODS_UTQ=UTQ_KEY\nLEFT JOIN D2403 B ON A.PSD_KEYIN=B.PSD_KEYIN\nAND B.PSD_PSH "
            "=2\n"
            "AND B.PSD_SKIPPRO=0\nAND B.PSD_CREATOR>0\nORDER BY A.MINKEY, A.PSD_KEYIN")
            .arg(GetParam() == Dialect::Sqlite ? QStringLiteral("A.") : QString());
    // Four groups of lines that no promotion created; the left join adds, by keyed code, the
    // created line if there is one.
    const auto r = rows(QStringLiteral("pos-0001"), sql);
    ASSERT_EQ(r.size(), 4u);
    // Three promoted groups find the line their promotion created; the plain one finds none.
    int promoted = 0;
    for (const auto& g : r)
        promoted += g.at(QStringLiteral("NEWUPRC")).isNull() ? 0 : 1;
    EXPECT_EQ(promoted, 3);
}

// Instantiates every DemoData test for SQLite and MariaDB, with test names from BackendNamer.
INSTANTIATE_TEST_SUITE_P(Dialects, DemoData, ::testing::Values(Dialect::Sqlite, Dialect::MariaDb),
                         zvtest::BackendNamer());

// A comment line holding a semicolon is dropped; semicolons inside quotes stay in the statement,
// even after a doubled quote; "--" inside quotes is plain text; and a trailing semicolon adds no
// empty statement.
TEST(DemoScripts, StatementsSplitAtSemicolonsOutsideQuotes) {
    const struct {
        const char* script;
        QStringList expected;
    } cases[] = {
        {"-- note; not a statement\nCREATE TABLE T (A INT);\nINSERT INTO T VALUES (1);",
         {"CREATE TABLE T (A INT)", "INSERT INTO T VALUES (1)"}},
        {"INSERT INTO T VALUES ('a;b');INSERT INTO T VALUES ('it''s; fine');",
         {"INSERT INTO T VALUES ('a;b')", "INSERT INTO T VALUES ('it''s; fine')"}},
        {"INSERT INTO T VALUES ('--x;\n-- y');", {"INSERT INTO T VALUES ('--x;\n-- y')"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zvtest::splitStatements(QString::fromUtf8(c.script)), c.expected) << c.script;
}

} // namespace

// Printed lines of a sale: every line kind with its amounts on the demo sales, the goods query
// and the campaign lines (each goods group and each campaign once), the escaped codes and the
// failure path.

#include "PosTestDb.h"
#include "invoice/sale/Prepare01.h"

#include "platform/sql/SqlQuery.h"

#include <QFile>
#include <gtest/gtest.h>
#include <map>

using postest::loadFile;
using postest::PosFixture;

namespace {

// One printed line: kind, keyed code, text and amount.
struct Line {
    // The row's PSD_TYPE, which selects how EveryDemoSaleAddsUp treats it: 1 goods, 2 and 4
    // subtotals, 3 and 5 discounts, 6 net, 11 closing rows; the other kinds seen in kSales only
    // carry text and 0.
    int type;
    QString keyIn;
    QString name;
    // The amount as Currency::toString renders it, so expectations are written as "93.5" or
    // "-0.18" and compared as text rather than as numbers.
    QString values;
    // The defaulted comparison checks all four fields, which EXPECT_EQ needs to compare whole
    // vectors of lines in order.
    bool operator==(const Line&) const = default;
};

// gtest prints mismatching values through this; each line starts on its own indented row, so a
// failed vector comparison reads one printed line per row, with the Thai text sent as UTF-8.
std::ostream& operator<<(std::ostream& os, const Line& l) {
    return os << "\n  {" << l.type << ", \"" << l.keyIn.toStdString() << "\", \"" << l.name.toStdString()
              << "\", " << l.values.toStdString() << "}";
}

// Builds an expected line from UTF-8 source literals, so the Thai names in kSales match the
// QStrings read back from the file.
Line L(int type, const char* keyIn, const char* name, const char* values) {
    return {type, QString::fromUtf8(keyIn), QString::fromUtf8(name), QString::fromUtf8(values)};
}

// Reads back the file Prepare wrote, in its row order, keeping only the four columns a Line
// compares; the order matters because expectations are ordered vectors.
std::vector<Line> linesOf(const QString& fileName) {
    std::vector<Line> out;
    auto ds = loadFile(fileName);
    // Walks the dataset from First until Eof, so an empty file gives an empty vector.
    for (ds->First(); !ds->Eof(); ds->Next())
        out.push_back({ds->FieldByName(QStringLiteral("PSD_TYPE")).AsInteger(),
                       ds->FieldByName(QStringLiteral("PSD_KEYIN")).AsString(),
                       ds->FieldByName(QStringLiteral("PSD_NAME")).AsString(),
                       ds->FieldByName(QStringLiteral("PSD_VALUES")).AsCurrency().toString()});
    return out;
}

class Prepare01Test : public PosFixture {
protected:
    // Prepares the sale into a file and returns its lines; a failure is a test failure.
    std::vector<Line> prepare(const QString& database, const QString& suffix, int key,
                              const QString& mode = {}) {
        // A fresh TPrepare01 for each call, so nothing from one sale's preparation carries into
        // the next.
        TPrepare01 p;
        QString error;
        const QString path = file(QStringLiteral("PosData.cds"));
        // Removing the previous file first means a failed Prepare that writes nothing yields no
        // lines, instead of the lines of the sale prepared before.
        QFile::remove(path);
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value; a failure is recorded and the lines, if any, are still returned.
        EXPECT_TRUE(p.Prepare(db(database).conn(), suffix, key, path, mode, error)) << error.toStdString();
        EXPECT_EQ(error, QString());
        // With no file the result is empty, which is what a missing sale is expected to give.
        return QFile::exists(path) ? linesOf(path) : std::vector<Line>{};
    }
};

// One expected sale: the database, the period suffix that names its H, D, P and L tables, the
// header key PSH_KEY, and its printed lines in order.
struct SaleCase {
    const char* database;
    const char* suffix;
    int key;
    std::vector<Line> lines;
};

// Entries are indexed by position elsewhere: index 1 is sale 2, index 4 is sale 5 and index 6 is
// sale 9 of period 2404, so reordering breaks those tests. The amounts chain: in sale 2, goods 165
// + 178 + 48 + 20 = 411, less 15, 10 and 12 gives the net 374; in sale 5, 268 less 8.04 is 259.96,
// rounding -0.21 leaves 259.75, and 300 cash gives 40.25 change.
const SaleCase kSales[] = {
    // Plain goods, cash with change: no subtotal before the net line.
    {"pos-0001",
     "2403",
     1,
     {L(1, "8851234000017", "น้ำดื่มช้างน้อย 600 มล.", "14"),
      L(1, "8851234000031", "นมสดพาสเจอร์ไรส์ รสจืด 830 มล.", "49.5"),
      L(1, "8851234000048", "บะหมี่กึ่งสำเร็จรูป รสต้มยำกุ้ง", "30"), L(6, "", "สุทธิ", "93.5"),
      L(11, "", "เงินสด", "100"), L(11, "", "เงินทอน", "6.5")}},
    // Quantity promotions 164, 165, 166.
    {"pos-0001",
     "2403",
     2,
     {L(1, "8851234000024", "น้ำดื่มช้างน้อย 600 มล.", "165"), L(1, "8851234000123", "ผงซักฟอก 900 ก.", "178"),
      L(1, "8851234000048", "บะหมี่กึ่งสำเร็จรูป รสต้มยำกุ้ง", "48"),
      L(1, "8851234000130", "ชาเขียวพร้อมดื่ม 500 มล.", "20"), L(2, "", "รวมก่อนลดการตลาด", "411"),
      L(3, "", "ราคาลดตามจำนวน", "15"), L(3, "", "ส่วนลดเพิ่มตามจำนวน", "10"), L(3, "", "แถมตามจำนวน", "12"),
      L(6, "", "สุทธิ", "374"), L(11, "", "บัตรเครดิต VISA", "374")}},
    // Golden minute 160 and wholesale price 167.
    {"pos-0001",
     "2403",
     3,
     {L(1, "8851234000086", "ขนมปังโฮลวีท", "70"), L(1, "8851234000116", "น้ำมันพืช 1 ลิตร", "624"),
      L(1, "8851234000031", "นมสดพาสเจอร์ไรส์ รสจืด 830 มล.", "99"), L(2, "", "รวมก่อนลดการตลาด", "793"),
      L(3, "", "นาทีทอง", "20"), L(3, "", "ราคาขายส่ง", "48"), L(6, "", "สุทธิ", "725"),
      L(11, "", "เงินสด", "300"), L(11, "", "พร้อมเพย์", "425")}},
    // Line discounts, bill discount with coupon, serial number, rounding, cheque.
    {"pos-0001",
     "2403",
     4,
     {L(1, "8851234000093", "สบู่เหลว 500 มล.", "213.3"), L(1, "8851234000109", "กาต้มน้ำไฟฟ้า 1.7 ลิตร", "840"),
      L(1, "", "S/N : KT17-240312-0007", "0"), L(1, "8851234000123", "ผงซักฟอก 900 ก.", "89"),
      L(4, "", "รวม", "1142.3"), L(5, "", "ลดรวม", "77.12"), L(6, "", "สุทธิ", "1065.18"),
      L(11, "", "ปัดเศษสะดวกทอน", "-0.18"), L(11, "", "เช็ค", "1065")}},
    // Member discount, till texts, member and salesman lines.
    {"pos-0001",
     "2403",
     5,
     {L(1, "8851234000031", "นมสดพาสเจอร์ไรส์ รสจืด 830 มล.", "92"),
      L(1, "8851234000055", "ไข่ไก่สด เบอร์ 2 (10 ฟอง)", "52"),
      L(1, "2000000000060", "กาแฟเย็น", "70"),
      L(1, "8851234000130", "ชาเขียวพร้อมดื่ม 500 มล.", "54"),
      L(4, "", "รวม", "268"),
      L(5, "", "ลดสมาชิก", "8.04"),
      L(6, "", "สุทธิ", "259.96"),
      L(11, "", "ปัดเศษสะดวกทอน", "-0.21"),
      L(11, "", "เงินสด", "300"),
      L(11, "", "เงินทอน", "40.25"),
      L(61, "", "+สะสมแต้มครบ 1,500 แต้ม รับส่วนลด 100 บาท", "0"),
      L(61, "", "+ขอบคุณที่ใช้บริการ", "0"),
      L(71, "", "ประเภทสมาชิก : สมาชิกทอง", "0"),
      L(72, "", "รหัสสมาชิก : M000123", "0"),
      L(73, "", "เลขบัตรสมาชิก : 6001000123", "0"),
      L(74, "", "ชื่อสมาชิก : คุณมาลี ศรีสุข", "0"),
      L(75, "", "บัตรหมดอายุ : 31/12/2568", "0"),
      L(76, "", "วันเกิด : 14/07/2528", "0"),
      L(77, "", "แต้มสะสม :    1,250", "0"),
      L(78, "", "วันที่สะสม : 10/03/2567", "0"),
      L(81, "", "พนง.ขาย : วิชัย ขยันขาย", "0")}},
    // Debtor payment.
    {"pos-0001",
     "2403",
     7,
     {L(1, "8851234000185", "น้ำดื่มช้างน้อย 600 มล.", "750"), L(1, "8851234000116", "น้ำมันพืช 1 ลิตร", "312"),
      L(6, "", "สุทธิ", "1062"), L(11, "", "ลูกหนี้การค้า", "1062")}},
    // Campaign CP2404 and promotion 166: the net line is the charge.
    {"pos-0001",
     "2404",
     9,
     {L(1, "8851234000130", "ชาเขียวพร้อมดื่ม 500 มล.", "40"), L(1, "8851234000093", "สบู่เหลว 500 มล.", "79"),
      L(1, "8851234000048", "บะหมี่กึ่งสำเร็จรูป รสต้มยำกุ้ง", "24"),
      L(1, "8851234000055", "ไข่ไก่สด เบอร์ 2 (10 ฟอง)", "104"), L(1, "2000000000053", "ผักกาดขาว", "37.8"),
      L(2, "", "รวมก่อนลดการตลาด", "284.8"), L(3, "", "แถมตามจำนวน", "6"),
      L(3, "CP2404", "โปรโมชั่นสงกรานต์ ลด 10%", "11.9"), L(6, "", "สุทธิ", "266.9"),
      L(11, "", "บัตรเครดิต MasterCard", "266.9")}},
    // Status-6 line counts, the voided line does not; keyed price; service charge; rounding; till
    // text.
    {"pos-0001",
     "2404",
     10,
     {L(1, "2000000000145", "ข้าวผัดกุ้ง", "160"), L(1, "2000000000152", "ต้มยำกุ้งน้ำข้น", "150"),
      L(1, "2000000000060", "กาแฟเย็น", "135"), L(1, "8851234000017", "น้ำดื่มช้างน้อย 600 มล.", "20"),
      L(1, "8851234000086", "ขนมปังโฮลวีท", "25.5"), L(6, "", "สุทธิ", "490.5"), L(11, "", "ค่าบริการ", "52.48"),
      L(11, "", "ปัดเศษสะดวกทอน", "-0.23"), L(11, "", "เงินสด", "300"), L(11, "", "บัตรเครดิต VISA", "242.75"),
      L(61, "", "+โต๊ะ 5 จำนวน 3 ท่าน", "0")}},
    // Card fee and travel documents.
    {"pos-0001",
     "2404",
     11,
     {L(1, "8851234000161", "ผ้าพันคอไหมไทย", "1300"), L(1, "8851234000109", "กาต้มน้ำไฟฟ้า 1.7 ลิตร", "890"),
      L(1, "", "S/N : KT17-240413-0021", "0"), L(6, "", "สุทธิ", "2190"), L(11, "", "ค่าธรรมเนียม", "43.8"),
      L(11, "", "รวมหลังค่าธรรมเนียม", "2233.8"), L(11, "", "บัตรเครดิต MasterCard", "1733.8"),
      L(11, "", "บัตรกำนัล", "500"), L(91, "", "พาสพอร์ต : AA1234567", "0"), L(92, "", "เที่ยวบิล : TG 628", "0"),
      L(93, "", "บัตรขึ้นเครื่อง : TG628-23A", "0")}},
    // Golden minute 161 to 163, campaign CP2405 and a member discount: both subtotals.
    {"pos-0002",
     "2405",
     2,
     {L(1, "8851234000017", "น้ำดื่มช้างน้อย 600 มล.", "84"),
      L(1, "8851234000123", "ผงซักฟอก 900 ก.", "178"),
      L(1, "8851234000048", "บะหมี่กึ่งสำเร็จรูป รสต้มยำกุ้ง", "36"),
      L(1, "8851234000116", "น้ำมันพืช 1 ลิตร", "104"),
      L(2, "", "รวมก่อนลดการตลาด", "402"),
      L(3, "", "นาทีทองราคาลดตามจำนวน", "12"),
      L(3, "", "นาทีทองส่วนลดเพิ่มตามจำนวน", "15"),
      L(3, "", "นาทีทองแถมตามจำนวน", "6"),
      L(3, "CP2405", "ซื้อครบ 2 ชิ้น ลด 20 บาท", "20"),
      L(4, "", "รวมหลังลดการตลาด", "349"),
      L(5, "", "ลดสมาชิก", "6.98"),
      L(6, "", "สุทธิ", "342.02"),
      L(11, "", "ปัดเศษสะดวกทอน", "-0.02"),
      L(11, "", "เงินสด", "100"),
      L(11, "", "บัตรลูกหนี้ผ่อนชำระ", "242"),
      L(71, "", "ประเภทสมาชิก : สมาชิกเงิน", "0"),
      L(72, "", "รหัสสมาชิก : M000456", "0"),
      L(73, "", "เลขบัตรสมาชิก : 6001000456", "0"),
      L(74, "", "ชื่อสมาชิก : นายประเสริฐ มั่นคง", "0"),
      L(75, "", "บัตรหมดอายุ : 31/12/2567", "0"),
      L(76, "", "วันเกิด : 02/11/2522", "0"),
      L(77, "", "แต้มสะสม :      380", "0"),
      L(78, "", "วันที่สะสม : 28/04/2567", "0"),
      L(81, "", "พนง.ขาย : ปราณี ยิ้มแย้ม", "0")}},
    // Bill discount in baht and coupon percent without marketing: "รวม" only.
    {"pos-0002",
     "2405",
     3,
     {L(1, "8851234000109", "กาต้มน้ำไฟฟ้า 1.7 ลิตร", "1780"), L(1, "8851234000161", "ผ้าพันคอไหมไทย", "650"),
      L(4, "", "รวม", "2430"), L(5, "", "ลดรวม", "171.5"), L(6, "", "สุทธิ", "2258.5"),
      L(11, "", "เช็ค", "2258.5")}},
    // One till line superseded by promotion lines at two prices: one goods line at the till's
    // price and the promotion's discount.
    {"pos-0001",
     "2404",
     13,
     {L(1, "8851234000017", "น้ำดื่มช้างน้อย 600 มล.", "84"),
      L(1, "8851234000031", "นมสดพาสเจอร์ไรส์ รสจืด 830 มล.", "49.5"), L(2, "", "รวมก่อนลดการตลาด", "133.5"),
      L(3, "", "ราคาลดตามจำนวน", "20"), L(6, "", "สุทธิ", "113.5"), L(11, "", "เงินสด", "200"),
      L(11, "", "เงินทอน", "86.5")}},
    // Till lines of both counting statuses superseded by one promotion line: one goods line and
    // the promotion's discount.
    {"pos-0001",
     "2404",
     14,
     {L(1, "8851234000048", "บะหมี่กึ่งสำเร็จรูป รสต้มยำกุ้ง", "48"),
      L(1, "8851234000130", "ชาเขียวพร้อมดื่ม 500 มล.", "20"), L(2, "", "รวมก่อนลดการตลาด", "68"),
      L(3, "", "แถมตามจำนวน", "12"), L(6, "", "สุทธิ", "56"), L(11, "", "เงินสด", "100"),
      L(11, "", "เงินทอน", "44")}},
    // A cancelled sale keeps only its net line of nothing.
    {"pos-0001", "2403", 6, {L(6, "", "สุทธิ", "0")}},
};

// All sales run in one test; SCOPED_TRACE tags each failure with the database and sale key, since
// the vectors alone do not say which case failed.
TEST_P(Prepare01Test, PrintedLinesOfTheDemoSales) {
    for (const SaleCase& c : kSales) {
        SCOPED_TRACE(std::string(c.database) + " sale " + std::to_string(c.key));
        EXPECT_EQ(prepare(QString::fromUtf8(c.database), QString::fromUtf8(c.suffix), c.key), c.lines);
    }
}

// What the sale's own rows say: its charge, the net of its lines in force, and per keyed code
// the gross of its till lines and of its promotion lines.
struct SaleFacts {
    // The header's PSH_CHARGE, which the net plus the service, fee and rounding rows must reach.
    zv::Currency charge;
    // Sum of PSD_N_AMT over counting lines (status 0 or 6) with PSD_SKIPPRO 0, so a till line
    // superseded by promotion lines is left out and its units are counted only through those
    // lines.
    zv::Currency netInForce;
    // Per keyed code: first is the gross of lines with PSD_CREATOR 0, second the gross of lines
    // with a non-zero creator.
    std::map<QString, std::pair<zv::Currency, zv::Currency>> gross;
};

// Reads the facts straight from the sale's own tables, independently of TPrepare01, with the table
// names built from the suffix, so the printed file can be checked against them.
SaleFacts factsOf(zv::TSQLConnection& conn, const QString& sfx, int key) {
    SaleFacts f;
    zv::TSQLQuery q(&conn);
    // The header query is expected to give one row; the charge is read from the first row.
    q.SQL = QStringList{QStringLiteral("SELECT PSH_CHARGE FROM H%1 WHERE PSH_KEY = %2").arg(sfx).arg(key)};
    q.Open();
    f.charge = q.Fields(0).AsCurrency();
    q.Close();
    q.SQL = QStringList{
        QStringLiteral("SELECT SUM(PSD_N_AMT) FROM D%1 WHERE PSD_PSH = %2 AND PSD_STATUS IN (0, 6) "
                       "AND PSD_SKIPPRO = 0")
            .arg(sfx)
            .arg(key)};
    q.Open();
    f.netInForce = q.Fields(0).AsCurrency();
    q.Close();
    // No PSD_SKIPPRO filter here, so superseded till lines still count in the till gross; a goods
    // line priced at the till's price must match that total.
    q.SQL = QStringList{QStringLiteral("SELECT PSD_KEYIN, PSD_CREATOR, PSD_G_AMT FROM D%1 WHERE PSD_PSH = %2 "
                                       "AND PSD_STATUS IN (0, 6)")
                            .arg(sfx)
                            .arg(key)};
    for (q.Open(); !q.Eof(); q.Next()) {
        // operator[] creates a zero pair the first time a keyed code is seen, so both halves start
        // at nothing.
        auto& g = f.gross[q.Fields(0).AsString()];
        (q.Fields(1).AsInteger() == 0 ? g.first : g.second) += q.Fields(2).AsCurrency();
    }
    return f;
}

// The printed lines of every demo sale that has counting lines add up to the sale: goods before
// marketing, less the marketing, bill and member discounts, give each subtotal and the net; the
// net with service, fee and rounding is the charge; the goods lines carry the net of every line in
// force once; each goods line's price times its quantity is the gross of its till lines or of the
// lines its promotion created.
TEST_P(Prepare01Test, EveryDemoSaleAddsUp) {
    // The four periods scanned, including pos-0002 period 2404, which kSales does not cover.
    const std::pair<const char*, const char*> periods[] = {
        {"pos-0001", "2403"}, {"pos-0001", "2404"}, {"pos-0002", "2404"}, {"pos-0002", "2405"}};
    // Counts the sales actually checked; the final EXPECT_GE makes an empty key query fail the
    // test rather than pass by checking nothing.
    int sales = 0;
    for (const auto& [database, suffix] : periods) {
        const QString name = QString::fromLatin1(database);
        const QString sfx = QString::fromLatin1(suffix);
        std::vector<int> keys;
        {
            // The key query lives only in this block, so all keys are gathered and the query is
            // gone before any sale is prepared on the same database.
            zv::TSQLQuery q(&db(name).conn());
            // Only sales with at least one detail line of status 0 or 6 are checked; a sale with
            // none has no goods for the sums to cover.
            q.SQL = QStringList{
                QStringLiteral("SELECT PSH_KEY FROM H%1 WHERE EXISTS (SELECT * FROM D%1 WHERE PSD_PSH = "
                               "PSH_KEY AND PSD_STATUS IN (0, 6)) ORDER BY PSH_KEY")
                    .arg(sfx)};
            for (q.Open(); !q.Eof(); q.Next())
                keys.push_back(q.Fields(0).AsInteger());
        }
        for (const int key : keys) {
            SCOPED_TRACE(std::string(database) + " " + suffix + " sale " + std::to_string(key));
            ++sales;
            // The file is reopened with loadFile below, because the checks need columns such as
            // PSD_NET_AMT, PSD_QTY and PSP_PMT that linesOf drops.
            prepare(name, sfx, key);
            const SaleFacts facts = factsOf(db(name).conn(), sfx, key);
            auto ds = loadFile(file(QStringLiteral("PosData.cds")));
            // running is goods less discounts, checked at each subtotal and the net; closing
            // starts at the net and gains the service, fee and rounding rows; goodsNet sums
            // PSD_NET_AMT of the goods lines.
            zv::Currency running, net, closing, goodsNet;
            bool netSeen = false;
            for (ds->First(); !ds->Eof(); ds->Next()) {
                const int type = ds->FieldByName(QStringLiteral("PSD_TYPE")).AsInteger();
                const QString text = ds->FieldByName(QStringLiteral("PSD_NAME")).AsString();
                const zv::Currency value = ds->FieldByName(QStringLiteral("PSD_VALUES")).AsCurrency();
                SCOPED_TRACE(text.toStdString());
                if (type == 1) {
                    running += value;
                    goodsNet += ds->FieldByName(QStringLiteral("PSD_NET_AMT")).AsCurrency();
                    const zv::Currency qty = ds->FieldByName(QStringLiteral("PSD_QTY")).AsCurrency();
                    // Zero-quantity goods lines, such as the "S/N :" rows with an empty code, are
                    // skipped, since map::at would throw for a code the sale's rows never used.
                    if (qty != zv::Currency()) {
                        const auto g =
                            facts.gross.at(ds->FieldByName(QStringLiteral("PSD_KEYIN")).AsString());
                        // Price times quantity, not the printed amount: in sale 9 the tea line
                        // prints 40 but shows 18 × 2 = 36, so only the till gross or the promotion
                        // gross can match.
                        const zv::Currency shown =
                            ds->FieldByName(QStringLiteral("PSD_U_PRC")).AsCurrency().mul(qty);
                        EXPECT_TRUE(shown == g.first || shown == g.second)
                            << shown.toString().toStdString() << " is neither "
                            << g.first.toString().toStdString() << " nor "
                            << g.second.toString().toStdString();
                    }
                } else if (type == 2 || type == 4) {
                    // A subtotal must equal the goods less the discounts printed before it; in
                    // sale 2 of pos-0002 "รวมหลังลดการตลาด" is 402 − 12 − 15 − 6 − 20 = 349.
                    EXPECT_EQ(value, running);
                } else if (type == 3 || type == 5) {
                    running -= value;
                } else if (type == 6) {
                    EXPECT_EQ(value, running);
                    // Both start at the net; closing then takes the closing rows without a
                    // payment.
                    net = closing = value;
                    netSeen = true;
                } else if (type == 11 && ds->FieldByName(QStringLiteral("PSP_PMT")).IsNull()) {
                    // The after-fee row is a total, not an addition: in sale 11 it must equal 2190
                    // + 43.8 = 2233.8.
                    if (text == QStringLiteral("รวมหลังค่าธรรมเนียม"))
                        EXPECT_EQ(value, closing);
                    else
                        closing += value; // service, fee, rounding
                }
            }
            // Every checked sale must print a net line, or the charge check would compare against
            // zero.
            EXPECT_TRUE(netSeen);
            EXPECT_EQ(closing, facts.charge) << "net " << net.toString().toStdString();
            // Ties the goods lines to the lines in force, so a goods group printed twice or left
            // out shows here.
            EXPECT_EQ(goodsNet, facts.netInForce);
        }
    }
    EXPECT_GE(sales, 15);
}

TEST_P(Prepare01Test, GoodsLineFields) {
    // Sale 9 of period 2404 mixes promoted lines, a line without VAT and a weighed line with a
    // fractional quantity.
    prepare(QStringLiteral("pos-0001"), QStringLiteral("2404"), 9);
    auto ds = loadFile(file(QStringLiteral("PosData.cds")));
    struct Case {
        const char16_t* keyIn;
        const char* price; // promoted lines show the price after the promotion
        const char* qty;
        const char* vat;
        const char* netAmt; // after the promotion when it has one
        const char* netVat;
        const char* netSell;
        const char16_t* unit;
    };
    // Net sell plus net VAT gives the net amount, 33.64 + 2.36 = 36 and 66.45 + 4.65 = 71.1; rows
    // marked "I" carry 0 VAT, so sell equals amount; the cabbage is 28 × 1.35 = 37.8.
    const Case cases[] = {
        {u"8851234000130", "18", "2", "#", "36", "2.36", "33.64", u"ขวด"},
        {u"8851234000093", "71.1", "1", "#", "71.1", "4.65", "66.45", u"ขวด"},
        {u"8851234000055", "52", "2", "I", "104", "0", "104", u"ถุง"},
        {u"2000000000053", "28", "1.35", "I", "37.8", "0", "37.8", u"กิโลกรัม"},
    };
    for (const Case& c : cases) {
        // Locate moves the cursor to the row with that code; ASSERT stops the test, since the
        // field checks would otherwise read whatever row is current.
        ASSERT_TRUE(ds->Locate(QStringLiteral("PSD_KEYIN"), zv::TVariant(QString::fromUtf16(c.keyIn))));
        // Reads a money column and renders it with Currency::toString, so the expectations are
        // written as plain text.
        auto money = [&](const char16_t* f) {
            return ds->FieldByName(QString::fromUtf16(f)).AsCurrency().toString();
        };
        EXPECT_EQ(money(u"PSD_U_PRC"), QString::fromUtf8(c.price));
        EXPECT_EQ(money(u"PSD_QTY"), QString::fromUtf8(c.qty));
        EXPECT_EQ(ds->FieldByName(QStringLiteral("VAT_SYMBOL")).AsString(), QString::fromUtf8(c.vat));
        EXPECT_EQ(money(u"PSD_NET_AMT"), QString::fromUtf8(c.netAmt));
        EXPECT_EQ(money(u"PSD_NET_VAT"), QString::fromUtf8(c.netVat));
        EXPECT_EQ(money(u"PSD_NET_SELL"), QString::fromUtf8(c.netSell));
        EXPECT_EQ(ds->FieldByName(QStringLiteral("PSD_UTQ_NAME")).AsString(), QString::fromUtf16(c.unit));
        // The header repeats on every row.
        EXPECT_EQ(ds->FieldByName(QStringLiteral("PSH_NO")).AsString(), QStringLiteral("000100000009"));
        EXPECT_EQ(ds->FieldByName(QStringLiteral("PSH_CASHIER")).AsString(), QStringLiteral("สมศรี ใจดี"));
        EXPECT_EQ(ds->FieldByName(QStringLiteral("PSD_R_DATA")).AsString(), QString());
    }
    // A keyed price wins over the stored one.
    prepare(QStringLiteral("pos-0001"), QStringLiteral("2404"), 10);
    ds = loadFile(file(QStringLiteral("PosData.cds")));
    ASSERT_TRUE(ds->Locate(QStringLiteral("PSD_KEYIN"), zv::TVariant(QStringLiteral("8851234000086"))));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("PSD_U_PRC")).AsCurrency().toString(), QStringLiteral("25.5"));
}

TEST_P(Prepare01Test, PaymentAndDiscountFields) {
    struct Case {
        const char* database;
        const char* suffix;
        int sale;
        int pmt;
        int cat;
        const char* name;
        const char* card;
        const char* approval;
        const char* chequeNo;
        const char* arCode;
    };
    // Each case locates one payment by its PSP_PMT key in one sale; sale 8 of period 2403 is not
    // in kSales and adds card number and approval on a debtor payment.
    const Case cases[] = {
        {"pos-0001", "2403", 4, 19, 4, "เช็ค", "", "", "0012345", ""},
        {"pos-0001", "2403", 7, 20, 5, "รหัสลูกหนี้ : AR0101", "", "", "", "AR0101"},
        {"pos-0001", "2403", 8, 22, 5, "รหัสลูกหนี้ : AR0102", "7001000000000102", "CR0329", "", ""},
        {"pos-0001", "2404", 11, 30, 6, "บัตรกำนัล", "", "GV-000981", "", ""},
        {"pos-0001", "2403", 1, 2, 2, "เงินทอน", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(QString::fromUtf8(c.database), QString::fromUtf8(c.suffix), c.sale);
        auto ds = loadFile(file(QStringLiteral("PosData.cds")));
        ASSERT_TRUE(ds->Locate(QStringLiteral("PSP_PMT"), zv::TVariant(c.pmt)));
        EXPECT_EQ(ds->FieldByName(QStringLiteral("PSD_TYPE")).AsInteger(), 11);
        EXPECT_EQ(ds->FieldByName(QStringLiteral("PSP_CAT")).AsInteger(), c.cat);
        EXPECT_EQ(ds->FieldByName(QStringLiteral("PSP_NAME")).AsString(), QString::fromUtf8(c.name));
        EXPECT_EQ(ds->FieldByName(QStringLiteral("PSP_CARD_NO")).AsString(), QString::fromUtf8(c.card));
        EXPECT_EQ(ds->FieldByName(QStringLiteral("PSP_APPROV")).AsString(), QString::fromUtf8(c.approval));
        EXPECT_EQ(ds->FieldByName(QStringLiteral("PSP_CHEQUE_NO")).AsString(), QString::fromUtf8(c.chequeNo));
        EXPECT_EQ(ds->FieldByName(QStringLiteral("PSP_AR_CODE")).AsString(), QString::fromUtf8(c.arCode));
        // The payment's amount and the printed amount come from one row, so they must agree; the
        // change row is positive too (6.5 in sale 1).
        EXPECT_EQ(ds->FieldByName(QStringLiteral("PSP_BAHT")).AsCurrency(),
                  ds->FieldByName(QStringLiteral("PSD_VALUES")).AsCurrency());
        EXPECT_GT(ds->FieldByName(QStringLiteral("PSP_BAHT")).AsCurrency(), zv::Currency());
    }
    // Discount lines carry the discount as keyed.
    prepare(QStringLiteral("pos-0001"), QStringLiteral("2403"), 4);
    auto ds = loadFile(file(QStringLiteral("PosData.cds")));
    ASSERT_TRUE(ds->Locate(QStringLiteral("PSD_NAME"), zv::TVariant(QStringLiteral("ลดรวม"))));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("PSD_DISC")).AsString(), QStringLiteral("5%"));
    ASSERT_TRUE(ds->Locate(QStringLiteral("PSD_NAME"), zv::TVariant(QStringLiteral("สบู่เหลว 500 มล."))));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("PSD_DISC")).AsString(), QStringLiteral("10%"));
    ASSERT_TRUE(ds->Locate(QStringLiteral("PSP_PMT"), zv::TVariant(19)));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("PSP_CHEQUE_DD")).AsDateTime(), zv::EncodeDate(2024, 3, 25));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("PSP_CHEQUE_OWNER")).AsString(),
              QStringLiteral("บริษัท ไทยพาณิชย์การค้า จำกัด"));
}

TEST_P(Prepare01Test, ReprintBannerAndMissingSale) {
    const std::vector<Line> reprint =
        prepare(QStringLiteral("pos-0001"), QStringLiteral("2403"), 7, QStringLiteral("<REPRINT>"));
    // Guards front() below, which is undefined on an empty vector.
    ASSERT_FALSE(reprint.empty());
    // In reprint mode a banner row of type 0 comes first; sale 7 prints four lines, so five with
    // the banner.
    EXPECT_EQ(reprint.front(), L(0, "", "*** พิมพ์ซ้ำ ***", "0"));
    EXPECT_EQ(reprint.size(), 5u);
    // A missing sale key in an existing period is not a failure: prepare's own checks require
    // success and no error, and the result holds no lines.
    EXPECT_EQ(prepare(QStringLiteral("pos-0001"), QStringLiteral("2403"), 999, QStringLiteral("<REPRINT>")),
              std::vector<Line>{});
    // The mode is matched case-sensitively: lowercase gives no banner, so the first row is the
    // first goods line.
    EXPECT_EQ(prepare(QStringLiteral("pos-0001"), QStringLiteral("2403"), 7, QStringLiteral("<reprint>"))
                  .front()
                  .type,
              1);
}

// Two promotion-created lines of one keyed code: the goods group still prints once and the
// running total is not inflated.
TEST_P(Prepare01Test, GoodsGroupPrintsOnceWithSeveralPromotionLines) {
    // Row 5 becomes a two-unit line of 100 and row 50 is added with creator 164 for the same code,
    // so that code has two promotion-created lines.
    db().exec(
        QStringLiteral("UPDATE D2403 SET PSD_QTY = 2, PSD_G_AMT = 100, PSD_N_SELL = 93.46, PSD_N_VAT = 6.54, "
                       "PSD_N_AMT = 100 WHERE PSD_KEY = 5"));
    db().exec(QStringLiteral(
        "INSERT INTO D2403 (PSD_KEY, PSD_PSH, PSD_STATUS, PSD_CREATOR, PSD_SKIPPRO, PSD_TAG, PSD_GOODS, "
        "PSD_KEYIN, PSD_U_PRC, PSD_QTY, PSD_G_AMT, PSD_N_SELL, PSD_N_VAT, PSD_N_AMT) VALUES "
        "(50, 2, 0, 164, 0, 103, 2, '8851234000024', 50, 1, 50, 46.73, 3.27, 50)"));
    const std::vector<Line> lines = prepare(QStringLiteral("pos-0001"), QStringLiteral("2403"), 2);
    const SaleCase& original = kSales[1];
    // The printed lines must match sale 2 exactly, so the added line neither repeats the group nor
    // changes its printed amount.
    EXPECT_EQ(lines, original.lines);
    auto ds = loadFile(file(QStringLiteral("PosData.cds")));
    ASSERT_TRUE(ds->Locate(QStringLiteral("PSD_KEYIN"), zv::TVariant(QStringLiteral("8851234000024"))));
    // The promotion lines are summed: amount 100 + 50 = 150, net sell 93.46 + 46.73 = 140.19 and
    // quantity 2 + 1 = 3.
    EXPECT_EQ(ds->FieldByName(QStringLiteral("PSD_NET_AMT")).AsCurrency().toString(), QStringLiteral("150"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("PSD_NET_SELL")).AsCurrency().toString(),
              QStringLiteral("140.19"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("PSD_QTY")).AsCurrency().toString(), QStringLiteral("3"));
}

// A campaign whose till lines carry several promotion kinds prints once, with its own amount.
TEST_P(Prepare01Test, CampaignPrintsOnceWhateverItsLinesKinds) {
    // Gives row 31 a different PSD_SKIPPRO value; sale 9 must still print exactly the lines of
    // kSales index 6, with the campaign once.
    db().exec(QStringLiteral("UPDATE D2404 SET PSD_SKIPPRO = 172 WHERE PSD_KEY = 31"));
    const std::vector<Line> lines = prepare(QStringLiteral("pos-0001"), QStringLiteral("2404"), 9);
    EXPECT_EQ(lines, kSales[6].lines);
}

TEST_P(Prepare01Test, FailingQueryGivesFalseAndItsMessage) {
    TPrepare01 p;
    QString error;
    const QString path = file(QStringLiteral("PosData.cds"));
    // The header is found; the goods query fails.
    db().exec(QStringLiteral("DROP TABLE UOFQTY"));
    EXPECT_FALSE(p.Prepare(db().conn(), QStringLiteral("2403"), 1, path, QString(), error));
    EXPECT_TRUE(error.contains(QStringLiteral("UOFQTY"), Qt::CaseInsensitive)) << error.toStdString();
    // A failed preparation leaves no file behind.
    EXPECT_FALSE(QFile::exists(path));
    // Suffix 9999 names a header table that the queries cannot find, so the very first query
    // fails; the message must name it.
    EXPECT_FALSE(p.Prepare(db().conn(), QStringLiteral("9999"), 1, path, QString(), error));
    EXPECT_TRUE(error.contains(QStringLiteral("9999"))) << error.toStdString();
    // Failures reach the caller only through the error string; the fixture's messages stays empty.
    EXPECT_EQ(messages.count(), 0);
}

// Instantiates the cases above over the fixture's parameter, the SQL dialect that GetParam is
// compared with further down.
POS_INSTANTIATE(Prepare01Test);

// ---- statements

using Prepare01Sql = PosFixture;

// Expected statements are written as one text and split on newlines, since the statement builders
// return one QStringList entry per line; spacing such as "PSD_PSH =9" must match exactly.
QStringList split(const char* text) {
    return QString::fromUtf8(text).split(u'\n');
}

// Subquery A groups the till lines (creator 0) by code, goods, serial, price, discount and keyed
// price; B sums the promotion-created lines in force per code, and the LEFT JOIN keeps codes with
// no promotion. MIN(PSD_STATUS) lets lines of status 0 and 6 share one group, and ORDER BY MINKEY
// keeps goods in the order first keyed.
TEST_P(Prepare01Sql, GoodsQueryQualifiesItsColumnsAndSumsPromotionLines) {
    EXPECT_EQ(
        TPrepare01::GoodsSQL(QStringLiteral("2404"), 9),
        split(
            "SELECT SKU_NAME, UTQ_NAME, UTQ_QTY, SKU_VAT_TY,\n"
            "A.MINKEY, A.PSD_KEYIN, A.PSD_SERIAL, A.PSD_U_PRC, A.PSD_U_PRCK, A.PSD_STATUS,\n"
            "A.SUMQTY, A.PSD_DSC_KEYIN, A.SUMB4MKT, A.SUMB4NETSELL, A.SUMB4NETVAT, A.SUMB4NETAMT,\n"
            "B.NEWUPRC, B.MAXUPRC, B.SUMAFNETSELL, B.SUMAFNETVAT, B.SUMAFNETAMT, B.PSD_SKIPPRO\n"
            "FROM (SELECT PSD_KEYIN, PSD_GOODS, PSD_SERIAL, PSD_U_PRC, PSD_U_PRCK, MIN(PSD_STATUS) AS "
            "PSD_STATUS,\n"
            "SUM(PSD_QTY) AS SUMQTY, PSD_DSC_KEYIN, MIN(PSD_KEY) AS MINKEY,\n"
            "SUM(PSD_G_AMT-PSD_DSC_PCNTV-PSD_CPN_PCNTV-PSD_DSC_BAHTV-PSD_CPN_BAHTV) AS SUMB4MKT,\n"
            "SUM(PSD_N_SELL) AS SUMB4NETSELL, SUM(PSD_N_VAT) AS SUMB4NETVAT, SUM(PSD_N_AMT) AS SUMB4NETAMT\n"
            "FROM D2404\n"
            "WHERE PSD_PSH =9\n"
            "AND ((PSD_STATUS=0)\n"
            "OR (PSD_STATUS=6))\n"
            "AND PSD_CREATOR=0\n"
            "GROUP BY PSD_KEYIN, PSD_GOODS, PSD_SERIAL, PSD_U_PRC, PSD_DSC_KEYIN, PSD_U_PRCK) A\n"
            "JOIN GOODSMASTER ON A.PSD_GOODS=GOODS_KEY\n"
            "JOIN SKUMASTER ON GOODS_SKU=SKU_KEY\n"
            "JOIN UOFQTY ON GOODS_UTQ=UTQ_KEY\n"
            "LEFT JOIN (SELECT PSD_KEYIN, MIN(PSD_U_PRC) AS NEWUPRC, MAX(PSD_U_PRC) AS MAXUPRC,\n"
            "SUM(PSD_N_SELL) AS SUMAFNETSELL, SUM(PSD_N_VAT) AS SUMAFNETVAT, SUM(PSD_N_AMT) AS SUMAFNETAMT,\n"
            "MIN(PSD_SKIPPRO) AS PSD_SKIPPRO\n"
            "FROM D2404\n"
            "WHERE PSD_PSH =9\n"
            "AND ((PSD_STATUS=0)\n"
            "OR (PSD_STATUS=6))\n"
            "AND PSD_SKIPPRO=0\n"
            "AND PSD_CREATOR>0\n"
            "GROUP BY PSD_KEYIN) B ON A.PSD_KEYIN=B.PSD_KEYIN\n"
            "ORDER BY A.MINKEY, A.PSD_KEYIN"));
}

TEST_P(Prepare01Sql, MarketingStatements) {
    // A connection with only its driver set; it is passed only to the builders that quote a
    // literal.
    zv::TSQLConnection conn;
    conn.DriverName = trade();
    const QStringList head =
        split("SELECT SUM(PSD_G_AMT-PSD_DSC_PCNTV-PSD_CPN_PCNTV-PSD_DSC_BAHTV-PSD_CPN_BAHTV) AS SUMB4MKT\n"
              "FROM D2404\n"
              "JOIN GOODSMASTER ON PSD_GOODS=GOODS_KEY\n"
              "JOIN SKUMASTER ON GOODS_SKU=SKU_KEY\n"
              "WHERE PSD_PSH =9");
    struct Case {
        QStringList sql;
        const char* conditions;
    };
    // Every case shares the head and differs in its filters: the range 160 to 168 over till lines,
    // one kind's till or created lines, and a campaign's lines, with the quote in CP'1 doubled to
    // CP''1.
    const Case cases[] = {
        {TPrepare01::KindRangeSumSQL(QStringLiteral("2404"), 9),
         "AND ((PSD_STATUS=0) OR (PSD_STATUS=6))\nAND PSD_SKIPPRO "
         ">= 160\nAND PSD_SKIPPRO <= 168\nAND PSD_CREATOR=0"},
        {TPrepare01::KindBeforeSQL(QStringLiteral("2404"), 9, 163),
         "AND ((PSD_STATUS=0) OR (PSD_STATUS=6))\nAND PSD_CREATOR=0\nAND PSD_SKIPPRO=163"},
        {TPrepare01::KindAfterSQL(QStringLiteral("2404"), 9, 163),
         "AND ((PSD_STATUS=0) OR (PSD_STATUS=6))\nAND PSD_SKIPPRO=0\nAND PSD_CREATOR=163"},
        {TPrepare01::CampaignBeforeSQL(conn, QStringLiteral("2404"), 9, QStringLiteral("CP'1")),
         "AND ((PSD_STATUS=0) OR (PSD_STATUS=6))\nAND PSD_CREATOR=0\nAND PSD_SKIPPRO>0\nAND "
         "PSD_ARCPGNCODE='CP''1'"},
        {TPrepare01::CampaignAfterSQL(conn, QStringLiteral("2404"), 9, QStringLiteral("CP'1")),
         "AND ((PSD_STATUS=0) OR (PSD_STATUS=6))\nAND PSD_CREATOR>0\nAND PSD_ARCPGNCODE='CP''1'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.sql, head + split(c.conditions));
    // One row per campaign, whatever kinds its lines carry.
    EXPECT_EQ(TPrepare01::CampaignSQL(QStringLiteral("2404"), 9),
              split("SELECT DISTINCT PSD_ARCPGNCODE, ARCPGN_NAME\n"
                    "FROM D2404\n"
                    "JOIN ARCAMPAIGN ON ARCPGN_CODE = PSD_ARCPGNCODE\n"
                    "WHERE PSD_PSH =9\n"
                    "AND PSD_ARCPGNCODE <> ''\n"
                    "AND PSD_SKIPPRO > 0\n"
                    "ORDER BY PSD_ARCPGNCODE"));
}

TEST_P(Prepare01Sql, HeaderPaymentTextMemberAndSalesmanStatements) {
    zv::TSQLConnection conn;
    conn.DriverName = trade();
    EXPECT_EQ(
        TPrepare01::HeaderSQL(QStringLiteral("2403"), 5),
        split("SELECT ADDB_COMPANY, ADDB_BRANCH, ADDB_TAX_ID, ADDB_ADDB_1, ADDB_ADDB_2, ADDB_ADDB_3,\n"
              "ADDB_PROVINCE, ADDB_POST, ADDB_PHONE, ADDB_FAX, ADDB_WEBSITE, PSH_TAX_INV,\n"
              "PSH_NO, PSH_DATE, PSH_STOP, PSH_CASHIER, PSH_MBCODE, PSH_MBCARD,\n"
              "PSH_ADDB, PSH_CNT_INV,\n"
              "PSH_SLMNCODE, PSH_PASSPORT, PSH_FLIGHT, PSH_BOARDING,\n"
              "PSH_DSC_KEYIN, PSH_DSC_PCNTV, PSH_CPN_PCNTV, PSH_DSC_BAHTV, PSH_CPN_BAHTV,\n"
              "PSH_DSC_MBK, PSH_DSC_MBV, PSH_SERV_CHG, PSH_SERV_VAT, PSH_PMT_RND, PSH_B4_CHARGE, PSH_CHARGE\n"
              "FROM H2403\n"
              "LEFT JOIN ADDRBOOK ON PSH_ADDB=ADDB_KEY\n"
              "WHERE PSH_KEY =5"));
    // Payments in status 0 are grouped by type and by card, cheque and debtor details, with
    // PSP_BAHT summed, so split rows of one payment print as one.
    EXPECT_EQ(TPrepare01::PaymentSQL(QStringLiteral("2403"), 5),
              split("SELECT PSP_PMT, PMT_NAME, PMT_CAT, SUM(PSP_BAHT) AS SUMBAHT,\n"
                    "PSP_CARD_NO, PSP_EXPIRE, PSP_APPROV,\n"
                    "PSP_CHEQUE_NO, PSP_CHEQUE_DD,PSP_CHEQUE_OWNER, PSP_CHEQUE_INFO,\n"
                    "PSP_AR_CODE\n"
                    "FROM P2403\n"
                    "JOIN PAYMENTTYPE ON PSP_PMT=PMT_KEY\n"
                    "WHERE PSP_PSH =5\n"
                    "AND PSP_STATUS=0\n"
                    "GROUP BY PSP_PMT, PMT_NAME, PMT_CAT, PSP_CARD_NO, PSP_EXPIRE, PSP_APPROV,\n"
                    "PSP_CHEQUE_NO, PSP_CHEQUE_DD,PSP_CHEQUE_OWNER, PSP_CHEQUE_INFO,\n"
                    "PSP_AR_CODE"));
    // Free texts start with '+', like the type 61 lines; the non-Sqlite dialect converts the
    // column and uses a binary collation before LIKE, so the dialects build different conditions.
    const QString begins =
        GetParam() == zvtest::Dialect::Sqlite
            ? QStringLiteral("AND PSL_COL_1 LIKE '+%'")
            : QStringLiteral("AND CONVERT(PSL_COL_1 USING utf8mb4) COLLATE utf8mb4_bin LIKE '+%'");
    QStringList freeText = split("SELECT PSL_KEY, PSL_COL_1\n"
                                 "FROM L2403\n"
                                 "WHERE PSL_PSH =5\n"
                                 "AND PSL_STATION=2\n"
                                 "AND PSL_FUNC=1\n"
                                 "AND PSL_COL_2='\"'");
    freeText << begins << QStringLiteral("ORDER BY PSL_KEY");
    EXPECT_EQ(TPrepare01::FreeTextSQL(QStringLiteral("2403"), 5), freeText);
    // The member code goes in as a quoted literal with its quote doubled, M'1 becoming 'M''1'.
    EXPECT_EQ(TPrepare01::MemberSQL(conn, QStringLiteral("M'1")),
              split("SELECT MT_NAME, MB_INTL, MB_NAME, MB_SURNME,\n"
                    "MB_CODE, MB_CARD, MB_EXPIRE, MB_BIRTH, MB_SH_POINT, MB_SH_DATE\n"
                    "FROM MEMBER\n"
                    "JOIN MBTYPE ON MB_MT = MT_KEY\n"
                    "WHERE (MB_CODE = 'M''1')"));
    // A code shaped like a condition stays one literal: every quote is doubled, so the WHERE
    // clause still compares SLMN_CODE with a single string.
    EXPECT_EQ(TPrepare01::SalesmanSQL(conn, QStringLiteral("S' OR ''='")),
              split("SELECT SLMN_NAME FROM SALESMAN\n"
                    "WHERE (SLMN_CODE = 'S'' OR ''''=''')"));
}

// Codes read from the sale go into the member and salesman queries as literals: a code with a
// quote finds nothing instead of breaking or widening the query.
TEST_P(Prepare01Test, QuotedCodesFindNothing) {
    // The header's member and salesman codes now hold quotes and condition text that match no
    // member or salesman.
    db().exec(QStringLiteral("UPDATE H2403 SET PSH_MBCODE = 'M'' OR ''1''=''1', PSH_SLMNCODE = 'x'' OR "
                             "''1''=''1' WHERE PSH_KEY = 5"));
    const std::vector<Line> lines = prepare(QStringLiteral("pos-0001"), QStringLiteral("2403"), 5);
    // No member (71 to 78) or salesman (81) lines may print.
    for (const Line& l : lines)
        EXPECT_LT(l.type, 71) << l;
    // Sale 5 prints 21 lines; dropping its eight member lines and one salesman line leaves 12.
    EXPECT_EQ(lines.size(), kSales[4].lines.size() - 9);
}

// Runs the statement tests for each dialect parameter, as the fixture tests above.
POS_INSTANTIATE(Prepare01Sql);

} // namespace

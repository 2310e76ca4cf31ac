// Every demo sale printed through the demo's text-mode report with the settings scripts/demo
// writes, the raw job read back (code page 874, three lines a row) and compared with the sale as
// the station database holds it: its lines, its bill-level amounts, its taxable and exempt values,
// VAT and charged total, and with the seller and the buyer of the head office. The cancelled
// sale does not print.

#include "DemoConnect.h"
#include "SourceFiles.h"
#include "framework/data/DataM.h"
#include "invoice/FInv0001.h"
#include "invoice/textprint/ZFrmIntf.h"
#include "platform/core/Cp874.h"
#include "platform/core/Currency.h"
#include "platform/core/DateTime.h"
#include "platform/core/SysUtils.h"
#include "platform/sql/SqlQuery.h"
#include "platform/widgets/ZuvelEditDate.h"
#include "share/ZDate.h"
#include "share/ZMoney.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

using namespace zv;
using zvtest::Dialect;

namespace {

struct DemoSale {
    const char* station; // connection name
    // Appended to H and D to name the station's header and line tables, e.g. "2403" gives H2403
    // and D2403.
    const char* suffix;
    const char* number;
    const char* customer; // search text of the customer chosen before the sale is read
};

// Every sale of the demo that can be printed (not the cancelled one, not the training one); the
// customers in turn, so that every kind of branch is printed.
const DemoSale kSales[] = {
    {"Pos-0001", "2403", "000100000001", "THAIPANICH"},  {"Pos-0001", "2403", "000100000002", "CMWASADU"},
    {"Pos-0001", "2403", "000100000003", "SOMCHAI"},     {"Pos-0001", "2403", "000100000004", "PHUKETTOUR"},
    {"Pos-0001", "2403", "000100000005", "THAIPANICH2"}, {"Pos-0001", "2403", "000100000007", "O'NEIL"},
    {"Pos-0001", "2403", "000100000008", "NONGBUA"},     {"Pos-0001", "2404", "000100000009", "THAIPANICH"},
    {"Pos-0001", "2404", "000100000010", "CMWASADU"},    {"Pos-0001", "2404", "000100000011", "SOMCHAI"},
    {"Pos-0001", "2404", "000100000013", "PHUKETTOUR"},  {"Pos-0001", "2404", "000100000014", "THAIPANICH2"},
    {"Pos-0002", "2404", "000200000001", "O'NEIL"},      {"Pos-0002", "2405", "000200000002", "NONGBUA"},
    {"Pos-0002", "2405", "000200000003", "CMWASADU"},
};

// First item of the seller's and the buyer's tax-id rows; the test finds exactly those two rows by
// it.
const QString kTaxIdLabel = QStringLiteral("เลขประจำตัวผู้เสียภาษีอากร");

// Both the printed and the computed amounts go through this one format before comparison, so they
// are compared as the same text.
QString shown(Currency c) {
    return FormatCurr(QStringLiteral("#,##0.00"), c);
}

// ---- the raw job read back

// An upper-line byte of the TIS code page that stands for an upper vowel and a tone mark.
QByteArray uncombined(char byte) {
    const auto b = static_cast<unsigned char>(byte);
    static const struct {
        unsigned char first, vowel;
        int tones;
    } runs[] = {{0x92, 0xD1, 4}, {0x96, 0xD4, 5}, {0x9B, 0xD5, 4}, {0xDB, 0xD6, 4}, {0xFB, 0xD7, 4}};
    // Each entry covers tones bytes from first; a byte k past first becomes the entry's vowel byte
    // followed by 0xE8 + k, so the third byte of a run gives the vowel then 0xEA.
    for (const auto& r : runs) {
        if (b >= r.first && b < r.first + r.tones) {
            QByteArray pair;
            pair += char(r.vowel);
            pair += char(0xE8 + (b - r.first));
            return pair;
        }
    }
    // A byte in no run stands for itself and comes back as one byte.
    return QByteArray(1, byte);
}

struct Row {
    QByteArray base;   // the base line as the printer prints it
    QString text;      // the three lines put back together into Thai text
    QStringList items; // the text cut at every run of two or more blanks
};

// Pages of rows in job order; error is set at the first malformed part, and the pages read so far
// are then incomplete.
struct Job {
    std::vector<std::vector<Row>> pages;
    QString error;
};

// The rows of each page of a job made with the profile (line ends CR LF, page breaks the form
// feed, the end-of-job string last).
Job readJob(QByteArray bytes, const TPrinterProfile& p) {
    Job job;
    QByteArray start;
    // The job must open with the profile's JobStart keys joined in their listed order and close
    // with its end-of-job string.
    for (const TPrinterProfile::Key k : TPrinterProfile::JobStart)
        start += p[k];
    // An empty FormFeed is refused because the page break could then be empty, indexOf would find
    // it at from each time and the loop would never advance.
    if (!bytes.startsWith(start) || !bytes.endsWith(p[TPrinterProfile::EndJob]) ||
        p[TPrinterProfile::FormFeed].isEmpty()) {
        job.error = QStringLiteral("not a job of the profile");
        return job;
    }
    // Only the bytes between the start strings and the end-of-job string are split into pages.
    bytes = bytes.mid(start.size(), bytes.size() - start.size() - p[TPrinterProfile::EndJob].size());
    const QByteArray pageBreak = p[TPrinterProfile::FormFeed] + p[TPrinterProfile::SelectSlip];
    static const QRegularExpression gaps(QStringLiteral("\\s{2,}"));
    // The loop runs while from <= size so a job without a break still gives one page; a break at
    // the very end gives one more, empty page, and from then passes the end by the break's length.
    for (qsizetype from = 0; from <= bytes.size();) {
        qsizetype to = bytes.indexOf(pageBreak, from);
        if (to < 0)
            to = bytes.size();
        QList<QByteArray> lines = bytes.mid(from, to - from).split('\n');
        from = to + pageBreak.size();
        // Every line ends in CR LF, so splitting on LF leaves CR on each line and an empty piece
        // after the last, which is dropped here.
        if (lines.last().isEmpty())
            lines.removeLast();
        // Each printed row is an upper, a base and a lower line, so a page's line count must be a
        // multiple of three.
        if (lines.size() % 3 != 0) {
            job.error = QStringLiteral("a row that is not three lines");
            return job;
        }
        std::vector<Row> rows;
        for (qsizetype i = 0; i < lines.size(); i += 3) {
            QByteArray level[3];
            for (int l = 0; l < 3; ++l) {
                level[l] = lines[i + l];
                if (!level[l].endsWith('\r')) {
                    job.error = QStringLiteral("a line without CR LF");
                    return job;
                }
                level[l].chop(1);
            }
            QByteArray text;
            // For each base column, the base byte comes first, then the lower-line byte and the
            // upper-line bytes of that column, blanks skipped; marks past the base line's length
            // are lost. Base "AB", lower " x", upper "y " gives "AyBx".
            for (qsizetype c = 0; c < level[1].size(); ++c) {
                text += level[1][c];
                if (c < level[2].size() && level[2][c] != ' ')
                    text += level[2][c];
                if (c < level[0].size() && level[0][c] != ' ')
                    text += uncombined(level[0][c]);
            }
            Row row{level[1], cp874::decode(text), {}};
            // Splitting at two or more blanks keeps a name with single blanks as one item and
            // separates the columns.
            row.items = row.text.trimmed().split(gaps, Qt::SkipEmptyParts);
            rows.push_back(row);
        }
        job.pages.push_back(rows);
    }
    return job;
}

// Only used as a trace, so a failure shows the whole job as text.
QString shownJob(const Job& job) {
    QString out;
    for (const auto& page : job.pages) {
        out += QStringLiteral("---- page\n");
        for (const Row& row : page)
            out += row.text + u'\n';
    }
    return out;
}

// ---- the sale as the station holds it

struct SaleLine {
    QString name, unit;
    Currency qty, price, discount, amount;
};

struct StationSale {
    // key links the lines through PSD_PSH; customer is the ADDRBOOK key read from PSH_ADDB.
    int key = 0;
    TDateTime date = 0;
    QString number, taxInv, billKey, memberKey;
    int customer = 0;
    // Each is one header column or the sum of two, as stationSale reads them.
    Currency beforeBill, bill, coupon, member, service, fee, beforeRounding, charge, exempt;
    std::vector<SaleLine> lines;
};

class DemoTextInvoices : public ::testing::TestWithParam<Dialect> {
protected:
    void SetUp() override {
        // The station connections are those the sales name, plus the head office for the seller
        // and the buyer.
        connect = std::make_unique<zvtest::DemoConnect>(
            env, GetParam(),
            std::vector<std::pair<QString, QString>>{
                {QStringLiteral("HeadOffice"), QStringLiteral("headoffice")},
                {QStringLiteral("Pos-0001"), QStringLiteral("pos-0001")},
                {QStringLiteral("Pos-0002"), QStringLiteral("pos-0002")}});
        ASSERT_TRUE(connect->ok());
        dm = std::make_unique<TdmZuvel>();
        QDir().mkpath(env.programDir());
        // The demo's printing files are copied flat into the program folder:
        // "reports/FullInvA4.json" lands as FullInvA4.json.
        for (const char* name : {"PrtParam.ini", "FullTaxInv.frm", "reports/FullInvA4.json",
                                 "reports/FullInvHalf.json", "reports/QZVLogo.png"}) {
            const QString file = QLatin1String(name);
            ASSERT_TRUE(QFile::copy(zvtest::demoDir() + u'/' + file,
                                    env.programDir() + u'/' + file.section(u'/', -1)))
                << name;
        }
        // The text printer is a file; each print writes its raw job there.
        printer = env.path(QStringLiteral("out/printer.prn"));
        QDir().mkpath(env.path(QStringLiteral("out")));
        env.writeFile(QStringLiteral("program/ZFullInv.ini"), demoSettings());
        form = std::make_unique<TfmFInv0001>(nullptr, 1024);
        const QString path = printer;
        // The report sees only that file as an installed printer.
        form->Report.InstalledPrinters = [path] {
            return QStringList{path};
        };
        // FormActivate runs after ZFullInv.ini is written, so it reads the demo settings; it must
        // raise no box.
        form->FormActivate();
        EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'\n').toStdString();
        auto* report = form->findChild<QComboBox*>(QStringLiteral("cbReport"));
        // The test prints through the report listed as "Text"; the assertion stops the test if the
        // list has no such entry.
        report->setCurrentIndex(report->findText(QStringLiteral("Text")));
        ASSERT_EQ(report->currentText(), QStringLiteral("Text"));
        EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'\n').toStdString();
    }
    void TearDown() override {
        form.reset();
        dm.reset();
    }

    // ZFullInv.ini as scripts/demo writes it, for this test's program folder and text printer (no
    // printer for the report engine).
    QByteArray demoSettings() const {
        QFile script(zvtest::sourceFile(QStringLiteral("scripts/demo")));
        EXPECT_TRUE(script.open(QIODevice::ReadOnly));
        const QByteArray text = script.readAll();
        const QByteArray open = "cat >\"$program/ZFullInv.ini\" <<INI\n";
        const qsizetype from = text.indexOf(open);
        const qsizetype to = text.indexOf("\nINI\n", from);
        EXPECT_TRUE(from >= 0 && to > from) << "scripts/demo writes no ZFullInv.ini";
        // The body runs from after the heredoc opener to just before the closing INI line; to + 1
        // keeps the newline of the last setting.
        QByteArray ini = text.mid(from + open.size(), to + 1 - from - open.size());
        ini.replace("$engine_printer", "");
        ini.replace("$printer", printer.toUtf8());
        ini.replace("$program", env.programDir().toUtf8());
        // A remaining '$' means a placeholder this test does not fill.
        EXPECT_FALSE(ini.contains('$')) << ini.toStdString();
        return ini;
    }

    std::unique_ptr<TSQLQuery> query(TSQLConnection& conn, const QString& sql) const {
        // The query is opened at once; the caller owns it and reads it from its first row.
        auto q = std::make_unique<TSQLQuery>(&conn);
        q->SetSQLText(sql);
        q->Open();
        return q;
    }

    StationSale stationSale(const DemoSale& s) const {
        StationSale sale;
        auto conn = connect->open(QLatin1String(s.station));
        const QString sfx = QLatin1String(s.suffix);
        auto h = query(
            *conn, QStringLiteral("SELECT * FROM H%1 WHERE PSH_NO = '%2'").arg(sfx, QLatin1String(s.number)));
        EXPECT_FALSE(h->Eof()) << s.number;
        // A sale number with no header row gives a default sale with key 0 and no lines.
        if (h->Eof())
            return sale;
        const auto money = [&h](const char* name) {
            return h->FieldByName(QLatin1String(name)).AsCurrency();
        };
        sale.key = h->FieldByName(QStringLiteral("PSH_KEY")).AsInteger();
        sale.date = h->FieldByName(QStringLiteral("PSH_DATE")).AsDateTime();
        sale.number = h->FieldByName(QStringLiteral("PSH_NO")).AsString();
        sale.taxInv = h->FieldByName(QStringLiteral("PSH_TAX_INV")).AsString();
        sale.customer = h->FieldByName(QStringLiteral("PSH_ADDB")).AsInteger();
        sale.billKey = Trim(h->FieldByName(QStringLiteral("PSH_DSC_KEYIN")).AsString());
        sale.memberKey = Trim(h->FieldByName(QStringLiteral("PSH_DSC_MBK")).AsString());
        sale.beforeBill = money("PSH_B4_TDSC");
        sale.bill = money("PSH_DSC_PCNTV") + money("PSH_DSC_BAHTV");
        sale.coupon = money("PSH_CPN_PCNTV") + money("PSH_CPN_BAHTV");
        sale.member = money("PSH_DSC_MBV");
        sale.service = money("PSH_SERV_CHG") + money("PSH_SERV_VAT");
        sale.fee = money("PSH_CHG_RND") + money("PSH_PMT_RND");
        sale.beforeRounding = money("PSH_B4_CHARGE");
        sale.charge = money("PSH_CHARGE");
        sale.exempt = money("PSH_N_NV");
        // The lines that count (0 sold, 6 sold again), not those a promotion replaced.
        auto d =
            query(*conn, QStringLiteral("SELECT * FROM D%1 JOIN GOODSMASTER ON PSD_GOODS = GOODS_KEY "
                                        "JOIN SKUMASTER ON GOODS_SKU = SKU_KEY JOIN UOFQTY ON GOODS_UTQ = "
                                        "UTQ_KEY WHERE PSD_PSH = %2 AND PSD_STATUS IN (0, 6) AND "
                                        "PSD_SKIPPRO = 0 ORDER BY PSD_KEY")
                             .arg(sfx)
                             .arg(sale.key));
        for (; !d->Eof(); d->Next()) {
            const auto f = [&d](const char* name) -> const TSQLField& {
                return d->FieldByName(QLatin1String(name));
            };
            SaleLine line;
            line.name = Trim(f("GOODS_ALIAS").AsString());
            // A blank goods alias falls back to the SKU name.
            if (line.name.isEmpty())
                line.name = f("SKU_NAME").AsString();
            line.unit = f("UTQ_NAME").AsString();
            line.qty = f("PSD_QTY").AsCurrency();
            const QString keyed = Trim(f("PSD_U_PRCK").AsString());
            line.price = f("PSD_U_PRC").AsCurrency();
            // A non-blank keyed price text replaces the stored unit price; text that does not
            // parse fails the test.
            if (!keyed.isEmpty()) {
                EXPECT_TRUE(Currency::tryParse(keyed, line.price)) << keyed.toStdString();
            }
            line.discount = f("PSD_DSC_PCNTV").AsCurrency() + f("PSD_CPN_PCNTV").AsCurrency() +
                            f("PSD_DSC_BAHTV").AsCurrency() + f("PSD_CPN_BAHTV").AsCurrency();
            // The line amount is the gross amount less all four discounts, e.g. gross 100.00 with
            // a 10.00 discount gives 90.00.
            line.amount = f("PSD_G_AMT").AsCurrency() - line.discount;
            sale.lines.push_back(line);
        }
        return sale;
    }

    // The VAT rate of the station on the date.
    Currency vatRate(const DemoSale& s, TDateTime date) const {
        auto conn = connect->open(QLatin1String(s.station));
        auto q = query(*conn, QStringLiteral("SELECT * FROM VATRATE ORDER BY VAR_ST_DATE"));
        // The first period in start order whose start and end dates enclose the date gives the
        // rate; with none, the test fails and the rate is zero.
        for (; !q->Eof(); q->Next()) {
            if (q->FieldByName(QStringLiteral("VAR_ST_DATE")).AsDateTime() <= date &&
                q->FieldByName(QStringLiteral("VAR_EN_DATE")).AsDateTime() >= date)
                return q->FieldByName(QStringLiteral("VAR_RATE")).AsCurrency();
        }
        ADD_FAILURE() << "no VAT rate";
        return Currency();
    }

    // One row of the head office: table and key, the columns by name.
    std::map<QString, QString> headOfficeRow(const QString& sql) const {
        auto conn = connect->open(QStringLiteral("HeadOffice"));
        auto q = query(*conn, sql);
        std::map<QString, QString> row;
        EXPECT_FALSE(q->Eof()) << sql.toStdString();
        // Columns are keyed by field name with trimmed text; with no row the map stays empty.
        if (!q->Eof())
            for (int i = 0; i < q->FieldCount(); ++i)
                row[q->Fields(i).FieldName()] = Trim(q->Fields(i).AsString());
        return row;
    }

    void readSale(const DemoSale& s, TDateTime date) {
        auto* search = form->findChild<QLineEdit*>(QStringLiteral("edSearch"));
        // The customer is searched and confirmed before the sale number and date are entered; the
        // Return on the date field reads the sale.
        search->setText(QLatin1String(s.customer));
        QTest::keyClick(search, Qt::Key_Return);
        auto* number = form->findChild<QLineEdit*>(QStringLiteral("edPshNo"));
        number->clear();
        QTest::keyClicks(number, QLatin1String(s.number));
        form->findChild<TZuvelEditDate*>(QStringLiteral("edPosDate"))->SetZuvelDate(date);
        QTest::keyClick(form->findChild<QWidget*>(QStringLiteral("edPosDate")), Qt::Key_Return);
    }

    zvtest::TempEnv env;
    zvtest::DialogRecorder boxes;
    std::unique_ptr<zvtest::DemoConnect> connect;
    std::unique_ptr<TdmZuvel> dm;
    std::unique_ptr<TfmFInv0001> form;
    QString printer;
};

TEST_P(DemoTextInvoices, EverySalePrintsItsOwnFiguresWithSellerAndBuyerButTheCancelledOne) {
    // The cancelled sale is read but cannot be printed.
    const DemoSale cancelled{"Pos-0001", "2403", "000100000006", "SOMCHAI"};
    // Reading the cancelled sale must raise exactly one box and leave the form without a sale and
    // with Print disabled.
    readSale(cancelled, stationSale(cancelled).date);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("บิลที่ต้องการถูกยกเลิกไปแล้ว")});
    EXPECT_FALSE(form->SaleLoaded());
    EXPECT_FALSE(form->findChild<QPushButton*>(QStringLiteral("bbPrint"))->isEnabled());
    // The cancelled sale never received a tax invoice number.
    EXPECT_TRUE(stationSale(cancelled).taxInv.isEmpty());

    const auto seller = headOfficeRow(QStringLiteral("SELECT * FROM COMPANYINFO WHERE CMPNY_CODE = 1"));
    for (const DemoSale& s : kSales) {
        SCOPED_TRACE(s.number);
        // Read before printing, so a sale that already has a tax invoice number can be checked to
        // keep it.
        const StationSale before = stationSale(s);
        boxes.clear();
        readSale(s, before.date);
        ASSERT_TRUE(form->SaleLoaded()) << boxes.texts().join(u'\n').toStdString();
        // Only the warning of a sale printed before.
        for (const QString& text : boxes.texts())
            EXPECT_EQ(text, QStringLiteral("ใบกำกับภาษีนี้เคยถูกพิมพ์ไปแล้ว"));
        boxes.clear();
        // Removing the file first means a print that writes nothing fails the open below instead
        // of reading an earlier job.
        QFile::remove(printer);
        form->findChild<QPushButton*>(QStringLiteral("bbPrint"))->click();
        EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'\n').toStdString();

        QFile file(printer);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no job";
        // The job is checked against the form's own printer profile, which decides its start, end
        // and page-break bytes.
        const Job job = readJob(file.readAll(), form->ZFrmIntf.Profile());
        ASSERT_TRUE(job.error.isEmpty()) << job.error.toStdString();
        SCOPED_TRACE(shownJob(job).toStdString());
        ASSERT_EQ(job.pages.size(), 1u);
        const std::vector<Row>& rows = job.pages[0];

        // The sale as stamped: its number and its customer.
        const StationSale sale = stationSale(s);
        // Printing stamps a tax invoice number on the sale.
        ASSERT_FALSE(sale.taxInv.isEmpty());
        if (!before.taxInv.isEmpty()) {
            EXPECT_EQ(sale.taxInv, before.taxInv) << "a reprint keeps its number";
        }
        const auto buyer =
            headOfficeRow(QStringLiteral("SELECT * FROM ADDRBOOK WHERE ADDB_KEY = %1").arg(sale.customer));

        // ---- the header: no field or parameter names, the seller and the buyer whole
        QStringList items;
        std::vector<QStringList> taxRows;
        qsizetype heading = -1;
        // Collects the items of all rows, the tax-id rows in order, and the first row whose first
        // item is the goods heading.
        for (qsizetype i = 0; i < qsizetype(rows.size()); ++i) {
            items += rows[i].items;
            if (!rows[i].items.isEmpty() && rows[i].items.first() == kTaxIdLabel)
                taxRows.push_back(rows[i].items);
            if (heading < 0 && !rows[i].items.isEmpty() && rows[i].items.first() == QStringLiteral("ลำดับ"))
                heading = i;
        }
        for (const QString& item : std::as_const(items)) {
            // An item with '@' or a leading '?' is taken as a field or parameter name printed
            // instead of its value.
            EXPECT_FALSE(item.contains(u'@') || item.startsWith(u'?')) << item.toStdString();
            EXPECT_FALSE(item == QStringLiteral("สาขา") || item.startsWith(QStringLiteral("สาขา สาขา")) ||
                         item.startsWith(QStringLiteral("สาขา สำนักงาน")))
                << "the branch once: " << item.toStdString();
        }
        for (const char* name :
             {"CMPNY_TCOMPANYNAME", "CMPNY_TADDRESS_1", "CMPNY_TADDRESS_2", "CMPNY_TADDRESS_3"})
            EXPECT_TRUE(items.contains(seller.at(QLatin1String(name)))) << name;
        for (const char* name :
             {"ADDB_COMPANY", "ADDB_ADDB_1", "ADDB_ADDB_2", "ADDB_ADDB_3", "ADDB_PROVINCE", "ADDB_POST"}) {
            ASSERT_FALSE(buyer.at(QLatin1String(name)).isEmpty()) << name;
            EXPECT_TRUE(items.contains(buyer.at(QLatin1String(name)))) << name;
        }
        // The date is looked for as ShowDate gives it with the offset 543.
        for (const QString& value : {sale.taxInv, sale.number, ZuvelDate->ShowDate(sale.date, 543)})
            EXPECT_TRUE(items.contains(value)) << value.toStdString();
        // Exactly two tax-id rows, seller first; the buyer's branch is expected only when the
        // address book holds one.
        ASSERT_EQ(taxRows.size(), 2u);
        EXPECT_EQ(taxRows[0], (QStringList{kTaxIdLabel, seller.at(QStringLiteral("CMPNY_TAXID")),
                                           seller.at(QStringLiteral("CMPNY_BRANCH"))}));
        QStringList buyerTax{kTaxIdLabel, buyer.at(QStringLiteral("ADDB_TAX_ID"))};
        if (!buyer.at(QStringLiteral("ADDB_BRANCH")).isEmpty())
            buyerTax << buyer.at(QStringLiteral("ADDB_BRANCH"));
        EXPECT_EQ(taxRows[1], buyerTax);

        // ---- the goods lines: the sale's own, one row each, numbered
        ASSERT_GE(heading, 0);
        qsizetype r = heading + 1;
        // Blank rows between the heading and the first goods line are skipped.
        while (r < qsizetype(rows.size()) && rows[r].items.isEmpty())
            ++r;
        Currency linesSum;
        // r moves with i, so each sale line must be on the next row, with no blank row between
        // lines.
        for (size_t i = 0; i < sale.lines.size(); ++i, ++r) {
            ASSERT_LT(r, qsizetype(rows.size()));
            const SaleLine& l = sale.lines[i];
            QStringList line{QString::number(i + 1), l.name, shown(l.qty), l.unit, shown(l.price)};
            // The discount column is expected only for a line with a non-zero discount.
            if (l.discount != Currency())
                line << shown(l.discount);
            EXPECT_EQ(rows[r].items, line << shown(l.amount));
            // What the line shows explains its amount: quantity x unit price - discount.
            const __int128 gross = __int128(l.qty.raw()) * l.price.raw();
            EXPECT_EQ(shown(Currency::fromRaw(std::int64_t((gross + 5000) / 10000)) - l.discount),
                      shown(l.amount))
                << l.name.toStdString();
            // Every goods row's base line is 80 bytes, so its last column ends at the same place.
            EXPECT_EQ(rows[r].base.size(), 80) << "the amount in its column";
            linesSum += l.amount;
        }
        // The goods lines must add up to PSH_B4_TDSC.
        EXPECT_EQ(shown(linesSum), shown(sale.beforeBill));
        ASSERT_LT(r, qsizetype(rows.size()));
        // The row right after the last goods line must be the dashed rule.
        EXPECT_TRUE(rows[r].text.trimmed().startsWith(QStringLiteral("-----"))) << rows[r].text.toStdString();

        // ---- the bill-level rows and the totals: the sale's own amounts
        const Currency rate = vatRate(s, sale.date);
        // VAT of the charged total, taxable part only, rounded once half away from zero.
        const __int128 taxable = (sale.charge - sale.exempt).raw() / 100;
        const __int128 num = taxable * rate.raw(), den = (rate.raw() + 1000000);
        // taxable × rate / (rate + 1000000) rounded half up for non-negative values, then scaled
        // by 100: taxable 10700 and rate raw 70000 give num 749000000, den 1070000, (1498000000 +
        // 1070000) / 2140000 = 700, so VAT raw 70000.
        const Currency vat = Currency::fromRaw(std::int64_t((2 * num + den) / (2 * den)) * 100);
        std::vector<QStringList> expected{{QStringLiteral("รวมเป็นเงิน"), shown(linesSum)}};
        // A zero amount adds no row; a row carries its key only when the key is not blank.
        const auto billRow = [&expected](const QString& label, const QString& key, Currency amount) {
            if (amount == Currency())
                return;
            QStringList row{label};
            if (!key.isEmpty())
                row << key;
            expected.push_back(row << shown(amount));
        };
        // Discounts, coupons and the member discount are negated so they print as deductions.
        billRow(QStringLiteral("ส่วนลดท้ายบิล"), sale.billKey, -sale.bill);
        billRow(QStringLiteral("คูปองส่วนลด"), QString(), -sale.coupon);
        billRow(QStringLiteral("ส่วนลดสมาชิก"), sale.memberKey, -sale.member);
        billRow(QStringLiteral("ค่าบริการ"), QString(), sale.service);
        billRow(QStringLiteral("ค่าธรรมเนียมบัตร"), QString(), sale.fee);
        // The rounding row is the difference between the charged total and the amount before
        // rounding.
        billRow(QStringLiteral("ปัดเศษ"), QString(), sale.charge - sale.beforeRounding);
        Currency rowsSum;
        for (const QStringList& row : expected) {
            Currency amount;
            // Thousands separators are removed before parsing, so the printed text is summed back
            // to the charged total.
            EXPECT_TRUE(Currency::tryParse(QString(row.last()).remove(u','), amount));
            rowsSum += amount;
        }
        EXPECT_EQ(shown(rowsSum), shown(sale.charge)) << "the rows add up to the charged total";
        // The taxable value excludes both the exempt value and the VAT, so taxable plus exempt
        // plus VAT gives the charge.
        expected.push_back({QStringLiteral("มูลค่าสินค้าที่ต้องเสียภาษี"), shown(sale.charge - sale.exempt - vat)});
        if (sale.exempt > Currency())
            expected.push_back({QStringLiteral("มูลค่าสินค้าที่ได้รับยกเว้นภาษี"), shown(sale.exempt)});
        expected.push_back({QStringLiteral("ภาษีมูลค่าเพิ่ม"), shown(rate) + u'%', shown(vat)});
        expected.push_back({QStringLiteral("จำนวนเงินรวมทั้งสิ้น"), shown(sale.charge)});
        expected.push_back({TZuvelMoney::ThaiNote(sale.charge)});
        std::vector<QStringList> printed;
        // Starts after the dashed rule and skips blank rows.
        for (++r; r < qsizetype(rows.size()); ++r) {
            if (rows[r].items.isEmpty())
                continue;
            printed.push_back(rows[r].items);
            // Checked after the push, so every expected row but the last has an 80-byte base line;
            // the last expected row and the row after it are not checked.
            if (printed.size() < expected.size()) {
                EXPECT_EQ(rows[r].base.size(), 80) << "the amount in its column";
            }
        }
        // Exactly one row beyond the expected ones may follow, the signature row.
        ASSERT_EQ(printed.size(), expected.size() + 1) << "and the signatures";
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(printed[i], expected[i]);
    }
}

// Each test runs once against SQLite and once against MariaDB.
INSTANTIATE_TEST_SUITE_P(Demo, DemoTextInvoices, ::testing::Values(Dialect::Sqlite, Dialect::MariaDb),
                         zvtest::BackendNamer());

} // namespace

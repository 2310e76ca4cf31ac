/*
 * Turns one sale into the dataset of lines a receipt is printed from, and saves it to a file.
 * Prepare reads the sale header once and passes that query to each Add step, and each step appends
 * lines in a fixed order: an optional reprint marker, goods, marketing discounts, closing totals,
 * payments, free text, then member, salesman and travel lines. Each line carries a type number (0,
 * 1, 2, 3, 4, 5, 6, 11 or 61 here), a text and an amount. A line started with BeginLine gets more
 * fields set on it before Post, while AddLine writes a line in one call. Prepare sets FConnection
 * and the running total FTotal; the goods, marketing and closing steps share FTotal and run in
 * that order.
 */
#include "invoice/sale/Prepare01.h"

#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "share/ZMoney.h"
#include "share/ZShData.h"

#include <utility>
#include <vector>

using zv::Currency;
using zv::Format;
using zv::TClientDataSet;
using zv::TSQLConnection;
using zv::TSQLQuery;

namespace {

// Range of PSD_SKIPPRO values treated as promotion kinds. kKindTexts holds one text for each value
// from 160 to 168, nine in all.
constexpr std::int32_t kFirstKind = 160;
constexpr std::int32_t kLastKind = 168;
// SKU VAT type of goods exempt from VAT.
constexpr std::int32_t kVatExempt = 3;

// Indexed by Kind - kFirstKind, so kind 164 takes the fifth text. The last two entries are the
// same text.
const char16_t* const kKindTexts[] = {u"นาทีทอง",
                                      u"นาทีทองราคาลดตามจำนวน",
                                      u"นาทีทองส่วนลดเพิ่มตามจำนวน",
                                      u"นาทีทองแถมตามจำนวน",
                                      u"ราคาลดตามจำนวน",
                                      u"ส่วนลดเพิ่มตามจำนวน",
                                      u"แถมตามจำนวน",
                                      u"ราคาขายส่ง",
                                      u"ราคาขายส่ง"};

// Lines of both counting statuses: sold here (0) and sold on another till (6).
const QString kCounted = QStringLiteral("AND ((PSD_STATUS=0) OR (PSD_STATUS=6))");

// True for an empty string and for a string of only whitespace.
bool blank(const QString& s) {
    return zv::Trim(s).isEmpty();
}

Currency money(const TSQLQuery& q, const QString& name) {
    return q.FieldByName(name).AsCurrency();
}

QString text(const TSQLQuery& q, const QString& name) {
    return q.FieldByName(name).AsString();
}

} // namespace

// ---- statements

QStringList TPrepare01::HeaderSQL(const QString& TableSuffix, std::int32_t SaleKey) {
    // The LEFT JOIN keeps the header row of a sale with no matching address-book entry, whose ADDB
    // columns then come back null. The result is at most one row, chosen by key.
    return {
        QStringLiteral(
            "SELECT ADDB_COMPANY, ADDB_BRANCH, ADDB_TAX_ID, ADDB_ADDB_1, ADDB_ADDB_2, ADDB_ADDB_3,"),
        QStringLiteral("ADDB_PROVINCE, ADDB_POST, ADDB_PHONE, ADDB_FAX, ADDB_WEBSITE, PSH_TAX_INV,"),
        QStringLiteral("PSH_NO, PSH_DATE, PSH_STOP, PSH_CASHIER, PSH_MBCODE, PSH_MBCARD,"),
        QStringLiteral("PSH_ADDB, PSH_CNT_INV,"),
        QStringLiteral("PSH_SLMNCODE, PSH_PASSPORT, PSH_FLIGHT, PSH_BOARDING,"),
        QStringLiteral("PSH_DSC_KEYIN, PSH_DSC_PCNTV, PSH_CPN_PCNTV, PSH_DSC_BAHTV, PSH_CPN_BAHTV,"),
        QStringLiteral(
            "PSH_DSC_MBK, PSH_DSC_MBV, PSH_SERV_CHG, PSH_SERV_VAT, PSH_PMT_RND, PSH_B4_CHARGE, PSH_CHARGE"),
        Format(QStringLiteral("FROM H%s"), {TableSuffix}),
        QStringLiteral("LEFT JOIN ADDRBOOK ON PSH_ADDB=ADDB_KEY"),
        Format(QStringLiteral("WHERE PSH_KEY =%d"), {SaleKey})};
}

// The promotion-created lines are summed per keyed code before the join, so a goods group meets
// at most one row of them and appears once; till lines of both counting statuses form one group,
// so that row is met once.
QStringList TPrepare01::GoodsSQL(const QString& TableSuffix, std::int32_t SaleKey) {
    const QString& sfx = TableSuffix;
    // A groups the till lines (PSD_CREATOR 0) by goods, serial, price, keyed price and keyed
    // discount; MIN(PSD_STATUS) lets a status-0 line and a status-6 line of one group fold into
    // one row. B sums, per PSD_KEYIN, the unmarked lines a promotion created, with their lowest
    // and highest unit price. Under the LEFT JOIN, B's columns are null where a code has no such
    // lines. Rows come in the order of each group's first line key.
    return {
        QStringLiteral("SELECT SKU_NAME, UTQ_NAME, UTQ_QTY, SKU_VAT_TY,"),
        QStringLiteral("A.MINKEY, A.PSD_KEYIN, A.PSD_SERIAL, A.PSD_U_PRC, A.PSD_U_PRCK, A.PSD_STATUS,"),
        QStringLiteral(
            "A.SUMQTY, A.PSD_DSC_KEYIN, A.SUMB4MKT, A.SUMB4NETSELL, A.SUMB4NETVAT, A.SUMB4NETAMT,"),
        QStringLiteral("B.NEWUPRC, B.MAXUPRC, B.SUMAFNETSELL, B.SUMAFNETVAT, B.SUMAFNETAMT, B.PSD_SKIPPRO"),
        QStringLiteral("FROM (SELECT PSD_KEYIN, PSD_GOODS, PSD_SERIAL, PSD_U_PRC, PSD_U_PRCK, "
                       "MIN(PSD_STATUS) AS PSD_STATUS,"),
        QStringLiteral("SUM(PSD_QTY) AS SUMQTY, PSD_DSC_KEYIN, MIN(PSD_KEY) AS MINKEY,"),
        QStringLiteral("SUM(PSD_G_AMT-PSD_DSC_PCNTV-PSD_CPN_PCNTV-PSD_DSC_BAHTV-PSD_CPN_BAHTV) AS SUMB4MKT,"),
        QStringLiteral(
            "SUM(PSD_N_SELL) AS SUMB4NETSELL, SUM(PSD_N_VAT) AS SUMB4NETVAT, SUM(PSD_N_AMT) AS SUMB4NETAMT"),
        Format(QStringLiteral("FROM D%s"), {sfx}),
        Format(QStringLiteral("WHERE PSD_PSH =%d"), {SaleKey}),
        Format(QStringLiteral("AND ((PSD_STATUS=%d)"), {0}),
        Format(QStringLiteral("OR (PSD_STATUS=%d))"), {6}),
        QStringLiteral("AND PSD_CREATOR=0"),
        QStringLiteral("GROUP BY PSD_KEYIN, PSD_GOODS, PSD_SERIAL, PSD_U_PRC, PSD_DSC_KEYIN, PSD_U_PRCK) A"),
        QStringLiteral("JOIN GOODSMASTER ON A.PSD_GOODS=GOODS_KEY"),
        QStringLiteral("JOIN SKUMASTER ON GOODS_SKU=SKU_KEY"),
        QStringLiteral("JOIN UOFQTY ON GOODS_UTQ=UTQ_KEY"),
        QStringLiteral("LEFT JOIN (SELECT PSD_KEYIN, MIN(PSD_U_PRC) AS NEWUPRC, MAX(PSD_U_PRC) AS MAXUPRC,"),
        QStringLiteral(
            "SUM(PSD_N_SELL) AS SUMAFNETSELL, SUM(PSD_N_VAT) AS SUMAFNETVAT, SUM(PSD_N_AMT) AS SUMAFNETAMT,"),
        QStringLiteral("MIN(PSD_SKIPPRO) AS PSD_SKIPPRO"),
        Format(QStringLiteral("FROM D%s"), {sfx}),
        Format(QStringLiteral("WHERE PSD_PSH =%d"), {SaleKey}),
        Format(QStringLiteral("AND ((PSD_STATUS=%d)"), {0}),
        Format(QStringLiteral("OR (PSD_STATUS=%d))"), {6}),
        QStringLiteral("AND PSD_SKIPPRO=0"),
        QStringLiteral("AND PSD_CREATOR>0"),
        QStringLiteral("GROUP BY PSD_KEYIN) B ON A.PSD_KEYIN=B.PSD_KEYIN"),
        QStringLiteral("ORDER BY A.MINKEY, A.PSD_KEYIN")};
}

QStringList TPrepare01::MarketingSumSQL(const QString& TableSuffix, std::int32_t SaleKey,
                                        const QStringList& Conditions) {
    // Sums the gross amount less the four line discounts. The caller's conditions are appended
    // after the WHERE, each starting with AND.
    QStringList sql{
        QStringLiteral(
            "SELECT SUM(PSD_G_AMT-PSD_DSC_PCNTV-PSD_CPN_PCNTV-PSD_DSC_BAHTV-PSD_CPN_BAHTV) AS SUMB4MKT"),
        Format(QStringLiteral("FROM D%s"), {TableSuffix}),
        QStringLiteral("JOIN GOODSMASTER ON PSD_GOODS=GOODS_KEY"),
        QStringLiteral("JOIN SKUMASTER ON GOODS_SKU=SKU_KEY"),
        Format(QStringLiteral("WHERE PSD_PSH =%d"), {SaleKey})};
    return sql + Conditions;
}

QStringList TPrepare01::KindRangeSumSQL(const QString& TableSuffix, std::int32_t SaleKey) {
    // Till lines marked with any promotion kind. A positive sum means at least one kind touched
    // the sale.
    return MarketingSumSQL(TableSuffix, SaleKey,
                           {kCounted, Format(QStringLiteral("AND PSD_SKIPPRO >= %d"), {kFirstKind}),
                            Format(QStringLiteral("AND PSD_SKIPPRO <= %d"), {kLastKind}),
                            QStringLiteral("AND PSD_CREATOR=0")});
}

QStringList TPrepare01::KindBeforeSQL(const QString& TableSuffix, std::int32_t SaleKey, std::int32_t Kind) {
    // The before amount is the till lines a kind marked through PSD_SKIPPRO. KindAfterSQL gives
    // the after amount: the unmarked lines whose PSD_CREATOR equals the kind.
    return MarketingSumSQL(TableSuffix, SaleKey,
                           {kCounted, QStringLiteral("AND PSD_CREATOR=0"),
                            Format(QStringLiteral("AND PSD_SKIPPRO=%d"), {Kind})});
}

QStringList TPrepare01::KindAfterSQL(const QString& TableSuffix, std::int32_t SaleKey, std::int32_t Kind) {
    return MarketingSumSQL(TableSuffix, SaleKey,
                           {kCounted, QStringLiteral("AND PSD_SKIPPRO=0"),
                            Format(QStringLiteral("AND PSD_CREATOR=%d"), {Kind})});
}

QStringList TPrepare01::CampaignSQL(const QString& TableSuffix, std::int32_t SaleKey) {
    // Each campaign code once, taken from marked lines with a non-empty code, sorted by code.
    return {QStringLiteral("SELECT DISTINCT PSD_ARCPGNCODE, ARCPGN_NAME"),
            Format(QStringLiteral("FROM D%s"), {TableSuffix}),
            QStringLiteral("JOIN ARCAMPAIGN ON ARCPGN_CODE = PSD_ARCPGNCODE"),
            Format(QStringLiteral("WHERE PSD_PSH =%d"), {SaleKey}),
            QStringLiteral("AND PSD_ARCPGNCODE <> ''"),
            QStringLiteral("AND PSD_SKIPPRO > 0"),
            QStringLiteral("ORDER BY PSD_ARCPGNCODE")};
}

QStringList TPrepare01::CampaignBeforeSQL(const TSQLConnection& Conn, const QString& TableSuffix,
                                          std::int32_t SaleKey, const QString& CampaignCode) {
    // The campaign pair works like the kind pair, but matches on PSD_ARCPGNCODE, quoted by the
    // connection, instead of on a kind number.
    return MarketingSumSQL(
        TableSuffix, SaleKey,
        {kCounted, QStringLiteral("AND PSD_CREATOR=0"), QStringLiteral("AND PSD_SKIPPRO>0"),
         Format(QStringLiteral("AND PSD_ARCPGNCODE=%s"), {Conn.QuoteLiteral(CampaignCode)})});
}

QStringList TPrepare01::CampaignAfterSQL(const TSQLConnection& Conn, const QString& TableSuffix,
                                         std::int32_t SaleKey, const QString& CampaignCode) {
    return MarketingSumSQL(
        TableSuffix, SaleKey,
        {kCounted, QStringLiteral("AND PSD_CREATOR>0"),
         Format(QStringLiteral("AND PSD_ARCPGNCODE=%s"), {Conn.QuoteLiteral(CampaignCode)})});
}

QStringList TPrepare01::PaymentSQL(const QString& TableSuffix, std::int32_t SaleKey) {
    // Payments with PSP_STATUS 0, summed per payment type and per set of card, cheque and AR
    // details, so two identical tenders give one row.
    return {QStringLiteral("SELECT PSP_PMT, PMT_NAME, PMT_CAT, SUM(PSP_BAHT) AS SUMBAHT,"),
            QStringLiteral("PSP_CARD_NO, PSP_EXPIRE, PSP_APPROV,"),
            QStringLiteral("PSP_CHEQUE_NO, PSP_CHEQUE_DD,PSP_CHEQUE_OWNER, PSP_CHEQUE_INFO,"),
            QStringLiteral("PSP_AR_CODE"),
            Format(QStringLiteral("FROM P%s"), {TableSuffix}),
            QStringLiteral("JOIN PAYMENTTYPE ON PSP_PMT=PMT_KEY"),
            Format(QStringLiteral("WHERE PSP_PSH =%d"), {SaleKey}),
            QStringLiteral("AND PSP_STATUS=0"),
            QStringLiteral("GROUP BY PSP_PMT, PMT_NAME, PMT_CAT, PSP_CARD_NO, PSP_EXPIRE, PSP_APPROV,"),
            QStringLiteral("PSP_CHEQUE_NO, PSP_CHEQUE_DD,PSP_CHEQUE_OWNER, PSP_CHEQUE_INFO,"),
            QStringLiteral("PSP_AR_CODE")};
}

QStringList TPrepare01::FreeTextSQL(const QString& TableSuffix, std::int32_t SaleKey) {
    // Log rows of station 2 and function 1 whose second column is a double quote and whose
    // PSL_COL_1 meets the SQLCompareCmd condition, in key order.
    return {QStringLiteral("SELECT PSL_KEY, PSL_COL_1"),
            Format(QStringLiteral("FROM L%s"), {TableSuffix}),
            Format(QStringLiteral("WHERE PSL_PSH =%d"), {SaleKey}),
            QStringLiteral("AND PSL_STATION=2"),
            QStringLiteral("AND PSL_FUNC=1"),
            QStringLiteral("AND PSL_COL_2='\"'"),
            Format(QStringLiteral("AND %s"),
                   {SQLCompareCmd(QStringLiteral("PSL_COL_1"), QStringLiteral("+"), true, 0)}),
            QStringLiteral("ORDER BY PSL_KEY")};
}

QString TPrepare01::KindText(std::int32_t Kind) {
    // Any number outside 160 to 168 gives an empty text, so the table is never read past its ends.
    if (Kind < kFirstKind || Kind > kLastKind)
        return {};
    return QString::fromUtf16(kKindTexts[Kind - kFirstKind]);
}

// ---- building

bool TPrepare01::Prepare(TSQLConnection& Conn, const QString& TableSuffix, std::int32_t SaleKey,
                         const QString& FileName, const QString& Mode, QString& ErrorText) {
    // Set before any helper runs, because sumOf and every Add step query through it.
    FConnection = &Conn;
    // Reset on each call, so one object can prepare one sale after another.
    FTotal = Currency();
    ErrorText.clear();
    try {
        TClientDataSet cds(QStringLiteral("cdsPrepare"));
        CreateFields(cds);
        TSQLQuery header(&Conn);
        header.SQL = HeaderSQL(TableSuffix, SaleKey);
        header.Open();
        // A sale key with no header row still produces a saved file with no lines, and True.
        if (!header.Eof()) {
            // Mode is compared as a whole string. Only <REPRINT> adds the type-0 marker ahead of
            // the goods.
            if (Mode == u"<REPRINT>")
                AddLine(header, cds, 0, QStringLiteral("*** พิมพ์ซ้ำ ***"), Currency());
            AddGoodsLines(header, cds, SaleKey, TableSuffix);
            AddPaymentLines(header, cds, SaleKey, TableSuffix);
            AddFreeTextLines(header, cds, SaleKey, TableSuffix);
            AddMemberLines(header, cds);
            AddSalesmanLine(header, cds);
            AddTravelLines(header, cds);
        }
        // Reached only after every step has posted its lines. An exception in any step skips the
        // save and returns False.
        cds.SaveToFile(FileName);
        return true;
    } catch (const zv::Exception& e) {
        ErrorText = e.Message();
        return false;
    }
}

// Adds column 0 of every row, so a single SUM row gives that sum.
Currency TPrepare01::sumOf(const QStringList& sql) {
    TSQLQuery q(FConnection);
    q.SQL = sql;
    q.Open();
    Currency sum;
    for (; !q.Eof(); q.Next())
        sum += q.Fields(0).AsCurrency();
    return sum;
}

void TPrepare01::AddGoodsLines(const TSQLQuery& Header, TClientDataSet& Target, std::int32_t SaleKey,
                               const QString& TableSuffix) {
    TSQLQuery q(FConnection);
    q.SQL = GoodsSQL(TableSuffix, SaleKey);
    q.Open();
    for (; !q.Eof(); q.Next()) {
        const Currency b4mkt = money(q, QStringLiteral("SUMB4MKT"));
        // Each grouped row becomes a type-1 line whose amount is the sum before marketing.
        BeginLine(Header, Target, 1, text(q, QStringLiteral("SKU_NAME")), b4mkt);
        Currency price;
        // Price choice: a keyed price text wins, and becomes zero if it does not parse. Otherwise
        // the promotion price is used when all promotion lines share one, so 45 and 45 give 45.
        // Otherwise, as with 40 and 45, the till price PSD_U_PRC is used.
        const QString keyed = text(q, QStringLiteral("PSD_U_PRCK"));
        if (!keyed.isEmpty()) {
            if (!zv::TryStrToCurr(keyed, price))
                price = Currency();
        } else if (!q.FieldByName(QStringLiteral("NEWUPRC")).IsNull() &&
                   money(q, QStringLiteral("NEWUPRC")) == money(q, QStringLiteral("MAXUPRC"))) {
            price = money(q, QStringLiteral("NEWUPRC"));
        } else {
            // Promotion lines at several prices have no one price of theirs: the till's price
            // goes with the amount before the promotion.
            price = money(q, QStringLiteral("PSD_U_PRC"));
        }
        // B.PSD_SKIPPRO is non-null exactly when B matched, that is, when promotion lines exist
        // for the keyed code. The three net columns then come from B instead of A.
        const bool promoted = !q.FieldByName(QStringLiteral("PSD_SKIPPRO")).IsNull();
        Target.FieldByName(QStringLiteral("PSD_KEYIN")).SetAsString(text(q, QStringLiteral("PSD_KEYIN")));
        Target.FieldByName(QStringLiteral("PSD_U_PRC")).SetAsCurrency(price);
        Target.FieldByName(QStringLiteral("PSD_QTY")).SetAsCurrency(money(q, QStringLiteral("SUMQTY")));
        Target.FieldByName(QStringLiteral("PSD_DISC")).SetAsString(text(q, QStringLiteral("PSD_DSC_KEYIN")));
        Target.FieldByName(QStringLiteral("PSD_UTQ_NAME")).SetAsString(text(q, QStringLiteral("UTQ_NAME")));
        Target.FieldByName(QStringLiteral("PSD_UTQ_QTY")).SetAsCurrency(money(q, QStringLiteral("UTQ_QTY")));
        Target.FieldByName(QStringLiteral("VAT_SYMBOL"))
            .SetAsString(q.FieldByName(QStringLiteral("SKU_VAT_TY")).AsInteger() == kVatExempt
                             ? QStringLiteral("I")
                             : QStringLiteral("#"));
        Target.FieldByName(QStringLiteral("PSD_NET_SELL"))
            .SetAsCurrency(
                money(q, promoted ? QStringLiteral("SUMAFNETSELL") : QStringLiteral("SUMB4NETSELL")));
        Target.FieldByName(QStringLiteral("PSD_NET_VAT"))
            .SetAsCurrency(
                money(q, promoted ? QStringLiteral("SUMAFNETVAT") : QStringLiteral("SUMB4NETVAT")));
        Target.FieldByName(QStringLiteral("PSD_NET_AMT"))
            .SetAsCurrency(
                money(q, promoted ? QStringLiteral("SUMAFNETAMT") : QStringLiteral("SUMB4NETAMT")));
        Target.Post();
        // The running total collects the amounts before marketing, so goods lines of 100 and 250
        // leave FTotal at 350 for addMarketingLines.
        FTotal += b4mkt;
        const QString serial = text(q, QStringLiteral("PSD_SERIAL"));
        // A serial number gets its own type-1 line of zero amount right after its goods line.
        if (!serial.isEmpty())
            AddLine(Header, Target, 1, Format(QStringLiteral("S/N : %s"), {serial}), Currency());
    }
    q.Close();
    // Both need the complete goods total: marketing trades parts of FTotal, and closing subtracts
    // the header discounts from what remains.
    addMarketingLines(Header, Target, SaleKey, TableSuffix);
    addClosingLines(Header, Target);
}

void TPrepare01::addMarketingLines(const TSQLQuery& Header, TClientDataSet& Target, std::int32_t SaleKey,
                                   const QString& TableSuffix) {
    // Campaigns are read into memory, and their query is closed at the end of the block before
    // sumOf opens queries of its own.
    std::vector<std::pair<QString, QString>> campaigns; // code, name
    {
        TSQLQuery q(FConnection);
        q.SQL = CampaignSQL(TableSuffix, SaleKey);
        q.Open();
        for (; !q.Eof(); q.Next())
            campaigns.emplace_back(text(q, QStringLiteral("PSD_ARCPGNCODE")),
                                   text(q, QStringLiteral("ARCPGN_NAME")));
    }
    const Currency kindSum = sumOf(KindRangeSumSQL(TableSuffix, SaleKey));
    // Marketing exists when any campaign or any promotion kind touched the sale. A bill or member
    // discount exists when the header has keyed bill-discount text or a positive member discount.
    const bool marketing = !campaigns.empty() || kindSum > Currency();
    const bool billOrMember = !blank(text(Header, QStringLiteral("PSH_DSC_KEYIN"))) ||
                              money(Header, QStringLiteral("PSH_DSC_MBV")) > Currency();

    // A type-2 subtotal comes before the marketing lines. With no marketing but a bill or member
    // discount to follow, a type-4 total is written instead; with neither, no line is written.
    if (marketing)
        AddLine(Header, Target, 2, QStringLiteral("รวมก่อนลดการตลาด"), FTotal);
    else if (billOrMember)
        AddLine(Header, Target, 4, QStringLiteral("รวม"), FTotal);

    if (kindSum > Currency()) {
        // Each kind is checked on its own, and one whose created lines sum at least as much as its
        // till lines adds no line. For example, before 300 and after 250 give a line of 50, and
        // FTotal of 1000 becomes 950.
        for (std::int32_t kind = kFirstKind; kind <= kLastKind; ++kind) {
            const Currency before = sumOf(KindBeforeSQL(TableSuffix, SaleKey, kind));
            if (before <= Currency())
                continue;
            const Currency after = sumOf(KindAfterSQL(TableSuffix, SaleKey, kind));
            if (after < before) {
                AddLine(Header, Target, 3, KindText(kind), before - after);
                FTotal = FTotal - before + after;
            }
        }
    }

    // A campaign, like a promotion kind, supersedes its till lines with the lines it creates:
    // its line shows the difference, and the running total trades the one for the other.
    for (const auto& [code, name] : campaigns) {
        // Unlike a kind, each campaign adds a line even when its difference is zero or negative.
        const Currency before = sumOf(CampaignBeforeSQL(*FConnection, TableSuffix, SaleKey, code));
        const Currency after = sumOf(CampaignAfterSQL(*FConnection, TableSuffix, SaleKey, code));
        BeginLine(Header, Target, 3, name, before - after);
        Target.FieldByName(QStringLiteral("PSD_KEYIN")).SetAsString(code);
        Target.Post();
        FTotal = FTotal - before + after;
    }

    // The total after marketing is written only when a bill or member discount follows; otherwise
    // the type-6 net line written next would show the same FTotal.
    if (marketing && billOrMember)
        AddLine(Header, Target, 4, QStringLiteral("รวมหลังลดการตลาด"), FTotal);
}

void TPrepare01::addClosingLines(const TSQLQuery& Header, TClientDataSet& Target) {
    // The bill-discount line appears whenever discount text was keyed, even if its four values sum
    // to zero. The keyed text goes into PSD_DISC.
    const QString billKeyIn = text(Header, QStringLiteral("PSH_DSC_KEYIN"));
    if (!blank(billKeyIn)) {
        const Currency bill =
            money(Header, QStringLiteral("PSH_DSC_PCNTV")) + money(Header, QStringLiteral("PSH_CPN_PCNTV")) +
            money(Header, QStringLiteral("PSH_DSC_BAHTV")) + money(Header, QStringLiteral("PSH_CPN_BAHTV"));
        BeginLine(Header, Target, 5, QStringLiteral("ลดรวม"), bill);
        Target.FieldByName(QStringLiteral("PSD_DISC")).SetAsString(billKeyIn);
        Target.Post();
        FTotal -= bill;
    }
    const Currency member = money(Header, QStringLiteral("PSH_DSC_MBV"));
    // The member discount appears only when positive, and its key text goes into PSD_DISC.
    if (member > Currency()) {
        BeginLine(Header, Target, 5, QStringLiteral("ลดสมาชิก"), member);
        Target.FieldByName(QStringLiteral("PSD_DISC"))
            .SetAsString(text(Header, QStringLiteral("PSH_DSC_MBK")));
        Target.Post();
        FTotal -= member;
    }
    // Net amount after the discounts, before the service charge and the fee.
    AddLine(Header, Target, 6, QStringLiteral("สุทธิ"), FTotal);
    const Currency service =
        money(Header, QStringLiteral("PSH_SERV_CHG")) + money(Header, QStringLiteral("PSH_SERV_VAT"));
    // Any non-zero service charge plus its VAT is added to FTotal after the net line.
    if (service != Currency()) {
        AddLine(Header, Target, 11, QStringLiteral("ค่าบริการ"), service);
        FTotal += service;
    }
    const Currency fee = money(Header, QStringLiteral("PSH_PMT_RND"));
    // The fee is shown, followed by the fee plus FTotal, but FTotal itself is left unchanged.
    if (fee > Currency()) {
        AddLine(Header, Target, 11, QStringLiteral("ค่าธรรมเนียม"), fee);
        AddLine(Header, Target, 11, QStringLiteral("รวมหลังค่าธรรมเนียม"), fee + FTotal);
    }
    // Difference between PSH_CHARGE rounded to two digits by Round_Baht and PSH_B4_CHARGE. A zero
    // difference gives no line.
    const Currency rounding =
        TZuvelMoney::Round_Baht(money(Header, QStringLiteral("PSH_CHARGE")), TZuvelMoneyRound::mrTwoDigits) -
        money(Header, QStringLiteral("PSH_B4_CHARGE"));
    if (rounding != Currency())
        AddLine(Header, Target, 11, QStringLiteral("ปัดเศษสะดวกทอน"), rounding);
}

void TPrepare01::AddPaymentLines(const TSQLQuery& Header, TClientDataSet& Target, std::int32_t SaleKey,
                                 const QString& TableSuffix) {
    TSQLQuery q(FConnection);
    q.SQL = PaymentSQL(TableSuffix, SaleKey);
    q.Open();
    for (; !q.Eof(); q.Next()) {
        // The payment type number selects the extra fields: 19 takes the cheque details, 20 the AR
        // code, 1 and 2 nothing, and any other the card number, expiry and approval.
        const std::int32_t kind = q.FieldByName(QStringLiteral("PSP_PMT")).AsInteger();
        Currency paid = money(q, QStringLiteral("SUMBAHT"));
        // Only type 2 is turned positive when its sum is negative, so -20.00 prints as 20.00.
        // Other types keep their sign.
        if (kind == 2 && paid < Currency())
            paid = -paid;
        BeginLine(Header, Target, 11, text(q, QStringLiteral("PMT_NAME")), paid);
        // Copies the same-named field from the payment row as a raw value, nulls included.
        auto set = [&](const QString& field) {
            Target.FieldByName(field).SetValue(q.FieldByName(field).Value());
        };
        Target.FieldByName(QStringLiteral("PSP_PMT")).SetAsInteger(kind);
        Target.FieldByName(QStringLiteral("PSP_CAT"))
            .SetAsInteger(q.FieldByName(QStringLiteral("PMT_CAT")).AsInteger());
        Target.FieldByName(QStringLiteral("PSP_BAHT")).SetAsCurrency(paid);
        // Types 20, 22 and 23 put the Thai label with PSP_AR_CODE in PSP_NAME instead of the
        // payment name.
        const bool debtor = kind == 20 || kind == 22 || kind == 23;
        Target.FieldByName(QStringLiteral("PSP_NAME"))
            .SetAsString(
                debtor ? Format(QStringLiteral("รหัสลูกหนี้ : %s"), {text(q, QStringLiteral("PSP_AR_CODE"))})
                       : text(q, QStringLiteral("PMT_NAME")));
        if (kind == 19) {
            set(QStringLiteral("PSP_CHEQUE_OWNER"));
            set(QStringLiteral("PSP_CHEQUE_INFO"));
            set(QStringLiteral("PSP_CHEQUE_NO"));
            set(QStringLiteral("PSP_CHEQUE_DD"));
        } else if (kind == 20) {
            set(QStringLiteral("PSP_AR_CODE"));
        } else if (kind != 1 && kind != 2) {
            set(QStringLiteral("PSP_CARD_NO"));
            set(QStringLiteral("PSP_EXPIRE"));
            set(QStringLiteral("PSP_APPROV"));
        }
        Target.Post();
    }
}

void TPrepare01::AddFreeTextLines(const TSQLQuery& Header, TClientDataSet& Target, std::int32_t SaleKey,
                                  const QString& TableSuffix) {
    TSQLQuery q(FConnection);
    q.SQL = FreeTextSQL(TableSuffix, SaleKey);
    q.Open();
    // Each selected log row becomes a type-61 line of zero amount, with PSL_COL_1 as its text.
    for (; !q.Eof(); q.Next())
        AddLine(Header, Target, 61, text(q, QStringLiteral("PSL_COL_1")), Currency());
}

#include "invoice/sale/Prepare01.h"

#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "share/ZMoney.h"
#include "share/ZShData.h"

#include <utility>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using zv::Currency;
using zv::Format;
using zv::TClientDataSet;
using zv::TSQLConnection;
using zv::TSQLQuery;

namespace {

constexpr std::int32_t kFirstKind = 160;
constexpr std::int32_t kLastKind = 168;
// SKU VAT type of goods exempt from VAT.
constexpr std::int32_t kVatExempt = 3;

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
const QString kCounted = u"AND ((PSD_STATUS=0) OR (PSD_STATUS=6))"_s;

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
    return {u"SELECT ADDB_COMPANY, ADDB_BRANCH, ADDB_TAX_ID, ADDB_ADDB_1, ADDB_ADDB_2, ADDB_ADDB_3,"_s,
            u"ADDB_PROVINCE, ADDB_POST, ADDB_PHONE, ADDB_FAX, ADDB_WEBSITE, PSH_TAX_INV,"_s,
            u"PSH_NO, PSH_DATE, PSH_STOP, PSH_CASHIER, PSH_MBCODE, PSH_MBCARD,"_s,
            u"PSH_ADDB, PSH_CNT_INV,"_s,
            u"PSH_SLMNCODE, PSH_PASSPORT, PSH_FLIGHT, PSH_BOARDING,"_s,
            u"PSH_DSC_KEYIN, PSH_DSC_PCNTV, PSH_CPN_PCNTV, PSH_DSC_BAHTV, PSH_CPN_BAHTV,"_s,
            u"PSH_DSC_MBK, PSH_DSC_MBV, PSH_SERV_CHG, PSH_SERV_VAT, PSH_PMT_RND, PSH_B4_CHARGE, PSH_CHARGE"_s,
            Format(u"FROM H%s"_s, {TableSuffix}),
            u"LEFT JOIN ADDRBOOK ON PSH_ADDB=ADDB_KEY"_s,
            Format(u"WHERE PSH_KEY =%d"_s, {SaleKey})};
}

// The promotion-created lines are summed per keyed code before the join, so a goods group meets
// at most one row of them and appears once; till lines of both counting statuses form one group,
// so that row is met once.
QStringList TPrepare01::GoodsSQL(const QString& TableSuffix, std::int32_t SaleKey) {
    const QString& sfx = TableSuffix;
    return {
        u"SELECT SKU_NAME, UTQ_NAME, UTQ_QTY, SKU_VAT_TY,"_s,
        u"A.MINKEY, A.PSD_KEYIN, A.PSD_SERIAL, A.PSD_U_PRC, A.PSD_U_PRCK, A.PSD_STATUS,"_s,
        u"A.SUMQTY, A.PSD_DSC_KEYIN, A.SUMB4MKT, A.SUMB4NETSELL, A.SUMB4NETVAT, A.SUMB4NETAMT,"_s,
        u"B.NEWUPRC, B.MAXUPRC, B.SUMAFNETSELL, B.SUMAFNETVAT, B.SUMAFNETAMT, B.PSD_SKIPPRO"_s,
        u"FROM (SELECT PSD_KEYIN, PSD_GOODS, PSD_SERIAL, PSD_U_PRC, PSD_U_PRCK, MIN(PSD_STATUS) AS PSD_STATUS,"_s,
        u"SUM(PSD_QTY) AS SUMQTY, PSD_DSC_KEYIN, MIN(PSD_KEY) AS MINKEY,"_s,
        u"SUM(PSD_G_AMT-PSD_DSC_PCNTV-PSD_CPN_PCNTV-PSD_DSC_BAHTV-PSD_CPN_BAHTV) AS SUMB4MKT,"_s,
        u"SUM(PSD_N_SELL) AS SUMB4NETSELL, SUM(PSD_N_VAT) AS SUMB4NETVAT, SUM(PSD_N_AMT) AS SUMB4NETAMT"_s,
        Format(u"FROM D%s"_s, {sfx}),
        Format(u"WHERE PSD_PSH =%d"_s, {SaleKey}),
        Format(u"AND ((PSD_STATUS=%d)"_s, {0}),
        Format(u"OR (PSD_STATUS=%d))"_s, {6}),
        u"AND PSD_CREATOR=0"_s,
        u"GROUP BY PSD_KEYIN, PSD_GOODS, PSD_SERIAL, PSD_U_PRC, PSD_DSC_KEYIN, PSD_U_PRCK) A"_s,
        u"JOIN GOODSMASTER ON A.PSD_GOODS=GOODS_KEY"_s,
        u"JOIN SKUMASTER ON GOODS_SKU=SKU_KEY"_s,
        u"JOIN UOFQTY ON GOODS_UTQ=UTQ_KEY"_s,
        u"LEFT JOIN (SELECT PSD_KEYIN, MIN(PSD_U_PRC) AS NEWUPRC, MAX(PSD_U_PRC) AS MAXUPRC,"_s,
        u"SUM(PSD_N_SELL) AS SUMAFNETSELL, SUM(PSD_N_VAT) AS SUMAFNETVAT, SUM(PSD_N_AMT) AS SUMAFNETAMT,"_s,
        u"MIN(PSD_SKIPPRO) AS PSD_SKIPPRO"_s,
        Format(u"FROM D%s"_s, {sfx}),
        Format(u"WHERE PSD_PSH =%d"_s, {SaleKey}),
        Format(u"AND ((PSD_STATUS=%d)"_s, {0}),
        Format(u"OR (PSD_STATUS=%d))"_s, {6}),
        u"AND PSD_SKIPPRO=0"_s,
        u"AND PSD_CREATOR>0"_s,
        u"GROUP BY PSD_KEYIN) B ON A.PSD_KEYIN=B.PSD_KEYIN"_s,
        u"ORDER BY A.MINKEY, A.PSD_KEYIN"_s};
}

QStringList TPrepare01::MarketingSumSQL(const QString& TableSuffix, std::int32_t SaleKey,
                                        const QStringList& Conditions) {
    QStringList sql{
        u"SELECT SUM(PSD_G_AMT-PSD_DSC_PCNTV-PSD_CPN_PCNTV-PSD_DSC_BAHTV-PSD_CPN_BAHTV) AS SUMB4MKT"_s,
        Format(u"FROM D%s"_s, {TableSuffix}), u"JOIN GOODSMASTER ON PSD_GOODS=GOODS_KEY"_s,
        u"JOIN SKUMASTER ON GOODS_SKU=SKU_KEY"_s, Format(u"WHERE PSD_PSH =%d"_s, {SaleKey})};
    return sql + Conditions;
}

QStringList TPrepare01::KindRangeSumSQL(const QString& TableSuffix, std::int32_t SaleKey) {
    return MarketingSumSQL(TableSuffix, SaleKey,
                           {kCounted, Format(u"AND PSD_SKIPPRO >= %d"_s, {kFirstKind}),
                            Format(u"AND PSD_SKIPPRO <= %d"_s, {kLastKind}), u"AND PSD_CREATOR=0"_s});
}

QStringList TPrepare01::KindBeforeSQL(const QString& TableSuffix, std::int32_t SaleKey, std::int32_t Kind) {
    return MarketingSumSQL(TableSuffix, SaleKey,
                           {kCounted, u"AND PSD_CREATOR=0"_s, Format(u"AND PSD_SKIPPRO=%d"_s, {Kind})});
}

QStringList TPrepare01::KindAfterSQL(const QString& TableSuffix, std::int32_t SaleKey, std::int32_t Kind) {
    return MarketingSumSQL(TableSuffix, SaleKey,
                           {kCounted, u"AND PSD_SKIPPRO=0"_s, Format(u"AND PSD_CREATOR=%d"_s, {Kind})});
}

QStringList TPrepare01::CampaignSQL(const QString& TableSuffix, std::int32_t SaleKey) {
    return {u"SELECT DISTINCT PSD_ARCPGNCODE, ARCPGN_NAME"_s,
            Format(u"FROM D%s"_s, {TableSuffix}),
            u"JOIN ARCAMPAIGN ON ARCPGN_CODE = PSD_ARCPGNCODE"_s,
            Format(u"WHERE PSD_PSH =%d"_s, {SaleKey}),
            u"AND PSD_ARCPGNCODE <> ''"_s,
            u"AND PSD_SKIPPRO > 0"_s,
            u"ORDER BY PSD_ARCPGNCODE"_s};
}

QStringList TPrepare01::CampaignBeforeSQL(const TSQLConnection& Conn, const QString& TableSuffix,
                                          std::int32_t SaleKey, const QString& CampaignCode) {
    return MarketingSumSQL(TableSuffix, SaleKey,
                           {kCounted, u"AND PSD_CREATOR=0"_s, u"AND PSD_SKIPPRO>0"_s,
                            Format(u"AND PSD_ARCPGNCODE=%s"_s, {Conn.QuoteLiteral(CampaignCode)})});
}

QStringList TPrepare01::CampaignAfterSQL(const TSQLConnection& Conn, const QString& TableSuffix,
                                         std::int32_t SaleKey, const QString& CampaignCode) {
    return MarketingSumSQL(TableSuffix, SaleKey,
                           {kCounted, u"AND PSD_CREATOR>0"_s,
                            Format(u"AND PSD_ARCPGNCODE=%s"_s, {Conn.QuoteLiteral(CampaignCode)})});
}

QStringList TPrepare01::PaymentSQL(const QString& TableSuffix, std::int32_t SaleKey) {
    return {u"SELECT PSP_PMT, PMT_NAME, PMT_CAT, SUM(PSP_BAHT) AS SUMBAHT,"_s,
            u"PSP_CARD_NO, PSP_EXPIRE, PSP_APPROV,"_s,
            u"PSP_CHEQUE_NO, PSP_CHEQUE_DD,PSP_CHEQUE_OWNER, PSP_CHEQUE_INFO,"_s,
            u"PSP_AR_CODE"_s,
            Format(u"FROM P%s"_s, {TableSuffix}),
            u"JOIN PAYMENTTYPE ON PSP_PMT=PMT_KEY"_s,
            Format(u"WHERE PSP_PSH =%d"_s, {SaleKey}),
            u"AND PSP_STATUS=0"_s,
            u"GROUP BY PSP_PMT, PMT_NAME, PMT_CAT, PSP_CARD_NO, PSP_EXPIRE, PSP_APPROV,"_s,
            u"PSP_CHEQUE_NO, PSP_CHEQUE_DD,PSP_CHEQUE_OWNER, PSP_CHEQUE_INFO,"_s,
            u"PSP_AR_CODE"_s};
}

QStringList TPrepare01::FreeTextSQL(const QString& TableSuffix, std::int32_t SaleKey) {
    return {u"SELECT PSL_KEY, PSL_COL_1"_s,
            Format(u"FROM L%s"_s, {TableSuffix}),
            Format(u"WHERE PSL_PSH =%d"_s, {SaleKey}),
            u"AND PSL_STATION=2"_s,
            u"AND PSL_FUNC=1"_s,
            u"AND PSL_COL_2='\"'"_s,
            Format(u"AND %s"_s, {SQLCompareCmd(u"PSL_COL_1"_s, u"+"_s, true, 0)}),
            u"ORDER BY PSL_KEY"_s};
}

QString TPrepare01::KindText(std::int32_t Kind) {
    if (Kind < kFirstKind || Kind > kLastKind)
        return {};
    return QString::fromUtf16(kKindTexts[Kind - kFirstKind]);
}

// ---- building

bool TPrepare01::Prepare(TSQLConnection& Conn, const QString& TableSuffix, std::int32_t SaleKey,
                         const QString& FileName, const QString& Mode, QString& ErrorText) {
    FConnection = &Conn;
    FTotal = Currency();
    ErrorText.clear();
    try {
        TClientDataSet cds(u"cdsPrepare"_s);
        CreateFields(cds);
        TSQLQuery header(&Conn);
        header.SQL = HeaderSQL(TableSuffix, SaleKey);
        header.Open();
        if (!header.Eof()) {
            if (Mode == u"<REPRINT>")
                AddLine(header, cds, 0, u"*** พิมพ์ซ้ำ ***"_s, Currency());
            AddGoodsLines(header, cds, SaleKey, TableSuffix);
            AddPaymentLines(header, cds, SaleKey, TableSuffix);
            AddFreeTextLines(header, cds, SaleKey, TableSuffix);
            AddMemberLines(header, cds);
            AddSalesmanLine(header, cds);
            AddTravelLines(header, cds);
        }
        cds.SaveToFile(FileName);
        return true;
    } catch (const zv::Exception& e) {
        ErrorText = e.Message();
        return false;
    }
}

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
        const Currency b4mkt = money(q, u"SUMB4MKT"_s);
        BeginLine(Header, Target, 1, text(q, u"SKU_NAME"_s), b4mkt);
        Currency price;
        const QString keyed = text(q, u"PSD_U_PRCK"_s);
        if (!keyed.isEmpty()) {
            if (!zv::TryStrToCurr(keyed, price))
                price = Currency();
        } else if (!q.FieldByName(u"NEWUPRC"_s).IsNull() &&
                   money(q, u"NEWUPRC"_s) == money(q, u"MAXUPRC"_s)) {
            price = money(q, u"NEWUPRC"_s);
        } else {
            // Promotion lines at several prices have no one price of theirs: the till's price
            // goes with the amount before the promotion.
            price = money(q, u"PSD_U_PRC"_s);
        }
        const bool promoted = !q.FieldByName(u"PSD_SKIPPRO"_s).IsNull();
        Target.FieldByName(u"PSD_KEYIN"_s).SetAsString(text(q, u"PSD_KEYIN"_s));
        Target.FieldByName(u"PSD_U_PRC"_s).SetAsCurrency(price);
        Target.FieldByName(u"PSD_QTY"_s).SetAsCurrency(money(q, u"SUMQTY"_s));
        Target.FieldByName(u"PSD_DISC"_s).SetAsString(text(q, u"PSD_DSC_KEYIN"_s));
        Target.FieldByName(u"PSD_UTQ_NAME"_s).SetAsString(text(q, u"UTQ_NAME"_s));
        Target.FieldByName(u"PSD_UTQ_QTY"_s).SetAsCurrency(money(q, u"UTQ_QTY"_s));
        Target.FieldByName(u"VAT_SYMBOL"_s)
            .SetAsString(q.FieldByName(u"SKU_VAT_TY"_s).AsInteger() == kVatExempt ? u"I"_s : u"#"_s);
        Target.FieldByName(u"PSD_NET_SELL"_s)
            .SetAsCurrency(money(q, promoted ? u"SUMAFNETSELL"_s : u"SUMB4NETSELL"_s));
        Target.FieldByName(u"PSD_NET_VAT"_s)
            .SetAsCurrency(money(q, promoted ? u"SUMAFNETVAT"_s : u"SUMB4NETVAT"_s));
        Target.FieldByName(u"PSD_NET_AMT"_s)
            .SetAsCurrency(money(q, promoted ? u"SUMAFNETAMT"_s : u"SUMB4NETAMT"_s));
        Target.Post();
        FTotal += b4mkt;
        const QString serial = text(q, u"PSD_SERIAL"_s);
        if (!serial.isEmpty())
            AddLine(Header, Target, 1, Format(u"S/N : %s"_s, {serial}), Currency());
    }
    q.Close();
    addMarketingLines(Header, Target, SaleKey, TableSuffix);
    addClosingLines(Header, Target);
}

void TPrepare01::addMarketingLines(const TSQLQuery& Header, TClientDataSet& Target, std::int32_t SaleKey,
                                   const QString& TableSuffix) {
    std::vector<std::pair<QString, QString>> campaigns; // code, name
    {
        TSQLQuery q(FConnection);
        q.SQL = CampaignSQL(TableSuffix, SaleKey);
        q.Open();
        for (; !q.Eof(); q.Next())
            campaigns.emplace_back(text(q, u"PSD_ARCPGNCODE"_s), text(q, u"ARCPGN_NAME"_s));
    }
    const Currency kindSum = sumOf(KindRangeSumSQL(TableSuffix, SaleKey));
    const bool marketing = !campaigns.empty() || kindSum > Currency();
    const bool billOrMember =
        !blank(text(Header, u"PSH_DSC_KEYIN"_s)) || money(Header, u"PSH_DSC_MBV"_s) > Currency();

    if (marketing)
        AddLine(Header, Target, 2, u"รวมก่อนลดการตลาด"_s, FTotal);
    else if (billOrMember)
        AddLine(Header, Target, 4, u"รวม"_s, FTotal);

    if (kindSum > Currency()) {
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
        const Currency before = sumOf(CampaignBeforeSQL(*FConnection, TableSuffix, SaleKey, code));
        const Currency after = sumOf(CampaignAfterSQL(*FConnection, TableSuffix, SaleKey, code));
        BeginLine(Header, Target, 3, name, before - after);
        Target.FieldByName(u"PSD_KEYIN"_s).SetAsString(code);
        Target.Post();
        FTotal = FTotal - before + after;
    }

    if (marketing && billOrMember)
        AddLine(Header, Target, 4, u"รวมหลังลดการตลาด"_s, FTotal);
}

void TPrepare01::addClosingLines(const TSQLQuery& Header, TClientDataSet& Target) {
    const QString billKeyIn = text(Header, u"PSH_DSC_KEYIN"_s);
    if (!blank(billKeyIn)) {
        const Currency bill = money(Header, u"PSH_DSC_PCNTV"_s) + money(Header, u"PSH_CPN_PCNTV"_s) +
                              money(Header, u"PSH_DSC_BAHTV"_s) + money(Header, u"PSH_CPN_BAHTV"_s);
        BeginLine(Header, Target, 5, u"ลดรวม"_s, bill);
        Target.FieldByName(u"PSD_DISC"_s).SetAsString(billKeyIn);
        Target.Post();
        FTotal -= bill;
    }
    const Currency member = money(Header, u"PSH_DSC_MBV"_s);
    if (member > Currency()) {
        BeginLine(Header, Target, 5, u"ลดสมาชิก"_s, member);
        Target.FieldByName(u"PSD_DISC"_s).SetAsString(text(Header, u"PSH_DSC_MBK"_s));
        Target.Post();
        FTotal -= member;
    }
    AddLine(Header, Target, 6, u"สุทธิ"_s, FTotal);
    const Currency service = money(Header, u"PSH_SERV_CHG"_s) + money(Header, u"PSH_SERV_VAT"_s);
    if (service != Currency()) {
        AddLine(Header, Target, 11, u"ค่าบริการ"_s, service);
        FTotal += service;
    }
    const Currency fee = money(Header, u"PSH_PMT_RND"_s);
    if (fee > Currency()) {
        AddLine(Header, Target, 11, u"ค่าธรรมเนียม"_s, fee);
        AddLine(Header, Target, 11, u"รวมหลังค่าธรรมเนียม"_s, fee + FTotal);
    }
    const Currency rounding =
        TZuvelMoney::Round_Baht(money(Header, u"PSH_CHARGE"_s), TZuvelMoneyRound::mrTwoDigits) -
        money(Header, u"PSH_B4_CHARGE"_s);
    if (rounding != Currency())
        AddLine(Header, Target, 11, u"ปัดเศษสะดวกทอน"_s, rounding);
}

void TPrepare01::AddPaymentLines(const TSQLQuery& Header, TClientDataSet& Target, std::int32_t SaleKey,
                                 const QString& TableSuffix) {
    TSQLQuery q(FConnection);
    q.SQL = PaymentSQL(TableSuffix, SaleKey);
    q.Open();
    for (; !q.Eof(); q.Next()) {
        const std::int32_t kind = q.FieldByName(u"PSP_PMT"_s).AsInteger();
        Currency paid = money(q, u"SUMBAHT"_s);
        if (kind == 2 && paid < Currency())
            paid = -paid;
        BeginLine(Header, Target, 11, text(q, u"PMT_NAME"_s), paid);
        auto set = [&](const QString& field) {
            Target.FieldByName(field).SetValue(q.FieldByName(field).Value());
        };
        Target.FieldByName(u"PSP_PMT"_s).SetAsInteger(kind);
        Target.FieldByName(u"PSP_CAT"_s).SetAsInteger(q.FieldByName(u"PMT_CAT"_s).AsInteger());
        Target.FieldByName(u"PSP_BAHT"_s).SetAsCurrency(paid);
        const bool debtor = kind == 20 || kind == 22 || kind == 23;
        Target.FieldByName(u"PSP_NAME"_s)
            .SetAsString(debtor ? Format(u"รหัสลูกหนี้ : %s"_s, {text(q, u"PSP_AR_CODE"_s)})
                                : text(q, u"PMT_NAME"_s));
        if (kind == 19) {
            set(u"PSP_CHEQUE_OWNER"_s);
            set(u"PSP_CHEQUE_INFO"_s);
            set(u"PSP_CHEQUE_NO"_s);
            set(u"PSP_CHEQUE_DD"_s);
        } else if (kind == 20) {
            set(u"PSP_AR_CODE"_s);
        } else if (kind != 1 && kind != 2) {
            set(u"PSP_CARD_NO"_s);
            set(u"PSP_EXPIRE"_s);
            set(u"PSP_APPROV"_s);
        }
        Target.Post();
    }
}

void TPrepare01::AddFreeTextLines(const TSQLQuery& Header, TClientDataSet& Target, std::int32_t SaleKey,
                                  const QString& TableSuffix) {
    TSQLQuery q(FConnection);
    q.SQL = FreeTextSQL(TableSuffix, SaleKey);
    q.Open();
    for (; !q.Eof(); q.Next())
        AddLine(Header, Target, 61, text(q, u"PSL_COL_1"_s), Currency());
}

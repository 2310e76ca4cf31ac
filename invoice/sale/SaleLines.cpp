#include "invoice/sale/SaleLines.h"

#include "platform/core/SysUtils.h"
#include "platform/dialogs/Dialogs.h"
#include "share/ZDbPost.h"
#include "share/ZMoney.h"
#include "share/ZShData.h"

using namespace Qt::Literals::StringLiterals;
using zv::Currency;
using zv::TClientDataSet;

namespace {

// Price tag of promotion prices.
const QString kPromotionTag = u"03"_s;

Currency money(const TClientDataSet& ds, const QString& name) {
    return ds.FieldByName(name).AsCurrency();
}

Currency sumOf(const TClientDataSet& ds, std::initializer_list<const char16_t*> names) {
    Currency sum;
    for (const char16_t* name : names)
        sum += money(ds, QString::fromUtf16(name));
    return sum;
}

QString shown(const QString& format, Currency value) {
    return zv::Trim(zv::Format(format, {value}));
}

} // namespace

void TSaleLines::CopyFieldsByPosition(TClientDataSet& Source, TClientDataSet& Target,
                                      std::int32_t SourceStart, std::int32_t TargetStart) {
    TZuvelDbPost::DupRec(Source, Target, SourceStart, TargetStart);
}

Currency TSaleLines::VatOf(Currency Charge, Currency NonVat, Currency Rate) {
    return TZuvelMoney::RoundTo((Charge - NonVat).mul(Rate).div(Rate + Currency::fromInt(100)), 2);
}

void TSaleLines::clear() {
    Items.clear();
    StoredFullInvNo.clear();
    PrintCount = 0;
    CustomerKey = -1;
    Totals = TSaleTotals();
    ThaiBaht.clear();
    Charge.clear();
}

void TSaleLines::AddSeparatorLine() {
    Items.append({QString(), {QString(), QString(), QString(), QString(), QString(), QString(20, u'-')}});
}

void TSaleLines::AddSummaryLine(const QString& Label, Currency Amount) {
    Items.append(
        {QString(), {QString(), Label, QString(), QString(), QString(), shown(dsplBahtFmtStr, Amount)}});
}

void TSaleLines::readSale(TClientDataSet& lines, Currency vatRate) {
    const QString taxInv = lines.FieldByName(u"PSH_TAX_INV"_s).AsString();
    if (!taxInv.isEmpty())
        StoredFullInvNo = taxInv;
    PrintCount = lines.FieldByName(u"PSH_CNT_INV"_s).AsInteger();
    const std::int32_t customer = lines.FieldByName(u"PSH_ADDB"_s).AsInteger();
    if (customer > 0)
        CustomerKey = customer;

    TSaleTotals& t = Totals;
    t.BeforeMarketing = money(lines, u"PSH_B4_MKT"_s);
    t.Marketing = sumOf(lines, {u"PSH_D_REPACK", u"PSH_D_QTYUPRC", u"PSH_D_QTYUDSC", u"PSH_D_QTYUFREE",
                                u"PSH_D_QFREE", u"PSH_D_VFREE", u"PSH_D_QXCHG", u"PSH_D_VXCHG"});
    t.BeforeTotalDiscount = money(lines, u"PSH_B4_TDSC"_s);
    t.TotalDiscount = sumOf(lines, {u"PSH_DSC_PCNTV", u"PSH_DSC_BAHTV", u"PSH_CPN_PCNTV", u"PSH_CPN_BAHTV"});
    t.Coupon = sumOf(lines, {u"PSH_CPN_PCNTV", u"PSH_CPN_BAHTV"});
    t.Bill = sumOf(lines, {u"PSH_DSC_PCNTV", u"PSH_DSC_BAHTV"});
    t.BeforeMember = money(lines, u"PSH_B4_MEMBER"_s);
    t.Member = money(lines, u"PSH_DSC_MBV"_s);
    t.BeforeService = money(lines, u"PSH_B4_SERVICE"_s);
    t.Service = sumOf(lines, {u"PSH_SERV_CHG", u"PSH_SERV_VAT"});
    t.BeforePayment = money(lines, u"PSH_B4_PAYMENT"_s);
    t.Fee = sumOf(lines, {u"PSH_CHG_RND", u"PSH_PMT_RND"});
    t.BeforeRounding = money(lines, u"PSH_B4_CHARGE"_s);
    t.Charge = money(lines, u"PSH_CHARGE"_s);
    t.Rounding = t.Charge - t.BeforeRounding;
    t.Vat = VatOf(t.Charge, money(lines, u"PSH_N_NV"_s), vatRate);
}

bool TSaleLines::BuildSaleLines(TClientDataSet& FullTInv, const QString& PrintFile, const QString& SaleFile,
                                std::int32_t FirstSaleField, Currency VatRate, std::int32_t DataFilter) {
    clear();
    FullTInv.Close();
    FullTInv.LoadFromFile(PrintFile);
    FullTInv.EmptyDataSet();
    TClientDataSet lines(u"cdsPosLines"_s);
    lines.LoadFromFile(SaleFile);
    if (lines.IsEmpty()) {
        zv::MessageDlg(u"บิลที่ต้องการถูกยกเลิกไปแล้ว"_s, zv::mtError, zv::mbOK);
        return false;
    }

    lines.First();
    readSale(lines, VatRate);
    const TSaleTotals& t = Totals;
    const Currency nonVat = money(lines, u"PSH_N_NV"_s);

    int number = 0;
    for (lines.First(); !lines.Eof(); lines.Next()) {
        ++number;
        Currency unitPrice;
        Currency unitDiscount;
        const QString keyedPrice = lines.FieldByName(u"PSD_U_PRCK"_s).AsString();
        if (!keyedPrice.isEmpty()) {
            if (!zv::TryStrToCurr(keyedPrice, unitPrice))
                unitPrice = Currency();
        } else {
            unitPrice = money(lines, u"PSD_U_PRC"_s);
            const std::int32_t cat = lines.FieldByName(u"PSD_U_CAT"_s).AsInteger();
            if (cat >= 1 && cat <= 3)
                unitDiscount =
                    sumOf(lines, {u"PSD_DSC_PCNTV", u"PSD_CPN_PCNTV", u"PSD_DSC_BAHTV", u"PSD_CPN_BAHTV"});
        }
        QString name = lines.FieldByName(u"GOODS_ALIAS"_s).AsString();
        if (zv::Trim(name).isEmpty())
            name = lines.FieldByName(u"SKU_NAME"_s).AsString();
        const Currency net = money(lines, u"PSD_G_AMT"_s) - unitDiscount;

        Items.append({QString::number(number),
                      {zv::Trim(lines.FieldByName(u"GOODS_CODE"_s).AsString()), zv::Trim(name),
                       shown(dsplQtyFmtStr, money(lines, u"PSD_QTY"_s)), shown(dsplUPrcFmtStr, unitPrice),
                       shown(dsplBahtFmtStr, unitDiscount), shown(dsplBahtFmtStr, net)}});

        FullTInv.Append();
        CopyFieldsByPosition(lines, FullTInv, 0, FirstSaleField);
        FullTInv.FieldByName(u"PSD_SHOW_SKUNAME"_s).SetAsString(name);
        FullTInv.FieldByName(u"PSD_SHOW_UPRC"_s).SetAsCurrency(unitPrice);
        FullTInv.FieldByName(u"PSD_SHOW_UDSC"_s).SetAsCurrency(unitDiscount);
        FullTInv.FieldByName(u"PSD_SHOW_UNET"_s).SetAsCurrency(net);
        FullTInv.FieldByName(u"PSH_VAT_APX"_s).SetAsCurrency(t.Vat);
        FullTInv.FieldByName(u"PSH_VAT_RATE"_s).SetAsCurrency(VatRate);
        FullTInv.FieldByName(u"PSH_VAT_GOODS"_s).SetAsCurrency(t.Charge - nonVat - t.Vat);
        FullTInv.FieldByName(u"PSH_VAT_SELL"_s).SetAsCurrency(t.Charge - nonVat);
        FullTInv.FieldByName(u"PSH_GOODS"_s).SetAsCurrency(t.Charge - t.Vat);
        FullTInv.FieldByName(u"PSH_COUPON_V"_s).SetAsCurrency(t.Coupon);
        FullTInv.FieldByName(u"PSH_DISC_V"_s).SetAsCurrency(t.Bill);
        FullTInv.FieldByName(u"PSH_CPN_DISC_V"_s).SetAsCurrency(t.TotalDiscount);
        FullTInv.Post();

        if (lines.FieldByName(u"TAG_CODE"_s).AsString() == kPromotionTag)
            Totals.Promotion += net;
        else
            Totals.Normal += net;
    }

    struct Pair {
        const char16_t* before;
        const char16_t* amount;
        Currency beforeValue;
        Currency value;
    };
    const Pair pairs[] = {
        {u"ยอดก่อนลดการตลาด", u"ลดการตลาด", t.BeforeMarketing, DataFilter == 1 ? t.Marketing : Currency()},
        {u"ยอดก่อนลดรวม", u"ลดรวม", t.BeforeTotalDiscount, t.TotalDiscount},
        {u"ยอดก่อนลดสมาชิก", u"ลดสมาชิก", t.BeforeMember, t.Member},
        {u"ยอดก่อนค่าบริการ", u"ค่าบริการ", t.BeforeService, t.Service},
        {u"ยอดก่อนค่าธรรมเนียม", u"ค่าธรรมเนียม", t.BeforePayment, t.Fee},
        {u"ยอดก่อนปัดเศษ", u"ปัดเศษ", t.BeforeRounding, t.Rounding},
    };
    for (const Pair& p : pairs) {
        if (p.value == Currency())
            continue;
        AddSeparatorLine();
        AddSummaryLine(QString::fromUtf16(p.before), p.beforeValue);
        AddSummaryLine(QString::fromUtf16(p.amount), p.value);
    }
    AddSeparatorLine();

    ThaiBaht = TZuvelMoney::ThaiNote(t.Charge);
    Charge = shown(dsplBahtFmtStr, t.Charge);

    for (FullTInv.First(); !FullTInv.Eof(); FullTInv.Next()) {
        FullTInv.Edit();
        FullTInv.FieldByName(u"PSH_NORMAL"_s).SetAsCurrency(Totals.Normal);
        FullTInv.FieldByName(u"PSH_PROMOTION"_s).SetAsCurrency(Totals.Promotion);
        FullTInv.Post();
    }
    FullTInv.First();
    return true;
}

bool TSaleLines::LoadPreparedLines(TClientDataSet& FullTInv, const QString& SaleFile) {
    clear();
    FullTInv.Close();
    FullTInv.LoadFromFile(SaleFile);
    FullTInv.First();
    if (!FullTInv.IsEmpty()) {
        const QString taxInv = FullTInv.FieldByName(u"PSH_TAX_INV"_s).AsString();
        if (!zv::Trim(taxInv).isEmpty())
            StoredFullInvNo = taxInv;
        PrintCount = FullTInv.FieldByName(u"PSH_CNT_INV"_s).AsInteger();
        const std::int32_t customer = FullTInv.FieldByName(u"PSH_ADDB"_s).AsInteger();
        if (customer > 0)
            CustomerKey = customer;
    }
    int number = 0;
    for (; !FullTInv.Eof(); FullTInv.Next()) {
        ++number;
        Items.append({QString::number(number),
                      {zv::Trim(FullTInv.FieldByName(u"PSD_KEYIN"_s).AsString()),
                       zv::Trim(FullTInv.FieldByName(u"PSD_NAME"_s).AsString()),
                       shown(dsplQtyFmtStr, money(FullTInv, u"PSD_QTY"_s)),
                       shown(dsplUPrcFmtStr, money(FullTInv, u"PSD_U_PRC"_s)),
                       zv::Trim(FullTInv.FieldByName(u"PSD_DISC"_s).AsString()),
                       shown(dsplBahtFmtStr, money(FullTInv, u"PSD_VALUES"_s))}});
    }
    FullTInv.First();
    return true;
}

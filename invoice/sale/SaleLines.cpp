/*
 * Turns a sale's lines into the rows of a print dataset and a list of shown lines. BuildSaleLines
 * first loads the print structure from its file, reusing it when neither the file nor the dataset
 * has changed. It then takes the sale lines from a file or from a given dataset, checks that their
 * fields match the structure from FirstSaleField, and reads the sale totals from the first line.
 * Next it passes over the lines twice: once to work out each line's shown price, discount and net
 * and the normal and promotion sums, and once to append one print row per line carrying those
 * sums, followed by summary pairs and the charge in words. LoadPreparedLines instead lists a file
 * already in the printed-lines layout. Each public entry clears the state first and turns a
 * zv::Exception into false with its message.
 */
#include "invoice/sale/SaleLines.h"

#include "invoice/sale/PrepareData.h"

#include "platform/core/Exceptions.h"
#include "platform/core/FileRead.h"
#include "platform/core/SysUtils.h"
#include "share/ZDbPost.h"
#include "share/ZMoney.h"
#include "share/ZShData.h"

#include <QFile>
#include <QScopeGuard>
#include <ctime>
#include <vector>

using zv::Currency;
using zv::TClientDataSet;

namespace {

// Price tag of promotion prices.
const QString kPromotionTag = QStringLiteral("03");

Currency money(const TClientDataSet& ds, const QString& name) {
    return ds.FieldByName(name).AsCurrency();
}

// Adds the named fields of the current row. For example, PSH_CPN_PCNTV 5.00 and PSH_CPN_BAHTV
// 20.00 give a coupon of 25.00.
Currency sumOf(const TClientDataSet& ds, std::initializer_list<QString> names) {
    Currency sum;
    for (const QString& name : names)
        sum += money(ds, name);
    return sum;
}

// Drops any leading or trailing spaces the format produces, so shown amounts carry no padding.
QString shown(const QString& format, Currency value) {
    return zv::Trim(zv::Format(format, {value}));
}

// Shown amounts of one build: an amount shown again in the same format is made once.
class TShownAmounts {
public:
    // Entries match on the address of the format object and on the value, so text is reused only
    // for the same format variable with an equal amount. The search is linear over every distinct
    // amount shown so far in the build.
    QString operator()(const QString& format, Currency value) {
        for (const Entry& e : m_entries)
            if (e.format == &format && e.value == value)
                return e.text;
        m_entries.push_back({&format, value, shown(format, value)});
        return m_entries.back().text;
    }

private:
    struct Entry {
        const QString* format;
        Currency value;
        QString text;
    };
    std::vector<Entry> m_entries;
};

} // namespace

// DupRec copies by position: source field SourceStart goes to target field TargetStart, and so on.
// StructureMismatch is what makes those positions agree by name.
void TSaleLines::CopyFieldsByPosition(TClientDataSet& Source, TClientDataSet& Target,
                                      std::int32_t SourceStart, std::int32_t TargetStart) {
    TZuvelDbPost::DupRec(Source, Target, SourceStart, TargetStart);
}

// Example: a charge of 107.00 with no non-VAT part at rate 7 gives 10700 satang × 7 / 107 = 700
// satang, so the VAT is 7.00. A charge of 100.00 gives 654.2, which rounds to 654, so the VAT is
// 6.54. A remainder of at least half rounds the magnitude up, so −100.00 gives −6.54. The 128-bit
// products hold the raw values multiplied together before the division.
Currency TSaleLines::VatOf(Currency Charge, Currency NonVat, Currency Rate) {
    // In satang: (charge - non-VAT) x rate / (rate + 100), from the exact quotient, rounded once
    // half away from zero.
    const __int128 numerator = static_cast<__int128>((Charge - NonVat).raw()) * Rate.raw();
    const __int128 denominator = static_cast<__int128>((Rate + Currency::fromInt(100)).raw()) * 100;
    // A rate of −100 makes the denominator zero; the VAT is then 0 and no division takes place.
    if (denominator == 0)
        return Currency();
    const bool negative = (numerator < 0) != (denominator < 0);
    const __int128 n = numerator < 0 ? -numerator : numerator;
    const __int128 d = denominator < 0 ? -denominator : denominator;
    __int128 satang = n / d;
    if ((n % d) * 2 >= d)
        ++satang;
    // The satang quotient is multiplied by 100 back into the raw unit, so the VAT is always a
    // whole number of satang.
    return Currency::fromRaw(static_cast<std::int64_t>(negative ? -satang : satang) * 100);
}

// Resets everything that a build or a listing fills. A CustomerKey of −1 stands for no customer,
// since only keys above 0 are ever stored.
void TSaleLines::clear() {
    Items.clear();
    StoredFullInvNo.clear();
    PrintCount = 0;
    CustomerKey = -1;
    Totals = TSaleTotals();
    ThaiBaht.clear();
    Charge.clear();
    Cancelled = false;
}

// A separator row has no number, and its rule of 20 dashes sits in the last column, where amounts
// go.
void TSaleLines::AddSeparatorLine() {
    Items.append({QString(), {QString(), QString(), QString(), QString(), QString(), QString(20, u'-')}});
}

// The label goes in the name column, and the amount, in the baht format, goes in the last column.
void TSaleLines::AddSummaryLine(const QString& Label, Currency Amount) {
    Items.append(
        {QString(), {QString(), Label, QString(), QString(), QString(), shown(dsplBahtFmtStr, Amount)}});
}

// Reads only the current row; the caller places it on the first line, and the header columns are
// read from there. The tax invoice number and customer key are stored only when present, so after
// clear they stay empty and −1. Rounding is a difference: a before-rounding amount of 99.75 and a
// charge of 100.00 give 0.25. TotalDiscount is the coupon and bill parts together, which Coupon
// and Bill also hold separately.
void TSaleLines::readSale(TClientDataSet& lines, Currency vatRate) {
    const QString taxInv = lines.FieldByName(QStringLiteral("PSH_TAX_INV")).AsString();
    if (!taxInv.isEmpty())
        StoredFullInvNo = taxInv;
    PrintCount = lines.FieldByName(QStringLiteral("PSH_CNT_INV")).AsInteger();
    const std::int32_t customer = lines.FieldByName(QStringLiteral("PSH_ADDB")).AsInteger();
    if (customer > 0)
        CustomerKey = customer;

    TSaleTotals& t = Totals;
    t.BeforeMarketing = money(lines, QStringLiteral("PSH_B4_MKT"));
    t.Marketing = sumOf(lines, {QStringLiteral("PSH_D_REPACK"), QStringLiteral("PSH_D_QTYUPRC"),
                                QStringLiteral("PSH_D_QTYUDSC"), QStringLiteral("PSH_D_QTYUFREE"),
                                QStringLiteral("PSH_D_QFREE"), QStringLiteral("PSH_D_VFREE"),
                                QStringLiteral("PSH_D_QXCHG"), QStringLiteral("PSH_D_VXCHG")});
    t.BeforeTotalDiscount = money(lines, QStringLiteral("PSH_B4_TDSC"));
    t.TotalDiscount = sumOf(lines, {QStringLiteral("PSH_DSC_PCNTV"), QStringLiteral("PSH_DSC_BAHTV"),
                                    QStringLiteral("PSH_CPN_PCNTV"), QStringLiteral("PSH_CPN_BAHTV")});
    t.Coupon = sumOf(lines, {QStringLiteral("PSH_CPN_PCNTV"), QStringLiteral("PSH_CPN_BAHTV")});
    t.Bill = sumOf(lines, {QStringLiteral("PSH_DSC_PCNTV"), QStringLiteral("PSH_DSC_BAHTV")});
    t.BeforeMember = money(lines, QStringLiteral("PSH_B4_MEMBER"));
    t.Member = money(lines, QStringLiteral("PSH_DSC_MBV"));
    t.BeforeService = money(lines, QStringLiteral("PSH_B4_SERVICE"));
    t.Service = sumOf(lines, {QStringLiteral("PSH_SERV_CHG"), QStringLiteral("PSH_SERV_VAT")});
    t.BeforePayment = money(lines, QStringLiteral("PSH_B4_PAYMENT"));
    t.Fee = sumOf(lines, {QStringLiteral("PSH_CHG_RND"), QStringLiteral("PSH_PMT_RND")});
    t.BeforeRounding = money(lines, QStringLiteral("PSH_B4_CHARGE"));
    t.Charge = money(lines, QStringLiteral("PSH_CHARGE"));
    t.Rounding = t.Charge - t.BeforeRounding;
    t.Vat = VatOf(t.Charge, money(lines, QStringLiteral("PSH_N_NV")), vatRate);
}

// Loads the sale lines from SaleFile into a dataset held by this object. On an exception the
// partial items and totals are cleared again, so a failed build leaves the same empty state as a
// fresh start.
bool TSaleLines::BuildSaleLines(TClientDataSet& FullTInv, const QString& PrintFile, const QString& SaleFile,
                                std::int32_t FirstSaleField, Currency VatRate, std::int32_t DataFilter,
                                QString& ErrorText) {
    clear();
    ErrorText.clear();
    try {
        return buildSaleLines(FullTInv, PrintFile, SaleFile, nullptr, FirstSaleField, VatRate, DataFilter,
                              ErrorText);
    } catch (const zv::Exception& e) {
        clear();
        ErrorText = e.Message();
        return false;
    }
}

// Uses the caller's SaleLines dataset as it stands instead of loading a file. The build closes
// that dataset when it returns.
bool TSaleLines::BuildSaleLines(TClientDataSet& FullTInv, const QString& PrintFile, TClientDataSet& SaleLines,
                                std::int32_t FirstSaleField, Currency VatRate, std::int32_t DataFilter,
                                QString& ErrorText) {
    clear();
    ErrorText.clear();
    try {
        return buildSaleLines(FullTInv, PrintFile, QString(), &SaleLines, FirstSaleField, VatRate, DataFilter,
                              ErrorText);
    } catch (const zv::Exception& e) {
        clear();
        ErrorText = e.Message();
        return false;
    }
}

// An empty result means the lines fit. Example: 40 line fields starting at FirstSaleField 50 need
// 90 fields, so a structure of 80 fields gives the count message. Names are compared without
// regard to case, so PSD_QTY matches psd_qty.
QString TSaleLines::StructureMismatch(const TClientDataSet& FullTInv, const TClientDataSet& Lines,
                                      std::int32_t FirstSaleField) {
    const int lineFields = Lines.FieldCount();
    if (FirstSaleField < 0 || FirstSaleField + lineFields > FullTInv.FieldCount())
        return zv::Format(
            QStringLiteral("The print structure has %d fields; the sale lines need %d from field %d"),
            {FullTInv.FieldCount(), lineFields, FirstSaleField});
    for (int i = 0; i < lineFields; ++i) {
        const QString source = Lines.Fields()[i].FieldName();
        const QString target = FullTInv.Fields()[FirstSaleField + i].FieldName();
        if (source != target && source.compare(target, Qt::CaseInsensitive) != 0)
            return zv::Format(QStringLiteral("The print structure has %s where the sale lines have %s"),
                              {target, source});
    }
    return {};
}

bool TSaleLines::buildSaleLines(TClientDataSet& FullTInv, const QString& PrintFile, const QString& SaleFile,
                                TClientDataSet* SaleLines, std::int32_t FirstSaleField, Currency VatRate,
                                std::int32_t DataFilter, QString& ErrorText) {
    // The structure is loaded and emptied before anything else, so even a build that fails later
    // leaves the print dataset without rows.
    loadPrintStructure(FullTInv, PrintFile);
    // The held dataset is created only the first time a file build needs it, and later file builds
    // reuse it.
    if (!SaleLines && !m_saleLines)
        m_saleLines = std::make_unique<TClientDataSet>(QStringLiteral("cdsPosLines"));
    TClientDataSet& lines = SaleLines ? *SaleLines : *m_saleLines;
    // The guard closes the lines dataset on every return and on an exception, and this includes a
    // dataset passed in by the caller.
    const auto closeLines = qScopeGuard([&lines] { lines.Close(); });
    if (!SaleLines)
        lines.LoadFromFile(SaleFile);
    // A structure built for another sale-line kind would take every value one column off.
    ErrorText = StructureMismatch(FullTInv, lines, FirstSaleField);
    if (!ErrorText.isEmpty())
        return false;
    // A sale with no lines is treated as cancelled. Cancelled is set and the error text is the
    // cancelled-bill message, and no rows or items are added.
    if (lines.IsEmpty()) {
        Cancelled = true;
        ErrorText = QStringLiteral("บิลที่ต้องการถูกยกเลิกไปแล้ว");
        return false;
    }

    lines.First();
    readSale(lines, VatRate);
    const TSaleTotals& t = Totals;
    const Currency nonVat = money(lines, QStringLiteral("PSH_N_NV"));

    // The fields, found once for every row.
    zv::TField& keyedPriceField = lines.FieldByName(QStringLiteral("PSD_U_PRCK"));
    zv::TField& priceField = lines.FieldByName(QStringLiteral("PSD_U_PRC"));
    zv::TField& catField = lines.FieldByName(QStringLiteral("PSD_U_CAT"));
    zv::TField* const discountFields[] = {&lines.FieldByName(QStringLiteral("PSD_DSC_PCNTV")),
                                          &lines.FieldByName(QStringLiteral("PSD_CPN_PCNTV")),
                                          &lines.FieldByName(QStringLiteral("PSD_DSC_BAHTV")),
                                          &lines.FieldByName(QStringLiteral("PSD_CPN_BAHTV"))};
    zv::TField& aliasField = lines.FieldByName(QStringLiteral("GOODS_ALIAS"));
    zv::TField& skuNameField = lines.FieldByName(QStringLiteral("SKU_NAME"));
    zv::TField& amountField = lines.FieldByName(QStringLiteral("PSD_G_AMT"));
    zv::TField& codeField = lines.FieldByName(QStringLiteral("GOODS_CODE"));
    zv::TField& qtyField = lines.FieldByName(QStringLiteral("PSD_QTY"));
    zv::TField& tagField = lines.FieldByName(QStringLiteral("TAG_CODE"));
    zv::TField& showName = FullTInv.FieldByName(QStringLiteral("PSD_SHOW_SKUNAME"));
    // The computed amounts of a row: its own three, then those of the sale.
    const std::pair<zv::TField*, Currency> saleAmounts[] = {
        {&FullTInv.FieldByName(QStringLiteral("PSH_VAT_APX")), t.Vat},
        {&FullTInv.FieldByName(QStringLiteral("PSH_VAT_RATE")), VatRate},
        {&FullTInv.FieldByName(QStringLiteral("PSH_VAT_GOODS")), t.Charge - nonVat - t.Vat},
        {&FullTInv.FieldByName(QStringLiteral("PSH_VAT_SELL")), t.Charge - nonVat},
        {&FullTInv.FieldByName(QStringLiteral("PSH_GOODS")), t.Charge - t.Vat},
        {&FullTInv.FieldByName(QStringLiteral("PSH_COUPON_V")), t.Coupon},
        {&FullTInv.FieldByName(QStringLiteral("PSH_DISC_V")), t.Bill},
        {&FullTInv.FieldByName(QStringLiteral("PSH_CPN_DISC_V")), t.TotalDiscount}};
    zv::TField& showPrice = FullTInv.FieldByName(QStringLiteral("PSD_SHOW_UPRC"));
    zv::TField& showDiscount = FullTInv.FieldByName(QStringLiteral("PSD_SHOW_UDSC"));
    zv::TField& showNet = FullTInv.FieldByName(QStringLiteral("PSD_SHOW_UNET"));
    zv::TField& normalField = FullTInv.FieldByName(QStringLiteral("PSH_NORMAL"));
    zv::TField& promotionField = FullTInv.FieldByName(QStringLiteral("PSH_PROMOTION"));
    const TSellerFields sellerFields(FullTInv);

    // The shown amounts of every line first: the two sums go onto each row as it is appended,
    // so no row is edited again.
    struct LineAmounts {
        Currency unitPrice;
        Currency unitDiscount;
        Currency net;
        QString name;
    };
    // Holds one entry per line in line order, and the second pass reads them back in that same
    // order.
    std::vector<LineAmounts> amounts;
    amounts.reserve(static_cast<std::size_t>(lines.RecordCount()));
    TShownAmounts amountText;
    int number = 0;
    for (lines.First(); !lines.Eof(); lines.Next()) {
        ++number;
        LineAmounts a;
        const QString keyedPrice = keyedPriceField.AsString();
        // A keyed price overrides the list price, and text that does not parse gives 0. A line
        // with a keyed price never gets a unit discount.
        if (!keyedPrice.isEmpty()) {
            if (!zv::TryStrToCurr(keyedPrice, a.unitPrice))
                a.unitPrice = Currency();
        } else {
            a.unitPrice = priceField.AsCurrency();
            const std::int32_t cat = catField.AsInteger();
            // Only categories 1 to 3 add up the four per-line discount values. For example, 5.00 +
            // 0 + 2.00 + 0 gives a unit discount of 7.00, and an amount of 100.00 then gives a net
            // of 93.00.
            if (cat >= 1 && cat <= 3)
                for (zv::TField* f : discountFields)
                    a.unitDiscount += f->AsCurrency();
        }
        // When the alias is blank after trimming, the SKU name is used.
        a.name = aliasField.AsString();
        if (zv::Trim(a.name).isEmpty())
            a.name = skuNameField.AsString();
        a.net = amountField.AsCurrency() - a.unitDiscount;

        // Each entry holds a 1-based number, then the code, name, quantity, unit price, unit
        // discount and net.
        Items.append(
            {QString::number(number),
             {zv::Trim(codeField.AsString()), zv::Trim(a.name),
              amountText(dsplQtyFmtStr, qtyField.AsCurrency()), amountText(dsplUPrcFmtStr, a.unitPrice),
              amountText(dsplBahtFmtStr, a.unitDiscount), amountText(dsplBahtFmtStr, a.net)}});

        // Lines with the promotion price tag add their net to Promotion, and every other line adds
        // to Normal. Both sums are complete only once this pass ends.
        if (tagField.AsString() == kPromotionTag)
            Totals.Promotion += a.net;
        else
            Totals.Normal += a.net;
        amounts.push_back(std::move(a));
    }

    auto amount = amounts.cbegin();
    // Appends the rows in the same order as the first pass. The iterator check stops the pass if
    // the lines outnumber the computed entries.
    for (lines.First(); !lines.Eof() && amount != amounts.cend(); lines.Next(), ++amount) {
        FullTInv.Append();
        // The line fields are copied into their positions from FirstSaleField, and the shown and
        // sale fields are then set by name on top of them.
        CopyFieldsByPosition(lines, FullTInv, 0, FirstSaleField);
        showName.SetAsString(amount->name);
        showPrice.SetAsCurrency(amount->unitPrice);
        showDiscount.SetAsCurrency(amount->unitDiscount);
        showNet.SetAsCurrency(amount->net);
        for (const auto& [target, value] : saleAmounts)
            target->SetAsCurrency(value);
        // Normal and Promotion are the final sums, so every row carries the same totals.
        normalField.SetAsCurrency(Totals.Normal);
        promotionField.SetAsCurrency(Totals.Promotion);
        sellerFields.Set(*Company);
        FullTInv.Post();
    }

    struct Pair {
        const char16_t* before;
        const char16_t* amount;
        Currency beforeValue;
        Currency value;
    };
    // The marketing amount is kept only when DataFilter is 1. Otherwise it is zero, and the
    // marketing pair is skipped.
    const Pair pairs[] = {
        {u"ยอดก่อนลดการตลาด", u"ลดการตลาด", t.BeforeMarketing, DataFilter == 1 ? t.Marketing : Currency()},
        {u"ยอดก่อนลดรวม", u"ลดรวม", t.BeforeTotalDiscount, t.TotalDiscount},
        {u"ยอดก่อนลดสมาชิก", u"ลดสมาชิก", t.BeforeMember, t.Member},
        {u"ยอดก่อนค่าบริการ", u"ค่าบริการ", t.BeforeService, t.Service},
        {u"ยอดก่อนค่าธรรมเนียม", u"ค่าธรรมเนียม", t.BeforePayment, t.Fee},
        {u"ยอดก่อนปัดเศษ", u"ปัดเศษ", t.BeforeRounding, t.Rounding},
    };
    for (const Pair& p : pairs) {
        // A pair with a zero amount is skipped whole. For example, with no member discount,
        // neither the before-member subtotal nor the member line appears.
        if (p.value == Currency())
            continue;
        AddSeparatorLine();
        AddSummaryLine(QString::fromUtf16(p.before), p.beforeValue);
        AddSummaryLine(QString::fromUtf16(p.amount), p.value);
    }
    // A closing separator always follows, even when no pair was shown.
    AddSeparatorLine();

    // The charge is kept both in words and as shown baht text.
    ThaiBaht = TZuvelMoney::ThaiNote(t.Charge);
    Charge = shown(dsplBahtFmtStr, t.Charge);

    // Leaves the print dataset on its first row.
    FullTInv.First();
    return true;
}

// Every check must hold. Comparing field pointers as well as names, types and sizes rejects a
// dataset whose fields were recreated, even with the same definitions.
bool TSaleLines::printStructureKept(const TClientDataSet& FullTInv, const QString& PrintFile,
                                    const struct stat& now) const {
    const TLoadedPrint& kept = m_loadedPrint;
    if (kept.target != &FullTInv || kept.file != PrintFile || !zv::SameFile(kept.stamp, now) ||
        !FullTInv.Active() || FullTInv.State() != zv::dsBrowse || FullTInv.CanModify() != kept.canModify ||
        static_cast<std::size_t>(FullTInv.FieldCount()) != kept.fields.size())
        return false;
    for (std::size_t i = 0; i < kept.fields.size(); ++i) {
        const zv::TField& f = FullTInv.Field(static_cast<int>(i));
        const TLoadedField& k = kept.fields[i];
        if (&f != k.field || f.DataType() != k.type || f.Size() != k.size || f.FieldName() != k.name)
            return false;
    }
    return true;
}

void TSaleLines::loadPrintStructure(TClientDataSet& FullTInv, const QString& PrintFile) {
    const QByteArray path = QFile::encodeName(PrintFile);
    struct stat before {};
    // Only a regular file that stat can read gets a stamp. Any other path is loaded every time and
    // is never kept.
    const bool stamped = !path.isEmpty() && ::stat(path.constData(), &before) == 0 && S_ISREG(before.st_mode);
    if (stamped && printStructureKept(FullTInv, PrintFile, before)) {
        // For a kept structure only the rows are emptied, and the file is not read again.
        FullTInv.EmptyDataSet();
        return;
    }
    // Any earlier kept record is dropped before the reload, so a load that throws leaves nothing
    // kept.
    m_loadedPrint = TLoadedPrint();
    timespec readAt{};
    // The read time is taken before loading so that the file's times can be judged against it
    // afterwards.
    clock_gettime(CLOCK_REALTIME, &readAt);
    FullTInv.Close();
    FullTInv.LoadFromFile(PrintFile);
    FullTInv.EmptyDataSet();
    // Kept only when the file did not change while it was read and its times are settled.
    struct stat after {};
    if (!stamped || ::stat(path.constData(), &after) != 0 || !zv::SameFile(before, after) ||
        !zv::SettledStamp(after, readAt))
        return;
    // Records the dataset, the path, the stamp taken after reading and each field's pointer, name,
    // type and size, which printStructureKept checks next time.
    TLoadedPrint kept;
    kept.target = &FullTInv;
    kept.file = PrintFile;
    kept.stamp = after;
    kept.canModify = FullTInv.CanModify();
    kept.fields.reserve(static_cast<std::size_t>(FullTInv.FieldCount()));
    for (int i = 0; i < FullTInv.FieldCount(); ++i) {
        const zv::TField& f = FullTInv.Field(i);
        kept.fields.push_back({&f, f.FieldName(), f.DataType(), f.Size()});
    }
    m_loadedPrint = std::move(kept);
}

// The file must already hold rows in the printed-lines layout. Its rows are listed as they are,
// and Totals stay cleared.
bool TSaleLines::LoadPreparedLines(TClientDataSet& FullTInv, const QString& SaleFile, QString& ErrorText) {
    clear();
    ErrorText.clear();
    try {
        FullTInv.Close();
        FullTInv.LoadFromFile(SaleFile);
        listPreparedLines(FullTInv);
        return true;
    } catch (const zv::Exception& e) {
        clear();
        ErrorText = e.Message();
        return false;
    }
}

// Header values come from the first row, and the tax invoice number is kept only when it is not
// blank after trimming. Each row gives one entry, with the stored discount text shown as it is. An
// empty dataset gives no entries.
void TSaleLines::listPreparedLines(TClientDataSet& FullTInv) {
    FullTInv.First();
    if (!FullTInv.IsEmpty()) {
        const QString taxInv = FullTInv.FieldByName(QStringLiteral("PSH_TAX_INV")).AsString();
        if (!zv::Trim(taxInv).isEmpty())
            StoredFullInvNo = taxInv;
        PrintCount = FullTInv.FieldByName(QStringLiteral("PSH_CNT_INV")).AsInteger();
        const std::int32_t customer = FullTInv.FieldByName(QStringLiteral("PSH_ADDB")).AsInteger();
        if (customer > 0)
            CustomerKey = customer;
    }
    int number = 0;
    for (; !FullTInv.Eof(); FullTInv.Next()) {
        ++number;
        Items.append({QString::number(number),
                      {zv::Trim(FullTInv.FieldByName(QStringLiteral("PSD_KEYIN")).AsString()),
                       zv::Trim(FullTInv.FieldByName(QStringLiteral("PSD_NAME")).AsString()),
                       shown(dsplQtyFmtStr, money(FullTInv, QStringLiteral("PSD_QTY"))),
                       shown(dsplUPrcFmtStr, money(FullTInv, QStringLiteral("PSD_U_PRC"))),
                       zv::Trim(FullTInv.FieldByName(QStringLiteral("PSD_DISC")).AsString()),
                       shown(dsplBahtFmtStr, money(FullTInv, QStringLiteral("PSD_VALUES")))}});
    }
    FullTInv.First();
}

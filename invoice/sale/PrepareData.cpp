/*
 * Defines the printed-lines layout of the print dataset and fills its rows. CreateFields adds the
 * 44 customer, sale, line and payment fields of kFields, then the six seller fields, and then
 * creates the dataset. Each line is appended by BeginLine, which copies the header query's columns
 * named in kHeaderFields and the seller onto the new row before setting the line's own values;
 * AddLine then posts it. The member, salesman and travel lines take their codes and values from
 * that same header query, and the member and salesman lookups run further queries on FConnection.
 */
#include "invoice/sale/PrepareData.h"

#include "invoice/FInvCmpny.h"
#include "platform/core/SysUtils.h"
#include "share/ZDate.h"
#include "share/ZDbPost.h"

#include <type_traits>
#include <utility>

using zv::Currency;
using zv::Format;
using zv::TClientDataSet;
using zv::TSQLConnection;
using zv::TSQLQuery;

namespace {

// Buddhist-era offset of the member dates.
constexpr std::uint16_t kBuddhistEra = 543;

// One field definition. The size is used by the string fields and is 0 for the integer, currency,
// date and time fields.
struct FieldSpec {
    const char* name;
    zv::TFieldType type;
    int size;
};

// The 44 fields of the printed-lines layout in the order they are defined: customer address, sale
// header, line, VAT and payment fields.
const FieldSpec kFields[] = {
    {"ADDB_COMPANY", zv::ftString, 100},   {"ADDB_BRANCH", zv::ftString, 60},
    {"ADDB_TAX_ID", zv::ftString, 13},     {"ADDB_ADDB_1", zv::ftString, 60},
    {"ADDB_ADDB_2", zv::ftString, 60},     {"ADDB_ADDB_3", zv::ftString, 60},
    {"ADDB_PROVINCE", zv::ftString, 60},   {"ADDB_POST", zv::ftString, 5},
    {"ADDB_PHONE", zv::ftString, 60},      {"ADDB_FAX", zv::ftString, 30},
    {"ADDB_WEBSITE", zv::ftString, 60},    {"PSH_NO", zv::ftString, 16},
    {"PSH_TAX_INV", zv::ftString, 16},     {"PSH_CNT_INV", zv::ftInteger, 0},
    {"PSH_ADDB", zv::ftInteger, 0},        {"PSH_DATE", zv::ftDate, 0},
    {"PSH_STOP", zv::ftTime, 0},           {"PSH_CASHIER", zv::ftString, 15},
    {"PSD_TYPE", zv::ftInteger, 0},        {"PSD_KEYIN", zv::ftString, 24},
    {"PSD_NAME", zv::ftString, 40},        {"PSD_U_PRC", zv::ftCurrency, 0},
    {"PSD_QTY", zv::ftCurrency, 0},        {"PSD_DISC", zv::ftString, 20},
    {"PSD_VALUES", zv::ftCurrency, 0},     {"PSD_UTQ_NAME", zv::ftString, 30},
    {"PSD_UTQ_QTY", zv::ftCurrency, 0},    {"PSD_R_DATA", zv::ftString, 30},
    {"VAT_SYMBOL", zv::ftString, 1},       {"PSD_NET_AMT", zv::ftCurrency, 0},
    {"PSD_NET_VAT", zv::ftCurrency, 0},    {"PSD_NET_SELL", zv::ftCurrency, 0},
    {"PSP_PMT", zv::ftInteger, 0},         {"PSP_CAT", zv::ftInteger, 0},
    {"PSP_NAME", zv::ftString, 60},        {"PSP_CARD_NO", zv::ftString, 16},
    {"PSP_EXPIRE", zv::ftString, 10},      {"PSP_APPROV", zv::ftString, 20},
    {"PSP_BAHT", zv::ftCurrency, 0},       {"PSP_CHEQUE_OWNER", zv::ftString, 60},
    {"PSP_CHEQUE_INFO", zv::ftString, 60}, {"PSP_CHEQUE_NO", zv::ftString, 20},
    {"PSP_CHEQUE_DD", zv::ftDate, 0},      {"PSP_AR_CODE", zv::ftString, 12},
};

// The seller, after the fields of either layout.
const FieldSpec kSellerFields[] = {
    {"CMPNY_TCOMPANYNAME", zv::ftString, 100}, {"CMPNY_TADDRESS_1", zv::ftString, 100},
    {"CMPNY_TADDRESS_2", zv::ftString, 100},   {"CMPNY_TADDRESS_3", zv::ftString, 100},
    {"CMPNY_TAXID", zv::ftString, 20},         {"CMPNY_BRANCH", zv::ftString, 60},
};

// Header columns copied onto every row, by name in both.
const char* const kHeaderFields[] = {
    "ADDB_COMPANY",  "ADDB_BRANCH", "ADDB_TAX_ID", "ADDB_ADDB_1", "ADDB_ADDB_2",  "ADDB_ADDB_3",
    "ADDB_PROVINCE", "ADDB_POST",   "ADDB_PHONE",  "ADDB_FAX",    "ADDB_WEBSITE", "PSH_ADDB",
    "PSH_CNT_INV",   "PSH_NO",      "PSH_DATE",    "PSH_STOP",    "PSH_CASHIER",  "PSH_TAX_INV"};

// Every field name here is a plain ASCII literal, so the Latin-1 conversion keeps it unchanged.
QString L(const char* name) {
    return QString::fromLatin1(name);
}

// A value made only of spaces counts as empty, so such a member code, salesman code or travel
// value adds no line.
bool blank(const QString& s) {
    return zv::Trim(s).isEmpty();
}

} // namespace

// The seller defaults to InvCompanyValues, and callers may point Company at other values before
// lines are built. The connection starts null.
TPrepareData::TPrepareData(QObject* Owner) : Company(&InvCompanyValues), FOwner(Owner) {}

TPrepareData::~TPrepareData() = default;

// The seller fields follow the 44 layout fields, and CreateDataSet runs only after every
// definition has been added.
void TPrepareData::CreateFields(TClientDataSet& DataSet) {
    for (const FieldSpec& f : kFields)
        TZuvelDbPost::AddFieldDef(DataSet, L(f.name), f.type, f.size);
    AddSellerFieldDefs(DataSet);
    DataSet.CreateDataSet();
}

// Each of the 18 names must exist both as a column of the header query and as a field of the
// target. Values are copied by name, so the order of the query's columns does not matter. The
// seller is written last.
void TPrepareData::CopyHeader(const TSQLQuery& Header, TClientDataSet& Target) {
    for (const char* name : kHeaderFields)
        Target.FieldByName(L(name)).SetValue(Header.FieldByName(L(name)).Value());
    SetSellerFields(Target, *Company);
}

// Both print layouts use this function, so their seller fields come from the same six definitions.
void AddSellerFieldDefs(TClientDataSet& DataSet) {
    for (const FieldSpec& f : kSellerFields)
        TZuvelDbPost::AddFieldDef(DataSet, L(f.name), f.type, f.size);
}

void SetSellerFields(TClientDataSet& DataSet, const TCompanyInfo& Company) {
    TSellerFields(DataSet).Set(Company);
}

// Resolves the six fields by name once, in kSellerFields order, so the dataset's fields must
// already exist. The stored pointers then serve every later row. The static_assert keeps the
// pointer array and the table the same length.
TSellerFields::TSellerFields(TClientDataSet& DataSet) {
    static_assert(std::size(kSellerFields) == std::extent_v<decltype(m_fields)>);
    for (std::size_t i = 0; i < std::size(kSellerFields); ++i)
        m_fields[i] = &DataSet.FieldByName(L(kSellerFields[i].name));
}

// values lists the company members in kSellerFields order, so each index pairs a member with its
// field: the Thai company name with CMPNY_TCOMPANYNAME, and so on through the branch with
// CMPNY_BRANCH. The values are written to the current row.
void TSellerFields::Set(const TCompanyInfo& Company) const {
    const QString* const values[] = {&Company.ThaiCompanyName, &Company.ThaiAddress_1, &Company.ThaiAddress_2,
                                     &Company.ThaiAddress_3,   &Company.TaxID,         &Company.Branch};
    static_assert(std::size(values) == std::size(kSellerFields));
    for (std::size_t i = 0; i < std::size(values); ++i)
        m_fields[i]->SetAsString(*values[i]);
}

// Append comes first so that the header, seller and line values land on the new row. The keyed
// code and discount are emptied and the unit price and quantity set to zero, so a text line such
// as a member line carries no goods values.
void TPrepareData::BeginLine(const TSQLQuery& Header, TClientDataSet& Target, std::int32_t LineType,
                             const QString& Name, Currency Values) {
    Target.Append();
    CopyHeader(Header, Target);
    Target.FieldByName(QStringLiteral("PSD_TYPE")).SetAsInteger(LineType);
    Target.FieldByName(QStringLiteral("PSD_KEYIN")).SetAsString(QString());
    Target.FieldByName(QStringLiteral("PSD_NAME")).SetAsString(Name);
    Target.FieldByName(QStringLiteral("PSD_U_PRC")).SetAsCurrency(Currency());
    Target.FieldByName(QStringLiteral("PSD_QTY")).SetAsCurrency(Currency());
    Target.FieldByName(QStringLiteral("PSD_DISC")).SetAsString(QString());
    Target.FieldByName(QStringLiteral("PSD_VALUES")).SetAsCurrency(Values);
}

void TPrepareData::AddLine(const TSQLQuery& Header, TClientDataSet& Target, std::int32_t LineType,
                           const QString& Name, Currency Values) {
    BeginLine(Header, Target, LineType, Name, Values);
    Target.Post();
}

QStringList TPrepareData::MemberSQL(const TSQLConnection& Conn, const QString& MemberCode) {
    return {QStringLiteral("SELECT MT_NAME, MB_INTL, MB_NAME, MB_SURNME,"),
            QStringLiteral("MB_CODE, MB_CARD, MB_EXPIRE, MB_BIRTH, MB_SH_POINT, MB_SH_DATE"),
            QStringLiteral("FROM MEMBER"), QStringLiteral("JOIN MBTYPE ON MB_MT = MT_KEY"),
            Format(QStringLiteral("WHERE (MB_CODE = %s)"), {Conn.QuoteLiteral(MemberCode)})};
}

QStringList TPrepareData::SalesmanSQL(const TSQLConnection& Conn, const QString& SalesmanCode) {
    return {QStringLiteral("SELECT SLMN_NAME FROM SALESMAN"),
            Format(QStringLiteral("WHERE (SLMN_CODE = %s)"), {Conn.QuoteLiteral(SalesmanCode)})};
}

// Only the first row of the lookup is used, and each of the eight lines carries a zero amount. A
// blank code, or a code that no member has, adds no rows at all.
void TPrepareData::AddMemberLines(const TSQLQuery& Header, TClientDataSet& Target) {
    const QString code = Header.FieldByName(QStringLiteral("PSH_MBCODE")).AsString();
    if (blank(code))
        return;
    TSQLQuery q(FConnection);
    q.SQL = MemberSQL(*FConnection, code);
    q.Open();
    if (q.Eof())
        return;
    auto text = [&q](const char* field) {
        return q.FieldByName(L(field)).AsString();
    };
    // Expiry, birth and points dates all go through ShowDate with the same era offset, so the
    // three dates are shown alike.
    auto date = [&q](const char* field) {
        return ZuvelDate->ShowDate(q.FieldByName(L(field)).AsDateTime(), kBuddhistEra);
    };
    AddLine(Header, Target, 71, Format(QStringLiteral("ประเภทสมาชิก : %s"), {text("MT_NAME")}), Currency());
    AddLine(Header, Target, 72, Format(QStringLiteral("รหัสสมาชิก : %s"), {text("MB_CODE")}), Currency());
    AddLine(Header, Target, 73, Format(QStringLiteral("เลขบัตรสมาชิก : %s"), {text("MB_CARD")}), Currency());
    AddLine(
        Header, Target, 74,
        Format(QStringLiteral("ชื่อสมาชิก : %s%s %s"), {text("MB_INTL"), text("MB_NAME"), text("MB_SURNME")}),
        Currency());
    AddLine(Header, Target, 75, Format(QStringLiteral("บัตรหมดอายุ : %s"), {date("MB_EXPIRE")}), Currency());
    AddLine(Header, Target, 76, Format(QStringLiteral("วันเกิด : %s"), {date("MB_BIRTH")}), Currency());
    AddLine(Header, Target, 77,
            Format(QStringLiteral("แต้มสะสม : %8.0n"),
                   {q.FieldByName(QStringLiteral("MB_SH_POINT")).AsCurrency()}),
            Currency());
    AddLine(Header, Target, 78, Format(QStringLiteral("วันที่สะสม : %s"), {date("MB_SH_DATE")}), Currency());
}

void TPrepareData::AddSalesmanLine(const TSQLQuery& Header, TClientDataSet& Target) {
    const QString code = Header.FieldByName(QStringLiteral("PSH_SLMNCODE")).AsString();
    if (blank(code))
        return;
    TSQLQuery q(FConnection);
    q.SQL = SalesmanSQL(*FConnection, code);
    q.Open();
    if (q.Eof())
        return;
    AddLine(Header, Target, 81,
            Format(QStringLiteral("พนง.ขาย : %s"), {q.FieldByName(QStringLiteral("SLMN_NAME")).AsString()}),
            Currency());
}

void TPrepareData::AddTravelLines(const TSQLQuery& Header, TClientDataSet& Target) {
    struct Travel {
        std::int32_t type;
        const char* field;
        const char16_t* text;
    };
    static const Travel kTravel[] = {{91, "PSH_PASSPORT", u"พาสพอร์ต : %s"},
                                     {92, "PSH_FLIGHT", u"เที่ยวบิล : %s"},
                                     {93, "PSH_BOARDING", u"บัตรขึ้นเครื่อง : %s"}};
    for (const Travel& t : kTravel) {
        const QString value = Header.FieldByName(L(t.field)).AsString();
        if (!blank(value))
            AddLine(Header, Target, t.type, Format(QString::fromUtf16(t.text), {value}), Currency());
    }
}

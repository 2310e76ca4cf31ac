/*
 * Registers the invoice formula functions with the report engine: the amount in Thai or English
 * words, and a date or month with year shown in the Buddhist era. Each function returns a null
 * value for a null argument, and the date functions do the same for any argument that is not a
 * date.
 */
#include "invoice/report/ReportFunctions.h"

#include "platform/report/ReportFormula.h"
#include "share/ZDate.h"
#include "share/ZMoney.h"

using zv::report::TRptValue;

namespace {

// The Buddhist era runs 543 years ahead of the Common Era: 2024 shows as 2567.
constexpr std::uint16_t kBuddhistOffset = 543;

TRptValue dateText(const TRptValue& v, const std::function<QString(zv::TDateTime)>& show) {
    // A number, text or null argument gives the null value rather than an error.
    if (v.kind != TRptValue::Kind::Date)
        return {};
    return TRptValue::fromText(show(v.date));
}

} // namespace

void RegisterInvoiceReportFunctions() {
    using zv::report::RegisterReportFunction;
    RegisterReportFunction(QStringLiteral("ThaiBahtText"), 1, 1, [](const QList<TRptValue>& a) {
        // The argument is converted to a number before it is written in words.
        return a.at(0).isNull() ? TRptValue() : TRptValue::fromText(ZuvelMoney->ThaiNote(a.at(0).toNumber()));
    });
    RegisterReportFunction(QStringLiteral("EngBahtText"), 1, 1, [](const QList<TRptValue>& a) {
        return a.at(0).isNull() ? TRptValue() : TRptValue::fromText(ZuvelMoney->EngNote(a.at(0).toNumber()));
    });
    RegisterReportFunction(QStringLiteral("ThaiDate"), 1, 1, [](const QList<TRptValue>& a) {
        return dateText(a.at(0), [](zv::TDateTime d) { return ZuvelDate->ShowDate(d, kBuddhistOffset); });
    });
    RegisterReportFunction(QStringLiteral("ThaiMonthYear"), 1, 1, [](const QList<TRptValue>& a) {
        return dateText(a.at(0),
                        [](zv::TDateTime d) { return ZuvelDate->ShowFullMonthYear(d, kBuddhistOffset, 0); });
    });
}

// The text handlers of date, date-time, time and year fields: any typed text is taken or
// refused with the handlers' error, and a value taken is shown again.
#include "FuzzSupport.h"
#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/dataset/ClientDataSet.h"
#include "share/ZShData.h"
#include "share/ZdbDate.h"

#include <memory>

namespace {

// The data set is built on the first call and never freed, so every input reuses the same record
// and field handlers.
zv::TClientDataSet& dataSet() {
    static zv::TClientDataSet* ds = [] {
        // The clock is fixed before any handler is set up, so text that depends on the current
        // date or time gives the same result on every run.
        zv::setClock(
            std::make_shared<zv::FixedClock>(zv::EncodeDate(2025, 6, 15) + zv::EncodeTime(9, 30, 0, 0)));
        auto* d = new zv::TClientDataSet;
        d->FieldDefs().Add(QStringLiteral("D"), zv::ftDate);
        d->FieldDefs().Add(QStringLiteral("DN"), zv::ftDate);
        d->FieldDefs().Add(QStringLiteral("DT"), zv::ftDateTime);
        d->FieldDefs().Add(QStringLiteral("T"), zv::ftTime);
        d->FieldDefs().Add(QStringLiteral("TNN"), zv::ftTime);
        d->FieldDefs().Add(QStringLiteral("Y"), zv::ftInteger);
        d->FieldDefs().Add(QStringLiteral("YS"), zv::ftString, 4);
        d->CreateDataSet();
        TZuvelDbDate::SetDateField(*d, QStringLiteral("D"));
        TZuvelDbDate::SetDateNullField(*d, QStringLiteral("DN"));
        TZuvelDbDate::SetDateTimeField(*d, QStringLiteral("DT"));
        TZuvelDbDate::SetTimeField(*d, QStringLiteral("T"));
        TZuvelDbDate::SetTimeNotNullField(*d, QStringLiteral("TNN"));
        TZuvelDbDate::SetYearField(*d, QStringLiteral("Y"));
        // YS is a 4-character string, so the year handler is run over text storage as well as over
        // the integer field Y.
        TZuvelDbDate::SetYearField(*d, QStringLiteral("YS"));
        // The appended record gives SetText a row to write into.
        d->Append();
        return d;
    }();
    return *ds;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zvfuzz::Input in(data, size);
    zv::TClientDataSet& ds = dataSet();
    // The first byte picks the field modulo the field count, which is 7: byte 9 gives 9 % 7 = 2,
    // field DT.
    const auto which = in.take<std::uint8_t>();
    // YearBase is a global value, so it is set again for every input and the previous input's base
    // does not carry over.
    YearBase = (in.take<std::uint8_t>() & 1) ? 543 : 0;
    const QString text = in.restText().left(40);
    zv::TField& field = ds.Field(which % ds.FieldCount());
    // Clearing the field first means a value from the previous input never stays in place.
    field.Clear();
    try {
        field.SetText(text);
    } catch (const zv::Exception&) {
        // A refusal raised as zv::Exception counts as a correct outcome.
        return 0;
    }
    // A value the handler took can be shown.
    field.DisplayText();
    // Y and YS hold years rather than date-times, so they skip the date-time check.
    if (!field.IsNull() && field.DataType() != zv::ftInteger && field.DataType() != zv::ftString)
        FUZZ_CHECK(zv::IsValidDateTime(field.AsDateTime()));
    return 0;
}

// Formulas of print forms: parsing and evaluation must end with a value or an error code, or
// with the conversion error of a ROUND whose mode is no whole number.
#include "invoice/textprint/FPARSER.h"
#include "platform/core/Cp874.h"
#include "platform/core/Exceptions.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/sql/FieldType.h"

#include <cstdint>
#include <cstdlib>

namespace {

zv::TClientDataSet& Data() {
    static zv::TClientDataSet* ds = [] {
        auto* d = new zv::TClientDataSet();
        d->AddField(QStringLiteral("QTY"), zv::ftCurrency);
        d->AddField(QStringLiteral("PRICE"), zv::ftFloat);
        d->AddField(QStringLiteral("N"), zv::ftInteger);
        d->AddField(QStringLiteral("NAME"), zv::ftString, 20);
        d->CreateDataSet();
        d->AppendRecord({zv::Currency::fromInt(3), 2.5, -7, QStringLiteral("x")});
        return d;
    }();
    return *ds;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString formula =
        zv::cp874::decodeAuto(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    TZuvelFParser f;
    f.DataSet = &Data();
    f.SetFormula(formula);
    try {
        const bool ok = f.Calculate();
        if (ok != (f.ErrorCode() == 0))
            std::abort();
        if (!ok && f.ErrorMessage().isEmpty())
            std::abort();
    } catch (const zv::EConvertError&) {
        // ROUND with a mode that is no whole number: only a formula that calls ROUND raises.
        if (!formula.contains(QLatin1String("ROUND"), Qt::CaseInsensitive))
            std::abort();
    }

    // The plain parser with references and quoted texts allowed.
    TZuvelParser p;
    const QStringList names{QStringLiteral("ROUND"), QStringLiteral("IF"), QStringLiteral("ABS")};
    const QList<int> counts{2, 4, 1};
    p.Parse(formula, names, counts, 2);
    p.Evaluate(names, counts, 2);
    return 0;
}

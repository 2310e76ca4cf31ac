// Report files from outside: read, and when they read, laid out over a few rows.

#include "platform/report/ReportDef.h"
#include "platform/report/ReportLayout.h"

#include <cstddef>
#include <cstdint>

using namespace zv::report;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Only EReportError is caught, so any other exception from parsing or layout escapes and the
    // fuzzer reports it.
    try {
        const auto def = ParseReport(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)),
                                     QStringLiteral("fuzz.json"));
        // Three rows with one value per field, chosen by the field's kind: non-ASCII text with the
        // row number, numbers 0, 7 and 14, dates 45000 to 45002, and true, false, true.
        TReportData rows;
        for (int r = 0; r < 3; ++r) {
            std::vector<TRptValue> row;
            for (const TReportField& f : def->fields) {
                switch (f.kind) {
                case TFieldKind::String:
                    row.push_back(TRptValue::fromText(QStringLiteral("ผู้ใหญ่ %1").arg(r)));
                    break;
                case TFieldKind::Number:
                    row.push_back(TRptValue::number(zv::Currency::fromInt(r * 7)));
                    break;
                case TFieldKind::Date:
                    row.push_back(TRptValue::fromDate(45000 + r));
                    break;
                case TFieldKind::Boolean:
                    row.push_back(TRptValue::boolean(r % 2 == 0));
                    break;
                }
            }
            rows.addRow(std::move(row));
        }
        QStringList params;
        // One parameter value per declared parameter: p0, p1 and so on.
        for (size_t i = 0; i < def->parameters.size(); ++i)
            params << QStringLiteral("p%1").arg(i);
        rows.setParameters(params);
        // Laid out with the report's own page size and orientation; plainText only exercises
        // rendering, and its text is dropped.
        const TPageModel model = LayoutReport(*def, rows, def->pageSize, def->orientation);
        (void)model.plainText();
    } catch (const EReportError&) {
    }
    return 0;
}

// Values past the range of money and of dates in report formulas: every operation on amounts is
// checked, so an overflow prints nothing rather than a wrapped figure, and a date out of range is
// the engine's own error naming the report file and the item.

#include "platform/core/DateTime.h"
#include "platform/report/ReportLayout.h"

#include <gtest/gtest.h>

using namespace zv::report;

namespace {

// Like the formula tests' helper, but also names the text that failed to parse.
TRptValue num(const char* text) {
    zv::Currency c;
    EXPECT_TRUE(zv::Currency::tryParse(QString::fromLatin1(text), c)) << text;
    return TRptValue::number(c);
}

// Two rows whose BIG values overflow only when added up.
TReportData bigRows() {
    TReportData data;
    // The largest whole amount the edge cases below allow. Adding row 1's 1 gives 922337203685478,
    // past the largest amount 922337203685477.5807.
    data.addRow({num("922337203685477"), TRptValue::fromDate(zv::EncodeDate(2024, 3, 5))});
    data.addRow({num("1"), TRptValue::fromDate(zv::EncodeDate(2024, 3, 6))});
    return data;
}

// The group spans every row, so GroupSum here equals Sum. Page fields are left unset, and row 0 is
// evaluated.
QString evalText(const QString& text, const TReportData& data) {
    TFormulaScope scope;
    scope.fields = {QStringLiteral("BIG"), QStringLiteral("D")};
    TFormula f;
    TFormulaError error;
    EXPECT_TRUE(f.compile(text, scope, error)) << text.toStdString() << ": " << error.message.toStdString();
    TFormulaContext cx;
    cx.data = &data;
    cx.row = 0;
    cx.groupFirst = 0;
    cx.groupLast = data.rowCount() - 1;
    return FormatValue(f.evaluate(cx), QString());
}

TEST(ReportRange, AmountsPastTheRangePrintNothing) {
    struct Case {
        const char* formula;
        const char* expected;
    };
    // The cases show the range runs from -922337203685477.5808 to 922337203685477.5807. Evaluation
    // goes left to right, so {BIG} + 1 - 2 overflows at the intermediate step although the end
    // result would fit. An overflowed result stays empty through further arithmetic.
    // Round(922337203685477.58, 1) rounds up to .6 and so passes the largest amount.
    const Case cases[] = {
        // Overflow in every operation on amounts: nothing.
        {"922337203685477 + 922337203685477", ""},
        {"-922337203685477 - 922337203685477", ""},
        {"922337203685477 - -922337203685477", ""},
        {"-(-922337203685477.5807 - 0.0001)", ""}, // the negation of the smallest amount
        {"Sum({BIG})", ""},
        {"GroupSum({BIG})", ""},
        {"Round(922337203685477.58, 1)", ""},
        {"Round(-922337203685477.58, 1)", ""},
        {"Round(922337203685477.5, 0)", ""},
        {"Text(922337203685477 + 922337203685477, '#,##0.00')", ""},
        {"922337203685477 * 10", ""},
        // Right at the edges the figures are exact.
        {"922337203685477 + 0.5807", "922337203685477.5807"},
        {"-922337203685477 - 0.5807 - 0.0001", "-922337203685477.5808"},
        {"-(-922337203685477.5807)", "922337203685477.5807"},
        {"Round(922337203685477.4, 0)", "922337203685477"},
        {"Round(-922337203685477.58, 4)", "-922337203685477.58"},
        {"Sum({BIG}) - 1", ""},
        {"{BIG} - 2 + 1", "922337203685476"},
        {"{BIG} + 1 - 2", ""},
        {"Round(2.345, 2)", "2.35"},
        {"Round(-2.5)", "-3"},
    };
    const TReportData data = bigRows();
    for (const Case& c : cases)
        EXPECT_EQ(evalText(QString::fromUtf8(c.formula), data), QString::fromUtf8(c.expected)) << c.formula;
}

TEST(ReportRange, DatesInRangeMoveByDays) {
    const TReportData data = bigRows();
    // {D} is row 0's date, 5 March. Adding 30 days gives 4 April. A date minus a date is a number
    // of days.
    EXPECT_EQ(evalText(QStringLiteral("{D} + 30"), data), QStringLiteral("04/04/2024"));
    EXPECT_EQ(evalText(QStringLiteral("{D} - 1"), data), QStringLiteral("04/03/2024"));
    EXPECT_EQ(evalText(QStringLiteral("{D} - {D}"), data), QStringLiteral("0"));
}

TEST(ReportRange, ADateOutOfRangeIsAnErrorOfTheFormula) {
    const TReportData data = bigRows();
    // Unlike an amount overflow, an out-of-range date throws EFormulaValue, even inside Text or
    // inside a comparison in If.
    for (const char* formula : {"{D} - 3000000", "{D} + 3000000", "{D} + 922337203685477",
                                "Text({D} - 3000000, 'dd/mm/yyyy')", "If({D} - 3000000 > {D}, 1, 2)"}) {
        SCOPED_TRACE(formula);
        EXPECT_THROW(evalText(QString::fromUtf8(formula), data), EFormulaValue);
    }
}

// The detail's first item is the BIG field, so the item given here is items[1] in error places. No
// margins are given.
QByteArray report(const QString& detailItem) {
    return QStringLiteral(R"~({
      "page": {"size": {"width": 100, "height": 100}},
      "table": {"fields": [{"name": "BIG", "type": "number"}, {"name": "D", "type": "date"}]},
      "bands": {
        "pageHeader": {"height": 10, "items": [{"type": "text", "text": "HEADER"}]},
        "detail": {"height": 10, "items": [{"type": "field", "field": "BIG", "width": 40, "height": 10},
                                            %1]}
      }
    })~")
        .arg(detailItem)
        .toUtf8();
}

TEST(ReportRange, ADateOutOfRangeNamesTheReportAndTheItem) {
    struct Case {
        const char* item;
        const char* place;
    };
    // The place is the file name, the JSON path of the item, the item's quoted name when it has
    // one, then ": ". A suppress formula is placed under its item the same way.
    const Case cases[] = {
        {R"~({"type": "formula", "name": "due", "formula": "{D} - 3000000", "format": "dd/mm/yyyy"})~",
         "due.json: bands.detail.items[1] (\"due\"): "},
        {R"~({"type": "formula", "formula": "{D} - 3000000"})~", "due.json: bands.detail.items[1]: "},
        {R"~({"type": "text", "text": "x", "suppress": "{D} + 3000000 > {D}"})~",
         "due.json: bands.detail.items[1]: "},
        // Decided once the page count is known.
        {R"~({"type": "formula", "formula": "{D} - 3000000 * PageCount()"})~",
         "due.json: bands.detail.items[1]: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        const auto def = ParseReport(report(QString::fromUtf8(c.item)), QStringLiteral("due.json"));
        try {
            // The formula error surfaces from LayoutReport as EReportError, with the place put
            // before the range message.
            LayoutReport(*def, bigRows(), def->pageSize, def->orientation);
            ADD_FAILURE() << "no error";
        } catch (const EReportError& e) {
            EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(c.place))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("out of range"))) << e.Message().toStdString();
        }
    }
}

TEST(ReportRange, AnOverflowingItemPrintsNothingAndTheRestPrints) {
    // Row 0 gives 922337203685477 + 922337203685476, which overflows and prints nothing. Row 1
    // gives 1 + 922337203685476 = 922337203685477, formatted with separators.
    const auto def = ParseReport(
        report(QStringLiteral(R"~({"type": "formula", "name": "sum", "x": 40, "width": 40, "height": 10,
                                  "formula": "{BIG} + 922337203685476", "format": "#,##0.00"})~")),
        QStringLiteral("sum.json"));
    const TPageModel model = LayoutReport(*def, bigRows(), def->pageSize, def->orientation);
    ASSERT_EQ(model.pages.size(), 1u);
    QStringList sums;
    for (const TPageItem& item : model.pages[0].items)
        if (item.name == QStringLiteral("sum"))
            sums << item.text;
    EXPECT_EQ(sums, (QStringList{QString(), QStringLiteral("922,337,203,685,477.00")}));
    // The BIG field of row 0 on the same row still prints, unformatted.
    EXPECT_TRUE(model.pageTexts(0).contains(QStringLiteral("922337203685477")));
}

} // namespace

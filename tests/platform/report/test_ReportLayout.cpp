// Layout into pages: the page header on every page, details flowing over pages, the report
// footer on the last page only (at the bottom when asked), groups with their sums, suppressed
// bands and items, page numbers with the page count.

#include "QtPrint.h"
#include "platform/report/ReportLayout.h"

#include <gtest/gtest.h>

using namespace zv::report;

namespace {

// A 100 x 100 mm page, margins 10: 60 mm between the page header and the page footer, six
// detail rows of 10 mm per page.
QByteArray smallReport(bool footerAtBottom) {
    // The report header has height 0, so the page header stays at top 10 on page 1 too. The qty
    // item is suppressed on rows where QTY is 0. %1 becomes the JSON literal true or false for the
    // footer's atBottom. The page footer sits at 100 - 10 - 10 = 80.
    return QStringLiteral(R"~({
      "page": {"size": {"width": 100, "height": 100}, "margins": {"left": 10, "top": 10, "right": 10, "bottom": 10}},
      "table": {"fields": [{"name": "NAME"}, {"name": "QTY", "type": "number"}]},
      "bands": {
        "reportHeader": {"height": 0, "items": [{"type": "text", "text": "first page only", "name": "rh"}]},
        "pageHeader": {"height": 10, "items": [{"type": "text", "text": "HEADER", "name": "ph"}]},
        "detail": {"height": 10, "items": [{"type": "field", "field": "NAME", "name": "name", "height": 10},
                                            {"type": "field", "field": "QTY", "name": "qty", "x": 40, "height": 10,
                                             "suppress": "{QTY} = 0"}]},
        "pageFooter": {"height": 10, "items": [{"type": "formula", "name": "pf",
                                                "formula": "'page ' & PageNumber() & ' of ' & PageCount()"}]},
        "reportFooter": {"height": 15, "atBottom": %1, "items": [{"type": "formula", "formula": "Sum({QTY})", "name": "total"}]}
      }
    })~")
        .arg(footerAtBottom ? QStringLiteral("true") : QStringLiteral("false"))
        .toUtf8();
}

// Row i has NAME "line i" and QTY i % 5, so every fifth row has quantity 0. Five rows sum to 1 + 2
// + 3 + 4 + 0 = 10, and seven rows to 13.
TReportData rows(int count) {
    TReportData data;
    for (int i = 1; i <= count; ++i)
        data.addRow({TRptValue::fromText(QStringLiteral("line %1").arg(i)),
                     TRptValue::number(zv::Currency::fromInt(i % 5))});
    return data;
}

// Items of one page with the given name, in the page's own item order. The page index is used
// directly as a vector index.
std::vector<const TPageItem*> named(const TPageModel& model, int page, const QString& name) {
    std::vector<const TPageItem*> out;
    for (const TPageItem& item : model.pages[size_t(page)].items)
        if (item.name == name)
            out.push_back(&item);
    return out;
}

TEST(ReportLayout, DetailsFlowOverPagesAndTotalsEndTheLastPage) {
    struct Case {
        int rows;
        bool atBottom;
        int pages;
        double footerY; // top of the report footer on the last page
        int detailsOnLast;
    };
    // Each page holds 6 details between 20 and 80. With 14 rows, 2 rows remain on page 3 and end
    // at 40, so the footer starts there, or at 80 - 15 = 65 when atBottom. With 12 rows, page 2
    // ends full at 80, so the 15 mm footer moves alone to page 3. With 6 rows, the footer opens
    // page 2 right under the header, at 20.
    const Case cases[] = {
        {14, true, 3, 65, 2},                       // room left on page 3: the totals go to its bottom
        {14, false, 3, 40, 2},                      // right after the last detail
        {12, true, 3, 65, 0},                       // page 2 full: the totals alone on page 3
        {6, false, 2, 20, 0},  {0, true, 1, 65, 0}, // no rows: one page with headers and totals
        {1, true, 1, 65, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, at bottom " << c.atBottom);
        const auto def = ParseReport(smallReport(c.atBottom), QStringLiteral("small.json"));
        const TPageModel model = LayoutReport(*def, rows(c.rows), def->pageSize, def->orientation);
        ASSERT_EQ(int(model.pages.size()), c.pages);
        int details = 0;
        for (int p = 0; p < c.pages; ++p) {
            ASSERT_EQ(named(model, p, QStringLiteral("ph")).size(), 1u) << "page header on page " << p + 1;
            EXPECT_EQ(named(model, p, QStringLiteral("ph"))[0]->rect.top(), 10);
            // Only the first page carries the report header item.
            EXPECT_EQ(named(model, p, QStringLiteral("rh")).size(), p == 0 ? 1u : 0u);
            const auto pf = named(model, p, QStringLiteral("pf"));
            ASSERT_EQ(pf.size(), 1u);
            // Every page footer already knows the final page count, e.g. "page 1 of 3".
            EXPECT_EQ(pf[0]->text, QStringLiteral("page %1 of %2").arg(p + 1).arg(c.pages));
            EXPECT_EQ(pf[0]->rect.top(), 80);
            EXPECT_EQ(named(model, p, QStringLiteral("total")).size(), p == c.pages - 1 ? 1u : 0u);
            const auto names = named(model, p, QStringLiteral("name"));
            for (const TPageItem* item : names)
                EXPECT_EQ(item->text, QStringLiteral("line %1").arg(++details));
            // 60 mm between header and footer over 10 mm rows leaves at most 6 details per page.
            EXPECT_LE(names.size(), 6u);
            for (const TPageItem* item : names)
                EXPECT_LE(item->rect.bottom(), 80) << "no detail runs into the page footer";
            if (p == c.pages - 1) {
                EXPECT_EQ(int(names.size()), c.detailsOnLast);
            }
        }
        EXPECT_EQ(details, c.rows);
        const auto total = named(model, c.pages - 1, QStringLiteral("total"));
        ASSERT_EQ(total.size(), 1u);
        EXPECT_EQ(total[0]->rect.top(), c.footerY);
    }
}

TEST(ReportLayout, SuppressedItemsAreLeftOut) {
    const auto def = ParseReport(smallReport(true), QStringLiteral("small.json"));
    // Five rows fit on one page. Row 5 has QTY 0, so its qty item is dropped, but the row still
    // counts in Sum: 1 + 2 + 3 + 4 + 0 = 10.
    const TPageModel model = LayoutReport(*def, rows(5), def->pageSize, def->orientation);
    QStringList qty;
    for (const TPageItem* item : named(model, 0, QStringLiteral("qty")))
        qty << item->text;
    EXPECT_EQ(qty, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                QStringLiteral("4")}))
        << "the row of quantity 0 is suppressed";
    const auto total = named(model, int(model.pages.size()) - 1, QStringLiteral("total"));
    ASSERT_EQ(total.size(), 1u);
    EXPECT_EQ(total[0]->text, QStringLiteral("10"));
}

TEST(ReportLayout, GroupsWithTheirSums) {
    // No page is given, so the default page size is used. The group footer is suppressed for a
    // group of one row, so kind b gets no footer line.
    const QByteArray json = R"~({
      "table": {"fields": [{"name": "KIND"}, {"name": "QTY", "type": "number"}]},
      "groups": [{"field": "KIND",
                  "header": {"height": 5, "items": [{"type": "formula", "formula": "'kind ' & {KIND}"}]},
                  "footer": {"height": 5, "suppress": "GroupCount() = 1",
                             "items": [{"type": "formula", "formula": "GroupCount() & ' lines, ' & GroupSum({QTY})"}]}}],
      "bands": {
        "detail": {"height": 5, "items": [{"type": "field", "field": "QTY"}]},
        "reportFooter": {"height": 5, "items": [{"type": "formula", "formula": "'all ' & Sum({QTY})"}]}
      }
    })~";
    const auto def = ParseReport(json, QStringLiteral("groups.json"));
    TReportData data;
    const std::pair<const char*, int> input[] = {{"a", 1}, {"a", 2}, {"b", 3}, {"c", 4}, {"c", 5}, {"c", 6}};
    for (const auto& [kind, qty] : input)
        data.addRow(
            {TRptValue::fromText(QString::fromLatin1(kind)), TRptValue::number(zv::Currency::fromInt(qty))});
    const TPageModel model = LayoutReport(*def, data, def->pageSize, def->orientation);
    ASSERT_EQ(model.pages.size(), 1u);
    // Expected order: each group header, its details, then its footer. Kind a sums 1 + 2 = 3, kind
    // c sums 4 + 5 + 6 = 15, and the report footer sums all 21.
    EXPECT_EQ(model.pageTexts(0),
              (QStringList{QStringLiteral("kind a"), QStringLiteral("1"), QStringLiteral("2"),
                           QStringLiteral("2 lines, 3"), QStringLiteral("kind b"), QStringLiteral("3"),
                           QStringLiteral("kind c"), QStringLiteral("4"), QStringLiteral("5"),
                           QStringLiteral("6"), QStringLiteral("3 lines, 15"), QStringLiteral("all 21")}));
}

TEST(ReportLayout, PlainTextJoinsRowsAndSeparatesPages) {
    const auto def = ParseReport(smallReport(true), QStringLiteral("small.json"));
    const TPageModel model = LayoutReport(*def, rows(7), def->pageSize, def->orientation);
    // plainText ends each page with a form feed. Items on one line are joined by two spaces, and
    // each line ends with a newline. The report header and the page header therefore share the
    // first line.
    const QStringList pages = model.plainText().split(u'\f');
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].startsWith(QStringLiteral("first page only  HEADER\nline 1  1\n")))
        << pages[0].toStdString();
    // The last page ends with row 7 (QTY 7 % 5 = 2), then the total 13, then the page footer.
    EXPECT_TRUE(pages[1].endsWith(QStringLiteral("line 7  2\n13\npage 2 of 2\n"))) << pages[1].toStdString();
}

TEST(ReportLayout, OrientationTurnsThePaper) {
    const auto def = ParseReport(smallReport(true), QStringLiteral("small.json"));
    // The page size passed here replaces the 100 x 100 page of the JSON.
    const TPageModel portrait = LayoutReport(*def, rows(1), QPageSize(QPageSize::A4), QPageLayout::Portrait);
    const TPageModel landscape =
        LayoutReport(*def, rows(1), QPageSize(QPageSize::A4), QPageLayout::Landscape);
    EXPECT_EQ(portrait.paper().toSize(), QSize(210, 297));
    EXPECT_EQ(landscape.paper().toSize(), QSize(297, 210));
    // The footer top is the paper height minus the 10 mm margin and the 10 mm footer: 297 - 20
    // portrait, 210 - 20 landscape.
    EXPECT_EQ(named(portrait, 0, QStringLiteral("pf"))[0]->rect.top(), 297 - 20);
    EXPECT_EQ(named(landscape, 0, QStringLiteral("pf"))[0]->rect.top(), 210 - 20);
}

} // namespace

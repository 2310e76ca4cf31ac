/*
 * Turns a report definition and its table into pages of positioned items, and reads those pages
 * back as text. TReportData copies every record of a dataset into values, converted by the kinds
 * the definition declares. TLayouter then walks the rows once, closing and opening group bands at
 * each break and flowing bands down the page, starting a new page when one no longer fits. Items
 * whose formula or suppress condition reads PageCount() are recorded during the walk and settled
 * after the last page, when the count is known. The text readers sort items into rows by their
 * vertical centre, so output can be compared without painting.
 */
#include "platform/report/ReportLayout.h"

#include "platform/core/SysUtils.h"
#include "platform/dataset/ClientDataSet.h"

#include <algorithm>
#include <type_traits>

namespace zv::report {

// ---- page model

QSizeF TPageModel::paper() const {
    // Portrait keeps the size as defined; landscape swaps the sides, so A4 at 210 by 297 becomes
    // 297 by 210.
    QSizeF size = pageSize.size(QPageSize::Millimeter);
    if (orientation == QPageLayout::Landscape)
        size.transpose();
    return size;
}

namespace {

// Text items in reading order, grouped into rows of nearly the same height on the page.
std::vector<std::vector<const TPageItem*>> textRows(const TReportPage& page) {
    // Only text items that hold text take part; lines, boxes, images and empty texts are left out.
    std::vector<const TPageItem*> items;
    for (const TPageItem& item : page.items)
        if (item.kind == TPageItemKind::Text && !item.text.isEmpty())
            items.push_back(&item);
    // Stable, so items with equal centres keep their order within the page.
    std::stable_sort(items.begin(), items.end(), [](const TPageItem* a, const TPageItem* b) {
        return a->rect.center().y() < b->rect.center().y();
    });
    std::vector<std::vector<const TPageItem*>> rows;
    double rowY = -1e9;
    for (const TPageItem* item : items) {
        // A row is measured from its first item's centre. Centres 10.0, 10.8 and 11.2 put the
        // first two in one row (0.8 apart) and start a new row with the third (1.2 from 10.0).
        if (rows.empty() || item->rect.center().y() - rowY > 1.0) {
            rows.emplace_back();
            rowY = item->rect.center().y();
        }
        rows.back().push_back(item);
    }
    // Within a row, items go left to right by their left edge.
    for (auto& row : rows)
        std::stable_sort(row.begin(), row.end(), [](const TPageItem* a, const TPageItem* b) {
            return a->rect.left() < b->rect.left();
        });
    return rows;
}

} // namespace

QStringList TPageModel::pageTexts(int page) const {
    QStringList out;
    // A page index outside the model gives an empty list.
    if (page < 0 || page >= int(pages.size()))
        return out;
    for (const auto& row : textRows(pages[size_t(page)]))
        for (const TPageItem* item : row)
            out << item->text;
    return out;
}

QString TPageModel::plainText() const {
    QString out;
    for (size_t p = 0; p < pages.size(); ++p) {
        // The form feed goes only between pages, never before the first or after the last.
        if (p > 0)
            out += u'\f';
        for (const auto& row : textRows(pages[p])) {
            QStringList texts;
            for (const TPageItem* item : row)
                texts << item->text;
            // Every row ends with a newline, including the last row of a page.
            out += texts.join(QStringLiteral("  ")) + u'\n';
        }
    }
    return out;
}

// ---- data

TReportData::TReportData(const TReportDef& def, TClientDataSet* dataSet, QStringList parameterValues)
    : m_parameters(std::move(parameterValues)) {
    // With no dataset there are no rows, but the parameter values are kept.
    if (!dataSet)
        return;
    if (!dataSet->Active())
        throw EReportError(QStringLiteral("The dataset of the report's table is not open"));
    std::vector<TField*> fields;
    // The i-th dataset field matches the definition's i-th field, so a row's column index is the
    // field's position in the definition.
    for (const TReportField& f : def.fields) {
        TField* field = dataSet->FindField(f.name);
        if (!field)
            throw EReportError(
                QStringLiteral("The field %1 of the report is not in the dataset of its table").arg(f.name));
        fields.push_back(field);
    }
    // Reading would move the record being edited; the caller posts it first.
    if (dataSet->State() == dsEdit || dataSet->State() == dsInsert)
        throw EReportError(QStringLiteral("The dataset of the report's table is being edited"));
    // The position is saved before reading and restored only if the bookmark is still valid
    // afterwards. Controls are disabled so that bound views do not follow each record.
    const TClientDataSet::TBookmark mark = dataSet->GetBookmark();
    dataSet->DisableControls();
    m_rows.reserve(size_t(dataSet->RecordCount()));
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
        std::vector<TRptValue> row;
        row.reserve(fields.size());
        for (size_t i = 0; i < fields.size(); ++i) {
            const TField& field = *fields[i];
            // A null field stays a null value whatever the declared kind.
            if (field.IsNull()) {
                row.emplace_back();
                continue;
            }
            try {
                // The conversion follows the kind the report declares, not the dataset field's own
                // type. A failing conversion becomes a report error that quotes the field's text.
                switch (def.fields[i].kind) {
                case TFieldKind::String:
                    row.push_back(TRptValue::fromText(field.AsString()));
                    break;
                case TFieldKind::Number:
                    row.push_back(TRptValue::number(field.Value().toCurrency()));
                    break;
                case TFieldKind::Date:
                    row.push_back(TRptValue::fromDate(field.Value().toDateTime()));
                    break;
                case TFieldKind::Boolean:
                    row.push_back(TRptValue::boolean(field.Value().toBool()));
                    break;
                }
            } catch (const Exception&) {
                throw EReportError(
                    QStringLiteral("The field %1 holds \"%2\", which is not of the report's type")
                        .arg(def.fields[i].name, field.AsString()));
            }
        }
        m_rows.push_back(std::move(row));
    }
    if (dataSet->BookmarkValid(mark))
        dataSet->GotoBookmark(mark);
    dataSet->EnableControls();
}

const TRptValue& TReportData::fieldValue(int row, int field) const {
    // Rows and columns out of range give a reference to the member null value, which lives as long
    // as this object. So row -1, before the first row, reads as null.
    if (row < 0 || row >= int(m_rows.size()))
        return m_null;
    const auto& r = m_rows[size_t(row)];
    return field >= 0 && field < int(r.size()) ? r[size_t(field)] : m_null;
}

TRptValue TReportData::parameterValue(int parameter) const {
    // Parameters are always text; an index outside the list gives a null value.
    if (parameter < 0 || parameter >= m_parameters.size())
        return {};
    return TRptValue::fromText(m_parameters.at(parameter));
}

QString FormatValue(const TRptValue& value, const QString& format) {
    // Without a pattern every kind prints through toText. With one, only numbers and dates use it;
    // texts, Booleans and nulls ignore it.
    if (format.isEmpty())
        return value.toText();
    switch (value.kind) {
    case TRptValue::Kind::Number:
        return FormatCurr(format, value.num);
    case TRptValue::Kind::Date:
        return FormatDateTime(format, value.date);
    default:
        return value.toText();
    }
}

// ---- layout

namespace {

// Kind and text must both match. So the number 1 and the text "1" differ, and two nulls are equal;
// the group breaks rely on this.
bool sameValue(const TRptValue& a, const TRptValue& b) {
    return a.kind == b.kind && a.toText() == b.toText();
}

// One use per layout: it holds the page model being built, the sum cache and the deferred items,
// and run() moves the model out.
class TLayouter {
public:
    TLayouter(const TReportDef& def, const TReportData& data, const QPageSize& pageSize,
              QPageLayout::Orientation orientation)
        : m_def(def), m_data(data) {
        m_model.pageSize = pageSize;
        m_model.orientation = orientation;
        const QSizeF paper = m_model.paper();
        m_left = def.margins.left();
        m_top = def.margins.top();
        // Flowing bands stop at m_flowBottom, which leaves room for the page footer above the
        // bottom margin. For example, a 297 paper, a 10 bottom margin and an 8 footer give a page
        // bottom of 287 and a flow bottom of 279.
        m_pageBottom = paper.height() - def.margins.bottom();
        m_flowBottom = m_pageBottom - (def.pageFooter.present ? def.pageFooter.height : 0);
        m_rows = data.rowCount();
        groupRanges();
    }

    TPageModel run() {
        const int levels = int(m_def.groups.size());
        // The report header and the first page header show the first row.
        m_row = m_rows > 0 ? 0 : -1;
        newPage();
        for (int r = 0; r < m_rows; ++r) {
            // breakLevel is the outermost group level that starts a new group at row r; a value of
            // levels means no group breaks. Row 0 opens every group.
            int breakLevel = r == 0 ? 0 : levels;
            if (r > 0) {
                for (int g = 0; g < levels; ++g) {
                    // A group start also looks at the fields of outer levels, so a break at level
                    // g implies a break at every inner level. The first level found is therefore
                    // the outermost.
                    if (m_first[size_t(g)][size_t(r)] == r) {
                        breakLevel = g;
                        break;
                    }
                }
                // Footers see the last row of the group they close, so their formulas read that
                // row and that group's range.
                m_row = r - 1;
                // Footers close innermost first, then headers open outermost first at the new row.
                // With two levels, when only the inner field changes, breakLevel is 1 and only the
                // inner footer and header are flowed.
                for (int g = levels - 1; g >= breakLevel; --g)
                    flow(m_def.groups[size_t(g)].footer, g, QStringLiteral("groupFooter"));
            }
            m_row = r;
            for (int g = breakLevel; g < levels; ++g)
                flow(m_def.groups[size_t(g)].header, g, QStringLiteral("groupHeader"));
            // The detail band uses the innermost group's range, or the whole table (level -1) when
            // there are no groups.
            flow(m_def.detail, levels - 1, QStringLiteral("detail"));
        }
        // After the rows every group closes at the last row. With no rows m_row is -1, and the
        // footers see the whole, empty table.
        m_row = m_rows - 1;
        for (int g = levels - 1; g >= 0; --g)
            flow(m_def.groups[size_t(g)].footer, g, QStringLiteral("groupFooter"));
        const TReportBand& footer = m_def.reportFooter;
        if (footer.present && !suppressed(footer, -1)) {
            // An at-bottom report footer sits against the flow bottom of the last page. It moves
            // to a new page only when it does not fit below the current content and that page
            // already holds flowed bands.
            if (footer.atBottom) {
                if (m_y + footer.height > m_flowBottom + 1e-6 && m_flowOnPage) {
                    endPage();
                    newPage();
                }
                m_y = std::max(m_y, m_flowBottom - footer.height);
                place(footer, -1, QStringLiteral("reportFooter"));
            } else {
                flow(footer, -1, QStringLiteral("reportFooter"));
            }
        }
        // The last page's footer is placed before the deferred items are settled, so the page
        // count used below is final.
        endPage();
        const int count = int(m_model.pages.size());
        std::vector<std::pair<int, size_t>> removed;
        // Each deferred formula is evaluated in the context recorded when it was placed, with only
        // the page count replaced.
        for (const TDeferred& d : m_deferred) {
            TFormulaContext cx = d.context;
            cx.pageCount = count;
            named(*d.source, [&] {
                if (d.suppress) {
                    if (d.formula->evaluate(cx).toBool())
                        removed.emplace_back(d.page, d.item);
                } else {
                    m_model.pages[size_t(d.page)].items[d.item].text =
                        FormatValue(d.formula->evaluate(cx), d.format);
                }
            });
        }
        // Last first, so the positions of the others stay valid.
        std::sort(removed.rbegin(), removed.rend());
        for (const auto& [page, item] : removed) {
            auto& items = m_model.pages[size_t(page)].items;
            items.erase(items.begin() + std::ptrdiff_t(item));
        }
        return std::move(m_model);
    }

private:
    struct TDeferred {
        int page;
        size_t item;
        const TFormula* formula;
        TFormulaContext context;
        QString format;
        bool suppress = false; // the formula decides whether the item stays
        const TReportItem* source = nullptr;
    };

    // Runs f; a value the band or item cannot show (a date out of range) becomes the engine's
    // error naming the report file and the place of the band or item in it.
    template <class T, class F> void named(const T& where, F&& f) const {
        // Report errors pass through unchanged, so they are not wrapped twice. Other engine
        // exceptions get the file name, the band or item path and, for named items, the name in
        // quotes.
        try {
            f();
        } catch (const EReportError&) {
            throw;
        } catch (const Exception& e) {
            QString place = where.path;
            if constexpr (std::is_same_v<T, TReportItem>) {
                if (!where.name.isEmpty())
                    place += QStringLiteral(" (\"%1\")").arg(where.name);
            }
            throw EReportError(QStringLiteral("%1: %2: %3").arg(m_def.fileName, place, e.Message()));
        }
    }

    // For each group level and row: the first and last row of the row's group at that level.
    void groupRanges() {
        // A row starts a group at level g when it is the first row, or when any field of levels 0
        // to g differs from the row before. m_first[g][r] is the latest such start at or before r.
        const size_t levels = m_def.groups.size();
        m_first.assign(levels, std::vector<int>(size_t(m_rows), 0));
        m_last.assign(levels, std::vector<int>(size_t(m_rows), 0));
        for (size_t g = 0; g < levels; ++g) {
            int start = 0;
            for (int r = 0; r < m_rows; ++r) {
                bool breaks = r == 0;
                for (size_t h = 0; h <= g && !breaks; ++h) {
                    const int f = m_def.groups[h].field;
                    breaks = !sameValue(m_data.fieldValue(r, f), m_data.fieldValue(r - 1, f));
                }
                if (breaks)
                    start = r;
                m_first[g][size_t(r)] = start;
            }
            // The backward pass gives each row the end of its group: the end starts at the last
            // row and drops to r-1 after each group start. Values A, A, B give first 0, 0, 2 and
            // last 1, 1, 2.
            int end = m_rows - 1;
            for (int r = m_rows - 1; r >= 0; --r) {
                m_last[g][size_t(r)] = end;
                if (m_first[g][size_t(r)] == r)
                    end = r - 1;
            }
        }
    }

    TFormulaContext context(int level) const {
        TFormulaContext cx;
        cx.data = &m_data;
        // The cache is shared by every formula of the run; m_cache is mutable so that this const
        // method can hand it out.
        cx.cache = &m_cache;
        cx.row = m_row;
        // page is the number of pages so far, which is the 1-based number of the page being
        // filled. pageCount stays 1 here and is set only for deferred items.
        cx.page = int(m_model.pages.size());
        cx.groupFirst = 0;
        cx.groupLast = m_rows - 1;
        // Level -1 (page and report bands), or a row outside the table, keeps the range at the
        // whole table.
        if (level >= 0 && m_row >= 0 && m_row < m_rows) {
            cx.groupFirst = m_first[size_t(level)][size_t(m_row)];
            cx.groupLast = m_last[size_t(level)][size_t(m_row)];
        }
        return cx;
    }

    bool suppressed(const TReportBand& band, int level) const {
        if (band.suppress.isEmpty())
            return false;
        bool result = false;
        // An empty condition never suppresses. Errors while evaluating it are named after the
        // band.
        named(band, [&] { result = band.suppress.evaluate(context(level)).toBool(); });
        return result;
    }

    void newPage() {
        m_model.pages.emplace_back();
        // Each page starts at the top margin with no flowed band yet, so the first band that flows
        // onto it is placed even when it is too tall.
        m_y = m_top;
        m_flowOnPage = false;
        // The report header appears only on the first page, above the page header.
        if (m_model.pages.size() == 1 && m_def.reportHeader.present && !suppressed(m_def.reportHeader, -1))
            place(m_def.reportHeader, -1, QStringLiteral("reportHeader"));
        if (m_def.pageHeader.present && !suppressed(m_def.pageHeader, -1))
            place(m_def.pageHeader, -1, QStringLiteral("pageHeader"));
    }

    void endPage() {
        if (!m_def.pageFooter.present || suppressed(m_def.pageFooter, -1))
            return;
        // The page footer goes just below the flow area and ends at the bottom margin.
        m_y = m_flowBottom;
        place(m_def.pageFooter, -1, QStringLiteral("pageFooter"));
    }

    void flow(const TReportBand& band, int level, const QString& name) {
        if (!band.present || suppressed(band, level))
            return;
        // A band taller than an empty page is placed anyway rather than looping.
        if (m_y + band.height > m_flowBottom + 1e-6 && m_flowOnPage) {
            // The small tolerance keeps on the page a band that ends exactly at the flow bottom
            // despite rounding. A 12 band at y 270 with a flow bottom of 280 reaches 282 and moves
            // to a new page.
            endPage();
            newPage();
        }
        place(band, level, name);
        // Only flowed bands mark the page as holding content; placed headers and footers do not.
        m_flowOnPage = true;
    }

    void place(const TReportBand& band, int level, const QString& name) {
        // Items go on the last page, offset by the left margin and the current y. The context is
        // taken once for the whole band.
        TReportPage& page = m_model.pages.back();
        const int pageIndex = int(m_model.pages.size()) - 1;
        const TFormulaContext cx = context(level);
        for (const TReportItem& item : band.items) {
            // A condition on the page count is decided once the pages are known.
            const bool laterSuppress = item.suppress.usesPageCount();
            bool skip = false;
            // A condition that does not read the page count is decided now, and a true result
            // leaves the item out.
            if (!item.suppress.isEmpty() && !laterSuppress)
                named(item, [&] { skip = item.suppress.evaluate(cx).toBool(); });
            if (skip)
                continue;
            TPageItem out;
            out.rect = item.rect.translated(m_left, m_y);
            out.font = item.font;
            out.align = item.align;
            out.wrap = item.wrap;
            out.lineWidth = item.lineWidth;
            out.name = item.name;
            out.band = name;
            switch (item.type) {
            case TItemType::Text:
                out.text = item.text;
                break;
            case TItemType::Field:
                // The row used is m_row, so a field before the first row prints empty.
                named(item,
                      [&] { out.text = FormatValue(m_data.fieldValue(m_row, item.field), item.format); });
                break;
            case TItemType::Parameter:
                out.text = m_data.parameterValue(item.parameter).toText();
                break;
            case TItemType::Formula:
                // A formula that reads the page count gets empty text for now. page.items.size()
                // is the index the item will have once it is pushed below, and the deferred pass
                // writes its text there.
                if (item.formula.usesPageCount())
                    m_deferred.push_back(
                        {pageIndex, page.items.size(), &item.formula, cx, item.format, false, &item});
                else
                    named(item, [&] { out.text = FormatValue(item.formula.evaluate(cx), item.format); });
                break;
            case TItemType::Line:
                out.kind = TPageItemKind::Line;
                break;
            case TItemType::Box:
                out.kind = TPageItemKind::Box;
                break;
            case TItemType::Image:
                out.kind = TPageItemKind::Image;
                out.imageFile = item.imageFile;
                break;
            }
            // An item whose condition reads the page count is placed anyway and may be removed
            // after the last page.
            if (laterSuppress)
                m_deferred.push_back(
                    {pageIndex, page.items.size(), &item.suppress, cx, QString(), true, &item});
            page.items.push_back(std::move(out));
        }
        // The band's height is added even when every item was left out.
        m_y += band.height;
    }

    const TReportDef& m_def;
    const TReportData& m_data;
    TPageModel m_model;
    mutable TFormulaCache m_cache;
    std::vector<TDeferred> m_deferred;
    // Both are indexed by group level, then by row.
    std::vector<std::vector<int>> m_first, m_last;
    double m_left = 0, m_top = 0, m_pageBottom = 0, m_flowBottom = 0, m_y = 0;
    int m_rows = 0;
    int m_row = -1;
    bool m_flowOnPage = false;
};

} // namespace

// Each call builds its own layouter, so the sum cache lasts for one layout run.
TPageModel LayoutReport(const TReportDef& def, const TReportData& data, const QPageSize& pageSize,
                        QPageLayout::Orientation orientation) {
    return TLayouter(def, data, pageSize, orientation).run();
}

} // namespace zv::report

#pragma once
// Layout: the report's table read from a dataset, then pages of positioned items (the page
// model) that the renderer paints and tests read without painting.

#include "platform/report/ReportDef.h"

#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

namespace zv {
class TClientDataSet;
}

namespace zv::report {

enum class TPageItemKind { Text, Line, Box, Image };

struct TPageItem {
    TPageItemKind kind = TPageItemKind::Text;
    QRectF rect; // millimetres from the paper's top left corner
    QString text;
    TReportFont font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    double lineWidth = 0.2;
    QString imageFile;
    QString name; // the item's name in the report file
    QString band; // reportHeader, pageHeader, groupHeader, detail, groupFooter, pageFooter, reportFooter
};

struct TReportPage {
    std::vector<TPageItem> items;
};

struct TPageModel {
    QPageSize pageSize{QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    std::vector<TReportPage> pages;

    // The paper in millimetres, turned by the orientation.
    QSizeF paper() const;
    // The text items of a page in reading order (top to bottom, left to right).
    QStringList pageTexts(int page) const;
    // Plain text of every page: items of one row joined by two blanks, pages separated by a
    // form feed.
    QString plainText() const;
};

// The rows of the report's table and the parameter values, as the formulas read them.
class TReportData : public TFormulaData {
public:
    TReportData() = default;
    // Reads every record of the dataset (position and controls restored); null dataset: no rows.
    // Throws EReportError when a field of the report is not in the dataset.
    TReportData(const TReportDef& def, TClientDataSet* dataSet, QStringList parameterValues);

    int rowCount() const override { return int(m_rows.size()); }
    const TRptValue& fieldValue(int row, int field) const override;
    TRptValue parameterValue(int parameter) const override;

    void addRow(std::vector<TRptValue> row) { m_rows.push_back(std::move(row)); }
    void setParameters(QStringList values) { m_parameters = std::move(values); }

private:
    std::vector<std::vector<TRptValue>> m_rows;
    QStringList m_parameters;
    TRptValue m_null;
};

// The text an item shows for a value: numbers by a FormatFloat pattern (plain without one),
// dates by a FormatDateTime pattern (dd/mm/yyyy without one).
QString FormatValue(const TRptValue& value, const QString& format);

// Lays the report out on the paper given (size and orientation).
TPageModel LayoutReport(const TReportDef& def, const TReportData& data, const QPageSize& pageSize,
                        QPageLayout::Orientation orientation);

} // namespace zv::report

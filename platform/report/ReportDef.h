#pragma once
// A report file (our JSON format, described in README.md beside this file) read into a report
// definition: page, parameters, the table's fields, bands and their items. Every error names the
// place in the file: a line and column for bad JSON, the path of the value otherwise.

#include "platform/core/Exceptions.h"
#include "platform/report/ReportFormula.h"

#include <QByteArray>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <memory>
#include <vector>

namespace zv::report {

// An error of the report engine; its message is the one shown to the user.
class EReportError : public Exception {
public:
    using Exception::Exception;
};

struct TReportFont {
    QString family = QStringLiteral("Loma");
    double size = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

enum class TItemType { Text, Field, Parameter, Formula, Line, Box, Image };

struct TReportItem {
    TItemType type = TItemType::Text;
    QString name;
    QString path; // its place in the file (bands.detail.items[2])
    QRectF rect;  // millimetres from the band's top left corner
    QString text;
    int field = -1;     // Field: index in the table's fields
    int parameter = -1; // Parameter: index in the parameters
    TFormula formula;   // Formula
    QString format;     // numbers: a FormatFloat pattern; dates: a FormatDateTime pattern
    TReportFont font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    double lineWidth = 0.2; // millimetres, lines and boxes
    QString imageFile;      // absolute path
    TFormula suppress;      // true: the item is not printed
};

struct TReportBand {
    bool present = false;
    QString path;      // its place in the file (bands.detail)
    double height = 0; // millimetres
    std::vector<TReportItem> items;
    TFormula suppress;
    bool atBottom = false; // report footer: placed right above the page footer of the last page
};

struct TReportGroup {
    int field = -1;
    TReportBand header;
    TReportBand footer;
};

enum class TFieldKind { String, Number, Date, Boolean };

struct TReportField {
    QString name;
    TFieldKind kind = TFieldKind::String;
};

struct TReportParameter {
    QString name;
    QString prompt;
    bool needsValue = true;
    QString defaultValue;
};

struct TReportDef {
    QString fileName;
    QString title;
    QPageSize pageSize{QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{10, 10, 10, 10}; // millimetres
    QString printer;                   // the report's own printer; empty: the default
    TReportFont font;
    std::vector<TReportParameter> parameters;
    std::vector<TReportField> fields;
    TReportBand reportHeader, pageHeader, detail, pageFooter, reportFooter;
    std::vector<TReportGroup> groups;

    int fieldIndex(const QString& name) const; // without case; -1 when absent
    int parameterIndex(const QString& name) const;
};

// Reads a report file; relative image files are taken from the file's folder. Throws
// EReportError naming the file and the place.
std::unique_ptr<TReportDef> LoadReportFile(const QString& fileName);
// The same on the file's content.
std::unique_ptr<TReportDef> ParseReport(const QByteArray& json, const QString& fileName);

} // namespace zv::report

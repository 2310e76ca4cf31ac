/*
 * Parses a JSON report definition into a TReportDef, checking it strictly. Every object's keys are
 * compared against a known list, and each value's type and range are checked; any failure raises
 * EReportError naming the file and a dotted path to the value, such as
 * "bands.detail.items[2].font.size". TReportReader::read goes through the document in a fixed
 * order: page, font, parameters, then table fields, then bands and groups. The order matters
 * because items and groups refer to fields and parameters by name, and formulas compile against
 * m_scope, which is filled from those names beforehand. Image paths are made absolute against the
 * report file's folder, and the detail band is finally checked to fit the page.
 */
#include "platform/report/ReportDef.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>
#include <cmath>

namespace zv::report {

// The search is linear and ignores case; the first match wins and -1 means no such field.
int TReportDef::fieldIndex(const QString& name) const {
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int TReportDef::parameterIndex(const QString& name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

namespace {

// This is the default upper bound that number applies to lengths and positions.
constexpr double kMaxLength = 5000; // millimetres

// Reads one report. It holds the file name used in messages, the folder that image paths are
// resolved against, and the formula scope that the bands compile against.
class TReportReader {
public:
    TReportReader(QString fileName, QString baseDir)
        : m_file(std::move(fileName)), m_baseDir(std::move(baseDir)) {}

    std::unique_ptr<TReportDef> read(const QByteArray& json) {
        QJsonParseError pe;
        const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
        if (pe.error != QJsonParseError::NoError) {
            // JSON parse errors give a byte offset, which is turned into a line and column for the
            // message.
            const auto [line, column] = lineColumn(json, pe.offset);
            throw EReportError(QStringLiteral("%1: line %2, column %3: %4")
                                   .arg(m_file)
                                   .arg(line)
                                   .arg(column)
                                   .arg(pe.errorString()));
        }
        if (!doc.isObject())
            fail(QString(), QStringLiteral("the report must be a JSON object"));
        const QJsonObject root = doc.object();
        checkKeys(root, QString(),
                  {"version", "title", "page", "printer", "font", "parameters", "table", "bands", "groups"});
        auto def = std::make_unique<TReportDef>();
        def->fileName = m_file;
        // An absent version is accepted. A present one passes the default range of 0 to 5000
        // first, so -1 fails as out of range and 2 fails as not 1.
        if (root.contains(QLatin1String("version")) && number(root, "version", QString(), 1) != 1)
            fail(QStringLiteral("version"), QStringLiteral("only version 1 is known"));
        def->title = text(root, "title", QString());
        def->printer = text(root, "printer", QString());
        readPage(*def, root);
        if (root.contains(QLatin1String("font")))
            def->font = readFont(object(root, "font", QString()), QStringLiteral("font"), TReportFont());
        readParameters(*def, root);
        readTable(*def, root);
        // The scope is filled only once fields and parameters are all read, and before any band
        // formula is compiled.
        m_scope.fields.clear();
        for (const TReportField& f : def->fields)
            m_scope.fields << f.name;
        for (const TReportParameter& p : def->parameters)
            m_scope.parameters << p.name;

        // A missing "bands" gives an empty object, so every readBand below leaves its band
        // untouched.
        const QJsonObject bands = object(root, "bands", QString());
        checkKeys(bands, QStringLiteral("bands"),
                  {"reportHeader", "pageHeader", "detail", "pageFooter", "reportFooter"});
        readBand(*def, bands, "reportHeader", def->reportHeader);
        readBand(*def, bands, "pageHeader", def->pageHeader);
        readBand(*def, bands, "detail", def->detail);
        readBand(*def, bands, "pageFooter", def->pageFooter);
        readBand(*def, bands, "reportFooter", def->reportFooter);

        const QJsonArray groups = array(root, "groups", QString());
        for (qsizetype g = 0; g < groups.size(); ++g) {
            const QString path = QStringLiteral("groups[%1]").arg(g);
            if (!groups.at(g).isObject())
                fail(path, QStringLiteral("an object is expected"));
            const QJsonObject go = groups.at(g).toObject();
            checkKeys(go, path, {"field", "header", "footer"});
            TReportGroup group;
            const QString field = text(go, "field", path);
            // Group fields resolve regardless of case to an index into def->fields.
            group.field = def->fieldIndex(field);
            if (group.field < 0)
                fail(path + QStringLiteral(".field"), QStringLiteral("unknown field \"%1\"").arg(field));
            readBand(*def, go, "header", group.header, path);
            readBand(*def, go, "footer", group.footer, path);
            def->groups.push_back(std::move(group));
        }
        // The printable height is the page size's height in millimetres minus the top and bottom
        // margins and the page header and footer heights. For A4 with 10 mm margins, a 20 mm
        // header and a 15 mm footer, that is 297 - 10 - 10 - 20 - 15 = 242, so a 250 mm detail
        // band fails.
        const double printable = def->pageSize.size(QPageSize::Millimeter).height() - def->margins.top() -
                                 def->margins.bottom() - def->pageHeader.height - def->pageFooter.height;
        // An absent detail band is never checked.
        if (def->detail.present && def->detail.height > printable)
            fail(QStringLiteral("bands.detail.height"),
                 QStringLiteral("the detail band does not fit on a page"));
        return def;
    }

private:
    [[noreturn]] void fail(const QString& path, const QString& message) const {
        throw EReportError(path.isEmpty() ? QStringLiteral("%1: %2").arg(m_file, message)
                                          : QStringLiteral("%1: %2: %3").arg(m_file, path, message));
    }

    static std::pair<int, int> lineColumn(const QByteArray& json, int offset) {
        const QByteArray head = json.left(std::max(0, offset));
        const int line = int(head.count('\n')) + 1;
        const qsizetype lineStart = head.lastIndexOf('\n') + 1;
        const int column = int(QString::fromUtf8(head.mid(lineStart)).size()) + 1;
        return {line, column};
    }

    static QString join(const QString& path, const char* key) {
        // An empty path yields the bare key, so top-level messages carry no leading dot.
        return path.isEmpty() ? QString(QLatin1String(key)) : QString(path + u'.' + QLatin1String(key));
    }

    // Keys compare case-sensitively, and the first unknown key met raises with its full path.
    void checkKeys(const QJsonObject& o, const QString& path,
                   std::initializer_list<const char*> known) const {
        for (auto it = o.begin(); it != o.end(); ++it) {
            bool ok = false;
            for (const char* k : known)
                ok = ok || it.key() == QLatin1String(k);
            if (!ok)
                fail(path.isEmpty() ? it.key() : path + u'.' + it.key(), QStringLiteral("unknown key"));
        }
    }

    QString text(const QJsonObject& o, const char* key, const QString& path,
                 const QString& def = QString()) const {
        const QJsonValue v = o.value(QLatin1String(key));
        // A missing key or a JSON null yields the default; any other non-string fails.
        if (v.isUndefined() || v.isNull())
            return def;
        if (!v.isString())
            fail(join(path, key), QStringLiteral("a text is expected"));
        return v.toString();
    }

    double number(const QJsonObject& o, const char* key, const QString& path, double def, double min = 0,
                  double max = kMaxLength) const {
        const QJsonValue v = o.value(QLatin1String(key));
        // A missing key returns the default without a range check. A null fails as "a number is
        // expected", unlike in text.
        if (v.isUndefined())
            return def;
        if (!v.isDouble() || !std::isfinite(v.toDouble()))
            fail(join(path, key), QStringLiteral("a number is expected"));
        const double d = v.toDouble();
        if (d < min || d > max)
            fail(join(path, key), QStringLiteral("%1 is out of range (%2 to %3)").arg(d).arg(min).arg(max));
        return d;
    }

    bool boolean(const QJsonObject& o, const char* key, const QString& path, bool def) const {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return def;
        if (!v.isBool())
            fail(join(path, key), QStringLiteral("true or false is expected"));
        return v.toBool();
    }

    QJsonObject object(const QJsonObject& o, const char* key, const QString& path) const {
        const QJsonValue v = o.value(QLatin1String(key));
        // A missing object gives an empty one, so later checks find no keys and defaults apply.
        if (v.isUndefined())
            return {};
        if (!v.isObject())
            fail(join(path, key), QStringLiteral("an object is expected"));
        return v.toObject();
    }

    QJsonArray array(const QJsonObject& o, const char* key, const QString& path) const {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return {};
        if (!v.isArray())
            fail(join(path, key), QStringLiteral("a list is expected"));
        return v.toArray();
    }

    void readPage(TReportDef& def, const QJsonObject& root) const {
        const QJsonObject page = object(root, "page", QString());
        const QString path = QStringLiteral("page");
        checkKeys(page, path, {"size", "orientation", "margins"});
        const QJsonValue size = page.value(QLatin1String("size"));
        // Paper names match regardless of case, so "a4" selects A4.
        if (size.isString()) {
            static const std::pair<const char*, QPageSize::PageSizeId> named[] = {
                {"A3", QPageSize::A3}, {"A4", QPageSize::A4},         {"A5", QPageSize::A5},
                {"B5", QPageSize::B5}, {"Letter", QPageSize::Letter}, {"Legal", QPageSize::Legal},
            };
            bool found = false;
            for (const auto& [name, id] : named) {
                if (size.toString().compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
                    def.pageSize = QPageSize(id);
                    found = true;
                }
            }
            if (!found)
                fail(QStringLiteral("page.size"),
                     QStringLiteral("unknown paper \"%1\"").arg(size.toString()));
        } else if (size.isObject()) {
            const QString sp = QStringLiteral("page.size");
            checkKeys(size.toObject(), sp, {"width", "height"});
            // The minimum is 10 but the default is 0, so a missing width returns 0 unchecked and
            // is caught by the test below.
            const double w = number(size.toObject(), "width", sp, 0, 10);
            const double h = number(size.toObject(), "height", sp, 0, 10);
            if (w < 10 || h < 10)
                fail(sp, QStringLiteral("width and height are needed"));
            def.pageSize = QPageSize(QSizeF(w, h), QPageSize::Millimeter, QStringLiteral("Custom"),
                                     QPageSize::ExactMatch);
        } else if (!size.isUndefined()) {
            fail(QStringLiteral("page.size"),
                 QStringLiteral("a paper name or {\"width\", \"height\"} is expected"));
        }
        // Orientation words are case-sensitive; absent means portrait.
        const QString orientation = text(page, "orientation", path, QStringLiteral("portrait"));
        if (orientation == QLatin1String("portrait"))
            def.orientation = QPageLayout::Portrait;
        else if (orientation == QLatin1String("landscape"))
            def.orientation = QPageLayout::Landscape;
        else
            fail(QStringLiteral("page.orientation"),
                 QStringLiteral("\"portrait\" or \"landscape\" is expected"));
        const QJsonObject m = object(page, "margins", path);
        const QString mp = QStringLiteral("page.margins");
        checkKeys(m, mp, {"left", "top", "right", "bottom"});
        // Each margin defaults to 10 mm and must be within 0 to 200 mm.
        def.margins = QMarginsF(number(m, "left", mp, 10, 0, 200), number(m, "top", mp, 10, 0, 200),
                                number(m, "right", mp, 10, 0, 200), number(m, "bottom", mp, 10, 0, 200));
        QSizeF paper = def.pageSize.size(QPageSize::Millimeter);
        if (def.orientation == QPageLayout::Landscape)
            paper.transpose();
        if (def.margins.left() + def.margins.right() >= paper.width() ||
            def.margins.top() + def.margins.bottom() >= paper.height())
            fail(mp, QStringLiteral("the margins leave no room on the page"));
    }

    TReportFont readFont(const QJsonObject& o, const QString& path, const TReportFont& base) const {
        checkKeys(o, path, {"family", "size", "bold", "italic", "underline"});
        // Keys absent here keep the base font's values, so an item font of {"bold": true} changes
        // only boldness.
        TReportFont f = base;
        f.family = text(o, "family", path, base.family);
        f.size = number(o, "size", path, base.size, 1, 200);
        f.bold = boolean(o, "bold", path, base.bold);
        f.italic = boolean(o, "italic", path, base.italic);
        f.underline = boolean(o, "underline", path, base.underline);
        return f;
    }

    void readParameters(TReportDef& def, const QJsonObject& root) const {
        const QJsonArray list = array(root, "parameters", QString());
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QString path = QStringLiteral("parameters[%1]").arg(i);
            if (!list.at(i).isObject())
                fail(path, QStringLiteral("an object is expected"));
            const QJsonObject o = list.at(i).toObject();
            checkKeys(o, path, {"name", "prompt", "needsValue", "default"});
            TReportParameter p;
            p.name = text(o, "name", path);
            if (p.name.trimmed().isEmpty())
                fail(path + QStringLiteral(".name"), QStringLiteral("a name is needed"));
            // The name is checked against the parameters read so far, regardless of case.
            if (def.parameterIndex(p.name) >= 0)
                fail(path + QStringLiteral(".name"), QStringLiteral("\"%1\" is named twice").arg(p.name));
            // The prompt defaults to the parameter's name, and needsValue defaults to true.
            p.prompt = text(o, "prompt", path, p.name);
            p.needsValue = boolean(o, "needsValue", path, true);
            p.defaultValue = text(o, "default", path);
            def.parameters.push_back(p);
        }
    }

    void readTable(TReportDef& def, const QJsonObject& root) const {
        const QJsonObject table = object(root, "table", QString());
        checkKeys(table, QStringLiteral("table"), {"fields"});
        const QJsonArray list = array(table, "fields", QStringLiteral("table"));
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QString path = QStringLiteral("table.fields[%1]").arg(i);
            if (!list.at(i).isObject())
                fail(path, QStringLiteral("an object is expected"));
            const QJsonObject o = list.at(i).toObject();
            checkKeys(o, path, {"name", "type"});
            TReportField f;
            f.name = text(o, "name", path);
            if (f.name.trimmed().isEmpty())
                fail(path + QStringLiteral(".name"), QStringLiteral("a name is needed"));
            if (def.fieldIndex(f.name) >= 0)
                fail(path + QStringLiteral(".name"), QStringLiteral("\"%1\" is named twice").arg(f.name));
            // A missing type means "string"; type names are case-sensitive.
            const QString type = text(o, "type", path, QStringLiteral("string"));
            if (type == QLatin1String("string"))
                f.kind = TFieldKind::String;
            else if (type == QLatin1String("number"))
                f.kind = TFieldKind::Number;
            else if (type == QLatin1String("date"))
                f.kind = TFieldKind::Date;
            else if (type == QLatin1String("boolean"))
                f.kind = TFieldKind::Boolean;
            else
                fail(path + QStringLiteral(".type"),
                     QStringLiteral("\"string\", \"number\", \"date\" or \"boolean\" is expected"));
            def.fields.push_back(f);
        }
    }

    void compile(TFormula& formula, const QString& text, const QString& path) const {
        TFormulaError error;
        // Compile errors report the character position within the formula text.
        if (!formula.compile(text, m_scope, error))
            fail(path, QStringLiteral("character %1: %2").arg(error.position).arg(error.message));
    }

    void readBand(const TReportDef& def, const QJsonObject& parent, const char* key, TReportBand& band,
                  const QString& parentPath = QStringLiteral("bands")) const {
        const QJsonValue v = parent.value(QLatin1String(key));
        // A missing or null band leaves the TReportBand as the caller gave it.
        if (v.isUndefined() || v.isNull())
            return;
        const QString path = join(parentPath, key);
        if (!v.isObject())
            fail(path, QStringLiteral("an object is expected"));
        const QJsonObject o = v.toObject();
        checkKeys(o, path, {"height", "items", "suppress", "atBottom"});
        band.present = true;
        band.path = path;
        // Height defaults to 0 and must lie within 0 to kMaxLength.
        band.height = number(o, "height", path, 0);
        band.atBottom = boolean(o, "atBottom", path, false);
        const QString suppress = text(o, "suppress", path);
        if (!suppress.isEmpty()) {
            compile(band.suppress, suppress, path + QStringLiteral(".suppress"));
            // A band's suppress formula may not use PageCount().
            if (band.suppress.usesPageCount())
                fail(path + QStringLiteral(".suppress"),
                     QStringLiteral("PageCount() cannot suppress a band"));
        }
        const QJsonArray items = array(o, "items", path);
        for (qsizetype i = 0; i < items.size(); ++i) {
            const QString ip = path + QStringLiteral(".items[%1]").arg(i);
            if (!items.at(i).isObject())
                fail(ip, QStringLiteral("an object is expected"));
            band.items.push_back(readItem(def, items.at(i).toObject(), ip));
        }
    }

    TReportItem readItem(const TReportDef& def, const QJsonObject& o, const QString& path) const {
        checkKeys(o, path,
                  {"type", "name", "x", "y", "width", "height", "text", "field", "parameter", "formula",
                   "format", "font", "align", "valign", "wrap", "lineWidth", "file", "suppress"});
        TReportItem item;
        // A missing type reads as empty text and fails as the unknown type "".
        const QString type = text(o, "type", path);
        static const std::pair<const char*, TItemType> types[] = {
            {"text", TItemType::Text},       {"field", TItemType::Field}, {"parameter", TItemType::Parameter},
            {"formula", TItemType::Formula}, {"line", TItemType::Line},   {"box", TItemType::Box},
            {"image", TItemType::Image},
        };
        bool known = false;
        for (const auto& [name, t] : types) {
            if (type == QLatin1String(name)) {
                item.type = t;
                known = true;
            }
        }
        if (!known)
            fail(path + QStringLiteral(".type"), QStringLiteral("unknown item type \"%1\"").arg(type));
        item.name = text(o, "name", path);
        item.path = path;
        // The position and size default to 0, each within 0 to kMaxLength.
        item.rect = QRectF(number(o, "x", path, 0), number(o, "y", path, 0), number(o, "width", path, 0),
                           number(o, "height", path, 0));
        // Keys that do not belong to the item's type pass checkKeys but are ignored, such as
        // "field" on a text item.
        switch (item.type) {
        case TItemType::Text:
            item.text = text(o, "text", path);
            break;
        case TItemType::Field: {
            const QString name = text(o, "field", path);
            item.field = def.fieldIndex(name);
            if (item.field < 0)
                fail(path + QStringLiteral(".field"), QStringLiteral("unknown field \"%1\"").arg(name));
            break;
        }
        case TItemType::Parameter: {
            const QString name = text(o, "parameter", path);
            item.parameter = def.parameterIndex(name);
            if (item.parameter < 0)
                fail(path + QStringLiteral(".parameter"),
                     QStringLiteral("unknown parameter \"%1\"").arg(name));
            break;
        }
        case TItemType::Formula: {
            const QString f = text(o, "formula", path);
            if (f.trimmed().isEmpty())
                fail(path + QStringLiteral(".formula"), QStringLiteral("a formula is needed"));
            compile(item.formula, f, path + QStringLiteral(".formula"));
            break;
        }
        case TItemType::Image: {
            const QString file = text(o, "file", path);
            if (file.isEmpty())
                fail(path + QStringLiteral(".file"), QStringLiteral("a file is needed"));
            // Relative image paths are resolved against the report file's folder; absolute ones
            // stay as they are.
            item.imageFile = QDir(m_baseDir).absoluteFilePath(file);
            break;
        }
        case TItemType::Line:
        case TItemType::Box:
            break;
        }
        item.format = text(o, "format", path);
        item.font = o.contains(QLatin1String("font"))
                        ? readFont(object(o, "font", path), path + QStringLiteral(".font"), def.font)
                        : def.font;
        // Alignment defaults to left and middle; the words are case-sensitive.
        Qt::Alignment h = Qt::AlignLeft, v = Qt::AlignVCenter;
        const QString align = text(o, "align", path, QStringLiteral("left"));
        if (align == QLatin1String("center"))
            h = Qt::AlignHCenter;
        else if (align == QLatin1String("right"))
            h = Qt::AlignRight;
        else if (align != QLatin1String("left"))
            fail(path + QStringLiteral(".align"),
                 QStringLiteral("\"left\", \"center\" or \"right\" is expected"));
        const QString valign = text(o, "valign", path, QStringLiteral("middle"));
        if (valign == QLatin1String("top"))
            v = Qt::AlignTop;
        else if (valign == QLatin1String("bottom"))
            v = Qt::AlignBottom;
        else if (valign != QLatin1String("middle"))
            fail(path + QStringLiteral(".valign"),
                 QStringLiteral("\"top\", \"middle\" or \"bottom\" is expected"));
        item.align = h | v;
        item.wrap = boolean(o, "wrap", path, false);
        // Line width defaults to 0.2 and must lie within 0 to 20.
        item.lineWidth = number(o, "lineWidth", path, 0.2, 0, 20);
        const QString suppress = text(o, "suppress", path);
        // Unlike a band's, an item's suppress formula is not checked for PageCount().
        if (!suppress.isEmpty())
            compile(item.suppress, suppress, path + QStringLiteral(".suppress"));
        return item;
    }

    QString m_file;
    QString m_baseDir;
    TFormulaScope m_scope;
};

} // namespace

std::unique_ptr<TReportDef> ParseReport(const QByteArray& json, const QString& fileName) {
    // Without a file name, image paths resolve against the current folder.
    const QString base = fileName.isEmpty() ? QDir::currentPath() : QFileInfo(fileName).absolutePath();
    return TReportReader(fileName, base).read(json);
}

std::unique_ptr<TReportDef> LoadReportFile(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EReportError(
            QStringLiteral("Cannot open the report file %1: %2").arg(fileName, f.errorString()));
    // Report files are small; a huge one is not a report.
    if (f.size() > 16 * 1024 * 1024)
        throw EReportError(QStringLiteral("%1: the file is too large for a report").arg(fileName));
    // Parsing uses the file's path both for error messages and as the folder for image paths.
    return ParseReport(f.readAll(), fileName);
}

} // namespace zv::report

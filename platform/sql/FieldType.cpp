/*
 * Maps declared SQL column types to TFieldTypeInfo, gives field types their names and sorts them
 * into groups. parse normalises a declaration: it upper-cases it, collects the numbers in its
 * parentheses, drops sign words and cuts off trailing clauses. mapDeclaredType matches the
 * remaining base words against fixed name lists first, then falls back to substring rules. The two
 * FieldTypeOfDeclaredType overloads remember results per thread, up to 512 entries each; the char*
 * overload caches by raw bytes and otherwise goes through the QString one.
 */
#include "platform/sql/FieldType.h"

#include "platform/core/SysUtils.h"

#include <QHash>
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zv {

namespace {

struct Parsed {
    QString base;    // the type words, upper case, single blanks, without the (...) part
    QList<int> args; // numbers inside (...)
    // Set when the word UNSIGNED appears anywhere in the declaration.
    bool unsignedFlag = false;
};

// Example: "varchar(60) character set utf8 not null" gives args [60], and the words VARCHAR
// CHARACTER SET UTF8 NOT NULL stop at CHARACTER SET, so base is "VARCHAR".
Parsed parse(const QString& declared) {
    Parsed p;
    QString t = UpperCase(Trim(declared));
    const qsizetype open = t.indexOf(u'(');
    if (open >= 0) {
        const qsizetype close = t.indexOf(u')', open);
        // With no closing parenthesis, everything after the opening one is read as the argument
        // list.
        const QString inner = t.mid(open + 1, close < 0 ? -1 : close - open - 1);
        // Parts that are not whole numbers are skipped: "ENUM('a','b')" yields no args, and
        // "DECIMAL(10, x)" yields [10].
        for (const QString& a : inner.split(u',')) {
            bool ok = false;
            const int v = Trim(a).toInt(&ok);
            if (ok)
                p.args.append(v);
        }
        // The parentheses are replaced by a blank, so "INT(11)UNSIGNED" still splits into the
        // words INT and UNSIGNED.
        t = t.left(open) + u' ' + (close < 0 ? QString() : t.mid(close + 1));
    }
    QStringList words;
    // Splits on runs of whitespace, so the joined base has exactly one blank between words.
    for (qsizetype i = 0, n = t.size(); i < n;) {
        while (i < n && t.at(i).isSpace())
            ++i;
        qsizetype j = i;
        while (j < n && !t.at(j).isSpace())
            ++j;
        if (j > i)
            words.append(t.mid(i, j - i));
        i = j;
    }
    p.unsignedFlag = words.removeAll(QStringLiteral("UNSIGNED")) > 0;
    words.removeAll(QStringLiteral("ZEROFILL"));
    words.removeAll(QStringLiteral("SIGNED"));
    // Keep the type words only: anything from a clause keyword on is not part of the type.
    static const QStringList stops{QStringLiteral("CHARACTER"), QStringLiteral("CHARSET"),
                                   QStringLiteral("COLLATE"),   QStringLiteral("NOT"),
                                   QStringLiteral("NULL"),      QStringLiteral("PRIMARY"),
                                   QStringLiteral("DEFAULT"),   QStringLiteral("REFERENCES")};
    QStringList kept;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& w = words[i];
        // CHARACTER alone is a type word (CHARACTER, CHARACTER VARYING); it ends the type only
        // when SET follows it.
        const bool characterSet = w == u"CHARACTER" && i + 1 < words.size() && words[i + 1] == u"SET";
        if (characterSet || (w != u"CHARACTER" && stops.contains(w)))
            break;
        kept.append(w);
    }
    p.base = kept.join(u' ');
    return p;
}

// Gives the i-th number in the parentheses, or def when fewer numbers were given.
int arg(const Parsed& p, int i, int def) {
    return i < p.args.size() ? p.args[i] : def;
}

TFieldTypeInfo mapDeclaredType(const QString& declaredType) {
    const Parsed p = parse(declaredType);
    const QString& b = p.base;
    // An empty base, for example from "" or "NOT NULL", maps to the default ftUnknown.
    if (b.isEmpty())
        return {};
    auto is = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (b == QLatin1String(n))
                return true;
        return false;
    };
    if (is({"VARCHAR", "CHAR", "NCHAR", "NVARCHAR", "VARCHAR2", "NVARCHAR2", "CHARACTER", "CHARACTER VARYING",
            "NATIONAL CHAR", "NATIONAL VARCHAR", "NATIONAL CHARACTER", "VARYING CHARACTER"}))
        return {ftString, arg(p, 0, b.contains(u"VAR") ? 0 : 1), 0};
    if (is({"TEXT", "TINYTEXT", "MEDIUMTEXT", "LONGTEXT", "CLOB", "NTEXT", "MEMO", "LONG VARCHAR", "LONG",
            "BLOB SUB_TYPE TEXT", "BLOB SUB_TYPE 1", "JSON"}))
        return {ftMemo, 0, 0};
    if (is({"TINYINT", "SMALLINT", "INT2", "YEAR"}))
        return {p.unsignedFlag && b == QLatin1String("SMALLINT") ? ftWord : ftSmallint, 0, 0};
    if (is({"INT", "INTEGER", "MEDIUMINT", "INT4"}))
        return {p.unsignedFlag && b != QLatin1String("MEDIUMINT") ? ftLargeint : ftInteger, 0, 0};
    if (is({"BIGINT", "INT8"}))
        return {ftLargeint, 0, 0, p.unsignedFlag};
    if (is({"BOOLEAN", "BOOL", "BIT"}))
        return {ftBoolean, 0, 0};
    if (is({"DECIMAL", "NUMERIC", "DEC", "NUMBER", "FIXED"})) {
        // Unsized NUMERIC (SQLite money) reads as 19 digits with four decimals.
        if (p.args.isEmpty())
            return {ftFMTBcd, 4, 19};
        // Size holds the decimals and Precision the digits: "DECIMAL(10,2)" gives {ftFMTBcd, 2,
        // 10}, and "DECIMAL(10)" gives {ftFMTBcd, 0, 10}.
        return {ftFMTBcd, arg(p, 1, 0), arg(p, 0, 19)};
    }
    if (is({"MONEY", "SMALLMONEY", "CURRENCY"}))
        return {ftCurrency, 4, 19};
    if (is({"REAL", "DOUBLE", "DOUBLE PRECISION", "FLOAT", "FLOAT4", "FLOAT8"}))
        return {ftFloat, 0, 0};
    if (b == QLatin1String("DATE"))
        return {ftDate, 0, 0};
    if (b == QLatin1String("TIME"))
        return {ftTime, 0, 0};
    if (b == QLatin1String("DATETIME"))
        return {ftDateTime, 0, 0};
    if (b == QLatin1String("TIMESTAMP"))
        return {ftTimeStamp, 0, 0};
    if (is({"BLOB", "TINYBLOB", "MEDIUMBLOB", "LONGBLOB", "BYTEA", "BLOB SUB_TYPE 0", "BLOB SUB_TYPE BINARY",
            "LONG VARBINARY"}))
        return {ftBlob, 0, 0};
    if (is({"IMAGE", "GRAPHIC", "PICTURE"}))
        return {ftGraphic, 0, 0};
    if (b == QLatin1String("BINARY"))
        return {ftBytes, arg(p, 0, 1), 0};
    if (b == QLatin1String("VARBINARY"))
        return {ftVarBytes, arg(p, 0, 0), 0};
    if (is({"GUID", "UUID", "UNIQUEIDENTIFIER"}))
        return {ftGuid, 38, 0};
    // Other names by SQLite's affinity rules; a name that fits none stays unknown.
    if (b.contains(u"INT"))
        return {ftLargeint, 0, 0, p.unsignedFlag && b.contains(u"BIG")};
    if (b.contains(u"CHAR") || b.contains(u"CLOB") || b.contains(u"TEXT"))
        return {ftString, arg(p, 0, 0), 0};
    if (b.contains(u"BLOB"))
        return {ftBlob, 0, 0};
    if (b.contains(u"REAL") || b.contains(u"FLOA") || b.contains(u"DOUB"))
        return {ftFloat, 0, 0};
    return {};
}

} // namespace

// The cache key is the text exactly as given, so "varchar(60)" and "VARCHAR(60)" are separate
// entries that map to the same result.
TFieldTypeInfo FieldTypeOfDeclaredType(const QString& declaredType) {
    // Result sets repeat a handful of declared types: each is worked out once per thread.
    thread_local QHash<QString, TFieldTypeInfo> known;
    if (const auto it = known.constFind(declaredType); it != known.cend())
        return *it;
    const TFieldTypeInfo info = mapDeclaredType(declaredType);
    // Once 512 entries are reached, the whole cache is emptied rather than one entry evicted; a
    // thread never holds more than 512.
    if (known.size() >= 512)
        known.clear();
    known.insert(declaredType, info);
    return info;
}

// A null pointer is treated as an empty type and gives ftUnknown.
TFieldTypeInfo FieldTypeOfDeclaredType(const char* declaredType) {
    if (!declaredType)
        return FieldTypeOfDeclaredType(QString());
    // The transparent hash and std::equal_to<> let find take the string_view directly, without
    // building a std::string on each hit.
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    thread_local std::unordered_map<std::string, TFieldTypeInfo, Hash, std::equal_to<>> known;
    const std::string_view name(declaredType);
    if (const auto it = known.find(name); it != known.end())
        return it->second;
    const TFieldTypeInfo info =
        FieldTypeOfDeclaredType(QString::fromUtf8(name.data(), qsizetype(name.size())));
    if (known.size() >= 512)
        known.clear();
    known.emplace(name, info);
    return info;
}

QString FieldTypeName(TFieldType type) {
    // The names follow the enum's order, so a type's value is its index in the array.
    static const std::array<const char*, ftFMTBcd + 1> names{
        "ftUnknown",    "ftString",     "ftSmallint", "ftInteger",     "ftWord",      "ftBoolean",
        "ftFloat",      "ftCurrency",   "ftBCD",      "ftDate",        "ftTime",      "ftDateTime",
        "ftBytes",      "ftVarBytes",   "ftAutoInc",  "ftBlob",        "ftMemo",      "ftGraphic",
        "ftFmtMemo",    "ftParadoxOle", "ftDBaseOle", "ftTypedBinary", "ftCursor",    "ftFixedChar",
        "ftWideString", "ftLargeint",   "ftADT",      "ftArray",       "ftReference", "ftDataSet",
        "ftOraBlob",    "ftOraClob",    "ftVariant",  "ftInterface",   "ftIDispatch", "ftGuid",
        "ftTimeStamp",  "ftFMTBcd"};
    // Values outside the enum's range are named ftUnknown instead of indexing past the array.
    if (type < 0 || type > ftFMTBcd)
        return QStringLiteral("ftUnknown");
    return QString::fromLatin1(names[static_cast<std::size_t>(type)]);
}

bool IsStringFieldType(TFieldType t) {
    return t == ftString || t == ftFixedChar || t == ftWideString || t == ftMemo || t == ftFmtMemo ||
           t == ftGuid;
}

bool IsIntegerFieldType(TFieldType t) {
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc || t == ftLargeint;
}

bool IsDecimalFieldType(TFieldType t) {
    return t == ftCurrency || t == ftBCD || t == ftFMTBcd;
}

bool IsDateTimeFieldType(TFieldType t) {
    return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp;
}

bool IsBlobFieldType(TFieldType t) {
    // The range ftBlob..ftTypedBinary also takes in ftMemo, ftGraphic, ftFmtMemo, ftParadoxOle and
    // ftDBaseOle.
    return (t >= ftBlob && t <= ftTypedBinary) || t == ftOraBlob || t == ftOraClob;
}

} // namespace zv

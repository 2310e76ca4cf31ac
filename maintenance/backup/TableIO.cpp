#include "maintenance/backup/TableIO.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Folders.h"
#include "platform/dataset/Field.h"
#include "platform/sql/SqlMaria.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>

using namespace zv;

namespace zvmaint {

bool IsPlainIdentifier(const QString& name) {
    if (name.isEmpty() || name.size() > 128 || name.at(0).isDigit())
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
                        u == u'_' || u == u'$';
        if (!ok)
            return false;
    }
    return true;
}

std::vector<TPacketField> PacketFieldsOf(const TSQLQuery& query) {
    std::vector<TPacketField> fields;
    for (const TSQLFieldDef& c : query.FieldDefs()) {
        TPacketField f;
        f.Name = c.Name;
        f.DataType = c.DataType == ftUnknown ? ftString : c.DataType;
        f.Size = c.Size;
        f.Precision = c.Precision;
        if (c.Unsigned && IsIntegerFieldType(c.DataType)) {
            // Beyond i8's range: whole numbers of up to 20 digits as an exact decimal.
            f.DataType = ftFMTBcd;
            f.Size = 0;
            f.Precision = 20;
        }
        fields.push_back(f);
    }
    return fields;
}

bool HasBlobField(const std::vector<TPacketField>& fields) {
    return std::any_of(fields.begin(), fields.end(),
                       [](const TPacketField& f) { return IsBlobFieldType(f.DataType); });
}

int RecordSizeOf(const std::vector<TPacketField>& fields) {
    int size = 0;
    for (const TPacketField& f : fields) {
        if (IsStringFieldType(f.DataType) && !IsBlobFieldType(f.DataType))
            size += (f.Size > 0 ? f.Size : 255) + 1;
        else if (IsBlobFieldType(f.DataType))
            size += 8;
        else if (IsDecimalFieldType(f.DataType))
            size += 34;
        else
            size += 8;
    }
    return std::max(size, 1);
}

namespace {

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// A file written beside its target and renamed to it when complete; removed when anything fails.
class TPartFile {
public:
    explicit TPartFile(const QString& fileName)
        : m_name(fileName), m_part(fileName + QStringLiteral(".part")), m_file(m_part) {}
    ~TPartFile() {
        if (!m_done) {
            m_file.close();
            QFile::remove(m_part);
        }
    }
    TPartFile(const TPartFile&) = delete;
    TPartFile& operator=(const TPartFile&) = delete;

    QFile& create(QIODevice::OpenMode extra = {}) {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | extra))
            throw EDatabaseError(
                QStringLiteral("Cannot create file %1: %2").arg(m_name, m_file.errorString()));
        return m_file;
    }
    // Closes the written file and puts it in the target's place.
    void place() {
        m_file.close();
        if (std::rename(QFile::encodeName(m_part).constData(), QFile::encodeName(m_name).constData()) != 0)
            throw EDatabaseError(QStringLiteral("Cannot write file %1: %2").arg(m_name, systemError(errno)));
        m_done = true;
    }
    const QString& name() const { return m_name; }
    QFile& file() { return m_file; }

private:
    QString m_name;
    QString m_part;
    QFile m_file;
    bool m_done = false;
};

class TPacketFileOut {
public:
    explicit TPacketFileOut(const QString& fileName) : m_file(fileName) {}

    QIODevice& open() { return m_file.create(); }
    void commit() {
        errno = 0;
        if (!m_file.file().flush())
            throw EDatabaseError(
                QStringLiteral("Cannot write file %1: %2").arg(m_file.name(), m_file.file().errorString()));
        m_file.place();
    }

private:
    TPartFile m_file;
};

// What a column's values need so that the packet holds them as the database keeps them.
enum class TKeep : std::uint8_t {
    Plain,   // the conversion to the packet's type changes nothing
    Decimal, // a decimal (DECIMAL, BIGINT UNSIGNED) as its exact text
    Moment,  // a date or time: nothing below the millisecond, nothing the packet's type leaves out
    Whole,   // SQLite, a whole-number column: the number stored must be a 64-bit whole number
    Number,  // SQLite, a floating column: the value stored must be a number
    Float32, // MariaDB FLOAT: the server's text has six digits, so only a zero is sure
};

struct TColumnPlan {
    TKeep keep = TKeep::Plain;
    int decimals = 0; // Decimal: the column's decimals
    QString table;
    QString column;
};

// How the values of each column are kept, and the names its refusals give.
std::vector<TColumnPlan> planOf(const TSQLQuery& query, const std::vector<TPacketField>& fields,
                                const QString& fileName) {
    const TSQLConnection* conn = query.SQLConnection();
    const TDriverKind driver = conn ? conn->DriverKind() : TDriverKind::Unknown;
    const sqlimpl::MariaResult* maria = query.RawResult();
    std::vector<TColumnPlan> plans(fields.size());
    for (int i = 0; i < static_cast<int>(fields.size()) && i < query.FieldCount(); ++i) {
        const TSQLFieldDef& c = query.Fields(i).Def();
        const TFieldType t = fields[static_cast<std::size_t>(i)].DataType;
        TColumnPlan& plan = plans[static_cast<std::size_t>(i)];
        plan.column = c.Name;
        plan.table = query.ColumnTable(i);
        if (plan.table.isEmpty())
            plan.table = QFileInfo(fileName).fileName();
        if ((t == ftBCD || t == ftFMTBcd) &&
            (IsDecimalFieldType(c.DataType) || (c.Unsigned && IsIntegerFieldType(c.DataType)))) {
            plan.keep = TKeep::Decimal;
            plan.decimals = fields[static_cast<std::size_t>(i)].Size;
        } else if (IsDateTimeFieldType(t) && IsDateTimeFieldType(c.DataType)) {
            plan.keep = TKeep::Moment;
        } else if (maria && maria->singleFloat(i) && t == ftFloat) {
            plan.keep = TKeep::Float32;
        } else if (driver == TDriverKind::Sqlite && IsIntegerFieldType(c.DataType) && IsIntegerFieldType(t)) {
            plan.keep = TKeep::Whole;
        } else if (driver == TDriverKind::Sqlite && c.DataType == ftFloat && t == ftFloat) {
            plan.keep = TKeep::Number;
        }
    }
    return plans;
}

// A value the packet cannot hold as the database keeps it: the backup stops, naming it.
[[noreturn]] void refuse(const TColumnPlan& plan, const QString& value, const QString& why) {
    throw EDatabaseError(
        QStringLiteral("Column %1 of table %2 holds %3, which the backup cannot keep as it is: %4")
            .arg(plan.column, plan.table, value, why));
}

QString shortestText(double d) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, d);
    return QString::fromLatin1(buf, r.ptr - buf);
}

// A date or time text as MariaDB and SQLite keep it ("2024-02-29 23:59:59.999999",
// "-838:59:59.5"): why the packet's type of the column cannot hold it, or null.
QString momentFault(const char* text, std::size_t size, TFieldType type) {
    const auto digit = [](char c) {
        return c >= '0' && c <= '9';
    };
    const char* end = text + size;
    const char* dot = std::find(text, end, '.');
    for (const char* p = dot + std::min<std::ptrdiff_t>(4, end - dot); p < end && digit(*p); ++p)
        if (*p != '0')
            return QStringLiteral("its fraction of a second goes below the millisecond");
    if (type == ftTime) {
        int hours = 0;
        const char* p = text;
        for (; p < end && digit(*p); ++p)
            hours = std::min(hours * 10 + (*p - '0'), 100);
        if (size > 0 && (text[0] == '-' || (p < end && *p == ':' && hours > 23)))
            return QStringLiteral("a time of day runs from 00:00:00 to 23:59:59.999");
    }
    return {};
}

// A date the database keeps but the calendar has not ("0000-00-00", "2024-01-00", a year 0): the
// packet's dates are days of the calendar, and readers refuse any other.
const QString kNoCalendarDay =
    QStringLiteral("a date in the packet is a day of the calendar, without a zero year, month or day");

// Why a date or time read for a column does not fit the packet's type as it is, or null. A date the
// database keeps that reads as null is no day of the calendar.
QString momentFit(const TVariant& v, TFieldType type) {
    if (v.isNullOrUnassigned())
        return type == ftTime ? QString() : kNoCalendarDay;
    if (v.type() != VarType::DateTime)
        return {};
    const TDateTime dt = v.toDateTime();
    if (type == ftDate && dt != std::trunc(dt))
        return QStringLiteral("a date in the packet holds no time of day");
    if (type == ftTime && (dt < 0 || dt >= 1))
        return QStringLiteral("a time in the packet holds no date");
    return {};
}

// A decimal number read as a floating value (SQLite keeps DECIMAL and NUMERIC as REAL) as the
// packet's text with at most max(decimals, 4) decimals. A value within binary noise of such a
// decimal is that decimal, as money columns are read; any other must read back as the same number.
bool realDecimal(std::string& out, double d, int decimals) {
    if (!std::isfinite(d))
        return false;
    const int places = std::max(decimals, 4);
    if (places <= 15) {
        static constexpr double kPowers[] = {1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                             1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const double scaled = d * kPowers[places - 4];
        if (std::abs(scaled) < 1e15) {
            const double whole = std::nearbyint(scaled);
            if (std::abs(scaled - whole) < 1e-3 && places == 4) {
                AppendPacketCurrency(out, Currency::fromRaw(static_cast<std::int64_t>(whole)));
                return true;
            }
            if (std::abs(scaled - whole) < 1e-3) {
                char buf[48];
                char* p = std::to_chars(buf, buf + 20, static_cast<std::int64_t>(std::abs(whole))).ptr;
                // The digits with the decimal point placed, zeros in front where needed.
                std::string digits(buf, p);
                if (static_cast<int>(digits.size()) <= places)
                    digits.insert(0, static_cast<std::size_t>(places + 1) - digits.size(), '0');
                digits.insert(digits.size() - static_cast<std::size_t>(places), 1, '.');
                if (whole < 0)
                    digits.insert(0, 1, '-');
                return AppendPacketDecimal(out, digits.data(), digits.size());
            }
        }
    }
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
    if (r.ec != std::errc())
        return false;
    const char* dot = static_cast<const char*>(std::memchr(buf, '.', static_cast<std::size_t>(r.ptr - buf)));
    if (dot && r.ptr - dot - 1 > places)
        return false;
    return AppendPacketDecimal(out, buf, static_cast<std::size_t>(r.ptr - buf));
}

// A decimal column's value, as the database keeps it, appended as the packet's exact text; read
// is the value the query's field holds.
void appendStoredDecimal(std::string& out, const TColumnPlan& plan, const TSQLQuery& query, int i,
                         const TVariant& read) {
    switch (query.StoredType(i)) {
    case VarType::Integer:
        // The whole number as money gives it, or beyond money's range as it is.
        if (read.type() == VarType::Currency)
            AppendPacketCurrency(out, read.toCurrency());
        else
            AppendPacketInteger(out, query.StoredValue(i).toInt64());
        return;
    case VarType::Float: {
        const double d = query.StoredValue(i).toDouble();
        if (!realDecimal(out, d, plan.decimals))
            refuse(plan, shortestText(d),
                   QStringLiteral("it has more than %1 decimals").arg(std::max(plan.decimals, 4)));
        return;
    }
    case VarType::String:
        if (const QByteArrayView text = query.StoredText(i); !text.isNull()) {
            if (AppendPacketDecimal(out, text.data(), std::size_t(text.size())))
                return;
            refuse(plan, QString::fromUtf8(text), QStringLiteral("it is not a decimal number"));
        } else if (const QByteArray shown = query.StoredValue(i).toString().toLatin1();
                   AppendPacketDecimal(out, shown.constData(), std::size_t(shown.size()))) {
            return;
        }
        break;
    default:
        break;
    }
    refuse(plan, read.toString(), QStringLiteral("it is not a decimal number"));
}

// A MariaDB FLOAT's text that stands for its number exactly: a zero.
bool zeroText(const char* text, std::size_t size) {
    std::size_t i = size > 0 && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == size)
        return false;
    for (; i < size; ++i)
        if (text[i] != '0' && text[i] != '.')
            return false;
    return true;
}

constexpr auto kSixDigits = "the server gives FLOAT values to six significant digits only";

// How a column of a MariaDB result goes from the row's text into the packet. The plain codings
// write what the general conversion (client value, field value, packet text) writes for the texts
// they take; any other text, and every other column, goes the general way.
enum class TRawCoding : std::uint8_t { General, Int, UInt, LongLong, Decimal, Text };

TRawCoding rawCodingOf(sqlimpl::MariaKind kind, const TSQLFieldDef& column, const TPacketField& field) {
    const TFieldType t = field.DataType;
    switch (kind) {
    case sqlimpl::MariaKind::Int:
    case sqlimpl::MariaKind::UInt:
    case sqlimpl::MariaKind::LongLong:
        if (IsIntegerFieldType(column.DataType) && IsIntegerFieldType(t))
            return kind == sqlimpl::MariaKind::Int    ? TRawCoding::Int
                   : kind == sqlimpl::MariaKind::UInt ? TRawCoding::UInt
                                                      : TRawCoding::LongLong;
        break;
    case sqlimpl::MariaKind::Text:
        if (IsDecimalFieldType(column.DataType) && column.Size <= 4 && IsDecimalFieldType(t))
            return TRawCoding::Decimal;
        break;
    case sqlimpl::MariaKind::String:
        if (IsStringFieldType(column.DataType) &&
            (t == ftString || t == ftFixedChar || t == ftGuid || t == ftWideString))
            return TRawCoding::Text;
        break;
    default:
        break;
    }
    return TRawCoding::General;
}

// A whole number of the given range written as its text reads; false for any other text.
bool appendWhole(std::string& out, const char* text, unsigned long size, std::int64_t low,
                 std::int64_t high) {
    std::int64_t v = 0;
    const auto r = std::from_chars(text, text + size, v);
    if (r.ec != std::errc() || r.ptr != text + size || v < low || v > high)
        return false;
    AppendPacketInteger(out, v);
    return true;
}

// A decimal text of at most 14 whole digits and 4 decimals ("-12.3400") as money; false for any
// other text.
bool appendDecimal(std::string& out, const char* text, unsigned long size) {
    unsigned long i = 0;
    const bool negative = size > 0 && text[0] == '-';
    if (negative)
        ++i;
    std::int64_t whole = 0;
    int digits = 0;
    for (; i < size && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (++digits > 14)
            return false;
        whole = whole * 10 + (text[i] - '0');
    }
    if (digits == 0)
        return false;
    std::int64_t frac = 0;
    int decimals = 0;
    if (i < size && text[i] == '.')
        for (++i; i < size && text[i] >= '0' && text[i] <= '9'; ++i) {
            if (++decimals > 4)
                return false;
            frac = frac * 10 + (text[i] - '0');
        }
    if (i != size)
        return false;
    for (; decimals < 4; ++decimals)
        frac *= 10;
    const std::int64_t raw = whole * Currency::Scale + frac;
    AppendPacketCurrency(out, Currency::fromRaw(negative ? -raw : raw));
    return true;
}

// The general conversion of a value read for a column to the packet's type.
TVariant packetValue(TFieldType type, const TVariant& v) {
    return v.isNullOrUnassigned() ? TVariant::Null() : TField::ConvertTo(type, v);
}

// A value of the column that does not convert to the packet's type, told with the column's name.
[[noreturn]] void failConversion(const TColumnPlan& plan, const Exception& e) {
    throw EDatabaseError(
        QStringLiteral("Column %1 of table %2: %3").arg(plan.column, plan.table, e.Message()));
}

// writeRows for a query on MariaDB, taking the values from the row texts.
template <class Out>
std::int64_t writeRawRows(TSQLQuery& query, const sqlimpl::MariaResult& result,
                          const std::vector<TPacketField>& fields, Out& file, std::int64_t maxRows,
                          const std::vector<TColumnPlan>& plans) {
    TDataPacketWriter writer(file.open(), fields);
    const int count = static_cast<int>(fields.size());
    std::vector<TRawCoding> codings(fields.size(), TRawCoding::General);
    for (int i = 0; i < count; ++i)
        codings[i] = rawCodingOf(result.kind(i), query.Fields(i).Def(), fields[i]);
    std::int64_t rows = 0;
    while (!query.Eof() && (maxRows < 0 || rows < maxRows)) {
        writer.BeginRow();
        int i = 0;
        try {
            for (; i < count; ++i) {
                const char* text = result.rawText(i);
                if (!text)
                    continue;
                const unsigned long size = result.rawLength(i);
                const TRawCoding coding = codings[i];
                if (coding != TRawCoding::General) {
                    std::string& out = writer.ValueText(i);
                    const std::size_t mark = out.size();
                    bool done = false;
                    switch (coding) {
                    case TRawCoding::Int:
                        done = appendWhole(out, text, size, std::numeric_limits<int>::min(),
                                           std::numeric_limits<int>::max());
                        break;
                    case TRawCoding::UInt:
                        done = appendWhole(out, text, size, 0, std::numeric_limits<unsigned>::max());
                        break;
                    case TRawCoding::LongLong:
                        done = appendWhole(out, text, size, std::numeric_limits<std::int64_t>::min(),
                                           std::numeric_limits<std::int64_t>::max());
                        break;
                    case TRawCoding::Decimal:
                        done = appendDecimal(out, text, size);
                        break;
                    case TRawCoding::Text:
                        done = AppendPacketUtf8(out, text, size);
                        break;
                    case TRawCoding::General:
                        break;
                    }
                    if (done)
                        continue;
                    out.resize(mark);
                    writer.UndoValue();
                }
                const TColumnPlan& plan = plans[static_cast<std::size_t>(i)];
                switch (plan.keep) {
                case TKeep::Decimal:
                    if (!AppendPacketDecimal(writer.ValueText(i), text, size)) {
                        writer.UndoValue();
                        refuse(plan, QString::fromUtf8(text, qsizetype(size)),
                               QStringLiteral("it is not a decimal number"));
                    }
                    continue;
                case TKeep::Moment:
                    if (const QString why = momentFault(text, size, fields[i].DataType); !why.isNull())
                        refuse(plan, QString::fromUtf8(text, qsizetype(size)), why);
                    break;
                case TKeep::Float32:
                    if (!zeroText(text, size))
                        refuse(plan, QString::fromUtf8(text, qsizetype(size)),
                               QString::fromLatin1(kSixDigits));
                    break;
                default:
                    break;
                }
                const TVariant v = query.RawValue(i);
                if (plan.keep == TKeep::Moment)
                    if (const QString why = momentFit(v, fields[i].DataType); !why.isNull())
                        refuse(plan, QString::fromUtf8(text, qsizetype(size)), why);
                writer.WriteValue(i, packetValue(fields[i].DataType, v));
            }
        } catch (const EConvertError& e) {
            failConversion(plans[static_cast<std::size_t>(i)], e);
        } catch (const EVariantError& e) {
            failConversion(plans[static_cast<std::size_t>(i)], e);
        }
        writer.EndRow();
        ++rows;
        query.NextRaw();
    }
    writer.Finish();
    file.commit();
    return rows;
}

// A value of the query's current row for the packet, read the general way; a value the packet
// cannot hold as the database keeps it is refused.
void writeGeneralValue(TDataPacketWriter& writer, int i, const TSQLQuery& query, const TPacketField& field,
                       const TColumnPlan& plan) {
    const TVariant& v = query.Fields(i).Value();
    if (v.isNullOrUnassigned()) {
        // A date kept as a text that reads as no date.
        if (plan.keep == TKeep::Moment)
            if (const QByteArrayView text = query.StoredText(i); !text.trimmed().isEmpty())
                if (const QString why = momentFit(v, field.DataType); !why.isNull())
                    refuse(plan, QString::fromUtf8(text), why);
        return;
    }
    switch (plan.keep) {
    case TKeep::Plain:
        break;
    case TKeep::Decimal:
        appendStoredDecimal(writer.ValueText(i), plan, query, i, v);
        return;
    case TKeep::Moment: {
        const QByteArrayView text = query.StoredText(i);
        const auto shown = [&] {
            return text.isNull() ? v.toString() : QString::fromUtf8(text);
        };
        if (!text.isNull())
            if (const QString why = momentFault(text.data(), std::size_t(text.size()), field.DataType);
                !why.isNull())
                refuse(plan, shown(), why);
        if (const QString why = momentFit(v, field.DataType); !why.isNull())
            refuse(plan, shown(), why);
        break;
    }
    case TKeep::Whole: {
        const VarType stored = query.StoredType(i);
        if (stored == VarType::Float) {
            const double d = query.StoredValue(i).toDouble();
            if (!(d >= -0x1p63 && d < 0x1p63 && d == std::trunc(d)))
                refuse(plan, shortestText(d), QStringLiteral("it is not a whole number of 64 bits"));
            writer.WriteValue(i, TVariant(static_cast<std::int64_t>(d)));
            return;
        }
        if (stored != VarType::Integer)
            refuse(plan, query.StoredValue(i).toString(), QStringLiteral("it is not a number"));
        break;
    }
    case TKeep::Number: {
        const VarType stored = query.StoredType(i);
        if (stored != VarType::Integer && stored != VarType::Float)
            refuse(plan, v.toString(), QStringLiteral("it is not a number"));
        break;
    }
    case TKeep::Float32: {
        const QByteArrayView text = query.StoredText(i);
        if (!zeroText(text.data(), std::size_t(text.size())))
            refuse(plan, QString::fromUtf8(text), QString::fromLatin1(kSixDigits));
        break;
    }
    }
    writer.WriteValue(i, packetValue(field.DataType, v));
}

template <class Out>
std::int64_t writeRows(TSQLQuery& query, const std::vector<TPacketField>& fields, Out& file,
                       std::int64_t maxRows, TRowReading reading, const QString& fileName) {
    const std::vector<TColumnPlan> plans = planOf(query, fields, fileName);
    if (const sqlimpl::MariaResult* result = query.RawResult();
        reading == TRowReading::Fast && result && static_cast<int>(fields.size()) == query.FieldCount())
        return writeRawRows(query, *result, fields, file, maxRows, plans);
    TDataPacketWriter writer(file.open(), fields);
    const int count = static_cast<int>(fields.size());
    std::int64_t rows = 0;
    while (!query.Eof() && (maxRows < 0 || rows < maxRows)) {
        writer.BeginRow();
        int i = 0;
        try {
            for (; i < count; ++i)
                writeGeneralValue(writer, i, query, fields[static_cast<std::size_t>(i)],
                                  plans[static_cast<std::size_t>(i)]);
        } catch (const EConvertError& e) {
            failConversion(plans[static_cast<std::size_t>(i)], e);
        } catch (const EVariantError& e) {
            failConversion(plans[static_cast<std::size_t>(i)], e);
        }
        writer.EndRow();
        ++rows;
        query.Next();
    }
    writer.Finish();
    file.commit();
    return rows;
}

std::atomic<TFileSyncCall> fileSyncCall{&::fsync};

// What keeps the file (or folder) from the disk; empty when it is there.
QString syncFailure(const QString& path, bool folder) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        return QStringLiteral("Cannot open file %1: %2").arg(path, systemError(errno));
    const int rc = fileSyncCall.load()(fd);
    const int error = errno;
    ::close(fd);
    if (rc != 0)
        return QStringLiteral("Cannot write file %1 to the disk: %2").arg(path, systemError(error));
    return {};
}

void syncPath(const QString& path, bool folder) {
    if (const QString failure = syncFailure(path, folder); !failure.isEmpty())
        throw EDatabaseError(failure);
}

// Writes the whole buffer; 0 or the system's error.
int writeAll(int fd, const std::string& bytes) {
    const char* at = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        at += n;
        left -= static_cast<std::size_t>(n);
    }
    return 0;
}

} // namespace

TFileSyncCall SetFileSyncCall(TFileSyncCall call) {
    return fileSyncCall.exchange(call ? call : &::fsync);
}

struct TSetOutput::Impl {
    std::mutex mutex;
    std::condition_variable changed;
    bool stop = false;
    bool syncFiles = true;
    // The bytes the writer thread is writing to writeFd (nullptr: it is idle) and its first
    // failure for the file.
    const std::string* writeJob = nullptr;
    int writeFd = -1;
    int writeError = 0;
    // Finished files waiting for the syncer thread, and the failure of each it has synced.
    std::deque<QString> toSync;
    bool syncing = false;
    QHash<QString, QString> synced;
    // The pieces a file's bytes are gathered in, kept from one file to the next.
    std::string pieces[2];
    std::thread writer;
    std::thread syncer;

    void writeLoop() {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return stop || writeJob; });
            if (!writeJob)
                return;
            const std::string* job = writeJob;
            const int fd = writeFd;
            const bool skip = writeError != 0;
            lock.unlock();
            const int error = skip ? 0 : writeAll(fd, *job);
            lock.lock();
            if (error && !writeError)
                writeError = error;
            writeJob = nullptr;
            changed.notify_all();
        }
    }

    void syncLoop() {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return stop || !toSync.empty(); });
            if (stop)
                return;
            const QString file = toSync.front();
            toSync.pop_front();
            syncing = true;
            lock.unlock();
            const QString failure = syncFailure(file, false);
            lock.lock();
            synced.insert(file, failure);
            syncing = false;
            changed.notify_all();
        }
    }

    // Hands bytes to the writer thread once it is idle.
    void write(int fd, const std::string* bytes) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return !writeJob; });
        writeJob = bytes;
        writeFd = fd;
        changed.notify_all();
    }

    // Waits until the writer thread is idle; its first failure since the last call, or 0.
    int drain() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return !writeJob; });
        return std::exchange(writeError, 0);
    }

    QHash<QString, QString> waitSynced() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return toSync.empty() && !syncing; });
        return synced;
    }
};

namespace {

// A sequential device that passes its bytes to the writer thread in large pieces, two buffers
// taking turns.
class TQueuedDevice : public QIODevice {
public:
    static constexpr std::size_t kPiece = 1 << 20;

    TQueuedDevice(TSetOutput::Impl& output, int fd) : m_output(output), m_fd(fd), m_buffers(output.pieces) {
        for (int i = 0; i < 2; ++i) {
            m_buffers[i].clear();
            m_buffers[i].reserve(kPiece + kPiece / 4);
        }
    }
    bool isSequential() const override { return true; }
    // Everything written has reached the file; 0 or the system's error.
    int drain() {
        pass();
        return m_output.drain();
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        m_buffers[m_filling].append(data, static_cast<std::size_t>(size));
        if (m_buffers[m_filling].size() >= kPiece)
            pass();
        return size;
    }

private:
    void pass() {
        if (m_buffers[m_filling].empty())
            return;
        m_output.write(m_fd, &m_buffers[m_filling]);
        m_filling ^= 1;
        // The writer thread is done with this one: it took the other only after finishing it.
        m_buffers[m_filling].clear();
    }

    TSetOutput::Impl& m_output;
    int m_fd;
    std::string* m_buffers;
    int m_filling = 0;
};

// TPacketFileOut with the bytes written by the set's writer thread.
class TQueuedFileOut {
public:
    TQueuedFileOut(TSetOutput::Impl& output, const QString& fileName) : m_output(output), m_file(fileName) {}
    ~TQueuedFileOut() {
        if (m_device)
            m_output.drain(); // the file is dropped: what is held need not be written
    }
    TQueuedFileOut(const TQueuedFileOut&) = delete;
    TQueuedFileOut& operator=(const TQueuedFileOut&) = delete;

    QIODevice& open() {
        QFile& file = m_file.create(QIODevice::Unbuffered);
        m_device = std::make_unique<TQueuedDevice>(m_output, file.handle());
        m_device->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        return *m_device;
    }
    void commit() {
        // As the packet writer reports a file that fails it.
        if (const int error = m_device->drain())
            throw EDatabaseError(QStringLiteral("Cannot write the data packet %1: %2")
                                     .arg(m_file.file().fileName(), systemError(error)));
        m_device.reset();
        m_file.place();
    }

private:
    TSetOutput::Impl& m_output;
    TPartFile m_file;
    std::unique_ptr<TQueuedDevice> m_device;
};

} // namespace

TSetOutput::TSetOutput(bool syncFiles) : d(std::make_unique<Impl>()) {
    d->syncFiles = syncFiles;
    d->writer = std::thread([impl = d.get()] { impl->writeLoop(); });
    try {
        d->syncer = std::thread([impl = d.get()] { impl->syncLoop(); });
    } catch (...) {
        {
            const std::lock_guard lock(d->mutex);
            d->stop = true;
            d->changed.notify_all();
        }
        d->writer.join();
        throw;
    }
}

TSetOutput::~TSetOutput() {
    {
        const std::lock_guard lock(d->mutex);
        d->stop = true;
        d->changed.notify_all();
    }
    d->writer.join();
    d->syncer.join();
}

std::int64_t TSetOutput::WritePacket(TSQLQuery& query, const std::vector<TPacketField>& fields,
                                     const QString& fileName, std::int64_t maxRows) {
    std::int64_t rows = 0;
    {
        TQueuedFileOut file(*d, fileName);
        rows = writeRows(query, fields, file, maxRows, TRowReading::Fast, fileName);
    }
    if (d->syncFiles) {
        const std::lock_guard lock(d->mutex);
        d->toSync.push_back(fileName);
        d->changed.notify_all();
    }
    return rows;
}

std::int64_t WriteQueryToPacketFile(TSQLQuery& query, const std::vector<TPacketField>& fields,
                                    const QString& fileName, std::int64_t maxRows, TRowReading reading) {
    TPacketFileOut file(fileName);
    return writeRows(query, fields, file, maxRows, reading, fileName);
}

void SyncToDisk(const QStringList& files, const QString& folder, TSetOutput* output) {
    const QHash<QString, QString> synced = output ? output->d->waitSynced() : QHash<QString, QString>();
    for (const QString& f : files) {
        if (const auto it = synced.constFind(f); it != synced.cend()) {
            if (!it->isEmpty())
                throw EDatabaseError(*it);
            continue;
        }
        syncPath(f, false);
    }
    syncPath(folder, true);
}

std::int64_t CountPacketRows(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EDatabaseError(QStringLiteral("Cannot open file %1: %2").arg(fileName, file.errorString()));
    TDataPacketReader reader(file, fileName);
    std::int64_t rows = 0;
    while (reader.SkipRow())
        ++rows;
    return rows;
}

TTableInserter::TTableInserter(TSQLConnection& conn, const QString& table,
                               const std::vector<TPacketField>& fields, int batchRows, TInsertSending sending)
    : m_conn(conn), m_table(table), m_fields(fields) {
    if (!IsPlainIdentifier(table))
        throw EDatabaseError(QStringLiteral("Invalid table name: %1").arg(table));
    QStringList tableColumns;
    conn.GetFieldNames(table, tableColumns);
    if (tableColumns.isEmpty())
        throw EDatabaseError(QStringLiteral("Table %1 not found").arg(table));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].DataType == ftDataSet)
            continue;
        for (const QString& c : tableColumns)
            if (c.compare(fields[i].Name, Qt::CaseInsensitive) == 0 && IsPlainIdentifier(c)) {
                m_fieldIndex.push_back(static_cast<int>(i));
                m_types.push_back(fields[i].DataType);
                m_columns.append(c);
                break;
            }
    }
    // On SQLite decimals money cannot hold and times with milliseconds are bound as SQLite kept them.
    const bool sqlite = conn.DriverKind() == TDriverKind::Sqlite;
    for (const TFieldType t : m_types)
        m_keepOnSqlite.push_back(
            sqlite && (t == ftBCD || t == ftFMTBcd || t == ftTime || t == ftDateTime || t == ftTimeStamp));
    // Drivers limit the parameters of one statement (SQLite 32766, MariaDB 65535).
    const int perRow = std::max<int>(1, static_cast<int>(m_columns.size()));
    m_batchRows = std::clamp(30000 / perRow, 1, std::max(1, batchRows));
    if (sending == TInsertSending::Ahead && TSQLTextPipe::Supported(conn) && !m_columns.isEmpty()) {
        // A statement stays well inside the server's packet limit.
        TSQLQuery limit(&conn);
        limit.SetSQLText(QStringLiteral("SELECT @@max_allowed_packet"));
        limit.Open();
        const std::int64_t packet = limit.Fields(0).AsLargeInt();
        limit.Close();
        m_textLimit = std::clamp<std::int64_t>(packet / 4, 16 * 1024, TextStatementBytes);
        m_pipe = std::make_unique<TSQLTextPipe>(conn);
        m_head = (QStringLiteral("INSERT INTO ") + m_table + QStringLiteral(" (") + m_columns.join(u',') +
                  QStringLiteral(") VALUES "))
                     .toUtf8();
        m_text.reserve(m_textLimit * 2);
        m_text.append(m_head);
    }
}

TTableInserter::~TTableInserter() = default;

QStringList TTableInserter::Columns() const {
    return m_columns;
}

bool TTableInserter::Fits(const QString& table, const std::vector<TPacketField>& fields) const {
    if (table.compare(m_table, Qt::CaseInsensitive) != 0 || fields.size() != m_fields.size())
        return false;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].Name.compare(m_fields[i].Name, Qt::CaseInsensitive) != 0 ||
            fields[i].DataType != m_fields[i].DataType)
            return false;
    return true;
}

TSQLQuery& TTableInserter::statementFor(int rows) {
    auto build = [&](int n) {
        auto q = std::make_unique<TSQLQuery>(&m_conn);
        QString sql = QStringLiteral("INSERT INTO ") + m_table + QStringLiteral(" (") + m_columns.join(u',') +
                      QStringLiteral(") VALUES ");
        for (int r = 0; r < n; ++r) {
            sql += r ? QStringLiteral(",(") : QStringLiteral("(");
            for (qsizetype c = 0; c < m_columns.size(); ++c)
                sql += (c ? QStringLiteral(",:P") : QStringLiteral(":P")) + QString::number(r) + u'_' +
                       QString::number(c);
            sql += u')';
        }
        q->SetSQLText(sql);
        return q;
    };
    if (rows == m_batchRows) {
        if (!m_full)
            m_full = build(rows);
        return *m_full;
    }
    if (!m_tail || m_tailRows != rows) {
        m_tail = build(rows);
        m_tailRows = rows;
    }
    return *m_tail;
}

void TTableInserter::Add(const TPacketRow& row) {
    if (m_pipe) {
        addText(row);
        return;
    }
    // The rows of a batch keep their storage from one batch to the next.
    if (m_held == m_rows.size())
        m_rows.emplace_back(m_fieldIndex.size());
    std::vector<TVariant>& values = m_rows[m_held++];
    for (std::size_t c = 0; c < m_fieldIndex.size(); ++c) {
        const std::size_t i = static_cast<std::size_t>(m_fieldIndex[c]);
        values[c] = i < row.Values.size() ? row.Values[i] : TVariant::Null();
    }
    if (static_cast<int>(m_held) >= m_batchRows)
        Flush();
}

void TTableInserter::Flush() {
    if (m_pipe) {
        if (m_textRows > 0)
            sendText();
        waitAhead();
        return;
    }
    sendBound();
}

void TTableInserter::SendHeld() {
    if (!m_pipe) {
        sendBound();
        return;
    }
    if (m_textRows > 0)
        sendText();
}

void TTableInserter::waitAhead() {
    try {
        m_pipe->Wait();
    } catch (...) {
        m_failedSource = m_aheadSource;
        throw;
    }
}

void TTableInserter::sendBound() {
    if (m_held == 0)
        return;
    if (m_columns.isEmpty())
        throw EDatabaseError(QStringLiteral("No column of table %1 in the data").arg(m_table));
    const int n = static_cast<int>(m_held);
    TSQLQuery& q = statementFor(n);
    QList<TParam>& params = q.Params();
    const qsizetype cols = m_columns.size();
    for (int r = 0; r < n; ++r)
        for (qsizetype c = 0; c < cols; ++c) {
            TParam& p = params[r * cols + c];
            const TVariant& v = m_rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            p.DataType = m_types[static_cast<std::size_t>(c)];
            p.Value = v.isNullOrUnassigned() ? TVariant::Null() : v;
            if (m_keepOnSqlite[static_cast<std::size_t>(c)] &&
                (p.Value.type() == VarType::String || p.Value.type() == VarType::DateTime))
                keepOnSqlite(p);
        }
    try {
        q.ExecSQL();
    } catch (...) {
        m_failedSource = m_source;
        throw;
    }
    m_sent += n;
    m_held = 0;
    if (OnBatch)
        OnBatch(m_sent);
}

void TTableInserter::keepOnSqlite(TParam& p) {
    const VarType kind = p.Value.type();
    if ((p.DataType == ftBCD || p.DataType == ftFMTBcd) && kind == VarType::String) {
        // A decimal money cannot hold: the whole number or the floating value SQLite kept.
        const QByteArray text = p.Value.toString().toLatin1();
        const char* begin = text.constData();
        const char* end = begin + text.size();
        std::int64_t whole = 0;
        if (const auto r = std::from_chars(begin, end, whole); r.ec == std::errc() && r.ptr == end) {
            p.Value = TVariant(whole);
            return;
        }
        double d = 0;
        if (const auto r = std::from_chars(begin, end, d); r.ec == std::errc() && r.ptr == end)
            p.Value = TVariant(d);
        return;
    }
    if ((p.DataType == ftTime || p.DataType == ftDateTime || p.DataType == ftTimeStamp) &&
        kind == VarType::DateTime) {
        // Milliseconds are kept in the text (the date binding leaves them out).
        const QDateTime moment = toQDateTime(p.Value.toDateTime());
        if (moment.time().msec() == 0)
            return;
        const QString time = moment.time().toString(QStringLiteral("HH:mm:ss.zzz"));
        p.Value = TVariant(
            p.DataType == ftTime ? time : moment.date().toString(QStringLiteral("yyyy-MM-dd")) + u' ' + time);
    }
}

void TTableInserter::addText(const TPacketRow& row) {
    const qsizetype cols = m_columns.size();
    m_text.append(m_textRows ? ",(" : "(");
    for (qsizetype c = 0; c < cols; ++c) {
        if (c)
            m_text.append(',');
        const std::size_t i = static_cast<std::size_t>(m_fieldIndex[static_cast<std::size_t>(c)]);
        static const TVariant null = TVariant::Null();
        const TVariant& v = i < row.Values.size() ? row.Values[i] : null;
        if (!m_pipe->AppendLiteral(m_text, v, m_types[static_cast<std::size_t>(c)])) {
            // The statement before fails first, as it would have run first.
            waitAhead();
            m_failedSource = m_source;
            const QString name = QStringLiteral("P%1_%2").arg(m_textRows).arg(c);
            m_text = m_head;
            m_textRows = 0;
            throw ESQLError(QStringLiteral("Parameter '%1' holds no finite number").arg(name),
                            QString::fromUtf8(m_head) + u'(' + u':' + name + u')');
        }
    }
    m_text.append(')');
    ++m_textRows;
    if (m_text.size() >= m_textLimit)
        sendText();
}

void TTableInserter::sendText() {
    // The failure names the statement by its first and last row of parameters.
    const auto rowOf = [&](int r) -> QString {
        QString text = QStringLiteral("(");
        for (qsizetype c = 0; c < m_columns.size(); ++c)
            text += (c ? QStringLiteral(",:P") : QStringLiteral(":P")) + QString::number(r) + u'_' +
                    QString::number(c);
        return text + u')';
    };
    QString shown = QString::fromUtf8(m_head) + rowOf(0);
    if (m_textRows > 1)
        shown += (m_textRows > 2 ? QStringLiteral(",...,") : QStringLiteral(",")) + rowOf(m_textRows - 1);
    waitAhead();
    try {
        m_pipe->Send(m_text, shown);
    } catch (...) {
        m_failedSource = m_source;
        throw;
    }
    m_aheadSource = m_source;
    m_sent += m_textRows;
    m_text.truncate(m_head.size());
    m_textRows = 0;
    if (OnBatch)
        OnBatch(m_sent);
}

std::unique_ptr<TSQLConnection> ConnectionLike(const TSQLConnection& conn, const QString& suffix,
                                               const QString& database) {
    auto like = std::make_unique<TSQLConnection>();
    like->ConnectionName = conn.ConnectionName + suffix;
    like->DriverName = conn.DriverName;
    like->GetDriverFunc = conn.GetDriverFunc;
    like->LibraryName = conn.LibraryName;
    like->VendorLib = conn.VendorLib;
    like->LoginPrompt = false;
    like->BaseDirectory = conn.BaseDirectory;
    if (database.isNull()) {
        like->Params = conn.Params;
        return like;
    }
    QStringList params;
    for (const QString& line : conn.Params)
        if (line.section(u'=', 0, 0).trimmed().compare(QStringLiteral("Database"), Qt::CaseInsensitive) != 0)
            params.append(line);
    params.append(QStringLiteral("Database=") + database);
    like->Params = params;
    return like;
}

namespace {

// Begins a read of the database as it stands now on a MariaDB session. The level is set for
// this transaction only; the session keeps its own.
void beginMariaSnapshot(TSQLConnection& session) {
    session.ExecuteDirect(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ"));
    session.ExecuteDirect(QStringLiteral("START TRANSACTION WITH CONSISTENT SNAPSHOT, READ ONLY"));
}

// The listed tables that exist, as the server spells them, each once.
QStringList existingTables(TSQLConnection& conn, const QStringList& tables) {
    const QStringList names = conn.GetTableNames();
    QStringList found;
    for (const QString& table : tables)
        for (const QString& name : names)
            if (name.compare(table, Qt::CaseInsensitive) == 0) {
                if (IsPlainIdentifier(name) && !found.contains(name))
                    found.append(name);
                break;
            }
    return found;
}

// The first value of a statement on an SQLite connection (empty without a row).
QString sqliteValue(TSQLConnection& conn, const QString& sql) {
    TSQLQuery q(&conn);
    q.SetSQLText(sql);
    q.Open();
    return q.Eof() ? QString() : q.Fields(0).AsString();
}

// Copies the SQLite database file from into the new file to as it stands at one moment; false,
// with nothing copied, when the database is in WAL mode. The file is read in large pieces inside one
// read transaction on the database: with a rollback journal a writer changes the file only under
// a lock that no reader may hold, so the file stays as it was, and writers wait only while it is
// copied (about 1 ms per MB, three times sooner than page by page through the online backup).
bool copySqliteDatabase(const QString& from, const QString& to) {
    sqlite3* source = nullptr;
    int fd = -1;
    const auto release = [&] {
        if (fd >= 0)
            ::close(fd);
        sqlite3_close(source); // ends the read transaction
    };
    const auto fail = [&](const QString& why) {
        release();
        QFile::remove(to);
        throw EDatabaseError(QStringLiteral("Cannot copy the database %1 to %2: %3").arg(from, to, why));
    };
    const auto sqliteFailure = [&] {
        fail(QString::fromUtf8(sqlite3_errmsg(source)));
    };
    if (sqlite3_open_v2(QFile::encodeName(from).constData(), &source, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK)
        sqliteFailure();
    // A writer's commit in progress is waited for as the connections of the system wait.
    sqlite3_busy_timeout(source, 10000);
    // The first read takes the lock (and rolls back what a writer that died left half-written).
    if (sqlite3_exec(source, "BEGIN; SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr) !=
        SQLITE_OK)
        sqliteFailure();
    sqlite3_stmt* mode = nullptr;
    if (sqlite3_prepare_v2(source, "PRAGMA journal_mode", -1, &mode, nullptr) != SQLITE_OK)
        sqliteFailure();
    const bool wal = sqlite3_step(mode) == SQLITE_ROW &&
                     QByteArrayView(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)))
                             .compare("wal", Qt::CaseInsensitive) == 0;
    sqlite3_finalize(mode);
    if (wal) {
        release();
        return false;
    }
    sqlite3_file* file = nullptr;
    sqlite3_int64 size = 0;
    if (sqlite3_file_control(source, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods || file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        fail(QStringLiteral("the database file cannot be read"));
    fd = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        fail(systemError(errno));
    std::string piece;
    for (sqlite3_int64 at = 0; at < size;) {
        piece.resize(static_cast<std::size_t>(std::min<sqlite3_int64>(1 << 20, size - at)));
        if (file->pMethods->xRead(file, piece.data(), static_cast<int>(piece.size()), at) != SQLITE_OK)
            fail(QStringLiteral("the database file cannot be read"));
        if (const int error = writeAll(fd, piece))
            fail(systemError(error));
        at += static_cast<sqlite3_int64>(piece.size());
    }
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        fail(systemError(errno));
    release();
    return true;
}

// A session on a private copy of the SQLite database file, the database as it stands now; none
// when the database is in WAL mode.
//
// The copy needs as much room as the database file (its pages) in the temporary folder (TMPDIR):
// the backup refuses, saying so, when there is less. It is made in a folder of its own (readable
// by this user only); once the session has it open, the file and the folder are removed, and the
// session reads the open file, whose room is given back when the session closes, also when the
// process dies. Failures remove them too.
std::unique_ptr<TSQLConnection> sqliteCopySession(TSQLConnection& conn, const QString& file) {
    const std::int64_t bytes = sqliteValue(conn, QStringLiteral("PRAGMA page_count")).toLongLong() *
                               sqliteValue(conn, QStringLiteral("PRAGMA page_size")).toLongLong();
    const QString temp = TempDir();
    QTemporaryDir folder(temp + QStringLiteral("/zvbackup-XXXXXX"));
    if (!folder.isValid())
        throw EDatabaseError(QStringLiteral("Cannot make a folder for the copy of the database in %1: %2")
                                 .arg(temp, folder.errorString()));
    const QStorageInfo room(folder.path());
    if (room.isValid() && room.bytesAvailable() < bytes)
        throw EDatabaseError(
            QStringLiteral(
                "The backup reads a copy of the database, which needs %1 MB in %2; there are %3 MB free")
                .arg((bytes >> 20) + 1)
                .arg(temp)
                .arg(room.bytesAvailable() >> 20));
    const QString copy = folder.filePath(QStringLiteral("copy.db"));
    if (!copySqliteDatabase(file, copy))
        return nullptr;
    std::unique_ptr<TSQLConnection> session = ConnectionLike(conn, QStringLiteral("$COPY"), copy);
    session->Open();
    // The file is opened with the session and its schema read: from here on the open file serves.
    sqliteValue(*session, QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
    return session;
}

} // namespace

TReadSnapshot::TReadSnapshot(TSQLConnection& conn, const QStringList& tables)
    : m_conn(&conn), m_reader(&conn) {
    const TDriverKind kind = conn.DriverKind();
    if (kind == TDriverKind::Sqlite) {
        if (conn.InTransaction())
            return; // its reads see one moment already
        // With a rollback journal a read transaction would make writers wait until the backup ends;
        // in WAL mode it does not.
        const bool wal =
            sqliteValue(conn, QStringLiteral("PRAGMA journal_mode")).compare(u"wal", Qt::CaseInsensitive) ==
            0;
        QString file; // empty for a database in memory
        {
            TSQLQuery list(&conn);
            list.SetSQLText(QStringLiteral("PRAGMA database_list"));
            list.Open();
            for (; !list.Eof(); list.Next())
                if (list.Fields(1).AsString() == u"main")
                    file = list.Fields(2).AsString();
        }
        try {
            conn.ExecuteDirect(QStringLiteral("BEGIN"));
        } catch (const EDatabaseError&) {
            return; // a transaction begun by the caller's own statement
        }
        if (!wal && !file.isEmpty()) {
            // Nothing is read in this transaction: it only told that the caller is in none.
            conn.ExecuteDirect(QStringLiteral("COMMIT"));
            m_own = sqliteCopySession(conn, file);
            if (m_own) {
                m_reader = m_own.get();
                return;
            }
            conn.ExecuteDirect(QStringLiteral("BEGIN")); // the owner switched it to WAL meanwhile
        }
        m_readerBegun = true;
        try {
            // The moment is fixed by the first read.
            TSQLQuery first(&conn);
            first.SetSQLText(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
            first.Open();
        } catch (...) {
            End();
            throw;
        }
        return;
    }
    if (kind != TDriverKind::MySql)
        return;
    if (conn.InTransaction()) {
        // The caller's work is not committed by the backup's transaction, and the lock would wait
        // for it: everything is read on one session of the backup's own.
        m_own = ConnectionLike(conn, QStringLiteral("$READ"));
        try {
            m_own->Open();
            beginMariaSnapshot(*m_own);
        } catch (const std::exception&) {
            m_own.reset();
            return; // read inside the caller's transaction, as it stands
        }
        m_reader = m_own.get();
        m_readerBegun = true;
        return;
    }
    try {
        // While the lock is held no write to the tables can commit, so both transactions begun
        // under it see them alike.
        const QStringList locked = existingTables(*m_reader, tables);
        if (!locked.isEmpty()) {
            auto second = ConnectionLike(conn, QStringLiteral("$WINDOWS"));
            second->Open();
            const auto lock = ConnectionLike(conn, QStringLiteral("$SNAPSHOT"));
            lock->Open();
            // Writers queue behind a lock being waited for: the wait is short.
            lock->ExecuteDirect(QStringLiteral("SET SESSION lock_wait_timeout = 5"));
            QStringList list;
            for (const QString& table : locked)
                list.append(u'`' + table + QStringLiteral("` READ"));
            lock->ExecuteDirect(QStringLiteral("LOCK TABLES ") + list.join(QStringLiteral(", ")));
            beginMariaSnapshot(*m_reader);
            m_readerBegun = true;
            beginMariaSnapshot(*second);
            lock->ExecuteDirect(QStringLiteral("UNLOCK TABLES"));
            m_second = std::move(second);
        }
    } catch (const std::exception&) {
        // No second session of that moment: everything is read on the first.
    }
    if (!m_readerBegun) {
        try {
            beginMariaSnapshot(*m_reader);
        } catch (...) {
            End();
            throw;
        }
        m_readerBegun = true;
    }
}

TReadSnapshot::~TReadSnapshot() {
    End();
}

void TReadSnapshot::End() {
    m_second.reset();
    if (m_readerBegun) {
        m_readerBegun = false;
        // A read changes nothing: a failed commit leaves nothing behind that a rollback would not.
        try {
            m_reader->ExecuteDirect(QStringLiteral("COMMIT"));
        } catch (const std::exception&) {
            try {
                m_reader->ExecuteDirect(QStringLiteral("ROLLBACK"));
            } catch (const std::exception&) { // the session is gone with its transaction
            }
        }
    }
    m_reader = m_conn;
    m_own.reset();
}

std::int64_t LoadPacketFileIntoTable(TSQLConnection& conn, const QString& table, const QString& fileName,
                                     const std::function<void(std::int64_t)>& onBatch,
                                     std::unique_ptr<TTableInserter>* reuse) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EDatabaseError(QStringLiteral("Cannot open file %1: %2").arg(fileName, file.errorString()));
    TDataPacketReader reader(file, fileName);
    std::unique_ptr<TTableInserter> own;
    std::unique_ptr<TTableInserter>& inserter = reuse ? *reuse : own;
    if (!inserter || !inserter->Fits(table, reader.Fields()))
        inserter = std::make_unique<TTableInserter>(conn, table, reader.Fields());
    const std::int64_t before = inserter->RowsSent();
    inserter->OnBatch = [&](std::int64_t sent) {
        if (onBatch)
            onBatch(sent - before);
    };
    TPacketRow row;
    while (reader.ReadRow(row))
        inserter->Add(row);
    inserter->Flush();
    inserter->OnBatch = nullptr;
    return inserter->RowsSent() - before;
}

} // namespace zvmaint

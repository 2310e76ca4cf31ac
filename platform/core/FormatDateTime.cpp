/*
 * Renders a date-time through a picture format. DateTimeWriter decodes the value into calendar and
 * clock fields once. append then walks the format token by token, writing numbers, English day and
 * month names, separators and am/pm markers taken from FormatSettings(). For tokens such as "c",
 * "t" and "ddddd" it recurses into the settings' own date and time formats. FormatDateTime checks
 * the value first, uses "c" for an empty format and returns the text collected across those calls.
 */
#include "platform/core/SysUtils.h"

#include <QStringList>

namespace zv {

namespace {

const char16_t* const ShortDayNames[7] = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
const char16_t* const LongDayNames[7] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                         u"Thursday", u"Friday", u"Saturday"};
const char16_t* const ShortMonthNames[12] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                             u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
const char16_t* const LongMonthNames[12] = {u"January",   u"February", u"March",    u"April",
                                            u"May",       u"June",     u"July",     u"August",
                                            u"September", u"October",  u"November", u"December"};

char16_t upper(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') ? char16_t(u - 32) : u;
}

bool startsWithNoCase(const QString& s, qsizetype at, QStringView what) {
    return s.size() - at >= what.size() &&
           QStringView(s).mid(at, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

QString num(int v, int width) {
    return QString::number(v).rightJustified(width, u'0');
}

class DateTimeWriter {
public:
    explicit DateTimeWriter(TDateTime dt) : m_dt(dt) {
        DecodeDate(dt, m_year, m_month, m_day);
        DecodeTime(dt, m_hour, m_min, m_sec, m_msec);
    }

    void append(const QString& fmt, int depth) {
        // The user's format is depth 0, and settings formats nest at most twice more; a deeper
        // format writes nothing, which also stops a settings format that names itself.
        if (depth > 2) // the settings' own formats may not nest further
            return;
        const TFormatSettings& fs = FormatSettings();
        char16_t lastToken = 0;
        qsizetype i = 0;
        const qsizetype n = fmt.size();
        while (i < n) {
            const QChar starter = fmt[i];
            char16_t token = upper(starter);
            if (token >= u'A' && token <= u'Z') {
                // An "m" run right after an hour token means minutes: in "h:mm" the ":" is not a
                // letter, so lastToken is still H. Every ASCII letter updates lastToken, so "h d
                // mm" reads mm as the month.
                if (token == u'M' && lastToken == u'H')
                    token = u'N';
                lastToken = token;
            }
            // Number of repeats of the starter (either case).
            const auto count = [&]() {
                // Counts the run of the same letter in either case and moves i past it.
                qsizetype j = i + 1;
                while (j < n && upper(fmt[j]) == upper(starter))
                    ++j;
                const int c = static_cast<int>(j - i);
                i = j;
                return c;
            };
            switch (token) {
            case u'Y': {
                const int c = count();
                // Two letters or fewer give the last two digits of the year, and more give four:
                // 2024 gives "24" or "2024".
                m_out += c <= 2 ? num(m_year % 100, 2) : num(m_year, 4);
                break;
            }
            case u'M': {
                const int c = count();
                // An out-of-range month writes nothing, but its letters are still consumed.
                if (m_month < 1 || m_month > 12)
                    break;
                if (c == 1)
                    m_out += QString::number(m_month);
                else if (c == 2)
                    m_out += num(m_month, 2);
                else if (c == 3)
                    m_out += QString::fromUtf16(ShortMonthNames[m_month - 1]);
                else
                    m_out += QString::fromUtf16(LongMonthNames[m_month - 1]);
                break;
            }
            case u'D': {
                const int c = count();
                // DayOfWeek minus one indexes the name tables, which start at Sunday.
                const int dow = DayOfWeek(m_dt) - 1;
                switch (c) {
                case 1:
                    m_out += QString::number(m_day);
                    break;
                case 2:
                    m_out += num(m_day, 2);
                    break;
                case 3:
                    m_out += QString::fromUtf16(ShortDayNames[dow]);
                    break;
                case 4:
                    m_out += QString::fromUtf16(LongDayNames[dow]);
                    break;
                case 5:
                    // Five "d" use the short date format, and six or more use the long one.
                    append(fs.ShortDateFormat, depth + 1);
                    break;
                default:
                    append(fs.LongDateFormat, depth + 1);
                    break;
                }
                break;
            }
            case u'H': {
                const int c = count();
                int h = m_hour;
                // Example: 13:05 with "h:nn am/pm" gives "1:05 pm", and hours 0 and 12 both show
                // as 12.
                if (twelveHour(fmt, i)) {
                    h %= 12;
                    if (h == 0)
                        h = 12;
                }
                m_out += c <= 1 ? QString::number(h) : num(h, 2);
                break;
            }
            case u'N': {
                const int c = count();
                m_out += c <= 1 ? QString::number(m_min) : num(m_min, 2);
                break;
            }
            case u'S': {
                const int c = count();
                m_out += c <= 1 ? QString::number(m_sec) : num(m_sec, 2);
                break;
            }
            case u'Z': {
                const int c = count();
                // One or two "z" give the milliseconds unpadded, and three or more pad them to
                // three digits.
                m_out += c <= 2 ? QString::number(m_msec) : num(m_msec, 3);
                break;
            }
            case u'T': {
                const int c = count();
                append(c == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, depth + 1);
                break;
            }
            case u'C': {
                count();
                append(fs.ShortDateFormat, depth + 1);
                // A time that is exactly midnight by hours, minutes and seconds shows the date
                // alone; milliseconds are not considered.
                if (m_hour != 0 || m_min != 0 || m_sec != 0) {
                    m_out += u' ';
                    append(fs.LongTimeFormat, depth + 1);
                }
                break;
            }
            case u'A': {
                const bool pm = m_hour >= 12;
                if (startsWithNoCase(fmt, i, u"AM/PM")) {
                    // "AM/PM" and "A/P" copy the format's own letters, so their case is kept:
                    // "am/pm" yields "am" or "pm". "AMPM" uses the settings' strings, and any
                    // other "a" is literal.
                    m_out += fmt.mid(pm ? i + 3 : i, 2);
                    i += 5;
                } else if (startsWithNoCase(fmt, i, u"A/P")) {
                    m_out += fmt[pm ? i + 2 : i];
                    i += 3;
                } else if (startsWithNoCase(fmt, i, u"AMPM")) {
                    m_out += pm ? fs.TimePMString : fs.TimeAMString;
                    i += 4;
                } else {
                    m_out += starter;
                    ++i;
                }
                break;
            }
            case u'/':
                // Separators come from the settings rather than from the characters in the format.
                m_out += fs.DateSeparator;
                ++i;
                break;
            case u':':
                m_out += fs.TimeSeparator;
                ++i;
                break;
            case u'"':
            case u'\'': {
                const qsizetype close = fmt.indexOf(starter, i + 1);
                const qsizetype end = close < 0 ? n : close;
                m_out += QStringView(fmt).mid(i + 1, end - i - 1);
                // Quoted text is copied without its quotes, and an unclosed quote runs to the end
                // of the format.
                i = close < 0 ? n : close + 1;
                break;
            }
            default:
                // Letters with no meaning and all other characters are copied as written.
                m_out += starter;
                ++i;
                break;
            }
        }
    }

    const QString& result() const { return m_out; }

private:
    // An am/pm marker later in the format (up to the next hour, quotes skipped) asks for 12 hours.
    static bool twelveHour(const QString& fmt, qsizetype from) {
        // Scanning starts just after the hour run and skips quoted text; another "h" ends the
        // search with 24-hour output.
        QChar quote;
        for (qsizetype j = from; j < fmt.size(); ++j) {
            const QChar c = fmt[j];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                continue;
            }
            if (c == u'"' || c == u'\'')
                quote = c;
            else if (upper(c) == u'H')
                return false;
            else if (upper(c) == u'A' &&
                     (startsWithNoCase(fmt, j, u"AM/PM") || startsWithNoCase(fmt, j, u"A/P") ||
                      startsWithNoCase(fmt, j, u"AMPM")))
                return true;
        }
        return false;
    }

    TDateTime m_dt;
    int m_year = 0, m_month = 0, m_day = 0, m_hour = 0, m_min = 0, m_sec = 0, m_msec = 0;
    QString m_out;
};

} // namespace

QString FormatDateTime(const QString& fmt, TDateTime dt) {
    CheckDateTime(dt);
    DateTimeWriter w(dt);
    // An empty format behaves as "c", which gives the short date plus the long time.
    w.append(fmt.isEmpty() ? QStringLiteral("c") : fmt, 0);
    return w.result();
}

} // namespace zv

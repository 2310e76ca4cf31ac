#include "maintenance/setup/ScriptSplit.h"

#include "platform/core/Cp874.h"
#include "platform/core/SysUtils.h"
#include "share/ZuvelSys.h"

QString TScriptStatement::Text() const {
    QString text;
    for (const QString& line : Lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

namespace {

enum class In { Code, Single, Double, Back, Skipped };

// Where the reading stands between lines.
struct ScanState {
    In in = In::Code;
    bool exec = false;    // inside "/*!NNNNN ... */" whose text is statement text
    int quoteLine = -1;   // line of the open quote
    int commentLine = -1; // line of the open executable comment
};

struct Lexing {
    bool maria = false;
    bool escapes = false;
    bool ansiQuotes = false;
    int version = 0;
};

Lexing lexingOf(const TScriptRules& r) {
    return {r.MariaDb(), r.BackslashEscapes(), r.AnsiQuotes(), r.ServerVersion};
}

// A comment or a marker taken out still parts the words on either side.
void separate(QString& out, const QString& line, qsizetype next) {
    if (!out.isEmpty() && out.back().unicode() > 0x20 && next < line.size() && line.at(next).unicode() > 0x20)
        out += u' ';
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Reads line[from..] on from the state: the text that counts goes to out (block comments out,
// executable comments' markers out, line comments kept), hasCode is set by anything but blanks and
// comments. Returns the index after the terminator when one stands in code, else -1 (the line is
// done). An empty terminator is never found.
qsizetype scan(const QString& line, qsizetype from, int index, ScanState& st, const Lexing& lx,
               const QString& term, QString& out, bool& hasCode) {
    const qsizetype n = line.size();
    qsizetype i = from;
    while (i < n) {
        const QChar c = line.at(i);
        const QChar next = i + 1 < n ? line.at(i + 1) : QChar();
        if (st.in == In::Skipped) {
            const qsizetype end = line.indexOf(QStringLiteral("*/"), i);
            if (end < 0)
                return -1;
            st.in = In::Code;
            i = end + 2;
            separate(out, line, i);
            continue;
        }
        if (st.in != In::Code) {
            const QChar quote = st.in == In::Single ? u'\'' : st.in == In::Double ? u'"' : u'`';
            const bool escaping =
                lx.escapes && (st.in == In::Single || (st.in == In::Double && !lx.ansiQuotes));
            out += c;
            ++i;
            if (escaping && c == u'\\') {
                // A backslash at the end of the line escapes the line break.
                if (i < n)
                    out += line.at(i++);
            } else if (c == quote) {
                st.in = In::Code;
            }
            continue;
        }
        if (!term.isEmpty() && QStringView(line).mid(i, term.size()).compare(term, Qt::CaseInsensitive) == 0)
            return i + term.size();
        if ((lx.maria && c == u'#') ||
            (c == u'-' && next == u'-' && (!lx.maria || i + 2 >= n || line.at(i + 2).unicode() <= 0x20))) {
            out += QStringView(line).mid(i);
            return -1;
        }
        if (c == u'/' && next == u'*') {
            qsizetype j = i + 2;
            bool executable = false;
            if (lx.maria && j < n && line.at(j) == u'!') {
                executable = true;
                ++j;
            } else if (lx.maria && j + 1 < n && (line.at(j) == u'M' || line.at(j) == u'm') &&
                       line.at(j + 1) == u'!') {
                executable = true;
                j += 2;
            }
            if (executable) {
                const bool mariaOnly = j - i == 4; // "/*M!"
                qsizetype d = j;
                while (d < n && d - j < 6 && isDigit(line.at(d)))
                    ++d;
                const int version = d - j >= 5 ? QStringView(line).mid(j, d - j).toInt() : 0;
                if (version == 0)
                    d = j;
                // The server passes over the versions of MySQL it does not follow (5.7 on) unless
                // the comment is its own.
                if (version <= lx.version && (mariaOnly || version < 50700 || version > 99999)) {
                    st.exec = true;
                    st.commentLine = index;
                    i = d < n && line.at(d) == u' ' ? d + 1 : d;
                    separate(out, line, i);
                    continue;
                }
                // Written for a later server: a comment.
                const qsizetype end = line.indexOf(QStringLiteral("*/"), d);
                if (end < 0) {
                    st.in = In::Skipped;
                    st.commentLine = index;
                    return -1;
                }
                i = end + 2;
                separate(out, line, i);
                continue;
            }
            const qsizetype end = line.indexOf(QStringLiteral("*/"), i + 2);
            if (end < 0)
                return -1; // a comment to the end of the line
            i = end + 2;
            separate(out, line, i);
            continue;
        }
        if (st.exec && c == u'*' && next == u'/') {
            st.exec = false;
            i += 2;
            separate(out, line, i);
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'`') {
            st.in = c == u'\'' ? In::Single : c == u'"' ? In::Double : In::Back;
            st.quoteLine = index;
        }
        out += c;
        if (c.unicode() > 0x20)
            hasCode = true;
        ++i;
    }
    return -1;
}

QString translateLine(QString line, const TScriptTranslation& t) {
    for (qsizetype i = 0; i < t.Names.size(); ++i)
        if (!t.Names.at(i).isEmpty())
            line = TZuvelWin32::ChangeString(line, t.Names.at(i),
                                             i < t.Values.size() ? t.Values.at(i) : QString());
    if (line.contains(QStringLiteral(" VALUE "))) {
        QString first = zv::TrimLeft(line);
        const qsizetype blank = first.indexOf(u' ');
        first = blank >= 0 ? first.left(blank + 1) : first;
        if (first.startsWith(u'('))
            first.remove(0, 1);
        line.replace(QStringLiteral("VALUE"), first);
    }
    line.replace(QStringLiteral("//"), QStringLiteral("\r\n"));
    return line;
}

// The delimiter of the MariaDB client's "DELIMITER x" line, or empty.
QString delimiterValue(const QString& trimmed) {
    static const QString word = QStringLiteral("DELIMITER");
    if (!trimmed.startsWith(word, Qt::CaseInsensitive) || trimmed.size() <= word.size() ||
        trimmed.at(word.size()).unicode() > 0x20)
        return {};
    const QString rest = zv::Trim(trimmed.mid(word.size()));
    qsizetype end = 0;
    while (end < rest.size() && rest.at(end).unicode() > 0x20)
        ++end;
    return rest.left(end);
}

} // namespace

QStringList ScriptLines(const QByteArray& bytes, bool* isUtf8) {
    QString text = zv::cp874::decodeAuto(bytes);
    if (isUtf8) {
        const QByteArray bom("\xEF\xBB\xBF");
        *isUtf8 = text == QString::fromUtf8(bytes.startsWith(bom) ? bytes.mid(bom.size()) : bytes);
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList FilterScriptSection(const QStringList& lines, const QString& section, QList<int>* fileLines) {
    if (fileLines) {
        fileLines->clear();
        for (int i = 0; i < lines.size(); ++i)
            if (section.isEmpty())
                fileLines->append(i);
    }
    if (section.isEmpty())
        return lines;
    const QString header = u'[' + section.toUpper() + u']';
    QStringList kept;
    bool inBlock = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (line.toUpper() == header) {
            inBlock = true;
            continue;
        }
        if (line.startsWith(u'[')) {
            inBlock = false;
            continue;
        }
        if (inBlock) {
            kept.append(line);
            if (fileLines)
                fileLines->append(i);
        }
    }
    return kept;
}

QString SetTermValue(const QString& line, const QString& current) {
    const qsizetype at = line.indexOf(QStringLiteral("SET TERM "), 0, Qt::CaseInsensitive);
    QString value = zv::Trim(line.mid(at + 9));
    if (!current.isEmpty() && value.size() > current.size() && value.endsWith(current)) {
        const QString rest = zv::Trim(value.left(value.size() - current.size()));
        if (!rest.isEmpty())
            value = rest;
    }
    return value;
}

TScriptReading ReadSqlScript(const QStringList& lines, const TScriptTranslation& translation,
                             const TScriptRules& start) {
    TScriptReading reading;
    TScriptRules rules = start;
    QString term = QStringLiteral(";");
    ScanState st;
    TScriptStatement buffer;
    bool hasCode = false;
    // Ends the statement in the buffer; false when the script is refused there.
    const auto finish = [&](int endLine) {
        if (hasCode) {
            buffer.EndLine = endLine;
            buffer.Rules = rules;
            const TScriptSessionStatement session = ScriptStatementForSession(buffer.Text(), rules);
            if (!session.Problem.isEmpty()) {
                reading.Problem = session.Problem;
                reading.ProblemLine = buffer.FirstLine;
                return false;
            }
            buffer.SessionText = session.Text;
            buffer.SetsMode = session.SetsMode;
            buffer.Verb = session.Verb;
            rules = session.After;
            reading.Statements.push_back(std::move(buffer));
        }
        buffer = {};
        hasCode = false;
        return true;
    };
    for (int index = 0; index < lines.size(); ++index) {
        const QString line = translation.Active() ? lines.at(index).toUpper() : lines.at(index);
        const bool startsInCode = st.in == In::Code;
        if (startsInCode) {
            ScanState probe = st;
            QString whole;
            bool code = false;
            scan(line, 0, index, probe, lexingOf(rules), {}, whole, code);
            const QString trimmed = zv::Trim(whole);
            if (trimmed.isEmpty()) {
                st = probe; // a comment may open or close here
                continue;
            }
            if (trimmed.startsWith(QStringLiteral("//")) && !term.startsWith(QStringLiteral("//")))
                continue;
            // Only a statement of its own switches the terminator; "SET TERM" inside a statement
            // or a literal is text.
            if (!hasCode && !st.exec) {
                if (trimmed.startsWith(QStringLiteral("SET TERM "), Qt::CaseInsensitive)) {
                    const QString value = SetTermValue(trimmed, term);
                    if (!value.isEmpty())
                        term = value;
                    continue;
                }
                if (const QString value = rules.MariaDb() ? delimiterValue(trimmed) : QString();
                    !value.isEmpty()) {
                    term = value;
                    continue;
                }
            }
        }
        qsizetype from = 0;
        bool segmentInCode = startsInCode;
        while (true) {
            QString part;
            const bool hadCode = hasCode;
            const qsizetype next = scan(line, from, index, st, lexingOf(rules), term, part, hasCode);
            if (!hadCode && hasCode)
                buffer.FirstLine = index;
            if (translation.Active() && segmentInCode)
                part = translateLine(part, translation);
            if (from > 0 || !hadCode)
                part = zv::TrimLeft(part);
            if (next < 0) {
                if (st.in == In::Code)
                    part = zv::TrimRight(part);
                if (from == 0 || !part.isEmpty())
                    buffer.Lines.append(part);
                break;
            }
            const QString before = zv::TrimRight(part);
            if (!before.isEmpty())
                buffer.Lines.append(before);
            if (!finish(index))
                return reading;
            from = next;
            segmentInCode = true;
            if (from >= line.size())
                break;
        }
    }
    if (st.in == In::Single || st.in == In::Double || st.in == In::Back) {
        const QString quote = st.in == In::Single   ? QStringLiteral("'")
                              : st.in == In::Double ? QStringLiteral("\"")
                                                    : QStringLiteral("`");
        reading.ProblemLine = st.quoteLine;
        reading.Problem = zv::Format(QStringLiteral("ข้อความที่เปิดด้วย %s ไม่ได้ปิดจนจบแฟ้ม"), {quote});
    } else if (st.in == In::Skipped || st.exec) {
        reading.ProblemLine = st.commentLine;
        reading.Problem = QStringLiteral("หมายเหตุที่เปิดด้วย /*! ไม่ได้ปิดจนจบแฟ้ม");
    } else if (hasCode) {
        reading.ProblemLine = buffer.FirstLine;
        reading.Problem = zv::Format(QStringLiteral("คำสั่งไม่มีเครื่องหมายจบคำสั่ง %s"), {term});
    }
    return reading;
}

std::vector<TScriptStatement> SplitSqlScript(const QStringList& lines,
                                             const TScriptTranslation& translation) {
    return ReadSqlScript(lines, translation, TScriptRules{}).Statements;
}

#include "maintenance/setup/ScriptSplit.h"

#include "maintenance/setup/SqlLexer.h"

#include "platform/core/Cp874.h"
#include "platform/core/SysUtils.h"
#include "share/ZuvelSys.h"

QString TScriptStatement::Text() const {
    return Lines.join(u'\n');
}

namespace {

enum class In { Code, Single, Double, Back, Bracket, Comment };

// SQLite's reading of whether the input is complete (sqlite3_complete): the tokens that matter and
// the states; a statement ends at a ";" that leads to Start, so a trigger's body stays whole.
enum Tk { tkSemi, tkOther, tkExplain, tkCreate, tkTemp, tkTrigger, tkEnd };
constexpr int kStart = 1;
constexpr int kComplete[8][7] = {
    // ;  other explain create temp trigger end
    {1, 2, 3, 4, 2, 2, 2}, // invalid
    {1, 2, 3, 4, 2, 2, 2}, // start
    {1, 2, 2, 2, 2, 2, 2}, // normal
    {1, 3, 2, 4, 2, 2, 2}, // explain
    {1, 2, 2, 2, 4, 5, 2}, // create
    {6, 5, 5, 5, 5, 5, 5}, // trigger
    {6, 5, 5, 5, 5, 5, 7}, // semicolon in a trigger
    {1, 5, 5, 5, 5, 5, 5}, // end of a trigger
};

Tk tokenOfWord(const QString& w) {
    const auto is = [&](const char* k) {
        return w.compare(QLatin1StringView(k), Qt::CaseInsensitive) == 0;
    };
    if (is("EXPLAIN"))
        return tkExplain;
    if (is("CREATE"))
        return tkCreate;
    if (is("TEMP") || is("TEMPORARY"))
        return tkTemp;
    if (is("TRIGGER"))
        return tkTrigger;
    if (is("END"))
        return tkEnd;
    return tkOther;
}

// Where the reading stands between characters.
struct ScanState {
    In in = In::Code;
    bool needSpace = false; // a comment was taken out just before: a blank parts the words
    // MariaDB's client: inside "/*!" on this line, where a "*/" ends that and not a comment.
    bool executable = false;
    bool flushed = false;  // MariaDB's client took a comment out in the text read last
    int quoteLine = -1;    // line of the open quote
    int complete = kStart; // SQLite's state
    QString word;          // the word being read (SQLite's state)
    QString problem;       // the client would run a command of its own here
    int problemLine = -1;
};

struct Lexing {
    bool maria = false;
    bool escapes = false;
    bool ansiQuotes = false;
    bool triggers = false; // a ";" ends a statement only where SQLite takes the input as complete
};

Lexing lexingOf(const TScriptRules& r, const QString& term) {
    return {r.MariaDb(), r.BackslashEscapes(), r.AnsiQuotes(), !r.MariaDb() && term == QStringLiteral(";")};
}

// A blank as MariaDB's client tells it.
bool clientSpace(QChar c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

bool wordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() >= 0x80;
}

void feed(ScanState& st, Tk token) {
    st.complete = kComplete[st.complete][token];
}

void endWord(ScanState& st) {
    if (st.word.isEmpty())
        return;
    feed(st, tokenOfWord(st.word));
    st.word.clear();
}

// Reads line[from..] on from the state. The text that goes to the server goes to out: on MariaDB
// as its client sends it (blanks at a statement's start dropped, comments taken out with a blank
// where a "/* */" went, "/*!" comments kept for the server), elsewhere with comments after the
// statement's first word. hasCode is set by anything but blanks and comments. Returns the index
// after the terminator when one ends a statement, else -1 (the line is done). An empty terminator
// is never found.
qsizetype scan(const QString& line, qsizetype from, int index, ScanState& st, const Lexing& lx,
               const QString& term, QString& out, bool& hasCode) {
    const qsizetype n = line.size();
    qsizetype i = from;
    const auto blank = [&](QChar c) {
        return lx.maria ? clientSpace(c) : c.unicode() <= 0x20;
    };
    const auto emit = [&](QChar c) {
        if (blank(c) && !hasCode)
            return; // blanks before a statement
        if (st.needSpace && !blank(c))
            out += u' ';
        st.needSpace = false;
        out += c;
        if (!blank(c))
            hasCode = true;
    };
    // Comment text stays with the statement on SQLite and Firebird.
    const auto keep = [&](qsizetype a, qsizetype b) {
        if (!lx.maria && hasCode)
            out += QStringView(line).mid(a, b - a);
    };
    while (i < n) {
        const QChar c = line.at(i);
        const QChar next = i + 1 < n ? line.at(i + 1) : QChar();
        if (st.in == In::Comment) {
            if (lx.maria) {
                // The client's "/*!" inside a comment holds its end back to the next "*/".
                if (c == u'/' && next == u'*' && i + 2 < n && line.at(i + 2) == u'!')
                    st.executable = true;
                if (c == u'*' && next == u'/') {
                    i += 2;
                    if (st.executable) {
                        st.executable = false;
                        continue;
                    }
                    st.in = In::Code;
                    st.needSpace = true;
                    st.flushed = true;
                    continue;
                }
                ++i;
                continue;
            }
            const qsizetype end = line.indexOf(QStringLiteral("*/"), i);
            keep(i, end < 0 ? n : end + 2);
            if (end < 0)
                return -1;
            st.in = In::Code;
            i = end + 2;
            continue;
        }
        if (st.in != In::Code) {
            const QChar quote = st.in == In::Single   ? u'\''
                                : st.in == In::Double ? u'"'
                                : st.in == In::Back   ? u'`'
                                                      : u']';
            const bool escaping =
                lx.maria && lx.escapes && (st.in == In::Single || (st.in == In::Double && !lx.ansiQuotes));
            ++i;
            if (escaping && c == u'\\') {
                // A backslash at the line's end is dropped; the line break stays in the text.
                if (i < n) {
                    out += c;
                    out += line.at(i++);
                }
            } else {
                out += c;
                if (c == quote)
                    st.in = In::Code;
            }
            continue;
        }
        if (!wordChar(c))
            endWord(st);
        if (lx.maria && c == u'\\') {
            // The client's own commands: \N is text, \- (the sandbox) and a backslash at the line's
            // end do nothing here, \g and \G end the statement; the others the runner cannot do.
            if (next == u'N') {
                emit(c);
                emit(next);
                i += 2;
                continue;
            }
            if (next.isNull() || next == u'-') {
                i += 2;
                continue;
            }
            if (next == u'g' || next == u'G') {
                // Like the terminator, the rest of the line goes on.
                return i + 2;
            }
            if (st.problem.isEmpty()) {
                st.problem =
                    zv::Format(QStringLiteral("คำสั่ง \\%s ของโปรแกรม mariadb ทำแทนไม่ได้"), {QString(next)});
                st.problemLine = index;
            }
            i += 2;
            continue;
        }
        if (!term.isEmpty() &&
            QStringView(line)
                    .mid(i, term.size())
                    .compare(term, lx.maria ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0) {
            if (!lx.triggers)
                return i + term.size();
            feed(st, tkSemi);
            if (st.complete == kStart)
                return i + term.size();
            emit(c);
            ++i;
            continue;
        }
        const bool dashes = c == u'-' && next == u'-';
        if (!lx.maria && dashes) {
            keep(i, n);
            return -1;
        }
        if (lx.maria && (c == u'#' || (dashes && (i + 2 >= n || clientSpace(line.at(i + 2)) || !hasCode)))) {
            st.flushed = true;
            return -1; // the client takes the comment out; a "--" line at a statement's start too
        }
        if (c == u'/' && next == u'*') {
            const bool executable =
                lx.maria && i + 2 < n &&
                (line.at(i + 2) == u'!' || (line.at(i + 2) == u'M' && i + 3 < n && line.at(i + 3) == u'!'));
            if (!executable) {
                st.in = In::Comment;
                st.flushed = st.flushed || lx.maria;
                keep(i, i + 2);
                i += 2;
                continue;
            }
            // The server reads "/*!" and "/*M!" by its version; the client sends them as they are.
            if (line.at(i + 2) == u'!')
                st.executable = true;
        } else if (lx.maria && st.executable && c == u'*' && next == u'/') {
            st.executable = false;
        } else if (c == u'\'' || c == u'"' || c == u'`' || (!lx.maria && c == u'[')) {
            st.in = c == u'\'' ? In::Single : c == u'"' ? In::Double : c == u'`' ? In::Back : In::Bracket;
            st.quoteLine = index;
            feed(st, tkOther);
        } else if (wordChar(c)) {
            st.word += c;
        } else if (c.unicode() > 0x20) {
            feed(st, tkOther);
        }
        emit(c);
        ++i;
    }
    endWord(st);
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
    line.replace(QStringLiteral("//"), QStringLiteral("\n"));
    return line;
}

// The delimiter a line sets as the MariaDB client's "DELIMITER x" command reads it, or empty: the
// first word "delimiter" (any case), then up to a blank, or a quoted value.
QString delimiterValue(const QString& line) {
    qsizetype i = 0;
    while (i < line.size() && clientSpace(line.at(i)))
        ++i;
    static const QString word = QStringLiteral("DELIMITER");
    if (QStringView(line).mid(i, word.size()).compare(word, Qt::CaseInsensitive) != 0)
        return {};
    i += word.size();
    if (i >= line.size() || (line.at(i) != u' ' && line.at(i) != u'\t'))
        return {};
    while (i < line.size() && clientSpace(line.at(i)))
        ++i;
    QString value;
    const QChar quote = i < line.size() ? line.at(i) : QChar();
    if (quote == u'\'' || quote == u'"' || quote == u'`') {
        for (++i; i < line.size(); ++i) {
            if (line.at(i) == quote && i + 1 < line.size() && line.at(i + 1) == quote)
                value += line.at(++i);
            else if (line.at(i) == quote)
                return value;
            else
                value += line.at(i);
        }
        return {}; // not closed: the client takes no delimiter
    }
    for (; i < line.size() && line.at(i) != u' '; ++i)
        value += line.at(i);
    return value.contains(u'\\') ? QString() : value;
}

// A line the sqlite3 shell takes for ";": "go" or "/" with nothing after but blanks and comments.
bool terminatorLine(const QString& line) {
    const QString t = zv::Trim(line);
    qsizetype i = 0;
    if (t.startsWith(u'/'))
        i = 1;
    else if (t.startsWith(QStringLiteral("go"), Qt::CaseInsensitive))
        i = 2;
    else
        return false;
    const QString rest = zv::Trim(t.mid(i));
    if (rest.isEmpty() || rest.startsWith(QStringLiteral("--")))
        return true;
    return rest.startsWith(QStringLiteral("/*")) && rest.endsWith(QStringLiteral("*/")) &&
           rest.indexOf(QStringLiteral("*/")) == rest.size() - 2;
}

QStringList splitLines(const QString& text) {
    QStringList lines = text.split(u'\n');
    for (QString& line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Length of the valid UTF-8 sequence at s[i], 0 when there is none.
int utf8Length(const unsigned char* s, qsizetype n, qsizetype i) {
    const unsigned char c = s[i];
    if (c < 0x80)
        return 1;
    int len = 0;
    unsigned lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF)
        len = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0)
            lo = 0xA0;
        else if (c == 0xED)
            hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0)
            lo = 0x90;
        else if (c == 0xF4)
            hi = 0x8F;
    } else
        return 0;
    if (i + len > n)
        return 0;
    if (s[i + 1] < lo || s[i + 1] > hi)
        return 0;
    for (int k = 2; k < len; ++k)
        if (s[i + k] < 0x80 || s[i + k] > 0xBF)
            return 0;
    return len;
}

} // namespace

TScriptText ScriptText(const QByteArray& input) {
    TScriptText out;
    const QByteArray bom("\xEF\xBB\xBF");
    const QByteArray bytes = input.startsWith(bom) ? input.mid(bom.size()) : input;
    if (zv::cp874::isValidUtf8(bytes)) {
        out.Lines = splitLines(QString::fromUtf8(bytes));
        return out;
    }
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    QString text;
    text.reserve(n);
    qsizetype i = 0;
    while (i < n) {
        const int len = utf8Length(s, n, i);
        if (len == 0) {
            text += QChar(char16_t(kScriptRawByte + (s[i] - 0x80)));
            ++i;
            continue;
        }
        text += QString::fromUtf8(bytes.constData() + i, len);
        i += len;
    }
    out.Lines = splitLines(text);
    out.RawBytes = true;
    return out;
}

TScriptText ScriptTextCp874(const QByteArray& input) {
    const QByteArray bom("\xEF\xBB\xBF");
    const QByteArray bytes = input.startsWith(bom) ? input.mid(bom.size()) : input;
    TScriptText out;
    out.Lines = splitLines(zv::cp874::decode(bytes));
    out.Utf8 = false;
    return out;
}

bool ScriptNamesCharset(const TScriptReading& reading) {
    for (const TScriptStatement& s : reading.Statements) {
        const TScriptSessionStatement session = ScriptStatementForSession(s.Text(), s.Rules);
        if (session.After.ClientCharset != s.Rules.ClientCharset ||
            session.After.ConnectionCharset != s.Rules.ConnectionCharset)
            return true;
        if (session.Verb != QStringLiteral("SET") && !s.Text().startsWith(QStringLiteral("/*")))
            continue;
        // A set named by an expression the text cannot tell.
        for (const TSqlToken& t : SqlTokens(s.Text(), s.Rules))
            if (t.kind == TSqlToken::Word &&
                (t.value.compare(QStringLiteral("NAMES"), Qt::CaseInsensitive) == 0 ||
                 t.value.compare(QStringLiteral("CHARSET"), Qt::CaseInsensitive) == 0 ||
                 t.value.startsWith(QStringLiteral("character_set_client"), Qt::CaseInsensitive)))
                return true;
    }
    return false;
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

namespace {

using TxStep = TScriptStatement::TTransaction;

// What a statement does to the script's own transaction.
TxStep transactionStep(const TScriptStatement& s, bool maria) {
    const std::vector<TSqlToken> tokens = SqlTokens(s.Text(), s.Rules);
    QStringList words;
    for (const TSqlToken& t : tokens) {
        if (t.kind == TSqlToken::Space || t.kind == TSqlToken::Comment)
            continue;
        words << (t.kind == TSqlToken::Word ? t.value.toUpper() : QStringLiteral("?"));
        if (words.size() == 3)
            break;
    }
    const QString first = words.value(0);
    const QString second = words.value(1);
    if (first == QStringLiteral("BEGIN"))
        return maria && !second.isEmpty() && second != QStringLiteral("WORK") ? TxStep::None : TxStep::Begin;
    if (first == QStringLiteral("START") && second == QStringLiteral("TRANSACTION"))
        return TxStep::Begin;
    if (first == QStringLiteral("COMMIT") || (!maria && first == QStringLiteral("END")))
        return TxStep::Commit;
    if (first == QStringLiteral("ROLLBACK")) {
        const QString to = second == QStringLiteral("WORK") || second == QStringLiteral("TRANSACTION")
                               ? words.value(2)
                               : second;
        return to == QStringLiteral("TO") ? TxStep::None : TxStep::Rollback;
    }
    return TxStep::None;
}

} // namespace

TScriptReading ReadSqlScript(const QStringList& lines, const TScriptTranslation& translation,
                             const TScriptRules& start, const QString& startTerm) {
    TScriptReading reading;
    TScriptRules rules = start;
    QString term = startTerm;
    ScanState st;
    TScriptStatement buffer;
    QString text; // the statement's text so far
    bool hasCode = false;
    int transactionLine = -1; // line of the BEGIN whose transaction is open
    // Ends the statement in the buffer; false when the script is refused there.
    const auto finish = [&](int endLine) {
        if (hasCode) {
            buffer.EndLine = endLine;
            buffer.Terminator = term;
            buffer.Rules = rules;
            buffer.Lines = zv::Trim(text).split(u'\n');
            const TScriptSessionStatement session = ScriptStatementForSession(buffer.Text(), rules);
            if (!session.Problem.isEmpty()) {
                reading.Problem = session.Problem;
                reading.ProblemLine = buffer.FirstLine;
                return false;
            }
            buffer.SessionText = session.Text;
            buffer.AsWritten = session.AsWritten;
            buffer.Unforeseen = session.Unforeseen;
            buffer.Verb = session.Verb;
            rules = session.After;
            buffer.Transaction = transactionStep(buffer, rules.MariaDb());
            switch (buffer.Transaction) {
            case TxStep::Begin:
                if (transactionLine < 0)
                    transactionLine = buffer.FirstLine;
                break;
            case TxStep::Commit:
            case TxStep::Rollback:
                transactionLine = -1;
                break;
            case TxStep::None:
                break;
            }
            buffer.TransactionOpen = transactionLine >= 0;
            reading.Statements.push_back(std::move(buffer));
        }
        buffer = {};
        text.clear();
        hasCode = false;
        st.complete = kStart;
        return true;
    };
    const auto refuse = [&](const QString& problem, int line) {
        reading.Problem = problem;
        reading.ProblemLine = line;
        return reading;
    };
    for (int index = 0; index < lines.size(); ++index) {
        const QString line = translation.Active() ? lines.at(index).toUpper() : lines.at(index);
        const bool startsInCode = st.in == In::Code;
        st.needSpace = false;
        st.executable = false;
        if (startsInCode && !hasCode && !rules.MariaDb()) {
            // The sqlite3 shell's own lines where no statement is gathered: "#" a comment, "." a
            // command of its own.
            if (line.startsWith(u'#'))
                continue;
            if (line.startsWith(u'.'))
                return refuse(zv::Format(QStringLiteral("คำสั่ง %s ของโปรแกรม sqlite3 ทำแทนไม่ได้"),
                                         {line.section(u' ', 0, 0)}),
                              index);
        }
        if (startsInCode) {
            ScanState probe = st;
            QString whole;
            bool code = false;
            scan(line, 0, index, probe, lexingOf(rules, {}), {}, whole, code);
            const QString trimmed = zv::Trim(whole);
            if (trimmed.isEmpty() && !hasCode) {
                st = probe; // a comment may open or close here
                if (!st.problem.isEmpty())
                    return refuse(st.problem, st.problemLine);
                continue;
            }
            if (trimmed.startsWith(QStringLiteral("//")) && !term.startsWith(QStringLiteral("//")))
                continue;
            // Only a statement of its own switches the terminator; "SET TERM" inside a statement
            // or a literal is text.
            if (!hasCode) {
                if (trimmed.startsWith(QStringLiteral("SET TERM "), Qt::CaseInsensitive)) {
                    const QString value = SetTermValue(trimmed, term);
                    if (!value.isEmpty())
                        term = value;
                    continue;
                }
                if (const QString value = rules.MariaDb() ? delimiterValue(line) : QString();
                    !value.isEmpty()) {
                    term = value;
                    continue;
                }
            }
            // The shell takes a line of "go" or "/" for ";" where that ends the statement.
            if (lexingOf(rules, term).triggers && terminatorLine(line) &&
                kComplete[st.complete][tkSemi] == kStart) {
                if (!finish(index))
                    return reading;
                continue;
            }
        }
        qsizetype from = 0;
        bool segmentInCode = startsInCode;
        QString part;
        while (true) {
            part.clear();
            st.flushed = false;
            const bool hadCode = hasCode;
            const qsizetype next = scan(line, from, index, st, lexingOf(rules, term), term, part, hasCode);
            if (!st.problem.isEmpty())
                return refuse(st.problem, st.problemLine);
            if (!hadCode && hasCode)
                buffer.FirstLine = index;
            if (translation.Active() && segmentInCode)
                part = translateLine(part, translation);
            text += part;
            if (next < 0)
                break;
            buffer.EndColumn = static_cast<int>(next);
            if (!finish(index))
                return reading;
            from = next;
            segmentInCode = true;
            if (from >= line.size())
                break;
        }
        // The line break stays with a statement begun, but not where the client takes a comment
        // out over it, nor after a line it sends on from a word "delimiter".
        if (hasCode && !(rules.MariaDb() && st.in == In::Comment) &&
            !(rules.MariaDb() && st.in == In::Code && !st.flushed &&
              part.startsWith(QStringLiteral("delimiter"), Qt::CaseInsensitive)))
            text += u'\n';
    }
    if (st.in == In::Single || st.in == In::Double || st.in == In::Back || st.in == In::Bracket) {
        const QString quote = st.in == In::Single   ? QStringLiteral("'")
                              : st.in == In::Double ? QStringLiteral("\"")
                              : st.in == In::Back   ? QStringLiteral("`")
                                                    : QStringLiteral("[");
        reading.ProblemLine = st.quoteLine;
        reading.Problem = zv::Format(QStringLiteral("ข้อความที่เปิดด้วย %s ไม่ได้ปิดจนจบแฟ้ม"), {quote});
    } else if (hasCode) {
        reading.ProblemLine = buffer.FirstLine;
        reading.Problem = zv::Format(QStringLiteral("คำสั่งไม่มีเครื่องหมายจบคำสั่ง %s"), {term});
    } else if (transactionLine >= 0) {
        reading.ProblemLine = transactionLine;
        reading.Problem = QStringLiteral("ธุรกรรมที่เริ่มที่บรรทัดนี้ไม่ได้จบจนจบแฟ้ม");
    }
    return reading;
}

std::vector<TScriptStatement> SplitSqlScript(const QStringList& lines,
                                             const TScriptTranslation& translation) {
    return ReadSqlScript(lines, translation, TScriptRules{}).Statements;
}

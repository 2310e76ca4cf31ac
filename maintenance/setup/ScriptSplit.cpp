#include "maintenance/setup/ScriptSplit.h"

#include "maintenance/setup/SqlLexer.h"

#include "platform/core/Cp874.h"
#include "platform/core/SysUtils.h"
#include "share/ZuvelSys.h"

#include <QRegularExpression>
#include <QStringDecoder>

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
    bool endedByGo = false;         // MariaDB's client: the statement ended at "\g", not at the terminator
    bool quit = false;              // MariaDB's client: "\q" ends the file here
    std::optional<QString> source;  // MariaDB's client: "\." runs this file here
    std::optional<QString> charset; // MariaDB's client: "\C" sets this character set here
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
                st.endedByGo = true;
                return i + 2;
            }
            // Commands for the client's own output: passed over, with their argument up to and
            // with the terminator where they take one.
            if (QStringLiteral("WwtpnR#sTPh?").contains(next)) {
                i += 2;
                if (QStringLiteral("RTPh?").contains(next)) {
                    const qsizetype end = term.isEmpty() ? -1 : line.indexOf(term, i);
                    i = end < 0 ? n : end + term.size();
                }
                continue;
            }
            // "\C" sets the character set its first word names; the rest up to and with the
            // terminator is its.
            if (next == u'C') {
                qsizetype first = i + 2;
                while (first < n && clientSpace(line.at(first)))
                    ++first;
                qsizetype last = first;
                while (last < n && !clientSpace(line.at(last)))
                    ++last;
                st.charset = line.mid(first, last - first);
                const qsizetype end = term.isEmpty() ? -1 : line.indexOf(term, i + 2);
                return end < 0 ? n : end + term.size();
            }
            // "\q" ends the file; "\." runs the file named by the rest of the line, after a space,
            // and drops what the statement held.
            if (next == u'q' || next == u'.') {
                const qsizetype space = line.indexOf(u' ', i);
                if (next == u'q')
                    st.quit = true;
                else if (space >= 0)
                    st.source = zv::Trim(line.mid(space));
                if (next == u'q' || (space >= 0 && !st.source->isEmpty()))
                    return -1;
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
    // A U+FEFF after the file's first is a character of the text, as any other.
    const auto decode = [](QByteArrayView b) {
        QStringDecoder utf8(QStringConverter::Utf8,
                            QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        return QString(utf8.decode(b));
    };
    if (zv::cp874::isValidUtf8(bytes)) {
        out.Lines = splitLines(decode(bytes));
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
        text += decode(QByteArrayView(bytes.constData() + i, len));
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

TScriptClientCommand ScriptClientCommand(const QString& line, const QString& terminator, bool atTerminator) {
    // The client's word commands and whether each takes an argument.
    static const QList<std::pair<QLatin1StringView, bool>> commands = {
        {QLatin1StringView("?"), true},         {QLatin1StringView("clear"), false},
        {QLatin1StringView("connect"), true},   {QLatin1StringView("delimiter"), true},
        {QLatin1StringView("edit"), false},     {QLatin1StringView("ego"), false},
        {QLatin1StringView("exit"), false},     {QLatin1StringView("go"), false},
        {QLatin1StringView("help"), true},      {QLatin1StringView("nopager"), false},
        {QLatin1StringView("notee"), false},    {QLatin1StringView("pager"), true},
        {QLatin1StringView("print"), false},    {QLatin1StringView("prompt"), true},
        {QLatin1StringView("quit"), false},     {QLatin1StringView("rehash"), false},
        {QLatin1StringView("source"), true},    {QLatin1StringView("status"), false},
        {QLatin1StringView("system"), true},    {QLatin1StringView("tee"), true},
        {QLatin1StringView("use"), true},       {QLatin1StringView("charset"), true},
        {QLatin1StringView("warnings"), false}, {QLatin1StringView("nowarning"), false},
        {QLatin1StringView("sandbox"), false},
    };
    qsizetype i = 0;
    while (i < line.size() && clientSpace(line.at(i)))
        ++i;
    const QString rest = line.mid(i);
    if (!atTerminator && (rest.contains(QStringLiteral("\\g")) ||
                          (!terminator.isEmpty() && rest.contains(terminator) &&
                           !rest.startsWith(QStringLiteral("delimiter"), Qt::CaseInsensitive))))
        return {};
    qsizetype end = 0;
    while (end < rest.size() && rest.at(end) != u' ' && rest.at(end) != u'\t')
        ++end;
    const QString name = rest.left(end);
    qsizetype arg = end;
    while (arg < rest.size() && clientSpace(rest.at(arg)))
        ++arg;
    const bool hasArgument = arg < rest.size();
    for (const auto& [command, takesArgument] : commands)
        if (name.compare(command, Qt::CaseInsensitive) == 0 && (!hasArgument || takesArgument))
            return {QString(command), hasArgument ? rest.mid(arg) : QString()};
    return {};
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

// The next token after k that is neither a blank nor a comment, upper case; empty at the end.
QString nextCode(const QString& s, const std::vector<TSqlToken>& tokens, size_t k) {
    for (++k; k < tokens.size(); ++k)
        if (tokens[k].kind != TSqlToken::Space && tokens[k].kind != TSqlToken::Comment)
            return s.mid(tokens[k].from, tokens[k].to - tokens[k].from).toUpper();
    return {};
}

// Where the server ends the first statement of a text the client sends in one: the index of its
// ";" outside compound statements (BEGIN .. END, CASE .. END), -1 when none ends it. inMark: that
// ";" stands inside a "/*!" comment the server reads.
qsizetype serverStatementEnd(const QString& s, const TScriptRules& rules, bool& inMark) {
    const std::vector<TSqlToken> tokens = SqlTokens(s, rules);
    std::vector<char> open; // 'B' a block, 'C' a CASE, each closed by END
    bool mark = false;
    bool first = true;
    bool skipNext = false;
    QString previous;
    for (size_t k = 0; k < tokens.size(); ++k) {
        const TSqlToken& t = tokens[k];
        if (t.kind == TSqlToken::Space)
            continue;
        if (t.kind == TSqlToken::Comment) {
            if (SqlExecutableMark(s, t))
                mark = s.at(t.from) == u'/';
            continue;
        }
        if (t.kind == TSqlToken::Punct && t.value == QStringLiteral(";") && open.empty()) {
            inMark = mark;
            return t.from;
        }
        const QString word = t.kind == TSqlToken::Word ? t.value.toUpper() : QString();
        if (skipNext) {
            skipNext = false;
        } else if (word == QStringLiteral("END")) {
            const QString next = nextCode(s, tokens, k);
            skipNext = next == QStringLiteral("IF") || next == QStringLiteral("WHILE") ||
                       next == QStringLiteral("LOOP") || next == QStringLiteral("REPEAT") ||
                       next == QStringLiteral("CASE");
            if ((!skipNext || next == QStringLiteral("CASE")) && !open.empty())
                open.pop_back();
        } else if (word == QStringLiteral("CASE")) {
            open.push_back('C');
        } else if (word == QStringLiteral("BEGIN")) {
            // BEGIN starting a statement begins a transaction, unless "BEGIN NOT ATOMIC".
            const bool transaction = first && open.empty() && nextCode(s, tokens, k) != QStringLiteral("NOT");
            if (!transaction && previous != QStringLiteral("XA"))
                open.push_back('B');
        }
        first = false;
        previous = word;
    }
    return -1;
}

// Only blanks, comments and, when semicolons, ";" in s.
bool noCode(const QString& s, const TScriptRules& rules, bool semicolons) {
    for (const TSqlToken& t : SqlTokens(s, rules))
        if (t.kind != TSqlToken::Space && t.kind != TSqlToken::Comment &&
            !(semicolons && t.kind == TSqlToken::Punct && t.value == QStringLiteral(";")))
            return false;
    return true;
}

// The client's word commands that only change its own output.
bool outputCommand(const QString& name) {
    static const QStringList names = {
        QStringLiteral("?"),      QStringLiteral("help"),     QStringLiteral("clear"),
        QStringLiteral("go"),     QStringLiteral("ego"),      QStringLiteral("nopager"),
        QStringLiteral("notee"),  QStringLiteral("pager"),    QStringLiteral("print"),
        QStringLiteral("prompt"), QStringLiteral("rehash"),   QStringLiteral("status"),
        QStringLiteral("tee"),    QStringLiteral("warnings"), QStringLiteral("nowarning")};
    return names.contains(name);
}

// The file name the client's "source" takes from its text: all after the first blank.
QString sourceName(const QString& text) {
    const QString t = zv::Trim(text);
    const qsizetype blank = t.indexOf(u' ');
    return blank < 0 ? QString() : zv::Trim(t.mid(blank));
}

// The words of a line of the sqlite3 shell's own command: parted by blanks, a quoted word whole.
QStringList shellArguments(const QString& line) {
    QStringList args;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (true) {
        while (i < n && line.at(i).isSpace())
            ++i;
        if (i >= n)
            return args;
        const QChar quote = line.at(i);
        if (quote == u'"' || quote == u'\'') {
            const qsizetype end = line.indexOf(quote, i + 1);
            args.append(line.mid(i + 1, (end < 0 ? n : end) - i - 1));
            i = end < 0 ? n : end + 1;
        } else {
            const qsizetype start = i;
            while (i < n && !line.at(i).isSpace())
                ++i;
            args.append(line.mid(start, i - start));
        }
    }
}

// The sqlite3 shell's commands that only change its own output, as written in full.
bool shellOutputCommand(const QString& name) {
    static const QStringList names = {
        QStringLiteral(".changes"),   QStringLiteral(".databases"), QStringLiteral(".echo"),
        QStringLiteral(".eqp"),       QStringLiteral(".explain"),   QStringLiteral(".headers"),
        QStringLiteral(".help"),      QStringLiteral(".indexes"),   QStringLiteral(".mode"),
        QStringLiteral(".nullvalue"), QStringLiteral(".once"),      QStringLiteral(".output"),
        QStringLiteral(".print"),     QStringLiteral(".prompt"),    QStringLiteral(".schema"),
        QStringLiteral(".separator"), QStringLiteral(".show"),      QStringLiteral(".stats"),
        QStringLiteral(".tables"),    QStringLiteral(".timer"),     QStringLiteral(".width")};
    return names.contains(name);
}

constexpr int kSourceDepth = 16;

// ReadSqlScript on the lines; origin receives the file's line each line read stands for.
TScriptReading readScript(const QStringList& fileLines, const TScriptTranslation& translation,
                          const TScriptRules& start, const TScriptSource& source, const QString& startTerm,
                          QList<int>& origin) {
    TScriptReading reading;
    TScriptRules rules = start;
    QString term = startTerm;
    ScanState st;
    TScriptStatement buffer;
    QString text; // the statement's text so far
    bool hasCode = false;
    int transactionLine = -1; // line of the BEGIN whose transaction is open
    int block = 0;
    // The lines read: the file's, with those of the files it runs by "source" after the line that
    // names them; origin is the file's line each stands for, depth how deep it was sourced.
    QStringList lines = fileLines;
    QList<int> depth;
    origin.clear();
    for (int i = 0; i < lines.size(); ++i) {
        origin.append(i);
        depth.append(0);
    }
    // Lines a statement's piece stands on: its first line in the text of the statement. restOfBlock:
    // the text the client sent with it that follows it, up to the terminator.
    const auto push = [&](const QString& statementText, int firstLine, int endLine,
                          const QString& restOfBlock) {
        TScriptStatement s;
        s.FirstLine = std::min(firstLine, endLine);
        s.EndLine = endLine;
        s.EndColumn = buffer.EndColumn;
        s.Terminator = term;
        s.RestOfBlock = restOfBlock;
        s.Sourced = depth.value(endLine) > 0;
        s.Rules = rules;
        s.Block = block;
        s.Lines = zv::Trim(statementText).split(u'\n');
        const TScriptSessionStatement session = ScriptStatementForSession(s.Text(), rules);
        if (!session.Problem.isEmpty()) {
            reading.Problem = session.Problem;
            reading.ProblemLine = firstLine;
            return false;
        }
        s.SessionText = session.Text;
        s.AsWritten = session.AsWritten;
        s.Unforeseen = session.Unforeseen;
        s.Verb = session.Verb;
        rules = session.After;
        s.Transaction = transactionStep(s, rules.MariaDb());
        switch (s.Transaction) {
        case TxStep::Begin:
            if (transactionLine < 0)
                transactionLine = s.FirstLine;
            break;
        case TxStep::Commit:
        case TxStep::Rollback:
            transactionLine = -1;
            break;
        case TxStep::None:
            break;
        }
        s.TransactionOpen = transactionLine >= 0;
        reading.Statements.push_back(std::move(s));
        return true;
    };
    const auto problemAt = [&](const QString& problem, int line) {
        reading.Problem = problem;
        reading.ProblemLine = line;
        return false;
    };
    // A command of the client's that the runner cannot do as it does: refused before any statement.
    const auto commandProblem = [&](const QString& problem, int line) {
        reading.CommandProblem = true;
        return problemAt(problem, line);
    };
    // The statements of one text the client sends, as the server runs them in turn: split at each
    // ";" that ends one, under the rules each leaves.
    const auto pushServerStatements = [&](const QString& whole, int firstLine, int endLine) {
        qsizetype at = 0;
        bool any = false;
        while (true) {
            const QString rest = whole.mid(at);
            bool inMark = false;
            const qsizetype end = serverStatementEnd(rest, rules, inMark);
            const int line = firstLine + static_cast<int>(QStringView(whole).left(at).count(u'\n'));
            if (inMark)
                return problemAt(QStringLiteral("เครื่องหมาย ; ในหมายเหตุ /*! ... */ แบ่งคำสั่งที่เซิร์ฟเวอร์ทำไม่ได้"),
                                 line);
            const QString piece = end < 0 ? rest : rest.left(end);
            const QString after = end < 0 ? QString() : rest.mid(end + 1);
            if (noCode(piece, rules, false)) {
                if (!any && end < 0)
                    return push(rest, line, endLine, {}); // comments only, sent as the client sends them
                if (zv::Trim(piece).isEmpty() && noCode(after, rules, true))
                    return true; // ";" to the end: the server runs nothing more
                if (end < 0)
                    return problemAt(QStringLiteral("หมายเหตุหลังเครื่องหมาย ; ท้ายชุดคำสั่งทำให้เซิร์ฟเวอร์แจ้งข้อผิดพลาด"),
                                     line);
                // An empty statement before more: the server refuses the rest as it reads it.
                return push(rest, line, endLine, {});
            }
            const qsizetype lead = piece.size() - zv::TrimLeft(piece).size();
            if (!push(piece, line + static_cast<int>(QStringView(piece).left(lead).count(u'\n')), endLine,
                      end < 0 || noCode(after, rules, true) ? QString() : after))
                return false;
            any = true;
            if (end < 0 || noCode(after, rules, true))
                return true;
            at += end + 1;
        }
    };
    // Ends the statement in the buffer; false when the script is refused there.
    const auto finish = [&](int endLine) {
        bool ok = true;
        if (hasCode) {
            if (rules.MariaDb())
                ++block; // each text the client sends
            const QString whole = zv::Trim(text);
            if (rules.MariaDb() && term != QStringLiteral(";") && whole.contains(u';'))
                ok = pushServerStatements(whole, buffer.FirstLine, endLine);
            else
                ok = push(whole, buffer.FirstLine, endLine, {});
        }
        buffer = {};
        text.clear();
        hasCode = false;
        st.complete = kStart;
        return ok;
    };
    const auto refuse = [&](const QString& problem, int line) {
        reading.Problem = problem;
        reading.ProblemLine = line;
        return reading;
    };
    // The lines of a file the client runs by "source" go after the line index; false when the
    // script is refused.
    const auto sourceFile = [&](const QString& name, int index, const QString& restOfLine) {
        if (depth.at(index) >= kSourceDepth)
            return commandProblem(QStringLiteral("แฟ้มที่เรียกด้วยคำสั่ง source ซ้อนกันลึกเกินไป"), index);
        const std::optional<QStringList> sourced = name.isEmpty() || !source ? std::nullopt : source(name);
        if (!sourced)
            return commandProblem(zv::Format(QStringLiteral("เปิดแฟ้ม %s ที่คำสั่ง source เรียกไม่ได้"), {name}),
                                  index);
        const int at = index + 1;
        QStringList added = *sourced;
        if (!zv::Trim(restOfLine).isEmpty())
            added.append(restOfLine);
        for (qsizetype k = 0; k < added.size(); ++k) {
            lines.insert(at + k, added.at(k));
            origin.insert(at + k, origin.at(index));
            depth.insert(at + k, k < sourced->size() ? depth.at(index) + 1 : depth.at(index));
        }
        return true;
    };
    // The client leaves the file at index ("exit", "quit"): the lines up to its end are not read.
    const auto leaveFile = [&](int index) {
        int last = index;
        while (last + 1 < lines.size() && depth.at(last + 1) >= depth.at(index))
            ++last;
        return last;
    };
    // The client's "charset" and "\C": it sets its character set by SET NAMES, a statement of the
    // script's; endColumn where the line reads on after it (-1: the next line).
    const auto setNames = [&](const QString& name, int index, int endColumn) {
        static const QRegularExpression charsetName(QStringLiteral("^[A-Za-z0-9_]+$"));
        if (!charsetName.match(name).hasMatch())
            return commandProblem(
                name.isEmpty()
                    ? QStringLiteral("คำสั่ง charset ของโปรแกรม mariadb ไม่มีชื่อชุดอักขระ")
                    : zv::Format(QStringLiteral("คำสั่ง charset ของโปรแกรม mariadb ตั้งชุดอักขระ %s ไม่ได้"), {name}),
                index);
        buffer = {};
        buffer.FirstLine = index;
        buffer.EndColumn = endColumn;
        text = QStringLiteral("SET NAMES ") + name;
        hasCode = true;
        return finish(index);
    };
    // What the client does with its word command; false when the script is refused.
    enum class Word { Passed, Leave, Refused };
    const auto clientCommand = [&](const TScriptClientCommand& command, const QString& commandText, int index,
                                   const QString& restOfLine, int endColumn) {
        if (outputCommand(command.Name))
            return Word::Passed;
        if (command.Name == QStringLiteral("charset")) {
            QString name = zv::Trim(command.Argument).section(u' ', 0, 0).section(u'\t', 0, 0);
            if (name.endsWith(term))
                name.chop(term.size());
            return setNames(name, index, endColumn) ? Word::Passed : Word::Refused;
        }
        if (command.Name == QStringLiteral("exit") || command.Name == QStringLiteral("quit"))
            return Word::Leave;
        if (command.Name == QStringLiteral("source"))
            return sourceFile(sourceName(commandText), index, restOfLine) ? Word::Passed : Word::Refused;
        commandProblem(zv::Format(QStringLiteral("คำสั่ง %s ของโปรแกรม mariadb ทำแทนไม่ได้"), {command.Name}),
                       index);
        return Word::Refused;
    };
    for (int index = 0; index < lines.size(); ++index) {
        // The end of a file run by "source": the client sends what is left of it there.
        if (index > 0 && depth.at(index) < depth.at(index - 1) && (hasCode || st.in != In::Code))
            return refuse(QStringLiteral("แฟ้มที่เรียกด้วยคำสั่ง source จบกลางคำสั่ง"), index - 1);
        if (!rules.MariaDb() && !hasCode && st.in == In::Code)
            ++block; // the shell runs what it gathered at a line's end where that is complete
        const QString line = translation.Active() ? lines.at(index).toUpper() : lines.at(index);
        const bool startsInCode = st.in == In::Code;
        st.needSpace = false;
        st.executable = false;
        if (startsInCode && !hasCode && !rules.MariaDb()) {
            // The sqlite3 shell's own lines where no statement is gathered: "#" a comment, "." a
            // command of its own.
            if (line.startsWith(u'#'))
                continue;
            if (line.startsWith(u'.')) {
                // Its commands for its own output are passed over, ".quit" and ".exit" end the file,
                // ".read" reads the named file here; the others cannot be done here.
                const QStringList args = shellArguments(line);
                const QString name = args.value(0);
                if (shellOutputCommand(name))
                    continue;
                if ((name == QStringLiteral(".quit") || name == QStringLiteral(".exit")) &&
                    args.size() == 1) {
                    index = leaveFile(index);
                    continue;
                }
                if (name == QStringLiteral(".read") && args.size() == 2 && !args.at(1).startsWith(u'|')) {
                    if (!sourceFile(args.at(1), index, {}))
                        return reading;
                    continue;
                }
                return refuse(zv::Format(QStringLiteral("คำสั่ง %s ของโปรแกรม sqlite3 ทำแทนไม่ได้"),
                                         {line.section(u' ', 0, 0)}),
                              index);
            }
        }
        if (startsInCode) {
            ScanState probe = st;
            QString whole;
            bool code = false;
            scan(line, 0, index, probe, lexingOf(rules, {}), {}, whole, code);
            const QString trimmed = zv::Trim(whole);
            if (trimmed.isEmpty() && !hasCode && !probe.quit && !probe.source && !probe.charset) {
                st = probe; // a comment may open or close here
                if (!st.problem.isEmpty())
                    return refuse(st.problem, st.problemLine);
                continue;
            }
            // A "//" line between statements is passed over; inside one it is the statement's text.
            if (!hasCode && trimmed.startsWith(QStringLiteral("//")) &&
                !term.startsWith(QStringLiteral("//")))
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
                // The client's word commands where no statement is begun.
                if (const TScriptClientCommand command =
                        rules.MariaDb() ? ScriptClientCommand(line, term, false) : TScriptClientCommand{};
                    command.Valid() && command.Name != QStringLiteral("use") &&
                    command.Name != QStringLiteral("delimiter")) {
                    const Word word = clientCommand(command, line, index, {}, -1);
                    if (word == Word::Refused)
                        return reading;
                    if (word == Word::Leave)
                        index = leaveFile(index);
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
        bool left = false; // the file was left or another runs after this line
        QString part;
        while (true) {
            part.clear();
            st.flushed = false;
            st.endedByGo = false;
            const bool hadCode = hasCode;
            const qsizetype next = scan(line, from, index, st, lexingOf(rules, term), term, part, hasCode);
            if (!st.problem.isEmpty())
                return refuse(st.problem, st.problemLine);
            if (st.quit && hasCode) {
                // The client sends what it holds as it leaves: an unfinished statement.
                return refuse(zv::Format(QStringLiteral("คำสั่งไม่มีเครื่องหมายจบคำสั่ง %s"), {term}),
                              hadCode ? buffer.FirstLine : index);
            }
            if (st.quit || st.source) {
                // "\." drops the statement the client holds.
                const bool quit = st.quit;
                const QString name = st.source.value_or(QString());
                st.quit = false;
                st.source.reset();
                buffer = {};
                text.clear();
                hasCode = false;
                if (quit)
                    index = leaveFile(index);
                else if (!sourceFile(name, index, {}))
                    return reading;
                left = true;
                break;
            }
            if (st.charset) {
                const QString name = *st.charset;
                st.charset.reset();
                // Inside a statement the client keeps the statement past the terminator: not done here.
                if (hasCode) {
                    reading.CommandProblem = true;
                    return refuse(QStringLiteral("คำสั่ง \\C ของโปรแกรม mariadb ทำแทนไม่ได้"), index);
                }
                if (!setNames(name, index, next < line.size() ? static_cast<int>(next) : -1))
                    return reading;
                from = next;
                segmentInCode = true;
                if (from >= line.size())
                    break;
                continue;
            }
            if (!hadCode && hasCode)
                buffer.FirstLine = index;
            if (translation.Active() && segmentInCode)
                part = translateLine(part, translation);
            text += part;
            if (next < 0)
                break;
            // The client reads the text up to its terminator again for a word command.
            const TScriptClientCommand command = rules.MariaDb() && !st.endedByGo
                                                     ? ScriptClientCommand(zv::Trim(text), term, true)
                                                     : TScriptClientCommand{};
            if (command.Valid() && command.Name != QStringLiteral("use") &&
                command.Name != QStringLiteral("delimiter") && command.Name != QStringLiteral("exit") &&
                command.Name != QStringLiteral("quit") && command.Name != QStringLiteral("go") &&
                command.Name != QStringLiteral("ego")) {
                const QString commandText = zv::Trim(text);
                buffer = {};
                text.clear();
                hasCode = false;
                const Word word =
                    clientCommand(command, commandText, index, line.mid(next), static_cast<int>(next));
                if (word == Word::Refused)
                    return reading;
                if (command.Name == QStringLiteral("source")) {
                    left = true; // the rest of the line follows the file
                    break;
                }
            } else {
                buffer.EndColumn = static_cast<int>(next);
                if (!finish(index))
                    return reading;
            }
            from = next;
            segmentInCode = true;
            if (from >= line.size())
                break;
        }
        if (left)
            continue;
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

} // namespace

TScriptReading ReadSqlScript(const QStringList& lines, const TScriptTranslation& translation,
                             const TScriptRules& rules, const TScriptSource& source, const QString& term) {
    QList<int> origin;
    TScriptReading reading = readScript(lines, translation, rules, source, term, origin);
    const auto fileLine = [&](int line) {
        return origin.isEmpty() || line < 0 ? line : origin.at(std::min<int>(line, origin.size() - 1));
    };
    for (TScriptStatement& s : reading.Statements) {
        s.FirstLine = fileLine(s.FirstLine);
        s.EndLine = fileLine(s.EndLine);
    }
    reading.ProblemLine = fileLine(reading.ProblemLine);
    return reading;
}

std::vector<TScriptStatement> SplitSqlScript(const QStringList& lines,
                                             const TScriptTranslation& translation) {
    return ReadSqlScript(lines, translation, TScriptRules{}).Statements;
}

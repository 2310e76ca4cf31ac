// The SQL script reader: the file's bytes decoded (UTF-8, raw bytes kept for _binary texts, or
// code page 874), section blocks, SET TERM and DELIMITER, comments over lines and executable
// comments, SQLite's trigger bodies, quotes with and without backslash escapes, the session rules a
// script sets, word translation, the statements of a DELIMITER block and the mariadb client's word
// commands (its "source" of a file, also of the input itself).

#include "FuzzSupport.h"
#include "maintenance/setup/ScriptSplit.h"
#include "platform/core/SysUtils.h"

#include <cstdint>

namespace {

void checkReading(const QStringList& lines, const TScriptReading& r) {
    FUZZ_CHECK(r.Problem.isEmpty() == (r.ProblemLine < 0));
    FUZZ_CHECK(r.ProblemLine < lines.size());
    FUZZ_CHECK(!r.RawOutsideBinary || !r.Problem.isEmpty());
    int last = -1;
    for (const TScriptStatement& s : r.Statements) {
        FUZZ_CHECK(!s.Lines.isEmpty());
        FUZZ_CHECK(s.Text() == zv::Trim(s.Text()));
        FUZZ_CHECK(s.EndLine >= last && s.EndLine < lines.size());
        FUZZ_CHECK(s.FirstLine <= s.EndLine && s.FirstLine >= 0);
        last = s.EndLine;
    }
}

// What the session runs, read back under the session's own quoting, parts as the text written
// does: no quote opened or closed by the rewriting, no terminator let in.
void checkSessionForm(const TScriptStatement& s) {
    static const QString end = QStringLiteral("~~END~~");
    if (s.SessionText.isEmpty() || s.SessionText.contains(end))
        return;
    // A routine goes as written, read under the script's own mode.
    TScriptRules session = s.Rules;
    if (!s.AsWritten)
        session.SqlMode += QStringLiteral(",NO_BACKSLASH_ESCAPES");
    // The first line makes the rest statement text, never a terminator's change.
    const auto readAgain = [&](QString text, const TScriptRules& rules) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(u'\r', u'\n');
        const QStringList lines = QStringList{QStringLiteral("SET TERM ") + end, QStringLiteral("SELECT")} +
                                  text.split(u'\n') + QStringList{end};
        return ReadSqlScript(lines, {}, rules);
    };
    // As many statements as the text as written gives: more than one where the server parts the
    // rest of a text at a ";" (a statement of a DELIMITER block that begins with one, which the
    // server refuses whole), refused only as that is.
    const TScriptReading again = readAgain(s.SessionText, session);
    const TScriptReading written = readAgain(s.Text(), s.Rules);
    FUZZ_CHECK(again.Problem.isEmpty() || again.Problem == written.Problem);
    if (again.Problem.isEmpty())
        FUZZ_CHECK(again.Statements.size() == (written.Problem.isEmpty() ? written.Statements.size() : 1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TScriptText text = ScriptText(bytes);
    for (const QString& line : text.Lines)
        FUZZ_CHECK(!line.contains(u'\n'));
    if (text.RawBytes) {
        int problemLine = -1;
        if (ScriptTextCp874(bytes, text, problemLine))
            FUZZ_CHECK(!text.Utf8 && !text.RawBytes);
        else
            FUZZ_CHECK(problemLine >= 0 && problemLine <= bytes.count('\n'));
    }
    const bool utf8 = text.Utf8;
    const QStringList& lines = text.Lines;
    TScriptTranslation t;
    t.Used = size % 2 == 1;
    if (t.Used) {
        t.Names = {QStringLiteral("MONEY"), QStringLiteral("VALUE")};
        t.Values = {QStringLiteral("DECIMAL(19,4)"), QStringLiteral("X")};
    }
    QList<int> fileLines;
    const QStringList kept =
        FilterScriptSection(lines, size % 3 == 0 ? QStringLiteral("MYSQL") : QString(), &fileLines);
    FUZZ_CHECK(fileLines.size() == kept.size());
    for (qsizetype i = 0; i < kept.size(); ++i)
        FUZZ_CHECK(lines.value(fileLines[i]) == kept[i]);

    // The client's "source": a small file, or the input itself (it may source itself).
    const TScriptSource source = [&](const QString& name) -> std::optional<QStringList> {
        if (name == QStringLiteral("part.sql"))
            return QStringList{QStringLiteral("SELECT 'p';"), QStringLiteral("DELIMITER //")};
        if (name == QStringLiteral("self.sql"))
            return kept;
        return std::nullopt;
    };
    checkReading(kept, ReadSqlScript(kept, t, {}));
    for (const char* mode : {"STRICT_TRANS_TABLES", "NO_BACKSLASH_ESCAPES", "ANSI"}) {
        const TScriptRules rules = MariaDbScriptRules(
            QString::fromLatin1(mode), QString::fromLatin1(mode) + QStringLiteral(",NO_BACKSLASH_ESCAPES"),
            QStringLiteral("10.11.19-MariaDB"), QStringLiteral("utf8mb4"), utf8);
        const TScriptReading r = ReadSqlScript(kept, t, rules, source);
        checkReading(kept, r);
        if (!t.Used)
            for (const TScriptStatement& s : r.Statements)
                checkSessionForm(s);
    }
    return 0;
}

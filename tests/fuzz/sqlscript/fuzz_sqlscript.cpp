// The SQL script reader: the file's bytes decoded (UTF-8 or code page 874), section blocks,
// SET TERM and DELIMITER, comments and executable comments, quotes with and without backslash
// escapes, the session rules a script sets, and word translation.

#include "FuzzSupport.h"
#include "maintenance/setup/ScriptSplit.h"

#include <cstdint>

namespace {

void checkReading(const QStringList& lines, const TScriptReading& r) {
    FUZZ_CHECK(r.Problem.isEmpty() == (r.ProblemLine < 0));
    FUZZ_CHECK(r.ProblemLine < lines.size());
    int last = -1;
    for (const TScriptStatement& s : r.Statements) {
        FUZZ_CHECK(!s.Lines.isEmpty());
        FUZZ_CHECK(s.EndLine >= last && s.EndLine < lines.size());
        FUZZ_CHECK(s.FirstLine <= s.EndLine && s.FirstLine >= 0);
        last = s.EndLine;
    }
}

// What the session runs is one statement read back under the session's own quoting: no quote
// opened or closed by the rewriting, no terminator let in.
void checkSessionForm(const TScriptStatement& s) {
    static const QString end = QStringLiteral("~~END~~");
    if (s.SessionText.isEmpty() || s.SessionText.contains(end))
        return;
    TScriptRules session = s.Rules;
    session.SqlMode += QStringLiteral(",NO_BACKSLASH_ESCAPES");
    QString text = s.SessionText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    // The first line makes the rest statement text, never a terminator's change.
    const QStringList lines = QStringList{QStringLiteral("SET TERM ") + end, QStringLiteral("SELECT")} +
                              text.split(u'\n') + QStringList{end};
    const TScriptReading again = ReadSqlScript(lines, {}, session);
    FUZZ_CHECK(again.Problem.isEmpty());
    FUZZ_CHECK(again.Statements.size() == 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    bool utf8 = true;
    const QStringList lines = ScriptLines(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), &utf8);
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

    checkReading(kept, ReadSqlScript(kept, t, {}));
    for (const char* mode : {"STRICT_TRANS_TABLES", "NO_BACKSLASH_ESCAPES", "ANSI"}) {
        const TScriptRules rules = MariaDbScriptRules(
            QString::fromLatin1(mode), QString::fromLatin1(mode) + QStringLiteral(",NO_BACKSLASH_ESCAPES"),
            QStringLiteral("10.11.19-MariaDB"), QStringLiteral("utf8mb4"), utf8);
        const TScriptReading r = ReadSqlScript(kept, t, rules);
        checkReading(kept, r);
        if (!t.Used)
            for (const TScriptStatement& s : r.Statements)
                checkSessionForm(s);
    }
    return 0;
}

// The SQL script reader: the file's bytes decoded (UTF-8 with raw bytes kept as they were, or
// code page 874) and given back as the bytes each statement sends, section blocks, SET TERM and DELIMITER,
// comments over lines and executable comments, SQLite's trigger bodies, quotes with and without backslash
// escapes, the session rules a script sets, word translation, the statements of a DELIMITER block and the
// mariadb client's word commands (its "source" of a file, also of the input itself).

#include "FuzzSupport.h"
#include "maintenance/setup/ScriptSplit.h"
#include "platform/core/SysUtils.h"

#include <cstdint>

namespace {

void checkReading(const QStringList& lines, const TScriptReading& r) {
    FUZZ_CHECK(r.Problem.isEmpty() == (r.ProblemLine < 0));
    FUZZ_CHECK(r.ProblemLine < lines.size());
    int last = -1;
    for (const TScriptStatement& s : r.Statements) {
        FUZZ_CHECK(!s.Lines.isEmpty());
        FUZZ_CHECK(s.Text() == zv::Trim(s.Text()));
        FUZZ_CHECK(s.EndLine >= last && s.EndLine < lines.size());
        FUZZ_CHECK(s.FirstLine <= s.EndLine && s.FirstLine >= 0);
        last = s.EndLine;
    }
}

// What the session runs is one statement read back under the script's own rules: as written, no
// terminator let in.
void checkSessionForm(const TScriptStatement& s) {
    static const QString end = QStringLiteral("~~END~~");
    if (s.SessionText.isEmpty() || s.SessionText.contains(end))
        return;
    FUZZ_CHECK(s.SessionText == s.Text());
    // The first line makes the rest statement text, never a terminator's change.
    QString text = s.SessionText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    const QStringList lines = QStringList{QStringLiteral("SET TERM ") + end, QStringLiteral("SELECT")} +
                              text.split(u'\n') + QStringList{end};
    const TScriptReading again = ReadSqlScript(lines, {}, s.Rules);
    // A statement of a DELIMITER block may be parted again where the server parts the rest of a
    // text at a ";" (one that begins with it, which the server refuses whole).
    if (s.Terminator != QStringLiteral(";") && s.Rules.MariaDb())
        return;
    FUZZ_CHECK(again.Problem.isEmpty());
    FUZZ_CHECK(again.Statements.size() == 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TScriptText text = ScriptText(bytes);
    for (const QString& line : text.Lines)
        FUZZ_CHECK(!line.contains(u'\n'));
    // The lines give the file's bytes back, raw bytes as they were.
    if (!bytes.contains('\r') && !bytes.startsWith("\xEF\xBB\xBF")) {
        TScriptRules asBytes;
        asBytes.Dialect = TScriptDialect::MariaDb;
        const QByteArray again = ScriptStatementBytes(text.Lines.join(u'\n'), asBytes);
        FUZZ_CHECK(again == bytes || again + '\n' == bytes);
    }
    if (text.RawBytes && size % 5 == 0)
        text = ScriptTextCp874(bytes);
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

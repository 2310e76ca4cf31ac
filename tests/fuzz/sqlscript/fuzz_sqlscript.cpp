// The SQL script reader: the file's bytes decoded (UTF-8 or code page 874), section blocks,
// SET TERM, comments, quotes and word translation.

#include "maintenance/setup/ScriptSplit.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QStringList lines = ScriptLines(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    TScriptTranslation t;
    t.Used = size % 2 == 1;
    if (t.Used) {
        t.Names = {QStringLiteral("MONEY"), QStringLiteral("VALUE")};
        t.Values = {QStringLiteral("DECIMAL(19,4)"), QStringLiteral("X")};
    }
    const auto statements =
        SplitSqlScript(FilterScriptSection(lines, size % 3 == 0 ? QStringLiteral("MYSQL") : QString()), t);
    int last = -1;
    for (const TScriptStatement& s : statements) {
        if (s.Lines.isEmpty() || s.EndLine < last || s.EndLine >= lines.size())
            __builtin_trap();
        last = s.EndLine;
    }
    return 0;
}

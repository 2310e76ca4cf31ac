// The command ini reader: table lists, key columns, steps and the names of step files.

#include "maintenance/setup/CommandIni.h"

#include <cstdint>

// Decodes the input as UTF-8 and reads it as a command ini with "/cmd/" as its folder, then checks
// both the POS and HO prefixes with each of the two commands.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const TCommandIni ini = TCommandIni::FromText(text, QStringLiteral("/cmd/"));
    for (const QString& prefix : {QStringLiteral("POS"), QStringLiteral("HO")}) {
        for (const QString& table :
             ini.UserTables(prefix) + ini.PreventTables(prefix) + ini.SkipNoBlob(prefix)) {
            // Table names from all three lists must be non-empty and already upper case; KeyName
            // only has to return without crashing.
            if (table.isEmpty() || table != table.toUpper())
                __builtin_trap();
            (void)ini.KeyName(table);
        }
        for (const QString& command : {QStringLiteral("INSTALL"), QStringLiteral("UNINSTALL")}) {
            const int steps = ini.MaxStep(prefix, command);
            if (steps < 0)
                __builtin_trap();
            // At most 50 steps are read, so a MaxStep of 1000 in the input still reads only steps
            // 1 to 50.
            for (int n = 1; n <= std::min(steps, 50); ++n) {
                const TSetupStep step = ini.Step(prefix, command, n);
                const QString file = ini.RelativeFile(step.FileName);
                // A non-empty step file must stay under "/cmd/" and must not contain a "/../"
                // segment.
                if (!file.isEmpty() &&
                    (!file.startsWith(QStringLiteral("/cmd/")) || file.contains(QStringLiteral("/../"))))
                    __builtin_trap();
            }
        }
    }
    return 0;
}

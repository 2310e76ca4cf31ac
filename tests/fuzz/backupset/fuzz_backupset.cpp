// The readers of a backup set's names and information file. Input: file names, one per line, then
// a line "--", then the text of ZuvelWin.Ini.

#include "maintenance/backup/BackupSet.h"
#include "platform/ini/IniDocument.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype split = text.indexOf(QStringLiteral("\n--\n"));
    const QStringList names = (split >= 0 ? text.left(split) : text).split(u'\n');
    const TBackupSetIndex index = IndexBackupFiles(names);
    for (const auto& [table, files] : index.TableFiles)
        for (const auto& [counter, name] : files)
            if (counter < 1 || name.isEmpty() || table.isEmpty())
                __builtin_trap();
    const TBackupInformation info =
        ReadBackupInformation(zv::IniDocument::FromText(split >= 0 ? text.mid(split + 4) : text));
    for (const auto& [table, count] : info.RecordCounts)
        if (count < 0 || table.isEmpty())
            __builtin_trap();
    return 0;
}

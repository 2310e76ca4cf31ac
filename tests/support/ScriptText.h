#pragma once
// SQL scripts of the demo folder as the tests and the benchmarks run them. Nothing here reports
// to GoogleTest.

#include <QString>
#include <QStringList>
#include <optional>

namespace zvtest {

// The statements of a script: split at ';' outside quotes, '--' comment lines dropped.
QStringList splitStatements(const QString& script);

// A period's table set: the demo's sales script with its {SFX} marks replaced by the suffix.
QString withTableSuffix(QString salesScript, const QString& suffix);

// The whole file as UTF-8 text; nullopt when it cannot be read.
std::optional<QString> readTextFile(const QString& path);

} // namespace zvtest

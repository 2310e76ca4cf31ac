#pragma once
// Named values and version numbers of a program's version block, with a process-wide cache.

#include <QString>

// The value from the cache, else from the running program's version block; empty when absent.
QString GetNamedInfo(const QString& name);
// "%d.%d.%d.%d" of the file's version; empty when the file has no version block.
QString GetThisResourceFileVersion(const QString& fileName);
// "%.2d.%2.2d%2.2d%2.2d" of the product version; empty when the file is missing or has none.
QString GetThisResourceProductVersion(const QString& fileName);

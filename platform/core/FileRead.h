#pragma once
// A whole regular file read straight from the system, for readers on a hot path.

#include <QByteArray>
#include <QtGlobal>
#include <sys/stat.h>

namespace zv {

// Reads the whole of a regular file into bytes (its buffer is reused). False when the file cannot
// be opened or read, is no regular file, or holds more than maxBytes (also when it grew past that
// while being read). opened and read, when given, receive the file's status when it was opened
// and once it was read.
bool ReadRegularFile(const QByteArray& nativePath, QByteArray& bytes, qint64 maxBytes,
                     struct stat* opened = nullptr, struct stat* read = nullptr);

// The same file, unchanged: same device, inode, size, modification and change times.
bool SameFile(const struct stat& a, const struct stat& b);

} // namespace zv

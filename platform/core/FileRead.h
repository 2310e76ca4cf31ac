#pragma once
// A whole regular file read straight from the system, for readers on a hot path.

#include <QByteArray>
#include <QtGlobal>
#include <ctime>
#include <sys/stat.h>

namespace zv {

// Reads the whole of a regular file into bytes (its buffer is reused). False when the file cannot
// be opened or read, is no regular file, or holds more than maxBytes (also when it grew past that
// while being read). opened and read, when given, receive the file's status when it was opened
// and once it was read.
bool ReadRegularFile(const QByteArray& nativePath, QByteArray& bytes, qint64 maxBytes,
                     struct stat* opened = nullptr, struct stat* read = nullptr);

// Reads an open file from its current offset to its end into bytes, expecting about expected
// bytes. False when it cannot be read or holds more than maxBytes.
bool ReadOpenFile(int fd, QByteArray& bytes, qint64 expected, qint64 maxBytes);

// The same file, unchanged: same device, inode, size, modification and change times.
bool SameFile(const struct stat& a, const struct stat& b);

// File times tick coarsely (a clock tick; two seconds on some file systems): a file changed
// shortly before readAt may change again under the same stamp. True when both its times are
// older than that, so an unchanged stamp stands for unchanged content.
bool SettledStamp(const struct stat& st, const timespec& readAt);

} // namespace zv

/*
 * Reads whole files through POSIX calls. ReadRegularFile opens and checks the file, then
 * ReadOpenFile fills a growing buffer until read reports the end. SameFile and SettledStamp
 * compare stat results that a caller takes around a read, to decide whether content read earlier
 * still matches the file.
 */
#include "platform/core/FileRead.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace zv {

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

bool SettledStamp(const struct stat& st, const timespec& readAt) {
    constexpr time_t kRacySeconds = 2;
    // Example: mtime and ctime at second 100 count as settled for readAt 103 (102 < 103) but not
    // for readAt 102.
    return st.st_mtim.tv_sec + kRacySeconds < readAt.tv_sec &&
           st.st_ctim.tv_sec + kRacySeconds < readAt.tv_sec;
}

bool ReadOpenFile(int fd, QByteArray& bytes, qint64 expected, qint64 maxBytes) {
    qsizetype size = 0;
    bytes.resize(static_cast<qsizetype>(std::min(expected, maxBytes)) +
                 1); // one more: the end is seen at once
    for (;;) {
        if (size == bytes.size()) { // grown since
            if (size > maxBytes)
                return false;
            // The buffer doubles only while size is at most maxBytes, so it stays below about
            // twice the limit.
            bytes.resize(size * 2);
        }
        const ssize_t n = ::read(fd, bytes.data() + size, static_cast<std::size_t>(bytes.size() - size));
        // A read interrupted by a signal is retried rather than treated as failure.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        size += n;
    }
    if (size > maxBytes)
        return false;
    bytes.truncate(size);
    return true;
}

bool ReadRegularFile(const QByteArray& nativePath, QByteArray& bytes, qint64 maxBytes, struct stat* opened,
                     struct stat* read) {
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= maxBytes;
    // opened is filled only when the file passed these checks. read gets a second fstat after the
    // data was read, and the descriptor is closed on every path past a successful open.
    if (ok && opened)
        *opened = st;
    ok = ok && ReadOpenFile(fd, bytes, st.st_size, maxBytes) && (!read || ::fstat(fd, read) == 0);
    ::close(fd);
    return ok;
}

} // namespace zv

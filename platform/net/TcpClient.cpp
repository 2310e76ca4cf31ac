/*
 * Implements the line client over a POSIX socket that stays non-blocking from creation on, so each
 * connect, send and receive waits through poll with a deadline instead of blocking. Connect stores
 * the first connected descriptor in m_fd. WriteLn and ReadLn require that descriptor, and ReadLn
 * keeps bytes received past a line end in m_buffer for its next call. Connect and Disconnect both
 * empty m_buffer, so nothing read on one connection is returned on another.
 */
#include "platform/net/TcpClient.h"

#include <QElapsedTimer>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zv {

namespace {

// The message of a failed socket call with its error number.
QString socketErrorText(int err) {
    return QStringLiteral("Socket Error # %1 %2").arg(err).arg(QString::fromLocal8Bit(std::strerror(err)));
}

// Milliseconds left of a time-out that started at timer; -1 means no limit.
int remaining(const QElapsedTimer& timer, int timeout) {
    // With no limit, -1 goes on to poll, which then waits without end. For example, a 5000 ms
    // time-out leaves 800 after 4200 ms and leaves 0 after 5100 ms; callers take 0 as expired.
    if (timeout <= 0)
        return -1;
    const qint64 left = timeout - timer.elapsed();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits until the socket is ready for events; false on a time-out.
bool waitFor(int fd, short events, const QElapsedTimer& timer, int timeout) {
    // Loops only to restart poll after a signal (EINTR), with the time left recomputed from the
    // same timer so the total wait stays bounded. Any returned event counts as ready, error or
    // hang-up included, so the caller's next socket call reports that state.
    for (;;) {
        pollfd p{fd, events, 0};
        const int left = remaining(timer, timeout);
        if (left == 0)
            return false;
        const int n = ::poll(&p, 1, left);
        if (n > 0)
            return true;
        if (n == 0)
            return false;
        if (errno != EINTR)
            throw ETcpError(socketErrorText(errno));
    }
}

} // namespace

ETcpClosedGracefully::ETcpClosedGracefully() : ETcpError(QStringLiteral("Connection Closed Gracefully.")) {}

TIdTCPClient::~TIdTCPClient() {
    Disconnect();
}

void TIdTCPClient::Connect() {
    if (Connected())
        return;
    m_buffer.clear();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const QByteArray host = Host.toUtf8();
    const QByteArray service = QByteArray::number(Port);
    const int rc = ::getaddrinfo(host.constData(), service.constData(), &hints, &list);
    if (rc != 0 || !list)
        throw ETcpError(
            QStringLiteral("Cannot resolve %1: %2").arg(Host, QString::fromLocal8Bit(gai_strerror(rc))));

    // One timer serves every address, so ConnectTimeout bounds the whole attempt, and a time-out
    // on any address ends Connect without trying the rest.
    QElapsedTimer timer;
    timer.start();
    QString failure = QStringLiteral("Cannot connect to %1:%2").arg(Host).arg(Port);
    for (addrinfo* a = list; a; a = a->ai_next) {
        // Because the socket is non-blocking, connect answers EINPROGRESS, poll does the wait, and
        // SO_ERROR then gives the outcome (0 on success).
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) {
            failure = socketErrorText(errno);
            continue;
        }
        int err = 0;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            err = errno;
            if (err == EINPROGRESS) {
                if (!waitFor(fd, POLLOUT, timer, ConnectTimeout)) {
                    ::close(fd);
                    ::freeaddrinfo(list);
                    throw ETcpError(QStringLiteral("Connect timed out (%1 ms)").arg(ConnectTimeout));
                }
                socklen_t len = sizeof err;
                if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
                    err = errno;
            }
        }
        // A failed address is closed and its reason kept, so when every address fails the last
        // reason is thrown.
        if (err != 0) {
            failure = socketErrorText(err);
            ::close(fd);
            continue;
        }
        // Disables Nagle's delay so a short line goes out at once; a failure here is ignored.
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        m_fd = fd;
        break;
    }
    ::freeaddrinfo(list);
    if (m_fd < 0)
        throw ETcpError(failure);
}

void TIdTCPClient::Disconnect() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_buffer.clear();
}

void TIdTCPClient::WriteLn(const QByteArray& line) {
    if (!Connected())
        throw ETcpError(QStringLiteral("Not Connected"));
    const QByteArray data = line + "\r\n";
    QElapsedTimer timer;
    timer.start();
    qsizetype sent = 0;
    // send may take only part of the data, so the loop resumes at sent; ReadTimeout bounds the
    // whole line, not each wait.
    while (sent < data.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into EPIPE instead of SIGPIPE, which would
        // end the process.
        const ssize_t n =
            ::send(m_fd, data.constData() + sent, static_cast<size_t>(data.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(m_fd, POLLOUT, timer, ReadTimeout))
                throw ETcpError(QStringLiteral("Write timed out (%1 ms)").arg(ReadTimeout));
            continue;
        }
        const int err = errno;
        if (err == EPIPE || err == ECONNRESET)
            throw ETcpClosedGracefully();
        throw ETcpError(socketErrorText(err));
    }
}

QByteArray TIdTCPClient::ReadLn() {
    if (!Connected())
        throw ETcpError(QStringLiteral("Not Connected"));
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        // Bytes after the first LF stay buffered: with "OK", CR, LF, "NEXT" buffered, this returns
        // "OK" and keeps "NEXT".
        const qsizetype lf = m_buffer.indexOf('\n');
        if (lf >= 0) {
            QByteArray line = m_buffer.left(lf);
            m_buffer.remove(0, lf + 1);
            if (line.endsWith('\r'))
                line.chop(1);
            return line;
        }
        // Checked only while no LF is buffered, so the buffer can pass MaxLineLength by up to one
        // chunk before failing. A time-out or failure leaves the connection open and the buffered
        // bytes in place.
        if (m_buffer.size() > MaxLineLength)
            throw ETcpError(QStringLiteral("Reply line longer than %1 bytes").arg(MaxLineLength));
        if (!waitFor(m_fd, POLLIN, timer, ReadTimeout))
            throw ETcpError(QStringLiteral("Read timed out (%1 ms)").arg(ReadTimeout));
        char chunk[4096];
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            m_buffer.append(chunk, n);
            continue;
        }
        if (n == 0)
            throw ETcpClosedGracefully();
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
            continue;
        const int err = errno;
        throw ETcpError(socketErrorText(err));
    }
}

} // namespace zv

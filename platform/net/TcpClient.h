#pragma once
// TIdTCPClient: a blocking TCP client for line-based exchanges, with bounded waits.
// Every wait (connecting, writing, reading) ends at its time-out with ETcpError.

#include "platform/core/Exceptions.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace zv {

// A failed connect, write or read; the message says what happened.
class ETcpError : public Exception {
public:
    using Exception::Exception;
};

// The peer closed the connection before a complete line arrived. Its message is
// "Connection Closed Gracefully.".
class ETcpClosedGracefully : public ETcpError {
public:
    ETcpClosedGracefully();
};

class TIdTCPClient {
public:
    TIdTCPClient() = default;
    TIdTCPClient(QString host, int port) : Host(std::move(host)), Port(port) {}
    ~TIdTCPClient();
    TIdTCPClient(const TIdTCPClient&) = delete;
    TIdTCPClient& operator=(const TIdTCPClient&) = delete;

    QString Host;
    int Port = 0;
    int ConnectTimeout = 5000; // milliseconds; 0 or below waits without end
    int ReadTimeout = 10000;   // milliseconds for a whole line; 0 or below waits without end
    // A reply line longer than this fails the read (guards against an endless stream).
    int MaxLineLength = 64 * 1024;

    bool Connected() const { return m_fd >= 0; }
    // Resolves the host (name or address) and connects; throws ETcpError.
    void Connect();
    void Disconnect();
    // Sends the bytes and CR LF; throws ETcpError.
    void WriteLn(const QByteArray& line);
    // Reads up to LF; a CR before the LF is dropped. Throws ETcpClosedGracefully when the peer
    // closes first, ETcpError on a time-out or another failure.
    QByteArray ReadLn();

private:
    int m_fd = -1;
    QByteArray m_buffer;
};

} // namespace zv

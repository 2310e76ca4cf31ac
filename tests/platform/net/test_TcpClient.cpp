// The blocking TCP client: lines split across packets, line ends, the peer closing, and every
// wait ending at its time-out.
#include "platform/net/TcpClient.h"

#include <QElapsedTimer>
#include <arpa/inet.h>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace zv;

namespace {

// A listening socket on 127.0.0.1 whose single connection is handled by a function on a thread.
class OneShotServer {
public:
    explicit OneShotServer(std::function<void(int)> handler, int backlog = 4) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        EXPECT_EQ(::listen(m_fd, backlog), 0);
        socklen_t len = sizeof addr;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        // Without a handler no thread is started and nothing is ever accepted, so client
        // connections pile up in the listen backlog.
        if (handler)
            m_thread = std::thread([this, handler] {
                const int c = ::accept(m_fd, nullptr, nullptr);
                if (c >= 0) {
                    handler(c);
                    ::close(c);
                }
            });
    }
    // The thread is joined before the listening socket is closed. The handler's own close of the
    // connection is what lets the client see the peer close.
    ~OneShotServer() {
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_fd);
    }
    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
    std::thread m_thread;
};

// MSG_NOSIGNAL makes a send to a peer that has gone away fail with an error instead of raising
// SIGPIPE in the test process. The send's result is ignored.
void sendText(int fd, const char* text) {
    ::send(fd, text, strlen(text), MSG_NOSIGNAL);
}

// A single recv of at most 256 bytes, so the request must arrive in one read. A close or an error
// gives an empty array.
QByteArray readRequest(int fd) {
    char buf[256];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    return n > 0 ? QByteArray(buf, n) : QByteArray();
}

// The 30 ms pause lets "first pa" arrive in a read of its own, so ReadLn has to join a line across
// reads. "\r\n" and a bare "\n" both end a line. Once the handler returns, the server closes the
// connection, so the fourth ReadLn sees the close.
TEST(TcpClient, LinesAcrossPacketsAndLineEnds) {
    QByteArray request;
    OneShotServer server([&](int fd) {
        request = readRequest(fd);
        sendText(fd, "first pa");
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        sendText(fd, "rt\r\nsecond\nthird\r\r\n");
    });
    TIdTCPClient client(QStringLiteral("127.0.0.1"), server.port());
    client.Connect();
    client.WriteLn("HELLO,1");
    EXPECT_EQ(client.ReadLn(), "first part");
    EXPECT_EQ(client.ReadLn(), "second");
    EXPECT_EQ(client.ReadLn(), "third\r"); // one CR before the LF is dropped
    EXPECT_THROW(client.ReadLn(), ETcpClosedGracefully);
    // WriteLn appends CRLF. The server stored the request before it closed, so it is complete by
    // the time the close is seen.
    EXPECT_EQ(request, "HELLO,1\r\n");
}

TEST(TcpClient, PeerClosingMidLineIsAGracefulClose) {
    OneShotServer server([](int fd) { sendText(fd, "no line end"); });
    TIdTCPClient client(QStringLiteral("127.0.0.1"), server.port());
    client.Connect();
    try {
        client.ReadLn();
        FAIL() << "no exception";
    } catch (const ETcpClosedGracefully& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Connection Closed Gracefully."));
    }
}

TEST(TcpClient, ReadEndsAtItsTimeOut) {
    // The server accepts the connection, sends nothing, and holds it open for 600 ms.
    OneShotServer server([](int) { std::this_thread::sleep_for(std::chrono::milliseconds(600)); });
    TIdTCPClient client(QStringLiteral("127.0.0.1"), server.port());
    client.ReadTimeout = 200;
    client.Connect();
    QElapsedTimer timer;
    timer.start();
    EXPECT_THROW(client.ReadLn(), ETcpError);
    // With the 200 ms ReadTimeout, the bounds leave room for scheduling but require the read to
    // end well before the server's close at 600 ms.
    EXPECT_GE(timer.elapsed(), 150);
    EXPECT_LT(timer.elapsed(), 500);
}

TEST(TcpClient, EndlessLineIsRefused) {
    OneShotServer server([](int fd) {
        // 40 chunks of 4096 bytes give 163840 bytes with no line end, far more than the
        // MaxLineLength of 10000.
        const QByteArray chunk(4096, 'x');
        for (int i = 0; i < 40; ++i)
            ::send(fd, chunk.constData(), static_cast<size_t>(chunk.size()), MSG_NOSIGNAL);
    });
    TIdTCPClient client(QStringLiteral("127.0.0.1"), server.port());
    client.MaxLineLength = 10000;
    client.Connect();
    EXPECT_THROW(client.ReadLn(), ETcpError);
    client.Disconnect();
}

// A server whose accept queue is full drops new connection requests: the connect waits until its
// time-out.
TEST(TcpClient, ConnectEndsAtItsTimeOut) {
    // Backlog 0 and no handler. The loop connects up to 8 clients, because the kernel may still
    // queue a few connections. Each connected client is kept alive in queued so it keeps its place
    // in the queue.
    OneShotServer full(nullptr, 0);
    std::vector<std::unique_ptr<TIdTCPClient>> queued;
    QElapsedTimer timer;
    for (int i = 0; i < 8; ++i) {
        auto c = std::make_unique<TIdTCPClient>(QStringLiteral("127.0.0.1"), full.port());
        c->ConnectTimeout = 300;
        // The timer is restarted for each attempt, so only the connect that times out is measured.
        timer.start();
        try {
            c->Connect();
            queued.push_back(std::move(c));
        } catch (const ETcpError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("timed out"))) << e.Message().toStdString();
            EXPECT_GE(timer.elapsed(), 250);
            EXPECT_LT(timer.elapsed(), 1000);
            return;
        }
    }
    // This is reached only when all 8 connects succeed without one timing out.
    FAIL() << "every connection was accepted into the queue";
}

TEST(TcpClient, RefusedAndUnresolvable) {
    // The server is destroyed at the end of the block, so its port no longer has a listener and
    // the connect is refused.
    int port = 0;
    {
        OneShotServer closed(nullptr);
        port = closed.port();
    }
    TIdTCPClient client(QStringLiteral("127.0.0.1"), port);
    EXPECT_THROW(client.Connect(), ETcpError);
    EXPECT_FALSE(client.Connected());
    // A name under .invalid never resolves. WriteLn and ReadLn on the client that never connected
    // also throw ETcpError.
    TIdTCPClient nowhere(QStringLiteral("no-such-host.invalid"), 1);
    EXPECT_THROW(nowhere.Connect(), ETcpError);
    EXPECT_THROW(nowhere.WriteLn("X"), ETcpError);
    EXPECT_THROW(nowhere.ReadLn(), ETcpError);
}

} // namespace

// The key-server wire layer: request lines byte for byte, reply parsing, error texts, and every
// fault of the stand-in server ending in its result code and a log line within the time-out.
#include "KeyServerStub.h"
#include "KeysFixture.h"
#include "TempEnv.h"
#include "framework/keys/KeyServI.h"
#include "share/ZuvelSys.h"

#include <QElapsedTimer>
#include <arpa/inet.h>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using zvtest::KeyServerStub;
using Fault = KeyServerStub::Fault;
using Kind = KeyServerStub::FaultKind;

namespace {

// Thirty-eight characters (braces, 32 hex digits, four dashes), so in a reply the separator sits
// at index 38 and the result starts at index 39.
const QString kGuid = QStringLiteral("{11111111-2222-3333-4444-555555555555}");

// Each row is a reply line, whether it parses, the result expected, and the GUID expected; any
// parse failure yields -6, the Connection Fail code.
TEST(KeyServReply, SplitsGuidAndResult) {
    struct Case {
        QByteArray line;
        bool ok;
        std::int64_t result;
        QString guid;
    };
    // The cases show that the separator may be a comma or a space, that spaces around the number
    // and a leading '+' are accepted, and that a lone '-' or trailing letters fail.
    const QByteArray g = kGuid.toLatin1();
    const Case cases[] = {
        {g + ",42", true, 42, kGuid},
        {g + ",-7", true, -7, kGuid},
        {g + ",0", true, 0, kGuid},
        {g + " 9223372036854775807", true, 9223372036854775807LL, kGuid},
        {g + ",9223372036854775808", false, -6, kGuid}, // beyond 64 bits
        {g + ",  17 ", true, 17, kGuid},
        {g + ",", false, -6, kGuid},             // 39 characters: no result
        {g.left(30), false, -6, kGuid.left(30)}, // short reply
        {g + ",abc", false, -6, kGuid},
        {g + ",12x", false, -6, kGuid},
        {g + ",+5", true, 5, kGuid},
        {g + ",-", false, -6, kGuid},
        {g + "," + QByteArray(100, '1') + "5", false, -6, kGuid}, // only 100 characters are read
        {g + "," + QByteArray(99, '0') + "7" + "junk", true, 7, kGuid},
        {"", false, -6, QString()},
    };
    // The stale GUID and the result of 99 show that both outputs are always overwritten. A short
    // reply still hands back its first 30 characters as the GUID, and an empty reply gives an
    // empty GUID. The 100-character cases work like this: 100 ones already overflow 64 bits before
    // the 5 is reached, while 99 zeros and a 7 fill the window exactly, so the trailing junk is
    // never read and the result is 7.
    for (const Case& c : cases) {
        QString guid = QStringLiteral("stale");
        std::int64_t result = 99;
        EXPECT_EQ(ParseKeyServReply(c.line, guid, result), c.ok) << c.line.constData();
        EXPECT_EQ(result, c.result) << c.line.constData();
        EXPECT_EQ(guid, c.guid) << c.line.constData();
    }
}

// Codes -1 to -8 have fixed texts; any other negative code is named by its number, and zero or any
// positive code reads "No Error".
TEST(KeyServReply, ErrorTexts) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {-1, "No Command In Packet"},
        {-2, "Undefined Command"},
        {-3, "Parameter Mismatch"},
        {-4, "DataBase Not Found"},
        {-5, "Table Name Not Found"},
        {-6, "Connection Fail"},
        {-7, "Cannot Lock"},
        {-8, "Invalid Locked User"},
        {-9, "Undefined Error Code -9"},
        {-100, "Undefined Error Code -100"},
        {0, "No Error"},
        {12, "No Error"},
    };
    for (const auto& [code, text] : cases) {
        QString out;
        TKeyServI::ErrorText(code, out);
        EXPECT_EQ(out, QString::fromLatin1(text)) << code;
    }
}

// Fields are joined with commas. A field holding a comma, CR or LF would split the request or end
// the line early, so it is refused and the output line is left empty.
TEST(KeyServLine, FieldsWithSeparatorOrLineEndsAreRefused) {
    QString line;
    EXPECT_TRUE(
        BuildKeyServLine(QStringLiteral("LASTKEY"), {QStringLiteral("db"), QStringLiteral("T")}, line));
    EXPECT_EQ(line, QStringLiteral("LASTKEY,db,T"));
    for (const QString& bad : {QStringLiteral("A,B"), QStringLiteral("A\rB"), QStringLiteral("A\nB")}) {
        EXPECT_FALSE(BuildKeyServLine(QStringLiteral("LASTKEY"), {QStringLiteral("db"), bad}, line));
        EXPECT_TRUE(line.isEmpty());
    }
}

// A fresh stub server and temporary environment are made for each test, and the key log is cleared
// first, so log checks see only this test's lines.
class KeyServITest : public ::testing::Test {
protected:
    void SetUp() override { keystest::clearKeyLog(); }
    // The reply time-out defaults to 300 ms; the 1000 passed before it stays fixed for every
    // client this fixture builds.
    TKeyServI client(int replyTimeout = 300) {
        return TKeyServI(QStringLiteral("127.0.0.1"), server.port(), 1000, replyTimeout);
    }
    // This is the newest line the stub received, or empty if nothing has arrived yet.
    QByteArray lastReceived() const {
        const QList<QByteArray> r = server.received();
        return r.isEmpty() ? QByteArray() : r.last();
    }

    zvtest::TempEnv env;
    KeyServerStub server;
};

TEST_F(KeyServITest, RequestLinesByteForByte) {
    TKeyServI ks = client();
    QString guid;
    const QString db = keystest::kDataId;
    const QByteArray d = db.toLatin1();
    // CONNECT sends the machine name and login name, joined by a comma, before the program name
    // and database id.
    const QByteArray me = (TZuvelWin32::MyComputerName() + u',' + TZuvelWin32::MyLoginName()).toUtf8();
    const std::int32_t login = ks.Connect(QStringLiteral("ZInvoice"), db, guid);
    EXPECT_EQ(lastReceived(), "CONNECT," + me + ",ZInvoice," + d + "\r\n");
    // The stub hands out login 1, which every later locking request carries as its first field.
    EXPECT_EQ(login, 1);
    EXPECT_EQ(guid, server.guid());

    // The cases run in order against one stub. SETKEY stores 5000000000, NEXTKEY by 3 then returns
    // 5000000003, and LASTKEY reads that same value back, so reordering the rows changes the
    // expected results.
    struct Case {
        std::function<std::int64_t()> call;
        QByteArray line;
        std::int64_t result;
    };
    const Case cases[] = {
        {[&] { return ks.SetKey(db, QStringLiteral("ADDRBOOK"), 5000000000LL, guid); },
         "SETKEY," + d + ",ADDRBOOK,5000000000\r\n", 0},
        {[&] { return ks.NextKey(db, QStringLiteral("ADDRBOOK"), 3, guid); },
         "NEXTKEY," + d + ",ADDRBOOK,3\r\n", 5000000003LL},
        {[&] { return ks.LastKey(db, QStringLiteral("ADDRBOOK"), guid); }, "LASTKEY," + d + ",ADDRBOOK\r\n",
         5000000003LL},
        {[&] { return ks.LockRec(login, db, QStringLiteral("DOCRUN"), QStringLiteral("1005.2024.3"), guid); },
         "LOCKREC,1," + d + ",DOCRUN,1005.2024.3\r\n", 1},
        {[&] {
             return ks.UnLockRec(login, db, QStringLiteral("DOCRUN"), QStringLiteral("1005.2024.3"), guid);
         },
         "UNLOCKREC,1," + d + ",DOCRUN,1005.2024.3\r\n", 1},
        {[&] { return ks.UnLockTable(login, db, QStringLiteral("DOCRUN"), guid); },
         "UNLOCKTABLE,1," + d + ",DOCRUN\r\n", 1},
        {[&] { return ks.UnLockDataBase(login, db, guid); }, "UNLOCKDATABASE,1," + d + "\r\n", 1},
        {[&] { return ks.GetCurrentGuid(guid); }, "GETCURRENTGUID\r\n", 0},
        {[&] { return ks.GetRetryValue(guid); }, "GETRETRYVALUE\r\n", 3},
        {[&] { return ks.Disconnect(login, guid); }, "DISCONNECT,1\r\n", 0},
    };
    for (const Case& c : cases) {
        // Clearing the GUID first proves that each call fills it from its own reply.
        guid.clear();
        EXPECT_EQ(c.call(), c.result) << c.line.constData();
        EXPECT_EQ(lastReceived(), c.line);
        EXPECT_EQ(guid, server.guid()) << c.line.constData();
    }
    // On success nothing at all is written to the key log.
    EXPECT_TRUE(keystest::keyLog().isEmpty()) << keystest::keyLog().toStdString();
}

// Each fault gives its result code, a log line, and ends within the reply time-out.
TEST_F(KeyServITest, FaultsEndInTheirCodeAndALogLine) {
    // For each fault, the log must end with the bracketed error text and must also hold the
    // request line that failed.
    struct Case {
        const char* name;
        Fault fault;
        std::int64_t result;
        QString logTail;
    };
    const Case cases[] = {
        {"close without reply", {Kind::CloseWithoutReply}, -6, QStringLiteral("(Connection Fail)")},
        {"short reply", {Kind::ShortReply}, -6, QStringLiteral("(Connection Fail)")},
        {"non-numeric reply", {Kind::NonNumeric}, -6, QStringLiteral("(Connection Fail)")},
        {"refused lock", {Kind::ErrorCode, -7}, -7, QStringLiteral("(Cannot Lock)")},
        {"unknown error code", {Kind::ErrorCode, -9}, -9, QStringLiteral("(Undefined Error Code -9)")},
        {"beyond 32 bits", {Kind::Reply, 4294967297LL}, -6, QStringLiteral("(Connection Fail)")},
        {"delayed reply", {Kind::Delay, 0, 1500}, -6, QStringLiteral("(Connection Fail)")},
    };
    TKeyServI ks = client(300);
    for (const Case& c : cases) {
        keystest::clearKeyLog();
        server.pushFault(c.fault);
        QString guid = QStringLiteral("stale");
        QElapsedTimer timer;
        timer.start();
        const std::int32_t r =
            ks.LockRec(1, keystest::kDataId, QStringLiteral("DOCRUN"), QStringLiteral("7"), guid);
        EXPECT_LT(timer.elapsed(), 1200) << c.name;
        EXPECT_EQ(r, c.result) << c.name;
        const QString log = keystest::keyLog();
        EXPECT_TRUE(log.trimmed().endsWith(c.logTail)) << c.name << ": " << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("KeyServI : LOCKREC,1,") + keystest::kDataId +
                                 QStringLiteral(",DOCRUN,7")))
            << c.name << ": " << log.toStdString();
    }
    // A delayed reply to a command with no fields also logs the read time-out itself.
    keystest::clearKeyLog();
    QString guid;
    server.pushFault({Kind::Delay, 0, 1500});
    EXPECT_EQ(ks.GetCurrentGuid(guid), -6);
    EXPECT_TRUE(keystest::keyLog().contains(QStringLiteral("KeyServI : Read timed out")))
        << keystest::keyLog().toStdString();
}

TEST_F(KeyServITest, RefusedConnectionIsAConnectionFailure) {
    server.setRefusing(true);
    TKeyServI ks = client();
    QString guid = QStringLiteral("stale");
    EXPECT_EQ(ks.NextKey(keystest::kDataId, QStringLiteral("ADDRBOOK"), 1, guid), -6);
    // A failed connection clears the caller's GUID instead of leaving the stale value.
    EXPECT_TRUE(guid.isEmpty());
    // Two lines are expected: the socket error first, then the request with its error text.
    const QStringList lines = keystest::keyLog().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << keystest::keyLog().toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("KeyServI : Socket Error"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("KeyServI : NEXTKEY,") + keystest::kDataId +
                                  QStringLiteral(",ADDRBOOK,1 (Connection Fail)")))
        << lines[1].toStdString();
}

// A server that accepts no more connections: the connect time-out ends the wait.
TEST_F(KeyServITest, ConnectTimeOutIsAConnectionFailure) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // The socket listens with a backlog of 0 and never calls accept. Once the kernel's small queue
    // is full, further connects hang until the client's 300 ms connect time-out ends them.
    ASSERT_EQ(::listen(fd, 0), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    TKeyServI ks(QStringLiteral("127.0.0.1"), ntohs(addr.sin_port), 300, 300);
    bool timedOut = false;
    // The first attempts can still complete their handshake into the backlog and then fail on the
    // read instead, so the loop retries up to eight times until one attempt logs a connect
    // time-out. Every attempt returns -6 within a second.
    for (int i = 0; i < 8 && !timedOut; ++i) {
        keystest::clearKeyLog();
        QString guid;
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(ks.GetRetryValue(guid), -6);
        EXPECT_LT(timer.elapsed(), 1000);
        timedOut = keystest::keyLog().contains(QStringLiteral("KeyServI : Connect timed out"));
    }
    ::close(fd);
    EXPECT_TRUE(timedOut);
    EXPECT_TRUE(keystest::keyLog().contains(QStringLiteral("KeyServI : GETRETRYVALUE (Connection Fail)")));
}

// Two replies of 5000000000 are queued, one for each call: NextKey passes the 64-bit key through,
// while UnLockTable turns the same reply into -6.
TEST_F(KeyServITest, SixtyFourBitKeysPassWhereTheRoutineReturnsThem) {
    server.pushFault({Kind::Reply, 5000000000LL});
    server.pushFault({Kind::Reply, 5000000000LL});
    TKeyServI ks = client();
    QString guid;
    EXPECT_EQ(ks.NextKey(keystest::kDataId, QStringLiteral("ADDRBOOK"), 1, guid), 5000000000LL);
    EXPECT_EQ(ks.UnLockTable(1, keystest::kDataId, QStringLiteral("ADDRBOOK"), guid), -6);
}

TEST_F(KeyServITest, FieldWithSeparatorIsNotSent) {
    TKeyServI ks = client();
    QString guid = QStringLiteral("stale");
    // A field holding a comma is refused with -3 (Parameter Mismatch) before anything is sent.
    EXPECT_EQ(ks.LockRec(1, keystest::kDataId, QStringLiteral("DOCRUN"), QStringLiteral("1,2"), guid), -3);
    // An embedded CR/LF would have smuggled a second GETRETRYVALUE command onto the wire; it is
    // refused the same way.
    EXPECT_EQ(ks.LastKey(keystest::kDataId, QStringLiteral("ADDR\r\nGETRETRYVALUE"), guid), -3);
    EXPECT_TRUE(guid.isEmpty());
    EXPECT_TRUE(server.received().isEmpty());
    const QString log = keystest::keyLog();
    // The log writes CR and LF as the two-character escapes \r and \n, so each refused request
    // stays on one log line.
    EXPECT_TRUE(log.contains(QStringLiteral("ADDR\\r\\nGETRETRYVALUE (Parameter Mismatch)")))
        << log.toStdString();
    // That is one newline for each of the two refused calls.
    EXPECT_EQ(log.count(u'\n'), 2);
}

} // namespace

// The key-generator client: settings, the database path without the server, and the server path
// against the stand-in server with retries, restarts, the operator's choice and bounded waits.
#include "DialogRecorder.h"
#include "KeyServerStub.h"
#include "KeysFixture.h"
#include "framework/keys/ZvGkIntf.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using zvtest::Backend;
using zvtest::KeyServerStub;
using Kind = KeyServerStub::FaultKind;
using namespace zv;

namespace {

class GenKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = std::make_unique<zvtest::TestDatabase>(Backend::Sqlite, QStringLiteral("keys"),
                                                    QStringLiteral("MAIN"));
        ASSERT_TRUE(db->connected());
        keystest::createKeyTables(*db);
        keystest::clearKeyLog();
    }
    std::unique_ptr<TZuvelGenKeyIntf> create(bool useServer, const QStringList& lines) {
        keystest::writeDConnect(env, QStringLiteral("MAIN"), lines);
        return std::make_unique<TZuvelGenKeyIntf>(useServer, QStringLiteral("ZAddress"),
                                                  QStringLiteral("MAIN"), &db->conn());
    }
    std::unique_ptr<TZuvelGenKeyIntf> createOnServer() {
        return create(true, keystest::fastServerLines(server.port()));
    }
    QStringList commands() const {
        QStringList out;
        for (const QByteArray& line : server.received())
            out << QString::fromUtf8(line.left(line.indexOf(',') < 0 ? line.size() - 2 : line.indexOf(',')));
        return out;
    }

    zvtest::TempEnv env;
    zvtest::DialogRecorder boxes;
    std::unique_ptr<zvtest::TestDatabase> db;
    KeyServerStub server;
};

TEST_F(GenKeyTest, SettingsAndTheirDefaults) {
    auto keys = create(false, {QStringLiteral("KeyGenServer=")});
    EXPECT_EQ(keys->Server(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(keys->Port(), 10023);
    EXPECT_EQ(keys->RetryCount(), 3);
    EXPECT_EQ(keys->TickCount(), 1000);
    EXPECT_EQ(keys->ConnectTimeout(), 5000);
    EXPECT_EQ(keys->ReplyTimeout(), 10000);
    EXPECT_EQ(keys->DataBaseId(), keystest::kDataId);
    EXPECT_FALSE(keys->UseGenKeyServer());

    keys =
        create(false, {QStringLiteral("KeyGenServer=keys.example"), QStringLiteral("KeyGenPort=4000"),
                       QStringLiteral("KeyGenRetry=5"), QStringLiteral("KeyGenTickCount=20"),
                       QStringLiteral("KeyGenConnectTimeout=2"), QStringLiteral("KeyGenReplyTimeout=0.5")});
    EXPECT_EQ(keys->Server(), QStringLiteral("keys.example"));
    EXPECT_EQ(keys->Port(), 4000);
    EXPECT_EQ(keys->RetryCount(), 5);
    EXPECT_EQ(keys->TickCount(), 20);
    EXPECT_EQ(keys->ConnectTimeout(), 2000);
    EXPECT_EQ(keys->ReplyTimeout(), 500);
    EXPECT_TRUE(server.received().isEmpty());
}

TEST_F(GenKeyTest, WithoutServerKeysComeFromTheDatabase) {
    for (int k = 1; k <= 50; ++k)
        db->exec(QStringLiteral("INSERT INTO ADDRBOOK (ADDB_KEY) VALUES (%1)").arg(k));
    db->exec(QStringLiteral("CREATE TABLE MBPOINT (MBP_KEY INTEGER NOT NULL PRIMARY KEY, MBP_MB INTEGER)"));
    db->exec(QStringLiteral("INSERT INTO MBPOINT (MBP_KEY, MBP_MB) VALUES (7, 900)"));
    auto keys = create(false, {});
    struct Case {
        const char* table;
        std::int32_t count;
        std::int32_t next;
    };
    const Case cases[] = {
        {"ADDRBOOK", 1, 101}, {"ADDRBOOK", 3, 103}, {"PAYMENTTYPE", 1, 3001}, {"DOCTYPE", 1, 1001},
        {"DOCINFO", 1, 101},  {"ZUVELSYNC", 1, 1},  {"MBPOINT", 1, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keys->NextKey(QString::fromLatin1(c.table), c.count), c.next) << c.table << " " << c.count;
    db->exec(QStringLiteral("INSERT INTO ADDRBOOK (ADDB_KEY) VALUES (250)"));
    EXPECT_EQ(keys->NextKey(QStringLiteral("ADDRBOOK"), 1), 251);
    EXPECT_EQ(keys->LastKey(QStringLiteral("ADDRBOOK")), 250);
    EXPECT_EQ(keys->LastKey(QStringLiteral("PAYMENTTYPE")), 3000);
    EXPECT_EQ(keys->RefreshKey(QStringLiteral("ADDRBOOK")), 250);
    EXPECT_EQ(keys->SetKey(QStringLiteral("ADDRBOOK"), 77), 77);
    EXPECT_TRUE(keys->LockRec(QStringLiteral("DOCRUN"), QStringLiteral("1.2.3")));
    EXPECT_TRUE(keys->UnLockRec(QStringLiteral("DOCRUN"), QStringLiteral("1.2.3")));
    EXPECT_TRUE(keys->UnLockTable(QStringLiteral("DOCRUN")));
    EXPECT_TRUE(keys->UnLockDataBase());
    EXPECT_EQ(keys->SeedAllKeys(&db->conn()), 0);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(server.received().isEmpty());
}

TEST_F(GenKeyTest, TableOutsideTheRegistry) {
    auto keys = create(false, {});
    EXPECT_EQ(keys->NextKey(QStringLiteral("addrbook"), 1), 0);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Key Gen ไม่พบตาราง addrbook"));
    EXPECT_EQ(boxes.last().kind, mtError);
    EXPECT_EQ(keys->LastKey(QStringLiteral("NOSUCH")), 10000);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Key Gen ไม่พบตาราง NOSUCH"));
    EXPECT_EQ(boxes.count(), 2);
}

TEST_F(GenKeyTest, LoginSeedsAndDrawsFromTheServer) {
    for (int k = 1; k <= 120; ++k)
        db->exec(QStringLiteral("INSERT INTO ADDRBOOK (ADDB_KEY) VALUES (%1)").arg(k));
    server.setRetryValue(2);
    auto keys = createOnServer();
    ASSERT_TRUE(keys->UseGenKeyServer());
    EXPECT_EQ(keys->LoginId(), 1);
    EXPECT_EQ(keys->RetryCount(), 2);
    EXPECT_EQ(keys->ServerGuid(), server.guid());
    // Every registry table seeded in order, then the replication counter.
    const QStringList sent = commands();
    EXPECT_EQ(sent.count(QStringLiteral("SETKEY")), 227);
    EXPECT_EQ(server.counter(keystest::kDataId, QStringLiteral("ADDRBOOK")), 120);
    EXPECT_EQ(server.counter(keystest::kDataId, QStringLiteral("PAYMENTTYPE")), 3000);
    EXPECT_EQ(sent.indexOf(QStringLiteral("SETKEY")), 3); // after CONNECT, GETCURRENTGUID, GETRETRYVALUE
    EXPECT_EQ(server.received().at(3), "SETKEY," + keystest::kDataId.toLatin1() + ",ACCOUNTCHART,1000\r\n");
    EXPECT_EQ(server.received().last(), "SETKEY," + keystest::kDataId.toLatin1() + ",LASTUPD,0\r\n");

    EXPECT_EQ(keys->NextKey(QStringLiteral("ADDRBOOK"), 1), 121);
    EXPECT_EQ(keys->NextKey(QStringLiteral("ADDRBOOK"), 5), 126);
    EXPECT_EQ(keys->LastKey(QStringLiteral("ADDRBOOK")), 126);
    EXPECT_EQ(keys->SetKey(QStringLiteral("ADDRBOOK"), 500), 500);
    EXPECT_EQ(keys->RefreshKey(QStringLiteral("ADDRBOOK")), 500);
    EXPECT_TRUE(keys->LockRec(QStringLiteral("DOCRUN"), QStringLiteral("1001.2024.3")));
    EXPECT_EQ(server.lockCount(), 1);
    EXPECT_TRUE(keys->UnLockRec(QStringLiteral("DOCRUN"), QStringLiteral("1001.2024.3")));
    EXPECT_EQ(server.lockCount(), 0);
    EXPECT_EQ(boxes.count(), 0);
    keys.reset();
    EXPECT_EQ(server.received().last(), "DISCONNECT,1\r\n");
    EXPECT_EQ(server.loginCount(), 0);
}

TEST_F(GenKeyTest, RefusedLoginLeavesTheServerOff) {
    server.setRefusing(true);
    auto keys = createOnServer();
    EXPECT_FALSE(keys->UseGenKeyServer());
    EXPECT_EQ(boxes.last().text,
              QStringLiteral("ไม่สามารถติดต่อ KeyGen Server (127.0.0.1 port %1)").arg(server.port()));
    EXPECT_EQ(keys->NextKey(QStringLiteral("ADDRBOOK"), 1), 101);
    EXPECT_TRUE(keystest::keyLog().contains(QStringLiteral("(Connection Fail)")));
}

TEST_F(GenKeyTest, ServerRestartLogsInAgainAndReseeds) {
    auto keys = createOnServer();
    ASSERT_TRUE(keys->UseGenKeyServer());
    const QString before = server.guid();
    server.restart();
    server.clearReceived();
    // The restarted server forgot its counters: a new login seeds them before the next key.
    EXPECT_EQ(keys->NextKey(QStringLiteral("ADDRBOOK"), 1), 101);
    EXPECT_NE(server.guid(), before);
    EXPECT_EQ(keys->ServerGuid(), server.guid());
    EXPECT_EQ(keys->LoginId(), 1);
    const QStringList sent = commands();
    EXPECT_EQ(sent.first(), QStringLiteral("NEXTKEY"));
    EXPECT_TRUE(sent.contains(QStringLiteral("CONNECT")));
    EXPECT_EQ(sent.count(QStringLiteral("SETKEY")), 227);
    EXPECT_EQ(boxes.count(), 0);
}

// A series that keeps failing asks the operator: No falls back to the database, Yes tries again.
TEST_F(GenKeyTest, FailingSeriesAsksTheOperator) {
    server.setRetryValue(1);
    auto keys = createOnServer();
    ASSERT_TRUE(keys->UseGenKeyServer());
    struct Case {
        const char* name;
        KeyServerStub::Fault fault;
    };
    const Case cases[] = {
        {"close without reply", {Kind::CloseWithoutReply, 0, 0, "NEXTKEY"}},
        {"non-numeric", {Kind::NonNumeric, 0, 0, "NEXTKEY"}},
        {"error code", {Kind::ErrorCode, -5, 0, "NEXTKEY"}},
        {"beyond 32 bits", {Kind::Reply, 4294967297LL, 0, "NEXTKEY"}},
        {"delayed", {Kind::Delay, 0, 800, "NEXTKEY"}},
    };
    for (const Case& c : cases) {
        boxes.clear();
        server.setFault(c.fault);
        boxes.answer(mrNo);
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(keys->NextKey(QStringLiteral("ADDRBOOK"), 1), 101) << c.name;
        EXPECT_LT(timer.elapsed(), 3000) << c.name;
        ASSERT_EQ(boxes.count(), 1) << c.name;
        const QStringList lines = boxes.last().text.split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), 9) << c.name;
        EXPECT_EQ(lines[0],
                  QStringLiteral("พบอุปสรรคในการติดต่อ KeyGenServer (127.0.0.1 port %1)").arg(server.port()));
        EXPECT_EQ(lines[1], QStringLiteral("คำสั่ง : NextKey ADDRBOOK"));
        EXPECT_EQ(lines[2], QStringLiteral("Login Guid : ") + server.guid());
        EXPECT_EQ(lines[8], QStringLiteral("     (ไม่แนะนำเพราะอาจทำให้เลขที่ต่างๆซ้ำ)"));
        EXPECT_EQ(boxes.last().buttons, mbYesNo);
        server.clearFaults();
    }
    // Yes: another series, which succeeds once the server answers again.
    boxes.clear();
    server.pushFault({Kind::CloseWithoutReply, 0, 0, "NEXTKEY"}, 2);
    boxes.answer(mrYes);
    const std::int32_t key = keys->NextKey(QStringLiteral("ADDRBOOK"), 1);
    EXPECT_GT(key, 100);
    EXPECT_EQ(key, server.counter(keystest::kDataId, QStringLiteral("ADDRBOOK")));
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("Error : Connection Fail")));
}

TEST_F(GenKeyTest, LockIsGrantedOnlyByAOne) {
    auto keys = createOnServer();
    ASSERT_TRUE(keys->UseGenKeyServer());
    for (const std::int64_t reply : {2LL, -7LL}) {
        boxes.clear();
        server.setFault({Kind::Reply, reply, 0, "LOCKREC"});
        boxes.answer(mrNo);
        EXPECT_FALSE(keys->LockRec(QStringLiteral("DOCRUN"), QStringLiteral("1001.2024.3"))) << reply;
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("คำสั่ง : LockRec DOCRUN")));
        server.clearFaults();
    }
    // Unlocking reports success whatever the server says.
    server.setFault({Kind::CloseWithoutReply, 0, 0, "UNLOCKREC"});
    boxes.answer(mrNo);
    EXPECT_TRUE(keys->UnLockRec(QStringLiteral("DOCRUN"), QStringLiteral("1001.2024.3")));
}

} // namespace

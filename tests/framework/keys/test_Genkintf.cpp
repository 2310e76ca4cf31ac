// The key-generator client: settings, the database path without the server, and the server path
// against the stand-in server with retries, restarts, the operator's choice and bounded waits.
#include "DialogRecorder.h"
#include "KeyServerStub.h"
#include "KeysFixture.h"
#include "framework/keys/KeyServI.h"
#include "framework/keys/ZvGkIntf.h"

#include <functional>
#include <gtest/gtest.h>
#include <set>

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
    // Every registry table seeded in order, then the replication counter; the fresh server's
    // counters (0) are set only where the database is ahead.
    const QStringList sent = commands();
    EXPECT_EQ(sent.count(QStringLiteral("LASTKEY")), 227);
    int ahead = 1; // ZUVELVERSION holds key 1
    for (const TKeyTableRow& row : TZuvelGenKeyIntf::Registry())
        ahead += row.LowestKey > 0 ? 1 : 0;
    EXPECT_EQ(sent.count(QStringLiteral("SETKEY")), ahead);
    EXPECT_EQ(server.counter(keystest::kDataId, QStringLiteral("ADDRBOOK")), 120);
    EXPECT_EQ(server.counter(keystest::kDataId, QStringLiteral("PAYMENTTYPE")), 3000);
    EXPECT_EQ(server.counter(keystest::kDataId, QStringLiteral("ZUVELVERSION")), 1);
    EXPECT_EQ(sent.indexOf(QStringLiteral("LASTKEY")), 3); // after CONNECT, GETCURRENTGUID, GETRETRYVALUE
    const QByteArray id = keystest::kDataId.toLatin1();
    EXPECT_EQ(server.received().at(3), "LASTKEY," + id + ",ACCOUNTCHART\r\n");
    EXPECT_EQ(server.received().at(4), "SETKEY," + id + ",ACCOUNTCHART,1000\r\n");
    EXPECT_EQ(server.received().at(5), "LASTKEY," + id + ",ACCOUNTJOURNAL\r\n");
    EXPECT_EQ(server.received().last(), "LASTKEY," + id + ",LASTUPD\r\n");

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
    EXPECT_EQ(sent.count(QStringLiteral("LASTKEY")), 227);
    EXPECT_EQ(server.counter(keystest::kDataId, QStringLiteral("PAYMENTTYPE")), 3000);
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
        {"delayed", {Kind::Delay, 0, 2500, "NEXTKEY"}},
    };
    for (const Case& c : cases) {
        boxes.clear();
        server.setFault(c.fault);
        boxes.answer(mrNo);
        EXPECT_EQ(keys->NextKey(QStringLiteral("ADDRBOOK"), 1), 101) << c.name;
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

// A server that answers the login and then goes silent: each series ends after about twice the
// reply time-out (a request waiting for it and a GUID check), not after every attempt and check.
TEST_F(GenKeyTest, SeriesAgainstASilentServerEndsInTime) {
    server.setRetryValue(3);
    auto keys = createOnServer();
    ASSERT_TRUE(keys->UseGenKeyServer());
    ASSERT_EQ(keys->RetryCount(), 3);
    struct Case {
        const char* name;
        const char* command;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"NextKey", "NextKey ADDRBOOK",
         [&] {
             EXPECT_EQ(keys->NextKey(QStringLiteral("ADDRBOOK"), 1), 101);
         }},
        {"LockRec", "LockRec DOCRUN",
         [&] {
             EXPECT_FALSE(keys->LockRec(QStringLiteral("DOCRUN"), QStringLiteral("1001.2024.3")));
         }},
        {"UnLockRec", "UnLockRec DOCRUN",
         [&] {
             EXPECT_TRUE(keys->UnLockRec(QStringLiteral("DOCRUN"), QStringLiteral("1001.2024.3")));
         }},
    };
    server.setFault({Kind::Silent});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearReceived();
        boxes.clear();
        boxes.answer(mrNo);
        c.run();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("คำสั่ง : ") + QLatin1String(c.command)));
        EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("Error : Connection Fail")));
        // Unbounded, a series waits for 4 attempts and 16 GUID checks.
        EXPECT_LE(server.received().size(), 4) << commands().join(u' ').toStdString();
    }
    server.clearFaults();

    // Silent after the login: asking the retry count ends in time too.
    server.setFault({Kind::Silent, 0, 0, "GETCURRENTGUID"});
    server.clearReceived();
    boxes.clear();
    boxes.answer(mrNo);
    QStringList lines = keystest::fastServerLines(server.port());
    lines.replaceInStrings(QStringLiteral("KeyGenRetry=1"), QStringLiteral("KeyGenRetry=3"));
    auto late = create(true, lines);
    EXPECT_TRUE(late->UseGenKeyServer());
    EXPECT_EQ(late->RetryCount(), 3);
    ASSERT_GE(boxes.count(), 1);
    EXPECT_TRUE(boxes.messages().front().text.contains(QStringLiteral("คำสั่ง : GetRetryValue")));
    const QStringList sent = commands();
    EXPECT_LE(sent.count(QStringLiteral("GETCURRENTGUID")), 4) << sent.join(u' ').toStdString();
}

// A lock granted by a restarted server before the client saw the restart is given back, so the
// record stays free for the client after its new login and for everyone else.
TEST_F(GenKeyTest, LockGrantedByARestartedServerIsGivenBack) {
    auto keys = createOnServer();
    ASSERT_TRUE(keys->UseGenKeyServer());
    ASSERT_EQ(keys->LoginId(), 1);
    server.restart();
    // Another program logs in first and gets the login id this client had before the restart.
    TKeyServI other(QStringLiteral("127.0.0.1"), server.port());
    QString guid;
    ASSERT_EQ(other.Connect(QStringLiteral("Other"), keystest::kDataId, guid), 1);

    boxes.answer(mrNo);
    EXPECT_TRUE(keys->LockRec(QStringLiteral("DOCRUN"), QStringLiteral("1001.2024.3")));
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(keys->ServerGuid(), server.guid());
    EXPECT_EQ(keys->LoginId(), 2);
    EXPECT_EQ(server.lockCount(), 1);

    TKeyServI third(QStringLiteral("127.0.0.1"), server.port());
    const std::int32_t thirdId = third.Connect(QStringLiteral("Third"), keystest::kDataId, guid);
    ASSERT_EQ(thirdId, 3);
    EXPECT_EQ(third.LockRec(thirdId, keystest::kDataId, QStringLiteral("DOCRUN"),
                            QStringLiteral("1001.2024.3"), guid),
              -7);
    EXPECT_TRUE(keys->UnLockRec(QStringLiteral("DOCRUN"), QStringLiteral("1001.2024.3")));
    EXPECT_EQ(server.lockCount(), 0);
    EXPECT_EQ(third.LockRec(thirdId, keystest::kDataId, QStringLiteral("DOCRUN"),
                            QStringLiteral("1001.2024.3"), guid),
              1);
}

// The server restarts, and another program logs in, just before the last attempt of a series:
// that attempt is answered by an instance this client has not logged in to, whose counters are
// not seeded. The answer is not used: the client logs in again (seeding the counters) and
// repeats the attempt, without asking the operator.
TEST_F(GenKeyTest, AnswerOfAnUnseededRestartIsNeverUsed) {
    for (int k = 1; k <= 120; ++k)
        db->exec(QStringLiteral("INSERT INTO ADDRBOOK (ADDB_KEY) VALUES (%1)").arg(k));
    const QString recId = QStringLiteral("1001.2024.3");
    struct Case {
        const char* name;
        QByteArray command;
        std::function<std::int64_t(TZuvelGenKeyIntf&)> run;
        std::int64_t expected;
    };
    const Case cases[] = {
        {"NextKey", "NEXTKEY", [](TZuvelGenKeyIntf& k) { return k.NextKey(QStringLiteral("ADDRBOOK"), 1); },
         121},
        {"NextKey of a block", "NEXTKEY",
         [](TZuvelGenKeyIntf& k) { return k.NextKey(QStringLiteral("ADDRBOOK"), 5); }, 125},
        {"LastKey", "LASTKEY", [](TZuvelGenKeyIntf& k) { return k.LastKey(QStringLiteral("ADDRBOOK")); },
         120},
        {"RefreshKey", "LASTKEY",
         [](TZuvelGenKeyIntf& k) { return k.RefreshKey(QStringLiteral("ADDRBOOK")); }, 120},
        {"LockRec", "LOCKREC",
         [&](TZuvelGenKeyIntf& k) {
             return static_cast<std::int64_t>(k.LockRec(QStringLiteral("DOCRUN"), recId));
         },
         1},
    };
    for (const int retry : {1, 3}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", retry " + std::to_string(retry));
            server.restart();
            server.clearFaults();
            server.setRetryValue(retry);
            auto keys = createOnServer();
            ASSERT_TRUE(keys->UseGenKeyServer());
            ASSERT_EQ(keys->LoginId(), 1);
            ASSERT_EQ(keys->RetryCount(), retry);
            boxes.clear();
            boxes.answers({mrNo, mrNo, mrNo});

            // Only the last attempt of the series reaches the server, right after its restart.
            server.pushFault({Kind::CloseWithoutReply, 0, 0, c.command}, retry);
            TKeyServI other(QStringLiteral("127.0.0.1"), server.port());
            std::int32_t otherId = 0;
            KeyServerStub::Fault restart(Kind::Act, 0, 0, c.command);
            restart.action = [&] {
                server.restart();
                QString guid;
                otherId = other.Connect(QStringLiteral("Other"), keystest::kDataId, guid);
            };
            server.pushFault(restart);

            EXPECT_EQ(c.run(*keys), c.expected);
            EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'\n').toStdString();
            ASSERT_EQ(otherId, 1);
            EXPECT_EQ(keys->ServerGuid(), server.guid());
            EXPECT_EQ(keys->LoginId(), 2);
            // The new login seeded the restarted server before the answer was drawn.
            EXPECT_EQ(server.counter(keystest::kDataId, QStringLiteral("PAYMENTTYPE")), 3000);
            if (c.command == "NEXTKEY") {
                EXPECT_EQ(server.counter(keystest::kDataId, QStringLiteral("ADDRBOOK")), c.expected);
            }
            if (c.command == "LOCKREC") {
                // The lock is this client's: the other program is refused it.
                EXPECT_EQ(server.lockCount(), 1);
                QString guid;
                EXPECT_EQ(other.LockRec(otherId, keystest::kDataId, QStringLiteral("DOCRUN"), recId, guid),
                          -7);
            }
            keys.reset();
        }
    }
}

// A login to the restarted server that fails does not make its answers usable: the client keeps
// logging in until one succeeds and seeds the counters.
TEST_F(GenKeyTest, FailedLoginToARestartedServerLeavesItsAnswersUnused) {
    for (int k = 1; k <= 120; ++k)
        db->exec(QStringLiteral("INSERT INTO ADDRBOOK (ADDB_KEY) VALUES (%1)").arg(k));
    auto keys = createOnServer();
    ASSERT_TRUE(keys->UseGenKeyServer());
    ASSERT_EQ(keys->RetryCount(), 3);
    server.restart();
    server.pushFault({Kind::ErrorCode, kKeyServDataBaseNotFound, 0, "CONNECT"});
    boxes.answer(mrNo);
    EXPECT_EQ(keys->NextKey(QStringLiteral("ADDRBOOK"), 1), 121);
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(keys->ServerGuid(), server.guid());
    EXPECT_EQ(server.counter(keystest::kDataId, QStringLiteral("ADDRBOOK")), 121);
    EXPECT_EQ(commands().count(QStringLiteral("CONNECT")),
              3); // the first login, the refused and the good one
}

// A key set on a restarted server: the client logs in to it (seeding its counters) and sets the
// key again, so the counter is the one asked for and every other counter is seeded.
TEST_F(GenKeyTest, SetKeyOnARestartedServerLogsInFirst) {
    for (int k = 1; k <= 120; ++k)
        db->exec(QStringLiteral("INSERT INTO ADDRBOOK (ADDB_KEY) VALUES (%1)").arg(k));
    for (const std::int32_t key : {500, 50}) {
        SCOPED_TRACE(key);
        server.restart();
        auto keys = createOnServer();
        ASSERT_TRUE(keys->UseGenKeyServer());
        boxes.clear();
        server.restart();
        EXPECT_EQ(keys->SetKey(QStringLiteral("ADDRBOOK"), key), key);
        EXPECT_EQ(keys->ServerGuid(), server.guid());
        EXPECT_EQ(keys->LoginId(), 1);
        EXPECT_EQ(keys->NextKey(QStringLiteral("PAYMENTTYPE"), 1), 3001);
        EXPECT_EQ(keys->NextKey(QStringLiteral("ADDRBOOK"), 1), key + 1);
        EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'\n').toStdString();
        keys.reset();
    }
}

// Programs logging in while others hold keys drawn but not yet stored: a login raises counters
// to the database's keys and never lowers them, so no key is handed out twice.
class KeySeeding : public zvtest::DatabaseTest {
protected:
    std::unique_ptr<TZuvelGenKeyIntf> login() {
        return std::make_unique<TZuvelGenKeyIntf>(true, QStringLiteral("ZAddress"), QStringLiteral("MAIN"),
                                                  &conn());
    }
    zvtest::DialogRecorder boxes;
    KeyServerStub server;
};

TEST_P(KeySeeding, LoginNeverLowersACounter) {
    keystest::createKeyTables(*db);
    keystest::writeDConnect(env, QStringLiteral("MAIN"), keystest::fastServerLines(server.port()));
    std::vector<std::unique_ptr<TZuvelGenKeyIntf>> programs;
    programs.push_back(login());
    ASSERT_TRUE(programs.back()->UseGenKeyServer());
    std::set<std::int32_t> drawn;
    for (int i = 0; i < 300; ++i) {
        if (i % 15 == 14) {
            programs.push_back(login());
            if (programs.size() > 3)
                programs.erase(programs.begin());
        }
        const std::int32_t key =
            programs[static_cast<size_t>(i) % programs.size()]->NextKey(QStringLiteral("ADDRBOOK"), 1);
        EXPECT_TRUE(drawn.insert(key).second) << "key " << key << " handed out twice";
        // Only some drawn keys reach the database before the next login.
        if (i % 3 == 0)
            exec(QStringLiteral("INSERT INTO ADDRBOOK (ADDB_KEY) VALUES (%1)").arg(key));
    }
    ASSERT_EQ(drawn.size(), 300u);
    EXPECT_EQ(*drawn.begin(), 101);

    // Keys written without the server put the database ahead: the next login raises the counter.
    exec(QStringLiteral("INSERT INTO ADDRBOOK (ADDB_KEY) VALUES (5000)"));
    programs.push_back(login());
    EXPECT_GT(programs.back()->NextKey(QStringLiteral("ADDRBOOK"), 1), 5000);
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, KeySeeding, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         zvtest::BackendNamer());

} // namespace

// The key table registry and the key functions as other programs reach them: by their C names.
#include "DialogRecorder.h"
#include "KeyServerStub.h"
#include "KeysFixture.h"
#include "framework/keys/ZvGkIntf.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

using zvtest::Backend;

namespace {

// Checks the registry that the key functions seed from: 226 rows, the first and last names, no
// name twice, the lowest key of every row, and the key spec of a few rows.
TEST(KeyRegistry, RowsInSeedingOrder) {
    const auto rows = TZuvelGenKeyIntf::Registry();
    ASSERT_EQ(rows.size(), 226u);
    EXPECT_STREQ(rows.front().TableName, "ACCOUNTCHART");
    EXPECT_STREQ(rows.back().TableName, "WHTTABLE");
    // Comparing each row with the one before it only catches a name repeated back to back; the map
    // size check below catches a repeat anywhere.
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_NE(QString::fromLatin1(rows[i - 1].TableName), QString::fromLatin1(rows[i].TableName));

    // Keyed by table name so rows can be looked up by table; a repeated name would overwrite its
    // entry and leave fewer than 226.
    std::map<QString, std::pair<QString, std::int32_t>> byName;
    for (const TKeyTableRow& r : rows)
        byName[QString::fromLatin1(r.TableName)] = {QString::fromLatin1(r.KeySpec), r.LowestKey};
    EXPECT_EQ(byName.size(), 226u);
    // The telling rows: every other row starts from 0 or 100.
    std::map<QString, std::int32_t> telling;
    // Tables expected to start from 1000; PAYMENTTYPE starts from 3000 and the group below from
    // 10000.
    for (const char* t : {"ACCOUNTCHART", "ACLEVEL", "ARPRICETAB", "ASSORTD", "BRNLEVEL", "CHEQUEIN",
                          "COMMRATED", "DISCOUNTD", "DOCTYPE", "GLANALYSISH", "ICDLEVEL", "REPORTGROUP",
                          "SELLANALYSISH", "SLCAT", "TEMPLATEJOURNAL"})
        telling[QString::fromLatin1(t)] = 1000;
    telling[QStringLiteral("PAYMENTTYPE")] = 3000;
    for (const char* t :
         {"APDUETAB", "ARDUETAB", "GLANALYSISD", "GLANALYSISS", "GLANALYSISX", "REPORTFILE",
          "REPORTSUBREPORT", "SELLANALYSISD", "SELLANALYSISG", "SELLANALYSISS", "SELLANALYSISX"})
        telling[QString::fromLatin1(t)] = 10000;
    // Every registry row is checked: a listed table must match its value exactly, and any other
    // must start from 0 or 100, so a new row with another start fails here.
    for (const auto& [name, row] : byName) {
        const auto it = telling.find(name);
        if (it != telling.end())
            EXPECT_EQ(row.second, it->second) << name.toStdString();
        else
            EXPECT_TRUE(row.second == 0 || row.second == 100) << name.toStdString();
    }
    const std::pair<const char*, const char*> specs[] = {
        {"MBPOINT", "MBP_KEY, MBP_MB, MBP_REF, MBP_"},
        {"APSUMMARY", "APS_AP"},
        {"ARSUMMARY", "ARS_AR"},
        {"COMPANYINFO", "CMPNY_CODE"},
        {"MISCLOOKUP", "LOOKUP_AUTOKEY"},
        {"SYSLOOKUP", "SYSLKUP_AUTOKEY"},
        {"ADDRBOOK", "ADDB_KEY"},
        {"DOCRUN", "DR_KEY"},
        {"ZUVELSYNC", "SYN_KEY"},
    };
    // std::map::operator[] inserts an empty entry for a table not in the registry, so a missing
    // table fails the comparison against an empty spec instead of crashing.
    for (const auto& [table, spec] : specs)
        EXPECT_EQ(byName[QString::fromLatin1(table)].first, QString::fromLatin1(spec)) << table;
    // ADDRBOOK and DOCRUN are the tables the export test uses; ADDRBOOK's 100 is what NextKey and
    // RefreshKey are measured against there.
    EXPECT_EQ(byName[QStringLiteral("ADDRBOOK")].second, 100);
    EXPECT_EQ(byName[QStringLiteral("DOCRUN")].second, 100);
}

// The exported functions, looked up by name in the running process as another program would.
class KeyExports : public ::testing::Test {
protected:
    // RTLD_DEFAULT searches every image loaded in the process, so only a symbol exported under its
    // unmangled C name is found; a missing one records a failure and yields a null pointer.
    template <class F> F fn(const char* name) {
        void* p = dlsym(RTLD_DEFAULT, name);
        EXPECT_NE(p, nullptr) << name;
        return reinterpret_cast<F>(p);
    }
    // Each test gets its own SQLite database with the key tables created, before any key instance
    // exists.
    void SetUp() override {
        db = std::make_unique<zvtest::TestDatabase>(Backend::Sqlite, QStringLiteral("keys"),
                                                    QStringLiteral("MAIN"));
        ASSERT_TRUE(db->connected());
        keystest::createKeyTables(*db);
    }
    // Runs after every test, so no instance carries over; in CalledThroughTheirCNames it runs
    // after the instance is already freed.
    void TearDown() override { fn<void (*)()>("FreeGenKey")(); }

    // The environment that writeDConnect writes the connection settings into.
    zvtest::TempEnv env;
    // Records message boxes instead of showing them, so the tests can count them and read the last
    // one's kind.
    zvtest::DialogRecorder boxes;
    std::unique_ptr<zvtest::TestDatabase> db;
};

TEST_F(KeyExports, CalledThroughTheirCNames) {
    using Create = void (*)(bool, const char16_t*, const char16_t*, zv::TSQLConnection*);
    const auto create = fn<Create>("CreateGenKey");
    const auto freeKeys = fn<void (*)()>("FreeGenKey");
    const auto lastKey = fn<std::int32_t (*)(const char16_t*)>("Lastkey");
    const auto nextKey = fn<std::int32_t (*)(const char16_t*, std::int32_t)>("NextKey");
    const auto setKey = fn<std::int32_t (*)(const char16_t*, std::int32_t)>("SetKey");
    const auto refreshKey = fn<std::int32_t (*)(const char16_t*)>("RefreshKey");
    const auto useServer = fn<bool (*)()>("UseGenKeyServer");
    const auto lockRec = fn<bool (*)(const char16_t*, const char16_t*)>("LockRec");
    const auto unLockRec = fn<bool (*)(const char16_t*, const char16_t*)>("UnLockRec");
    const auto unLockTable = fn<bool (*)(const char16_t*)>("UnLockTable");
    const auto unLockDataBase = fn<bool (*)()>("UnLockDataBase");
    // Stops before any call if a lookup failed, since a failed lookup leaves a null function
    // pointer.
    ASSERT_FALSE(HasFailure());

    // No instance: nothing to ask, no crash.
    EXPECT_EQ(nextKey(u"ADDRBOOK", 1), 0);
    EXPECT_EQ(lastKey(u"ADDRBOOK"), 0);
    EXPECT_EQ(setKey(u"ADDRBOOK", 5), 0);
    EXPECT_EQ(refreshKey(u"ADDRBOOK"), 0);
    // Without an instance, every call returns 0 or false.
    EXPECT_FALSE(useServer());
    EXPECT_FALSE(lockRec(u"DOCRUN", u"1"));
    EXPECT_FALSE(unLockRec(u"DOCRUN", u"1"));
    EXPECT_FALSE(unLockTable(u"DOCRUN"));
    EXPECT_FALSE(unLockDataBase());

    // Writes settings for the connection name passed to CreateGenKey, with no extra lines; the
    // second test passes server lines, and here UseGenKeyServer stays false.
    keystest::writeDConnect(env, QStringLiteral("FConnectionName"), {});
    create(false, u"ZInvoice", u"FConnectionName", &db->conn());
    ASSERT_TRUE(ZuvelGenKeyIntf);
    // On fresh tables a key comes from the registry's lowest key: ADDRBOOK 100 + 1 = 101,
    // PAYMENTTYPE 3000 + 2 = 3002, and LastKey of DOCTYPE is its 1000.
    EXPECT_EQ(nextKey(u"ADDRBOOK", 1), 101);
    EXPECT_EQ(nextKey(u"PAYMENTTYPE", 2), 3002);
    EXPECT_EQ(lastKey(u"DOCTYPE"), 1000);
    // SetKey returns the value it was given, yet RefreshKey then gives ADDRBOOK's 100 rather than
    // 5.
    EXPECT_EQ(setKey(u"ADDRBOOK", 5), 5);
    EXPECT_EQ(refreshKey(u"ADDRBOOK"), 100);
    EXPECT_FALSE(useServer());
    // Locking a record and then releasing the record, its table and the database all succeed
    // against the connection.
    EXPECT_TRUE(lockRec(u"DOCRUN", u"1"));
    EXPECT_TRUE(unLockRec(u"DOCRUN", u"1"));
    EXPECT_TRUE(unLockTable(u"DOCRUN"));
    EXPECT_TRUE(unLockDataBase());
    EXPECT_EQ(boxes.count(), 0);

    // A failing query in a key function is shown, never thrown across the C boundary.
    db->exec(QStringLiteral("DROP TABLE ADDRBOOK"));
    // Each failing call returns 0 and raises its own error box, which is why at least two boxes
    // are expected.
    EXPECT_EQ(refreshKey(u"ADDRBOOK"), 0);
    EXPECT_EQ(nextKey(u"ADDRBOOK", 1), 0);
    EXPECT_GE(boxes.count(), 2);
    EXPECT_EQ(boxes.last().kind, zv::mtError);

    // Freeing the instance clears ZuvelGenKeyIntf, and the functions go back to their no-instance
    // results.
    freeKeys();
    EXPECT_FALSE(ZuvelGenKeyIntf);
    EXPECT_EQ(nextKey(u"PAYMENTTYPE", 1), 0);
}

// Calls the functions by their C++ names; the stub server counts logins, so a second CreateGenKey
// is expected to disconnect login 1 before logging in as 2, leaving one login.
TEST_F(KeyExports, CreatingAgainLogsTheEarlierInstanceOut) {
    zvtest::KeyServerStub server;
    keystest::writeDConnect(env, QStringLiteral("MAIN"), keystest::fastServerLines(server.port()));
    CreateGenKey(true, u"ZAddress", u"MAIN", &db->conn());
    ASSERT_TRUE(UseGenKeyServer());
    EXPECT_EQ(server.loginCount(), 1);
    CreateGenKey(true, u"ZAddress", u"MAIN", &db->conn());
    EXPECT_TRUE(UseGenKeyServer());
    EXPECT_EQ(server.loginCount(), 1);
    EXPECT_EQ(ZuvelGenKeyIntf->LoginId(), 2);
    EXPECT_TRUE(server.received().contains("DISCONNECT,1\r\n"));
    // Freeing the instance also logs its login out of the server, taking the count to 0.
    FreeGenKey();
    EXPECT_EQ(server.loginCount(), 0);
}

} // namespace

// Replication stamps, database identity and access rights on SQLite and MariaDB.
#include "DialogRecorder.h"
#include "TestBackends.h"
#include "platform/dataset/DataSetErrors.h"
#include "share/SQLFunc.h"
#include "share/SQLFuncRpl.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>
#include <thread>
#include <vector>

using namespace zv;

namespace {

// One row per key; SYN_LASTSEND holds the counter as 17-character text, so stamps are checked as
// zero-padded strings and not as numbers.
const QString kSyncTable =
    QStringLiteral("CREATE TABLE ZUVELSYNC (SYN_KEY INTEGER NOT NULL PRIMARY KEY, SYN_TABLENAME VARCHAR(30), "
                   "SYN_LASTSEND VARCHAR(17), SYN_LASTUPD VARCHAR(17))");

// Pads n with zeros to the 17 digits a stamp has: 42 becomes fifteen zeros followed by 42.
// Expected stamps can then be written as plain numbers.
QString stamp(std::int64_t n) {
    return QStringLiteral("%1").arg(n, 17, 10, QLatin1Char('0'));
}

// Runs each test once for each backend listed in the instantiation at the end. SetUp gives every
// test its own TestDatabase, and message dialogs go to the recorder member.
class RplTest : public ::testing::TestWithParam<zvtest::Backend> {
protected:
    void SetUp() override {
        db = std::make_unique<zvtest::TestDatabase>(GetParam(), QStringLiteral("post"),
                                                    QStringLiteral("posttest"));
    }

    // ddl defaults to the plain sync table; a test passes its own DDL to add a constraint.
    void createSync(const QString& ddl = kSyncTable) { db->exec(ddl); }
    // Stores key 1 under ZSYNCKCONTROL with a fixed SYN_LASTUPD. lastSend is pasted into the SQL
    // unquoted, so it must be digits or plain text such as "abc".
    void storeRow(const QString& lastSend) {
        db->exec(QStringLiteral("INSERT INTO ZUVELSYNC (SYN_KEY, SYN_TABLENAME, SYN_LASTSEND, SYN_LASTUPD) "
                                "VALUES (1, 'ZSYNCKCONTROL', '%1', '20240101000000000')")
                     .arg(lastSend));
    }
    // Reads row 1's counter back as raw text, so a non-numeric value can be checked unchanged.
    QString stored() {
        return db->value(QStringLiteral("SELECT SYN_LASTSEND FROM ZUVELSYNC WHERE SYN_KEY = 1")).toString();
    }
    int rows() { return db->count(QStringLiteral("SELECT COUNT(*) FROM ZUVELSYNC")); }

    // Collects the message dialogs raised during the test. Most tests expect none, and the error
    // tests expect one per failing call.
    zvtest::DialogRecorder messages;
    std::unique_ptr<zvtest::TestDatabase> db;
};

// One draw case: the optional starting row, and whether the draw goes through UpdateNextRpl with a
// floor or through plain SQLNextRpl.
struct DrawCase {
    const char* name;
    std::optional<const char*> before;   // stored SYN_LASTSEND, none: no row
    std::optional<std::int64_t> atLeast; // UpdateNextRpl's value, none: SQLNextRpl
    std::int64_t expected;
};

// The rule the cases fix: the result is the stored counter plus one, or the floor when that is
// larger. With a counter of 7, a floor of 500 gives 500, while a floor of 3 or 7 gives 8. With no
// row, the draw inserts stamp 1 even for a floor of 500.
const DrawCase kDraws[] = {
    {"first stamp inserts the row", std::nullopt, std::nullopt, 1},
    {"raised draw on an empty table starts at one", std::nullopt, 500, 1},
    {"next after seven", "00000000000000007", std::nullopt, 8},
    {"raised to the value", "00000000000000007", 500, 500},
    {"value below the counter", "00000000000000007", 3, 8},
    {"value equal to the counter", "00000000000000007", 7, 8},
    {"existing row at zero is updated", "00000000000000000", std::nullopt, 1},
};

TEST_P(RplTest, DrawsStoreTheStampTheyReturn) {
    createSync();
    for (const DrawCase& c : kDraws) {
        SCOPED_TRACE(c.name);
        // Empties the table first, so a row left by the previous case cannot leak into this one.
        db->exec(QStringLiteral("DELETE FROM ZUVELSYNC"));
        if (c.before)
            storeRow(QString::fromLatin1(*c.before));
        // A present atLeast selects UpdateNextRpl with that floor; an absent one selects
        // SQLNextRpl.
        const QString got = c.atLeast ? UpdateNextRpl(db->conn(), *c.atLeast) : SQLNextRpl(db->conn());
        EXPECT_EQ(got, stamp(c.expected));
        EXPECT_EQ(got.size(), 17);
        // The returned stamp must be the one written back, and the count stays at one, so a draw
        // updates the row and never adds a second.
        EXPECT_EQ(stored(), got);
        EXPECT_EQ(rows(), 1);
        EXPECT_EQ(db->value(QStringLiteral("SELECT SYN_TABLENAME FROM ZUVELSYNC")).toString(),
                  QStringLiteral("ZSYNCKCONTROL"));
        // After any draw, SQLReadRpldate must give exactly 17 digits.
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^\\d{17}$")).match(SQLReadRpldate(db->conn())).hasMatch());
    }
    EXPECT_EQ(messages.count(), 0);
}

// Reading never creates the row. With no row, SQLReadRpl gives stamp zero and SQLReadRpldate gives
// empty text; only the first draw inserts the row.
TEST_P(RplTest, SuccessiveStampsFromAnEmptyTable) {
    createSync();
    EXPECT_EQ(SQLReadRpl(db->conn()), stamp(0));
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(SQLReadRpldate(db->conn()), QString());
    EXPECT_EQ(SQLNextRpl(db->conn()), stamp(1));
    EXPECT_EQ(SQLNextRpl(db->conn()), stamp(2));
    EXPECT_EQ(SQLReadRpl(db->conn()), stamp(2));
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(messages.count(), 0);
}

TEST_P(RplTest, AStampThatCannotBeStoredIsNotHandedOut) {
    // The database refuses the third stamp.
    createSync(QStringLiteral("CREATE TABLE ZUVELSYNC (SYN_KEY INTEGER NOT NULL PRIMARY KEY, "
                              "SYN_TABLENAME VARCHAR(30), SYN_LASTSEND VARCHAR(17), SYN_LASTUPD VARCHAR(17), "
                              "CHECK (SYN_LASTSEND <> '00000000000000003'))"));
    storeRow(stamp(2));
    // The CHECK accepts stamp 2 and rejects 3, so the draw fails on its write. It throws EAbort
    // after one error message, leaves 2 stored and leaves no transaction open.
    EXPECT_THROW(SQLNextRpl(db->conn()), EAbort);
    EXPECT_EQ(stored(), stamp(2));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().kind, mtError);
    // Only the fixed heading and its CR LF at the start of the message are checked, not the
    // database's own text after them.
    EXPECT_TRUE(messages.last().text.startsWith(QStringLiteral("พบข้อผิดพลาด\r\n")))
        << messages.last().text.toStdString();
    EXPECT_FALSE(db->conn().InTransaction());
    // A missing table is reported the same way.
    db->exec(QStringLiteral("DROP TABLE ZUVELSYNC"));
    // With the table gone, UpdateNextRpl shows a second message and throws. SQLReadRpl falls back
    // to stamp zero and adds no message.
    EXPECT_THROW(UpdateNextRpl(db->conn(), 10), EAbort);
    EXPECT_EQ(messages.count(), 2);
    EXPECT_EQ(SQLReadRpl(db->conn()), stamp(0));
    EXPECT_EQ(messages.count(), 2);
}

TEST_P(RplTest, StoredTextThatIsNoNumberRaisesAConversionError) {
    createSync();
    storeRow(QStringLiteral("abc"));
    // Stored text that is not a number fails as EConvertError rather than EAbort. The row and the
    // transaction state stay as they were.
    EXPECT_THROW(SQLNextRpl(db->conn()), EConvertError);
    EXPECT_EQ(stored(), QStringLiteral("abc"));
    EXPECT_FALSE(db->conn().InTransaction());
}

TEST_P(RplTest, DrawInsideTheCallersTransactionFollowsIt) {
    createSync();
    storeRow(stamp(4));
    db->conn().StartTransaction();
    // When the caller already holds a transaction, the draw neither commits nor ends it, so the
    // rollback also undoes the step from 4 to 5.
    EXPECT_EQ(SQLNextRpl(db->conn()), stamp(5));
    EXPECT_TRUE(db->conn().InTransaction());
    db->conn().Rollback();
    EXPECT_EQ(stored(), stamp(4));
}

// Two threads each open their own connection and draw 40 stamps. Each thread's list must rise
// strictly, and the merged 80 must be exactly 1 to 80, so no stamp is drawn twice or skipped.
TEST_P(RplTest, ConcurrentConnectionsNeverShareAStamp) {
    createSync();
    constexpr int kPerThread = 40;
    std::vector<QString> drawn[2];
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&, t] {
            std::unique_ptr<TSQLConnection> conn = db->newConnection();
            for (int i = 0; i < kPerThread; ++i)
                drawn[t].push_back(SQLNextRpl(*conn));
            conn.reset();
        });
    for (std::thread& t : threads)
        t.join();
    std::vector<QString> all;
    for (const auto& list : drawn) {
        ASSERT_EQ(list.size(), std::size_t(kPerThread));
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
        // adjacent_find returning end means no two neighbours are equal; together with is_sorted,
        // this proves the list rises strictly.
        EXPECT_EQ(std::adjacent_find(list.begin(), list.end()), list.end());
        all.insert(all.end(), list.begin(), list.end());
    }
    std::sort(all.begin(), all.end());
    // Plain string sorting gives numeric order here because every stamp has the same width.
    for (int i = 0; i < 2 * kPerThread; ++i)
        EXPECT_EQ(all[std::size_t(i)], stamp(i + 1));
    EXPECT_EQ(stored(), stamp(2 * kPerThread));
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(messages.count(), 0);
}

TEST_P(RplTest, DatabaseIdentity) {
    db->exec(QStringLiteral("CREATE TABLE ZUVELVERSION (VER_KEY INTEGER NOT NULL PRIMARY KEY, "
                            "VER_GUID VARCHAR(40), VER_DATA_ID VARCHAR(40))"));
    // Only the row with VER_KEY 1 counts: an empty table, and a table holding only key 2, both
    // give empty text.
    EXPECT_EQ(OriginID(db->conn()), QString());
    EXPECT_EQ(DataID(db->conn()), QString());
    db->exec(QStringLiteral("INSERT INTO ZUVELVERSION VALUES (2, '{OTHER}', '{OTHER-DATA}')"));
    EXPECT_EQ(OriginID(db->conn()), QString());
    db->exec(QStringLiteral("INSERT INTO ZUVELVERSION VALUES (1, '{A1B2}', '{D4E5}')"));
    EXPECT_EQ(OriginID(db->conn()), QStringLiteral("{A1B2}"));
    EXPECT_EQ(DataID(db->conn()), QStringLiteral("{D4E5}"));
    EXPECT_EQ(messages.count(), 0);
    // Without the table the error is shown and reading fails.
    db->exec(QStringLiteral("DROP TABLE ZUVELVERSION"));
    // Unlike SQLReadRpl, a missing ZUVELVERSION table shows one message and throws EDatabaseError.
    EXPECT_THROW(OriginID(db->conn()), EDatabaseError);
    EXPECT_EQ(messages.count(), 1);
}

using RightFn = bool (*)(TSQLConnection&, std::int32_t, std::int32_t);

// One rights check: the function under test, the position and template passed to it, and the
// answer expected.
struct RightCase {
    const char* name;
    RightFn fn;
    std::int32_t posn;
    std::int32_t tempdef;
    bool expected;
};

// Position 0 or template 0 grants at once. Otherwise only the exact text Y in the matching
// (template, position) row grants, so lower-case y, Y with a trailing blank, N, NULL and a missing
// row all refuse. The combined checks grant when either column grants.
const RightCase kRights[] = {
    {"position 0 grants", &MayICanDelete, 0, 16102, true},
    {"template 0 grants", &MayICanDelete, 7, 0, true},
    {"Y grants", &MayICanRead, 7, 16102, true},
    {"lower-case y refuses", &MayICanDelete, 7, 16102, false},
    {"N refuses", &MayICanWrite, 7, 16102, false},
    {"Y with a blank refuses", &MayICanInsert, 7, 16102, false},
    {"null refuses", &MayICanExecute, 7, 16102, false},
    {"other position has no row", &MayICanRead, 8, 16102, false},
    {"other template has no row", &MayICanRead, 7, 16101, false},
    {"read or write: read", &MayICanReadOrWrite, 7, 16102, true},
    {"insert or write: neither", &MayICanInsertOrWrite, 7, 16102, false},
    {"read or write: write only", &MayICanReadOrWrite, 9, 16103, true},
    {"insert or write: write only", &MayICanInsertOrWrite, 9, 16103, true},
    {"write only position cannot read", &MayICanRead, 9, 16103, false},
};

TEST_P(RplTest, RightsByPositionAndTemplate) {
    db->exec(QStringLiteral(
        "CREATE TABLE SCTYTAB (SEC_TEMPDEF INTEGER NOT NULL, SEC_POSN INTEGER NOT NULL, "
        "SEC_READ VARCHAR(2), SEC_WRITE VARCHAR(2), SEC_INSERT VARCHAR(2), "
        "SEC_DELETE VARCHAR(2), SEC_EXECUTE VARCHAR(2), PRIMARY KEY (SEC_TEMPDEF, SEC_POSN))"));
    // Row 16102/7 gives each column a different refusal case next to one plain Y; row 16103/9
    // allows writing only.
    db->exec(QStringLiteral("INSERT INTO SCTYTAB VALUES (16102, 7, 'Y', 'N', 'Y ', 'y', NULL)"));
    db->exec(QStringLiteral("INSERT INTO SCTYTAB VALUES (16103, 9, 'N', 'Y', 'N', 'N', 'N')"));
    for (const RightCase& c : kRights) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.fn(db->conn(), c.posn, c.tempdef), c.expected);
    }
    // MayIdo takes the column name as text. SEC_READ for position 7 and template 16102 grants,
    // matching the MayICanRead case.
    EXPECT_EQ(MayIdo(db->conn(), 7, 16102, QStringLiteral("SEC_READ")), true);
    EXPECT_EQ(messages.count(), 0);
}

TEST_P(RplTest, MissingRightsTableIsShownAndFails) {
    // With no SCTYTAB at all, position 0 still grants without a message. Position 3 has to look
    // the row up, so it shows one error message and throws EDatabaseError.
    EXPECT_TRUE(MayICanRead(db->conn(), 0, 16101));
    EXPECT_EQ(messages.count(), 0);
    EXPECT_THROW(MayICanRead(db->conn(), 3, 16101), EDatabaseError);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().kind, mtError);
}

// BackendNamer gives each instantiation its name, so failures show which database ran.
INSTANTIATE_TEST_SUITE_P(Databases, RplTest,
                         ::testing::Values(zvtest::Backend::Sqlite, zvtest::Backend::MariaDb),
                         zvtest::BackendNamer());

} // namespace

// Document running numbers: references by run type, periods, DOCINFO skipping, failures, and the
// record lock given back on every way out.
#include "DialogRecorder.h"
#include "KeyServerStub.h"
#include "KeysFixture.h"
#include "framework/keys/NewKey.h"
#include "framework/keys/ZvGkIntf.h"
#include "platform/core/DateTime.h"
#include "platform/sql/SqlQuery.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using zvtest::Backend;
using zvtest::KeyServerStub;
using Kind = KeyServerStub::FaultKind;
using namespace zv;

namespace {

// March 2024 is chosen so that references show both a year part and a month part.
const TDateTime kMarch2024 = EncodeDate(2024, 3, 15);

TEST(DocumentRef, WorkedExamples) {
    struct Case {
        int runType;
        int bookSize;
        int seq;
        const char* ref;
    };
    // The width is 12 characters, counting the prefix and period part. The Buddhist year (2024 +
    // 543 = 2567) appears in full or as 67, and the Christian year in full or as 24; monthly types
    // append 03. For example, run type 4 gives IV + 256703/ (9 characters) and leaves 3 digits for
    // 007. With a book size of 50, sequence 57 falls in book 02; run type 2 then restarts the
    // number at 7 (57 − 50), while run type 11 keeps 57. A book size of 0 makes types 2 and 11
    // behave like type 1.
    const Case cases[] = {
        {1, 0, 7, "IV0000000007"},       {2, 50, 7, "IV01/0000007"},   {2, 50, 57, "IV02/0000007"},
        {2, 0, 7, "IV0000000007"},       {3, 0, 7, "IV2567/00007"},    {4, 0, 7, "IV256703/007"},
        {5, 0, 7, "IV6703/00007"},       {6, 0, 7, "IV2024/00007"},    {7, 0, 7, "IV202403/007"},
        {8, 0, 7, "IV2403/00007"},       {9, 0, 7, "IV24/0000007"},    {10, 0, 7, "IV67/0000007"},
        {11, 50, 7, "IV01/0000007"},     {11, 50, 57, "IV02/0000057"}, {11, 0, 7, "IV0000000007"},
        {4, 0, 12345, "IV256703/12345"}, // a number wider than its width is not cut
    };
    for (const Case& c : cases) {
        TDocTypeRow row;
        row.DT_RUNTYPE = c.runType;
        row.DT_PREFIX = QStringLiteral("IV");
        row.DT_DIGIT = 12;
        row.DT_BOOKSIZE = c.bookSize;
        int shortfall = -1;
        EXPECT_EQ(BuildDocumentRef(row, c.seq, kMarch2024, shortfall), QString::fromLatin1(c.ref))
            << c.runType << "/" << c.bookSize << "/" << c.seq;
        EXPECT_EQ(shortfall, 0);
    }
    // With only 6 digits allowed, the reference cannot fit. It falls back to E- followed by the
    // prefix and an eight-digit number, and the shortfall is reported as 3.
    TDocTypeRow row;
    row.DT_RUNTYPE = 4;
    row.DT_PREFIX = QStringLiteral("IV");
    row.DT_DIGIT = 6;
    int shortfall = 0;
    EXPECT_EQ(BuildDocumentRef(row, 7, kMarch2024, shortfall), QStringLiteral("E-IV00000007"));
    EXPECT_EQ(shortfall, 3);
}

TEST(DocumentRef, Periods) {
    // Run types 4, 5, 7 and 8 restart every month, 3, 6, 9 and 10 every year (month 0), and 1, 2,
    // 11 and 12 never restart (year and month both 0).
    const std::tuple<int, int, int> cases[] = {{4, 2024, 3}, {5, 2024, 3}, {7, 2024, 3}, {8, 2024, 3},
                                               {3, 2024, 0}, {6, 2024, 0}, {9, 2024, 0}, {10, 2024, 0},
                                               {1, 0, 0},    {2, 0, 0},    {11, 0, 0},   {12, 0, 0}};
    for (const auto& [runType, year, month] : cases) {
        const TDocRunPeriod p = DocRunPeriod(runType, kMarch2024);
        EXPECT_EQ(p.Year, year) << runType;
        EXPECT_EQ(p.Month, month) << runType;
    }
}

class NewKeyTest : public zvtest::DatabaseTest {
protected:
    // Six document types are set up. 1001 and 1002 cover monthly and yearly runs, 1003 has an
    // apostrophe in its prefix, 1004 has too few digits, 1005 has run type 12, and 1006 has run
    // type 0.
    void SetUp() override {
        DatabaseTest::SetUp();
        keystest::createKeyTables(*db);
        keystest::writeDConnect(env, QStringLiteral("FConnectionName"), {});
        addDocType(1001, 4, QStringLiteral("IV"), 12, 0);
        addDocType(1002, 3, QStringLiteral("TX"), 10, 0);
        addDocType(1003, 1, QStringLiteral("R'C"), 9, 0);
        addDocType(1004, 4, QStringLiteral("SH"), 6, 0);
        addDocType(1005, 12, QStringLiteral("ZZ"), 8, 0);
        addDocType(1006, 0, QStringLiteral("NO"), 8, 0);
    }
    void TearDown() override {
        // The key generator is freed before the base tear-down, while the connection handed to
        // CreateGenKey still exists.
        FreeGenKey();
        DatabaseTest::TearDown();
    }
    void addDocType(int key, int runType, const QString& prefix, int digit, int bookSize) {
        exec(QStringLiteral(
                 "INSERT INTO DOCTYPE (DT_KEY, DT_DOCCODE, DT_THAIDESC, DT_RUNTYPE, DT_PREFIX, DT_DIGIT, "
                 "DT_BOOKSIZE) VALUES (%1, 'C%1', 'ใบกำกับภาษี', %2, %3, %4, %5)")
                 .arg(key)
                 .arg(runType)
                 .arg(conn().QuoteLiteral(prefix))
                 .arg(digit)
                 .arg(bookSize));
    }
    void createKeys(bool useServer = false) {
        // Passing false, the default, uses the database key generator rather than the key server.
        CreateGenKey(useServer, u"ZInvoice", u"FConnectionName", &conn());
    }
    int seqOf(int dt, int year, int month) {
        return scalar(QStringLiteral(
                          "SELECT DR_SEQ FROM DOCRUN WHERE DR_DT = %1 AND DR_YEAR = %2 AND DR_MONTH = %3")
                          .arg(dt)
                          .arg(year)
                          .arg(month))
            .toInt();
    }
    int docRunRows() { return db->count(QStringLiteral("SELECT COUNT(*) FROM DOCRUN")); }

    zvtest::DialogRecorder boxes;
};

// The first draw for a period inserts the DOCRUN row, and later draws update that same row, so
// only one row exists.
TEST_P(NewKeyTest, FirstDrawInsertsThenUpdates) {
    createKeys();
    TZuvelNewKey keys(&conn());
    EXPECT_EQ(keys.NextDocRunSeq(1001, 4, kMarch2024), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT DR_KEY FROM DOCRUN")).toInt(), 101);
    EXPECT_EQ(seqOf(1001, 2024, 3), 1);
    EXPECT_EQ(keys.NextDocRunSeq(1001, 4, kMarch2024), 2);
    EXPECT_EQ(seqOf(1001, 2024, 3), 2);
    EXPECT_EQ(docRunRows(), 1);
    EXPECT_FALSE(scalar(QStringLiteral("SELECT DR_LASTUPD FROM DOCRUN")).toString().isEmpty());
    EXPECT_EQ(boxes.count(), 0);
}

TEST_P(NewKeyTest, PeriodsRestartTheSequence) {
    createKeys();
    TZuvelNewKey keys(&conn());
    const TDateTime april = EncodeDate(2024, 4, 2);
    const TDateTime nextYear = EncodeDate(2025, 1, 5);
    // Run type 4: each month; 3: each year; 1: never.
    EXPECT_EQ(keys.NewDocumentRef(1001, kMarch2024), QStringLiteral("IV256703/001"));
    EXPECT_EQ(keys.NewDocumentRef(1001, kMarch2024), QStringLiteral("IV256703/002"));
    EXPECT_EQ(keys.NewDocumentRef(1001, april), QStringLiteral("IV256704/001"));
    EXPECT_EQ(keys.NewDocumentRef(1002, kMarch2024), QStringLiteral("TX2567/001"));
    EXPECT_EQ(keys.NewDocumentRef(1002, april), QStringLiteral("TX2567/002"));
    EXPECT_EQ(keys.NewDocumentRef(1002, nextYear), QStringLiteral("TX2568/001"));
    EXPECT_EQ(keys.NewDocumentRef(1003, kMarch2024), QStringLiteral("R'C000001"));
    EXPECT_EQ(keys.NewDocumentRef(1003, nextYear), QStringLiteral("R'C000002"));
    // DOCRUN keeps the Christian year.
    EXPECT_EQ(seqOf(1001, 2024, 3), 2);
    EXPECT_EQ(seqOf(1001, 2024, 4), 1);
    EXPECT_EQ(seqOf(1002, 2025, 0), 1);
    EXPECT_EQ(seqOf(1003, 0, 0), 2);
    EXPECT_EQ(boxes.count(), 0);
}

// The rows 1 and 2 taken in DOCINFO are passed over. The draw settles on 3, and DOCRUN records 3
// as well.
TEST_P(NewKeyTest, TakenReferencesAreSkipped) {
    createKeys();
    // Bound values: a prefix with an apostrophe finds its taken reference.
    exec(QStringLiteral("INSERT INTO DOCINFO (DI_KEY, DI_DT, DI_REF) VALUES (1, 1003, 'R''C000001')"));
    exec(QStringLiteral("INSERT INTO DOCINFO (DI_KEY, DI_DT, DI_REF) VALUES (2, 1003, 'R''C000002')"));
    exec(QStringLiteral("INSERT INTO DOCINFO (DI_KEY, DI_DT, DI_REF) VALUES (3, 1002, 'IV256703/001')"));
    TZuvelNewKey keys(&conn());
    EXPECT_EQ(keys.NewDocumentRef(1003, kMarch2024), QStringLiteral("R'C000003"));
    EXPECT_EQ(seqOf(1003, 0, 0), 3);
    // Another kind's reference does not count.
    EXPECT_EQ(keys.NewDocumentRef(1001, kMarch2024), QStringLiteral("IV256703/001"));
    EXPECT_EQ(boxes.count(), 0);
}

// A reference typed by hand is returned unchanged and draws no number. The placeholder text, or an
// empty reference, draws the next one.
TEST_P(NewKeyTest, CurrentReferenceAndSpecialKinds) {
    createKeys();
    TZuvelNewKey keys(&conn());
    TSQLQuery row(&conn());
    row.SetSQLText(QStringLiteral("SELECT * FROM DOCTYPE WHERE DT_KEY=1001"));
    row.Open();
    EXPECT_EQ(keys.FormatDocumentRef(row, QStringLiteral("MANUAL-1"), kMarch2024),
              QStringLiteral("MANUAL-1"));
    EXPECT_EQ(docRunRows(), 0);
    EXPECT_EQ(keys.FormatDocumentRef(row, QStringLiteral("<เลขถัดไป>"), kMarch2024),
              QStringLiteral("IV256703/001"));
    EXPECT_EQ(keys.FormatDocumentRef(row, QString(), kMarch2024), QStringLiteral("IV256703/002"));
    row.Close();

    // An unknown document type yields "?".
    EXPECT_EQ(keys.NewDocumentRef(9999, kMarch2024), QStringLiteral("?"));
    // Above 11: a sequence is used, the reference is the date and time.
    const QRegularExpression dateTime(QStringLiteral("^20\\d{12}\\d{1,3}$"));
    const QString stamp = keys.NewDocumentRef(1005, kMarch2024);
    EXPECT_TRUE(dateTime.match(stamp).hasMatch()) << stamp.toStdString();
    EXPECT_EQ(seqOf(1005, 0, 0), 1);
    // 0: no automatic reference, no sequence.
    EXPECT_TRUE(dateTime.match(keys.NewDocumentRef(1006, kMarch2024)).hasMatch());
    EXPECT_EQ(db->count(QStringLiteral("SELECT COUNT(*) FROM DOCRUN WHERE DR_DT = 1006")), 0);
    EXPECT_EQ(boxes.count(), 0);

    // Too few digits: E- reference and the box asking for more.
    EXPECT_EQ(keys.NewDocumentRef(1004, kMarch2024), QStringLiteral("E-SH00000001"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text,
              QStringLiteral(
                  "จำนวนหลักที่กำหนดในรูปแบบเลขที่เอกสาร\r\nC1004 ใบกำกับภาษี\r\nไม่เพียงพอที่จะรองรับเลขที่เอกสารถัดไปได้\r\n"
                  "อย่างน้อยต้องเพิ่มอีก 6 หลัก\r\nโปรแกรมได้เลขที่ E-SH00000001 แทน"));
}

TEST_P(NewKeyTest, FailedSequenceStatementGivesNoReference) {
    createKeys();
    TZuvelNewKey keys(&conn());
    EXPECT_EQ(keys.NewDocumentRef(1001, kMarch2024), QStringLiteral("IV256703/001"));
    // A trigger makes every DOCRUN update fail; SQLite and MariaDB each need their own syntax for
    // it.
    exec(isSqlite() ? QStringLiteral("CREATE TRIGGER DOCRUN_REFUSE BEFORE UPDATE ON DOCRUN "
                                     "BEGIN SELECT RAISE(ABORT, 'refused by trigger'); END")
                    : QStringLiteral("CREATE TRIGGER DOCRUN_REFUSE BEFORE UPDATE ON DOCRUN FOR EACH ROW "
                                     "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused by trigger'"));
    // The second draw would set DR_SEQ to 2. It fails, so the result is "?", one box shows both
    // the database error and the statement, and the stored sequence stays at 1.
    EXPECT_EQ(keys.NewDocumentRef(1001, kMarch2024), QStringLiteral("?"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("refused by trigger")))
        << boxes.last().text.toStdString();
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("UPDATE DOCRUN SET DR_SEQ = 2")));
    EXPECT_EQ(seqOf(1001, 2024, 3), 1);
}

// Without CreateGenKey, table keys come back as 0 and references as "?", and no DOCRUN row is
// written.
TEST_P(NewKeyTest, NoKeyGeneratorNoReference) {
    TZuvelNewKey keys(&conn());
    EXPECT_EQ(keys.NextTableKey(QStringLiteral("ADDRBOOK"), 1), 0);
    EXPECT_EQ(keys.NewDocumentRef(1001, kMarch2024), QStringLiteral("?"));
    EXPECT_EQ(docRunRows(), 0);
}

// With the key server the sequence is drawn under its record lock, which is always given back.
TEST_P(NewKeyTest, LockIsReleasedOnEveryWayOut) {
    KeyServerStub server;
    keystest::writeDConnect(env, QStringLiteral("FConnectionName"), keystest::fastServerLines(server.port()));
    createKeys(true);
    ASSERT_TRUE(UseGenKeyServer());
    TZuvelNewKey keys(&conn());
    server.clearReceived();
    EXPECT_EQ(keys.NewDocumentRef(1001, kMarch2024), QStringLiteral("IV256703/001"));
    const QByteArray d = keystest::kDataId.toLatin1();
    // The lock name is the document type, the year and the month, joined by dots.
    EXPECT_TRUE(server.received().contains("LOCKREC,1," + d + ",DOCRUN,1001.2024.3\r\n"));
    EXPECT_TRUE(server.received().contains("UNLOCKREC,1," + d + ",DOCRUN,1001.2024.3\r\n"));
    EXPECT_EQ(server.lockCount(), 0);

    // The statement fails: the lock still goes back.
    exec(isSqlite() ? QStringLiteral("CREATE TRIGGER DOCRUN_REFUSE BEFORE UPDATE ON DOCRUN "
                                     "BEGIN SELECT RAISE(ABORT, 'refused by trigger'); END")
                    : QStringLiteral("CREATE TRIGGER DOCRUN_REFUSE BEFORE UPDATE ON DOCRUN FOR EACH ROW "
                                     "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused by trigger'"));
    server.clearReceived();
    EXPECT_EQ(keys.NewDocumentRef(1001, kMarch2024), QStringLiteral("?"));
    // The lock is given back even though the update failed inside it.
    EXPECT_EQ(server.lockCount(), 0);
    EXPECT_TRUE(server.received().contains("UNLOCKREC,1," + d + ",DOCRUN,1001.2024.3\r\n"));
}

// A lock another program holds: the operator declines more retries, waits once, then cancels.
TEST_P(NewKeyTest, WaitingForTheLockCanBeCancelled) {
    KeyServerStub server;
    keystest::writeDConnect(env, QStringLiteral("FConnectionName"), keystest::fastServerLines(server.port()));
    createKeys(true);
    ASSERT_TRUE(UseGenKeyServer());
    TZuvelNewKey keys(&conn());
    // Every LOCKREC from now on is answered -7 (Cannot Lock).
    server.setFault({Kind::ErrorCode, -7, 0, "LOCKREC"});
    // The answers run in order: No to the error box, OK to wait once, No to the next error box,
    // then Cancel on the waiting box. So exactly four boxes are shown.
    boxes.answers({mrNo, mrOk, mrNo, mrCancel});
    EXPECT_EQ(keys.NewDocumentRef(1001, kMarch2024), QStringLiteral("?"));
    const auto shown = boxes.messages();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("LockRec DOCRUN")));
    EXPECT_EQ(shown[1].text, QStringLiteral("โปรดรอสักครู่ ผู้ใช้ท่านอื่นกำลังปรับปรุงเลขที่เอกสารถัดไป"));
    EXPECT_EQ(shown[1].kind, mtInformation);
    EXPECT_EQ(shown[1].buttons, mbOKCancel);
    EXPECT_EQ(docRunRows(), 0);
    // The lock was never granted, so no UNLOCKREC is sent and no sequence is drawn.
    EXPECT_FALSE(server.received().join().contains("UNLOCKREC"));
}

// Every parameterised test runs once on SQLite and once on MariaDB.
INSTANTIATE_TEST_SUITE_P(Backends, NewKeyTest, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         zvtest::BackendNamer());

} // namespace

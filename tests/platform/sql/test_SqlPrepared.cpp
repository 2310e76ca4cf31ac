// Statements with parameters: on SQLite kept prepared between runs, prepared again when the text
// or the connection's session changes; on MariaDB sent as text with the values as literals, so
// nothing is prepared on the server. Every parameter bound afresh on each run.
#include "QtPrint.h"
#include "TestBackends.h"
#include "platform/core/DateTime.h"
#include "platform/sql/SqlQuery.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace zv;
using zvtest::Backend;
using zvtest::DatabaseTest;

namespace {

// How a connection used its prepared statements. SQLite: the live statements whose text starts
// with a prefix and how often they ran. MariaDB: the session's prepare and execute counters.
struct StatementUse {
    int prepared = 0;
    int runs = 0;
    // The defaulted == lets EXPECT_EQ compare a whole result, and PrintTo below makes a mismatch
    // print both counts.
    bool operator==(const StatementUse&) const = default;
};

void PrintTo(const StatementUse& u, std::ostream* os) {
    *os << "{prepared " << u.prepared << ", runs " << u.runs << '}';
}

class SqlPreparedTest : public DatabaseTest {
protected:
    // The table is created before the baseline is taken, so the MariaDB counters measured later
    // leave out the setup.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DatabaseTest::SetUp());
        exec(QStringLiteral("CREATE TABLE PT (K INTEGER NOT NULL PRIMARY KEY, V VARCHAR(20))"));
        sessionStarted();
    }

    StatementUse use(const QString& sqlitePrefix) {
        // sqlite_stmt lists the statements the connection holds prepared, each with a run count.
        // The LIKE prefix keeps out this counting query, whose text starts with SELECT.
        if (isSqlite()) {
            TSQLQuery q(&conn());
            q.SetSQLText(
                QStringLiteral("SELECT COUNT(*), COALESCE(SUM(run), 0) FROM sqlite_stmt WHERE sql LIKE '%1%'")
                    .arg(sqlitePrefix));
            q.Open();
            return {q.Fields(0).AsInteger(), q.Fields(1).AsInteger()};
        }
        // On MariaDB the prefix is ignored. The session's prepare and execute counters are read,
        // and their values at session start are subtracted.
        return {sessionStatus(QStringLiteral("COM_STMT_PREPARE")) - sessionStart.prepared,
                sessionStatus(QStringLiteral("COM_STMT_EXECUTE")) - sessionStart.runs};
    }

    // The MariaDB counters as a session starts.
    void sessionStarted() {
        // The baseline is reset first because use subtracts sessionStart; with it at zero, use({})
        // returns the raw counters, which become the new baseline.
        sessionStart = {};
        if (!isSqlite())
            sessionStart = use({});
    }
    StatementUse sessionStart;

    // Reads one status variable of the current session as an int. The counters belong to the
    // session, so a reconnect needs sessionStarted again.
    int sessionStatus(const QString& name) {
        return scalar(QStringLiteral("SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS "
                                     "WHERE VARIABLE_NAME = '%1'")
                          .arg(name))
            .toInt();
    }

    // Binds both values by name, runs the insert, and expects exactly one row changed.
    void insert(TSQLQuery& q, int key, const QString& value) {
        q.ParamByName(QStringLiteral("K")).SetAsInteger(key);
        q.ParamByName(QStringLiteral("V")).SetAsString(value);
        EXPECT_EQ(q.ExecSQL(), 1);
    }

    // Every row as K=V in key order, for a single comparison at the end of a test.
    QStringList rows() {
        QStringList out;
        TSQLQuery q(&conn());
        q.SetSQLText(QStringLiteral("SELECT K, V FROM PT ORDER BY K"));
        for (q.Open(); !q.Eof(); q.Next())
            out << QStringLiteral("%1=%2").arg(q.Fields(0).AsInteger()).arg(q.Fields(1).AsString());
        return out;
    }
};

// One query goes through two texts and three sessions, and every run must store its row; the
// counts show when a new statement was made.
TEST_P(SqlPreparedTest, PreparedAgainWhenTheTextChangesOrTheConnectionReopens) {
    const QString first = QStringLiteral("INSERT INTO PT (K, V) VALUES (:K, :V)");
    const QString second = QStringLiteral("INSERT INTO PT (V, K) VALUES (:V, :K)");
    TSQLQuery q(&conn());
    q.SetSQLText(first);
    for (int k = 1; k <= 3; ++k)
        insert(q, k, QStringLiteral("a%1").arg(k));
    // One statement, run three times; none on the MariaDB server.
    const StatementUse none{};
    // On SQLite this is one prepared statement run three times. On MariaDB there are no prepares
    // or executes at all, because values go in as literals.
    EXPECT_EQ(use(QStringLiteral("INSERT INTO PT (K, V)")), (isSqlite() ? StatementUse{1, 3} : none));

    q.SetSQLText(second);
    insert(q, 4, QStringLiteral("b4"));
    insert(q, 5, QStringLiteral("b5"));
    if (isSqlite()) {
        // After the new text the old statement is no longer held, giving (0, 0), and the new one
        // has run twice.
        EXPECT_EQ(use(QStringLiteral("INSERT INTO PT (K, V)")), (StatementUse{0, 0}));
        EXPECT_EQ(use(QStringLiteral("INSERT INTO PT (V, K)")), (StatementUse{1, 2}));
    } else {
        EXPECT_EQ(use({}), none);
    }

    // Setting the same text again keeps the statement.
    q.SetSQLText(second);
    insert(q, 6, QStringLiteral("b6"));
    const StatementUse kept = isSqlite() ? StatementUse{1, 3} : none;
    // The run count grows to 3 on the same single statement, so no new one was made.
    EXPECT_EQ(use(QStringLiteral("INSERT INTO PT (V, K)")), kept);

    // A new session: the statement prepared before it is prepared again and still works.
    conn().Close();
    conn().Open();
    // The reopened connection is a new MariaDB session with its own counters, so the baseline is
    // taken again.
    sessionStarted();
    insert(q, 7, QStringLiteral("c7"));
    // A fresh statement is prepared once and run once, even though the query object itself was
    // kept.
    EXPECT_EQ(use(QStringLiteral("INSERT INTO PT (V, K)")), (isSqlite() ? StatementUse{1, 1} : none));
    // So does a query whose connection closed while it was idle and that opens it itself.
    conn().Close();
    // The insert runs with the connection closed; ExecSQL has to open it, as Connected() confirms.
    insert(q, 8, QStringLiteral("c8"));
    EXPECT_TRUE(conn().Connected());

    // Every run, across both texts and all three sessions, stored its row.
    EXPECT_EQ(rows(), (QStringList{"1=a1", "2=a2", "3=a3", "4=b4", "5=b5", "6=b6", "7=c7", "8=c8"}));
}

// One query moves from conn() to other and back; each insert must land through whichever
// connection the query holds at that moment.
TEST_P(SqlPreparedTest, AnotherConnectionPreparesItsOwn) {
    auto other = db->newConnection();
    TSQLQuery q(&conn());
    q.SetSQLText(QStringLiteral("INSERT INTO PT (K, V) VALUES (:K, :V)"));
    insert(q, 1, QStringLiteral("main"));
    q.SetSQLConnection(other.get());
    insert(q, 2, QStringLiteral("other"));
    q.SetSQLConnection(&conn());
    insert(q, 3, QStringLiteral("main again"));
    EXPECT_EQ(rows(), (QStringList{"1=main", "2=other", "3=main again"}));
}

TEST_P(SqlPreparedTest, TheTableMayChangeUnderAKeptStatement) {
    TSQLQuery q(&conn());
    q.SetSQLText(QStringLiteral("INSERT INTO PT (K, V) VALUES (:K, :V)"));
    insert(q, 1, QStringLiteral("old"));
    // The table is dropped and created again with an extra first column. The kept insert names its
    // columns, so K and V still go in place.
    exec(QStringLiteral("DROP TABLE PT"));
    exec(QStringLiteral("CREATE TABLE PT (X INTEGER, K INTEGER NOT NULL PRIMARY KEY, V VARCHAR(20))"));
    insert(q, 2, QStringLiteral("new"));
    // Only the row inserted after the drop remains.
    EXPECT_EQ(rows(), QStringList{"2=new"});
}

TEST_P(SqlPreparedTest, AFailedRunLeavesTheQueryUsable) {
    TSQLQuery q(&conn());
    q.SetSQLText(QStringLiteral("INSERT INTO PT (K, V) VALUES (:K, :V)"));
    insert(q, 1, QStringLiteral("one"));
    // K still holds 1, so this run breaks the primary key.
    q.ParamByName(QStringLiteral("V")).SetAsString(QStringLiteral("duplicate"));
    try {
        q.ExecSQL();
        FAIL() << "a duplicate key was accepted";
    } catch (const ESQLError& e) {
        // The error carries the statement text with its :K and :V names, not the bound values.
        EXPECT_EQ(e.SQL(), QStringLiteral("INSERT INTO PT (K, V) VALUES (:K, :V)"));
        EXPECT_FALSE(e.Message().isEmpty());
    }
    // After the failure, the same query binds new values and runs again.
    insert(q, 2, QStringLiteral("two"));
    EXPECT_EQ(rows(), (QStringList{"1=one", "2=two"}));

    // A parameter taken out of the list by hand is an error, not a crash.
    q.Params().removeLast();
    // Params are K then V in order of first use, so removeLast drops V, leaving a name in the text
    // with no parameter behind it.
    EXPECT_THROW(q.ExecSQL(), EDatabaseError);
}

// Values of one run never reach the next: each row is what its own run bound.
struct RunCase {
    const char* what;
    // TVariant() is unassigned and TVariant::Null() is null; both store NULL, while an empty
    // QString stores an empty text.
    TVariant text;
    TVariant number;
    TVariant date;
    const char* expected; // T|N|D as read back, NULL for a null
};

QString shown(const TSQLField& f) {
    // A null field prints as NULL, which keeps it apart from an empty text, which prints as
    // nothing.
    return f.IsNull() ? QStringLiteral("NULL") : f.AsString();
}

TEST_P(SqlPreparedTest, EachRunBindsOnlyItsOwnValues) {
    exec(
        QStringLiteral("CREATE TABLE RV (K INTEGER NOT NULL PRIMARY KEY, T VARCHAR(20), N INTEGER, D DATE)"));
    const TVariant day = TVariant::fromDateTime(EncodeDate(2024, 2, 29));
    const RunCase runs[] = {
        {"all values", TVariant(QStringLiteral("text")), TVariant(std::int64_t{42}), day,
         "text|42|2024-02-29"},
        {"nulls after values", TVariant::Null(), TVariant::Null(), TVariant::Null(), "NULL|NULL|NULL"},
        {"values after nulls", TVariant(QStringLiteral("again")), TVariant(std::int64_t{0}), day,
         "again|0|2024-02-29"},
        {"empty text is not null", TVariant(QString()), TVariant(std::int64_t{-1}), TVariant(), "|-1|NULL"},
        {"unassigned binds null", TVariant(), TVariant(), day, "NULL|NULL|2024-02-29"},
    };
    TSQLQuery q(&conn());
    q.SetSQLText(QStringLiteral("INSERT INTO RV (K, T, N, D) VALUES (:K, :T, :N, :D)"));
    int key = 0;
    for (const RunCase& c : runs) {
        // All four parameters are assigned on each run, nulls and unassigned ones included; a
        // value bound by the run before must not survive into a row that asked for null.
        q.ParamByName(QStringLiteral("K")).SetAsInteger(++key);
        q.ParamByName(QStringLiteral("T")).Value = c.text;
        q.ParamByName(QStringLiteral("N")).Value = c.number;
        TParam& d = q.ParamByName(QStringLiteral("D"));
        d.Value = c.date;
        // The date parameter is typed ftDate on every run whatever its value, so only the value
        // changes from one run to the next.
        d.DataType = ftDate;
        EXPECT_EQ(q.ExecSQL(), 1) << c.what;
    }
    TSQLQuery read(&conn());
    read.SetSQLText(QStringLiteral("SELECT T, N, D FROM RV ORDER BY K"));
    read.Open();
    for (const RunCase& c : runs) {
        ASSERT_FALSE(read.Eof()) << c.what;
        // Dates are compared as ISO text through toQDate, so the check does not depend on how each
        // backend returns a DATE.
        const QString got =
            shown(read.Fields(0)) + u'|' + shown(read.Fields(1)) + u'|' +
            (read.Fields(2).IsNull() ? QStringLiteral("NULL")
                                     : toQDate(read.Fields(2).AsDateTime()).toString(Qt::ISODate));
        EXPECT_EQ(got, QString::fromUtf8(c.expected)) << c.what;
        read.Next();
    }
    // Exactly one row per run: after the last case, the result is at its end.
    EXPECT_TRUE(read.Eof());
}

// A kept query that is opened again with other values reads the new rows.
TEST_P(SqlPreparedTest, AnOpenedQueryRunsAgainWithNewValues) {
    TSQLQuery ins(&conn());
    ins.SetSQLText(QStringLiteral("INSERT INTO PT (K, V) VALUES (:K, :V)"));
    for (int k = 1; k <= 4; ++k)
        insert(ins, k, QStringLiteral("v%1").arg(k));
    TSQLQuery q(&conn());
    q.SetSQLText(QStringLiteral("SELECT V FROM PT WHERE K >= :K ORDER BY K"));
    const struct {
        int from;
        QStringList expected;
    } cases[] = {{3, {"v3", "v4"}}, {1, {"v1", "v2", "v3", "v4"}}, {9, {}}, {4, {"v4"}}};
    for (const auto& c : cases) {
        // Close before rebinding, so that Open runs the statement with the new K; on the first
        // pass the query is not open yet.
        q.Close();
        q.ParamByName(QStringLiteral("K")).SetAsInteger(c.from);
        q.Open();
        QStringList got;
        for (; !q.Eof(); q.Next())
            got << q.Fields(0).AsString();
        EXPECT_EQ(got, c.expected) << "from " << c.from;
    }
    // A closed query holds nothing that keeps the table from being dropped.
    q.Close();
    exec(QStringLiteral("DROP TABLE PT"));
    exec(QStringLiteral("CREATE TABLE PT (K INTEGER NOT NULL PRIMARY KEY, V VARCHAR(20))"));
    // Opened on the new, empty table, the kept text still works and finds no rows.
    q.Open();
    EXPECT_TRUE(q.IsEmpty());
}

// A new text set while a result is open leaves that result readable: Next still walks the old
// rows, and the new text takes effect at the next Open.
TEST_P(SqlPreparedTest, ANewTextWaitsForTheOpenResultToClose) {
    TSQLQuery ins(&conn());
    ins.SetSQLText(QStringLiteral("INSERT INTO PT (K, V) VALUES (:K, :V)"));
    for (int k = 1; k <= 3; ++k)
        insert(ins, k, QStringLiteral("v%1").arg(k));
    TSQLQuery q(&conn());
    q.SetSQLText(QStringLiteral("SELECT V FROM PT WHERE K >= :K ORDER BY K"));
    q.ParamByName(QStringLiteral("K")).SetAsInteger(1);
    q.Open();
    q.SetSQLText(QStringLiteral("SELECT V FROM PT WHERE K = :ONE"));
    // ParamByName already knows ONE, so the parameter list follows the new text at once, before
    // the old result is closed.
    q.ParamByName(QStringLiteral("ONE")).SetAsInteger(3);
    q.Next();
    EXPECT_EQ(q.Fields(0).AsString(), QStringLiteral("v2"));
    q.Close();
    q.Open();
    // The reopened query runs the new text with ONE set to 3, which gives one row, v3.
    EXPECT_EQ(q.Fields(0).AsString(), QStringLiteral("v3"));
    q.Next();
    EXPECT_TRUE(q.Eof());
}

// Both backends run this suite.
INSTANTIATE_TEST_SUITE_P(Db, SqlPreparedTest, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         zvtest::BackendNamer());

// SQLite keeps dates and times as text; these are the texts bound.
struct StoredTextCase {
    const char* what;
    TDateTime value;
    TFieldType type;
    const char* expected;
};

class SqliteStoredDateTest : public DatabaseTest {};

// Each value is bound into a TEXT column with the DataType given, and the text SQLite stored is
// read back.
TEST_P(SqliteStoredDateTest, DatesAndTimesAreBoundAsTheirText) {
    // ftDate drops the time, and years are padded to four digits. ftDateTime drops milliseconds,
    // so 01:02:03.999 is stored as 01:02:03. ftTime keeps only the time. ftUnknown picks a date
    // for a whole day and a date-time otherwise.
    const StoredTextCase cases[] = {
        {"date", EncodeDate(2024, 2, 29), ftDate, "2024-02-29"},
        {"date drops the time", EncodeDate(2024, 2, 29) + EncodeTime(13, 0, 0, 0), ftDate, "2024-02-29"},
        {"early year padded", EncodeDate(987, 6, 5), ftDate, "0987-06-05"},
        {"first day", EncodeDate(1, 1, 1), ftDate, "0001-01-01"},
        {"last day", EncodeDate(9999, 12, 31), ftDate, "9999-12-31"},
        {"date-time", EncodeDate(2023, 12, 31) + EncodeTime(23, 59, 58, 0), ftDateTime,
         "2023-12-31 23:59:58"},
        {"date-time at midnight", EncodeDate(2024, 1, 2), ftDateTime, "2024-01-02 00:00:00"},
        {"milliseconds left out", EncodeDate(2024, 1, 2) + EncodeTime(1, 2, 3, 999), ftDateTime,
         "2024-01-02 01:02:03"},
        {"time", EncodeTime(7, 8, 9, 0), ftTime, "07:08:09"},
        {"time of a date-time", EncodeDate(2024, 5, 6) + EncodeTime(12, 30, 0, 0), ftTime, "12:30:00"},
        {"untyped whole day is a date", EncodeDate(2024, 3, 4), ftUnknown, "2024-03-04"},
        {"untyped with a time", EncodeDate(2024, 3, 4) + EncodeTime(5, 6, 7, 0), ftUnknown,
         "2024-03-04 05:06:07"},
    };
    exec(QStringLiteral("CREATE TABLE ST (K INTEGER NOT NULL PRIMARY KEY, X TEXT)"));
    TSQLQuery q(&conn());
    q.SetSQLText(QStringLiteral("INSERT INTO ST (K, X) VALUES (:K, :X)"));
    int key = 0;
    for (const StoredTextCase& c : cases) {
        q.ParamByName(QStringLiteral("K")).SetAsInteger(++key);
        TParam& x = q.ParamByName(QStringLiteral("X"));
        x.Value = TVariant::fromDateTime(c.value);
        x.DataType = c.type;
        q.ExecSQL();
        // Brackets keep the text from being read back as a date.
        EXPECT_EQ(scalar(QStringLiteral("SELECT '[' || X || ']' FROM ST WHERE K = %1").arg(key)).toString(),
                  u'[' + QString::fromUtf8(c.expected) + u']')
            << c.what;
    }
}

// This suite runs only on SQLite, the backend that stores dates as text.
INSTANTIATE_TEST_SUITE_P(Db, SqliteStoredDateTest, ::testing::Values(Backend::Sqlite),
                         zvtest::BackendNamer());

// A parameter's value and the value the Qt driver is given for it: numbers as 64-bit integers or
// doubles, money as a double, Booleans as 0 or 1, a null text as an empty one.
struct BoundCase {
    const char* what;
    TVariant value;
    TFieldType type;
    QVariant driverValue;
};

class SqliteBoundValueTest : public DatabaseTest {};

// Each case is stored twice, with one value in six columns of different declared types: by our
// query under key k, and by Qt's QSQLITE driver under -k. SQLite's typeof and quote of every
// column must match between the two rows.
TEST_P(SqliteBoundValueTest, EveryKindIsStoredAsTheQtDriverStoresIt) {
    constexpr std::int64_t big = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t small = std::numeric_limits<std::int64_t>::min();
    const double inf = std::numeric_limits<double>::infinity();
    const QString thai = QStringLiteral("ลูกค้า 'x' \\ \"y\"");
    // withNul puts a NUL character between a and b; the case checks that ours stores it the way Qt
    // does.
    const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    // driverValue is what Qt is handed. Money is the double of its raw ten-thousandths, so
    // 123456789 gives 12345.6789. Booleans are 1 and 0, a null QString is an empty text, and an
    // integer on a float parameter stays an integer.
    const BoundCase cases[] = {
        {"unassigned", TVariant(), ftString, QVariant()},
        {"null", TVariant::Null(), ftInteger, QVariant()},
        {"null text", TVariant(QString()), ftString, QVariant(QStringLiteral(""))},
        {"empty text", TVariant(QStringLiteral("")), ftString, QVariant(QStringLiteral(""))},
        {"Thai, quotes and backslashes", TVariant(thai), ftWideString, QVariant(thai)},
        {"text with a NUL", TVariant(withNul), ftString, QVariant(withNul)},
        {"digits as text", TVariant(QStringLiteral("0012")), ftString, QVariant(QStringLiteral("0012"))},
        {"zero", TVariant(0), ftInteger, QVariant(qlonglong(0))},
        {"negative", TVariant(-1), ftSmallint, QVariant(qlonglong(-1))},
        {"largest integer", TVariant(big), ftLargeint, QVariant(qlonglong(big))},
        {"smallest integer", TVariant(small), ftLargeint, QVariant(qlonglong(small))},
        {"integer as float field", TVariant(7), ftFloat, QVariant(qlonglong(7))},
        {"fraction", TVariant(0.1), ftFloat, QVariant(0.1)},
        {"negative zero", TVariant(-0.0), ftFloat, QVariant(-0.0)},
        {"largest double", TVariant(1.7976931348623157e308), ftFloat, QVariant(1.7976931348623157e308)},
        {"infinity", TVariant(inf), ftFloat, QVariant(inf)},
        {"not a number", TVariant(std::nan("")), ftFloat, QVariant(std::nan(""))},
        {"money", TVariant(Currency::fromRaw(123456789)), ftBCD, QVariant(12345.6789)},
        {"smallest money step", TVariant(Currency::fromRaw(-1)), ftCurrency, QVariant(-0.0001)},
        {"largest money", TVariant(Currency::fromRaw(big)), ftBCD,
         QVariant(Currency::fromRaw(big).toDouble())},
        {"true", TVariant(true), ftBoolean, QVariant(1)},
        {"false", TVariant(false), ftBoolean, QVariant(0)},
        {"bytes", TVariant(QByteArray("\x00\x01\xff", 3)), ftBlob, QVariant(QByteArray("\x00\x01\xff", 3))},
        {"date", TVariant::fromDateTime(EncodeDate(2024, 2, 29)), ftDate,
         QVariant(QStringLiteral("2024-02-29"))},
    };
    // CX has no declared type, so SQLite keeps each value with the type it was bound with, while
    // the other columns convert it by their affinity.
    const QString columns = QStringLiteral("CI INTEGER, CT TEXT, CR REAL, CN NUMERIC(19,4), CB BLOB, CX");
    exec(QStringLiteral("CREATE TABLE BV (K INTEGER NOT NULL PRIMARY KEY, %1)").arg(columns));
    // :V stands six times but is one parameter, so one value fills all six columns.
    const QString insert = QStringLiteral("INSERT INTO BV VALUES (:K, :V, :V, :V, :V, :V, :V)");
    TSQLQuery ours(&conn());
    ours.SetSQLText(insert);
    const QString name = QStringLiteral("bound-value-reference");
    {
        // A second connection to the same database file through Qt's own SQLite driver, kept
        // inside a block so its handles are gone before removeDatabase.
        QSqlDatabase ref = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        ref.setDatabaseName(db->database());
        ASSERT_TRUE(ref.open());
        QSqlQuery theirs(ref);
        // The placeholders are positional, so Qt's value is bound six times by index.
        ASSERT_TRUE(theirs.prepare(QStringLiteral("INSERT INTO BV VALUES (?, ?, ?, ?, ?, ?, ?)")));
        int key = 0;
        for (const BoundCase& c : cases) {
            ++key;
            ours.ParamByName(QStringLiteral("K")).SetAsInteger(key);
            TParam& v = ours.ParamByName(QStringLiteral("V"));
            v.Value = c.value;
            v.DataType = c.type;
            EXPECT_EQ(ours.ExecSQL(), 1) << c.what;
            // Qt's row takes the negative key, so both rows of a case sit side by side in BV.
            theirs.bindValue(0, -key);
            for (int i = 1; i <= 6; ++i)
                theirs.bindValue(i, c.driverValue);
            EXPECT_TRUE(theirs.exec()) << c.what;
        }
    }
    QSqlDatabase::removeDatabase(name);
    // Each column gives its storage class and its SQL literal, such as integer:7, so a text '1'
    // and an integer 1 read differently.
    const QString shown = QStringLiteral("typeof(%1) || ':' || quote(%1)");
    QStringList each;
    for (const char* col : {"CI", "CT", "CR", "CN", "CB", "CX"})
        each << shown.arg(QString::fromLatin1(col));
    const QString row = each.join(QStringLiteral(" || ' ' || "));
    for (int key = 1; key <= int(std::size(cases)); ++key) {
        const QString stored =
            scalar(QStringLiteral("SELECT %1 FROM BV WHERE K = %2").arg(row).arg(key)).toString();
        EXPECT_EQ(stored,
                  scalar(QStringLiteral("SELECT %1 FROM BV WHERE K = %2").arg(row).arg(-key)).toString())
            << cases[key - 1].what;
        // This is checked as well, so two empty results cannot pass as equal.
        EXPECT_FALSE(stored.isEmpty()) << cases[key - 1].what;
    }
}

// This suite runs only on SQLite, the backend the Qt reference driver here writes to.
INSTANTIATE_TEST_SUITE_P(Db, SqliteBoundValueTest, ::testing::Values(Backend::Sqlite),
                         zvtest::BackendNamer());

} // namespace

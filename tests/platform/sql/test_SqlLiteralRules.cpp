// Literals stay literals whatever a script did to its session: on MariaDB a statement that takes
// NO_BACKSLASH_ESCAPES or utf8mb4 away is refused and the rules are back before the next statement
// (also behind a statement in flight), so quoted, bound and piped values keep their exact value;
// a surrogate without its other half reaches neither database (SQLite would join it with the next
// code unit, a quote too) but as U+FFFD.
#include "SessionRules.h"
#include "TestBackends.h"
#include "platform/sql/SqlMaria.h"
#include "platform/sql/SqlQuery.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

using namespace zv;
using zvtest::Backend;
using zvtest::TestDatabase;

namespace {

QString text(TSQLConnection& c, const QString& sql) {
    TSQLQuery q(&c);
    q.SetSQLText(sql);
    q.Open();
    return q.Eof() ? QStringLiteral("<none>") : q.Fields(0).AsString();
}

int count(TSQLConnection& c, const QString& sql) {
    return text(c, sql).toInt();
}

// Checks the session rules: sql_mode must hold NO_BACKSLASH_ESCAPES, and the client, connection
// and results character sets must be utf8mb4. The mode list is split on commas so that a mode name
// is matched whole.
void expectRules(TSQLConnection& c) {
    const QStringList mode = text(c, QStringLiteral("SELECT @@sql_mode")).split(u',');
    EXPECT_TRUE(mode.contains(QStringLiteral("NO_BACKSLASH_ESCAPES"))) << mode.join(u',').toStdString();
    for (const char* name : {"client", "connection", "results"})
        EXPECT_EQ(text(c, QStringLiteral("SELECT @@character_set_%1").arg(QLatin1StringView(name))),
                  QStringLiteral("utf8mb4"))
            << name;
}

// Writes the texts as rows (K, V) = (index, text).
using Writer = std::function<void(TSQLConnection&, const QStringList&)>;

// Splices each value into the SQL text as the connection's quoted literal, so the result depends
// on the rules that expectRules checks.
void writeQuoted(TSQLConnection& c, const QStringList& texts) {
    for (int i = 0; i < texts.size(); ++i)
        c.ExecuteDirect(
            QStringLiteral("INSERT INTO T (K, V) VALUES (%1, %2)").arg(i).arg(c.QuoteLiteral(texts[i])));
}

// Uses one statement with named parameters, setting K and V again for each row, so the values
// never appear in the SQL text.
void writeBound(TSQLConnection& c, const QStringList& texts) {
    TSQLQuery q(&c);
    q.SetSQLText(QStringLiteral("INSERT INTO T (K, V) VALUES (:K, :V)"));
    for (int i = 0; i < texts.size(); ++i) {
        q.ParamByName(QStringLiteral("K")).SetAsInteger(i);
        q.ParamByName(QStringLiteral("V")).SetAsString(texts[i]);
        q.ExecSQL();
    }
}

// AppendLiteral adds the value to the bytes under the pipe's rules and must report success; the
// closing parenthesis is added after it.
QByteArray pipedInsert(const TSQLTextPipe& pipe, int key, const QString& value) {
    QByteArray sql = "INSERT INTO T (K, V) VALUES (" + QByteArray::number(key) + ", ";
    EXPECT_TRUE(pipe.AppendLiteral(sql, TVariant(value), ftString));
    return sql + ')';
}

// Sends one insert per text through a single pipe and calls Wait once, after the last Send.
void writePiped(TSQLConnection& c, const QStringList& texts) {
    TSQLTextPipe pipe(c);
    for (int i = 0; i < texts.size(); ++i)
        pipe.Send(pipedInsert(pipe, i, texts[i]), QStringLiteral("insert"));
    pipe.Wait();
}

// Every text stored once under its key, nothing else, and found by a quoted literal.
void expectStored(TestDatabase& db, TSQLConnection& writer, const QStringList& texts) {
    // Counts and values are read through a new connection, not the writer's session. The lookup by
    // value uses the writer's QuoteLiteral, so that literal must match the stored text exactly.
    const auto reader = db.newConnection();
    EXPECT_EQ(count(*reader, QStringLiteral("SELECT COUNT(*) FROM T")), texts.size()) << "no row more";
    for (int i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i].toStdString());
        EXPECT_EQ(text(*reader, QStringLiteral("SELECT V FROM T WHERE K = %1").arg(i)), texts[i]);
        EXPECT_EQ(
            text(writer, QStringLiteral("SELECT K FROM T WHERE V = %1").arg(writer.QuoteLiteral(texts[i]))),
            QString::number(i));
    }
}

} // namespace

// For every session state that InEverySessionState sets up, each writer in turn writes all the
// texts. The test then checks that they are stored exactly and that the session still keeps the
// rules.
TEST(MariaDbLiteralRules, HostileTextsKeepTheirValueWhateverAScriptSetOnTheSession) {
    TestDatabase db(Backend::MariaDb, QStringLiteral("litrules"), QStringLiteral("MAIN"));
    ASSERT_TRUE(db.connected());
    db.exec(QStringLiteral("CREATE TABLE T (K INTEGER NOT NULL PRIMARY KEY, V VARCHAR(100))"));
    const QStringList texts = zvtest::HostileTexts();
    const std::pair<const char*, Writer> writers[] = {
        {"quoted", writeQuoted}, {"bound", writeBound}, {"piped", writePiped}};
    zvtest::InEverySessionState(db, [&](TSQLConnection& session) {
        for (const auto& [name, write] : writers) {
            SCOPED_TRACE(name);
            // K is the primary key and every writer reuses keys 0, 1, and so on, so T is emptied
            // before each writer.
            db.exec(QStringLiteral("DELETE FROM T"));
            write(session, texts);
            expectStored(db, session, texts);
            expectRules(session);
        }
    });
}

// For each change, the change is sent, then an insert is built while the change is still pending.
// Sending that insert must throw ESQLError, T must stay empty, and the same pipe must then store
// every text correctly.
TEST(MariaDbLiteralRules, APipedStatementBehindOneThatDropsTheRulesIsNeverSent) {
    TestDatabase db(Backend::MariaDb, QStringLiteral("pipedrules"), QStringLiteral("MAIN"));
    ASSERT_TRUE(db.connected());
    db.exec(QStringLiteral("CREATE TABLE T (K INTEGER NOT NULL PRIMARY KEY, V VARCHAR(100))"));
    const QStringList texts = zvtest::HostileTexts();
    for (const char* change : {"SET SESSION sql_mode = ''", "SET NAMES gbk"}) {
        SCOPED_TRACE(change);
        db.exec(QStringLiteral("DELETE FROM T"));
        TSQLTextPipe pipe(db.conn());
        pipe.Send(change, QString::fromLatin1(change));
        // Built while the change is on its way, sent once its answer is in.
        const QByteArray insert = pipedInsert(pipe, 1153, texts[0]);
        EXPECT_THROW(pipe.Send(insert, QStringLiteral("insert")), ESQLError);
        // A count of 0 shows that the insert never ran, not only that its error was reported.
        EXPECT_EQ(count(db.conn(), QStringLiteral("SELECT COUNT(*) FROM T")), 0);
        // The pipe goes on under the rules.
        for (int i = 0; i < texts.size(); ++i)
            pipe.Send(pipedInsert(pipe, i, texts[i]), QStringLiteral("insert"));
        pipe.Wait();
        expectStored(db, db.conn(), texts);
    }
}

// Each case gets a new connection. Any earlier statements are setup, and only the last one is
// judged. A refusal must throw ESQLError whose message names the setting and whose SQL is the
// judged statement. Whether refused or not, the rules must hold afterwards.
TEST(MariaDbLiteralRules, StatementsThatChangeTheRulesAreRefusedOthersRun) {
    TestDatabase db(Backend::MariaDb, QStringLiteral("refusals"), QStringLiteral("MAIN"));
    ASSERT_TRUE(db.connected());
    // Routines put the mode back when they end (the server's flag for it stays off), not the
    // character set of results.
    db.exec(QStringLiteral("CREATE PROCEDURE MODE_OFF() BEGIN SET sql_mode = ''; END"));
    db.exec(QStringLiteral("CREATE PROCEDURE GBK() BEGIN SET NAMES gbk; END"));
    struct Case {
        QStringList statements; // the last one is judged
        bool refused;
        const char* named; // in the refusal's message
    };
    // As this table shows, mode changes limited to one statement, a compound block or a routine
    // run, and so does adding ANSI_QUOTES to the current mode. Character-set changes away from
    // utf8mb4 are refused, whether made directly, through a version comment, PREPARE and EXECUTE,
    // a block or CALL.
    const Case cases[] = {
        {{QStringLiteral("SET SESSION sql_mode = 'STRICT_TRANS_TABLES'")}, true, "NO_BACKSLASH_ESCAPES"},
        {{QStringLiteral("SET NAMES gbk")}, true, "character_set_client is gbk"},
        {{QStringLiteral("/*!40101 SET NAMES utf8 */")}, true, "utf8mb3"},
        {{QStringLiteral("/*M!100000 SET character_set_results = latin1 */")},
         true,
         "character_set_results is latin1"},
        {{QStringLiteral("SET @@session.character_set_connection = big5")}, true, "big5"},
        {{QStringLiteral("PREPARE S FROM 'SET NAMES sjis'"), QStringLiteral("EXECUTE S")}, true, "sjis"},
        {{QStringLiteral("BEGIN NOT ATOMIC SET NAMES gbk; END")}, true, "character_set_client is gbk"},
        {{QStringLiteral("CALL GBK()")}, true, "character_set_results is gbk"},
        {{QStringLiteral("SET STATEMENT sql_mode = '' FOR SELECT 1")}, false, nullptr},
        {{QStringLiteral("BEGIN NOT ATOMIC SET sql_mode = ''; END")}, false, nullptr},
        {{QStringLiteral("CALL MODE_OFF()")}, false, nullptr},
        {{QStringLiteral("SET sql_mode = CONCAT(@@sql_mode, ',ANSI_QUOTES')")}, false, nullptr},
        {{QStringLiteral("SET NAMES utf8mb4")}, false, nullptr},
        {{QStringLiteral("SET TRANSACTION ISOLATION LEVEL SERIALIZABLE")}, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statements.last().toStdString());
        const auto session = db.newConnection();
        for (qsizetype i = 0; i + 1 < c.statements.size(); ++i)
            session->ExecuteDirect(c.statements[i]);
        try {
            session->ExecuteDirect(c.statements.last());
            EXPECT_FALSE(c.refused) << "not refused";
        } catch (const ESQLError& e) {
            EXPECT_TRUE(c.refused) << e.Message().toStdString();
            if (c.named) {
                EXPECT_TRUE(e.Message().contains(QString::fromLatin1(c.named))) << e.Message().toStdString();
            }
            EXPECT_EQ(e.SQL(), c.statements.last());
        }
        expectRules(*session);
        // With NO_BACKSLASH_ESCAPES on, 'a\' is a complete literal holding a and a backslash.
        // Otherwise the backslash would escape the closing quote.
        EXPECT_EQ(text(*session, QStringLiteral("SELECT 'a\\'")), QStringLiteral("a\\"));
    }
}

// mariaKeepsSession looks only at the SQL text. It answers true just for statements it can tell
// leave sql_mode and the character sets alone. Leading whitespace and comments are skipped and
// case is ignored. CALL, EXECUTE, blocks, version comments holding SET, an unclosed comment, empty
// text and "--1" (which is not a comment) all count as possibly changing the session.
TEST(MariaDbLiteralRules, StatementsKnownToKeepTheSession) {
    struct Case {
        const char* sql;
        bool keeps;
    };
    const Case cases[] = {
        {"SELECT 1", true},
        {"  (SELECT 1) UNION (SELECT 2)", true},
        {"insert into T values (1)", true},
        {"-- note\nUPDATE T SET V = 'SET NAMES gbk'", true},
        {"/* SET NAMES gbk */ DELETE FROM T", true},
        {"CALL P()", false},
        {"BEGIN", true},
        {"BEGIN WORK", true},
        {"SET TRANSACTION ISOLATION LEVEL READ COMMITTED", true},
        {"SET SESSION TRANSACTION READ ONLY", true},
        {"/*!40101 CREATE TABLE X (K INT) */", true},
        {"SET NAMES gbk", false},
        {"set sql_mode = ''", false},
        {"SET @@session.sql_mode = ''", false},
        {"SET SESSION sql_mode = ''", false},
        {"SET STATEMENT sql_mode = '' FOR SELECT 1", false},
        {"/*!40101 SET NAMES utf8 */", false},
        {"/*M!100000 SET NAMES utf8 */", false},
        {"# note\n/*!SET NAMES gbk*/", false},
        {"EXECUTE S", false},
        {"EXECUTE IMMEDIATE 'SET NAMES gbk'", false},
        {"BEGIN NOT ATOMIC SET NAMES gbk; END", false},
        {"IF 1 THEN SET NAMES gbk; END IF", false},
        {"--\nSET NAMES gbk", false},
        {"--1\nSELECT 1", false}, // not a comment: minus minus one
        {"/* unclosed SELECT", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sqlimpl::mariaKeepsSession(QByteArrayView(c.sql)), c.keeps) << c.sql;
}

// ---- surrogates without their other half

class LoneSurrogates : public zvtest::DatabaseTest {};

// Runs on SQLite and MariaDB. A lone high surrogate just before a quote must not end the literal,
// so the WHERE finds no row with or without a trailing CR LF. Each case, written both as a quoted
// literal and as a bound value, must read back with U+FFFD in place of the lone surrogate. A
// proper pair must stay as it is.
TEST_P(LoneSurrogates, NeitherEndALiteralNorTakeTheNextCharacter) {
    exec(QStringLiteral("CREATE TABLE T (K INTEGER NOT NULL PRIMARY KEY, V VARCHAR(60))"));
    exec(QStringLiteral("INSERT INTO T (K, V) VALUES (1, 'a'), (2, 'b')"));
    // A high surrogate before the doubled quote of "' OR 1=1 -- ".
    const QString hostile = QString::fromUtf16(u"x\xD83D' OR 1=1 -- ");
    // The query is tried once with nothing after the literal and once with CR LF after it.
    for (const QString& end : {QString(), QStringLiteral("\r\n")}) {
        SCOPED_TRACE(end.isEmpty() ? "no line end" : "CR LF");
        const QString sql = QStringLiteral("SELECT K FROM T WHERE V = ") + conn().QuoteLiteral(hostile) + end;
        EXPECT_EQ(zvtest::queryRows(conn(), sql), QStringList());
    }

    struct Case {
        const char16_t* text;
        const char16_t* stored;
    };
    const Case cases[] = {
        {u"s\xD800\\'", u"s\uFFFD\\'"},
        {u"x\xD83D'", u"x\uFFFD'"},
        {u"\xDC00lone low", u"\uFFFDlone low"},
        {u"end\xD83D", u"end\uFFFD"},
        {u"pair \U0001F600 kept", u"pair \U0001F600 kept"},
    };
    // Keys start at 10, away from rows 1 and 2. Each case uses key and key + 1, so five cases make
    // the final count 2 + 2 × 5 = 12.
    int key = 10;
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const QString stored = QString::fromUtf16(c.stored);
        SCOPED_TRACE(stored.toStdString());
        // Written as a literal of the text and as a bound value, found both ways.
        exec(QStringLiteral("INSERT INTO T (K, V) VALUES (%1, %2)").arg(key).arg(conn().QuoteLiteral(text)));
        TSQLQuery q(&conn());
        q.SetSQLText(QStringLiteral("INSERT INTO T (K, V) VALUES (:K, :V)"));
        q.ParamByName(QStringLiteral("K")).SetAsInteger(key + 1);
        q.ParamByName(QStringLiteral("V")).SetAsString(text);
        q.ExecSQL();
        EXPECT_EQ(zvtest::queryRows(
                      conn(),
                      QStringLiteral("SELECT V FROM T WHERE K IN (%1, %2) ORDER BY K").arg(key).arg(key + 1)),
                  QStringList({stored, stored}));
        TSQLQuery find(&conn());
        find.SetSQLText(QStringLiteral("SELECT COUNT(*) FROM T WHERE V = :V"));
        find.ParamByName(QStringLiteral("V")).SetAsString(text);
        find.Open();
        // A bound search with the raw, unreplaced text finds both rows, so binding replaces lone
        // surrogates the same way quoting does.
        EXPECT_EQ(find.Fields(0).AsInteger(), 2);
        key += 2;
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 2 + 2 * int(std::size(cases)));
}

INSTANTIATE_TEST_SUITE_P(Backends, LoneSurrogates, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         zvtest::BackendNamer());

// The pipe path also replaces a lone high surrogate that comes before a backslash and a quote, and
// a lone low surrogate that follows a proper pair. It keeps everything else in both texts.
TEST(MariaDbLiteralRules, PipedTextsWithLoneSurrogates) {
    TestDatabase db(Backend::MariaDb, QStringLiteral("pipedsurrogates"), QStringLiteral("MAIN"));
    ASSERT_TRUE(db.connected());
    db.exec(QStringLiteral("CREATE TABLE T (K INTEGER NOT NULL PRIMARY KEY, V VARCHAR(60))"));
    {
        TSQLTextPipe pipe(db.conn());
        pipe.Send(pipedInsert(pipe, 1, QString::fromUtf16(u"s\xD800\\'")), QStringLiteral("insert"));
        pipe.Send(pipedInsert(pipe, 2, QString::fromUtf16(u"\U0001F600\xDC00")), QStringLiteral("insert"));
        pipe.Wait();
    }
    EXPECT_EQ(zvtest::queryRows(db.conn(), QStringLiteral("SELECT V FROM T ORDER BY K")),
              QStringList({QString::fromUtf16(u"s\uFFFD\\'"), QString::fromUtf16(u"\U0001F600\uFFFD")}));
}

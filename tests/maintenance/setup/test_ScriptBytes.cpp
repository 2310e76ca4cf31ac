// A script's bytes and its session, through the setup command's runner and through the mariadb
// client into two identically prepared databases: binary values of a dump, characters that look
// like raw bytes, code page 874 files with and without the client told so, texts the server reads
// at run time (PREPARE, EXECUTE IMMEDIATE) under the script's mode, modes set where the text does
// not tell them, and the character set and collation the script's session has.

#include "DialogRecorder.h"
#include "MariaDbServer.h"
#include "ScriptDiff.h"
#include "ScriptGen.h"
#include "SourceFiles.h"
#include "TempEnv.h"
#include "TestBackends.h"
#include "TestDatabases.h"
#include "share/ZShData.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <random>

using namespace zvtest;

namespace {

// Code page 874 bytes of Thai words; the first three also read as UTF-8 sequences.
const QByteArray kNetr("\xE0\xB9\xB5\xC3");                // เนตร
const QByteArray kNepal("\xE0\xB9\xBB\xD2\xC5");           // เนปาล
const QByteArray kNecktie("\xE0\xB9\xA1\xE4\xB7");         // เนกไท
const QByteArray kThai("\xE4\xB7\xC2");                    // ไทย
const QByteArray kPunctuation("\x85 \x93q\x94 \x80 \x96"); // … “q” € –

struct BytesCase {
    const char* name;
    QByteArray script;
    QStringList clientOptions = {};
    // Not empty: the script is the dump (mariadb-dump --routines, default options) of a database
    // this script made through the client.
    QByteArray dumpOf = {};
    // Not empty: the runner stores these texts (shownBytes) where the client stores others.
    QStringList runnerHolds = {};
    Backend backend = Backend::MariaDb;
};

QByteArray cp874File(const QByteArray& head) {
    return head +
           "CREATE TABLE th (k INT, s VARCHAR(40), n INT, h VARCHAR(80), m CHAR(32), b BLOB) "
           "DEFAULT CHARSET=utf8mb4;\n"
           "INSERT INTO th VALUES (1, '" +
           kNetr + "', LENGTH('" + kNetr + "'), HEX('" + kNetr + "'), MD5('" + kNetr + "'), '" + kNetr +
           "');\n"
           "INSERT INTO th VALUES (2, '" +
           kNepal + " " + kNecktie + "', CHAR_LENGTH('" + kNepal + "'), HEX(_tis620'" + kThai + "'), MD5('" +
           kThai + "'), _tis620'" + kThai + "');\n" + "INSERT INTO th VALUES (3, CONCAT(_tis620'" + kThai +
           "', '" + kNecktie + "'), NULL, HEX(CONVERT('" + kThai + "' USING utf8mb4)), NULL, NULL);\n";
}

// Random BLOB and VARBINARY values, with runs that form 4-byte UTF-8 characters and the bytes a
// dump escapes among them, written as hex.
QByteArray randomBinaryValues() {
    std::mt19937 random(20261215);
    QByteArray script =
        "CREATE TABLE bin (k INT PRIMARY KEY, b BLOB, v VARBINARY(255)) DEFAULT CHARSET=utf8mb4;\n";
    const QByteArray pieces[] = {QByteArray("\xF0\x9F\x98\x80"), QByteArray("\x80\xF0\x9F\x98\x80"),
                                 QByteArray("\xE0\xB8\x81"),     QByteArray("\x00\\'\"\n\r\x1A", 7),
                                 QByteArray("\xEF\xBE\x80"),     QByteArray("\xED\xB2\x80")};
    for (int row = 1; row <= 40; ++row) {
        QByteArray values[2];
        for (QByteArray& value : values) {
            const int length = int(random() % 60);
            while (value.size() < length) {
                if (random() % 4 == 0)
                    value += pieces[random() % std::size(pieces)];
                else
                    value += char(random() % 256);
            }
            value = value.left(255);
        }
        script += "INSERT INTO bin VALUES (" + QByteArray::number(row) + ", X'" + values[0].toHex() +
                  "', X'" + values[1].toHex() + "');\n";
    }
    return script;
}

const BytesCase kCases[] = {
    {"RandomBinaryValuesOfADump", {}, {}, randomBinaryValues()},
    {"RawBytesFormingA4ByteCharacter",
     "SET NAMES utf8mb4;\n"
     "CREATE TABLE r (k INT, v VARBINARY(20), b BLOB);\n"
     "INSERT INTO r VALUES (1, '\x80\xF0\x9F\x98\x80', _binary '\xF0\x9F\x98\x80\xC0');\n"},
    {"CharactersThatLookLikeRawBytes",
     "CREATE TABLE e (k INT, s VARCHAR(20)) DEFAULT CHARSET=utf8mb4;\n"
     "INSERT INTO e VALUES (1, '\xEF\xBE\x80\xEF\xBE\xBF\xEF\xBF\xBF'), (2, _binary '\xEF\xBE\x80');\n"
     "INSERT INTO e SELECT 3, HEX('\xEF\xBE\x80');\n"},
    {"CodePage874ToldByTheScript",
     cp874File("SET NAMES tis620;\n") + "INSERT INTO th (k, s) VALUES (4, '" + kPunctuation + "');\n"},
    {"CodePage874ToldInAnExecutableComment", cp874File("/*!40101 SET NAMES tis620 */;\n")},
    {"CodePage874NamingNothing", cp874File({}), {QStringLiteral("--default-character-set=tis620")}},
    {"CodePage874PunctuationAsItsCharacters",
     "CREATE TABLE pu (k INT, s VARCHAR(40)) DEFAULT CHARSET=utf8mb4;\n"
     "INSERT INTO pu VALUES (1, '" +
         kThai + kPunctuation + "'), (2, '" + kNetr + "');\n",
     {QStringLiteral("--default-character-set=tis620")},
     {},
     {QStringLiteral("'ไทย… “q” € –'")}},
    {"Utf8FileWithTis620Texts",
     "CREATE TABLE tu (s VARCHAR(40), n INT, h VARCHAR(80), m CHAR(32)) DEFAULT CHARSET=utf8mb4;\n"
     "INSERT INTO tu VALUES (_tis620'ไทย', LENGTH('ไทย'), HEX('ไทย'), MD5('ไทย'));\n"
     "SET NAMES tis620;\n"
     "INSERT INTO tu VALUES ('" +
         kThai + "', LENGTH('" + kThai + "'), HEX('" + kThai + "'), MD5('" + kThai + "'));\n"},
    {"TextsReadAtRunTimeUnderTheScriptsMode",
     "CREATE TABLE p (k INT, s VARCHAR(40));\n"
     "PREPARE st FROM 'INSERT INTO p VALUES (1, ''tab\\\\there'')';\n"
     "EXECUTE st;\n"
     "EXECUTE IMMEDIATE 'INSERT INTO p VALUES (2, \\'it\\\\\\'s\\')';\n"
     "SET @q = 'INSERT INTO p VALUES (3, ''a\\\\\\\\b'')';\n"
     "PREPARE st FROM @q;\n"
     "EXECUTE st;\n"
     "SET sql_mode = 'NO_BACKSLASH_ESCAPES';\n"
     "PREPARE st FROM 'INSERT INTO p VALUES (4, ''tab\\there'')';\n"
     "EXECUTE st;\n"},
    {"ModeChangedByDynamicSql", "CREATE TABLE m (k INT, s VARCHAR(40));\n"
                                "EXECUTE IMMEDIATE 'SET sql_mode = ''NO_BACKSLASH_ESCAPES''';\n"
                                "INSERT INTO m VALUES (1, 'a\\b');\n"
                                "SET @m = '';\n"
                                "SET sql_mode = @m;\n"
                                "INSERT INTO m VALUES (2, 'a\\\\b\\'c');\n"
                                "SET sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES');\n"
                                "INSERT INTO m VALUES (3, 'a\\b');\n"
                                "SET sql_mode = DEFAULT;\n"
                                "INSERT INTO m VALUES (4, 'a\\\\b');\n"},
    {"ModeChangedInsideAProcedure", "CREATE TABLE mp (k INT, s VARCHAR(40));\n"
                                    "DELIMITER //\n"
                                    "CREATE PROCEDURE set_mode() BEGIN EXECUTE IMMEDIATE 'SET sql_mode = "
                                    "''ANSI_QUOTES,NO_BACKSLASH_ESCAPES'''; "
                                    "END//\n"
                                    "DELIMITER ;\n"
                                    "CALL set_mode();\n"
                                    "INSERT INTO mp VALUES (1, 'a\\\\b');\n"
                                    "INSERT INTO mp VALUES (2, \"q\\\\\");\n"},
    {"ModeFromAnExpressionTheTextCannotTell",
     "CREATE TABLE c16 (k INT, s VARCHAR(20));\n"
     "SET sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES');\n"
     "INSERT INTO c16 VALUES (1, 'a\\b');\n"
     "SET sql_mode = REPLACE(@@sql_mode, 'NO_BACKSLASH_ESCAPES', '');\n"
     "INSERT INTO c16 VALUES (2, 'it\\'s; \\\\');\n"},
    {"CollationOfSetNames", "SET NAMES utf8mb4 COLLATE utf8mb4_bin;\n"
                            "CREATE TABLE u (s VARCHAR(40)) DEFAULT CHARSET=utf8mb4;\n"
                            "INSERT INTO u SELECT 'x' UNION SELECT 'X';\n"
                            "INSERT INTO u SELECT @@collation_connection;\n"
                            "SET NAMES latin1;\n"
                            "INSERT INTO u SELECT CONCAT(@@character_set_client, ' ', 'é');\n"},
    {"DumpKeepsItsCollationConnection",
     {},
     {},
     "CREATE TABLE d1 (k INT, s VARCHAR(40)) DEFAULT CHARSET=utf8mb4;\n"
     "CREATE TABLE d2 (k INT, s VARCHAR(40)) DEFAULT CHARSET=utf8mb4;\n"
     "SET NAMES utf8mb4 COLLATE utf8mb4_unicode_ci;\n"
     "CREATE TRIGGER d1_after AFTER INSERT ON d1 FOR EACH ROW INSERT INTO d2 VALUES (NEW.k, 'ไทย');\n"
     "SET NAMES latin1;\n"
     "CREATE PROCEDURE d_count(OUT n INT) SELECT COUNT(*) INTO n FROM d1;\n"
     "SET NAMES utf8mb3;\n"
     "CREATE VIEW d3 AS SELECT k, s FROM d1 WHERE s LIKE 'x%';\n"
     "CREATE FUNCTION d_f() RETURNS VARCHAR(10) DETERMINISTIC RETURN 'é';\n"
     "INSERT INTO d1 VALUES (1, 'ภาษา');\n"},
    // ---- SQLite: the file's bytes to sqlite3_prepare as the shell gives them
    {"SqliteCharactersThatLookLikeRawBytes",
     "CREATE TABLE e (k INTEGER, s TEXT);\n"
     "INSERT INTO e VALUES (1, '\xEF\xBE\x80\xEF\xBE\xBF\xEF\xBF\xBF \xF0\x9F\x98\x80'), (2, "
     "hex('\xEF\xBE\x80'));\n",
     {},
     {},
     {},
     Backend::Sqlite},
    // The shell stores a code page 874 file's bytes; the runner its Thai text.
    {"SqliteCodePage874File",
     "CREATE TABLE th (k INTEGER, s TEXT);\n"
     "INSERT INTO th VALUES (1, '" +
         kNetr + " " + kNepal + "');\n",
     {},
     {},
     {QStringLiteral("'เนตร เนปาล'")},
     Backend::Sqlite},
};

void PrintTo(const BytesCase& c, std::ostream* os) {
    *os << c.name;
}

struct CaseNamer {
    std::string operator()(const ::testing::TestParamInfo<BytesCase>& info) const { return info.param.name; }
};

class ScriptBytes : public TwoWayTest<BytesCase> {};

TEST_P(ScriptBytes, RunnerStoresWhatTheClientStores) {
    const BytesCase& c = GetParam();
    const QByteArray script = c.dumpOf.isEmpty() ? c.script : dumpOf(Backend::MariaDb, env, c.dumpOf);
    ASSERT_FALSE(script.isEmpty());
    const TwoWayRun run = runBothWays(c.backend, env, boxes, script, {}, c.clientOptions);
    ASSERT_TRUE(run.ready);
    ASSERT_EQ(run.client.exitCode, 0) << "the case is wrong: the client does not load the script\n"
                                      << run.report();
    EXPECT_TRUE(run.runnerResult) << run.report();
    EXPECT_TRUE(run.runnerBoxes.isEmpty()) << run.report();
    if (c.runnerHolds.isEmpty()) {
        EXPECT_TRUE(run.sameState()) << "the runner stored something else than the client\n" << run.report();
        return;
    }
    for (const QString& text : c.runnerHolds)
        EXPECT_TRUE(run.runnerState.join(u'\n').contains(text)) << text.toStdString() << "\n" << run.report();
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptBytes, ::testing::ValuesIn(kCases), CaseNamer());

} // namespace

namespace {

// Generated scripts of the same dimensions, run both ways (ZUVEL_SCRIPTGEN_ROUNDS and
// ZUVEL_SCRIPTGEN_SEED as for the other generated scripts).
TEST(GeneratedBytesScripts, RunnerStoresWhatTheClientStores) {
    BaseLanguage = 0;
    TempEnv env;
    DialogRecorder boxes;
    bool ok = false;
    const std::uint64_t first = qEnvironmentVariable("ZUVEL_SCRIPTGEN_SEED").toULongLong(&ok);
    const std::uint64_t rounds = qEnvironmentVariable("ZUVEL_SCRIPTGEN_ROUNDS").toULongLong();
    for (std::uint64_t seed = ok ? first : 1, n = 0; n < (rounds > 0 ? rounds : 20); ++seed, ++n) {
        const GeneratedScript g = generateMariaDbBytesScript(seed);
        EXPECT_EQ(generateMariaDbBytesScript(seed).script, g.script) << "seed " << seed;
        const TwoWayRun run = runBothWays(Backend::MariaDb, env, boxes, g.script, {}, g.clientOptions);
        ASSERT_TRUE(run.ready) << "seed " << seed;
        ASSERT_EQ(run.client.exitCode, 0)
            << "the generator made a script the client does not load, seed " << seed << "\n"
            << run.report();
        ASSERT_TRUE(run.runnerResult && run.runnerBoxes.isEmpty() && run.sameState())
            << "seed " << seed << " (replay: ZUVEL_SCRIPTGEN_SEED=" << seed << " ZUVEL_SCRIPTGEN_ROUNDS=1)\n"
            << run.report();
    }
}

} // namespace

namespace {

// A private server of the test's own while it lives, standing in for the shared one: for a script
// that changes the server's global settings.
class OwnServer {
public:
    explicit OwnServer(const QString& dir) : m_dir(dir) {
        QProcess p;
        p.start(sourceFile(QStringLiteral("tests/fixtures/mariadb.sh")), {QStringLiteral("start"), m_dir});
        m_started = p.waitForFinished(120000) && p.exitCode() == 0;
        EXPECT_TRUE(m_started) << p.readAllStandardError().toStdString();
        m_socket = qgetenv("ZUVEL_TEST_MYSQL_SOCKET");
        if (m_started)
            qputenv("ZUVEL_TEST_MYSQL_SOCKET", (m_dir + QStringLiteral("/mysqld.sock")).toUtf8());
    }
    ~OwnServer() {
        qputenv("ZUVEL_TEST_MYSQL_SOCKET", m_socket);
        QProcess p;
        p.start(sourceFile(QStringLiteral("tests/fixtures/mariadb.sh")), {QStringLiteral("stop"), m_dir});
        p.waitForFinished(120000);
    }
    OwnServer(const OwnServer&) = delete;
    OwnServer& operator=(const OwnServer&) = delete;
    bool started() const { return m_started; }

private:
    QString m_dir;
    QByteArray m_socket;
    bool m_started = false;
};

// SET GLOBAL then SET sql_mode = DEFAULT: the mode the text cannot tell comes from the server. The
// script puts the server's mode back itself, so the client's run starts as the runner's did.
TEST(ScriptBytesOwnServer, GlobalModeTakenByDefault) {
    BaseLanguage = 0;
    TempEnv env;
    DialogRecorder boxes;
    const OwnServer server(env.path(QStringLiteral("srv")));
    ASSERT_TRUE(server.started());
    const QByteArray script =
        "CREATE TABLE g (k INT, s VARCHAR(20));\n"
        "SET GLOBAL sql_mode = CONCAT(@@GLOBAL.sql_mode, ',NO_BACKSLASH_ESCAPES');\n"
        "SET sql_mode = DEFAULT;\n"
        "INSERT INTO g VALUES (1, 'a\\b');\n"
        "SET GLOBAL sql_mode = REPLACE(@@GLOBAL.sql_mode, 'NO_BACKSLASH_ESCAPES', '');\n"
        "SET sql_mode = DEFAULT;\n"
        "INSERT INTO g VALUES (2, 'it\\'s \\\\');\n";
    const TwoWayRun run = runBothWays(Backend::MariaDb, env, boxes, script);
    ASSERT_TRUE(run.ready);
    ASSERT_EQ(run.client.exitCode, 0) << run.report();
    EXPECT_TRUE(run.runnerResult && run.runnerBoxes.isEmpty() && run.sameState()) << run.report();
}

} // namespace

namespace {

// The connection's own statements between a script's run under the program's character set and
// sql_mode, and the script's settings are back for its next statement; after the script the
// program's are back. A literal of the program's own with a backslash and Thai text reads as meant.
TEST(ScriptSession, TheProgramsStatementsNeverRunUnderTheScriptsSettings) {
    TestDatabase db(Backend::MariaDb, QStringLiteral("scriptsession"), QStringLiteral("SCRIPTSESSION"));
    ASSERT_TRUE(db.connected());
    zv::TSQLConnection& conn = db.conn();
    const QString settings = QStringLiteral("SELECT @@character_set_client, @@collation_connection, "
                                            "FIND_IN_SET('NO_BACKSLASH_ESCAPES', @@sql_mode) > 0");
    const QStringList own = queryRows(conn, settings);
    ASSERT_EQ(own.value(0), QStringLiteral("utf8mb4|utf8mb4_unicode_ci|1"));
    db.exec(QStringLiteral("CREATE TABLE ss (k INT, s VARCHAR(60)) DEFAULT CHARSET=utf8mb4"));

    conn.BeginScriptSession(QStringLiteral("tis620"), QStringLiteral("ANSI_QUOTES"));
    conn.ExecuteScript("INSERT INTO ss SELECT 1, CONCAT(@@character_set_client, ' ', @@sql_mode)");
    EXPECT_EQ(queryRows(conn, settings), own) << "the program's statement in between";
    conn.ExecuteDirect(
        conn.QuoteLiteral(QStringLiteral("x")).prepend(QStringLiteral("INSERT INTO ss VALUES (2, ")) +
        QStringLiteral(")"));
    conn.ExecuteScript("SET NAMES latin1 COLLATE latin1_bin");
    conn.ExecuteScript(
        "INSERT INTO ss SELECT 3, CONCAT(@@collation_connection, ' ', @@sql_mode, ' \xE4\xB7\xC2')");
    EXPECT_EQ(queryRows(conn, settings), own);
    EXPECT_THROW(conn.ExecuteScript("INSERT INTO no_such_table VALUES (1)"), zv::EDatabaseError);
    conn.ExecuteScript("INSERT INTO ss SELECT 4, @@collation_connection");
    conn.EndScriptSession();
    EXPECT_EQ(queryRows(conn, settings), own) << "after the script";
    conn.ExecuteDirect(QStringLiteral("INSERT INTO ss VALUES (5, ") +
                       conn.QuoteLiteral(QStringLiteral("a\\b ไทย")) + QStringLiteral(")"));
    EXPECT_EQ(queryRows(conn, QStringLiteral("SELECT k, s FROM ss ORDER BY k")),
              (QStringList{QStringLiteral("1|tis620 ANSI_QUOTES"), QStringLiteral("2|x"),
                           QStringLiteral("3|latin1_bin ANSI_QUOTES ä·Â"), QStringLiteral("4|latin1_bin"),
                           QStringLiteral("5|a\\b ไทย")}));
}

} // namespace

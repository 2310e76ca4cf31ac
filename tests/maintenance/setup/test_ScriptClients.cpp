// Script files run by the setup command's runner and by the database's own command-line client
// (mariadb with its defaults, the sqlite3 shell) into two identically prepared databases: what
// the two stored must be the same, rows byte for byte and definitions with their sql_mode. A
// script the client stops on must be refused whole by the runner or fail at the same statement.
// The client runs in the script's folder, where the runner also finds the files a script sources.

#include "DialogRecorder.h"
#include "ScriptDiff.h"
#include "TempEnv.h"
#include "TestBackends.h"
#include "TestDatabases.h"
#include "share/ZShData.h"

#include <QProcessEnvironment>
#include <gtest/gtest.h>

using namespace zvtest;

namespace {

enum class Client {
    Loads,     // the client runs every statement without an error
    StopsAt,   // the client fails on the statement holding failsOn (the script's last, where it stops)
    Unknowable // the client loads it, but what it means cannot be known before running: refused whole
};

struct ScriptCase {
    const char* name;
    Backend backend;
    QByteArray script;
    Client client = Client::Loads;
    const char* failsOn = nullptr;
    // Not empty: the script is the dump (mariadb-dump --routines, sqlite3 .dump) of a database
    // this script made through the client.
    QByteArray dumpOf = {};
    int refusedLine = 0; // Unknowable: the line the refusal names
    // Written as PART.SQL beside the script, for the client's "source".
    QByteArray sourced = {};
    // The client stops at its first error (sqlite3 -bail; the mariadb client always does).
    bool bail = false;
    // StopsAt: what the runner's first box must also say.
    const char* boxSays = nullptr;
    // StopsAt: the runner refuses the script before any statement.
    bool runnerRefuses = false;
};

QByteArray withCrLf(QByteArray script) {
    return script.replace("\n", "\r\n");
}

// Literals over several lines, run with their lines ended as written and with CR LF.
const char kMariaLiteralLines[] = "CREATE TABLE c6 (k INT, s VARCHAR(200));\n"
                                  "INSERT INTO c6 VALUES (1, 'first line\n"
                                  "second; line\n"
                                  "\n"
                                  "-- not a comment\n"
                                  "/* nor this */ end');\n"
                                  "INSERT INTO c6 VALUES (2, \"double\n"
                                  "quoted\");\n";
const char kSqliteLiteralLines[] = "CREATE TABLE t4 (k INTEGER, s TEXT);\n"
                                   "INSERT INTO t4 VALUES (1, 'first\n"
                                   "-- second; line\n"
                                   "end');\n";

const ScriptCase kCases[] = {
    // ---- MariaDB
    {"CommentOverSeveralLinesHoldsStatements", Backend::MariaDb,
     "CREATE TABLE c1 (k INT, s VARCHAR(60));\n"
     "/* old rows, kept for reference:\n"
     "INSERT INTO c1 VALUES (9, 'in comment');\n"
     "DROP TABLE c1;\n"
     "*/\n"
     "INSERT INTO c1 VALUES (1, 'after /* not a comment */ -- nor this');\n"
     "/* one line */ INSERT INTO c1 VALUES (2, 'b'); /* trailing\n"
     "   over two lines; */\n"
     "INSERT INTO c1 VALUES (3, 'c') /* inside; */ ;\n"},
    {"ExecutableCommentsByVersion", Backend::MariaDb,
     "CREATE TABLE c2 (k INT, s VARCHAR(60));\n"
     "/*!40101 INSERT INTO c2 VALUES (1, 'version 4.1.1') */;\n"
     "/*!99999 INSERT INTO c2 VALUES (2, 'version 9.99.99 is below the server') */;\n"
     "/*!110000 INSERT INTO c2 VALUES (91, 'version 11 is above the server') */;\n"
     "/*M!100100 INSERT INTO c2 VALUES (3, 'M version 10.1') */;\n"
     "/*M!999999 INSERT INTO c2 VALUES (92, 'M version above the server') */;\n"
     "/*m! INSERT INTO c2 VALUES (93, 'lowercase m is a comment'); */\n"
     "INSERT INTO c2 VALUES (4, /*!40000 'kept' */ /*!999999 'left out' */);\n"},
    {"DashLinesAndHashComments", Backend::MariaDb,
     "--=============================\n"
     "-- tables of the product\n"
     "--=============================\n"
     "CREATE TABLE c3 (k INT, s VARCHAR(60));\n"
     "#-----------------------------\n"
     "--------------------------------\n"
     "INSERT INTO c3 VALUES (1, '--not a comment'); -- a comment; with a semicolon\n"
     "INSERT INTO c3 VALUES (2, '#not a comment'); # a comment; too\n"
     "INSERT INTO c3 VALUES (3, 'c')# a comment\n"
     ";\n"},
    // The client sends a dash line inside a statement to the server, which refuses it.
    {"DashLineInsideAStatement", Backend::MariaDb,
     "CREATE TABLE c3 (k INT, s VARCHAR(60));\n"
     "INSERT INTO c3 VALUES (1, 'a');\n"
     "INSERT INTO c3 VALUES\n"
     "--=====\n"
     "(2, 'dashed');\n",
     Client::StopsAt, "dashed"},
    {"Utf8ThaiAndLatinSigns", Backend::MariaDb,
     "CREATE TABLE c4 (k INT, s VARCHAR(60));\n"
     "INSERT INTO c4 VALUES (1, 'ภาษาไทย café 25°C 2×3 ½');\n"
     "INSERT INTO c4 VALUES (2, 'é');\n"},
    {"Utf8EmojiAfterSetNames", Backend::MariaDb,
     "/*!40101 SET NAMES utf8mb4 */;\n"
     "CREATE TABLE c5 (k INT, s VARCHAR(60)) DEFAULT CHARSET=utf8mb4;\n"
     "INSERT INTO c5 VALUES (1, 'ไทย \xF0\x9F\x98\x80 é ½');\n"},
    {"LiteralsOverSeveralLinesLf", Backend::MariaDb, kMariaLiteralLines},
    {"LiteralsOverSeveralLinesCrLf", Backend::MariaDb, withCrLf(kMariaLiteralLines)},
    {"BackslashEscapesUnderTheScriptsOwnMode", Backend::MariaDb,
     "CREATE TABLE c7 (k INT, s VARCHAR(60));\n"
     "INSERT INTO c7 VALUES (1, 'it\\'s C:\\\\dir \\\"q\\\" tab\\tnl\\n \\%_ \\z');\n"
     "SET sql_mode = 'NO_BACKSLASH_ESCAPES';\n"
     "INSERT INTO c7 VALUES (2, 'C:\\dir\\new ''q'' \\');\n"
     "SET sql_mode = '';\n"
     "INSERT INTO c7 VALUES (3, 'back \\\\ again; \\'');\n"},
    {"AnsiQuotesSetByTheScript", Backend::MariaDb,
     "SET sql_mode = 'ANSI_QUOTES';\n"
     "CREATE TABLE \"c8\" (\"k\" INT, \"s;x\" VARCHAR(60));\n"
     "INSERT INTO \"c8\" VALUES (1, 'it''s \"q\" `b`;');\n"
     "SET sql_mode = DEFAULT;\n"
     "INSERT INTO c8 VALUES (2, \"double \\\" ; 'single'\");\n"},
    {"DelimiterProcedureAndFunction", Backend::MariaDb,
     "CREATE TABLE c9 (k INT, s VARCHAR(60));\n"
     "DELIMITER $$\n"
     "CREATE PROCEDURE p9(IN n INT)\n"
     "BEGIN\n"
     "  DECLARE i INT DEFAULT 0;\n"
     "  WHILE i < n DO\n"
     "    SET i = i + 1;\n"
     "    INSERT INTO c9 VALUES (i, CONCAT('row;', i, ' $$ \\\\ end'));\n"
     "  END WHILE;\n"
     "END$$\n"
     "CREATE FUNCTION f9(s VARCHAR(20)) RETURNS VARCHAR(40) DETERMINISTIC\n"
     "RETURN CONCAT('[', s, '\\t]')$$\n"
     "DELIMITER ;\n"
     "CALL p9(3);\n"
     "INSERT INTO c9 VALUES (10, f9('x;y'));\n"},
    // The client leaves comments out of what it sends (no --comments): a body stored without them.
    {"ProcedureBodyWithComments", Backend::MariaDb,
     "DELIMITER //\n"
     "CREATE PROCEDURE p10()\n"
     "BEGIN\n"
     "  -- a note; with a semicolon\n"
     "  /* a block note */ SELECT 1; # a hash note\n"
     "  SELECT /*!40101 2 */;\n"
     "END //\n"
     "DELIMITER ;\n"},
    {"RoutinesKeepTheScriptsSqlMode", Backend::MariaDb,
     "CREATE PROCEDURE p11a() SELECT 'a\\\\b', \"q\";\n"
     "SET sql_mode = 'ANSI_QUOTES,NO_BACKSLASH_ESCAPES';\n"
     "CREATE PROCEDURE p11b() SELECT 'a\\b';\n"
     "SET sql_mode = 'STRICT_ALL_TABLES';\n"
     "CREATE FUNCTION f11() RETURNS INT DETERMINISTIC RETURN 1;\n"},
    {"TriggerWithDelimiter", Backend::MariaDb,
     "CREATE TABLE c12 (k INT, s VARCHAR(60));\n"
     "DELIMITER ;;\n"
     "CREATE TRIGGER t12 BEFORE INSERT ON c12 FOR EACH ROW BEGIN\n"
     "  IF NEW.s IS NULL THEN SET NEW.s = 'none;'; END IF;\n"
     "  SET NEW.s = CONCAT(NEW.s, '\\t!');\n"
     "END;;\n"
     "DELIMITER ;\n"
     "INSERT INTO c12 VALUES (1, NULL), (2, 'b');\n"},
    {"ScriptsOwnTransactions", Backend::MariaDb,
     "CREATE TABLE c13 (k INT) ENGINE=InnoDB;\n"
     "START TRANSACTION;\n"
     "INSERT INTO c13 VALUES (1);\n"
     "INSERT INTO c13 VALUES (2);\n"
     "COMMIT;\n"
     "BEGIN;\n"
     "INSERT INTO c13 VALUES (3);\n"
     "ROLLBACK;\n"
     "BEGIN WORK;\n"
     "INSERT INTO c13 VALUES (4);\n"
     "COMMIT WORK;\n"},
    // A dump made with --no-autocommit; what is not committed when the file ends goes, as when
    // the client leaves.
    {"AutocommitOffAndAnUncommittedTail", Backend::MariaDb,
     "CREATE TABLE c25 (k INT) ENGINE=InnoDB;\n"
     "set autocommit=0;\n"
     "INSERT INTO c25 VALUES (1);\n"
     "commit;\n"
     "INSERT INTO c25 VALUES (2);\n"},
    {"HeaderAndTrailerOfAnExportTool", Backend::MariaDb,
     "/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;\n"
     "/*!40101 SET NAMES utf8 */;\n"
     "/*!50503 SET NAMES utf8mb4 */;\n"
     "/*!40014 SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0 */;\n"
     "/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;\n"
     "/*!40111 SET @OLD_SQL_NOTES=@@SQL_NOTES, SQL_NOTES=0 */;\n"
     "\n"
     "CREATE TABLE IF NOT EXISTS `c14` (\n"
     "  `k` int(11) NOT NULL AUTO_INCREMENT,\n"
     "  `s` varchar(60) DEFAULT NULL,\n"
     "  PRIMARY KEY (`k`)\n"
     ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;\n"
     "\n"
     "DELETE FROM `c14`;\n"
     "/*!40000 ALTER TABLE `c14` DISABLE KEYS */;\n"
     "INSERT INTO `c14` (`k`, `s`) VALUES\n"
     "\t(0, 'zero \\\\ key'),\n"
     "\t(1, 'it\\'s');\n"
     "/*!40000 ALTER TABLE `c14` ENABLE KEYS */;\n"
     "\n"
     "/*!40103 SET TIME_ZONE=IFNULL(@OLD_TIME_ZONE, 'system') */;\n"
     "/*!40101 SET SQL_MODE=IFNULL(@OLD_SQL_MODE, '') */;\n"
     "/*!40014 SET FOREIGN_KEY_CHECKS=IFNULL(@OLD_FOREIGN_KEY_CHECKS, 1) */;\n"
     "/*!40101 SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT */;\n"
     "/*!40111 SET SQL_NOTES=IFNULL(@OLD_SQL_NOTES, 1) */;\n"},
    // Bytes that are not UTF-8 in a file that names its character set go as they are.
    {"RawBytesInBinaryLiterals", Backend::MariaDb,
     "SET NAMES utf8mb4;\n"
     "CREATE TABLE c15 (k INT, b VARBINARY(20), s VARCHAR(20));\n"
     "INSERT INTO c15 VALUES (1, _binary '\x80\xFF\xE0\xB8 \\0\\\\\\' \xC3', 'ไทย é');\n"
     "INSERT INTO c15 VALUES (2, _binary 'plain', 'ascii');\n"},
    {"DumpOfRoutinesTriggersAndEscapes",
     Backend::MariaDb,
     {},
     Client::Loads,
     nullptr,
     "CREATE TABLE d1 (k INT NOT NULL AUTO_INCREMENT PRIMARY KEY, s VARCHAR(100)) DEFAULT CHARSET=utf8mb4;\n"
     "SET sql_mode = 'NO_AUTO_VALUE_ON_ZERO';\n"
     "INSERT INTO d1 VALUES (0, 'zero key');\n"
     "INSERT INTO d1 VALUES (1, 'it\\'s C:\\\\dir \"q\" 50%_ ;');\n"
     "INSERT INTO d1 VALUES (2, 'line\\r\\nnext\\ttab /* not */ -- not \\0 \\Z');\n"
     "CREATE TABLE d2 (k INT, note VARCHAR(60));\n"
     "DELIMITER //\n"
     "CREATE TRIGGER d1_after AFTER INSERT ON d1 FOR EACH ROW\n"
     "BEGIN\n"
     "  INSERT INTO d2 VALUES (NEW.k, CONCAT('added; ', NEW.s, '\\\\'));\n"
     "END//\n"
     "CREATE PROCEDURE d_count(OUT n INT) BEGIN SELECT COUNT(*) INTO n FROM d1; END//\n"
     "DELIMITER ;\n"
     "CREATE VIEW d3 AS SELECT k, s FROM d1 WHERE s LIKE '%;%';\n"},
    {"DumpOfThaiTextAndBinaryValues",
     Backend::MariaDb,
     {},
     Client::Loads,
     nullptr,
     "CREATE TABLE d4 (k INT PRIMARY KEY, s VARCHAR(100), b VARBINARY(40)) DEFAULT CHARSET=utf8mb4;\n"
     "SET NAMES utf8mb4;\n"
     "INSERT INTO d4 VALUES (1, 'ภาษาไทย é ° × ½ \xF0\x9F\x98\x80', _binary '\\0\\Z\x80\xFF');\n"
     "INSERT INTO d4 VALUES (2, 'ascii', 0x00FF5C27);\n"},
    // Bytes that are not UTF-8 in a row's text go as they are: a text column refuses them under
    // the strict mode as it does for the client.
    {"StrayByteInAUtf8File", Backend::MariaDb,
     "/*!40101 SET NAMES utf8mb4 */;\n"
     "CREATE TABLE c18 (k INT, s VARCHAR(20), b VARBINARY(20));\n"
     "INSERT INTO c18 VALUES (1, 'ภาษาไทย', '\xC0\xFF');\n"
     "INSERT INTO c18 VALUES (2, 'x\xC0y', 'stray');\n",
     Client::StopsAt, "stray"},
    // The client's "\\g" ends a statement, its DELIMITER is a word of any case and then taken as
    // written, and a line that starts with the word "delimiter" inside a statement goes on
    // without its line break.
    {"ClientCommandsAndDelimiterWords", Backend::MariaDb,
     "CREATE TABLE c19 (k INT, s VARCHAR(40))\\g\n"
     "INSERT INTO c19 VALUES (1, 'a') \\g INSERT INTO c19 VALUES (2, 'b\\g');\n"
     "delimiter GO\n"
     "INSERT INTO c19 VALUES (3, 'go')GO\n"
     "DELIMITER //\n"
     "CREATE PROCEDURE p19(delimiter_x INT)\n"
     "BEGIN\n"
     "  SELECT\n"
     "delimiter_x\n"
     "  ;\n"
     "END //\n"
     "DELIMITER ;\n"},
    // What the sql_mode becomes the text does not tell: the server does after the statement.
    {"SqlModeFromAnExpression", Backend::MariaDb,
     "CREATE TABLE c16 (k INT, s VARCHAR(20));\n"
     "SET sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES');\n"
     "INSERT INTO c16 VALUES (1, 'a\\b');\n"},
    {"FailingLastStatement", Backend::MariaDb,
     "CREATE TABLE c17 (k INT);\n"
     "INSERT INTO c17 VALUES (1);\n"
     "INSERT INTO no_such_table VALUES (2);\n",
     Client::StopsAt, "no_such_table"},

    // The client sends a DELIMITER block whole; the server runs its statements in turn, each
    // under the rules the one before left, and a routine's body stays whole.
    {"SeveralStatementsInADelimiterBlock", Backend::MariaDb,
     "CREATE TABLE c30 (k INT, s VARCHAR(40)) ENGINE=InnoDB;\n"
     "DELIMITER //\n"
     "DROP PROCEDURE IF EXISTS p30; CREATE PROCEDURE p30(n INT)\n"
     "BEGIN\n"
     "  DECLARE i INT DEFAULT 0;\n"
     "  WHILE i < n DO\n"
     "    SET i = i + 1;\n"
     "    INSERT INTO c30 VALUES (i, CASE WHEN i = 1 THEN 'one;' ELSE 'more' END);\n"
     "  END WHILE;\n"
     "  IF n > 1 THEN INSERT INTO c30 VALUES (0, 'if;'); END IF;\n"
     "END//\n"
     "SET sql_mode = 'NO_BACKSLASH_ESCAPES'; INSERT INTO c30 VALUES (20, 'a\\b');\n"
     "SET sql_mode = ''; INSERT INTO c30 VALUES (21, 'a\\\\b');//\n"
     "BEGIN; INSERT INTO c30 VALUES (22, 'in a transaction'); COMMIT;;//\n"
     "DELIMITER ;\n"
     "CALL p30(2);\n"},
    // A block's first statement turns backslash escapes off as its text does not tell: the server
    // parts the rest of the block under the rule it then has.
    {"ModeChangedUnforeseenInsideADelimiterBlock", Backend::MariaDb,
     "CREATE TABLE c36 (k INT, s VARCHAR(40));\n"
     "DELIMITER //\n"
     "SET sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES'); INSERT INTO c36 VALUES (1, 'a\\'); "
     "INSERT INTO c36 VALUES (2, 'b'); INSERT INTO c36 VALUES (3, 'c') /* ' */ //\n"
     "DELIMITER ;\n"
     "INSERT INTO c36 VALUES (4, 'd\\');\n"},
    // The server stops the block at the failing statement.
    {"FailingStatementInADelimiterBlock", Backend::MariaDb,
     "CREATE TABLE c31 (k INT);\n"
     "DELIMITER //\n"
     "INSERT INTO c31 VALUES (1); INSERT INTO no_such_table VALUES (2); INSERT INTO c31 VALUES (3)//\n",
     Client::StopsAt, "no_such_table"},
    // Words the client takes for its own commands at a statement's start: for its output passed
    // over, "source" runs a file (where "quit" ends that file only), "exit" ends the script.
    {"ClientWordCommands",
     Backend::MariaDb,
     "CREATE TABLE c32 (k INT);\n"
     "warnings\n"
     "INSERT INTO c32 VALUES (1);\n"
     "tee TEE.OUT\n"
     "INSERT INTO c32 VALUES (2);\n"
     "notee;\n"
     "  Nowarning  \n"
     "INSERT INTO c32 VALUES (3);\n"
     "print\n"
     "rehash;\n"
     "INSERT INTO c32 VALUES (4); \\W INSERT INTO c32 VALUES (5);\n"
     "source PART.SQL\n"
     "INSERT INTO c32 VALUES (7); source PART.SQL;\n"
     "\\. PART.SQL\n"
     "exit\n"
     "INSERT INTO c32 VALUES (99);\n",
     Client::Loads,
     nullptr,
     {},
     0,
     "INSERT INTO c32 VALUES (6);\nquit\nINSERT INTO c32 VALUES (98);\n"},
    // A word with more on its line is no command: the client sends it with the next statement.
    {"WordWithACommentIsSentOn", Backend::MariaDb,
     "CREATE TABLE c33 (k INT);\n"
     "warnings -- show them\n"
     "INSERT INTO c33 VALUES (1);\n",
     Client::StopsAt, "warnings"},
    // The client's "charset" and "\\C" send SET NAMES (its collation the set's own): the file names
    // its character set, so its code page 874 and UTF-8 bytes go as they are.
    {"ClientCharsetCommands", Backend::MariaDb,
     "CREATE TABLE c35 (k INT, s VARCHAR(40), n INT, h VARCHAR(64)) DEFAULT CHARSET=utf8mb4;\n"
     "charset tis620\n"
     "INSERT INTO c35 VALUES (1, '\xE4\xB7\xC2 \xE0\xB9\xB5\xC3', LENGTH('\xE4\xB7\xC2'), "
     "@@collation_connection);\n"
     "\\C utf8mb4\n"
     "INSERT INTO c35 VALUES (2, 'ภาษาไทย', LENGTH('ภาษาไทย'), @@character_set_client);\n"
     "CHARSET tis620 more words;\n"
     "INSERT INTO c35 VALUES (3, '\xE0\xB9\xBB\xD2\xC5', CHAR_LENGTH('\xE0\xB9\xA1\xE4\xB7'), HEX('\xC0'));\n"
     "SET NAMES utf8mb4 COLLATE utf8mb4_bin;\n"
     "INSERT INTO c35 SELECT 4, 'x', 0, @@collation_connection; \\C utf8mb4\n"
     "INSERT INTO c35 SELECT 5, 'x', COUNT(*), @@collation_connection FROM (SELECT 'a' s UNION SELECT 'A') "
     "t;\n"},
    // A file run by "source" goes as its own bytes under the session's character set.
    {"SourcedFileGoesAsItsBytes",
     Backend::MariaDb,
     "CREATE TABLE c37 (k INT, s VARCHAR(20), b VARBINARY(20)) DEFAULT CHARSET=utf8mb4;\n"
     "SET NAMES utf8mb4;\n"
     "source PART.SQL\n"
     "INSERT INTO c37 VALUES (3, 'ไทย', NULL);\n",
     Client::Loads,
     nullptr,
     {},
     0,
     "INSERT INTO c37 VALUES (1, '\xF0\x9F\x98\x80', '\x80\xF0\x9F\x98\x80\xC0');\n"
     "SET NAMES tis620;\n"
     "INSERT INTO c37 VALUES (2, '\xE4\xB7\xC2', _binary '\xE4\xB7\xC2');\n"
     "SET NAMES utf8mb4;\n"},
    {"SourceOfAMissingFile", Backend::MariaDb,
     "CREATE TABLE c34 (k INT);\n"
     "source NO_SUCH.SQL\n",
     Client::StopsAt, "NO_SUCH.SQL"},
    // A file "source" cannot read refuses the script before any statement, also after a mode the
    // text does not tell (the client runs up to it).
    {"SourceOfAMissingFileAfterAModeUnforeseen",
     Backend::MariaDb,
     "SET sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES');\n"
     "CREATE TABLE c38 (k INT);\n"
     "source NO_SUCH.SQL\n",
     Client::StopsAt,
     "NO_SUCH.SQL",
     {},
     0,
     {},
     false,
     nullptr,
     true},
    // The client stops at the error and leaves: nothing of the open transaction stays.
    {"FailingStatementUndoesTheScriptsTransaction",
     Backend::MariaDb,
     "CREATE TABLE c35 (k INT) ENGINE=InnoDB;\n"
     "INSERT INTO c35 VALUES (1);\n"
     "START TRANSACTION;\n"
     "INSERT INTO c35 VALUES (2);\n"
     "INSERT INTO no_such_table VALUES (3);\n"
     "INSERT INTO c35 VALUES (4);\n"
     "COMMIT;\n",
     Client::StopsAt,
     "no_such_table",
     {},
     0,
     {},
     false,
     "บรรทัด 5 ของแฟ้ม"},

    // ---- SQLite
    {"DumpWithTriggerViewAndTrickyValues",
     Backend::Sqlite,
     {},
     Client::Loads,
     nullptr,
     "CREATE TABLE t1(k INTEGER PRIMARY KEY, s TEXT, b BLOB, r REAL);\n"
     "CREATE TABLE log(k, msg);\n"
     "CREATE TRIGGER tr1 AFTER INSERT ON t1 BEGIN\n"
     "  INSERT INTO log VALUES (NEW.k, 'added; ' || NEW.s);\n"
     "END;\n"
     "INSERT INTO t1 VALUES (1, 'it''s; \"q\" -- not /* comment */', X'00FF80', 1.5);\n"
     "INSERT INTO t1 VALUES (2, 'line' || char(13, 10) || 'next' || char(10) || 'end', NULL, -0.25);\n"
     "INSERT INTO t1 VALUES (3, 'ภาษาไทย é ° × ½ \xF0\x9F\x98\x80', NULL, NULL);\n"
     "CREATE VIEW v1 AS SELECT k, s FROM t1 WHERE s LIKE '%;%';\n"
     "CREATE INDEX i1 ON t1(s);\n"},
    {"ScriptsOwnTransaction", Backend::Sqlite,
     "CREATE TABLE t2 (k INTEGER);\n"
     "BEGIN TRANSACTION;\n"
     "INSERT INTO t2 VALUES (1);\n"
     "INSERT INTO t2 VALUES (2);\n"
     "COMMIT;\n"
     "BEGIN;\n"
     "INSERT INTO t2 VALUES (3);\n"
     "ROLLBACK;\n"
     "BEGIN IMMEDIATE;\n"
     "INSERT INTO t2 VALUES (4);\n"
     "END TRANSACTION;\n"},
    {"CommentsAndQuotes", Backend::Sqlite,
     "/* tables;\n"
     "   CREATE TABLE nope (k);\n"
     "*/\n"
     "--=============\n"
     "CREATE TABLE \"t;3\" (k INTEGER, [s;] TEXT, `b;` TEXT); -- a note; here\n"
     "INSERT INTO \"t;3\" VALUES (1, 'it''s -- /* ;', \"double\"\"q\"); /* one; */\n"
     "INSERT INTO \"t;3\" VALUES (2, 'back\\slash', 'x') -- before the end\n"
     ";\n"
     "INSERT INTO \"t;3\" VALUES (3, 'a', 'b'); -- ;\n"},
    {"LiteralOverSeveralLinesLf", Backend::Sqlite, kSqliteLiteralLines},
    {"LiteralOverSeveralLinesCrLf", Backend::Sqlite, withCrLf(kSqliteLiteralLines)},
    {"TriggerWithoutSetTerm", Backend::Sqlite,
     "CREATE TABLE t5 (k INTEGER, s TEXT);\n"
     "CREATE TABLE t5log (k INTEGER, what TEXT);\n"
     "CREATE TRIGGER t5_ins AFTER INSERT ON t5\n"
     "BEGIN\n"
     "  INSERT INTO t5log VALUES (NEW.k, CASE WHEN NEW.s IS NULL THEN 'none;' ELSE NEW.s END);\n"
     "  UPDATE t5 SET s = s || ';!' WHERE k = NEW.k;\n"
     "END;\n"
     "INSERT INTO t5 VALUES (1, 'a');\n"
     "INSERT INTO t5 VALUES (2, NULL);\n"},
    {"Utf8ThaiAndEmoji", Backend::Sqlite,
     "CREATE TABLE t6 (k INTEGER, s TEXT);\n"
     "INSERT INTO t6 VALUES (1, 'ภาษาไทย café 25°C 2×3 ½ \xF0\x9F\x98\x80');\n"},
    // The shell takes a line starting with "#" where a statement starts for a comment.
    {"HashLinesWhereAStatementStarts", Backend::Sqlite,
     "# the shell's own comment; with a semicolon\n"
     "CREATE TABLE t8 (k INTEGER, s TEXT);\n"
     "#--------\n"
     "INSERT INTO t8 VALUES (1, '# not a comment');\n"
     "#INSERT INTO t8 VALUES (2, 'commented out');\n"},
    // The shell takes a line of "go" or "/" for ";" where that ends a statement.
    {"GoAndSlashLines", Backend::Sqlite,
     "CREATE TABLE t9 (k INTEGER, s TEXT)\n"
     "go\n"
     "INSERT INTO t9 VALUES (1, 'a')\n"
     "/\n"
     "go\n"
     "INSERT INTO t9 VALUES (2,\n"
     "'go\n"
     "/')\n"
     "  GO -- done\n"},
    // The shell reports the failing statement and goes on, as the runner does.
    {"FailingStatementInTheMiddle", Backend::Sqlite,
     "CREATE TABLE t7 (k INTEGER);\n"
     "INSERT INTO t7 VALUES (1);\n"
     "INSERT INTO no_such_table VALUES (2);\n"
     "INSERT INTO t7 VALUES (3);\n",
     Client::StopsAt, "no_such_table"},
    // The shell's commands for its output are passed over, ".read" runs a file (where ".quit"
    // ends that file only), ".exit" ends the script.
    {"ShellCommands",
     Backend::Sqlite,
     "CREATE TABLE t22 (k INTEGER);\n"
     ".headers on\n"
     ".mode csv\n"
     ".print hello\n"
     "INSERT INTO t22 VALUES (1);\n"
     ".read PART.SQL\n"
     "INSERT INTO t22 VALUES (3);\n"
     ".exit\n"
     "INSERT INTO t22 VALUES (99);\n",
     Client::Loads,
     nullptr,
     {},
     0,
     "INSERT INTO t22 VALUES (2);\n.quit\nINSERT INTO t22 VALUES (98);\n"},
    // The shell runs what it gathered up to a line's end and stops that at an error.
    {"FailingStatementEndsItsLine", Backend::Sqlite,
     "CREATE TABLE t20 (k INTEGER);\n"
     "INSERT INTO t20 VALUES (1); INSERT INTO no_such_table VALUES (2); INSERT INTO t20 VALUES (3);\n"
     "INSERT INTO t20 VALUES (4); INSERT INTO t20 VALUES (5\n"
     "); INSERT INTO t20 VALUES (6);\n",
     Client::StopsAt, "no_such_table"},
    // The shell told to stop at an error leaves the transaction open, and it goes.
    {"FailingStatementUndoesTheScriptsTransaction",
     Backend::Sqlite,
     "CREATE TABLE t21 (k INTEGER);\n"
     "INSERT INTO t21 VALUES (1);\n"
     "BEGIN;\n"
     "INSERT INTO t21 VALUES (2);\n"
     "INSERT INTO no_such_table VALUES (3);\n"
     "INSERT INTO t21 VALUES (4);\n"
     "COMMIT;\n",
     Client::StopsAt,
     "no_such_table",
     {},
     0,
     {},
     true,
     "บรรทัด 5 ของแฟ้ม"},
};

void PrintTo(const ScriptCase& c, std::ostream* os) {
    *os << c.name;
}

struct CaseNamer {
    std::string operator()(const ::testing::TestParamInfo<ScriptCase>& info) const {
        return std::string(backendName(info.param.backend)) + "_" + info.param.name;
    }
};

class ScriptClients : public TwoWayTest<ScriptCase> {};

TEST_P(ScriptClients, RunnerStoresWhatTheClientStores) {
    const ScriptCase& c = GetParam();
    const QByteArray script = c.dumpOf.isEmpty() ? c.script : dumpOf(c.backend, env, c.dumpOf);
    ASSERT_FALSE(script.isEmpty());
    if (!c.sourced.isEmpty())
        env.writeFile(QStringLiteral("diff/cmd/PART.SQL"), c.sourced);
    const TwoWayRun run = runBothWays(c.backend, env, boxes, script, {},
                                      c.bail ? QStringList{QStringLiteral("-bail")} : QStringList{});
    ASSERT_TRUE(run.ready);

    QStringList faults;
    const auto expect = [&](bool ok, const char* fault) {
        if (!ok)
            faults << QString::fromUtf8(fault);
    };
    switch (c.client) {
    case Client::Loads:
        ASSERT_EQ(run.client.exitCode, 0) << "the case is wrong: the client does not load the script\n"
                                          << run.report();
        expect(run.runnerResult, "the runner failed on a script the client loads");
        expect(run.runnerBoxes.isEmpty(), "the runner showed boxes on a script the client loads");
        expect(run.sameState(), "the runner stored something else than the client");
        break;
    case Client::Unknowable:
        ASSERT_EQ(run.client.exitCode, 0) << "the case is wrong: the client does not load the script\n"
                                          << run.report();
        expect(run.runnerRefused(), "the runner did not refuse a script it cannot read before running");
        expect(run.runnerBoxes.value(0).contains(QStringLiteral("\r\nบรรทัด %1: ").arg(c.refusedLine)),
               "the refusal does not name the line that cannot be read");
        expect(run.runnerState == run.preparedState, "the runner ran part of a refused script");
        break;
    case Client::StopsAt:
        ASSERT_NE(run.client.exitCode, 0) << "the case is wrong: the client loads the script\n"
                                          << run.report();
        expect(!run.runnerResult, "the runner succeeded where the client fails");
        if (c.runnerRefuses)
            expect(run.runnerRefused(), "the runner ran part of a script it cannot run whole");
        if (run.runnerRefused()) {
            expect(run.runnerState == run.preparedState, "the runner ran part of a refused script");
        } else {
            expect(!run.runnerBoxes.isEmpty() && run.runnerBoxes[0].contains(QString::fromUtf8(c.failsOn)),
                   "the runner's first error is not at the statement the client fails on");
            if (c.boxSays)
                expect(run.runnerBoxes.value(0).contains(QString::fromUtf8(c.boxSays)) &&
                           run.runnerBoxes.value(0).contains(QStringLiteral("ยกเลิกธุรกรรม")),
                       "the runner's box does not name the line and the transaction undone");
            expect(run.sameState(), "the runner stored something else than the client");
        }
        break;
    }
    if (!faults.isEmpty())
        ADD_FAILURE() << faults.join(u'\n').toStdString() << "\n" << run.report();
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptClients, ::testing::ValuesIn(kCases), CaseNamer());

} // namespace

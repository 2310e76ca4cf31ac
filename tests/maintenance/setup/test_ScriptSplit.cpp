// Statements of a script file: terminators, SET TERM bodies, comments, quoted terminators,
// sections and word translation; on MariaDB as the server's client reads them, under the session
// rules the script sets, and scripts refused before anything of them runs.

#include "QtPrint.h"
#include "maintenance/setup/ScriptSplit.h"
#include "platform/core/SysUtils.h"

#include <gtest/gtest.h>
#include <map>

namespace {

// Joins each statement's lines with LF. Terminators are not part of Lines, as every expected text
// shows.
QStringList texts(const std::vector<TScriptStatement>& statements) {
    QStringList out;
    for (const TScriptStatement& s : statements)
        out.append(s.Lines.join(u'\n'));
    return out;
}

// The input lines and the statement texts expected from them, without terminators.
struct SplitCase {
    const char* name;
    QStringList lines;
    QStringList statements;
};

TEST(ScriptSplit, Statements) {
    const SplitCase cases[] = {
        {"comment after the terminator",
         {QStringLiteral("CREATE TABLE A (X INTEGER); /* a table")},
         {QStringLiteral("CREATE TABLE A (X INTEGER)")}},
        {"statement over lines",
         {QStringLiteral("CREATE TABLE B ("), QStringLiteral("  X INTEGER"), QStringLiteral(");")},
         {QStringLiteral("CREATE TABLE B (\n  X INTEGER\n)")}},
        {"quoted semicolon",
         {QStringLiteral("INSERT INTO T VALUES ('a;b', \"c;\");")},
         {QStringLiteral("INSERT INTO T VALUES ('a;b', \"c;\")")}},
        {"quoted text over lines",
         {QStringLiteral("INSERT INTO T VALUES ('one;"), QStringLiteral("two');")},
         {QStringLiteral("INSERT INTO T VALUES ('one;\ntwo')")}},
        {"last statement without terminator is not a statement",
         {QStringLiteral("DELETE FROM A;"), QStringLiteral("DELETE FROM B")},
         {QStringLiteral("DELETE FROM A")}},
        {"text after a terminator starts the next statement",
         {QStringLiteral("DELETE FROM A; DELETE FROM B;"), QStringLiteral("DELETE FROM C; -- done")},
         {QStringLiteral("DELETE FROM A"), QStringLiteral("DELETE FROM B"), QStringLiteral("DELETE FROM C")}},
        {"a comment closed on its line stays with the statement",
         {QStringLiteral("SELECT 1 /* one; */, 2;")},
         {QStringLiteral("SELECT 1 /* one; */, 2")}},
        {"a comment over lines runs nothing inside",
         {QStringLiteral("/* DELETE FROM CUSTOMER;"), QStringLiteral("UPDATE STOCK SET QTY = 0; */"),
          QStringLiteral("SELECT 1; /* the end"), QStringLiteral("DELETE FROM A;")},
         {QStringLiteral("SELECT 1")}},
        {"dashes without a blank are a comment",
         {QStringLiteral("--=========="), QStringLiteral("-----"), QStringLiteral("SELECT 1--1;"),
          QStringLiteral(";")},
         {QStringLiteral("SELECT 1--1;")}},
        {"a trigger's body as SQLite reads it",
         {QStringLiteral("CREATE TRIGGER T1 AFTER INSERT ON A BEGIN"),
          QStringLiteral("  UPDATE A SET S = 'END;';"), QStringLiteral("  DELETE FROM [B;C]; END;"),
          QStringLiteral("create temp trigger t2 after delete on a"),
          QStringLiteral("begin select 1; end; SELECT \"END\";")},
         {QStringLiteral("CREATE TRIGGER T1 AFTER INSERT ON A BEGIN\n  UPDATE A SET S = 'END;';\n  DELETE "
                         "FROM [B;C]; END"),
          QStringLiteral("create temp trigger t2 after delete on a\nbegin select 1; end"),
          QStringLiteral("SELECT \"END\"")}},
        {"a backslash does not escape, '#' is no comment",
         {QStringLiteral("INSERT INTO T VALUES ('a\\'); SELECT 1 # x;")},
         {QStringLiteral("INSERT INTO T VALUES ('a\\')"), QStringLiteral("SELECT 1 # x")}},
        {"an executable comment is a comment",
         {QStringLiteral("/*!40101 SET NAMES latin1 */;"), QStringLiteral("SELECT 1;")},
         {QStringLiteral("SELECT 1")}},
        {"a terminator with only comments before it ends nothing",
         {QStringLiteral("-- a note"), QStringLiteral(";"), QStringLiteral("SELECT 1;")},
         {QStringLiteral("SELECT 1")}},
        {"skipped lines",
         {QStringLiteral("// a note"), QStringLiteral(""), QStringLiteral("   "),
          QStringLiteral("/* whole line */"), QStringLiteral("DELETE FROM A -- why; not the end"),
          QStringLiteral(";")},
         {QStringLiteral("DELETE FROM A -- why; not the end")}},
        {"SET TERM body stays whole",
         {QStringLiteral("SET TERM ^"), QStringLiteral("CREATE TRIGGER T1 FOR A BEFORE INSERT AS"),
          QStringLiteral("BEGIN"), QStringLiteral("  NEW.X = 1;"), QStringLiteral("END^"),
          QStringLiteral("SET TERM ;^"), QStringLiteral("DELETE FROM A;")},
         {QStringLiteral("CREATE TRIGGER T1 FOR A BEFORE INSERT AS\nBEGIN\n  NEW.X = 1;\nEND"),
          QStringLiteral("DELETE FROM A")}},
        {"SET TERM with the old terminator after it",
         {QStringLiteral("SET TERM ^ ;"), QStringLiteral("SELECT 1;^"), QStringLiteral("SET TERM ; ^"),
          QStringLiteral("SELECT 2;")},
         {QStringLiteral("SELECT 1;"), QStringLiteral("SELECT 2")}},
        {"SET TERM inside a literal is text",
         {QStringLiteral("INSERT INTO NOTES VALUES (1, 'SET TERM ^');"), QStringLiteral("DELETE FROM A;")},
         {QStringLiteral("INSERT INTO NOTES VALUES (1, 'SET TERM ^')"), QStringLiteral("DELETE FROM A")}},
        {"SET TERM inside a comment is text",
         {QStringLiteral("DELETE FROM A -- SET TERM ^"), QStringLiteral(";"),
          QStringLiteral("DELETE FROM B;")},
         {QStringLiteral("DELETE FROM A -- SET TERM ^"), QStringLiteral("DELETE FROM B")}},
        {"SET TERM inside a statement is text",
         {QStringLiteral("INSERT INTO NOTES VALUES (1,"), QStringLiteral("  'x') -- SET TERM ^"),
          QStringLiteral("SET TERM ^"), QStringLiteral(";"), QStringLiteral("DELETE FROM A;")},
         {QStringLiteral("INSERT INTO NOTES VALUES (1,\n  'x') -- SET TERM ^\nSET TERM ^"),
          QStringLiteral("DELETE FROM A")}},
        {"SET TERM starting a statement, any case, switches",
         {QStringLiteral("  set term ^"), QStringLiteral("SELECT ';'^")},
         {QStringLiteral("SELECT ';'")}},
        {"terminator inside a quote under SET TERM",
         {QStringLiteral("SET TERM !!"), QStringLiteral("SELECT '!!' FROM A!!")},
         {QStringLiteral("SELECT '!!' FROM A")}},
    };
    // Trigger bodies stay whole from BEGIN to END, across lines and with ';' inside literals or
    // [names]. SET TERM changes the terminator only where a statement starts, in any case, and may
    // carry the old terminator after the new one. Inside a literal, a comment or a statement, it
    // is plain text.
    for (const SplitCase& c : cases)
        EXPECT_EQ(texts(SplitSqlScript(c.lines)), c.statements) << c.name;
}

TEST(ScriptSplit, FileBytesDecodedAsOneText) {
    // The Thai text that both the code page 874 bytes and the UTF-8 bytes below are expected to
    // give.
    const QString thai = QStringLiteral("ภาษาไทย แดง ลบ");
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"code page 874",
         QByteArray("INSERT INTO T VALUES ('\xC0\xD2\xC9\xD2\xE4\xB7\xC2 \xE1\xB4\xA7 \xC5\xBA');\r\n"
                    "DELETE FROM T;\r\n"),
         {QStringLiteral("INSERT INTO T VALUES ('") + thai + QStringLiteral("');"),
          QStringLiteral("DELETE FROM T;")}},
        {"UTF-8",
         (QStringLiteral("SELECT '") + thai + QStringLiteral("';\n")).toUtf8(),
         {QStringLiteral("SELECT '") + thai + QStringLiteral("';")}},
        {"UTF-8 with a BOM, a CR alone stays in its line",
         "\xEF\xBB\xBFSELECT 1;\rSELECT 2;",
         {QStringLiteral("SELECT 1;\rSELECT 2;")}},
        {"CR LF ends a line, the CR before it goes",
         "SELECT 'a\r\r\nb';\r\n",
         {QStringLiteral("SELECT 'a\r"), QStringLiteral("b';")}},
        {"UTF-8 with Thai and characters code page 874 does not hold",
         (QStringLiteral("SELECT '") + thai + QStringLiteral(" é ° × ½ 😀';\n")).toUtf8(),
         {QStringLiteral("SELECT '") + thai + QStringLiteral(" é ° × ½ 😀';")}},
    };
    // When ScriptText reports RawBytes, as it does for the code page 874 case, the same bytes are
    // read again as code page 874. In the CR LF case, 'a\r\r\nb' gives "SELECT 'a\r" and "b';":
    // only the CR right before the LF goes, and the final CR LF leaves no empty last line.
    for (const auto& c : cases) {
        TScriptText text = ScriptText(c.bytes);
        if (text.RawBytes)
            text = ScriptTextCp874(c.bytes);
        EXPECT_EQ(text.Lines, c.lines) << c.name;
    }
}

// Text() gives the lines joined with LF, without the terminator. EndLine counts from 0, so a
// terminator on the second line gives 1.
TEST(ScriptSplit, StatementLinesJoinedWithLf) {
    const auto s = SplitSqlScript({QStringLiteral("SELECT 1"), QStringLiteral("FROM A;")});
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].Text(), QStringLiteral("SELECT 1\nFROM A"));
    EXPECT_EQ(s[0].EndLine, 1);
}

// Lines before the first header belong to no section and are dropped. Headers match without regard
// to case, so "MySql" takes both [mysql] and [MYSQL], and the headers themselves are not kept. An
// empty name keeps every line unchanged.
TEST(ScriptSplit, SectionKeepsOnlyItsBlocks) {
    const QStringList lines{QStringLiteral("DELETE FROM OUTSIDE;"), QStringLiteral("[mysql]"),
                            QStringLiteral("DELETE FROM M1;"),      QStringLiteral("[SQLITE]"),
                            QStringLiteral("DELETE FROM S1;"),      QStringLiteral("[MYSQL]"),
                            QStringLiteral("DELETE FROM M2;")};
    EXPECT_EQ(FilterScriptSection(lines, QStringLiteral("MySql")),
              (QStringList{QStringLiteral("DELETE FROM M1;"), QStringLiteral("DELETE FROM M2;")}));
    EXPECT_EQ(FilterScriptSection(lines, {}), lines);
}

// With Used set, each entry in Names is replaced by the value at the same index, matched as a word
// without regard to case, so "money" becomes DECIMAL(19,4). As the first expected text shows, the
// statement also comes out in upper case.
TEST(ScriptSplit, TranslationReplacesWordsAndValue) {
    TScriptTranslation t;
    t.Used = true;
    t.Names = {QStringLiteral("MONEY"), QStringLiteral("INT64")};
    t.Values = {QStringLiteral("DECIMAL(19,4)"), QStringLiteral("BIGINT")};
    const auto s = SplitSqlScript({QStringLiteral("create table a (x money, y int64);"),
                                   QStringLiteral("UPDATE A SET X = VALUE WHERE Y = 1;"),
                                   QStringLiteral("SELECT 1 // FROM A;")},
                                  t);
    EXPECT_EQ(texts(s), (QStringList{QStringLiteral("CREATE TABLE A (X DECIMAL(19,4), Y BIGINT)"),
                                     QStringLiteral("UPDATE A SET X = UPDATE  WHERE Y = 1"),
                                     QStringLiteral("SELECT 1 \n FROM A")}));
}

// Lines from UTF-8 text, one per element.
QStringList lines(std::initializer_list<const char*> utf8) {
    QStringList out;
    for (const char* line : utf8)
        out.append(QString::fromUtf8(line));
    return out;
}

// The rules of a MariaDB session whose server runs with sql_mode STRICT_TRANS_TABLES.
TScriptRules mariaRules(bool textIsUtf8 = true) {
    // Global mode STRICT_TRANS_TABLES, the session's mode with NO_BACKSLASH_ESCAPES added, server
    // 10.11.19 and a utf8mb4 database. textIsUtf8 false is used for a file read as code page 874.
    // Escapes follow the global mode (see StartRulesFollowTheServersDefault), so these rules start
    // with backslash escapes on.
    return MariaDbScriptRules(
        QStringLiteral("STRICT_TRANS_TABLES"), QStringLiteral("STRICT_TRANS_TABLES,NO_BACKSLASH_ESCAPES"),
        QStringLiteral("10.11.19-MariaDB-0+deb12u1"), QStringLiteral("utf8mb4"), textIsUtf8);
}

// The session's text of each statement, CR LF as LF, blanks at the ends off; "" for a statement
// that only set the script's rules.
QStringList sessionTexts(const std::vector<TScriptStatement>& statements) {
    // Trimming and folding CR LF make the comparison independent of the blanks and line breaks
    // kept around each text.
    QStringList out;
    for (const TScriptStatement& s : statements)
        out.append(zv::Trim(s.SessionText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    return out;
}

// One MariaDB reading case: the statements as cut, and the texts the session is expected to run.
struct MariaCase {
    const char* name;
    QStringList lines;
    QStringList statements; // as cut
    QStringList session;    // as the session runs them: as written, "" for comments only; empty: as cut
};

TEST(ScriptSplit, MariaDbReadsAsItsClientUnderTheScriptsRules) {
    const MariaCase cases[] = {
        {"a backslash escapes a quote and a terminator",
         lines({R"(INSERT INTO T VALUES (1, 'it\'s; ok'), (2, "say \"hi\"");)"}),
         lines({R"(INSERT INTO T VALUES (1, 'it\'s; ok'), (2, "say \"hi\""))"}),
         {}},
        {"escapes come out as the server reads them",
         lines(
             {R"(INSERT INTO T VALUES ('C:\\ZUVEL\\data', 'line\nnext', '\t\r\b\0\Z', '50\% a\_b', '\q');)"}),
         lines(
             {R"(INSERT INTO T VALUES ('C:\\ZUVEL\\data', 'line\nnext', '\t\r\b\0\Z', '50\% a\_b', '\q'))"}),
         {}},
        // The client sends them as they are (its sandbox command "\\-" aside); the server reads them.
        {"executable comments go as written, those of a later server run nothing",
         lines({R"(/*M!999999\- enable the sandbox mode */)", "/*!40101 SET TIME_ZONE='+00:00' */;",
                "/*!101200 DROP TABLE T */;", "/*!50700 DROP TABLE T */;",
                "/*!40000 ALTER TABLE T DISABLE KEYS */;", "/*M!100500 ALTER TABLE T ENABLE KEYS */;",
                "SELECT /*!50000 1,*/2 /* two */;", "/*!40101 SELECT 'a;b' */;"}),
         lines({"/*M!999999 enable the sandbox mode */\n/*!40101 SET TIME_ZONE='+00:00' */",
                "/*!101200 DROP TABLE T */", "/*!50700 DROP TABLE T */",
                "/*!40000 ALTER TABLE T DISABLE KEYS */", "/*M!100500 ALTER TABLE T ENABLE KEYS */",
                "SELECT /*!50000 1,*/2", "/*!40101 SELECT 'a;b' */"}),
         lines({"/*M!999999 enable the sandbox mode */\n/*!40101 SET TIME_ZONE='+00:00' */", "", "",
                "/*!40000 ALTER TABLE T DISABLE KEYS */", "/*M!100500 ALTER TABLE T ENABLE KEYS */",
                "SELECT /*!50000 1,*/2", "/*!40101 SELECT 'a;b' */"})},
        {"'#' and '-- ' comments out, '--' without a blank no comment inside a statement",
         lines({"SELECT 5--1 # not the end;", ", 2;"}), lines({"SELECT 5--1 \n, 2"}),
         lines({"SELECT 5--1 \n, 2"})},
        {"comments out as the client takes them out",
         lines({"--==========", "-----", "  --x", "/* DELETE FROM CUSTOMER;", "UPDATE STOCK SET QTY = 0; */",
                "/*m! DELETE FROM T */ SELECT 6/**/7, 8 /* x */ + 9 /*+ hint */;", "SELECT 1 /* a",
                "b */ + 2, 3 -- c", "  -- d", "", "  , 4;"}),
         lines({"SELECT 6 7, 8  + 9", "SELECT 1  + 2, 3 \n  \n\n  , 4"}),
         lines({"SELECT 6 7, 8  + 9", "SELECT 1  + 2, 3 \n  \n\n  , 4"})},
        {"a trigger as the server's dump writes it, under DELIMITER",
         lines({"-- Triggers", "DELIMITER ;;",
                "/*!50003 CREATE*/ /*!50017 DEFINER=`root`@`localhost`*/ /*!50003 TRIGGER TR1 BEFORE INSERT "
                "ON T FOR "
                "EACH ROW",
                "BEGIN", R"(  SET NEW.S = CONCAT(NEW.S, '\;');)", "END */;;", "DELIMITER ;", "SELECT 1;"}),
         lines({"/*!50003 CREATE*/ /*!50017 DEFINER=`root`@`localhost`*/ /*!50003 TRIGGER TR1 BEFORE INSERT "
                "ON T FOR EACH ROW\nBEGIN\n"
                R"(  SET NEW.S = CONCAT(NEW.S, '\;');)"
                "\nEND */",
                "SELECT 1"}),
         lines({"/*!50003 CREATE*/ /*!50017 DEFINER=`root`@`localhost`*/ /*!50003 TRIGGER TR1 BEFORE INSERT "
                "ON T FOR EACH ROW\nBEGIN\n"
                R"(  SET NEW.S = CONCAT(NEW.S, '\;');)"
                "\nEND */",
                "SELECT 1"})},
        {"a statement that turns escapes off reads the next under its rule",
         lines({R"(SET sql_mode = 'NO_BACKSLASH_ESCAPES'; INSERT INTO T VALUES ('a\');)"}),
         lines({"SET sql_mode = 'NO_BACKSLASH_ESCAPES'", R"(INSERT INTO T VALUES ('a\'))"}),
         {}},
        {"ANSI_QUOTES makes double quotes a name",
         lines({"SET SQL_MODE = 'ansi_quotes';", R"(INSERT INTO "T" VALUES ('a\'b');)"}),
         lines({"SET SQL_MODE = 'ansi_quotes'", R"(INSERT INTO "T" VALUES ('a\'b'))"}),
         {}},
        {"the rules a dump saves in variables and puts back",
         lines({"/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;",
                "/*!40101 SET @saved_cs_client     = @@character_set_client */;",
                "/*!40101 SET character_set_client = utf8 */;", "INSERT INTO T VALUES ('ไทย');",
                "/*!40101 SET character_set_client = @saved_cs_client */;",
                "/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;"}),
         lines({"/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */",
                "/*!40101 SET @saved_cs_client     = @@character_set_client */",
                "/*!40101 SET character_set_client = utf8 */", "INSERT INTO T VALUES ('ไทย')",
                "/*!40101 SET character_set_client = @saved_cs_client */",
                "/*!40101 SET SQL_MODE=@OLD_SQL_MODE */"}),
         {}},
        {"a character set goes to the session with the rest of its SET",
         lines({"SET SESSION sql_notes = 0, NAMES utf8mb4 COLLATE utf8mb4_bin, sql_warnings = 1;",
                "SET GLOBAL sql_notes = 1, character_set_client = latin1;", "SET NAMES latin1; SELECT 'x';"}),
         lines({"SET SESSION sql_notes = 0, NAMES utf8mb4 COLLATE utf8mb4_bin, sql_warnings = 1",
                "SET GLOBAL sql_notes = 1, character_set_client = latin1", "SET NAMES latin1", "SELECT 'x'"}),
         {}},
        {"a value set by another statement is not known",
         lines({"SET @m = 'ANSI';", "SELECT @m := 'TRADITIONAL';", "SET @n = @m;"}),
         lines({"SET @m = 'ANSI'", "SELECT @m := 'TRADITIONAL'", "SET @n = @m"}),
         lines({"SET @m = 'ANSI'", "SELECT @m := 'TRADITIONAL'", "SET @n = @m"})},
    };
    // The M!999999 comment has no terminator, so it joins the next statement. The 101200 and 50700
    // executable comments become "" in the session: the first names a version above the server's
    // 101119, and the session is expected to run neither.
    for (const MariaCase& c : cases) {
        // Rules change from statement to statement. After SET sql_mode = 'NO_BACKSLASH_ESCAPES' on
        // the same line, 'a\' closes at its second quote. A value the text cannot tell, such as @m
        // after SELECT @m := ..., leaves the texts as cut.
        const TScriptReading r = ReadSqlScript(c.lines, {}, mariaRules());
        EXPECT_EQ(r.Problem, QString()) << c.name;
        EXPECT_EQ(texts(r.Statements), c.statements) << c.name;
        // An empty session list means the session runs the texts exactly as cut.
        EXPECT_EQ(sessionTexts(r.Statements), c.session.isEmpty() ? c.statements : c.session) << c.name;
    }
}

TEST(ScriptSplit, RulesTrackedThroughVariables) {
    // A mode the text cannot tell is learnt from the server when the statement has run.
    const TScriptReading r = ReadSqlScript(
        lines({"SET @m = 'ANSI';", "SELECT @m := 'TRADITIONAL';", "SET sql_mode = @m;", "SELECT 1;"}), {},
        mariaRules());
    ASSERT_EQ(r.Problem, QString());
    ASSERT_EQ(r.Statements.size(), 4u);
    // @m was last set by SELECT @m := 'TRADITIONAL', which the text cannot tell. The fourth
    // statement therefore still reads under the first statement's mode, the start mode; the
    // reading alone does not apply 'ANSI'.
    EXPECT_EQ(r.Statements[3].Rules.SqlMode, r.Statements[0].Rules.SqlMode);
    // Here @m was set only by SET @m = 'ANSI', so the mode is known. With ANSI_QUOTES, "x\" is a
    // name closed by its second double quote, and the reading finds three statements.
    const TScriptReading known =
        ReadSqlScript(lines({"SET @m = 'ANSI';", "SET sql_mode = @m;", "SELECT \"x\\\";"}), {}, mariaRules());
    ASSERT_EQ(known.Problem, QString());
    ASSERT_EQ(known.Statements.size(), 3u);
    EXPECT_TRUE(known.Statements[2].Rules.AnsiQuotes());
    EXPECT_TRUE(known.Statements[2].Rules.BackslashEscapes())
        << "ANSI keeps escapes in texts; names have none";
}

// The starting escapes follow the global mode, not the session's. A global STRICT_TRANS_TABLES
// gives escapes even though the session has NO_BACKSLASH_ESCAPES; a global NO_BACKSLASH_ESCAPES
// gives none; an empty global mode gives escapes.
TEST(ScriptSplit, StartRulesFollowTheServersDefault) {
    const struct {
        const char* global;
        const char* session;
        bool escapes;
    } cases[] = {
        {"STRICT_TRANS_TABLES", "STRICT_TRANS_TABLES,NO_BACKSLASH_ESCAPES", true},
        {"NO_BACKSLASH_ESCAPES", "NO_BACKSLASH_ESCAPES", false},
        {"", "NO_AUTO_VALUE_ON_ZERO,NO_BACKSLASH_ESCAPES", true},
    };
    for (const auto& c : cases) {
        const TScriptRules r =
            MariaDbScriptRules(QString::fromLatin1(c.global), QString::fromLatin1(c.session),
                               QStringLiteral("10.11.19-MariaDB"), QStringLiteral("latin1"), true);
        EXPECT_EQ(r.BackslashEscapes(), c.escapes) << c.session;
        // "10.11.19-MariaDB" gives 10*10000 + 11*100 + 19 = 101119.
        EXPECT_EQ(r.ServerVersion, 101119);
        EXPECT_EQ(r.DatabaseCharset, QStringLiteral("latin1"));
    }
    EXPECT_FALSE(TScriptRules{}.BackslashEscapes()) << "SQLite and Firebird have no escapes";
}

// maria picks mariaRules(utf8) over the default rules. line is the expected ProblemLine, counted
// from 0, or -1 when there is no problem.
struct RefusedCase {
    const char* name;
    bool maria;
    bool utf8;
    QStringList lines;
    int line;
    QString problem;
};

TEST(ScriptSplit, ScriptsThatCannotRunAsWrittenAreRefused) {
    const RefusedCase cases[] = {
        {"a quote open at the end", false, true,
         lines({"CREATE TABLE U (K INT);", "INSERT INTO U VALUES ('no end);", "SELECT 1;"}), 1,
         QStringLiteral("ข้อความที่เปิดด้วย ' ไม่ได้ปิดจนจบแฟ้ม")},
        {"no terminator after the last statement", false, true,
         lines({"CREATE TABLE U (K INT);", "INSERT INTO U", "VALUES (1)", "-- the end"}), 1,
         QStringLiteral("คำสั่งไม่มีเครื่องหมายจบคำสั่ง ;")},
        {"no terminator under SET TERM", false, true, lines({"SET TERM ^", "SELECT 1^", "", "SELECT 2;"}), 3,
         QStringLiteral("คำสั่งไม่มีเครื่องหมายจบคำสั่ง ^")},
        {"a dump's \\' read without escapes opens a quote", true, true,
         lines({"SET sql_mode = 'NO_BACKSLASH_ESCAPES';", R"(INSERT INTO T VALUES ('it\'s'), ('x');)",
                "UNLOCK TABLES;"}),
         1, QStringLiteral("ข้อความที่เปิดด้วย ' ไม่ได้ปิดจนจบแฟ้ม")},
        {"an executable comment open at the end", true, true,
         lines({"SELECT 1;", "/*!50003 CREATE TRIGGER X BEFORE INSERT ON T FOR EACH ROW", "SET NEW.K = 1;"}),
         1, QStringLiteral("หมายเหตุที่เปิดด้วย /*! ไม่ได้ปิดจนจบคำสั่ง")},
        {"a command of the sqlite3 shell where a statement starts", false, true,
         lines({"CREATE TABLE U (K INT);", "# a note", ".import u.csv U", "SELECT 1;"}), 2,
         QStringLiteral("คำสั่ง .import ของโปรแกรม sqlite3 ทำแทนไม่ได้")},
        {"a command of the mariadb client", true, true, lines({"SELECT 1;", "SELECT 2 \\e;"}), 1,
         QStringLiteral("คำสั่ง \\e ของโปรแกรม mariadb ทำแทนไม่ได้")},
    };
    // Each case checks the problem text and the line it names.
    for (const RefusedCase& c : cases) {
        const TScriptReading r = ReadSqlScript(c.lines, {}, c.maria ? mariaRules(c.utf8) : TScriptRules{});
        EXPECT_EQ(r.Problem, c.problem) << c.name;
        EXPECT_EQ(r.ProblemLine, c.line) << c.name;
    }
}

// The session reads the file's bytes in the set the script names, as its client's does; what the
// text cannot tell the runner learns from the server: none of these is refused.
TEST(ScriptSplit, SessionRulesAreNeverAReasonToRefuse) {
    // In the cases with utf8 false, the file is read as code page 874.
    const RefusedCase cases[] = {
        {"sql_mode from an expression",
         true,
         true,
         lines({"CREATE TABLE U (K INT);", "SET sql_mode = CONCAT(@@sql_mode, ',ANSI_QUOTES');"}),
         -1,
         {}},
        {"sql_mode from a variable never set", true, true, lines({"SET SQL_MODE = @NOT_SET;"}), -1, {}},
        {"sql_mode as a number", true, true, lines({"SET sql_mode = 3;"}), -1, {}},
        {"an unknown sql_mode",
         true,
         true,
         lines({"SET sql_mode = 'NO_AUTO_VALUE_ON_ZERO,NOT_A_MODE';"}),
         -1,
         {}},
        {"latin1 reading Thai",
         true,
         true,
         lines({"SET NAMES latin1;", "SELECT 'ascii only';", "INSERT INTO U VALUES ('ไทย');"}),
         -1,
         {}},
        {"tis620 reading UTF-8",
         true,
         true,
         lines({"SET NAMES tis620;", "INSERT INTO U VALUES ('ไทย');"}),
         -1,
         {}},
        {"a connection in latin1",
         true,
         true,
         lines({"SET character_set_connection = latin1;", "INSERT INTO U VALUES ('ไทย');"}),
         -1,
         {}},
        {"SET NAMES DEFAULT", true, true, lines({"SET NAMES DEFAULT;"}), -1, {}},
        {"an unknown character set", true, true, lines({"SET character_set_client = 'klingon';"}), -1, {}},
        {"ucs2 for the client", true, true, lines({"SET NAMES ucs2;"}), -1, {}},
        {"latin1 with ASCII text", true, true, lines({"SET NAMES latin1;", "SELECT 'plain';"}), -1, {}},
        {"utf8 with Thai", true, true, lines({"SET NAMES utf8;", "SELECT 'ไทย';"}), -1, {}},
        {"tis620 with code page 874", true, false, lines({"SET NAMES tis620;", "SELECT 'ไทย';"}), -1, {}},
        {"code page 874 read as the runner reads it", true, false, lines({"SELECT 'ไทย…';"}), -1, {}},
        {"the client's set put back",
         true,
         true,
         lines({"SET @cs = @@character_set_client;", "SET NAMES latin1;", "SET character_set_client = @cs;",
                "SET character_set_connection = utf8mb4;", "SELECT 'ไทย';"}),
         -1,
         {}},
    };
    // Every case reads with an empty problem and line -1, whatever mode or character set the SET
    // names, and however that value is computed.
    for (const RefusedCase& c : cases) {
        const TScriptReading r = ReadSqlScript(c.lines, {}, mariaRules(c.utf8));
        EXPECT_EQ(r.Problem, QString()) << c.name;
        EXPECT_EQ(r.ProblemLine, -1) << c.name;
    }
}

TEST(ScriptSplit, SectionFilterGivesTheFilesLines) {
    QList<int> fileLines;
    const QStringList kept = FilterScriptSection(
        {QStringLiteral("A;"), QStringLiteral("[X]"), QStringLiteral("B;"), QStringLiteral("[Y]"),
         QStringLiteral("C;"), QStringLiteral("[X]"), QStringLiteral("D")},
        QStringLiteral("x"), &fileLines);
    EXPECT_EQ(kept, (QStringList{QStringLiteral("B;"), QStringLiteral("D")}));
    EXPECT_EQ(fileLines, (QList<int>{2, 6}));
}

// Code page 874 for a file that is not UTF-8: Thai words whose bytes also read as UTF-8 among
// them, and bytes the code page lacks kept.
TEST(ScriptSplit, BytesThatAreNotUtf8) {
    // ScriptText reports RawBytes for each case. ScriptTextCp874 then reads the bytes with Utf8
    // false, as code page 874, even where some of them would also decode as UTF-8.
    const struct {
        const char* name;
        QByteArray bytes;
        QString firstLine; // as read
    } cases[] = {
        {"code page 874 whose short words are also UTF-8",
         "SELECT '\xC5\xBA \xE1\xB4\xA7 \xC2\xA1\xE0\xC5\xD4\xA1';\n",
         QStringLiteral("SELECT 'ลบ แดง ยกเลิก';")},
        {"words whose bytes read as UTF-8 of the Thai block",
         "SELECT '\xE0\xB9\xB5\xC3 \xE0\xB9\xBB\xD2\xC5 \xE0\xB9\xA1\xE4\xB7';\n",
         QStringLiteral("SELECT 'เนตร เนปาล เนกไท';")},
        {"punctuation of the code page", "SELECT '\x85 \x93q\x94 \x80';\n",
         QStringLiteral("SELECT '… “q” €';")},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(ScriptText(c.bytes).RawBytes) << c.name;
        const TScriptText text = ScriptTextCp874(c.bytes);
        EXPECT_FALSE(text.Utf8) << c.name;
        EXPECT_EQ(text.Lines.value(0), c.firstLine) << c.name;
    }
}

// What each statement sends: the file's own bytes, raw bytes and characters U+EF80.. alike; a file
// of code page 874 in its bytes, a text holding what tis620 lacks as a utf8mb4 text.
TEST(ScriptSplit, StatementsGoAsTheFilesBytes) {
    // Reading drops the terminator and the line break, so the statement's bytes plus ";\n" must
    // equal the file's bytes exactly.
    const QByteArray raw(
        "INSERT INTO T VALUES (_binary '\xC0\xF0\x9F\x98', '\xE0\xB8\xA0', x'00', '\xEF\xBE\x80');\n");
    // The file mixes raw bytes with valid UTF-8, so it is read with RawBytes set.
    const TScriptText text = ScriptText(raw);
    ASSERT_TRUE(text.RawBytes);
    const TScriptReading r = ReadSqlScript(text.Lines, {}, mariaRules());
    ASSERT_EQ(r.Problem, QString());
    ASSERT_EQ(r.Statements.size(), 1u);
    EXPECT_EQ(ScriptStatementBytes(r.Statements[0].SessionText, r.Statements[0].Rules) + ";\n", raw);
    // U+FEFF after a raw byte or after the file's byte order mark is a character that stays, and so
    // does U+92492, whose low half is U+DC92 as a raw byte 0x92's is.
    for (const QByteArray& bytes :
         {QByteArray("SELECT '\xC0\xEF\xBB\xBF';"), QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFSELECT 1;"),
          QByteArray("SELECT '\xF2\x92\x92\x92\x92';")})
        EXPECT_EQ(ScriptStatementBytes(ScriptText(bytes).Lines.value(0), mariaRules()),
                  bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    // A character U+EF80 of a UTF-8 file is that character.
    const QByteArray utf8("SELECT '\xEF\xBE\x80\xEF\xBF\xBF';");
    // In a file that is all UTF-8, the same character comes back as its own bytes.
    EXPECT_EQ(ScriptStatementBytes(ScriptText(utf8).Lines.value(0), mariaRules()), utf8);

    // Rules for a file read as code page 874. Thai goes as code page 874 bytes. A literal holding
    // a character tis620 lacks goes as UTF-8 with a _utf8mb4 introducer, in both ' and " quotes. A
    // literal with a _tis620 introducer keeps code page bytes.
    const TScriptRules cp874 = mariaRules(false);
    const struct {
        const char* name;
        QString statement;
        QByteArray bytes;
    } cases[] = {
        {"Thai in code page 874", QStringLiteral("SELECT 'ไทย', LENGTH('ไทย')"),
         "SELECT '\xE4\xB7\xC2', LENGTH('\xE4\xB7\xC2')"},
        {"a text holding what tis620 lacks", QStringLiteral("INSERT INTO T VALUES(1,'ไทย…'), (2, \"“q”\")"),
         "INSERT INTO T VALUES(1,_utf8mb4'\xE0\xB9\x84\xE0\xB8\x97\xE0\xB8\xA2\xE2\x80\xA6'), (2, "
         "_utf8mb4\"\xE2\x80\x9Cq\xE2\x80\x9D\")"},
        {"a text of a named set keeps its bytes", QStringLiteral("SELECT _tis620'ไทย€'"),
         "SELECT _tis620'\xE4\xB7\xC2\x80'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScriptStatementBytes(c.statement, cp874), c.bytes) << c.name;
    TScriptRules sqlite;
    sqlite.TextIsUtf8 = false;
    EXPECT_EQ(ScriptStatementBytes(QStringLiteral("SELECT 'ไทย…'"), sqlite),
              QStringLiteral("SELECT 'ไทย…'").toUtf8());
}

// As checked here, the first flag set turns escapes off and the second turns ANSI quotes on; a
// false flag turns off what the mode had. Escapes turned off and then back on give back the start
// mode's text, and flags that match the mode leave its text as it was.
TEST(ScriptSplit, RulesAsTheServerReportsThem) {
    const TScriptRules start = mariaRules();
    const TScriptRules none = ScriptRulesAsServer(start, true, false);
    EXPECT_FALSE(none.BackslashEscapes());
    EXPECT_EQ(ScriptRulesAsServer(none, false, false).SqlMode, start.SqlMode);
    TScriptRules ansi = start;
    ansi.SqlMode = QStringLiteral("REAL_AS_FLOAT,PIPES_AS_CONCAT,ANSI_QUOTES,IGNORE_SPACE,ANSI");
    const TScriptRules plain = ScriptRulesAsServer(ansi, false, false);
    EXPECT_FALSE(plain.AnsiQuotes());
    EXPECT_TRUE(plain.BackslashEscapes());
    EXPECT_TRUE(ScriptRulesAsServer(start, false, true).AnsiQuotes());
    EXPECT_EQ(ScriptRulesAsServer(ansi, false, true).SqlMode, ansi.SqlMode);
}

// What the client hands over at once, as each statement's text and its block: statements of one
// block share the number, blocks numbered from 1 in order.
QStringList blocks(const std::vector<TScriptStatement>& statements) {
    QStringList out;
    // Maps each Block value to its number in order of first appearance. try_emplace inserts only
    // an unseen Block, and number.size() + 1 is computed before the insert, so Blocks 7, 7, 9 give
    // 1, 1, 2.
    std::map<int, int> number;
    for (const TScriptStatement& s : statements) {
        number.try_emplace(s.Block, static_cast<int>(number.size()) + 1);
        out.append(QString::number(number.at(s.Block)) + u' ' + s.Text());
    }
    return out;
}

// problem and problemLine default to no problem, for cases that must read cleanly.
struct ClientReadCase {
    const char* name;
    bool maria;
    QStringList lines;
    QStringList statements; // "block text" (see blocks)
    QString problem = {};
    int problemLine = -1;
};

TEST(ScriptSplit, BlocksAndTheClientsWordCommands) {
    // Files that source and .read may open. part.sql quits after its first statement, delim.sql
    // switches the delimiter, open.sql ends inside a statement, self.sql sources itself, and
    // shell.sql uses sqlite3's .quit.
    const std::map<QString, QStringList> files = {
        {QStringLiteral("part.sql"), lines({"SELECT 'p';", "quit", "SELECT 'not read';"})},
        {QStringLiteral("delim.sql"), lines({"DELIMITER //", "SELECT 'd'//"})},
        {QStringLiteral("open.sql"), lines({"SELECT 'o';", "SELECT 'unended'"})},
        {QStringLiteral("self.sql"), lines({"source self.sql"})},
        {QStringLiteral("shell.sql"), lines({"SELECT 's';", ".quit", "SELECT 'not read';"})},
    };
    // An unknown name gives nullopt, which the reading reports as a file it cannot open.
    const TScriptSource source = [&](const QString& name) -> std::optional<QStringList> {
        const auto f = files.find(name);
        return f == files.end() ? std::nullopt : std::optional<QStringList>(f->second);
    };
    const ClientReadCase cases[] = {
        {"a block's statements split where the server ends them, a body kept whole", true,
         lines(
             {"DELIMITER //",
              "DROP PROCEDURE IF EXISTS p; CREATE PROCEDURE p() BEGIN SELECT 1; IF 1 THEN SELECT 2; END IF;",
              "  CASE WHEN 1 THEN SELECT 3; END CASE; lbl: LOOP LEAVE lbl; END LOOP; END//",
              "INSERT INTO T VALUES (CASE WHEN 1 THEN 'a;' END);SELECT 4;;//", "SELECT 5//"}),
         lines({"1 DROP PROCEDURE IF EXISTS p",
                "1 CREATE PROCEDURE p() BEGIN SELECT 1; IF 1 THEN SELECT 2; END IF;\n  CASE WHEN 1 THEN "
                "SELECT 3; END CASE; lbl: LOOP LEAVE lbl; END LOOP; END",
                "2 INSERT INTO T VALUES (CASE WHEN 1 THEN 'a;' END)", "2 SELECT 4", "3 SELECT 5"})},
        {"BEGIN starting a statement begins a transaction; BEGIN NOT ATOMIC a block", true,
         lines({"DELIMITER $$", "BEGIN; INSERT INTO T VALUES (1); COMMIT$$",
                "BEGIN NOT ATOMIC SELECT 1; SELECT 2; END; SELECT 3$$"}),
         lines({"1 BEGIN", "1 INSERT INTO T VALUES (1)", "1 COMMIT",
                "2 BEGIN NOT ATOMIC SELECT 1; SELECT 2; END", "2 SELECT 3"})},
        {"an empty statement before more goes with the rest, for the server to refuse", true,
         lines({"DELIMITER //", "SELECT 1; ; SELECT 2//"}), lines({"1 SELECT 1", "1 ; SELECT 2"})},
        {"a \";\" inside an executable comment is refused",
         true,
         lines({"SELECT 0;", "DELIMITER //", "SELECT 1; /*!40101 SELECT 2; */ SELECT 3//"}),
         {},
         QStringLiteral("เครื่องหมาย ; ในหมายเหตุ /*! ... */ แบ่งคำสั่งที่เซิร์ฟเวอร์ทำไม่ได้"),
         2},
        {"words for the client's output are passed over, alone on their line or with the terminator", true,
         lines({"warnings", "  Nowarning  ", "tee out.txt", "notee;", "print", "rehash;",
                "SELECT 1; \\W SELECT 2;", "help contents", "warnings -- no command", "SELECT 3;"}),
         lines({"1 SELECT 1", "2 SELECT 2", "3 warnings \nSELECT 3"})},
        {"go, ego, exit and quit with the terminator are sent to the server", true, lines({"go;", "exit;"}),
         lines({"1 go", "2 exit"})},
        {"exit ends the script", true, lines({"SELECT 1;", "exit", "SELECT 2;"}), lines({"1 SELECT 1"})},
        {"\\q ends the script", true, lines({"SELECT 1; \\q", "SELECT 3;"}), lines({"1 SELECT 1"})},
        {"\\q after an unfinished statement, which the client sends, refuses the script",
         true,
         lines({"SELECT 1;", "SELECT 2 \\q"}),
         {},
         QStringLiteral("คำสั่งไม่มีเครื่องหมายจบคำสั่ง ;"),
         1},
        {"\\. drops the statement it ends", true, lines({"SELECT 1; SELECT 2 \\. part.sql"}),
         lines({"1 SELECT 1", "2 SELECT 'p'"})},
        {"source runs the file where it stands; quit there leaves that file only", true,
         lines({"SELECT 1;", "source part.sql", "SELECT 2; source part.sql;", "SELECT 3; \\. part.sql",
                "SOURCE delim.sql", "SELECT 4//"}),
         lines({"1 SELECT 1", "2 SELECT 'p'", "3 SELECT 2", "4 SELECT 'p'", "5 SELECT 3", "6 SELECT 'p'",
                "7 SELECT 'd'", "8 SELECT 4"})},
        {"a file that cannot be read refuses the script",
         true,
         lines({"SELECT 1;", "source no_such.sql"}),
         {},
         QStringLiteral("เปิดแฟ้ม no_such.sql ที่คำสั่ง source เรียกไม่ได้"),
         1},
        {"a sourced file ending inside a statement refuses the script",
         true,
         lines({"source open.sql", "SELECT 1;"}),
         {},
         QStringLiteral("แฟ้มที่เรียกด้วยคำสั่ง source จบกลางคำสั่ง"),
         0},
        {"charset and \\C give SET NAMES of their first word", true,
         lines({"charset tis620", "SELECT 1;", "\\C utf8mb4", "CHARSET latin1 more;",
                "SELECT 2; \\C tis620 ; SELECT 3;"}),
         lines({"1 SET NAMES tis620", "2 SELECT 1", "3 SET NAMES utf8mb4", "4 SET NAMES latin1", "5 SELECT 2",
                "6 SET NAMES tis620", "7 SELECT 3"})},
        {"charset without a name refuses the script",
         true,
         lines({"SELECT 1;", "charset"}),
         {},
         QStringLiteral("คำสั่ง charset ของโปรแกรม mariadb ไม่มีชื่อชุดอักขระ"),
         1},
        {"\\C inside a statement refuses the script",
         true,
         lines({"SELECT 1 \\C tis620;", "SELECT 2;"}),
         {},
         QStringLiteral("คำสั่ง \\C ของโปรแกรม mariadb ทำแทนไม่ได้"),
         0},
        {"a file sourcing itself refuses the script",
         true,
         lines({"SELECT 1;", "source self.sql"}),
         {},
         QStringLiteral("แฟ้มที่เรียกด้วยคำสั่ง source ซ้อนกันลึกเกินไป"),
         1},
        {"commands that change the client's connection refuse the script",
         true,
         lines({"SELECT 1;", "system ls"}),
         {},
         QStringLiteral("คำสั่ง system ของโปรแกรม mariadb ทำแทนไม่ได้"),
         1},
        {"SQLite: the statements the shell gathers up to a line's end are one block", false,
         lines({"INSERT INTO T VALUES (1); INSERT INTO T VALUES (2);",
                "INSERT INTO T VALUES (3); INSERT INTO T", "VALUES (4); INSERT INTO T VALUES (5); /* open",
                "*/", "INSERT INTO T VALUES (6);"}),
         lines({"1 INSERT INTO T VALUES (1)", "1 INSERT INTO T VALUES (2)", "2 INSERT INTO T VALUES (3)",
                "2 INSERT INTO T\nVALUES (4)", "2 INSERT INTO T VALUES (5)", "3 INSERT INTO T VALUES (6)"})},
        {"SQLite: the shell's output commands are passed over, .read runs a file, .exit ends", false,
         lines({".headers on", ".mode csv", "SELECT 1;", ".read shell.sql", ".read 'shell.sql'", "SELECT 2;",
                ".exit", "SELECT 3;"}),
         lines({"1 SELECT 1", "2 SELECT 's'", "3 SELECT 's'", "4 SELECT 2"})},
        {"SQLite: a file .read cannot open refuses the script",
         false,
         lines({"SELECT 1;", ".read no_such.sql"}),
         {},
         QStringLiteral("เปิดแฟ้ม no_such.sql ที่คำสั่ง source เรียกไม่ได้"),
         1},
    };
    // Blocks are compared only when no problem is expected.
    for (const ClientReadCase& c : cases) {
        const TScriptReading r = ReadSqlScript(c.lines, {}, c.maria ? mariaRules() : TScriptRules{}, source);
        EXPECT_EQ(r.Problem, c.problem) << c.name;
        EXPECT_EQ(r.ProblemLine, c.problemLine) << c.name;
        if (c.problem.isEmpty()) {
            EXPECT_EQ(blocks(r.Statements), c.statements) << c.name;
        }
    }
    // The client's charset names the file's character set, as SET NAMES does.
    EXPECT_TRUE(ScriptNamesCharset(ReadSqlScript(lines({"charset tis620", "SELECT 1;"}), {}, mariaRules())));
    // warnings alone names no character set.
    EXPECT_FALSE(ScriptNamesCharset(ReadSqlScript(lines({"warnings", "SELECT 1;"}), {}, mariaRules())));
    // The server reads a block's later statement under the rule an earlier one set.
    const TScriptReading r = ReadSqlScript(
        lines({"DELIMITER //", R"(SET sql_mode = 'NO_BACKSLASH_ESCAPES'; SELECT 'a\\b'; SET sql_mode = '';)",
               R"(SELECT 'a\\b'//)"}),
        {}, mariaRules());
    ASSERT_EQ(r.Problem, QString());
    ASSERT_EQ(r.Statements.size(), 4u);
    // In a single block, the second statement reads 'a\\b' with escapes off, and the fourth, after
    // SET sql_mode = '', reads it with escapes on.
    EXPECT_FALSE(r.Statements[1].Rules.BackslashEscapes());
    EXPECT_TRUE(r.Statements[3].Rules.BackslashEscapes());
}

// ScriptClientCommand gives the lowercased name and the argument for a line that is a client
// command, and empty strings otherwise.
TEST(ScriptSplit, ClientCommandWordsAsTheClientFindsThem) {
    struct Case {
        const char* line;
        // Whether the line is read at its terminator. "warnings;" is a command only there.
        bool atTerminator;
        const char* name;
        const char* argument;
    } cases[] = {
        {"warnings", false, "warnings", ""},
        {"  WARNINGS\t", false, "warnings", ""},
        {"warnings x", false, "", ""},      // takes no argument
        {"warnings;", false, "", ""},       // the terminator: read at it
        {"warnings", true, "warnings", ""}, // ... where it is read
        {"source a b.sql", false, "source", "a b.sql"},
        {"sourcex a.sql", false, "", ""},
        {"tee x \\g", false, "", ""},
        {"delimiter ;", false, "delimiter", ";"},
        {"?", false, "?", ""},
    };
    // Every case uses ";" as the current terminator.
    for (const Case& c : cases) {
        const TScriptClientCommand command =
            ScriptClientCommand(QString::fromUtf8(c.line), QStringLiteral(";"), c.atTerminator);
        EXPECT_EQ(command.Name, QString::fromUtf8(c.name)) << c.line;
        EXPECT_EQ(command.Argument, QString::fromUtf8(c.argument)) << c.line;
    }
}

} // namespace

// The tables and views a statement changes, as the restore reads its scripts: every kind of
// statement that changes a table, names in each way of writing them, and the words that only look
// like names (comments, literals, columns, tables only read); read under the script's rules as the
// server reads it. Also what the restore needs beside them: the databases a statement names, the
// tables it refers to without a schema, and the statements whose writes cannot be read.

#include "maintenance/restore/StatementTargets.h"
#include "maintenance/setup/ScriptSplit.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// "schema.name" or "name", joined by blanks.
QString shown(const std::vector<TStatementTarget>& targets) {
    // Builds the text each expected string is compared with. A target with an empty Schema shows
    // as its bare Name, otherwise as Schema.Name, so {shop, KT} gives "shop.KT" and {"", KT} gives
    // "KT". Order is kept as the vector holds it, so every expected string also fixes the order in
    // which targets are reported. An empty vector joins to "", which is what the cases with no
    // writes expect.
    QStringList names;
    for (const TStatementTarget& t : targets)
        names.append(t.Schema.isEmpty() ? t.Name : t.Schema + u'.' + t.Name);
    // Names are joined by a blank even when they hold one, so "STATION TAB" shows as it stands and
    // an expected string can't be split back on blanks.
    return names.join(u' ');
}

// One row of a table-driven test: a statement and its expected result as a single string. Several
// tests reuse it for other outputs, so targets may hold an Opaque or ServerWide label instead of
// names from shown().
struct Case {
    const char* statement;
    const char* targets;
};

// Each statement is read under the default rules, since no rules argument is passed.
TEST(StatementTargets, NamesWhatEachKindOfStatementChanges) {
    // Worked rules in this table. Temporary tables give no target, and neither do DROP INDEX
    // without ON, DROP TRIGGER or DROP PROCEDURE. A rename gives old and new names in the order
    // they appear, each only once, so RENAME TABLE STOCK TO STOCK_OLD, STOCK_NEW TO STOCK yields
    // three names. In a multi-table UPDATE only tables named or aliased on the left of SET count.
    // A qualifier that matches none, as NOPE.A, yields every table. An alias resolves to its
    // table, so DELETE STATION FROM STOCK STATION names STOCK.
    const Case cases[] = {
        // made, dropped, altered
        {"CREATE TABLE STOCK (ST_KEY INTEGER NOT NULL PRIMARY KEY, STATION INTEGER)", "STOCK"},
        {"CREATE TABLE IF NOT EXISTS STOCK (A INT)", "STOCK"},
        {"CREATE OR REPLACE TABLE STOCK LIKE STATION", "STOCK"},
        {"CREATE TABLE STOCK AS SELECT * FROM STATION", "STOCK"},
        {"CREATE TABLE CHILD (C_KEY INT, P_KEY INT, FOREIGN KEY (P_KEY) REFERENCES PARENT (P_KEY))", "CHILD"},
        {"CREATE TEMPORARY TABLE SCRATCH (A INT)", ""},
        {"CREATE SEQUENCE SEQ_DOC", "SEQ_DOC"},
        {"CREATE VIEW V_SALE AS SELECT * FROM STATION", "V_SALE"},
        {"CREATE OR REPLACE ALGORITHM=MERGE DEFINER='zv'@'localhost' SQL SECURITY INVOKER VIEW V_SALE AS "
         "SELECT 1",
         "V_SALE"},
        {"CREATE DEFINER=CURRENT_USER() VIEW V_SALE AS SELECT 1", "V_SALE"},
        {"CREATE DEFINER=`root`@`%` VIEW V_SALE AS SELECT 1", "V_SALE"},
        {"CREATE INDEX XSTOCK_NAME ON STOCK (ST_NAME)", "STOCK"},
        {"CREATE UNIQUE INDEX IF NOT EXISTS XSTOCK_CODE ON STOCK (ST_CODE)", "STOCK"},
        {"DROP TABLE STOCK", "STOCK"},
        {"DROP TABLE IF EXISTS STOCK, GT_LINE CASCADE", "STOCK GT_LINE"},
        {"DROP TEMPORARY TABLE SCRATCH", ""},
        {"DROP VIEW IF EXISTS V_SALE", "V_SALE"},
        {"DROP INDEX XSTOCK_NAME ON STOCK", "STOCK"},
        {"DROP INDEX XSTOCK_NAME", ""},
        {"DROP TRIGGER TSTOCK", ""},
        {"DROP PROCEDURE STOCK", ""},
        {"ALTER TABLE STOCK ADD ST_NOTE VARCHAR(60)", "STOCK"},
        {"ALTER ONLINE IGNORE TABLE STOCK ADD INDEX XS (STATION)", "STOCK"},
        {"ALTER TABLE STOCK RENAME TO STOCK_OLD", "STOCK STOCK_OLD"},
        {"ALTER TABLE STOCK ADD A INT, RENAME AS STOCK_OLD", "STOCK STOCK_OLD"},
        {"ALTER TABLE STOCK RENAME COLUMN STATION TO ST_STATION", "STOCK"},
        {"ALTER TABLE STOCK RENAME INDEX XSTATION TO XS", "STOCK"},
        {"ALTER DEFINER=`a`@`b` VIEW V_SALE AS SELECT 1", "V_SALE"},
        {"RENAME TABLE STOCK TO STOCK_OLD, STOCK_NEW TO STOCK", "STOCK STOCK_OLD STOCK_NEW"},
        {"TRUNCATE TABLE STOCK", "STOCK"},
        {"TRUNCATE STOCK", "STOCK"},
        // rows written
        {"INSERT INTO STOCK VALUES (1, 'STATION')", "STOCK"},
        {"INSERT STOCK (ST_KEY) VALUES (1)", "STOCK"},
        {"INSERT LOW_PRIORITY IGNORE INTO STOCK SELECT * FROM STATION", "STOCK"},
        {"INSERT OR REPLACE INTO STOCK VALUES (1)", "STOCK"},
        {"INSERT INTO STOCK VALUES (1) ON DUPLICATE KEY UPDATE STATION = 2", "STOCK"},
        {"REPLACE INTO STOCK VALUES (1)", "STOCK"},
        {"REPLACE DELAYED STOCK VALUES (1)", "STOCK"},
        {"UPDATE STOCK SET STATION = 1 WHERE ST_KEY IN (SELECT K FROM STATION)", "STOCK"},
        {"UPDATE LOW_PRIORITY IGNORE STOCK AS S SET S.A = 1", "STOCK"},
        {"UPDATE OR IGNORE STOCK SET A = 1", "STOCK"},
        // a multi-table UPDATE writes the tables it sets, a DELETE those it deletes from
        {"UPDATE STOCK S JOIN GT_LINE L ON S.K = L.K SET S.A = L.A", "STOCK"},
        {"UPDATE STOCK S JOIN GT_LINE L ON S.K = L.K SET S.A = L.A, L.B = 2", "STOCK GT_LINE"},
        {"UPDATE STOCK, GT_LINE SET STOCK.A = GT_LINE.A", "STOCK"},
        {"UPDATE KT JOIN PRICEBOOK ON KT.ITEM = PRICEBOOK.ITEM SET KT.PRICE = PRICEBOOK.PRICE", "KT"},
        {"UPDATE (KT JOIN PRICEBOOK ON KT.ITEM = PRICEBOOK.ITEM) SET KT.PRICE = PRICEBOOK.PRICE", "KT"},
        {"UPDATE ((KT K) JOIN (PRICEBOOK P)) SET K.PRICE = P.PRICE", "KT"},
        {"UPDATE KT JOIN (SELECT ITEM, MAX(P) M FROM PRICEBOOK GROUP BY ITEM) B USING (ITEM) SET KT.P = B.M",
         "KT"},
        {"UPDATE shop.KT, PRICEBOOK SET shop.KT.PRICE = 1", "shop.KT"},
        {"UPDATE KT, PRICEBOOK SET `shop`.`KT`.PRICE = 1", "KT"},
        {"UPDATE KT, PRICEBOOK SET KT.A = (SELECT MAX(B) FROM PRICEBOOK WHERE X IN (1, 2)), KT.B = 2", "KT"},
        {"UPDATE KT K FORCE INDEX FOR JOIN (XK) JOIN PRICEBOOK P SET K.A = P.A", "KT"},
        {"UPDATE KT, PRICEBOOK SET NOPE.A = 1", "KT PRICEBOOK"},
        {"UPDATE STOCK SET A = 1 FROM GT_LINE WHERE STOCK.K = GT_LINE.K", "STOCK"},
        {"DELETE a FROM A a JOIN B ON a.K = B.K", "A"},
        {"DELETE FROM a USING A a, B b WHERE a.K = b.K", "A"},
        {"DELETE FROM a.*, B USING A a JOIN B", "A B"},
        {"DELETE A FROM A JOIN (B JOIN C ON B.K = C.K) ON A.K = B.K", "A"},
        {"DELETE FROM STOCK AS S WHERE S.A = 1", "STOCK"},
        // what the statement after SET STATEMENT ... FOR writes, and both sides of an exchange
        {"SET STATEMENT max_statement_time = 60, sql_mode = 'ANSI' FOR DELETE FROM B", "B"},
        {"SET STATEMENT foreign_key_checks = 0 FOR UPDATE A JOIN B SET A.X = B.X", "A"},
        {"ALTER TABLE A EXCHANGE PARTITION p0 WITH TABLE B", "A B"},
        {"ALTER TABLE A CONVERT PARTITION p0 TO TABLE B", "A B"},
        {"ALTER TABLE A CONVERT TABLE B TO PARTITION p1 VALUES LESS THAN (10)", "A B"},
        {"CREATE VIRTUAL TABLE FTS USING fts5(A)", "FTS"},
        {"DELETE FROM STOCK WHERE STATION = 1", "STOCK"},
        {"DELETE LOW_PRIORITY QUICK IGNORE FROM STOCK", "STOCK"},
        {"DELETE FROM STOCK, GT_LINE USING STOCK JOIN GT_LINE JOIN STATION", "STOCK GT_LINE"},
        {"DELETE STOCK.* FROM STOCK JOIN STATION ON STOCK.K = STATION.K", "STOCK"},
        {"DELETE S, L FROM STOCK AS S JOIN GT_LINE L ON S.K = L.K", "STOCK GT_LINE"},
        {"DELETE STATION FROM STOCK STATION JOIN STATION S2", "STOCK"},
        {"LOAD DATA LOCAL INFILE 'station.txt' REPLACE INTO TABLE STOCK", "STOCK"},
        {"LOAD XML INFILE 'x' INTO TABLE STOCK ROWS IDENTIFIED BY '<STATION>'", "STOCK"},
        {"WITH S AS (SELECT * FROM STATION) INSERT INTO STOCK SELECT * FROM S", "STOCK"},
        {"WITH RECURSIVE S (N) AS (SELECT 1), T AS (SELECT 2) DELETE FROM STOCK", "STOCK"},
        // a trigger alters its table, and what its body writes is written by the loading
        {"CREATE TRIGGER TSTOCK AFTER INSERT ON STOCK FOR EACH ROW INSERT INTO AUDIT VALUES (NEW.A)",
         "STOCK AUDIT"},
        {"CREATE DEFINER=`a`@`b` TRIGGER TSTOCK BEFORE UPDATE ON STOCK FOR EACH ROW FOLLOWS T0 BEGIN "
         "IF NEW.A > 0 THEN UPDATE COUNTER SET N = N + 1; ELSE DELETE FROM AUDIT; END IF; "
         "SET NEW.B = REPLACE(NEW.B, 'a', 'b'); INSERT INTO LOG SELECT 1 FROM STATION FOR UPDATE; END",
         "STOCK COUNTER AUDIT LOG"},
        // ANALYZE runs what it explains, EXPLAIN does not
        {"ANALYZE DELETE FROM STOCK", "STOCK"},
        {"ANALYZE FORMAT=JSON UPDATE STOCK SET A = 1", "STOCK"},
        {"EXPLAIN DELETE FROM STOCK", ""},
        {"DESCRIBE UPDATE STOCK SET A = 1", ""},
        {"ANALYZE TABLE STOCK", ""},
        {"OPTIMIZE TABLE STOCK, GT_LINE", "STOCK GT_LINE"},
        {"REPAIR NO_WRITE_TO_BINLOG TABLE STOCK", "STOCK"},
        {"DELETE HISTORY FROM STOCK BEFORE SYSTEM_TIME '2030-01-01'", "STOCK"},
        {"DELETE HISTORY FROM STOCK", "STOCK"},
        // read only
        {"SELECT * FROM STOCK", ""},
        {"(SELECT STATION FROM STOCK)", ""},
        {"SET @STATION = 1", ""},
        {"GRANT SELECT ON STOCK TO x", ""},
        {"", ""},
    };
    // A trigger gives its ON table first, then its body's writes. ANALYZE of a DELETE or UPDATE
    // counts, while EXPLAIN, DESCRIBE and ANALYZE TABLE do not. A failing case prints its
    // statement.
    for (const Case& c : cases)
        EXPECT_EQ(shown(StatementTargets(QString::fromUtf8(c.statement))).toStdString(), c.targets)
            << c.statement;
}

// Checks how names are written and what only looks like a name, still under the default rules.
TEST(StatementTargets, HonoursQuotesSchemasAndComments) {
    const Case cases[] = {
        {"DROP TABLE `STATION TAB`", "STATION TAB"},
        {"DROP TABLE `a``b`", "a`b"},
        {"DROP TABLE \"STOCK\"", "STOCK"},
        {"DROP TABLE \"a\"\"b\"", "a\"b"},
        {"DROP TABLE [STOCK]", "STOCK"},
        {"DROP TABLE shop.STOCK", "shop.STOCK"},
        {"DROP TABLE `shop`.`STOCK`, \"main\".\"GT_LINE\"", "shop.STOCK main.GT_LINE"},
        {"DROP TABLE shop . STOCK", "shop.STOCK"},
        {"INSERT INTO `shop`.STOCK VALUES (1)", "shop.STOCK"},
        {"CREATE INDEX X ON `shop`.`STOCK` (A)", "shop.STOCK"},
        {"RENAME TABLE `a.b` TO c", "a.b c"},
        {"DROP TABLE สินค้า", "สินค้า"},
        {"DROP TABLE STOCK$2", "STOCK$2"},
        // names in literals, comments and the case of a name
        {"INSERT INTO STOCK VALUES ('DROP TABLE STATION;')", "STOCK"},
        {"-- master tables of a POS station\nCREATE TABLE STOCK (A INT)", "STOCK"},
        {"/* DROP TABLE STATION */ DROP TABLE STOCK", "STOCK"},
        {"/* a comment\n over lines: DROP TABLE STATION */\nDROP TABLE STOCK -- , STATION", "STOCK"},
        {"DROP TABLE STOCK /* , STATION */, GT_LINE", "STOCK GT_LINE"},
        {"DROP TABLE STOCK, stock, `Stock`", "STOCK"},
        {"drop table if exists stock", "stock"},
        // the runner resolves "/*!" comments before it sends a statement: one left is a comment
        {"/*!40101 DROP TABLE STATION */ DROP TABLE STOCK", "STOCK"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(StatementTargets(QString::fromUtf8(c.statement))).toStdString(), c.targets)
            << c.statement;
}

// MariaDB rules with the given sql_mode; every other field keeps the TScriptRules default. With
// the default "" mode, a backslash escapes inside a text, double quotes make a text, and "--"
// opens a comment only before a blank or control character.
TScriptRules mariaRules(const char* mode = "") {
    TScriptRules rules;
    rules.Dialect = TScriptDialect::MariaDb;
    // MariaDB's version number form, major*10000 + minor*100 + patch, so 101100 is 10.11.0.
    // Executable comments marked 40000, 50003 or 100100 are at or below it and run; 999999 is
    // above it and stays a comment.
    rules.ServerVersion = 101100;
    rules.SqlMode = QString::fromLatin1(mode);
    return rules;
}

// The same text gives different targets under different rules: a nullptr mode means default
// TScriptRules, and any string, empty included, means MariaDB with that sql_mode.
TEST(StatementTargets, ReadsAsTheServerReadsUnderTheScriptsRules) {
    struct RulesCase {
        const char* statement;
        const char* mode; // nullptr: SQLite's reading
        const char* targets;
    };
    // Worked pairs follow. Under MariaDB, SET @x = 1--1; is 1 minus minus 1, so DELETE FROM B is
    // read and B is written, while under SQLite "--" hides the rest of the line. After "--" and
    // DEL, tab or \x01 the quote is inside a comment, so it opens no text and FROM other_db.T is
    // read. In 'a\'; DELETE FROM B the backslash keeps DELETE inside the text, unless
    // NO_BACKSLASH_ESCAPES closes the text after the backslash.
    const RulesCase cases[] = {
        // "--" is a comment on MariaDB only before a blank
        {"CREATE TRIGGER T1 AFTER INSERT ON A FOR EACH ROW BEGIN SET @x = 1--1; DELETE FROM B; END", "",
         "A B"},
        {"CREATE TRIGGER T1 AFTER INSERT ON A FOR EACH ROW BEGIN SET @x = 1-- 1; DELETE FROM B;\nEND", "",
         "A"},
        {"CREATE TRIGGER T1 AFTER INSERT ON A FOR EACH ROW BEGIN SET @x = 1--1; DELETE FROM B; END", nullptr,
         "A"},
        {"# DROP TABLE B\nDROP TABLE A", "", "A"},
        // it also ends at any control character: DEL, a tab, a form feed
        {"DELETE --\x7F '\nFROM other_db.T -- '\n", "", "other_db.T"},
        {"DELETE --\t'\nFROM other_db.T -- '\n", "", "other_db.T"},
        {"DELETE --\x01'\nFROM other_db.T -- '\n", "", "other_db.T"},
        {"DROP TABLE T --\x7F, U\n", "", "T"},
        // SQLite: a trigger's body without FOR EACH ROW, and a bracketed name holding a quote
        {"CREATE TRIGGER T1 AFTER INSERT ON A BEGIN DELETE FROM B; END", nullptr, "A B"},
        {"CREATE TRIGGER T1 AFTER UPDATE OF X ON A WHEN NEW.X > 0 BEGIN UPDATE C SET N = 1; END", nullptr,
         "A C"},
        {"CREATE TRIGGER T1 AFTER INSERT ON [it's] BEGIN DELETE FROM B; END", nullptr, "it's B"},
        {"DROP TABLE [a'b], [c\"d], E", nullptr, "a'b c\"d E"},
        // a backslash escapes a quote in a text unless NO_BACKSLASH_ESCAPES
        {"INSERT INTO A SELECT 'it\\'s; DELETE FROM B' FROM DUAL", "", "A"},
        {"CREATE TRIGGER T1 AFTER INSERT ON A FOR EACH ROW SET @x = 'a\\'; DELETE FROM B",
         "NO_BACKSLASH_ESCAPES", "A B"},
        {"CREATE TRIGGER T1 AFTER INSERT ON A FOR EACH ROW SET @x = 'a\\'; DELETE FROM B", "", "A"},
        // "..." is a name under ANSI_QUOTES, else a text
        {"DROP TABLE \"A\"", "ANSI_QUOTES", "A"},
        {"DROP TABLE \"A\"", "", ""},
        {"DROP TABLE [A]", nullptr, "A"},
        // what a trigger's body writes, wherever the statement stands
        {"CREATE TRIGGER T1 BEFORE INSERT ON A FOR EACH ROW BEGIN DECLARE CONTINUE HANDLER FOR SQLEXCEPTION "
         "INSERT INTO ERRLOG VALUES (1); l1: LOOP UPDATE C SET N = N + 1; LEAVE l1; END LOOP; "
         "CASE WHEN NEW.X THEN REPLACE INTO D VALUES (1); END CASE; "
         "SET NEW.Y = REPLACE(NEW.Y, 'a', 'b'), NEW.Z = INSERT(NEW.Z, 1, 1, 'c'); "
         "INSERT INTO E VALUES (1) ON DUPLICATE KEY UPDATE N = 2; "
         "SELECT 1 FROM F FOR UPDATE; END",
         "", "A ERRLOG C D E"},
    };
    for (const RulesCase& c : cases) {
        // nullptr picks the default rules; any mode string, even an empty one, picks MariaDB.
        const TScriptRules rules = c.mode ? mariaRules(c.mode) : TScriptRules();
        EXPECT_EQ(shown(StatementTargets(QString::fromUtf8(c.statement), rules)).toStdString(), c.targets)
            << c.statement;
    }
}

// SessionReadingRules gives the rules a statement is read under once the runner has sent it into
// the script's session.
TEST(StatementTargets, SessionRulesReadWhatTheSessionRuns) {
    // The runner sends each statement as written into the script's own session: it is read under
    // the script's rules.
    const TScriptRules session = SessionReadingRules(mariaRules("ANSI_QUOTES"));
    // Backslash escapes stay on because the mode lacks NO_BACKSLASH_ESCAPES, and AnsiQuotes
    // follows from ANSI_QUOTES.
    EXPECT_TRUE(session.BackslashEscapes());
    EXPECT_TRUE(session.AnsiQuotes());
    // With both on, "A" is a name, and 'a\'); DROP TABLE B' stays one text because \' does not
    // close it. So only A is written.
    EXPECT_EQ(
        shown(StatementTargets(QStringLiteral("INSERT INTO \"A\" VALUES ('a\\'); DROP TABLE B')"), session))
            .toStdString(),
        "A");
    // For default rules the session reading keeps an empty SqlMode.
    EXPECT_EQ(SessionReadingRules(TScriptRules()).SqlMode, QString());
}

TEST(StatementTargets, UnqualifiedColumnsOfAMultiTableUpdateNameTheirCandidates) {
    // KT is aliased K, so K.N makes KT the only target. PRICE has no qualifier, so the reading
    // lists it in Unqualified with both joined tables as candidates, in the order they appear.
    const TStatementReading r = ReadStatement(
        QStringLiteral("UPDATE KT K JOIN PRICEBOOK P ON K.I = P.I SET PRICE = P.PRICE, K.N = 1"));
    EXPECT_EQ(shown(r.Targets).toStdString(), "KT");
    ASSERT_EQ(r.Unqualified.size(), 1U);
    EXPECT_EQ(r.Unqualified[0].Column.toStdString(), "PRICE");
    EXPECT_EQ(shown(r.Unqualified[0].Among).toStdString(), "KT PRICEBOOK");
    // StatementTargets takes every candidate.
    EXPECT_EQ(shown(StatementTargets(QStringLiteral("UPDATE KT, PRICEBOOK SET PRICE = 1"))).toStdString(),
              "KT PRICEBOOK");
    // A single-table UPDATE leaves no doubt about a column's table, so Unqualified stays empty.
    EXPECT_TRUE(ReadStatement(QStringLiteral("UPDATE KT SET PRICE = 1")).Unqualified.empty());
}

// Checks Opaque, the label for statements whose writes the reader does not follow: calls, prepared
// or dynamic SQL, compound blocks, stored routines and events.
TEST(StatementTargets, StatementsWhoseWritesCannotBeReadAreOpaque) {
    // The label is the word that makes a statement opaque: "BEGIN" for a labelled block,
    // "PROCEDURE" for CREATE PROCEDURE. It carries through SET STATEMENT ... FOR and through a
    // trigger's body. A transaction BEGIN, the IF() function, DROP PROCEDURE and a column named
    // CALL all give an empty label.
    const Case cases[] = {
        {"CALL REFRESH_PRICES()", "CALL"},
        {"PREPARE s FROM @sql", "PREPARE"},
        {"EXECUTE s", "EXECUTE"},
        {"EXECUTE IMMEDIATE CONCAT('DELETE FROM ', @t)", "EXECUTE IMMEDIATE"},
        {"BEGIN NOT ATOMIC DELETE FROM B; END", "BEGIN NOT ATOMIC"},
        {"lbl: BEGIN NOT ATOMIC END", "BEGIN"},
        {"IF (SELECT 1) THEN DELETE FROM B; END IF", "IF"},
        {"WHILE 0 DO DELETE FROM B; END WHILE", "WHILE"},
        {"FOR i IN 1..3 DO DELETE FROM B; END FOR", "FOR"},
        {"CREATE PROCEDURE P() DELETE FROM B", "PROCEDURE"},
        {"CREATE DEFINER=`a`@`b` FUNCTION F() RETURNS INT BEGIN DELETE FROM B; RETURN 1; END", "FUNCTION"},
        {"CREATE EVENT E ON SCHEDULE EVERY 1 DAY DO DELETE FROM B", "EVENT"},
        {"SET STATEMENT max_statement_time = 1 FOR CALL P()", "CALL"},
        {"CREATE TRIGGER T1 AFTER INSERT ON A FOR EACH ROW CALL P()", "CALL"},
        // read as written
        {"BEGIN", ""},
        {"BEGIN WORK", ""},
        {"BEGIN IMMEDIATE TRANSACTION", ""},
        {"SELECT IF(1, 2, 3)", ""},
        {"DROP PROCEDURE IF EXISTS P", ""},
        {"INSERT INTO A (CALL) VALUES (1)", ""},
    };
    // Each case is read under MariaDB rules with an empty sql_mode.
    for (const Case& c : cases)
        EXPECT_EQ(ReadStatement(QString::fromUtf8(c.statement), mariaRules()).Opaque.toStdString(), c.targets)
            << c.statement;
}

// Checks Databases: each database name in a statement, with its kind, whether IF NOT EXISTS was
// given, and the From/To span of its text.
TEST(StatementTargets, NamesTheDatabasesAStatementNamesAndWhere) {
    struct DbCase {
        const char* statement;
        const char* names; // kind:name@text of each, joined by blanks
    };
    const DbCase cases[] = {
        {"USE shop", "use:shop@shop"},
        {"USE `my shop`", "use:my shop@`my shop`"},
        {"CREATE DATABASE /*!32312 IF NOT EXISTS*/ `shop`", "create+:shop@`shop`"},
        {"CREATE SCHEMA IF NOT EXISTS shop", "create+:shop@shop"},
        {"DROP DATABASE IF EXISTS shop", "drop:shop@shop"},
        {"ALTER DATABASE shop CHARACTER SET utf8mb4", "alter:shop@shop"},
        {"ALTER DATABASE CHARACTER SET utf8mb4", "alter:@"},
        {"ATTACH DATABASE 'x.db' AS x", "attach:ATTACH@ATTACH"},
        {"INSERT INTO shop.KT SELECT * FROM `other` . `PRICEBOOK` P WHERE P.X = @@SESSION.sql_mode",
         "qualifier:shop@shop. qualifier:other@`other` . qualifier:P@P."},
        {"SELECT 1.5, a.b.c, x.*", "qualifier:a@a. qualifier:x@x."},
        {"GRANT ALL ON other.* TO u", "qualifier:other@other."},
        {"SELECT 'shop.KT', `shop.KT`", ""},
        // digits of another script name a database; ASCII digits make a number
        {"DELETE FROM ๑๒๓.T", "qualifier:๑๒๓@๑๒๓."},
        {"SELECT 123.5, 1.x", ""},
    };
    for (const DbCase& c : cases) {
        const QString statement = QString::fromUtf8(c.statement);
        QStringList names;
        for (const TDatabaseName& d : ReadStatement(statement, mariaRules()).Databases) {
            // Each result's kind is read as an index into this list, qualifier first. The list has
            // to keep the same order as the kind values, or every label shifts.
            static const char* const kinds[] = {"qualifier", "use", "create", "drop", "alter", "attach"};
            // A "+" marks IfNotExists. The text after "@" is cut from the statement between From
            // and To, so an empty span leaves nothing after "@".
            names.append(QString::fromLatin1(kinds[d.kind]) +
                         (d.IfNotExists ? QStringLiteral("+") : QString()) + u':' + d.Name + u'@' +
                         statement.mid(d.From, d.To - d.From));
        }
        EXPECT_EQ(names.join(u' ').toStdString(), c.names) << c.statement;
    }
}

// Checks References: tables named without a schema. CTE names such as Q are left out, and so are
// schema-qualified tables. FROM inside EXTRACT, TRIM or SUBSTRING is not a table clause.
TEST(StatementTargets, NamesTheTablesItRefersToWithoutASchema) {
    // REFERENCES and LIKE name B, while the table being created or altered, A, is not listed. A
    // trigger lists the tables its body names but not its ON table.
    const Case cases[] = {
        {"SELECT * FROM A, B b JOIN C ON C.K = b.K LEFT JOIN (D JOIN E) USING (K)", "A B C D E"},
        {"INSERT INTO A SELECT X FROM B WHERE K IN (SELECT K FROM C) AND EXISTS (SELECT 1 FROM D d)",
         "A B C D"},
        {"SELECT EXTRACT(YEAR FROM D), TRIM(BOTH 'x' FROM N), SUBSTRING(N FROM 2) FROM A", "A"},
        {"UPDATE A JOIN B ON A.K = B.K SET A.X = (SELECT MAX(Y) FROM C)", "A B C"},
        {"DELETE FROM a USING A a JOIN B b", "A B"},
        {"DELETE a FROM A a JOIN B", "A B"},
        {"WITH Q AS (SELECT * FROM A) INSERT INTO B SELECT * FROM Q", "A B"},
        {"WITH RECURSIVE Q (N) AS (SELECT 1 UNION SELECT N + 1 FROM Q) SELECT * FROM Q, R", "R"},
        {"CREATE TABLE A (K INT, FOREIGN KEY (K) REFERENCES B (K))", "B"},
        {"CREATE TABLE A LIKE B", "B"},
        {"ALTER TABLE A ADD FOREIGN KEY (K) REFERENCES B (K)", "B"},
        {"INSERT INTO A SELECT * FROM B ON DUPLICATE KEY UPDATE X = 1, Y = 2", "A B"},
        {"SELECT * FROM shop.A JOIN `shop`.B", ""},
        {"CREATE TRIGGER T1 AFTER INSERT ON A FOR EACH ROW BEGIN INSERT INTO L SELECT N FROM P WHERE K = "
         "NEW.K; "
         "END",
         "L P"},
        {"SELECT * FROM A FOR SYSTEM_TIME FROM '2020-01-01' TO '2021-01-01'", "A"},
    };
    for (const Case& c : cases) {
        const QString statement = QString::fromUtf8(c.statement);
        QStringList names;
        for (const TTableReference& ref : ReadStatement(statement, mariaRules()).References) {
            // From has to point at the first character of the name in the statement, so an offset
            // that is wrong by even one character fails here.
            EXPECT_TRUE(statement.mid(ref.From).startsWith(ref.Name)) << c.statement;
            // A name appears once for each place it is seen; the list keeps one of each and is
            // then sorted. The expected string is therefore alphabetical and says nothing about
            // counts or positions.
            if (!names.contains(ref.Name))
                names.append(ref.Name);
        }
        names.sort();
        EXPECT_EQ(names.join(u' ').toStdString(), c.targets) << c.statement;
    }
    // Temporary holds the name a CREATE TEMPORARY TABLE makes, with IF NOT EXISTS skipped, read
    // under the default rules.
    EXPECT_EQ(ReadStatement(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS TMP (A INT)")).Temporary,
              QStringLiteral("TMP"));
}

// Checks ServerWide, the label for statements that act beyond the script's own database: accounts,
// roles, grants, global variables, plugins, replication and server control.
TEST(StatementTargets, StatementsOfTheWholeServerAreNamed) {
    // The label is the words that made the statement server-wide. "SET @@GLOBAL" comes from an
    // @@global. assignment anywhere in the list, blanks around the dot included, even inside a
    // trigger body. An executable comment within the server version counts. Reading @@global on
    // the right of "=", a user variable @global, SET NAMES, START TRANSACTION and a column named
    // global stay session-level and give an empty label.
    const Case cases[] = {
        {"CREATE USER zvpos@localhost IDENTIFIED BY 'x'", "CREATE USER"},
        {"CREATE OR REPLACE USER zvpos", "CREATE OR REPLACE USER"},
        {"DROP USER IF EXISTS zvpos", "DROP USER"},
        {"ALTER USER zvpos ACCOUNT LOCK", "ALTER USER"},
        {"RENAME USER a TO b", "RENAME USER"},
        {"CREATE ROLE r", "CREATE ROLE"},
        {"DROP ROLE r", "DROP ROLE"},
        {"GRANT ALL ON *.* TO zvpos", "GRANT"},
        {"REVOKE INSERT ON shop.* FROM zvpos", "REVOKE"},
        {"SET PASSWORD FOR zvpos = PASSWORD('x')", "SET PASSWORD"},
        {"SET ROLE r", "SET ROLE"},
        {"SET DEFAULT ROLE r FOR zvpos", "SET DEFAULT ROLE"},
        {"SET GLOBAL read_only = 1", "SET GLOBAL"},
        {"SET @x = 1, GLOBAL read_only = 1", "SET GLOBAL"},
        {"SET sql_mode = '', @@global.read_only = 1", "SET @@GLOBAL"},
        {"SET @@GLOBAL . read_only = 1", "SET @@GLOBAL"},
        {"SET PERSIST max_connections = 1", "SET PERSIST"},
        {"SET STATEMENT max_statement_time = 1 FOR SET GLOBAL read_only = 1", "SET GLOBAL"},
        {"/*!40000 SET GLOBAL read_only = 1 */", "SET GLOBAL"},
        {"FLUSH PRIVILEGES", "FLUSH"},
        {"KILL 12", "KILL"},
        {"SHUTDOWN", "SHUTDOWN"},
        {"INSTALL SONAME 'ha_x'", "INSTALL"},
        {"UNINSTALL PLUGIN x", "UNINSTALL"},
        {"CREATE SERVER s FOREIGN DATA WRAPPER mysql OPTIONS (HOST 'h')", "CREATE SERVER"},
        {"RESET MASTER", "RESET"},
        {"PURGE BINARY LOGS BEFORE NOW()", "PURGE"},
        {"CHANGE MASTER TO MASTER_HOST = 'h'", "CHANGE MASTER"},
        {"STOP SLAVE", "STOP SLAVE"},
        {"START REPLICA", "START REPLICA"},
        {"BINLOG 'AAAA'", "BINLOG"},
        {"CREATE FUNCTION f RETURNS STRING SONAME 'f.so'", "CREATE FUNCTION"},
        {"CREATE TRIGGER T1 AFTER INSERT ON A FOR EACH ROW SET GLOBAL read_only = 1", "SET GLOBAL"},
        {"CREATE TRIGGER T1 AFTER INSERT ON A FOR EACH ROW BEGIN SET NEW.X = 1; SET @@global.x = 1; END",
         "SET @@GLOBAL"},
        // the session's own
        {"SET @x = 1, SESSION sql_mode = ''", ""},
        {"SET @global = 1", ""},
        {"SET @x = @@global.read_only", ""},
        {"SET NAMES utf8mb4", ""},
        {"START TRANSACTION", ""},
        {"UPDATE A SET global = 1", ""},
        {"SELECT @@GLOBAL.read_only", ""},
        {"CREATE TRIGGER T1 AFTER INSERT ON A FOR EACH ROW SET NEW.X = @@global.x", ""},
    };
    // Each case is read under MariaDB rules with an empty sql_mode.
    for (const Case& c : cases)
        EXPECT_EQ(ReadStatement(QString::fromUtf8(c.statement), mariaRules()).ServerWide.toStdString(),
                  c.targets)
            << c.statement;
}

// Checks WrittenView. Given a reading, the current database "live" and the known views, it returns
// the view whose rows the statement writes, as the statement spells it.
TEST(StatementTargets, ViewsWrittenThroughAreNamed) {
    // Matching ignores case, so v_shop matches V_SHOP and is returned as v_shop. A schema other
    // than live gives nothing, as does creating, dropping or only reading the view.
    const QStringList views{QStringLiteral("V_SHOP")};
    const struct {
        const char* statement;
        const char* view;
    } cases[] = {
        {"DELETE FROM V_SHOP WHERE A = 1", "V_SHOP"},
        {"UPDATE live.v_shop SET A = 1", "v_shop"},
        {"INSERT INTO V_SHOP VALUES (1)", "V_SHOP"},
        {"UPDATE KT, V_SHOP SET A = 1", "V_SHOP"},
        {"CREATE TRIGGER T1 AFTER INSERT ON A FOR EACH ROW DELETE FROM V_SHOP", "V_SHOP"},
        {"UPDATE other.V_SHOP SET A = 1", ""},
        {"DROP VIEW V_SHOP", ""},
        {"CREATE OR REPLACE VIEW V_SHOP AS SELECT 1", ""},
        {"INSERT INTO KT SELECT * FROM V_SHOP", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WrittenView(ReadStatement(QString::fromUtf8(c.statement), mariaRules()),
                              QStringLiteral("live"), views)
                      .toStdString(),
                  c.view)
            << c.statement;
}

// Calls lists each name followed by a bracketed list. That includes the INSERT table T with its
// column list, shop.F, G with a blank before its list, and the quoted `I`; the text 'H(3)' is left
// out.
TEST(StatementTargets, NamesFollowedByAListMayBeCalls) {
    const TStatementReading r = ReadStatement(
        QStringLiteral("INSERT INTO T (A) SELECT shop.F(1), G (2), 'H(3)', `I`(4) FROM U"), mariaRules());
    EXPECT_EQ(shown(r.Calls).toStdString(), "T shop.F G I");
}

TEST(StatementTargets, DropTriggerNamesItsTrigger) {
    const TStatementReading plain =
        ReadStatement(QStringLiteral("DROP TRIGGER IF EXISTS SHOP_T"), mariaRules());
    // An unqualified trigger gets an empty Schema, and IF EXISTS is skipped.
    EXPECT_EQ(plain.DroppedTrigger, (TStatementTarget{{}, QStringLiteral("SHOP_T")}));
    const TStatementReading qualified =
        ReadStatement(QStringLiteral("DROP TRIGGER `shop`.`T`"), mariaRules());
    EXPECT_EQ(qualified.DroppedTrigger, (TStatementTarget{QStringLiteral("shop"), QStringLiteral("T")}));
    // Any statement other than DROP TRIGGER leaves DroppedTrigger's name empty.
    EXPECT_TRUE(ReadStatement(QStringLiteral("DROP TABLE T"), mariaRules()).DroppedTrigger.Name.isEmpty());
}

// MadeView holds the view a CREATE, CREATE OR REPLACE or ALTER VIEW defines, schema kept, whatever
// options come before VIEW.
TEST(StatementTargets, ViewDefinitionsNameTheirView) {
    for (const char* statement :
         {"CREATE OR REPLACE ALGORITHM=MERGE VIEW shop.V AS SELECT * FROM T",
          "ALTER DEFINER=`a`@`b` VIEW shop.V AS SELECT 1", "CREATE VIEW IF NOT EXISTS shop.V AS SELECT 1"})
        EXPECT_EQ(ReadStatement(QString::fromUtf8(statement), mariaRules()).MadeView,
                  (TStatementTarget{QStringLiteral("shop"), QStringLiteral("V")}))
            << statement;
    // A plain CREATE TABLE defines no view.
    EXPECT_TRUE(
        ReadStatement(QStringLiteral("CREATE TABLE V (A INT)"), mariaRules()).MadeView.Name.isEmpty());
    // a MERGE table's rows are its tables'
    EXPECT_EQ(ReadStatement(
                  QStringLiteral("CREATE TABLE M (A INT) ENGINE = MERGE UNION = (S) INSERT_METHOD = LAST"),
                  mariaRules())
                  .MadeView.Name,
              QStringLiteral("M"));
    // Switching a table's engine to MRG_MyISAM with a UNION also names it, as ENGINE = MERGE does
    // in CREATE TABLE.
    EXPECT_EQ(ReadStatement(QStringLiteral("ALTER TABLE M ENGINE=MRG_MyISAM UNION=(S)"), mariaRules())
                  .MadeView.Name,
              QStringLiteral("M"));
    // Any other engine leaves MadeView empty.
    EXPECT_TRUE(ReadStatement(QStringLiteral("CREATE TABLE M (A INT) ENGINE=InnoDB"), mariaRules())
                    .MadeView.Name.isEmpty());
}

} // namespace

// Every statement goes to the server as written, in the script's own session; each is read under
// the rules it runs with.
TEST(StatementTargets, EachStatementOfAScriptIsReadAsItRuns) {
    // The DELIMITER lines change how the script splits: the trigger ends at "//", so its inner ";"
    // does not cut it, and then ";" is the delimiter again. Under the script's rules the backslash
    // in 'it\'s' escapes the quote, and 'C:\\' ends with one escaped backslash, so neither text
    // closes early.
    const QStringList lines{
        QStringLiteral("DELIMITER //"),
        QStringLiteral("CREATE TRIGGER TR AFTER INSERT ON A FOR EACH ROW BEGIN"),
        QStringLiteral("  SET @x = 'it\\'s'; DELETE FROM B;"),
        QStringLiteral("END //"),
        QStringLiteral("DELIMITER ;"),
        QStringLiteral("INSERT INTO C VALUES ('C:\\\\'); "),
    };
    // The lines are split under MariaDB rules with an empty sql_mode; the second argument is given
    // as empty braces.
    const TScriptReading reading = ReadSqlScript(lines, {}, mariaRules());
    // A problem found while splitting stops the test and is printed.
    ASSERT_TRUE(reading.Problem.isEmpty()) << reading.Problem.toStdString();
    QStringList found;
    // Only statements with non-empty SessionText are read, each under rules built from its own
    // Rules and AsWritten.
    for (const TScriptStatement& s : reading.Statements)
        if (!s.SessionText.isEmpty())
            found.append(shown(StatementTargets(s.SessionText, SessionReadingRules(s.Rules, s.AsWritten))));
    // A "|" separates statements, so "A B|C" means exactly two statements had session text: the
    // trigger, writing A and B, and the insert, writing C.
    EXPECT_EQ(found.join(u'|').toStdString(), "A B|C");
}

// The runner sends MariaDB's executable comments as written; the server reads their text, and so
// does the reader of targets, as far as the server's version takes them.
TEST(StatementTargets, ExecutableCommentsAreReadAsTheServerReadsThem) {
    const Case cases[] = {
        {"/*!40000 ALTER TABLE `D4` DISABLE KEYS */", "D4"},
        {"/*!50003 CREATE*/ /*!50017 DEFINER=`zv`@`localhost`*/ /*!50003 TRIGGER TR AFTER INSERT ON A "
         "FOR EACH ROW DELETE FROM B */",
         "A B"},
        {"/*M!100100 DELETE FROM C */", "C"},
        {"/*!999999 DELETE FROM C */", ""},
        {"/*m! DELETE FROM C */ DELETE FROM D", "D"},
        {"/*!50000 DELETE HISTORY */ FROM E", "E"},
    };
    // Each case is read under MariaDB rules with an empty sql_mode, so the server version above
    // decides which comments run.
    for (const Case& c : cases)
        EXPECT_EQ(shown(StatementTargets(QString::fromUtf8(c.statement), mariaRules())).toStdString(),
                  c.targets)
            << c.statement;
}

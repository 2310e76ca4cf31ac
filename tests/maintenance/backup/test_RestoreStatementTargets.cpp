// The tables and views a statement changes, as the restore reads its scripts: every kind of
// statement that changes a table, names in each way of writing them, and the words that only look
// like names (comments, literals, columns, tables only read).

#include "maintenance/restore/StatementTargets.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// "schema.name" or "name", joined by blanks.
QString shown(const std::vector<TStatementTarget>& targets) {
    QStringList names;
    for (const TStatementTarget& t : targets)
        names.append(t.Schema.isEmpty() ? t.Name : t.Schema + u'.' + t.Name);
    return names.join(u' ');
}

struct Case {
    const char* statement;
    const char* targets;
};

TEST(StatementTargets, NamesWhatEachKindOfStatementChanges) {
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
        {"UPDATE STOCK S JOIN GT_LINE L ON S.K = L.K SET S.A = L.A", "STOCK GT_LINE"},
        {"UPDATE STOCK, GT_LINE SET STOCK.A = GT_LINE.A", "STOCK GT_LINE"},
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
        // read only
        {"SELECT * FROM STOCK", ""},
        {"(SELECT STATION FROM STOCK)", ""},
        {"SET @STATION = 1", ""},
        {"GRANT SELECT ON STOCK TO x", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(StatementTargets(QString::fromUtf8(c.statement))).toStdString(), c.targets)
            << c.statement;
}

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
        {"# STATION\nDROP TABLE STOCK", "STOCK"},
        {"/* DROP TABLE STATION */ DROP TABLE STOCK", "STOCK"},
        {"/* a comment\n over lines: DROP TABLE STATION */\nDROP TABLE STOCK -- , STATION", "STOCK"},
        {"DROP TABLE STOCK /* , STATION */, GT_LINE", "STOCK GT_LINE"},
        {"DROP TABLE STOCK, stock, `Stock`", "STOCK"},
        {"drop table if exists stock", "stock"},
        // MariaDB runs what a "/*!" comment holds
        {"/*!40101 DROP TABLE STOCK */", "STOCK"},
        {"CREATE /*!32312 TEMPORARY */ TABLE SCRATCH (A INT)", ""},
        {"/*M!100000 DROP TABLE STOCK */", "STOCK"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(StatementTargets(QString::fromUtf8(c.statement))).toStdString(), c.targets)
            << c.statement;
}

} // namespace

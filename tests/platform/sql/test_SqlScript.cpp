/*
 * Tests the SQL script helpers: finding where a statement ends, splitting script lines into
 * statements, telling blank or comment-only text, and deciding which statements commit on their
 * own on MariaDB. Each is driven by a table of inputs with the expected answer; the first two use
 * parameterized suites whose PrintTo overloads let googletest show a failing case by its text or
 * name.
 */
#include "platform/sql/SqlScript.h"

#include "QtPrint.h"

#include <gtest/gtest.h>

using namespace zv;

namespace {

// end is the index of the first semicolon outside quotes and comments, or -1 when there is none;
// in "DELETE FROM T; DELETE FROM U" it is 13.
struct EndCase {
    const char* text;
    qsizetype end;
};

// Lets googletest print a failing case as its SQL text.
void PrintTo(const EndCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(std::string(c.text));
}

// Quoted text, doubled quotes and comments hide a semicolon; in "SELECT 'a\\';' FROM T;" the quote
// after the backslash closes the literal, so the semicolon at index 11 counts.
const EndCase kEndCases[] = {
    {"DELETE FROM T; DELETE FROM U", 13},
    {"UPDATE T SET A='x;y' WHERE K=1; X", 30},
    {"UPDATE T SET A=\"x;y\"; X", 20},
    {"SELECT `a;b` FROM T;", 19},
    {"SELECT 1 -- ; not here\n;", 23},
    {"SELECT /* ; */ 1;", 16},
    {"UPDATE T SET A='it''s;' ;", 24},
    {"SELECT 'a\\';' FROM T;", 11}, // a backslash escapes nothing
    {"no end here", -1},
    {"'unclosed ; quote", -1},
};

class StatementEndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(StatementEndTest, FindsTheFirstSemicolonInCode) {
    EXPECT_EQ(SqlFindStatementEnd(QString::fromUtf8(GetParam().text)), GetParam().end) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(All, StatementEndTest, ::testing::ValuesIn(kEndCases));

// lines are the script's lines; statements are what the split must give, each without its ending
// semicolon.
struct SplitCase {
    const char* name;
    QStringList lines;
    QStringList statements;
};

void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.name;
}

// The expectations show lines trimmed outside quoted text and joined with "\r\n", empty statements
// dropped, text after the last semicolon kept, and a trailing comment with no code kept from
// becoming a statement.
const SplitCase kSplitCases[] = {
    {"one per line", {"DELETE FROM A;", "DELETE FROM B;"}, {"DELETE FROM A", "DELETE FROM B"}},
    {"statement over lines", {"  INSERT INTO A", "   VALUES (1);  "}, {"INSERT INTO A\r\nVALUES (1)"}},
    {"two on one line", {"DELETE FROM A; DELETE FROM B;"}, {"DELETE FROM A", "DELETE FROM B"}},
    {"rest of a line starts the next",
     {"DELETE FROM A; INSERT INTO B", "VALUES (2);"},
     {"DELETE FROM A", "INSERT INTO B\r\nVALUES (2)"}},
    {"semicolon in a value", {"INSERT INTO A VALUES ('x;y');"}, {"INSERT INTO A VALUES ('x;y')"}},
    {"semicolon in double quotes and backquotes",
     {"SELECT \"a;b\", `c;d` FROM T;"},
     {"SELECT \"a;b\", `c;d` FROM T"}},
    {"quoted text over lines keeps its blanks and blank lines",
     {"INSERT INTO A VALUES ('first;  ", "", "  third');"},
     {"INSERT INTO A VALUES ('first;  \r\n\r\n  third')"}},
    {"comments do not end statements",
     {"-- drop; everything", "DELETE FROM A /* ; */;"},
     {"-- drop; everything\r\nDELETE FROM A /* ; */"}},
    {"text after the last semicolon runs too",
     {"DELETE FROM A;", "DELETE FROM B"},
     {"DELETE FROM A", "DELETE FROM B"}},
    {"blank lines and empty statements vanish", {"", "   ", ";", "DELETE FROM A;;", ""}, {"DELETE FROM A"}},
    {"a trailing comment is no statement", {"DELETE FROM A;", "-- the end"}, {"DELETE FROM A"}},
    {"doubled quotes inside a value", {"UPDATE A SET N='it''s; fine';"}, {"UPDATE A SET N='it''s; fine'"}},
};

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, SplitsIntoStatements) {
    EXPECT_EQ(SqlSplitStatements(GetParam().lines), GetParam().statements) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(All, SplitTest, ::testing::ValuesIn(kSplitCases));

// True only when nothing but blanks and comments is left; a comment marker inside quotes is text.
TEST(SqlScript, BlankOrComment) {
    EXPECT_TRUE(SqlIsBlankOrComment(QStringLiteral("  -- x\r\n /* y */ ")));
    EXPECT_FALSE(SqlIsBlankOrComment(QStringLiteral("-- x\nSELECT 1")));
    EXPECT_FALSE(SqlIsBlankOrComment(QStringLiteral("'--'")));
}

TEST(SqlScript, StatementsThatCommitOnTheirOwnOnMariaDb) {
    const struct {
        const char* sql;
        bool commits;
    } cases[] = {
        {"CREATE TABLE T (K INT)", true},
        {"  create index IX on T (K)", true},
        {"-- note\r\nALTER TABLE T ADD N INT", true},
        {"/* note */ DROP TABLE T", true},
        {"/*!40101 TRUNCATE TABLE T */", true},
        {"RENAME TABLE A TO B", true},
        {"LOCK TABLES T WRITE", true},
        {"START TRANSACTION", true},
        {"COMMIT", true},
        {"SET PASSWORD = 'x'", true},
        {"set autocommit = 1", true},
        {"CREATE TEMPORARY TABLE TT (K INT)", false},
        {"CREATE OR REPLACE TEMPORARY TABLE TT (K INT)", false},
        {"DROP TEMPORARY TABLE TT", false},
        {"ROLLBACK TO SAVEPOINT S", false},
        {"INSERT INTO T VALUES (1)", false},
        {"UPDATE T SET N = 'CREATE'", false},
        {"(SELECT 1)", false},
        {"/*!40101 SET NAMES utf8 */", false},
        {"SAVEPOINT S", false},
        {"-- CREATE\r\nDELETE FROM T", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SqlCommitsImplicitlyOnMariaDb(QString::fromUtf8(c.sql)), c.commits) << c.sql;
}

} // namespace

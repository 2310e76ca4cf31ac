// Statements of a script file: terminators, SET TERM bodies, comments, quoted terminators,
// sections and word translation.

#include "maintenance/setup/ScriptSplit.h"

#include <gtest/gtest.h>

namespace {

QStringList texts(const std::vector<TScriptStatement>& statements) {
    QStringList out;
    for (const TScriptStatement& s : statements)
        out.append(s.Lines.join(u'\n'));
    return out;
}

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
        {"last statement without terminator is not run",
         {QStringLiteral("DELETE FROM A;"), QStringLiteral("DELETE FROM B")},
         {QStringLiteral("DELETE FROM A")}},
        {"skipped lines",
         {QStringLiteral("// a note"), QStringLiteral(""), QStringLiteral("   "),
          QStringLiteral("/* whole line"), QStringLiteral("DELETE FROM A -- why; not the end"),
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
         {QStringLiteral("INSERT INTO NOTES VALUES (1,"), QStringLiteral("  'x') /* SET TERM ^"),
          QStringLiteral("SET TERM ^"), QStringLiteral(";"), QStringLiteral("DELETE FROM A;")},
         {QStringLiteral("INSERT INTO NOTES VALUES (1,\n  'x')\nSET TERM ^"),
          QStringLiteral("DELETE FROM A")}},
        {"SET TERM starting a statement, any case, switches",
         {QStringLiteral("  set term ^"), QStringLiteral("SELECT ';'^")},
         {QStringLiteral("SELECT ';'")}},
        {"terminator inside a quote under SET TERM",
         {QStringLiteral("SET TERM !!"), QStringLiteral("SELECT '!!' FROM A!!")},
         {QStringLiteral("SELECT '!!' FROM A")}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(texts(SplitSqlScript(c.lines)), c.statements) << c.name;
}

TEST(ScriptSplit, FileBytesDecodedAsOneText) {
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
        {"UTF-8 with a BOM",
         "\xEF\xBB\xBFSELECT 1;\rSELECT 2;",
         {QStringLiteral("SELECT 1;"), QStringLiteral("SELECT 2;")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScriptLines(c.bytes), c.lines) << c.name;
}

TEST(ScriptSplit, StatementTextEndsEachLineWithCrLf) {
    const auto s = SplitSqlScript({QStringLiteral("SELECT 1"), QStringLiteral("FROM A;")});
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].Text(), QStringLiteral("SELECT 1\r\nFROM A\r\n"));
    EXPECT_EQ(s[0].EndLine, 1);
}

TEST(ScriptSplit, SectionKeepsOnlyItsBlocks) {
    const QStringList lines{QStringLiteral("DELETE FROM OUTSIDE;"), QStringLiteral("[mysql]"),
                            QStringLiteral("DELETE FROM M1;"),      QStringLiteral("[SQLITE]"),
                            QStringLiteral("DELETE FROM S1;"),      QStringLiteral("[MYSQL]"),
                            QStringLiteral("DELETE FROM M2;")};
    EXPECT_EQ(FilterScriptSection(lines, QStringLiteral("MySql")),
              (QStringList{QStringLiteral("DELETE FROM M1;"), QStringLiteral("DELETE FROM M2;")}));
    EXPECT_EQ(FilterScriptSection(lines, {}), lines);
}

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
                                     QStringLiteral("SELECT 1 \r\n FROM A")}));
}

} // namespace

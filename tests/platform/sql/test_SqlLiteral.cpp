/*
 * Checks two things in the SQL connection layer: how a trade name and a driver parameter choose a
 * driver kind and its Qt driver name, and how each kind quotes a string literal. Both run as
 * parameterized gtest suites over tables of cases. The PrintTo overloads let gtest name a failing
 * case by its input. Each literal is quoted twice, through SqlQuoteLiteral and through
 * SqlEscapeLiteral wrapped in single quotes, so the two functions must give the same result.
 */
#include "platform/sql/SqlConnection.h"

#include "QtPrint.h"

#include <gtest/gtest.h>

using namespace zv;

namespace {

// One row of the driver table: the two inputs to DriverKindOf, then the kind and Qt driver name
// expected back.
struct KindCase {
    const char* trade;
    const char* driverParam;
    TDriverKind kind;
    const char* qtDriver;
};

void PrintTo(const KindCase& c, std::ostream* os) {
    *os << '"' << c.trade << "\" \"" << c.driverParam << '"';
}

// As the table requires, trade names match regardless of case and an empty trade means MySql. A
// driver parameter such as ADO or DBXMSJETACCESS selects Odbc even when the trade says MYSQL. An
// unmatched trade like ORACLE gives Unknown and an empty Qt driver name.
const KindCase kKindCases[] = {
    {"MYSQL", "", TDriverKind::MySql, "QMYSQL"},
    {"mysql", "", TDriverKind::MySql, "QMYSQL"},
    {"", "", TDriverKind::MySql, "QMYSQL"},
    {"SQLITE", "", TDriverKind::Sqlite, "QSQLITE"},
    {"FIREBIRD", "", TDriverKind::Firebird, "QIBASE"},
    {"INTERBASE", "INTERBASE", TDriverKind::Firebird, "QIBASE"},
    {"ACCESS", "ADO", TDriverKind::Odbc, "QODBC"},
    {"MSACCESS", "OpenOdbcAccess", TDriverKind::Odbc, "QODBC"},
    {"MYSQL", "DBXMSJETACCESS", TDriverKind::Odbc, "QODBC"},
    {"ORACLE", "", TDriverKind::Unknown, ""},
};

class DriverKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(DriverKindTest, TradeNameAndDriverNamePickTheDriver) {
    const KindCase& c = GetParam();
    const TDriverKind kind = DriverKindOf(QString::fromUtf8(c.trade), QString::fromUtf8(c.driverParam));
    // Kinds are compared as ints so that a failure prints numbers.
    EXPECT_EQ(static_cast<int>(kind), static_cast<int>(c.kind)) << c.trade << "/" << c.driverParam;
    EXPECT_EQ(QtDriverOf(kind), QString::fromUtf8(c.qtDriver));
}

INSTANTIATE_TEST_SUITE_P(All, DriverKindTest, ::testing::ValuesIn(kKindCases));

struct LiteralCase {
    QString text;
    QString quoted;
};

// Prints the text as UTF-16 code units, so a NUL or a lone surrogate shows up in the case name.
void PrintTo(const LiteralCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.text.toStdU16String());
}

class QuoteLiteralTest : public ::testing::TestWithParam<LiteralCase> {};

// For these inputs, all four known kinds must quote in exactly the same way.
TEST_P(QuoteLiteralTest, QuotesDoubledNulDroppedLoneSurrogatesReplaced) {
    for (TDriverKind kind :
         {TDriverKind::MySql, TDriverKind::Sqlite, TDriverKind::Firebird, TDriverKind::Odbc}) {
        EXPECT_EQ(SqlQuoteLiteral(kind, GetParam().text), GetParam().quoted);
        EXPECT_EQ(u'\'' + SqlEscapeLiteral(kind, GetParam().text) + u'\'', GetParam().quoted);
    }
}

// Examples: it's becomes 'it''s' because quotes are doubled. Backslashes pass through, so \'
// becomes \''. A NUL is dropped, so the six units of nul\0in give 'nulin'. A lone high surrogate
// becomes U+FFFD and the quote after it is still doubled. A proper surrogate pair is kept.
INSTANTIATE_TEST_SUITE_P(
    All, QuoteLiteralTest,
    ::testing::Values(
        LiteralCase{QStringLiteral("plain"), QStringLiteral("'plain'")},
        LiteralCase{QStringLiteral("it's"), QStringLiteral("'it''s'")},
        LiteralCase{QStringLiteral("''"), QStringLiteral("''''''")},
        LiteralCase{QStringLiteral("back\\slash\\"), QStringLiteral("'back\\slash\\'")},
        LiteralCase{QStringLiteral("\\'; DROP TABLE T; --"), QStringLiteral("'\\''; DROP TABLE T; --'")},
        LiteralCase{QStringLiteral("100%_x"), QStringLiteral("'100%_x'")},
        LiteralCase{QStringLiteral("a\tb\r\nc"), QStringLiteral("'a\tb\r\nc'")},
        LiteralCase{QString::fromUtf16(u"nul\u0000in", 6), QStringLiteral("'nulin'")},
        LiteralCase{QStringLiteral("ภาษาไทย"), QStringLiteral("'ภาษาไทย'")},
        LiteralCase{QString::fromUtf16(u"x\xD83D' OR 1=1 -- "),
                    QString::fromUtf16(u"'x\uFFFD'' OR 1=1 -- '")},
        LiteralCase{QString::fromUtf16(u"\xDC00\xD800"), QString::fromUtf16(u"'\uFFFD\uFFFD'")},
        LiteralCase{QString::fromUtf16(u"\U0001F600'"), QString::fromUtf16(u"'\U0001F600'''")}));

} // namespace

/*
 * Checks how declared column type text maps to a field type, a size, a precision and an unsigned
 * flag, over a table of cases run as parameterized tests. Each case is mapped once from a QString
 * and twice from a UTF-8 char pointer. A null pointer is checked separately. The names and group
 * predicates of field types are checked as well.
 */
#include "platform/sql/FieldType.h"

#include "QtPrint.h"

#include <gtest/gtest.h>

using namespace zv;

namespace {

// size holds the length for text and byte types and the scale for decimals. precision holds the
// total digits, so DECIMAL(19,4) gives size 4, precision 19.
struct DeclCase {
    const char* declared;
    TFieldType type;
    int size;
    int precision;
    bool unsignedLarge = false; // BIGINT UNSIGNED: values beyond ftLargeint's
};

// Shows only the declared text, so a failing instance names its declaration.
void PrintTo(const DeclCase& c, std::ostream* os) {
    *os << '"' << c.declared << '"';
}

// Bare NUMERIC defaults to 19 digits with 4 decimals, and NUMERIC(10) to scale 0. CHAR without a
// length is length 1. INT UNSIGNED widens to ftLargeint without the unsigned flag. BIGINT UNSIGNED
// keeps ftLargeint but sets the flag. Empty or unrecognized text is ftUnknown.
const DeclCase kDeclCases[] = {
    {"VARCHAR(60)", ftString, 60, 0},
    {"varchar(13)", ftString, 13, 0},
    {"CHAR(1)", ftString, 1, 0},
    {"CHAR", ftString, 1, 0},
    {"NVARCHAR(40)", ftString, 40, 0},
    {"VARCHAR(20) CHARACTER SET utf8mb4", ftString, 20, 0},
    {"CHARACTER VARYING(8)", ftString, 8, 0},
    {"TEXT", ftMemo, 0, 0},
    {"LONGTEXT", ftMemo, 0, 0},
    {"INTEGER", ftInteger, 0, 0},
    {"INT", ftInteger, 0, 0},
    {"int unsigned", ftLargeint, 0, 0},
    {"SMALLINT", ftSmallint, 0, 0},
    {"SMALLINT UNSIGNED", ftWord, 0, 0},
    {"TINYINT", ftSmallint, 0, 0},
    {"BIGINT", ftLargeint, 0, 0},
    {"BIGINT UNSIGNED", ftLargeint, 0, 0, true},
    {"bigint(20) unsigned zerofill", ftLargeint, 0, 0, true},
    {"BOOLEAN", ftBoolean, 0, 0},
    {"DECIMAL(19,4)", ftFMTBcd, 4, 19},
    {"decimal(19, 4)", ftFMTBcd, 4, 19},
    {"NUMERIC(16,2)", ftFMTBcd, 2, 16},
    {"NUMERIC(10)", ftFMTBcd, 0, 10},
    {"NUMERIC", ftFMTBcd, 4, 19},
    {"MONEY", ftCurrency, 4, 19},
    {"DOUBLE", ftFloat, 0, 0},
    {"DOUBLE PRECISION", ftFloat, 0, 0},
    {"REAL", ftFloat, 0, 0},
    {"FLOAT", ftFloat, 0, 0},
    {"DATE", ftDate, 0, 0},
    {"TIME", ftTime, 0, 0},
    {"DATETIME", ftDateTime, 0, 0},
    {"TIMESTAMP", ftTimeStamp, 0, 0},
    {"BLOB", ftBlob, 0, 0},
    {"LONGBLOB", ftBlob, 0, 0},
    {"IMAGE", ftGraphic, 0, 0},
    {"BINARY(16)", ftBytes, 16, 0},
    {"VARBINARY(255)", ftVarBytes, 255, 0},
    // SQLite affinity names.
    {"UNSIGNED BIG INT", ftLargeint, 0, 0, true},
    {"NATIVE CHARACTER(70)", ftString, 70, 0},
    {"", ftUnknown, 0, 0},
    {"WHATEVER", ftUnknown, 0, 0},
};

class DeclaredTypeTest : public ::testing::TestWithParam<DeclCase> {};

TEST_P(DeclaredTypeTest, MapsToFieldType) {
    const DeclCase& c = GetParam();
    // As text, and as the UTF-8 a database library gives (twice: the second from the kept result).
    for (int run = 0; run < 3; ++run) {
        // Run 0 maps from a QString. Runs 1 and 2 map the same declaration from a char pointer,
        // and the second must match the first.
        const TFieldTypeInfo info = run == 0 ? FieldTypeOfDeclaredType(QString::fromUtf8(c.declared))
                                             : FieldTypeOfDeclaredType(c.declared);
        // Comparing names rather than enum values gives readable failures.
        EXPECT_EQ(FieldTypeName(info.DataType), FieldTypeName(c.type)) << c.declared << " run " << run;
        EXPECT_EQ(info.Size, c.size) << c.declared << " run " << run;
        EXPECT_EQ(info.Precision, c.precision) << c.declared << " run " << run;
        EXPECT_EQ(info.Unsigned, c.unsignedLarge) << c.declared << " run " << run;
    }
}

TEST(DeclaredTypeUtf8, NoTypeIsUnknown) {
    // A null declaration maps to ftUnknown instead of failing.
    EXPECT_EQ(FieldTypeOfDeclaredType(static_cast<const char*>(nullptr)).DataType, ftUnknown);
}

INSTANTIATE_TEST_SUITE_P(All, DeclaredTypeTest, ::testing::ValuesIn(kDeclCases));

TEST(FieldTypeGroups, NamesAndGroupsFollowThePlatform) {
    EXPECT_EQ(FieldTypeName(ftFMTBcd), QStringLiteral("ftFMTBcd"));
    EXPECT_EQ(FieldTypeName(ftDataSet), QStringLiteral("ftDataSet"));
    EXPECT_EQ(FieldTypeName(ftTimeStamp), QStringLiteral("ftTimeStamp"));
    EXPECT_TRUE(IsStringFieldType(ftMemo));
    EXPECT_FALSE(IsStringFieldType(ftBlob));
    EXPECT_TRUE(IsIntegerFieldType(ftLargeint));
    EXPECT_FALSE(IsIntegerFieldType(ftFloat));
    EXPECT_TRUE(IsDecimalFieldType(ftFMTBcd));
    EXPECT_TRUE(IsDateTimeFieldType(ftTimeStamp));
    EXPECT_TRUE(IsBlobFieldType(ftGraphic));
    EXPECT_FALSE(IsBlobFieldType(ftVarBytes));
}

} // namespace

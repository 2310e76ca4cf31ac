/*
 * Checks the four field hooks, which attach validation, text parsing and display and edit formats
 * to fields of a client dataset. Each test starts from a fixture that writes the baht and quantity
 * digit settings, rebuilds the shared masks, and appends one record to a five-field in-memory
 * dataset. A test applies a hook to a field, drives a value in through SetValue or SetText, and
 * then compares the raised message, the stored string or the formatted text with its table.
 * Wherever formats are compared, the digit settings are written before the hook is applied, so the
 * hook picks up formats built from those settings.
 */
#include "framework/data/ZDBBaht.h"

#include "QtPrint.h"
#include "Raised.h"
#include "TempEnv.h"
#include "platform/dataset/ClientDataSet.h"
#include "share/VerInfo.h"
#include "share/ZShData.h"

#include <gtest/gtest.h>

using zv::TClientDataSet;
using zv::TField;
using zv::TVariant;

namespace {

using Hook = void (*)(TClientDataSet&, const QString&);

// These messages are compared verbatim with what raised() returns, so each must match the hook's
// text exactly. The double space in Above0 is part of that text.
const QString Between1And100 = QStringLiteral("มูลค่าที่บันทึกต้องอยู่ระหว่าง 1 ถึง 100");
const QString AtLeast0 = QStringLiteral("มูลค่าที่บันทึกต้องมากกว่า หรือ เท่ากับ 0");
const QString Above0 = QStringLiteral("มูลค่าที่บันทึกต้องมากกว่า  0");
const QString InvalidValue = QStringLiteral("ค่าที่บันทึกไม่ถูกต้อง");

using zvtest::raised;

// A record being appended, with the digit settings read from the registry of a private folder.
class FieldHooksTest : public ::testing::Test {
protected:
    // The digits are set first so the format strings exist before any field is hooked. The record
    // is left appended, so SetValue and SetText in the tests write without calling Edit.
    void SetUp() override {
        setDigits(QStringLiteral("2"), QStringLiteral("4"));
        ds.FieldDefs().Add(QStringLiteral("DI_PERCENT"), zv::ftFloat);
        // The field has size 4 and precision 19. The -0.0001 case below expects a refusal, so the
        // field must keep that fraction rather than round it to zero.
        ds.FieldDefs().Add(QStringLiteral("DI_AMOUNT"), zv::ftBCD, 4).Precision = 19;
        ds.FieldDefs().Add(QStringLiteral("DI_QTY"), zv::ftInteger);
        ds.FieldDefs().Add(QStringLiteral("DI_COUNT"), zv::ftLargeint);
        // This string field shows that a hook on a non-numeric field still installs both handlers
        // and still parses typed numbers, but sets no formats.
        ds.FieldDefs().Add(QStringLiteral("DI_NOTE"), zv::ftString, 20);
        ds.CreateDataSet();
        ds.Append();
    }
    // Writes both settings under the Default section and then calls SetEditMaskAndFormatStr to
    // rebuild the shared masks and format strings. A field must be hooked again after this call to
    // be compared against the new formats.
    void setDigits(const QString& baht, const QString& qty) {
        MyZuvelRegistry->WriteRegistryString(QString(), QStringLiteral("Default"),
                                             QStringLiteral("BahtDigit"), baht);
        MyZuvelRegistry->WriteRegistryString(QString(), QStringLiteral("Default"), QStringLiteral("QtyDigit"),
                                             qty);
        SetEditMaskAndFormatStr();
    }
    // Converts the Latin-1 name for FieldByName. Callers pass only the names defined in SetUp.
    TField& field(const char* name) { return ds.FieldByName(QLatin1String(name)); }

    // env is declared before ds, so it is constructed first and destroyed last, and the
    // environment exists for the dataset's whole lifetime.
    zvtest::TempEnv env;
    TClientDataSet ds;
};

// With 2 baht digits and 4 qty digits, the percent and baht masks get two decimals and the percent
// display adds a trailing %. The integer hooks get no decimals at all, so the qty setting of 4
// does not show in their formats.
TEST_F(FieldHooksTest, HooksAttachValidationParserAndFormats) {
    const struct {
        Hook hook;
        const char* field;
        QString display;
        QString edit;
    } cases[] = {
        {SetPercentField, "DI_PERCENT", QStringLiteral("###,###,###,##0.00%"),
         QStringLiteral("###########0.00")},
        {SetBahtField, "DI_AMOUNT", QStringLiteral("###,###,###,##0.00"), QStringLiteral("###########0.00")},
        {SetPositiveIntField, "DI_QTY", QStringLiteral("###,###,###,##0"), QStringLiteral("###########0")},
        {SetNonNegativeIntField, "DI_COUNT", QStringLiteral("###,###,###,##0"),
         QStringLiteral("###########0")},
        {SetBahtField, "DI_NOTE", QString(), QString()}, // not numeric: no formats
    };
    for (const auto& c : cases) {
        // All cases share one test body, so the trace tags any failure with the field name.
        SCOPED_TRACE(c.field);
        c.hook(ds, QLatin1String(c.field));
        TField& f = field(c.field);
        // The cast checks only that a handler is set, not what it does. The tests below cover the
        // behaviour.
        EXPECT_TRUE(static_cast<bool>(f.OnValidate));
        EXPECT_TRUE(static_cast<bool>(f.OnSetText));
        EXPECT_EQ(f.DisplayFormat, c.display);
        EXPECT_EQ(f.EditFormat, c.edit);
    }
}

// Given an unknown name, each hook must neither throw nor touch a field. raised() returns an empty
// string when nothing is thrown.
TEST_F(FieldHooksTest, AHookForAMissingFieldChangesNothing) {
    for (Hook hook : {SetPercentField, SetBahtField, SetPositiveIntField, SetNonNegativeIntField}) {
        EXPECT_EQ(raised([&] { hook(ds, QStringLiteral("NO_SUCH_FIELD")); }), QString());
        for (TField* f : {&field("DI_PERCENT"), &field("DI_AMOUNT"), &field("DI_QTY"), &field("DI_NOTE")}) {
            EXPECT_FALSE(static_cast<bool>(f->OnValidate)) << f->FieldName().toStdString();
            EXPECT_FALSE(static_cast<bool>(f->OnSetText)) << f->FieldName().toStdString();
            EXPECT_EQ(f->DisplayFormat, QString());
        }
    }
}

// The percent rule accepts 0 to 100 inclusive, and the baht and non-negative rules accept 0 and
// up. The positive rule refuses 0, negatives and null. Null becomes 0 wherever it is accepted.
// Only the baht and count messages end with CRLF and the field name in brackets.
TEST_F(FieldHooksTest, ValidationRefusesValuesOutsideTheRule) {
    const struct {
        Hook hook;
        const char* field;
        TVariant value;
        QString message; // empty: accepted
        QString stored;  // afterwards; a refusal keeps the previous 7
    } cases[] = {
        {SetPercentField, "DI_PERCENT", TVariant::Null(), QString(), QStringLiteral("0")},
        {SetPercentField, "DI_PERCENT", TVariant(0.0), QString(), QStringLiteral("0")},
        {SetPercentField, "DI_PERCENT", TVariant(100.0), QString(), QStringLiteral("100")},
        {SetPercentField, "DI_PERCENT", TVariant(0.5), QString(), QStringLiteral("0.5")},
        {SetPercentField, "DI_PERCENT", TVariant(100.01), Between1And100, QStringLiteral("7")},
        {SetPercentField, "DI_PERCENT", TVariant(-0.01), Between1And100, QStringLiteral("7")},
        {SetBahtField, "DI_AMOUNT", TVariant::Null(), QString(), QStringLiteral("0")},
        {SetBahtField, "DI_AMOUNT", TVariant(0.0), QString(), QStringLiteral("0")},
        {SetBahtField, "DI_AMOUNT", TVariant(1234.5), QString(), QStringLiteral("1234.5")},
        {SetBahtField, "DI_AMOUNT", TVariant(-1), AtLeast0 + QStringLiteral("\r\n(DI_AMOUNT)"),
         QStringLiteral("7")},
        {SetBahtField, "DI_AMOUNT", TVariant(-0.0001), AtLeast0 + QStringLiteral("\r\n(DI_AMOUNT)"),
         QStringLiteral("7")},
        {SetPositiveIntField, "DI_QTY", TVariant(1), QString(), QStringLiteral("1")},
        {SetPositiveIntField, "DI_QTY", TVariant(0), Above0, QStringLiteral("7")},
        {SetPositiveIntField, "DI_QTY", TVariant(-5), Above0, QStringLiteral("7")},
        {SetPositiveIntField, "DI_QTY", TVariant::Null(), Above0, QStringLiteral("7")},
        {SetNonNegativeIntField, "DI_COUNT", TVariant(0), QString(), QStringLiteral("0")},
        {SetNonNegativeIntField, "DI_COUNT", TVariant::Null(), QString(), QStringLiteral("0")},
        {SetNonNegativeIntField, "DI_COUNT", TVariant(-1), AtLeast0 + QStringLiteral("\r\n(DI_COUNT)"),
         QStringLiteral("7")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.value.toString().toStdString());
        TField& f = field(c.field);
        // Clearing the validator lets the baseline 7 be written unchecked, whatever hook an
        // earlier case left on the same field.
        f.OnValidate = nullptr;
        // Every rule accepts 7, and 7 is never the result of an accepted case, so a refusal shows
        // up as 7 left in place.
        f.SetValue(TVariant(7));
        c.hook(ds, QLatin1String(c.field));
        EXPECT_EQ(raised([&] { f.SetValue(c.value); }), c.message);
        EXPECT_EQ(f.AsString(), c.stored);
        // A value is never left null: an accepted null is stored as 0, and a refused one keeps the
        // 7.
        EXPECT_FALSE(f.IsNull());
    }
}

// Typed text goes through the OnSetText parser. Empty text becomes 0, except under the positive
// rule, which refuses it. Text such as 1,000 or 12x fails to parse and gives the parse message
// followed by InvalidValue on a new line. A number that parses then meets the same range rule as
// SetValue, so -1 gives the AtLeast0 message. On the string field DI_NOTE, 12.50 is stored as
// 12.5.
TEST_F(FieldHooksTest, TypedTextIsParsedAsANumber) {
    const struct {
        Hook hook;
        const char* field;
        QString typed;
        QString message; // empty: accepted
        QString stored;  // afterwards; a refusal keeps the previous 7
    } cases[] = {
        {SetPercentField, "DI_PERCENT", QString(), QString(), QStringLiteral("0")},
        {SetPercentField, "DI_PERCENT", QStringLiteral("12.5"), QString(), QStringLiteral("12.5")},
        {SetPercentField, "DI_PERCENT", QStringLiteral("100.01"), Between1And100, QStringLiteral("7")},
        {SetBahtField, "DI_AMOUNT", QString(), QString(), QStringLiteral("0")},
        {SetBahtField, "DI_AMOUNT", QStringLiteral("1000"), QString(), QStringLiteral("1000")},
        {SetBahtField, "DI_AMOUNT", QStringLiteral("0.25"), QString(), QStringLiteral("0.25")},
        {SetBahtField, "DI_AMOUNT", QStringLiteral("1,000"),
         QStringLiteral("'1,000' is not a valid floating point value\r\n") + InvalidValue,
         QStringLiteral("7")},
        {SetBahtField, "DI_AMOUNT", QStringLiteral("abc"),
         QStringLiteral("'abc' is not a valid floating point value\r\n") + InvalidValue, QStringLiteral("7")},
        {SetBahtField, "DI_AMOUNT", QStringLiteral("-1"), AtLeast0 + QStringLiteral("\r\n(DI_AMOUNT)"),
         QStringLiteral("7")},
        {SetBahtField, "DI_NOTE", QStringLiteral("12.50"), QString(), QStringLiteral("12.5")},
        {SetPositiveIntField, "DI_QTY", QStringLiteral("3"), QString(), QStringLiteral("3")},
        {SetPositiveIntField, "DI_QTY", QString(), Above0, QStringLiteral("7")},
        {SetNonNegativeIntField, "DI_COUNT", QStringLiteral("12x"),
         QStringLiteral("'12x' is not a valid floating point value\r\n") + InvalidValue, QStringLiteral("7")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed.toStdString());
        TField& f = field(c.field);
        f.OnValidate = nullptr;
        f.SetValue(TVariant(7));
        c.hook(ds, QLatin1String(c.field));
        // Whatever SetText throws is caught and compared as one full string, including the CRLF
        // between the parse message and InvalidValue.
        EXPECT_EQ(raised([&] { f.SetText(c.typed); }), c.message);
        EXPECT_EQ(f.AsString(), c.stored);
    }
}

// The amount field is hooked again under 2, 3 and 4 baht digits. For 1234567.5, the display gains
// grouping and that many decimals (1,234,567.50 for 2), and the edit text keeps the same decimals
// without grouping.
TEST_F(FieldHooksTest, FormatsFollowTheDigitSettings) {
    const struct {
        QString bahtDigit;
        QString display;
        QString edit;
        QString shown;  // 1234567.5 in the amount field
        QString edited; // its edit text
    } cases[] = {
        {QStringLiteral("2"), QStringLiteral("###,###,###,##0.00"), QStringLiteral("###########0.00"),
         QStringLiteral("1,234,567.50"), QStringLiteral("1234567.50")},
        {QStringLiteral("3"), QStringLiteral("###,###,###,##0.000"), QStringLiteral("###########0.000"),
         QStringLiteral("1,234,567.500"), QStringLiteral("1234567.500")},
        {QStringLiteral("4"), QStringLiteral("###,###,###,##0.0000"), QStringLiteral("###########0.0000"),
         QStringLiteral("1,234,567.5000"), QStringLiteral("1234567.5000")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bahtDigit.toStdString());
        // The qty setting is 0 here, and the amount formats follow only the baht setting.
        setDigits(c.bahtDigit, QStringLiteral("0"));
        SetBahtField(ds, QStringLiteral("DI_AMOUNT"));
        TField& f = field("DI_AMOUNT");
        EXPECT_EQ(f.DisplayFormat, c.display);
        EXPECT_EQ(f.EditFormat, c.edit);
        f.SetText(QStringLiteral("1234567.5"));
        EXPECT_EQ(f.DisplayText(), c.shown);
        EXPECT_EQ(f.Text(), c.edited);
    }

    // This runs after the loop, while the baht setting is 4, yet the percent field shows two
    // decimals, so its format does not follow that setting.
    SetPercentField(ds, QStringLiteral("DI_PERCENT"));
    field("DI_PERCENT").SetText(QStringLiteral("7.5"));
    EXPECT_EQ(field("DI_PERCENT").DisplayText(), QStringLiteral("7.50%"));
    EXPECT_EQ(field("DI_PERCENT").Text(), QStringLiteral("7.50"));

    // With the qty setting at 0, the integer field shows thousands grouping and no decimals. Its
    // edit text has no grouping.
    SetPositiveIntField(ds, QStringLiteral("DI_QTY"));
    field("DI_QTY").SetText(QStringLiteral("1234567"));
    EXPECT_EQ(field("DI_QTY").DisplayText(), QStringLiteral("1,234,567"));
    EXPECT_EQ(field("DI_QTY").Text(), QStringLiteral("1234567"));
}

} // namespace

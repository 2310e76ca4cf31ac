#include "framework/data/ZDBBaht.h"

#include "QtPrint.h"
#include "Raised.h"
#include "TempEnv.h"
#include "platform/dataset/ClientDataSet.h"
#include "share/VerInfo.h"
#include "share/ZShData.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using zv::TClientDataSet;
using zv::TField;
using zv::TVariant;

namespace {

using Hook = void (*)(TClientDataSet&, const QString&);

const QString Between1And100 = u"มูลค่าที่บันทึกต้องอยู่ระหว่าง 1 ถึง 100"_s;
const QString AtLeast0 = u"มูลค่าที่บันทึกต้องมากกว่า หรือ เท่ากับ 0"_s;
const QString Above0 = u"มูลค่าที่บันทึกต้องมากกว่า  0"_s;
const QString InvalidValue = u"ค่าที่บันทึกไม่ถูกต้อง"_s;

using zvtest::raised;

// A record being appended, with the digit settings read from the registry of a private folder.
class FieldHooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        setDigits(u"2"_s, u"4"_s);
        ds.FieldDefs().Add(u"DI_PERCENT"_s, zv::ftFloat);
        ds.FieldDefs().Add(u"DI_AMOUNT"_s, zv::ftBCD, 4).Precision = 19;
        ds.FieldDefs().Add(u"DI_QTY"_s, zv::ftInteger);
        ds.FieldDefs().Add(u"DI_COUNT"_s, zv::ftLargeint);
        ds.FieldDefs().Add(u"DI_NOTE"_s, zv::ftString, 20);
        ds.CreateDataSet();
        ds.Append();
    }
    void setDigits(const QString& baht, const QString& qty) {
        MyZuvelRegistry->WriteRegistryString(QString(), u"Default"_s, u"BahtDigit"_s, baht);
        MyZuvelRegistry->WriteRegistryString(QString(), u"Default"_s, u"QtyDigit"_s, qty);
        SetEditMaskAndFormatStr();
    }
    TField& field(const char* name) { return ds.FieldByName(QLatin1String(name)); }

    zvtest::TempEnv env;
    TClientDataSet ds;
};

TEST_F(FieldHooksTest, HooksAttachValidationParserAndFormats) {
    const struct {
        Hook hook;
        const char* field;
        QString display;
        QString edit;
    } cases[] = {
        {SetPercentField, "DI_PERCENT", u"###,###,###,##0.00%"_s, u"###########0.00"_s},
        {SetBahtField, "DI_AMOUNT", u"###,###,###,##0.00"_s, u"###########0.00"_s},
        {SetPositiveIntField, "DI_QTY", u"###,###,###,##0"_s, u"###########0"_s},
        {SetNonNegativeIntField, "DI_COUNT", u"###,###,###,##0"_s, u"###########0"_s},
        {SetBahtField, "DI_NOTE", QString(), QString()}, // not numeric: no formats
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        c.hook(ds, QLatin1String(c.field));
        TField& f = field(c.field);
        EXPECT_TRUE(static_cast<bool>(f.OnValidate));
        EXPECT_TRUE(static_cast<bool>(f.OnSetText));
        EXPECT_EQ(f.DisplayFormat, c.display);
        EXPECT_EQ(f.EditFormat, c.edit);
    }
}

TEST_F(FieldHooksTest, AHookForAMissingFieldChangesNothing) {
    for (Hook hook : {SetPercentField, SetBahtField, SetPositiveIntField, SetNonNegativeIntField}) {
        EXPECT_EQ(raised([&] { hook(ds, u"NO_SUCH_FIELD"_s); }), QString());
        for (TField* f : {&field("DI_PERCENT"), &field("DI_AMOUNT"), &field("DI_QTY"), &field("DI_NOTE")}) {
            EXPECT_FALSE(static_cast<bool>(f->OnValidate)) << f->FieldName().toStdString();
            EXPECT_FALSE(static_cast<bool>(f->OnSetText)) << f->FieldName().toStdString();
            EXPECT_EQ(f->DisplayFormat, QString());
        }
    }
}

TEST_F(FieldHooksTest, ValidationRefusesValuesOutsideTheRule) {
    const struct {
        Hook hook;
        const char* field;
        TVariant value;
        QString message; // empty: accepted
        QString stored;  // afterwards; a refusal keeps the previous 7
    } cases[] = {
        {SetPercentField, "DI_PERCENT", TVariant::Null(), QString(), u"0"_s},
        {SetPercentField, "DI_PERCENT", TVariant(0.0), QString(), u"0"_s},
        {SetPercentField, "DI_PERCENT", TVariant(100.0), QString(), u"100"_s},
        {SetPercentField, "DI_PERCENT", TVariant(0.5), QString(), u"0.5"_s},
        {SetPercentField, "DI_PERCENT", TVariant(100.01), Between1And100, u"7"_s},
        {SetPercentField, "DI_PERCENT", TVariant(-0.01), Between1And100, u"7"_s},
        {SetBahtField, "DI_AMOUNT", TVariant::Null(), QString(), u"0"_s},
        {SetBahtField, "DI_AMOUNT", TVariant(0.0), QString(), u"0"_s},
        {SetBahtField, "DI_AMOUNT", TVariant(1234.5), QString(), u"1234.5"_s},
        {SetBahtField, "DI_AMOUNT", TVariant(-1), AtLeast0 + u"\r\n(DI_AMOUNT)"_s, u"7"_s},
        {SetBahtField, "DI_AMOUNT", TVariant(-0.0001), AtLeast0 + u"\r\n(DI_AMOUNT)"_s, u"7"_s},
        {SetPositiveIntField, "DI_QTY", TVariant(1), QString(), u"1"_s},
        {SetPositiveIntField, "DI_QTY", TVariant(0), Above0, u"7"_s},
        {SetPositiveIntField, "DI_QTY", TVariant(-5), Above0, u"7"_s},
        {SetPositiveIntField, "DI_QTY", TVariant::Null(), Above0, u"7"_s},
        {SetNonNegativeIntField, "DI_COUNT", TVariant(0), QString(), u"0"_s},
        {SetNonNegativeIntField, "DI_COUNT", TVariant::Null(), QString(), u"0"_s},
        {SetNonNegativeIntField, "DI_COUNT", TVariant(-1), AtLeast0 + u"\r\n(DI_COUNT)"_s, u"7"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.value.toString().toStdString());
        TField& f = field(c.field);
        f.OnValidate = nullptr;
        f.SetValue(TVariant(7));
        c.hook(ds, QLatin1String(c.field));
        EXPECT_EQ(raised([&] { f.SetValue(c.value); }), c.message);
        EXPECT_EQ(f.AsString(), c.stored);
        EXPECT_FALSE(f.IsNull());
    }
}

TEST_F(FieldHooksTest, TypedTextIsParsedAsANumber) {
    const struct {
        Hook hook;
        const char* field;
        QString typed;
        QString message; // empty: accepted
        QString stored;  // afterwards; a refusal keeps the previous 7
    } cases[] = {
        {SetPercentField, "DI_PERCENT", QString(), QString(), u"0"_s},
        {SetPercentField, "DI_PERCENT", u"12.5"_s, QString(), u"12.5"_s},
        {SetPercentField, "DI_PERCENT", u"100.01"_s, Between1And100, u"7"_s},
        {SetBahtField, "DI_AMOUNT", QString(), QString(), u"0"_s},
        {SetBahtField, "DI_AMOUNT", u"1000"_s, QString(), u"1000"_s},
        {SetBahtField, "DI_AMOUNT", u"0.25"_s, QString(), u"0.25"_s},
        {SetBahtField, "DI_AMOUNT", u"1,000"_s,
         u"'1,000' is not a valid floating point value\r\n"_s + InvalidValue, u"7"_s},
        {SetBahtField, "DI_AMOUNT", u"abc"_s,
         u"'abc' is not a valid floating point value\r\n"_s + InvalidValue, u"7"_s},
        {SetBahtField, "DI_AMOUNT", u"-1"_s, AtLeast0 + u"\r\n(DI_AMOUNT)"_s, u"7"_s},
        {SetBahtField, "DI_NOTE", u"12.50"_s, QString(), u"12.5"_s},
        {SetPositiveIntField, "DI_QTY", u"3"_s, QString(), u"3"_s},
        {SetPositiveIntField, "DI_QTY", QString(), Above0, u"7"_s},
        {SetNonNegativeIntField, "DI_COUNT", u"12x"_s,
         u"'12x' is not a valid floating point value\r\n"_s + InvalidValue, u"7"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed.toStdString());
        TField& f = field(c.field);
        f.OnValidate = nullptr;
        f.SetValue(TVariant(7));
        c.hook(ds, QLatin1String(c.field));
        EXPECT_EQ(raised([&] { f.SetText(c.typed); }), c.message);
        EXPECT_EQ(f.AsString(), c.stored);
    }
}

TEST_F(FieldHooksTest, FormatsFollowTheDigitSettings) {
    const struct {
        QString bahtDigit;
        QString display;
        QString edit;
        QString shown;  // 1234567.5 in the amount field
        QString edited; // its edit text
    } cases[] = {
        {u"2"_s, u"###,###,###,##0.00"_s, u"###########0.00"_s, u"1,234,567.50"_s, u"1234567.50"_s},
        {u"3"_s, u"###,###,###,##0.000"_s, u"###########0.000"_s, u"1,234,567.500"_s, u"1234567.500"_s},
        {u"4"_s, u"###,###,###,##0.0000"_s, u"###########0.0000"_s, u"1,234,567.5000"_s, u"1234567.5000"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bahtDigit.toStdString());
        setDigits(c.bahtDigit, u"0"_s);
        SetBahtField(ds, u"DI_AMOUNT"_s);
        TField& f = field("DI_AMOUNT");
        EXPECT_EQ(f.DisplayFormat, c.display);
        EXPECT_EQ(f.EditFormat, c.edit);
        f.SetText(u"1234567.5"_s);
        EXPECT_EQ(f.DisplayText(), c.shown);
        EXPECT_EQ(f.Text(), c.edited);
    }

    SetPercentField(ds, u"DI_PERCENT"_s);
    field("DI_PERCENT").SetText(u"7.5"_s);
    EXPECT_EQ(field("DI_PERCENT").DisplayText(), u"7.50%"_s);
    EXPECT_EQ(field("DI_PERCENT").Text(), u"7.50"_s);

    SetPositiveIntField(ds, u"DI_QTY"_s);
    field("DI_QTY").SetText(u"1234567"_s);
    EXPECT_EQ(field("DI_QTY").DisplayText(), u"1,234,567"_s);
    EXPECT_EQ(field("DI_QTY").Text(), u"1234567"_s);
}

} // namespace

#include "share/ZdbDate.h"

#include "QtPrint.h"
#include "Raised.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/EditMask.h"
#include "share/ZShData.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using zv::EncodeDate;
using zv::EncodeTime;
using zv::TClientDataSet;
using zv::TDateTime;
using zv::TField;
using zv::TVariant;

namespace {

const QString OutOfRange = u"ปีไม่ได้อยู่ในช่วง ปีปัจจุบัน บวก หรือ ลบ หนึ่งร้อยปี"_s;
const QString CrLf = u"\r\n"_s;

QString invalidDate(const QString& text) {
    return text + u" วันที่ไม่ถูกต้อง"_s;
}
QString invalidTime(const QString& text, const QString& cause) {
    return text + u" เวลาไม่ถูกต้อง"_s + CrLf + cause;
}
QString invalidYear(const QString& text, const QString& cause) {
    return text + u" ปีไม่ถูกต้อง"_s + CrLf + cause;
}

using zvtest::raised;

std::optional<TDateTime> valueOf(const TField& f) {
    if (f.IsNull())
        return std::nullopt;
    return f.AsDateTime();
}

// Today is 15 June 2025 09:30; one record being appended to a dataset with a field per kind.
class DbDateTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedYearBase = YearBase;
        zv::setClock(std::make_shared<zv::FixedClock>(EncodeDate(2025, 6, 15) + EncodeTime(9, 30, 0, 0)));
        ds.FieldDefs().Add(u"D"_s, zv::ftDate);
        ds.FieldDefs().Add(u"DN"_s, zv::ftDate);
        ds.FieldDefs().Add(u"DT"_s, zv::ftDateTime);
        ds.FieldDefs().Add(u"DTN"_s, zv::ftDateTime);
        ds.FieldDefs().Add(u"T"_s, zv::ftTime);
        ds.FieldDefs().Add(u"TNN"_s, zv::ftTime);
        ds.FieldDefs().Add(u"TN"_s, zv::ftTime);
        ds.FieldDefs().Add(u"TS"_s, zv::ftTimeStamp);
        ds.FieldDefs().Add(u"Y"_s, zv::ftInteger);
        ds.FieldDefs().Add(u"YS"_s, zv::ftString, 4);
        ds.FieldDefs().Add(u"DAY"_s, zv::ftSmallint);
        ds.FieldDefs().Add(u"MON"_s, zv::ftInteger);
        ds.FieldDefs().Add(u"MONTXT"_s, zv::ftString, 2);
        ds.FieldDefs().Add(u"YM"_s, zv::ftFloat);
        ds.FieldDefs().Add(u"YMB"_s, zv::ftFMTBcd, 2).Precision = 5;
        ds.FieldDefs().Add(u"YMI"_s, zv::ftInteger);
        ds.CreateDataSet();
        ds.Append();
    }
    void TearDown() override {
        zv::setClock(nullptr);
        YearBase = m_savedYearBase;
    }
    TField& field(const QString& name) { return ds.FieldByName(name); }

    TClientDataSet ds;

private:
    std::int32_t m_savedYearBase = 0;
};

// ---- dates

TEST_F(DbDateTest, DateFieldsShowTheEraYear) {
    TZuvelDbDate::SetDateField(ds, u"D"_s);
    TZuvelDbDate::SetDateNullField(ds, u"DN"_s);
    const struct {
        std::int32_t offset;
        const char* field;
        std::optional<TDateTime> stored;
        QString shown;
    } cases[] = {
        {543, "D", EncodeDate(2024, 3, 5), u"05/03/2567"_s},
        {0, "D", EncodeDate(2024, 3, 5), u"05/03/2024"_s},
        {543, "D", EncodeDate(1999, 12, 31), u"31/12/2542"_s},
        {543, "D", std::nullopt, u"15/06/2568"_s}, // a null plain date shows today
        {0, "D", std::nullopt, u"15/06/2025"_s},
        {543, "DN", std::nullopt, QString()},
        {543, "DN", EncodeDate(2024, 3, 5), u"05/03/2567"_s},
        {0, "DN", EncodeDate(2024, 3, 5), u"05/03/2024"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            QString(QLatin1String(c.field) + u" offset "_s + QString::number(c.offset)).toStdString());
        YearBase = c.offset;
        TField& f = field(QLatin1String(c.field));
        f.SetValue(c.stored ? TVariant::fromDateTime(*c.stored) : TVariant::Null());
        EXPECT_EQ(f.DisplayText(), c.shown);
        EXPECT_EQ(f.Text(), c.shown);
    }
}

TEST_F(DbDateTest, TypedDatesAreStoredAsChristianDates) {
    TZuvelDbDate::SetDateField(ds, u"D"_s);
    TZuvelDbDate::SetDateNullField(ds, u"DN"_s);
    const struct {
        std::int32_t offset;
        const char* field;
        QString typed;
        TDateTime stored;
    } cases[] = {
        {543, "D", u"05/03/2567"_s, EncodeDate(2024, 3, 5)},
        {543, "D", u"05/03/67"_s, EncodeDate(2024, 3, 5)},
        {543, "D", u"2567/03/05"_s, EncodeDate(2024, 3, 5)},
        {0, "D", u"05/03/24"_s, EncodeDate(2024, 3, 5)},
        {0, "D", u"05/03/2024"_s, EncodeDate(2024, 3, 5)},
        {543, "D", u"29/02/2567"_s, EncodeDate(2024, 2, 29)},
        {543, "DN", u" 5/ 3/2567"_s, EncodeDate(2024, 3, 5)}, // optional digits left blank
        // the window is the current year 2025 +- 100, both ends included
        {543, "D", u"01/01/2468"_s, EncodeDate(1925, 1, 1)},
        {543, "D", u"31/12/2668"_s, EncodeDate(2125, 12, 31)},
        {0, "D", u"01/01/1925"_s, EncodeDate(1925, 1, 1)},
        // an untouched edit stores today, on nullable fields too
        {543, "D", u"  /  /    "_s, EncodeDate(2025, 6, 15)},
        {543, "DN", u"  /  /    "_s, EncodeDate(2025, 6, 15)},
        {0, "DN", u"  /  /    "_s, EncodeDate(2025, 6, 15)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        YearBase = c.offset;
        TField& f = field(QLatin1String(c.field));
        f.Clear();
        EXPECT_EQ(raised([&] { f.SetText(c.typed); }), QString());
        EXPECT_EQ(valueOf(f), std::optional<TDateTime>(c.stored));
    }
}

TEST_F(DbDateTest, RefusedDatesKeepThePreviousValue) {
    TZuvelDbDate::SetDateField(ds, u"D"_s);
    const struct {
        std::int32_t offset;
        QString typed;
        QString message;
    } cases[] = {
        {543, u"05/03/2467"_s, OutOfRange}, // 1924, more than 100 years back
        {543, u"31/12/2669"_s, OutOfRange}, // 2126
        {0, u"31/12/1924"_s, OutOfRange},
        {0, u"05/03/2567"_s, OutOfRange}, // a Buddhist year typed without the offset
        {543, u"31/02/2567"_s, invalidDate(u"31/02/2567"_s)},
        {543, u"5/3/2567"_s, invalidDate(u"5/3/2567"_s)}, // year 5, day 2567
        {543, u"05/13/2567"_s, invalidDate(u"05/13/2567"_s)},
        {543, u"ab/03/2567"_s, invalidDate(u"ab/03/2567"_s)},
        {543, u"05032567"_s, invalidDate(u"05032567"_s)},
        {543, u"05/03/    "_s, invalidDate(u"05/03/    "_s)}, // half-typed masked edit
        {543, u"  /  /  "_s, invalidDate(u"  /  /  "_s)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        YearBase = c.offset;
        TField& f = field(u"D"_s);
        f.SetValue(TVariant::fromDateTime(EncodeDate(2020, 1, 2)));
        EXPECT_EQ(raised([&] { f.SetText(c.typed); }), c.message);
        EXPECT_EQ(valueOf(f), std::optional<TDateTime>(EncodeDate(2020, 1, 2)));
    }
}

// ---- date-times

TEST_F(DbDateTest, DateTimeFieldsShowAndAcceptEraYears) {
    TZuvelDbDate::SetDateTimeField(ds, u"DT"_s);
    const TDateTime at = EncodeDate(2024, 3, 5) + EncodeTime(13, 5, 0, 0);
    const struct {
        std::int32_t offset;
        std::optional<TDateTime> stored;
        QString shown;
    } shown[] = {
        {543, at, u"05/03/2567 13:05"_s},
        {0, at, u"05/03/2024 13:05"_s},
        {543, EncodeDate(2024, 12, 31) + EncodeTime(23, 59, 59, 0), u"31/12/2567 23:59"_s},
        {543, std::nullopt, QString()},
    };
    for (const auto& c : shown) {
        YearBase = c.offset;
        field(u"DT"_s).SetValue(c.stored ? TVariant::fromDateTime(*c.stored) : TVariant::Null());
        EXPECT_EQ(field(u"DT"_s).DisplayText(), c.shown);
    }

    const struct {
        std::int32_t offset;
        QString typed;
        std::optional<TDateTime> stored;
    } typed[] = {
        {543, u"05/03/2567 13:05"_s, at},
        {0, u"05/03/2024 13:05"_s, at},
        {543, u"05/03/2567 00:00"_s, EncodeDate(2024, 3, 5)},
        {543, u"  /  /       :  "_s, std::nullopt},
    };
    for (const auto& c : typed) {
        SCOPED_TRACE(c.typed.toStdString());
        YearBase = c.offset;
        TField& f = field(u"DT"_s);
        f.SetValue(TVariant::fromDateTime(EncodeDate(2020, 1, 2)));
        EXPECT_EQ(raised([&] { f.SetText(c.typed); }), QString());
        EXPECT_EQ(valueOf(f), c.stored);
    }
}

TEST_F(DbDateTest, RefusedDateTimesKeepThePreviousValue) {
    TZuvelDbDate::SetDateTimeField(ds, u"DT"_s);
    const struct {
        std::int32_t offset;
        QString typed;
        QString message;
    } cases[] = {
        {543, u"05/03/2467 13:05"_s, OutOfRange},
        {0, u"05/03/2567 13:05"_s, OutOfRange},
        {543, u"05/03/0100 13:05"_s, OutOfRange}, // below the offset: no wrap into the window
        {543, u"05/03/25ab 13:05"_s, invalidDate(u"05/03/25ab 13:05"_s)},
        {543, u"05/03/     13:05"_s, invalidDate(u"05/03/     13:05"_s)},
        {543, u"31/02/2567 13:05"_s,
         invalidTime(u"31/02/2567 13:05"_s, u"'31/02/2024' is not a valid date"_s)},
        {543, u"05/03/2567 25:05"_s,
         invalidTime(u"05/03/2567 25:05"_s, u"Invalid argument to time encode"_s)},
        {543, u"05/03/2567   :  "_s,
         invalidTime(u"05/03/2567   :  "_s, u"'  ' is not a valid integer value"_s)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        YearBase = c.offset;
        TField& f = field(u"DT"_s);
        f.SetValue(TVariant::fromDateTime(EncodeDate(2020, 1, 2)));
        EXPECT_EQ(raised([&] { f.SetText(c.typed); }), c.message);
        EXPECT_EQ(valueOf(f), std::optional<TDateTime>(EncodeDate(2020, 1, 2)));
    }
}

// ---- times

TEST_F(DbDateTest, TimeFieldsShowAndAcceptHoursAndMinutes) {
    TZuvelDbDate::SetTimeField(ds, u"T"_s);
    TZuvelDbDate::SetTimeNotNullField(ds, u"TNN"_s);
    TZuvelDbDate::SetTimeNullField(ds, u"TN"_s);
    TZuvelDbDate::SetTimeField(ds, u"TS"_s);
    TZuvelDbDate::SetTimeField(ds, u"DTN"_s); // a date-time field with time handlers
    const struct {
        const char* field;
        std::optional<TDateTime> stored;
        QString shown;
    } shown[] = {
        {"T", std::nullopt, QString()},
        {"TN", std::nullopt, QString()},
        {"TNN", std::nullopt, u"00:00"_s},
        {"TNN", EncodeTime(7, 45, 30, 0), u"07:45"_s},
        {"T", EncodeTime(13, 5, 0, 0), u"13:05"_s},
        {"TS", EncodeDate(2024, 3, 5) + EncodeTime(13, 5, 0, 0), u"13:05"_s},
    };
    for (const auto& c : shown) {
        TField& f = field(QLatin1String(c.field));
        f.SetValue(c.stored ? TVariant::fromDateTime(*c.stored) : TVariant::Null());
        EXPECT_EQ(f.DisplayText(), c.shown) << c.field;
    }

    const struct {
        const char* field;
        QString typed;
        std::optional<TDateTime> stored;
    } typed[] = {
        {"T", u"  :  "_s, std::nullopt},
        {"TN", u"  :  "_s, std::nullopt},
        {"TS", u"  :  "_s, std::nullopt},
        {"T", u"00:00"_s, 0.0}, // midnight, not null
        {"TS", u"00:00"_s, 0.0},
        {"DTN", u"00:00"_s, 0.0},
        {"T", u"13:05"_s, EncodeTime(13, 5, 0, 0)},
        {"TS", u"13:05"_s, EncodeTime(13, 5, 0, 0)},
        {"DTN", u"23:59"_s, EncodeTime(23, 59, 0, 0)},
    };
    for (const auto& c : typed) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed.toStdString());
        TField& f = field(QLatin1String(c.field));
        f.SetValue(TVariant::fromDateTime(EncodeTime(1, 2, 0, 0)));
        EXPECT_EQ(raised([&] { f.SetText(c.typed); }), QString());
        EXPECT_EQ(valueOf(f), c.stored);
    }
}

TEST_F(DbDateTest, RefusedTimesKeepThePreviousValue) {
    TZuvelDbDate::SetTimeField(ds, u"T"_s);
    const struct {
        QString typed;
        QString cause;
    } cases[] = {
        {u"25:00"_s, u"'25:00' is not a valid time"_s},
        {u"ab:cd"_s, u"'ab:cd' is not a valid time"_s},
        {u"1 :  "_s, u"'1 :  ' is not a valid time"_s},
    };
    for (const auto& c : cases) {
        TField& f = field(u"T"_s);
        f.SetValue(TVariant::fromDateTime(EncodeTime(1, 2, 0, 0)));
        EXPECT_EQ(raised([&] { f.SetText(c.typed); }), invalidTime(c.typed, c.cause));
        EXPECT_EQ(valueOf(f), std::optional<TDateTime>(EncodeTime(1, 2, 0, 0)));
    }
}

// ---- years

TEST_F(DbDateTest, YearFieldsShowAndAcceptEraYears) {
    TZuvelDbDate::SetYearField(ds, u"Y"_s);
    TZuvelDbDate::SetYearField(ds, u"YS"_s);
    const struct {
        std::int32_t offset;
        const char* field;
        TVariant stored;
        QString shown;
    } shown[] = {
        {543, "Y", TVariant::Null(), u"2568"_s}, // the current year
        {0, "Y", TVariant::Null(), u"2025"_s},
        {543, "Y", TVariant(2024), u"2567"_s},
        {0, "Y", TVariant(2024), u"2024"_s},
        {543, "YS", TVariant(u"2024"_s), u"2567"_s},
        {543, "YS", TVariant(u"ab"_s), u"ab"_s}, // no year: shown as stored
        // a stored year the era offset would carry past the integer range: shown as stored
        {543, "YS", TVariant(u"9223372036854775807"_s), u"9223372036854775807"_s},
        {543, "YS", TVariant(u"-9223372036854775808"_s), u"-9223372036854775265"_s},
    };
    for (const auto& c : shown) {
        YearBase = c.offset;
        TField& f = field(QLatin1String(c.field));
        f.SetValue(c.stored);
        EXPECT_EQ(f.DisplayText(), c.shown) << c.field << " " << c.offset;
    }

    const struct {
        std::int32_t offset;
        const char* field;
        QString typed;
        QString stored;
        QString message;
    } typed[] = {
        {543, "Y", u"2567"_s, u"2024"_s, QString()},
        {0, "Y", u"2024"_s, u"2024"_s, QString()},
        {543, "YS", u"2567"_s, u"2024"_s, QString()},
        {543, "Y", u"2468"_s, u"1925"_s, QString()},
        {543, "Y", u"2669"_s, u"2020"_s, OutOfRange},
        {0, "Y", u"2567"_s, u"2020"_s, OutOfRange},
        // empty: the current Christian year, minus the offset like a typed year
        {0, "Y", QString(), u"2025"_s, QString()},
        {543, "Y", QString(), u"2020"_s, OutOfRange},
        // 68103 - 543 and 67561 are 2024 and 2025 plus 65536: no 16-bit wrap into the window
        {543, "Y", u"68103"_s, u"2020"_s, OutOfRange},
        {0, "Y", u"67561"_s, u"2020"_s, OutOfRange},
        {543, "Y", u"-2567"_s, u"2020"_s, OutOfRange},
        {543, "YS", u"-9223372036854775808"_s, u"2020"_s, OutOfRange},
        {543, "YS", u"9223372036854775807"_s, u"2020"_s, OutOfRange},
        {543, "Y", u"25x7"_s, u"2020"_s, invalidYear(u"25x7"_s, u"'25x7' is not a valid integer value"_s)},
        {543, "YS", u"99999999999999999999"_s, u"2020"_s,
         invalidYear(u"99999999999999999999"_s, u"'99999999999999999999' is not a valid integer value"_s)},
    };
    for (const auto& c : typed) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed.toStdString());
        YearBase = c.offset;
        TField& f = field(QLatin1String(c.field));
        f.SetAsString(u"2020"_s);
        EXPECT_EQ(raised([&] { f.SetText(c.typed); }), c.message);
        EXPECT_EQ(f.AsString(), c.stored);
    }
}

// ---- range checks

using Validator = void (*)(TField&);

TEST_F(DbDateTest, RangeChecksRejectWithTheirMessages) {
    const QString dayMsg = u"วันที่บันทึกต้องอยู่ระหว่าง 1 ถึง 31"_s;
    const QString monthMsg = u"เดือนที่บันทึกต้องอยู่ระหว่าง 1 ถึง 12"_s;
    const QString month0Msg = u"เดือนที่บันทึกต้องอยู่ระหว่าง 0ถึง 12"_s;
    const QString hundredMsg = u"มูลค่าที่บันทึกต้องอยู่ระหว่าง 0ถึง 100"_s;
    const QString ymMsg = u"บันทึกปีเดือนในรูป YY.MM เช่น 5ปี 9 เดือนคือ 5.09"_s;
    const struct {
        const char* name;
        Validator check;
        const char* field;
        TVariant value;
        QString message; // empty: accepted
        QString stored;  // the value afterwards (on refusal the previous "7")
    } cases[] = {
        {"day", TZuvelDbDate::qyValidate_Day, "DAY", TVariant(1), QString(), u"1"_s},
        {"day", TZuvelDbDate::qyValidate_Day, "DAY", TVariant(31), QString(), u"31"_s},
        {"day", TZuvelDbDate::qyValidate_Day, "DAY", TVariant(0), dayMsg, u"7"_s},
        {"day", TZuvelDbDate::qyValidate_Day, "DAY", TVariant(32), dayMsg, u"7"_s},
        {"day", TZuvelDbDate::qyValidate_Day, "DAY", TVariant(-1), dayMsg, u"7"_s},
        {"day", TZuvelDbDate::qyValidate_Day, "DAY", TVariant::Null(), dayMsg, u"7"_s},
        {"month", TZuvelDbDate::qyValidate_Month, "MON", TVariant(12), QString(), u"12"_s},
        {"month", TZuvelDbDate::qyValidate_Month, "MON", TVariant(1), QString(), u"1"_s},
        {"month", TZuvelDbDate::qyValidate_Month, "MON", TVariant(13), monthMsg, u"7"_s},
        {"month", TZuvelDbDate::qyValidate_Month, "MON", TVariant::Null(), monthMsg, u"7"_s},
        {"month", TZuvelDbDate::qyValidate_Month, "MONTXT", TVariant(u"11"_s), QString(), u"11"_s},
        {"0-12", TZuvelDbDate::qyValidate_0_12, "MON", TVariant(0), QString(), u"0"_s},
        {"0-12", TZuvelDbDate::qyValidate_0_12, "MON", TVariant::Null(), QString(), u"0"_s},
        {"0-12", TZuvelDbDate::qyValidate_0_12, "MON", TVariant(12), QString(), u"12"_s},
        {"0-12", TZuvelDbDate::qyValidate_0_12, "MON", TVariant(13), month0Msg, u"7"_s},
        {"0-12", TZuvelDbDate::qyValidate_0_12, "MON", TVariant(-1), month0Msg, u"7"_s},
        {"1-12", TZuvelDbDate::ZuvelMonthValidate, "MON", TVariant(1), QString(), u"1"_s},
        {"1-12", TZuvelDbDate::ZuvelMonthValidate, "MON", TVariant(0), monthMsg, u"7"_s},
        {"1-12", TZuvelDbDate::ZuvelMonthValidate, "MON", TVariant::Null(), monthMsg, u"7"_s},
        {"1-12", TZuvelDbDate::ZuvelMonthValidate, "MON", TVariant(13), monthMsg, u"7"_s},
        {"y.m", TZuvelDbDate::qyValidate_Year_Month, "YM", TVariant(5.11), QString(), u"5.11"_s},
        {"y.m", TZuvelDbDate::qyValidate_Year_Month, "YM", TVariant(5.09), QString(), u"5.09"_s},
        {"y.m", TZuvelDbDate::qyValidate_Year_Month, "YM", TVariant(2.01), QString(), u"2.01"_s},
        {"y.m", TZuvelDbDate::qyValidate_Year_Month, "YM", TVariant(8.11), QString(), u"8.11"_s},
        {"y.m", TZuvelDbDate::qyValidate_Year_Month, "YM", TVariant(99.11), QString(), u"99.11"_s},
        {"y.m", TZuvelDbDate::qyValidate_Year_Month, "YM", TVariant(100.0), QString(), u"100"_s},
        {"y.m", TZuvelDbDate::qyValidate_Year_Month, "YM", TVariant(0.0), QString(), u"0"_s},
        {"y.m", TZuvelDbDate::qyValidate_Year_Month, "YM", TVariant::Null(), QString(), u"0"_s},
        {"y.m", TZuvelDbDate::qyValidate_Year_Month, "YM", TVariant(5.12), ymMsg, u"7"_s},
        {"y.m", TZuvelDbDate::qyValidate_Year_Month, "YM", TVariant(8.12), ymMsg, u"7"_s},
        {"y.m", TZuvelDbDate::qyValidate_Year_Month, "YM", TVariant(13.5), ymMsg, u"7"_s},
        {"y.m", TZuvelDbDate::qyValidate_Year_Month, "YM", TVariant(0.99), ymMsg, u"7"_s},
        {"y.m", TZuvelDbDate::qyValidate_Year_Month, "YM", TVariant(5.129), ymMsg, u"7"_s},
        {"y.m", TZuvelDbDate::qyValidate_Year_Month, "YM", TVariant(100.01), hundredMsg, u"7"_s},
        {"y.m", TZuvelDbDate::qyValidate_Year_Month, "YM", TVariant(-0.01), hundredMsg, u"7"_s},
        {"y.m", TZuvelDbDate::qyValidate_Year_Month, "YMB", TVariant(8.11), QString(), u"8.11"_s},
        {"y.m", TZuvelDbDate::qyValidate_Year_Month, "YMB", TVariant(8.12), ymMsg, u"7"_s},
        {"y.m", TZuvelDbDate::qyValidate_Year_Month, "YMB", TVariant(2.01), QString(), u"2.01"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.value.toString().toStdString());
        TField& f = field(QLatin1String(c.field));
        f.OnValidate = nullptr;
        f.SetValue(TVariant(7));
        f.OnValidate = c.check;
        EXPECT_EQ(raised([&] { f.SetValue(c.value); }), c.message);
        EXPECT_EQ(f.AsString(), c.stored);
    }
}

// ---- binders

TEST_F(DbDateTest, BindersAttachMasksWhoseClearedTextTheHandlersKnow) {
    YearBase = 543;
    const struct {
        void (*bind)(TClientDataSet&, const QString&);
        const char* field;
        QString mask;
        QString cleared; // the text of an untouched edit with that mask
        std::optional<TDateTime> storedWhenCleared;
    } cases[] = {
        {TZuvelDbDate::SetDateField, "D", u"00/00/0000;1;_"_s, u"  /  /    "_s, EncodeDate(2025, 6, 15)},
        {TZuvelDbDate::SetDateNullField, "DN", u"99/99/9999;1;_"_s, u"  /  /    "_s, EncodeDate(2025, 6, 15)},
        {TZuvelDbDate::SetDateTimeField, "DT", u"00/00/0000\\ 00:00;1;_"_s, u"  /  /       :  "_s,
         std::nullopt},
        {TZuvelDbDate::SetDateTimeNullField, "DTN", u"99/99/9999\\ 99:99;1;_"_s, u"  /  /       :  "_s,
         std::nullopt},
        {TZuvelDbDate::SetTimeField, "T", u"00:00;1;_"_s, u"  :  "_s, std::nullopt},
        {TZuvelDbDate::SetTimeNotNullField, "TNN", u"00:00;1;_"_s, u"  :  "_s, std::nullopt},
        {TZuvelDbDate::SetTimeNullField, "TN", u"99:99;1;_"_s, u"  :  "_s, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        TField& f = field(QLatin1String(c.field));
        c.bind(ds, QLatin1String(c.field));
        EXPECT_EQ(f.EditMask, c.mask);
        const zv::TEditMask mask(f.EditMask);
        EXPECT_EQ(mask.EmptyText(), c.cleared);
        f.SetValue(TVariant::fromDateTime(EncodeDate(2020, 1, 2) + EncodeTime(3, 4, 0, 0)));
        f.SetText(mask.EmptyText());
        EXPECT_EQ(valueOf(f), c.storedWhenCleared);
        // a binder asked for a field the dataset lacks changes nothing and raises nothing
        EXPECT_EQ(raised([&] { c.bind(ds, u"NO_SUCH_FIELD"_s); }), QString());
    }
}

TEST_F(DbDateTest, YearBinderSetsNoMask) {
    field(u"Y"_s).EditMask = u"9999"_s;
    TZuvelDbDate::SetYearField(ds, u"Y"_s);
    EXPECT_EQ(field(u"Y"_s).EditMask, u"9999"_s);
    EXPECT_TRUE(static_cast<bool>(field(u"Y"_s).OnGetText));
    EXPECT_TRUE(static_cast<bool>(field(u"Y"_s).OnSetText));
    EXPECT_FALSE(static_cast<bool>(field(u"Y"_s).OnValidate));
}

TEST_F(DbDateTest, DayAndMonthBindersFormatNumericFieldsWithTwoDigits) {
    const struct {
        void (*bind)(TClientDataSet&, const QString&);
        const char* field;
        QString format; // empty: left alone
        TVariant value;
        QString shown;
        QString refusal;
    } cases[] = {
        {TZuvelDbDate::SetDayField, "DAY", u"00;1;_"_s, TVariant(5), u"05"_s,
         u"วันที่บันทึกต้องอยู่ระหว่าง 1 ถึง 31"_s},
        {TZuvelDbDate::SetMonthField, "MON", u"00;1;_"_s, TVariant(9), u"09"_s,
         u"เดือนที่บันทึกต้องอยู่ระหว่าง 1 ถึง 12"_s},
        {TZuvelDbDate::SetMonthField, "MONTXT", QString(), TVariant(u"9"_s), u"9"_s,
         u"เดือนที่บันทึกต้องอยู่ระหว่าง 1 ถึง 12"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        TField& f = field(QLatin1String(c.field));
        c.bind(ds, QLatin1String(c.field));
        EXPECT_EQ(f.DisplayFormat, c.format);
        EXPECT_EQ(f.EditFormat, c.format);
        f.SetValue(c.value);
        EXPECT_EQ(f.DisplayText(), c.shown);
        EXPECT_EQ(f.Text(), c.shown);
        EXPECT_EQ(raised([&] { f.SetValue(TVariant(0)); }), c.refusal);
        EXPECT_EQ(raised([&] { c.bind(ds, u"NO_SUCH_FIELD"_s); }), QString());
    }
}

TEST_F(DbDateTest, TwoDigitFormatShowsZeroAsItsOwnSection) {
    TField& f = field(u"MON"_s);
    f.DisplayFormat = u"00;1;_"_s;
    const struct {
        int value;
        QString shown;
    } cases[] = {{7, u"07"_s}, {12, u"12"_s}, {0, u"_"_s}};
    for (const auto& c : cases) {
        f.SetValue(TVariant(c.value));
        EXPECT_EQ(f.DisplayText(), c.shown) << c.value;
    }
}

TEST_F(DbDateTest, YearMonthBinderNeedsTheFieldAndFormatsFloatAndFmtBcd) {
    const QString savedDisplay = dsplBahtEditMask;
    const QString savedEdit = editBahtEditMask;
    dsplBahtEditMask = u"###,###,###,##0.00"_s;
    editBahtEditMask = u"###########0.00"_s;
    const struct {
        const char* field;
        QString display;
        QString edit;
        QString shown; // of 5.09
    } cases[] = {
        {"YM", u"###,###,###,##0.00"_s, u"###########0.00"_s, u"5.09"_s},
        {"YMB", u"###,###,###,##0.00"_s, u"###########0.00"_s, u"5.09"_s},
        {"YMI", QString(), QString(), u"5"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        TField& f = field(QLatin1String(c.field));
        TZuvelDbDate::SetYearMonthField(ds, QLatin1String(c.field));
        EXPECT_EQ(f.DisplayFormat, c.display);
        EXPECT_EQ(f.EditFormat, c.edit);
        f.SetValue(TVariant(5.09));
        EXPECT_EQ(f.DisplayText(), c.shown);
    }
    EXPECT_EQ(raised([&] { field(u"YM"_s).SetValue(TVariant(5.12)); }),
              u"บันทึกปีเดือนในรูป YY.MM เช่น 5ปี 9 เดือนคือ 5.09"_s);
    EXPECT_THROW(TZuvelDbDate::SetYearMonthField(ds, u"NO_SUCH_FIELD"_s), zv::EDatabaseError);
    dsplBahtEditMask = savedDisplay;
    editBahtEditMask = savedEdit;
}

TEST(DbDateGlobal, HandlersWorkWithoutAnObject) {
    EXPECT_EQ(ZuvelDbDate, nullptr);
    TClientDataSet ds;
    ds.FieldDefs().Add(u"D"_s, zv::ftDate);
    ds.CreateDataSet();
    ds.Append();
    const std::int32_t saved = YearBase;
    YearBase = 543;
    ZuvelDbDate->SetDateNullField(ds, u"D"_s);
    ds.FieldByName(u"D"_s).SetText(u"05/03/2567"_s);
    EXPECT_EQ(ds.FieldByName(u"D"_s).DisplayText(), u"05/03/2567"_s);
    YearBase = saved;
}

} // namespace

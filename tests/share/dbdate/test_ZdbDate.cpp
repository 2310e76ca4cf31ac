/*
 * Tests the TZuvelDbDate binders, which attach text handlers, edit masks, formats and range
 * validators to dataset fields. Dates, date-times and years are shown with the YearBase offset,
 * and typed text is stored as Christian values. The fixture pins the clock to 15 June 2025 09:30,
 * saves and restores the global YearBase, and appends one record with a field of each kind. Each
 * test binds fields, then sets values or text and checks the shown text, the stored value and the
 * message raised. raised() gives that message, or an empty string when nothing was raised. A
 * refusal always leaves the previous value in place.
 */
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

using zv::EncodeDate;
using zv::EncodeTime;
using zv::TClientDataSet;
using zv::TDateTime;
using zv::TField;
using zv::TVariant;

namespace {

// The message raised for a year outside the window of the current year plus or minus one hundred.
const QString OutOfRange = QStringLiteral("ปีไม่ได้อยู่ในช่วง ปีปัจจุบัน บวก หรือ ลบ หนึ่งร้อยปี");
// Two-part messages put the cause on a second line after CR LF.
const QString CrLf = QStringLiteral("\r\n");

// The typed text as it was, followed by the invalid-date words.
QString invalidDate(const QString& text) {
    return text + QStringLiteral(" วันที่ไม่ถูกต้อง");
}
// The typed text, the invalid-time words, then the lower-level cause.
QString invalidTime(const QString& text, const QString& cause) {
    return text + QStringLiteral(" เวลาไม่ถูกต้อง") + CrLf + cause;
}
// The typed text, the invalid-year words, then the cause from the integer conversion.
QString invalidYear(const QString& text, const QString& cause) {
    return text + QStringLiteral(" ปีไม่ถูกต้อง") + CrLf + cause;
}

using zvtest::raised;

// A null field reads as nullopt, so a null and a stored 0 stay apart.
std::optional<TDateTime> valueOf(const TField& f) {
    if (f.IsNull())
        return std::nullopt;
    return f.AsDateTime();
}

// Today is 15 June 2025 09:30; one record being appended to a dataset with a field per kind.
class DbDateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // YearBase is a process-wide global that the tests change. It is put back in TearDown.
        m_savedYearBase = YearBase;
        // Today for the binders: 15 June 2025, so the year window is 1925 to 2125.
        zv::setClock(std::make_shared<zv::FixedClock>(EncodeDate(2025, 6, 15) + EncodeTime(9, 30, 0, 0)));
        ds.FieldDefs().Add(QStringLiteral("D"), zv::ftDate);
        ds.FieldDefs().Add(QStringLiteral("DN"), zv::ftDate);
        ds.FieldDefs().Add(QStringLiteral("DT"), zv::ftDateTime);
        ds.FieldDefs().Add(QStringLiteral("DTN"), zv::ftDateTime);
        ds.FieldDefs().Add(QStringLiteral("T"), zv::ftTime);
        // Three time fields, one for each time binder: plain, not-null and nullable.
        ds.FieldDefs().Add(QStringLiteral("TNN"), zv::ftTime);
        ds.FieldDefs().Add(QStringLiteral("TN"), zv::ftTime);
        ds.FieldDefs().Add(QStringLiteral("TS"), zv::ftTimeStamp);
        ds.FieldDefs().Add(QStringLiteral("Y"), zv::ftInteger);
        ds.FieldDefs().Add(QStringLiteral("YS"), zv::ftString, 4);
        ds.FieldDefs().Add(QStringLiteral("DAY"), zv::ftSmallint);
        ds.FieldDefs().Add(QStringLiteral("MON"), zv::ftInteger);
        ds.FieldDefs().Add(QStringLiteral("MONTXT"), zv::ftString, 2);
        ds.FieldDefs().Add(QStringLiteral("YM"), zv::ftFloat);
        // A BCD field of size 2 and precision 5 checks year-month handling on a type other than
        // float.
        ds.FieldDefs().Add(QStringLiteral("YMB"), zv::ftFMTBcd, 2).Precision = 5;
        ds.FieldDefs().Add(QStringLiteral("YMI"), zv::ftInteger);
        ds.CreateDataSet();
        ds.Append();
    }
    void TearDown() override {
        zv::setClock(nullptr);
        YearBase = m_savedYearBase;
    }
    // Looks a field up by name in the dataset's single record.
    TField& field(const QString& name) { return ds.FieldByName(name); }

    TClientDataSet ds;

private:
    std::int32_t m_savedYearBase = 0;
};

// ---- dates

TEST_F(DbDateTest, DateFieldsShowTheEraYear) {
    // On null, the plain date binder shows today while the nullable one shows empty text.
    // Otherwise both add YearBase to the year.
    TZuvelDbDate::SetDateField(ds, QStringLiteral("D"));
    TZuvelDbDate::SetDateNullField(ds, QStringLiteral("DN"));
    const struct {
        std::int32_t offset;
        const char* field;
        std::optional<TDateTime> stored;
        QString shown;
    } cases[] = {
        {543, "D", EncodeDate(2024, 3, 5), QStringLiteral("05/03/2567")},
        {0, "D", EncodeDate(2024, 3, 5), QStringLiteral("05/03/2024")},
        {543, "D", EncodeDate(1999, 12, 31), QStringLiteral("31/12/2542")},
        {543, "D", std::nullopt, QStringLiteral("15/06/2568")}, // a null plain date shows today
        {0, "D", std::nullopt, QStringLiteral("15/06/2025")},
        {543, "DN", std::nullopt, QString()},
        {543, "DN", EncodeDate(2024, 3, 5), QStringLiteral("05/03/2567")},
        {0, "DN", EncodeDate(2024, 3, 5), QStringLiteral("05/03/2024")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString(QLatin1String(c.field) + QStringLiteral(" offset ") + QString::number(c.offset))
                         .toStdString());
        YearBase = c.offset;
        TField& f = field(QLatin1String(c.field));
        // Each case sets the field directly, so only the display side is tested here.
        f.SetValue(c.stored ? TVariant::fromDateTime(*c.stored) : TVariant::Null());
        EXPECT_EQ(f.DisplayText(), c.shown);
        // The edit text and the display text must match for both binders.
        EXPECT_EQ(f.Text(), c.shown);
    }
}

// Typed years lose YearBase and must fall within 2025 ± 100, both ends included: 2468 - 543 = 1925
// and 2668 - 543 = 2125. The untouched mask text "  /  /    " stores today, even on the nullable
// field.
TEST_F(DbDateTest, TypedDatesAreStoredAsChristianDates) {
    TZuvelDbDate::SetDateField(ds, QStringLiteral("D"));
    TZuvelDbDate::SetDateNullField(ds, QStringLiteral("DN"));
    const struct {
        std::int32_t offset;
        const char* field;
        QString typed;
        TDateTime stored;
    } cases[] = {
        {543, "D", QStringLiteral("05/03/2567"), EncodeDate(2024, 3, 5)},
        {543, "D", QStringLiteral("05/03/67"), EncodeDate(2024, 3, 5)},
        {543, "D", QStringLiteral("2567/03/05"), EncodeDate(2024, 3, 5)},
        {0, "D", QStringLiteral("05/03/24"), EncodeDate(2024, 3, 5)},
        {0, "D", QStringLiteral("05/03/2024"), EncodeDate(2024, 3, 5)},
        {543, "D", QStringLiteral("29/02/2567"), EncodeDate(2024, 2, 29)},
        {543, "DN", QStringLiteral(" 5/ 3/2567"), EncodeDate(2024, 3, 5)}, // optional digits left blank
        // the window is the current year 2025 +- 100, both ends included
        {543, "D", QStringLiteral("01/01/2468"), EncodeDate(1925, 1, 1)},
        {543, "D", QStringLiteral("31/12/2668"), EncodeDate(2125, 12, 31)},
        {0, "D", QStringLiteral("01/01/1925"), EncodeDate(1925, 1, 1)},
        // an untouched edit stores today, on nullable fields too
        {543, "D", QStringLiteral("  /  /    "), EncodeDate(2025, 6, 15)},
        {543, "DN", QStringLiteral("  /  /    "), EncodeDate(2025, 6, 15)},
        {0, "DN", QStringLiteral("  /  /    "), EncodeDate(2025, 6, 15)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        YearBase = c.offset;
        TField& f = field(QLatin1String(c.field));
        // Clearing first means the stored value can come only from SetText.
        f.Clear();
        EXPECT_EQ(raised([&] { f.SetText(c.typed); }), QString());
        EXPECT_EQ(valueOf(f), std::optional<TDateTime>(c.stored));
    }
}

// Each refusal raises its message and keeps 2 January 2020. 2467 - 543 = 1924 is one year short of
// the window. A Buddhist year typed with offset 0 stays 2567 and falls outside it. The
// two-digit-year "  /  /  " is refused, while the full-width mask text stores today.
TEST_F(DbDateTest, RefusedDatesKeepThePreviousValue) {
    TZuvelDbDate::SetDateField(ds, QStringLiteral("D"));
    const struct {
        std::int32_t offset;
        QString typed;
        QString message;
    } cases[] = {
        {543, QStringLiteral("05/03/2467"), OutOfRange}, // 1924, more than 100 years back
        {543, QStringLiteral("31/12/2669"), OutOfRange}, // 2126
        {0, QStringLiteral("31/12/1924"), OutOfRange},
        {0, QStringLiteral("05/03/2567"), OutOfRange}, // a Buddhist year typed without the offset
        {543, QStringLiteral("31/02/2567"), invalidDate(QStringLiteral("31/02/2567"))},
        {543, QStringLiteral("5/3/2567"), invalidDate(QStringLiteral("5/3/2567"))}, // year 5, day 2567
        {543, QStringLiteral("05/13/2567"), invalidDate(QStringLiteral("05/13/2567"))},
        {543, QStringLiteral("ab/03/2567"), invalidDate(QStringLiteral("ab/03/2567"))},
        {543, QStringLiteral("05032567"), invalidDate(QStringLiteral("05032567"))},
        {543, QStringLiteral("05/03/    "),
         invalidDate(QStringLiteral("05/03/    "))}, // half-typed masked edit
        {543, QStringLiteral("  /  /  "), invalidDate(QStringLiteral("  /  /  "))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        YearBase = c.offset;
        TField& f = field(QStringLiteral("D"));
        // The field is set again before each case, so each refusal can be checked against a known
        // value.
        f.SetValue(TVariant::fromDateTime(EncodeDate(2020, 1, 2)));
        EXPECT_EQ(raised([&] { f.SetText(c.typed); }), c.message);
        EXPECT_EQ(valueOf(f), std::optional<TDateTime>(EncodeDate(2020, 1, 2)));
    }
}

// ---- date-times

TEST_F(DbDateTest, DateTimeFieldsShowAndAcceptEraYears) {
    // Date-times show dd/mm/yyyy hh:nn with the offset, and seconds are dropped (23:59:59 shows
    // 23:59). Null shows empty, and the untouched mask stores null, unlike the plain date field.
    TZuvelDbDate::SetDateTimeField(ds, QStringLiteral("DT"));
    const TDateTime at = EncodeDate(2024, 3, 5) + EncodeTime(13, 5, 0, 0);
    const struct {
        std::int32_t offset;
        std::optional<TDateTime> stored;
        QString shown;
    } shown[] = {
        {543, at, QStringLiteral("05/03/2567 13:05")},
        {0, at, QStringLiteral("05/03/2024 13:05")},
        {543, EncodeDate(2024, 12, 31) + EncodeTime(23, 59, 59, 0), QStringLiteral("31/12/2567 23:59")},
        {543, std::nullopt, QString()},
    };
    for (const auto& c : shown) {
        YearBase = c.offset;
        field(QStringLiteral("DT")).SetValue(c.stored ? TVariant::fromDateTime(*c.stored) : TVariant::Null());
        EXPECT_EQ(field(QStringLiteral("DT")).DisplayText(), c.shown);
    }

    const struct {
        std::int32_t offset;
        QString typed;
        std::optional<TDateTime> stored;
    } typed[] = {
        {543, QStringLiteral("05/03/2567 13:05"), at},
        {0, QStringLiteral("05/03/2024 13:05"), at},
        {543, QStringLiteral("05/03/2567 00:00"), EncodeDate(2024, 3, 5)},
        {543, QStringLiteral("  /  /       :  "), std::nullopt},
    };
    for (const auto& c : typed) {
        SCOPED_TRACE(c.typed.toStdString());
        YearBase = c.offset;
        TField& f = field(QStringLiteral("DT"));
        // A non-null start shows that the untouched mask really writes null.
        f.SetValue(TVariant::fromDateTime(EncodeDate(2020, 1, 2)));
        EXPECT_EQ(raised([&] { f.SetText(c.typed); }), QString());
        EXPECT_EQ(valueOf(f), c.stored);
    }
}

// Faults in the year give invalid-date or out-of-range messages. Faults found once the year is
// read, such as 31 February or hour 25, give invalid-time with the cause. The cause already has
// the offset removed, so 2567 shows as 2024. Year 0100 minus 543 is below zero and is refused as
// out of range instead of wrapping into the window.
TEST_F(DbDateTest, RefusedDateTimesKeepThePreviousValue) {
    TZuvelDbDate::SetDateTimeField(ds, QStringLiteral("DT"));
    const struct {
        std::int32_t offset;
        QString typed;
        QString message;
    } cases[] = {
        {543, QStringLiteral("05/03/2467 13:05"), OutOfRange},
        {0, QStringLiteral("05/03/2567 13:05"), OutOfRange},
        {543, QStringLiteral("05/03/0100 13:05"), OutOfRange}, // below the offset: no wrap into the window
        {543, QStringLiteral("05/03/25ab 13:05"), invalidDate(QStringLiteral("05/03/25ab 13:05"))},
        {543, QStringLiteral("05/03/     13:05"), invalidDate(QStringLiteral("05/03/     13:05"))},
        {543, QStringLiteral("31/02/2567 13:05"),
         invalidTime(QStringLiteral("31/02/2567 13:05"), QStringLiteral("'31/02/2024' is not a valid date"))},
        {543, QStringLiteral("05/03/2567 25:05"),
         invalidTime(QStringLiteral("05/03/2567 25:05"), QStringLiteral("Invalid argument to time encode"))},
        {543, QStringLiteral("05/03/2567   :  "),
         invalidTime(QStringLiteral("05/03/2567   :  "),
                     QStringLiteral("'  ' is not a valid integer value"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        YearBase = c.offset;
        TField& f = field(QStringLiteral("DT"));
        f.SetValue(TVariant::fromDateTime(EncodeDate(2020, 1, 2)));
        EXPECT_EQ(raised([&] { f.SetText(c.typed); }), c.message);
        EXPECT_EQ(valueOf(f), std::optional<TDateTime>(EncodeDate(2020, 1, 2)));
    }
}

// ---- times

TEST_F(DbDateTest, TimeFieldsShowAndAcceptHoursAndMinutes) {
    // SetTimeNotNullField shows null as 00:00, while the other time binders show empty. Time
    // handlers on the timestamp and date-time fields show only hh:nn, and typed text stores the
    // time alone, with no date.
    TZuvelDbDate::SetTimeField(ds, QStringLiteral("T"));
    TZuvelDbDate::SetTimeNotNullField(ds, QStringLiteral("TNN"));
    TZuvelDbDate::SetTimeNullField(ds, QStringLiteral("TN"));
    TZuvelDbDate::SetTimeField(ds, QStringLiteral("TS"));
    TZuvelDbDate::SetTimeField(ds, QStringLiteral("DTN")); // a date-time field with time handlers
    const struct {
        const char* field;
        std::optional<TDateTime> stored;
        QString shown;
    } shown[] = {
        {"T", std::nullopt, QString()},
        {"TN", std::nullopt, QString()},
        {"TNN", std::nullopt, QStringLiteral("00:00")},
        {"TNN", EncodeTime(7, 45, 30, 0), QStringLiteral("07:45")},
        {"T", EncodeTime(13, 5, 0, 0), QStringLiteral("13:05")},
        {"TS", EncodeDate(2024, 3, 5) + EncodeTime(13, 5, 0, 0), QStringLiteral("13:05")},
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
        {"T", QStringLiteral("  :  "), std::nullopt},
        {"TN", QStringLiteral("  :  "), std::nullopt},
        {"TS", QStringLiteral("  :  "), std::nullopt},
        {"T", QStringLiteral("00:00"), 0.0}, // midnight, not null
        {"TS", QStringLiteral("00:00"), 0.0},
        {"DTN", QStringLiteral("00:00"), 0.0},
        {"T", QStringLiteral("13:05"), EncodeTime(13, 5, 0, 0)},
        {"TS", QStringLiteral("13:05"), EncodeTime(13, 5, 0, 0)},
        {"DTN", QStringLiteral("23:59"), EncodeTime(23, 59, 0, 0)},
    };
    for (const auto& c : typed) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed.toStdString());
        TField& f = field(QLatin1String(c.field));
        // 01:02 is set first so that a null or a 0 afterwards can only come from SetText.
        f.SetValue(TVariant::fromDateTime(EncodeTime(1, 2, 0, 0)));
        EXPECT_EQ(raised([&] { f.SetText(c.typed); }), QString());
        EXPECT_EQ(valueOf(f), c.stored);
    }
}

// A partly typed hour such as "1 :  " is refused, not read as 01:00. The previous 01:02 stays.
TEST_F(DbDateTest, RefusedTimesKeepThePreviousValue) {
    TZuvelDbDate::SetTimeField(ds, QStringLiteral("T"));
    const struct {
        QString typed;
        QString cause;
    } cases[] = {
        {QStringLiteral("25:00"), QStringLiteral("'25:00' is not a valid time")},
        {QStringLiteral("ab:cd"), QStringLiteral("'ab:cd' is not a valid time")},
        {QStringLiteral("1 :  "), QStringLiteral("'1 :  ' is not a valid time")},
    };
    for (const auto& c : cases) {
        TField& f = field(QStringLiteral("T"));
        f.SetValue(TVariant::fromDateTime(EncodeTime(1, 2, 0, 0)));
        EXPECT_EQ(raised([&] { f.SetText(c.typed); }), invalidTime(c.typed, c.cause));
        EXPECT_EQ(valueOf(f), std::optional<TDateTime>(EncodeTime(1, 2, 0, 0)));
    }
}

// ---- years

TEST_F(DbDateTest, YearFieldsShowAndAcceptEraYears) {
    // The year binder works on integer and string fields: it adds YearBase for display and
    // subtracts it from typed text. Null shows the current year with the offset.
    TZuvelDbDate::SetYearField(ds, QStringLiteral("Y"));
    TZuvelDbDate::SetYearField(ds, QStringLiteral("YS"));
    const struct {
        std::int32_t offset;
        const char* field;
        TVariant stored;
        QString shown;
    } shown[] = {
        {543, "Y", TVariant::Null(), QStringLiteral("2568")}, // the current year
        {0, "Y", TVariant::Null(), QStringLiteral("2025")},
        {543, "Y", TVariant(2024), QStringLiteral("2567")},
        {0, "Y", TVariant(2024), QStringLiteral("2024")},
        {543, "YS", TVariant(QStringLiteral("2024")), QStringLiteral("2567")},
        {543, "YS", TVariant(QStringLiteral("ab")), QStringLiteral("ab")}, // no year: shown as stored
        // a stored year the era offset would carry past the integer range: shown as stored
        {543, "YS", TVariant(QStringLiteral("9223372036854775807")), QStringLiteral("9223372036854775807")},
        {543, "YS", TVariant(QStringLiteral("-9223372036854775808")), QStringLiteral("-9223372036854775265")},
    };
    for (const auto& c : shown) {
        YearBase = c.offset;
        TField& f = field(QLatin1String(c.field));
        f.SetValue(c.stored);
        EXPECT_EQ(f.DisplayText(), c.shown) << c.field << " " << c.offset;
    }

    // Typed years lose the offset and are checked against 1925 to 2125, for example 2468 - 543 =
    // 1925. Empty text stands for 2025 minus the offset, which is 2025 with offset 0 but 1482 with
    // 543, so it is refused.
    const struct {
        std::int32_t offset;
        const char* field;
        QString typed;
        QString stored;
        QString message;
    } typed[] = {
        {543, "Y", QStringLiteral("2567"), QStringLiteral("2024"), QString()},
        {0, "Y", QStringLiteral("2024"), QStringLiteral("2024"), QString()},
        {543, "YS", QStringLiteral("2567"), QStringLiteral("2024"), QString()},
        {543, "Y", QStringLiteral("2468"), QStringLiteral("1925"), QString()},
        {543, "Y", QStringLiteral("2669"), QStringLiteral("2020"), OutOfRange},
        {0, "Y", QStringLiteral("2567"), QStringLiteral("2020"), OutOfRange},
        // empty: the current Christian year, minus the offset like a typed year
        {0, "Y", QString(), QStringLiteral("2025"), QString()},
        {543, "Y", QString(), QStringLiteral("2020"), OutOfRange},
        // 68103 - 543 and 67561 are 2024 and 2025 plus 65536: no 16-bit wrap into the window
        {543, "Y", QStringLiteral("68103"), QStringLiteral("2020"), OutOfRange},
        {0, "Y", QStringLiteral("67561"), QStringLiteral("2020"), OutOfRange},
        {543, "Y", QStringLiteral("-2567"), QStringLiteral("2020"), OutOfRange},
        {543, "YS", QStringLiteral("-9223372036854775808"), QStringLiteral("2020"), OutOfRange},
        {543, "YS", QStringLiteral("9223372036854775807"), QStringLiteral("2020"), OutOfRange},
        {543, "Y", QStringLiteral("25x7"), QStringLiteral("2020"),
         invalidYear(QStringLiteral("25x7"), QStringLiteral("'25x7' is not a valid integer value"))},
        {543, "YS", QStringLiteral("99999999999999999999"), QStringLiteral("2020"),
         invalidYear(QStringLiteral("99999999999999999999"),
                     QStringLiteral("'99999999999999999999' is not a valid integer value"))},
    };
    for (const auto& c : typed) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed.toStdString());
        YearBase = c.offset;
        TField& f = field(QLatin1String(c.field));
        // Both fields are compared through AsString, so integer and string fields are checked the
        // same way.
        f.SetAsString(QStringLiteral("2020"));
        EXPECT_EQ(raised([&] { f.SetText(c.typed); }), c.message);
        EXPECT_EQ(f.AsString(), c.stored);
    }
}

// ---- range checks

using Validator = void (*)(TField&);

// The validators run on SetValue through OnValidate. Day and 1-to-12 month refuse null. 0-to-12
// and year-month accept null, and the field then reads 0. Year-month wants years.months with at
// most two decimals and months 0 to 11: 5.12, 13.5 (month 50), 0.99 and 5.129 are refused. Values
// outside 0 to 100 get their own message.
TEST_F(DbDateTest, RangeChecksRejectWithTheirMessages) {
    const QString dayMsg = QStringLiteral("วันที่บันทึกต้องอยู่ระหว่าง 1 ถึง 31");
    const QString monthMsg = QStringLiteral("เดือนที่บันทึกต้องอยู่ระหว่าง 1 ถึง 12");
    const QString month0Msg = QStringLiteral("เดือนที่บันทึกต้องอยู่ระหว่าง 0ถึง 12");
    const QString hundredMsg = QStringLiteral("มูลค่าที่บันทึกต้องอยู่ระหว่าง 0ถึง 100");
    const QString ymMsg = QStringLiteral("บันทึกปีเดือนในรูป YY.MM เช่น 5ปี 9 เดือนคือ 5.09");
    const struct {
        const char* name;
        Validator check;
        const char* field;
        TVariant value;
        QString message; // empty: accepted
        QString stored;  // the value afterwards (on refusal the previous "7")
    } cases[] = {
        {"day", TZuvelDbDate::qyValidate_Day, "DAY", TVariant(1), QString(), QStringLiteral("1")},
        {"day", TZuvelDbDate::qyValidate_Day, "DAY", TVariant(31), QString(), QStringLiteral("31")},
        {"day", TZuvelDbDate::qyValidate_Day, "DAY", TVariant(0), dayMsg, QStringLiteral("7")},
        {"day", TZuvelDbDate::qyValidate_Day, "DAY", TVariant(32), dayMsg, QStringLiteral("7")},
        {"day", TZuvelDbDate::qyValidate_Day, "DAY", TVariant(-1), dayMsg, QStringLiteral("7")},
        {"day", TZuvelDbDate::qyValidate_Day, "DAY", TVariant::Null(), dayMsg, QStringLiteral("7")},
        {"month", TZuvelDbDate::qyValidate_Month, "MON", TVariant(12), QString(), QStringLiteral("12")},
        {"month", TZuvelDbDate::qyValidate_Month, "MON", TVariant(1), QString(), QStringLiteral("1")},
        {"month", TZuvelDbDate::qyValidate_Month, "MON", TVariant(13), monthMsg, QStringLiteral("7")},
        {"month", TZuvelDbDate::qyValidate_Month, "MON", TVariant::Null(), monthMsg, QStringLiteral("7")},
        {"month", TZuvelDbDate::qyValidate_Month, "MONTXT", TVariant(QStringLiteral("11")), QString(),
         QStringLiteral("11")},
        {"0-12", TZuvelDbDate::qyValidate_0_12, "MON", TVariant(0), QString(), QStringLiteral("0")},
        {"0-12", TZuvelDbDate::qyValidate_0_12, "MON", TVariant::Null(), QString(), QStringLiteral("0")},
        {"0-12", TZuvelDbDate::qyValidate_0_12, "MON", TVariant(12), QString(), QStringLiteral("12")},
        {"0-12", TZuvelDbDate::qyValidate_0_12, "MON", TVariant(13), month0Msg, QStringLiteral("7")},
        {"0-12", TZuvelDbDate::qyValidate_0_12, "MON", TVariant(-1), month0Msg, QStringLiteral("7")},
        {"1-12", TZuvelDbDate::ZuvelMonthValidate, "MON", TVariant(1), QString(), QStringLiteral("1")},
        {"1-12", TZuvelDbDate::ZuvelMonthValidate, "MON", TVariant(0), monthMsg, QStringLiteral("7")},
        {"1-12", TZuvelDbDate::ZuvelMonthValidate, "MON", TVariant::Null(), monthMsg, QStringLiteral("7")},
        {"1-12", TZuvelDbDate::ZuvelMonthValidate, "MON", TVariant(13), monthMsg, QStringLiteral("7")},
        {"y.m", TZuvelDbDate::qyValidate_Year_Month, "YM", TVariant(5.11), QString(), QStringLiteral("5.11")},
        {"y.m", TZuvelDbDate::qyValidate_Year_Month, "YM", TVariant(5.09), QString(), QStringLiteral("5.09")},
        {"y.m", TZuvelDbDate::qyValidate_Year_Month, "YM", TVariant(2.01), QString(), QStringLiteral("2.01")},
        {"y.m", TZuvelDbDate::qyValidate_Year_Month, "YM", TVariant(8.11), QString(), QStringLiteral("8.11")},
        {"y.m", TZuvelDbDate::qyValidate_Year_Month, "YM", TVariant(99.11), QString(),
         QStringLiteral("99.11")},
        {"y.m", TZuvelDbDate::qyValidate_Year_Month, "YM", TVariant(100.0), QString(), QStringLiteral("100")},
        {"y.m", TZuvelDbDate::qyValidate_Year_Month, "YM", TVariant(0.0), QString(), QStringLiteral("0")},
        {"y.m", TZuvelDbDate::qyValidate_Year_Month, "YM", TVariant::Null(), QString(), QStringLiteral("0")},
        {"y.m", TZuvelDbDate::qyValidate_Year_Month, "YM", TVariant(5.12), ymMsg, QStringLiteral("7")},
        {"y.m", TZuvelDbDate::qyValidate_Year_Month, "YM", TVariant(8.12), ymMsg, QStringLiteral("7")},
        {"y.m", TZuvelDbDate::qyValidate_Year_Month, "YM", TVariant(13.5), ymMsg, QStringLiteral("7")},
        {"y.m", TZuvelDbDate::qyValidate_Year_Month, "YM", TVariant(0.99), ymMsg, QStringLiteral("7")},
        {"y.m", TZuvelDbDate::qyValidate_Year_Month, "YM", TVariant(5.129), ymMsg, QStringLiteral("7")},
        {"y.m", TZuvelDbDate::qyValidate_Year_Month, "YM", TVariant(100.01), hundredMsg, QStringLiteral("7")},
        {"y.m", TZuvelDbDate::qyValidate_Year_Month, "YM", TVariant(-0.01), hundredMsg, QStringLiteral("7")},
        {"y.m", TZuvelDbDate::qyValidate_Year_Month, "YMB", TVariant(8.11), QString(),
         QStringLiteral("8.11")},
        {"y.m", TZuvelDbDate::qyValidate_Year_Month, "YMB", TVariant(8.12), ymMsg, QStringLiteral("7")},
        {"y.m", TZuvelDbDate::qyValidate_Year_Month, "YMB", TVariant(2.01), QString(),
         QStringLiteral("2.01")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.value.toString().toStdString());
        TField& f = field(QLatin1String(c.field));
        // The validator is removed before the 7 is set, so the starting value is never checked.
        f.OnValidate = nullptr;
        f.SetValue(TVariant(7));
        f.OnValidate = c.check;
        EXPECT_EQ(raised([&] { f.SetValue(c.value); }), c.message);
        EXPECT_EQ(f.AsString(), c.stored);
    }
}

// ---- binders

TEST_F(DbDateTest, BindersAttachMasksWhoseClearedTextTheHandlersKnow) {
    // Each binder sets its mask. An untouched edit gives the mask with blanks, and storing that
    // text gives today on date fields and null on the others. The 2020 value set first shows that
    // the text really writes.
    YearBase = 543;
    const struct {
        void (*bind)(TClientDataSet&, const QString&);
        const char* field;
        QString mask;
        QString cleared; // the text of an untouched edit with that mask
        std::optional<TDateTime> storedWhenCleared;
    } cases[] = {
        {TZuvelDbDate::SetDateField, "D", QStringLiteral("00/00/0000;1;_"), QStringLiteral("  /  /    "),
         EncodeDate(2025, 6, 15)},
        {TZuvelDbDate::SetDateNullField, "DN", QStringLiteral("99/99/9999;1;_"), QStringLiteral("  /  /    "),
         EncodeDate(2025, 6, 15)},
        {TZuvelDbDate::SetDateTimeField, "DT", QStringLiteral("00/00/0000\\ 00:00;1;_"),
         QStringLiteral("  /  /       :  "), std::nullopt},
        {TZuvelDbDate::SetDateTimeNullField, "DTN", QStringLiteral("99/99/9999\\ 99:99;1;_"),
         QStringLiteral("  /  /       :  "), std::nullopt},
        {TZuvelDbDate::SetTimeField, "T", QStringLiteral("00:00;1;_"), QStringLiteral("  :  "), std::nullopt},
        {TZuvelDbDate::SetTimeNotNullField, "TNN", QStringLiteral("00:00;1;_"), QStringLiteral("  :  "),
         std::nullopt},
        {TZuvelDbDate::SetTimeNullField, "TN", QStringLiteral("99:99;1;_"), QStringLiteral("  :  "),
         std::nullopt},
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
        EXPECT_EQ(raised([&] { c.bind(ds, QStringLiteral("NO_SUCH_FIELD")); }), QString());
    }
}

// SetYearField leaves an existing EditMask as it is. It adds the get and set text handlers but no
// validator.
TEST_F(DbDateTest, YearBinderSetsNoMask) {
    field(QStringLiteral("Y")).EditMask = QStringLiteral("9999");
    TZuvelDbDate::SetYearField(ds, QStringLiteral("Y"));
    EXPECT_EQ(field(QStringLiteral("Y")).EditMask, QStringLiteral("9999"));
    EXPECT_TRUE(static_cast<bool>(field(QStringLiteral("Y")).OnGetText));
    EXPECT_TRUE(static_cast<bool>(field(QStringLiteral("Y")).OnSetText));
    EXPECT_FALSE(static_cast<bool>(field(QStringLiteral("Y")).OnValidate));
}

// On numeric fields, SetDayField and SetMonthField set both formats to "00;1;_", so 5 shows as 05.
// A string field keeps empty formats and shows "9" unchanged. Both attach the range validator,
// which refuses 0.
TEST_F(DbDateTest, DayAndMonthBindersFormatNumericFieldsWithTwoDigits) {
    const struct {
        void (*bind)(TClientDataSet&, const QString&);
        const char* field;
        QString format; // empty: left alone
        TVariant value;
        QString shown;
        QString refusal;
    } cases[] = {
        {TZuvelDbDate::SetDayField, "DAY", QStringLiteral("00;1;_"), TVariant(5), QStringLiteral("05"),
         QStringLiteral("วันที่บันทึกต้องอยู่ระหว่าง 1 ถึง 31")},
        {TZuvelDbDate::SetMonthField, "MON", QStringLiteral("00;1;_"), TVariant(9), QStringLiteral("09"),
         QStringLiteral("เดือนที่บันทึกต้องอยู่ระหว่าง 1 ถึง 12")},
        {TZuvelDbDate::SetMonthField, "MONTXT", QString(), TVariant(QStringLiteral("9")), QStringLiteral("9"),
         QStringLiteral("เดือนที่บันทึกต้องอยู่ระหว่าง 1 ถึง 12")},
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
        EXPECT_EQ(raised([&] { c.bind(ds, QStringLiteral("NO_SUCH_FIELD")); }), QString());
    }
}

// The third section of the format covers zero, so 0 shows as "_" instead of 00.
TEST_F(DbDateTest, TwoDigitFormatShowsZeroAsItsOwnSection) {
    TField& f = field(QStringLiteral("MON"));
    f.DisplayFormat = QStringLiteral("00;1;_");
    const struct {
        int value;
        QString shown;
    } cases[] = {{7, QStringLiteral("07")}, {12, QStringLiteral("12")}, {0, QStringLiteral("_")}};
    for (const auto& c : cases) {
        f.SetValue(TVariant(c.value));
        EXPECT_EQ(f.DisplayText(), c.shown) << c.value;
    }
}

TEST_F(DbDateTest, YearMonthBinderNeedsTheFieldAndFormatsFloatAndFmtBcd) {
    // The global baht masks are saved, set to known values and put back at the end.
    const QString savedDisplay = dsplBahtEditMask;
    const QString savedEdit = editBahtEditMask;
    dsplBahtEditMask = QStringLiteral("###,###,###,##0.00");
    editBahtEditMask = QStringLiteral("###########0.00");
    const struct {
        const char* field;
        QString display;
        QString edit;
        QString shown; // of 5.09
    } cases[] = {
        {"YM", QStringLiteral("###,###,###,##0.00"), QStringLiteral("###########0.00"),
         QStringLiteral("5.09")},
        {"YMB", QStringLiteral("###,###,###,##0.00"), QStringLiteral("###########0.00"),
         QStringLiteral("5.09")},
        {"YMI", QString(), QString(), QStringLiteral("5")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        TField& f = field(QLatin1String(c.field));
        // Float and FMTBcd fields take the baht masks as formats. An integer field gets no format
        // and holds 5.09 as 5.
        TZuvelDbDate::SetYearMonthField(ds, QLatin1String(c.field));
        EXPECT_EQ(f.DisplayFormat, c.display);
        EXPECT_EQ(f.EditFormat, c.edit);
        f.SetValue(TVariant(5.09));
        EXPECT_EQ(f.DisplayText(), c.shown);
    }
    EXPECT_EQ(raised([&] { field(QStringLiteral("YM")).SetValue(TVariant(5.12)); }),
              QStringLiteral("บันทึกปีเดือนในรูป YY.MM เช่น 5ปี 9 เดือนคือ 5.09"));
    // Unlike the other binders, SetYearMonthField raises EDatabaseError for a missing field.
    EXPECT_THROW(TZuvelDbDate::SetYearMonthField(ds, QStringLiteral("NO_SUCH_FIELD")), zv::EDatabaseError);
    dsplBahtEditMask = savedDisplay;
    editBahtEditMask = savedEdit;
}

// ZuvelDbDate is null here. The binder is reached through it as a static member, so no object is
// needed, and the handlers still use YearBase.
TEST(DbDateGlobal, HandlersWorkWithoutAnObject) {
    EXPECT_EQ(ZuvelDbDate, nullptr);
    TClientDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("D"), zv::ftDate);
    ds.CreateDataSet();
    ds.Append();
    const std::int32_t saved = YearBase;
    YearBase = 543;
    ZuvelDbDate->SetDateNullField(ds, QStringLiteral("D"));
    ds.FieldByName(QStringLiteral("D")).SetText(QStringLiteral("05/03/2567"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("D")).DisplayText(), QStringLiteral("05/03/2567"));
    // Put back so tests run later keep the library's own YearBase.
    YearBase = saved;
}

} // namespace

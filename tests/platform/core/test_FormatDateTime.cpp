/*
 * Tests FormatDateTime's tokens against one fixed moment, its edge values, its refusal of
 * out-of-range numbers, and its use of the separators from FormatSettings. A TDateTime is a day
 * count with the time of day as the fraction, where day 0 is 30/12/1899.
 */
#include "QtPrint.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"

#include <gtest/gtest.h>
#include <limits>

using namespace zv;

namespace {

struct DtCase {
    const char* fmt;
    const char* expected;
};

TEST(FormatDateTime, Tokens) {
    // Tuesday 5 March 2024, 14:07:09.045
    const TDateTime dt = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45);
    // An m or mm right after an h or hh token means minutes; otherwise it means month. So "mm/dd
    // hh:mm" gives month first and minutes last. Quoted text is copied as is, and an empty format
    // falls back to the c layout. z gives milliseconds unpadded, and zzz pads them to three
    // digits.
    const DtCase cases[] = {
        {"d/m/yy", "5/3/24"},
        {"dd/mm/yyyy", "05/03/2024"},
        {"ddd dddd", "Tue Tuesday"},
        {"mmm mmmm", "Mar March"},
        {"hh:mm:ss", "14:07:09"},
        {"h:m", "14:7"},
        {"mm/dd hh:mm", "03/05 14:07"},
        {"h:n:s.z", "14:7:9.45"},
        {"zzz", "045"},
        {"hh:nn am/pm", "02:07 pm"},
        {"h AM/PM", "2 PM"},
        {"h a/p", "2 p"},
        {"h A/P", "2 P"},
        {"h ampm", "2 PM"},
        {"HH:NN", "14:07"},
        {"c", "05/03/2024 14:07:09"},
        {"t", "14:07"},
        {"tt", "14:07:09"},
        {"ddddd", "05/03/2024"},
        {"dddddd", "5 March 2024"},
        {"'dd' \"mm\" dd", "dd mm 05"},
        {"yyyy-mm-dd", "2024-03-05"},
        {"yyyymmdd", "20240305"},
        {"[dd]", "[05]"},
        {"", "05/03/2024 14:07:09"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.fmt), dt), QString::fromUtf8(c.expected)) << c.fmt;
}

TEST(FormatDateTime, EdgeValues) {
    // Negative values count days back from day 0, while the fraction still counts forward as time
    // of day: -1.25 is 29/12/1899 at 06:00, not 18:00. With c, a value with no fraction drops the
    // time part. 0:30 and 12:00 show as 12 am and 12 pm.
    const struct {
        const char* fmt;
        TDateTime value;
        const char* expected;
    } cases[] = {
        {"c", EncodeDate(2024, 3, 5), "05/03/2024"},
        {"h:nn am/pm", EncodeTime(0, 30, 0, 0), "12:30 am"},
        {"h:nn am/pm", EncodeTime(12, 0, 0, 0), "12:00 pm"},
        {"dd/mm/yyyy hh:nn", -1.25, "29/12/1899 06:00"},
        {"dd/mm/yyyy", 0, "30/12/1899"},
        {"yy", EncodeDate(2005, 1, 1), "05"},
        {"yyyy", EncodeDate(5, 1, 1), "0005"},
        {"dddd", EncodeDate(2024, 3, 3), "Sunday"},
        {"mmmm", EncodeDate(2024, 12, 1), "December"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.fmt), c.value), QString::fromUtf8(c.expected)) << c.fmt;
}

TEST(FormatDateTime, ValuesOutsideTheDateRangeAreRefused) {
    // Values past MaxDateTime or below MinDateTime throw EConvertError, and so do very large
    // magnitudes, infinities and NaN.
    for (const TDateTime v :
         {1e14, -1e14, 1e11, MaxDateTime + 1, MinDateTime - 1, std::numeric_limits<double>::infinity(),
          std::numeric_limits<double>::quiet_NaN()})
        EXPECT_THROW(FormatDateTime(QStringLiteral("c"), v), EConvertError) << v;
    // The range is checked by day, so noon on the last day still formats.
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), MaxDateTime + 0.5),
              QStringLiteral("9999-12-31 12:00"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd"), MinDateTime), QStringLiteral("0001-01-01"));
}

TEST(FormatDateTime, SeparatorsComeFromTheSettings) {
    const TFormatSettings saved = FormatSettings();
    // An unquoted / or : in a format stands for DateSeparator or TimeSeparator, while quoted ones
    // print as is.
    FormatSettings().DateSeparator = u'-';
    FormatSettings().TimeSeparator = u'.';
    const TDateTime dt = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0);
    const QString date = FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), dt);
    const QString quoted = FormatDateTime(QStringLiteral("'/' \":\""), dt);
    // The settings are restored before the checks, because an EXPECT failure does not stop the
    // test and would otherwise leave them changed.
    FormatSettings() = saved;
    EXPECT_EQ(date, QStringLiteral("05-03-2024 14.07"));
    EXPECT_EQ(quoted, QStringLiteral("/ :"));
}

} // namespace

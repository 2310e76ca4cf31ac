#include "share/ZShConst.h"

#include "platform/core/SysUtils.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(ZShConst, TableHoldsEveryTextOnceByName) {
    ASSERT_EQ(ZShConstCount(), 105);
    QSet<QString> names;
    for (int i = 0; i < ZShConstCount(); ++i) {
        EXPECT_TRUE(ZShConstName(i).startsWith(u"rstr"_s)) << i;
        EXPECT_FALSE(ZShConstText(i).isEmpty()) << i;
        names.insert(ZShConstName(i));
    }
    EXPECT_EQ(names.size(), 105);
    EXPECT_EQ(ZShConstText(-1), QString());
    EXPECT_EQ(ZShConstText(105), QString());
    EXPECT_EQ(ZShConstName(105), QString());
}

TEST(ZShConst, TextsByNameAndStoredPosition) {
    struct Case {
        TZuvelResString text;
        int position;
        const char* name;
        QString expected;
    };
    const Case cases[] = {
        {rstrDeptCode, 0, "rstrDeptCode", u"รหัสแผนก"_s},
        {rstrConfirmDelete, 18, "rstrConfirmDelete", u"ยืนยันลบรายการนี้ ?"_s},
        {rstrDeleteRpfInfo, 20, "rstrDeleteRpfInfo", u"ทำการลบรายงาน  %s "_s},
        {rstrEEnter1to100, 32, "rstrEEnter1to100", u"มูลค่าที่บันทึกต้องอยู่ระหว่าง 1 ถึง 100"_s},
        {rstrEGrantDelete01, 39, "rstrEGrantDelete01", u"สิทธิของท่านไม่เพียงพอ"_s},
        {rstrERefresh, 53, "rstrERefresh", u"โปรดทำการ Refresh ข้อมูลก่อนแก้ไขใหม่    "_s},
        {rstrEWasDelete, 56, "rstrEWasDelete", u"ผู้ใช้อื่นได้ทำการลบข้อมูลที่ต้องการแก้ไข"_s},
        {rstrNoRound, 70, "rstrNoRound", u"ไม่ปัด"_s},
        {rstrOneDigit, 92, "rstrOneDigit", u"หนึ่งตำแหน่ง"_s},
        {rstrNextRef, 98, "rstrNextRef", u"<เลขถัดไป>"_s},
        {rstrVatRef, 101, "rstrVatRef", u"<เลขที่ใบกำกับ>"_s},
        {rstrEFileNotFound, 104, "rstrEFileNotFound", u"ไม่พบแฟ้ม %s"_s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QString(c.text), c.expected) << c.name;
        EXPECT_EQ(c.text.index(), c.position) << c.name;
        EXPECT_EQ(ZShConstText(c.position), c.expected) << c.name;
        EXPECT_EQ(ZShConstName(c.position), QString::fromLatin1(c.name));
    }
}

TEST(ZShConst, FormatStrings) {
    EXPECT_EQ(zv::Format(rstrEFileNotFound, {u"/tmp/a.sql"_s}), u"ไม่พบแฟ้ม /tmp/a.sql"_s);
    EXPECT_EQ(zv::Format(rstrEInvalidTime, {u"เวลาเริ่ม"_s, u"!"_s}), u"เวลาเริ่ม เวลาไม่ถูกต้อง!"_s);
    EXPECT_EQ(zv::Format(rstrNoOfRecord, {12}), u"12 รายการ"_s);
    EXPECT_EQ(zv::Format(rstrBackupComment, {u"ABC"_s, u"2.9"_s}), u"สำเนาข้อมูลบริษัท ABC รุ่น 2.9"_s);
}

TEST(ZShConst, PartsOfOneMessageJoin) {
    EXPECT_EQ(rstrEGrantDelete01 + rstrEGrantDelete02, u"สิทธิของท่านไม่เพียงพอที่จะลบข้อมูลได้"_s);
    EXPECT_EQ(rstrEReApply01 + u"\r\n"_s + rstrEReApply02,
              u"ผู้อื่นทำการจองข้อมูลไว้\r\nโปรดรอสักครู่แล้วกดบันทึกอีกครั้ง"_s);
    EXPECT_EQ(u"ก"_s + rstrDelete, u"กลบ"_s);
}

TEST(ZShConst, RoundingCaptionsByModeName) {
    struct Case {
        const char* mode;
        int ordinal;
        QString expected;
    };
    const Case cases[] = {
        {"mrNoRound", 0, u"ไม่ปัด"_s},
        {"mrNearBaht", 2, u"ปัดขึ้นลงให้เป็นบาทถ้วน"_s},
        {"mrUpToBaht", 3, u"ปัดขึ้นให้เป็นบาท"_s},
        {"mrUpTo50", 9, u"ปัดขึ้นให้เป็นเศษ 50 สตางค์"_s},
        {"mrOneDigits", 10, u"หนึ่งตำแหน่ง"_s},
        {"mrSixDigits", 15, u"หกตำแหน่ง"_s},
        {"mrDownTo5Baht", 16, u"ปัดลงให้เป็น 5 บาท"_s},
        {"mrUpto10Baht", 21, u"ปัดขึ้นให้เป็น 10 บาท"_s},
        {"mrUpto100Baht", 27, u"ปัดขึ้นให้เป็น 100 บาท"_s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RoundModeCaptionByName(QString::fromLatin1(c.mode)), c.expected) << c.mode;
        EXPECT_EQ(RoundModeCaptionByOrdinal(c.ordinal), c.expected) << c.mode;
    }
    EXPECT_EQ(RoundModeCaptionByName(u"MRUPTO5BAHT"_s), u"ปัดขึ้นให้เป็น 5 บาท"_s);
    EXPECT_EQ(RoundModeCaptionByName(u"mrSomething"_s), QString());
    EXPECT_EQ(RoundModeCaptionByOrdinal(28), QString());
    EXPECT_EQ(RoundModeCaptionByOrdinal(-1), QString());
}

} // namespace

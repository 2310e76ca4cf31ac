/*
 * Checks the resource-text table two ways. As a whole, it uses the count, name and text lookups by
 * position. Case by case, each named text constant must match the text stored at its own position.
 * Further tests fill %s and number placeholders with Format, join split messages with the +
 * operator, and look up rounding-mode captions by mode name and by ordinal. The lookups by
 * position answer an empty QString for any position outside the table.
 */
#include "share/ZShConst.h"

#include "platform/core/SysUtils.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

TEST(ZShConst, TableHoldsEveryTextOnceByName) {
    // ASSERT rather than EXPECT, because the loop below walks the table up to this count, and a
    // different count should stop the test here.
    ASSERT_EQ(ZShConstCount(), 105);
    QSet<QString> names;
    for (int i = 0; i < ZShConstCount(); ++i) {
        // Streaming i into the failure message names the failing position.
        EXPECT_TRUE(ZShConstName(i).startsWith(QStringLiteral("rstr"))) << i;
        EXPECT_FALSE(ZShConstText(i).isEmpty()) << i;
        names.insert(ZShConstName(i));
    }
    // The names are unique: 105 inserts into a set leave 105 members only if no name repeats.
    EXPECT_EQ(names.size(), 105);
    // Positions -1 and 105 lie just outside 0..104, and both lookups answer an empty QString
    // instead of failing.
    EXPECT_EQ(ZShConstText(-1), QString());
    EXPECT_EQ(ZShConstText(105), QString());
    EXPECT_EQ(ZShConstName(105), QString());
}

// Each case ties one constant to three facts: the text it converts to, the position index()
// reports, and the name and text the table holds at that position.
TEST(ZShConst, TextsByNameAndStoredPosition) {
    struct Case {
        TZuvelResString text;
        int position;
        const char* name;
        QString expected;
    };
    // Expected texts keep their doubled and trailing blanks, as at positions 20 and 53, because
    // the comparisons are exact.
    const Case cases[] = {
        {rstrDeptCode, 0, "rstrDeptCode", QStringLiteral("รหัสแผนก")},
        {rstrConfirmDelete, 18, "rstrConfirmDelete", QStringLiteral("ยืนยันลบรายการนี้ ?")},
        {rstrDeleteRpfInfo, 20, "rstrDeleteRpfInfo", QStringLiteral("ทำการลบรายงาน  %s ")},
        {rstrEEnter1to100, 32, "rstrEEnter1to100", QStringLiteral("มูลค่าที่บันทึกต้องอยู่ระหว่าง 1 ถึง 100")},
        {rstrEGrantDelete01, 39, "rstrEGrantDelete01", QStringLiteral("สิทธิของท่านไม่เพียงพอ")},
        {rstrERefresh, 53, "rstrERefresh", QStringLiteral("โปรดทำการ Refresh ข้อมูลก่อนแก้ไขใหม่    ")},
        {rstrEWasDelete, 56, "rstrEWasDelete", QStringLiteral("ผู้ใช้อื่นได้ทำการลบข้อมูลที่ต้องการแก้ไข")},
        {rstrNoRound, 70, "rstrNoRound", QStringLiteral("ไม่ปัด")},
        {rstrOneDigit, 92, "rstrOneDigit", QStringLiteral("หนึ่งตำแหน่ง")},
        {rstrNextRef, 98, "rstrNextRef", QStringLiteral("<เลขถัดไป>")},
        {rstrVatRef, 101, "rstrVatRef", QStringLiteral("<เลขที่ใบกำกับ>")},
        {rstrEFileNotFound, 104, "rstrEFileNotFound", QStringLiteral("ไม่พบแฟ้ม %s")},
    };
    for (const Case& c : cases) {
        // QString(c.text) relies on the constant converting to QString, the same conversion used
        // wherever a constant stands in for a text.
        EXPECT_EQ(QString(c.text), c.expected) << c.name;
        EXPECT_EQ(c.text.index(), c.position) << c.name;
        EXPECT_EQ(ZShConstText(c.position), c.expected) << c.name;
        EXPECT_EQ(ZShConstName(c.position), QString::fromLatin1(c.name));
    }
}

// Arguments fill the placeholders in order. The second case puts its first argument before the
// fixed text and its second after it, and the integer 12 fills the number in rstrNoOfRecord.
TEST(ZShConst, FormatStrings) {
    EXPECT_EQ(zv::Format(rstrEFileNotFound, {QStringLiteral("/tmp/a.sql")}),
              QStringLiteral("ไม่พบแฟ้ม /tmp/a.sql"));
    EXPECT_EQ(zv::Format(rstrEInvalidTime, {QStringLiteral("เวลาเริ่ม"), QStringLiteral("!")}),
              QStringLiteral("เวลาเริ่ม เวลาไม่ถูกต้อง!"));
    EXPECT_EQ(zv::Format(rstrNoOfRecord, {12}), QStringLiteral("12 รายการ"));
    EXPECT_EQ(zv::Format(rstrBackupComment, {QStringLiteral("ABC"), QStringLiteral("2.9")}),
              QStringLiteral("สำเนาข้อมูลบริษัท ABC รุ่น 2.9"));
}

// A constant joins through + with another constant or with a QString on either side, giving plain
// concatenation. The two GrantDelete parts form one sentence, while the ReApply parts are split by
// CR LF.
TEST(ZShConst, PartsOfOneMessageJoin) {
    EXPECT_EQ(rstrEGrantDelete01 + rstrEGrantDelete02, QStringLiteral("สิทธิของท่านไม่เพียงพอที่จะลบข้อมูลได้"));
    EXPECT_EQ(rstrEReApply01 + QStringLiteral("\r\n") + rstrEReApply02,
              QStringLiteral("ผู้อื่นทำการจองข้อมูลไว้\r\nโปรดรอสักครู่แล้วกดบันทึกอีกครั้ง"));
    EXPECT_EQ(QStringLiteral("ก") + rstrDelete, QStringLiteral("กลบ"));
}

// A mode name and its ordinal must give the same caption. The cases run from ordinal 0 up to 27,
// and 28 already answers empty.
TEST(ZShConst, RoundingCaptionsByModeName) {
    struct Case {
        const char* mode;
        int ordinal;
        QString expected;
    };
    const Case cases[] = {
        {"mrNoRound", 0, QStringLiteral("ไม่ปัด")},
        {"mrNearBaht", 2, QStringLiteral("ปัดขึ้นลงให้เป็นบาทถ้วน")},
        {"mrUpToBaht", 3, QStringLiteral("ปัดขึ้นให้เป็นบาท")},
        {"mrUpTo50", 9, QStringLiteral("ปัดขึ้นให้เป็นเศษ 50 สตางค์")},
        {"mrOneDigits", 10, QStringLiteral("หนึ่งตำแหน่ง")},
        {"mrSixDigits", 15, QStringLiteral("หกตำแหน่ง")},
        {"mrDownTo5Baht", 16, QStringLiteral("ปัดลงให้เป็น 5 บาท")},
        {"mrUpto10Baht", 21, QStringLiteral("ปัดขึ้นให้เป็น 10 บาท")},
        {"mrUpto100Baht", 27, QStringLiteral("ปัดขึ้นให้เป็น 100 บาท")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RoundModeCaptionByName(QString::fromLatin1(c.mode)), c.expected) << c.mode;
        EXPECT_EQ(RoundModeCaptionByOrdinal(c.ordinal), c.expected) << c.mode;
    }
    // Name lookup ignores letter case, so the all-capitals spelling still finds the 5-baht
    // caption.
    EXPECT_EQ(RoundModeCaptionByName(QStringLiteral("MRUPTO5BAHT")), QStringLiteral("ปัดขึ้นให้เป็น 5 บาท"));
    // An unknown name, and ordinals 28 and -1 outside 0..27, all give an empty QString instead of
    // failing.
    EXPECT_EQ(RoundModeCaptionByName(QStringLiteral("mrSomething")), QString());
    EXPECT_EQ(RoundModeCaptionByOrdinal(28), QString());
    EXPECT_EQ(RoundModeCaptionByOrdinal(-1), QString());
}

} // namespace

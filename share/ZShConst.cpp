/*
 * Holds a fixed table of Thai interface texts, each paired with its identifier name, plus captions
 * for the rounding modes of TZuvelMoneyRound. An entry's position in the table is its index.
 * TZuvelResString keeps that index in m_index, and text() looks it up through ZShConstText, so
 * inserting or reordering entries changes the text that every stored index reaches. ZShConstName
 * and ZShConstText bound-check the index and give an empty text outside it. The caption table maps
 * each mode, by name or by ordinal, to one of these resource texts.
 */
#include "share/ZShConst.h"

#include <QStringView>
#include <iterator>

namespace {

// name is the identifier in ASCII, read as Latin-1 by ZShConstName, and text is a null-terminated
// UTF-16 literal. Both point at string literals, so the entries last for the whole program and no
// QString is built until a lookup asks for one.
struct TEntry {
    const char* name;
    const char16_t* text;
};

// The texts in their stored order.
constexpr TEntry Entries[] = {
    {"rstrDeptCode", u"รหัสแผนก"},
    {"rstrDeptThDesc", u"ชื่อแผนก (ไทย)"},
    {"rstrDeptEngDesc", u"ชื่อแผนก (อังกฤษ)"},
    {"rstrBackupComment", u"สำเนาข้อมูลบริษัท %s รุ่น %s"},
    {"rstrCancelCommand", u"คำสั่งแก้ไขยกเลิก"},
    {"rstrCash", u"เงินสด"},
    {"rstrCreateDBMS", u"สร้างฐานข้อมูล..."},
    {"rstrComplete", u"บันทึกข้อมูลเรียบร้อยแล้ว"},
    {"rstrConfirmCancel", u"ยกเลิกข้อมูลที่บันทึก ?"},
    {"rstrAscending", u"น้อยไปมาก"},
    {"rstrDescending", u"มากไปน้อย"},
    {"rstrSelectRptFile", u"เลือกแฟ้มรูปแบบรายงาน"},
    {"rstrReportNotFound", u"ไม่พบรายงาน"},
    {"rstrSameAsPrinterSetting", u"ตามเครื่องพิมพ์"},
    {"rstrLanscape", u"ตามแนวนอน"},
    {"rstrPortriat", u"ตามแนวตั้ง"},
    {"rstrENoRptFile", u"โปรดระบุแฟ้มรูปแบบรานงาน"},
    {"rstrERptFileNotExist", u"ไม่พบแฟ้มรูปแบบรายงาน"},
    {"rstrConfirmDelete", u"ยืนยันลบรายการนี้ ?"},
    {"rstrDelete", u"ลบ"},
    {"rstrDeleteRpfInfo", u"ทำการลบรายงาน  %s "},
    {"rstrDeleteRpgInfo", u"ทำการลบประเภทรายงาน %s"},
    {"rstrDuplicate", u"สำเนา %s"},
    {"rstrECantCreateLog", u"ไม่สามารถสร้างแฟ้มสำหรับบันทึกเหตุการณ์"},
    {"rstrECantDelete", u"ไม่สามารถลบข้อมูล"},
    {"rstrECantDeleteWText", u"ไม่สามารถลบข้อมูล %s"},
    {"rstrEHasRefer", u"เนื่องจากยังมีผู้ใช้งาน"},
    {"rstrECantEdit", u"ไม่สามารถแก้ไขข้อมูลได้"},
    {"rstrECantInsert", u"ไม่สามารถเพิ่มข้อมูลได้"},
    {"rstrEDateRange", u"ช่วงวันที่ไม่ถูกต้อง"},
    {"rstrEdit", u"แก้ไข"},
    {"rstrEEnter0to100", u"มูลค่าที่บันทึกต้องอยู่ระหว่าง 0ถึง 100"},
    {"rstrEEnter1to100", u"มูลค่าที่บันทึกต้องอยู่ระหว่าง 1 ถึง 100"},
    {"rstrEEnterValue0to12", u"เดือนที่บันทึกต้องอยู่ระหว่าง 0ถึง 12"},
    {"rstrEEnterValue0to31", u"วันที่บันทึกต้องอยู่ระหว่าง 1 ถึง 31"},
    {"rstrEEnterValue1to12", u"เดือนที่บันทึกต้องอยู่ระหว่าง 1 ถึง 12"},
    {"rstrEEnterValueMustGreater0", u"มูลค่าที่บันทึกต้องมากกว่า  0"},
    {"rstrEEnterValueMustGreaterEqual0", u"มูลค่าที่บันทึกต้องมากกว่า หรือ เท่ากับ 0"},
    {"rstrEEnterValueMustLessEqual0", u"มูลค่าที่บันทึกต้องน้อยกว่า หรือ เท่ากับ 0"},
    {"rstrEGrantDelete01", u"สิทธิของท่านไม่เพียงพอ"},
    {"rstrEGrantDelete02", u"ที่จะลบข้อมูลได้"},
    {"rstrEGrantExecute01", u"สิทธิของท่านไม่เพียงพอ"},
    {"rstrEGrantExecute02", u"ที่จะกระทำการได้"},
    {"rstrEGrantInsert01", u"สิทธิของท่านไม่เพียงพอ"},
    {"rstrEGrantInsert02", u"ที่จะเพิ่มเติมข้อมูลได้"},
    {"rstrEGrantUpdate01", u"สิทธิของท่านไม่เพียงพอ"},
    {"rstrEGrantUpdate02", u"ที่จะแก้ไขข้อมูลได้"},
    {"rstrEGrantDuplicate01", u"สิทธิของท่านไม่เพียงพอ"},
    {"rstrEGrantDuplicate02", u"ที่จะสำเนาข้อมูลได้"},
    {"rstrEInvalidDate", u"%s วันที่ไม่ถูกต้อง"},
    {"rstrEInvalidTime", u"%s เวลาไม่ถูกต้อง%s"},
    {"rstrEInvalidYear", u"%s ปีไม่ถูกต้อง"},
    {"rstrEPostError", u"พบข้อผิดพลาดขณะทำการ Post"},
    {"rstrERefresh", u"โปรดทำการ Refresh ข้อมูลก่อนแก้ไขใหม่    "},
    {"rstrEReApply01", u"ผู้อื่นทำการจองข้อมูลไว้"},
    {"rstrEReApply02", u"โปรดรอสักครู่แล้วกดบันทึกอีกครั้ง"},
    {"rstrEWasDelete", u"ผู้ใช้อื่นได้ทำการลบข้อมูลที่ต้องการแก้ไข"},
    {"rstrEYearMonth", u"บันทึกปีเดือนในรูป YY.MM เช่น 5ปี 9 เดือนคือ 5.09"},
    {"rstrEYearOutOfRange", u"ปีไม่ได้อยู่ในช่วง ปีปัจจุบัน บวก หรือ ลบ หนึ่งร้อยปี"},
    {"rstrFileNotFoundInfo", u"ไม่พบแฟ้มเอกสารที่ต้องการ %s"},
    {"rstrFind", u"ค้นหา"},
    {"rstrInfoInHelp", u"ตามที่อยู่ในวิธีใช้"},
    {"rstrInsert", u"เพิ่ม"},
    {"rstrNeedRefresh01", u"ไม่สามารถแก้ไขหรือลบรายการ"},
    {"rstrNeedRefresh02", u"เนื่องจากผู้ใช้อื่นได้ลบรายการไปแล้ว"},
    {"rstrNeedRefresh03", u"โปรด Refresh เพื่อดูข้อมูลปัจจุบัน"},
    {"rstrNoOfRecord", u"%d รายการ"},
    {"rstrRegisterReport", u"ลงทะเบียนรายงาน"},
    {"rstrSaveFindResult", u"บันทึกผลการค้นหา ?"},
    {"rstrEFoundButFilter", u"พบข้อมูลแต่เงื่อนไขไม่ต้องการให้พิมพ์"},
    {"rstrNoRound", u"ไม่ปัด"},
    {"rstrDownToBaht", u"ปัดทิ้ง"},
    {"rstrNearBaht", u"ปัดขึ้นลงให้เป็นบาทถ้วน"},
    {"rstrUptoBaht", u"ปัดขึ้นให้เป็นบาท"},
    {"rstrDownto25Stang", u"ปัดลงให้เป็นเศษ 25 สตางค์"},
    {"rstrNear25Stang", u"ปัดขึ้นลงให้เป็นเศษ 25 สตางค์"},
    {"rstrUpto25Stang", u"ปัดขึ้นให้เป็นเศษ 25 สตางค์"},
    {"rstrDownto50Stang", u"ปัดลงให้เป็นเศษ 50 สตางค์"},
    {"rstrNear50Stang", u"ปัดขึ้นลงให้เป็นเศษ 50 สตางค์"},
    {"rstrUpto50Stang", u"ปัดขึ้นให้เป็นเศษ 50 สตางค์"},
    {"rstrDownto5Baht", u"ปัดลงให้เป็น 5 บาท"},
    {"rstrNear5Baht", u"ปัดขึ้นลงให้เป็น 5 บาท"},
    {"rstrUpto5Baht", u"ปัดขึ้นให้เป็น 5 บาท"},
    {"rstrDownto10Baht", u"ปัดลงให้เป็น 10 บาท"},
    {"rstrNear10Baht", u"ปัดขึ้นลงให้เป็น 10 บาท"},
    {"rstrUpto10Baht", u"ปัดขึ้นให้เป็น 10 บาท"},
    {"rstrDownto50Baht", u"ปัดลงให้เป็น 50 บาท"},
    {"rstrNear50Baht", u"ปัดขึ้นลงให้เป็น 50 บาท"},
    {"rstrUpto50Baht", u"ปัดขึ้นให้เป็น 50 บาท"},
    {"rstrDownto100Baht", u"ปัดลงให้เป็น 100 บาท"},
    {"rstrNear100Baht", u"ปัดขึ้นลงให้เป็น 100 บาท"},
    {"rstrUpto100Baht", u"ปัดขึ้นให้เป็น 100 บาท"},
    {"rstrOneDigit", u"หนึ่งตำแหน่ง"},
    {"rstrTwoDigit", u"สองตำแหน่ง"},
    {"rstrThreeDigit", u"สามตำแหน่ง"},
    {"rstrFourDigit", u"สี่ตำแหน่ง"},
    {"rstrFiveDigit", u"ห้าตำแหน่ง"},
    {"rstrSixDigit", u"หกตำแหน่ง"},
    {"rstrNextRef", u"<เลขถัดไป>"},
    {"rstrSameAsVc", u"<เลขเดียวกัน>"},
    {"rstrNoRef", u"<ไม่ต้องระบุ>"},
    {"rstrVatRef", u"<เลขที่ใบกำกับ>"},
    {"rstrCommonCondition", u"ทั่วไป"},
    {"rstrRpfNotfound", u"ไม่พบทะเบียนรายงานที่ต้องการพิมพ์"},
    {"rstrEFileNotFound", u"ไม่พบแฟ้ม %s"},
};

// Rounding modes by ordinal and the text that captions each.
struct TRoundCaption {
    // The enum member's name as written; RoundModeCaptionByName compares it without regard to
    // case.
    const char* mode;
    // Holds a resource index whose text is resolved at lookup time rather than stored here.
    TZuvelResString caption;
};

// The 28 rows follow the TZuvelMoneyRound ordinals, so RoundModeCaptionByOrdinal can index them
// directly. Nothing here checks the rows against the enum, so a new mode needs a row in the
// matching place.
constexpr TRoundCaption RoundCaptions[] = {
    {"mrNoRound", rstrNoRound},           {"mrDownToBaht", rstrDownToBaht},
    {"mrNearBaht", rstrNearBaht},         {"mrUpToBaht", rstrUptoBaht},
    {"mrDownTo25", rstrDownto25Stang},    {"mrNear25", rstrNear25Stang},
    {"mrUpTo25", rstrUpto25Stang},        {"mrDownTo50", rstrDownto50Stang},
    {"mrNear50", rstrNear50Stang},        {"mrUpTo50", rstrUpto50Stang},
    {"mrOneDigits", rstrOneDigit},        {"mrTwoDigits", rstrTwoDigit},
    {"mrThreeDigits", rstrThreeDigit},    {"mrFourDigits", rstrFourDigit},
    {"mrFiveDigits", rstrFiveDigit},      {"mrSixDigits", rstrSixDigit},
    {"mrDownTo5Baht", rstrDownto5Baht},   {"mrNear5Baht", rstrNear5Baht},
    {"mrUpto5Baht", rstrUpto5Baht},       {"mrDownTo10Baht", rstrDownto10Baht},
    {"mrNear10Baht", rstrNear10Baht},     {"mrUpto10Baht", rstrUpto10Baht},
    {"mrDownTo50Baht", rstrDownto50Baht}, {"mrNear50Baht", rstrNear50Baht},
    {"mrUpto50Baht", rstrUpto50Baht},     {"mrDownTo100Baht", rstrDownto100Baht},
    {"mrNear100Baht", rstrNear100Baht},   {"mrUpto100Baht", rstrUpto100Baht},
};

} // namespace

// Reads the entry on each call, and an index outside the table gives an empty text.
QString TZuvelResString::text() const {
    return ZShConstText(m_index);
}

// The bound that every lookup below checks against; it follows the table's length.
int ZShConstCount() {
    return static_cast<int>(std::size(Entries));
}

// Every entry has a nonempty name, so an empty result means the index was negative or past the
// end.
QString ZShConstName(int index) {
    if (index < 0 || index >= ZShConstCount())
        return {};
    return QString::fromLatin1(Entries[index].name);
}

// QStringView reads the char16_t literal up to its terminating null, and toString copies it into a
// new QString. Every text in the table is nonempty, so an empty result here also means the index
// was out of range.
QString ZShConstText(int index) {
    if (index < 0 || index >= ZShConstCount())
        return {};
    return QStringView(Entries[index].text).toString();
}

// A linear search in ordinal order that ignores case, so "MRNEARBAHT" and "mrNearBaht" find the
// same row. Each name appears once even without case, so the first match is the only match, and an
// unknown or empty name gives an empty text.
QString RoundModeCaptionByName(const QString& modeName) {
    for (const TRoundCaption& entry : RoundCaptions) {
        if (modeName.compare(QLatin1String(entry.mode), Qt::CaseInsensitive) == 0)
            return entry.caption;
    }
    return {};
}

// Accepts 0 to 27, the same ordinals Round_Baht tables, and returns the caption's text; any other
// value gives an empty text.
QString RoundModeCaptionByOrdinal(int ordinal) {
    if (ordinal < 0 || ordinal >= static_cast<int>(std::size(RoundCaptions)))
        return {};
    return RoundCaptions[ordinal].caption;
}

/*
 * Names each message text of a shared table by its position, through constexpr handles that hold
 * only that position and fetch the text whenever they are converted. A handle turns into a QString
 * implicitly through text(), and the operator+ overloads join two handles, or a handle and a
 * QString, without an explicit call. The free functions expose the same table by position, for
 * listing every name and text, and map a money rounding mode to its caption.
 */
#pragma once
// Shared message texts and captions. Each name stands for one text of the table in its stored
// order; the text is fetched each time it is used: QString s = rstrConfirmDelete; rstrX.text();
// Format(rstrEFileNotFound, {name}); rstrEGrantDelete01 + rstrEGrantDelete02.

#include <QString>

// The handle's only state is an int, so it is a literal type: every constant below is built at
// compile time, and no static initialisation order between translation units applies to it.
class TZuvelResString {
public:
    // Explicit, so a bare int never turns into a handle by accident; each constant below spells
    // out its position in braces.
    constexpr explicit TZuvelResString(int index) : m_index(index) {}
    // The handle keeps no copy of the text, so each call looks it up again by m_index.
    QString text() const;
    // Implicit, so a handle can go wherever a QString is taken, for example as the pattern passed
    // to Format.
    operator QString() const { return text(); }
    // Position in the stored order, from 0.
    constexpr int index() const { return m_index; }

private:
    // Must lie inside the stored order. The constants below run from 0 to 104 without gaps.
    int m_index;
};

// Joining texts (the string builder's templates do not take the conversion above).
inline QString operator+(const TZuvelResString& a, const TZuvelResString& b) {
    // The result is a plain QString, so a chain such as a + b + c becomes (a + b) + c and then
    // uses the QString-and-handle overload further down.
    return a.text() + b.text();
}
// A handle followed by ordinary text, such as a caption followed by a file name.
inline QString operator+(const TZuvelResString& a, const QString& b) {
    return a.text() + b;
}
// Ordinary text followed by a handle; together with the two overloads above, this covers every mix
// of the two types.
inline QString operator+(const QString& a, const TZuvelResString& b) {
    return a + b.text();
}

// The braced number is the position in the stored order, and each name depends on it. Inserting a
// text in the middle of the table means renumbering every later constant, or those names would
// fetch their neighbour's text.
inline constexpr TZuvelResString rstrDeptCode{0};
inline constexpr TZuvelResString rstrDeptThDesc{1};
inline constexpr TZuvelResString rstrDeptEngDesc{2};
inline constexpr TZuvelResString rstrBackupComment{3};
inline constexpr TZuvelResString rstrCancelCommand{4};
inline constexpr TZuvelResString rstrCash{5};
inline constexpr TZuvelResString rstrCreateDBMS{6};
inline constexpr TZuvelResString rstrComplete{7};
inline constexpr TZuvelResString rstrConfirmCancel{8};
inline constexpr TZuvelResString rstrAscending{9};
inline constexpr TZuvelResString rstrDescending{10};
inline constexpr TZuvelResString rstrSelectRptFile{11};
inline constexpr TZuvelResString rstrReportNotFound{12};
inline constexpr TZuvelResString rstrSameAsPrinterSetting{13};
inline constexpr TZuvelResString rstrLanscape{14};
inline constexpr TZuvelResString rstrPortriat{15};
inline constexpr TZuvelResString rstrENoRptFile{16};
inline constexpr TZuvelResString rstrERptFileNotExist{17};
inline constexpr TZuvelResString rstrConfirmDelete{18};
inline constexpr TZuvelResString rstrDelete{19};
inline constexpr TZuvelResString rstrDeleteRpfInfo{20};
inline constexpr TZuvelResString rstrDeleteRpgInfo{21};
inline constexpr TZuvelResString rstrDuplicate{22};
inline constexpr TZuvelResString rstrECantCreateLog{23};
inline constexpr TZuvelResString rstrECantDelete{24};
inline constexpr TZuvelResString rstrECantDeleteWText{25};
inline constexpr TZuvelResString rstrEHasRefer{26};
inline constexpr TZuvelResString rstrECantEdit{27};
inline constexpr TZuvelResString rstrECantInsert{28};
inline constexpr TZuvelResString rstrEDateRange{29};
inline constexpr TZuvelResString rstrEdit{30};
inline constexpr TZuvelResString rstrEEnter0to100{31};
inline constexpr TZuvelResString rstrEEnter1to100{32};
inline constexpr TZuvelResString rstrEEnterValue0to12{33};
inline constexpr TZuvelResString rstrEEnterValue0to31{34};
inline constexpr TZuvelResString rstrEEnterValue1to12{35};
inline constexpr TZuvelResString rstrEEnterValueMustGreater0{36};
inline constexpr TZuvelResString rstrEEnterValueMustGreaterEqual0{37};
inline constexpr TZuvelResString rstrEEnterValueMustLessEqual0{38};
inline constexpr TZuvelResString rstrEGrantDelete01{39};
inline constexpr TZuvelResString rstrEGrantDelete02{40};
inline constexpr TZuvelResString rstrEGrantExecute01{41};
inline constexpr TZuvelResString rstrEGrantExecute02{42};
inline constexpr TZuvelResString rstrEGrantInsert01{43};
inline constexpr TZuvelResString rstrEGrantInsert02{44};
inline constexpr TZuvelResString rstrEGrantUpdate01{45};
inline constexpr TZuvelResString rstrEGrantUpdate02{46};
inline constexpr TZuvelResString rstrEGrantDuplicate01{47};
inline constexpr TZuvelResString rstrEGrantDuplicate02{48};
inline constexpr TZuvelResString rstrEInvalidDate{49};
inline constexpr TZuvelResString rstrEInvalidTime{50};
inline constexpr TZuvelResString rstrEInvalidYear{51};
inline constexpr TZuvelResString rstrEPostError{52};
inline constexpr TZuvelResString rstrERefresh{53};
inline constexpr TZuvelResString rstrEReApply01{54};
inline constexpr TZuvelResString rstrEReApply02{55};
inline constexpr TZuvelResString rstrEWasDelete{56};
inline constexpr TZuvelResString rstrEYearMonth{57};
inline constexpr TZuvelResString rstrEYearOutOfRange{58};
inline constexpr TZuvelResString rstrFileNotFoundInfo{59};
inline constexpr TZuvelResString rstrFind{60};
inline constexpr TZuvelResString rstrInfoInHelp{61};
inline constexpr TZuvelResString rstrInsert{62};
inline constexpr TZuvelResString rstrNeedRefresh01{63};
inline constexpr TZuvelResString rstrNeedRefresh02{64};
inline constexpr TZuvelResString rstrNeedRefresh03{65};
inline constexpr TZuvelResString rstrNoOfRecord{66};
inline constexpr TZuvelResString rstrRegisterReport{67};
inline constexpr TZuvelResString rstrSaveFindResult{68};
inline constexpr TZuvelResString rstrEFoundButFilter{69};
// Captions of the money rounding choices take positions 70 to 91, in groups of down, nearest and
// up for each step. The rounding-mode lookups below work separately, by mode name or by an ordinal
// from 0 to 27.
inline constexpr TZuvelResString rstrNoRound{70};
inline constexpr TZuvelResString rstrDownToBaht{71};
inline constexpr TZuvelResString rstrNearBaht{72};
inline constexpr TZuvelResString rstrUptoBaht{73};
inline constexpr TZuvelResString rstrDownto25Stang{74};
inline constexpr TZuvelResString rstrNear25Stang{75};
inline constexpr TZuvelResString rstrUpto25Stang{76};
inline constexpr TZuvelResString rstrDownto50Stang{77};
inline constexpr TZuvelResString rstrNear50Stang{78};
inline constexpr TZuvelResString rstrUpto50Stang{79};
inline constexpr TZuvelResString rstrDownto5Baht{80};
inline constexpr TZuvelResString rstrNear5Baht{81};
inline constexpr TZuvelResString rstrUpto5Baht{82};
inline constexpr TZuvelResString rstrDownto10Baht{83};
inline constexpr TZuvelResString rstrNear10Baht{84};
inline constexpr TZuvelResString rstrUpto10Baht{85};
inline constexpr TZuvelResString rstrDownto50Baht{86};
inline constexpr TZuvelResString rstrNear50Baht{87};
inline constexpr TZuvelResString rstrUpto50Baht{88};
inline constexpr TZuvelResString rstrDownto100Baht{89};
inline constexpr TZuvelResString rstrNear100Baht{90};
inline constexpr TZuvelResString rstrUpto100Baht{91};
// Captions for one to six digits, positions 92 to 97.
inline constexpr TZuvelResString rstrOneDigit{92};
inline constexpr TZuvelResString rstrTwoDigit{93};
inline constexpr TZuvelResString rstrThreeDigit{94};
inline constexpr TZuvelResString rstrFourDigit{95};
inline constexpr TZuvelResString rstrFiveDigit{96};
inline constexpr TZuvelResString rstrSixDigit{97};
inline constexpr TZuvelResString rstrNextRef{98};
inline constexpr TZuvelResString rstrSameAsVc{99};
inline constexpr TZuvelResString rstrNoRef{100};
inline constexpr TZuvelResString rstrVatRef{101};
inline constexpr TZuvelResString rstrCommonCondition{102};
inline constexpr TZuvelResString rstrRpfNotfound{103};
inline constexpr TZuvelResString rstrEFileNotFound{104};

// Number of texts; the name and text at a position of the stored order (from 0), empty outside it.
int ZShConstCount();
// Covers the same positions as the constants above; an index below 0, or at or above
// ZShConstCount(), gives an empty string.
QString ZShConstName(int index);
QString ZShConstText(int index);

// Caption of a money rounding mode by the mode's name ("mrNearBaht"; letter case ignored), or by its
// ordinal 0..27; empty for an unknown name or ordinal.
QString RoundModeCaptionByName(const QString& modeName);
// An ordinal outside 0..27 gives an empty caption, the same as an unknown name given to the
// function above.
QString RoundModeCaptionByOrdinal(int ordinal);

/*
 * Rounds and formats money held as Currency raw integers in ten-thousandths of a baht, and splits
 * quantities into packs. Every rounding works on the unsigned magnitude, and withSign then
 * restores the sign, so rounding is symmetric about zero and the most negative raw value is
 * handled. Round_Baht reads a rule table indexed by the mode ordinal and passes the digit modes to
 * RoundTo. ThaiNote reads fixed positions of a StrZero text and turns each six-digit group into
 * words with ThaiWord. EngCrncy splits the amount with bahtAndSatang and spells each part with the
 * recursive englishWords.
 */
#include "share/ZMoney.h"

#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "share/ZString.h"

#include <cmath>
#include <limits>

using zv::Currency;

namespace {

// Constant-initialized, so the ZuvelMoney pointer below refers to a ready object even while other
// files run their dynamic initialization.
constinit TZuvelMoney theZuvelMoney;

using Magnitude = std::uint64_t;

// One whole baht in raw units, 10000 at four decimals; it is the step of mrNearBaht and the
// divisor that separates whole baht from the fraction.
constexpr std::int64_t Baht = Currency::Scale;
// The limit ThaiNote enforces, because its text holds at most twelve whole digits; at 10^16 raw it
// stays well inside int64.
constexpr std::int64_t OneTrillionBaht = 1'000'000'000'000LL * Baht;

// Negates in unsigned arithmetic, which wraps modulo 2^64, so the most negative raw value gives
// 2^63 instead of overflowing a signed negation.
Magnitude magnitudeOf(std::int64_t raw) {
    return raw < 0 ? Magnitude(0) - static_cast<Magnitude>(raw) : static_cast<Magnitude>(raw);
}

// The magnitude with the sign given back; a magnitude beyond the currency's range steps back one
// step so the result stays representable.
Currency withSign(Magnitude m, bool negative, Magnitude step) {
    // A negative result may reach 2^63, the magnitude of the int64 minimum, while a positive one
    // may reach only INT64_MAX. Rounding up can pass these limits: INT64_MAX rounded up to whole
    // baht gives 9223372036854780000, and one 10000 step back gives 9223372036854770000.
    const Magnitude limit =
        negative ? Magnitude(1) << 63 : Magnitude(std::numeric_limits<std::int64_t>::max());
    while (m > limit)
        m -= step;
    if (negative)
        return Currency::fromRaw(static_cast<std::int64_t>(Magnitude(0) - m));
    return Currency::fromRaw(static_cast<std::int64_t>(m));
}

// Goes towards zero on the magnitude: 12345 by 2500 gives 10000, while nearTo and upTo both give
// 12500.
Magnitude downTo(Magnitude m, Magnitude s) {
    return m / s * s;
}
// Adds half a step before truncating, so a tie goes up in magnitude, which is away from zero once
// the sign returns: 15000 by 10000 gives 20000.
Magnitude nearTo(Magnitude m, Magnitude s) {
    return (m + s / 2) / s * s;
}
// Adds one step only when there is a remainder, so exact multiples stay unchanged.
Magnitude upTo(Magnitude m, Magnitude s) {
    return (m / s + (m % s != 0 ? 1 : 0)) * s;
}

enum class Way { Down, Near, Up };

// One row per rounding mode: the direction, the step size, and for the digit modes the decimals
// passed to RoundTo.
struct ModeRule {
    Way way;
    Magnitude step; // in ten-thousandths; 0 = RoundTo with `digits`
    int digits;
};

// Indexed by the ordinal; mrNoRound is handled before the table is used.
constexpr ModeRule modeRules[] = {
    {Way::Near, 1, 0},       // mrNoRound
    {Way::Down, 10000, 0},   // mrDownToBaht
    {Way::Near, 10000, 0},   // mrNearBaht
    {Way::Up, 10000, 0},     // mrUpToBaht
    {Way::Down, 2500, 0},    // mrDownTo25
    {Way::Near, 2500, 0},    // mrNear25
    {Way::Up, 2500, 0},      // mrUpTo25
    {Way::Down, 5000, 0},    // mrDownTo50
    {Way::Near, 5000, 0},    // mrNear50
    {Way::Up, 5000, 0},      // mrUpTo50
    {Way::Near, 0, 1},       // mrOneDigits
    {Way::Near, 0, 2},       // mrTwoDigits
    {Way::Near, 0, 3},       // mrThreeDigits
    {Way::Near, 0, 4},       // mrFourDigits
    {Way::Near, 0, 5},       // mrFiveDigits
    {Way::Near, 0, 6},       // mrSixDigits
    {Way::Down, 50000, 0},   // mrDownTo5Baht
    {Way::Near, 50000, 0},   // mrNear5Baht
    {Way::Up, 50000, 0},     // mrUpto5Baht
    {Way::Down, 100000, 0},  // mrDownTo10Baht
    {Way::Near, 100000, 0},  // mrNear10Baht
    {Way::Up, 100000, 0},    // mrUpto10Baht
    {Way::Down, 500000, 0},  // mrDownTo50Baht
    {Way::Near, 500000, 0},  // mrNear50Baht
    {Way::Up, 500000, 0},    // mrUpto50Baht
    {Way::Down, 1000000, 0}, // mrDownTo100Baht
    {Way::Near, 1000000, 0}, // mrNear100Baht
    {Way::Up, 1000000, 0},   // mrUpto100Baht
};
// The static_assert checks only the row count against the last enum value; the rows must also
// follow the enum order, since Round_Baht indexes them by ordinal.
constexpr int modeCount = sizeof(modeRules) / sizeof(modeRules[0]);
static_assert(modeCount == static_cast<int>(TZuvelMoneyRound::mrUpto100Baht) + 1);

// Ten-thousandths per unit of the last kept decimal; 0 when the digits keep every decimal.
Magnitude decimalStep(std::int32_t digits) {
    // Zero or negative digits round to whole baht.
    if (digits <= 0)
        return Magnitude(Baht);
    Magnitude step = Magnitude(Baht);
    // Each kept decimal divides the step by ten, so 1 gives 1000, 2 gives 100 and 3 gives 10; the
    // step > 1 guard stops at the raw unit.
    for (std::int32_t i = 0; i < digits && step > 1; ++i)
        step /= 10;
    // Four or more decimals are already exact in raw units, so 0 tells callers to skip rounding.
    return digits >= 4 ? 0 : step;
}

// The whole number with at least `digits` digits, zeros in front.
QString zeroFilled(Magnitude whole, std::int32_t digits) {
    // A digit count at or below the text's length adds nothing, and so does a negative count.
    QString text = QString::number(whole);
    if (text.size() < digits)
        text.prepend(QString(digits - text.size(), u'0'));
    return text;
}

// Thai words.
const QString thaiExactly = QStringLiteral("ถ้วน");
// ThaiNote appends these words after the upper group, after the lower group and after the satang
// words.
const QString thaiMillion = QStringLiteral("ล้าน");
const QString thaiBaht = QStringLiteral("บาท");
const QString thaiSatang = QStringLiteral("สตางค์");
// The text ThaiNote returns in parentheses for a magnitude of one trillion baht or more.
const QString thaiLimit = QStringLiteral("ไม่สามารถแปลค่าเกินแสนล้านได้");
// Index 0 is empty so zero digits add nothing, and 1 to 9 are the plain digits. Index 10 is the
// tens form used for a tens digit of 2, and index 11 is the units form used for a 1 after a
// nonzero tens digit.
const QString thaiDigits[] = {
    QString(),
    QStringLiteral("หนึ่ง"),
    QStringLiteral("สอง"),
    QStringLiteral("สาม"),
    QStringLiteral("สี่"),
    QStringLiteral("ห้า"),
    QStringLiteral("หก"),
    QStringLiteral("เจ็ด"),
    QStringLiteral("แปด"),
    QStringLiteral("เก้า"),
    QStringLiteral("ยี่"),
    QStringLiteral("เอ็ด"),
};
// Position words for the six digits of a group, highest first; the units position has no word.
const QString thaiPositions[] = {
    QStringLiteral("แสน"), QStringLiteral("หมื่น"), QStringLiteral("พัน"),
    QStringLiteral("ร้อย"), QStringLiteral("สิบ"),  QString(),
};

// English words.
const char* const engUnits[] = {"",         "One ",     "Two ",       "Three ",    "Four ",
                                "Five ",    "Six ",     "Seven ",     "Eight ",    "Nine ",
                                "Ten ",     "Eleven ",  "Twelve ",    "Thirteen ", "Fourteen ",
                                "Fifteen ", "Sixteen ", "Seventeen ", "Eighteen ", "Nineteen "};
// The first two rows stay empty because numbers below 20 take their word from engUnits.
const char* const engTens[] = {"",       "",       "Twenty ",  "Thirty ", "Forty ",
                               "Fifty ", "Sixty ", "Seventy ", "Eighty ", "Ninety "};

// Expects 0 to 999. Each word ends in a blank, so 147 gives "One Hundred and Forty Seven ".
QString wordsBelowThousand(std::int64_t n) {
    if (n < 20)
        return QString::fromLatin1(engUnits[n]);
    if (n < 100)
        return QString::fromLatin1(engTens[n / 10]) + QString::fromLatin1(engUnits[n % 10]);
    QString text = QString::fromLatin1(engUnits[n / 100]) + QStringLiteral("Hundred ");
    if (n % 100 != 0)
        text += QStringLiteral("and ") + wordsBelowThousand(n % 100);
    return text;
}

// The English words of n on the whole 64-bit range: thousands and millions nest as in
// "Two Thousand One Hundred and Forty Seven Million ...".
QString englishWords(std::int64_t n) {
    // Zero and negative numbers give empty text, which also drops a zero remainder further down.
    if (n <= 0)
        return QString();
    if (n < 1000)
        return wordsBelowThousand(n);
    // Below a million the number splits by thousands, above that by millions, and the leading part
    // recurses: 2,147,000,000 spells out 2147 and then adds "Million ".
    const std::int64_t unit = n < 1'000'000 ? 1000 : 1'000'000;
    QString text =
        englishWords(n / unit) + (unit == 1000 ? QStringLiteral("Thousand ") : QStringLiteral("Million "));
    const std::int64_t rest = n % unit;
    // A remainder of 1 to 99 is preceded by "and", so 1005 gives "One Thousand and Five ".
    if (rest >= 1 && rest <= 99)
        text += QStringLiteral("and ");
    return text + englishWords(rest);
}

// Whole baht and satang of the amount rounded to 2 decimals, as magnitudes.
void bahtAndSatang(Currency amount, std::int64_t& baht, std::int64_t& satang) {
    // Rounded first so satang never exceeds 99: raw 12345678 (1234.5678) becomes 12345700, which
    // gives 1234 baht and 57 satang.
    const Magnitude m = magnitudeOf(TZuvelMoney::RoundTo(amount, 2).raw());
    baht = static_cast<std::int64_t>(m / Magnitude(Baht));
    satang = static_cast<std::int64_t>(m % Magnitude(Baht) / 100);
}

// Packs, remaining units and the digit count of the pack (plus one when it has a fraction).
struct PackSplit {
    double packs;
    double rest;
    int digits;
};

// Quantity 130 by pack 12 gives 10 packs, a rest of 10 and 2 digits; a pack of 1.5 also gives 2
// digits because of its fraction.
PackSplit splitByPack(double quantity, double pack) {
    PackSplit split{};
    // trunc goes towards zero, so for a negative quantity the rest keeps the quantity's sign.
    split.packs = std::trunc(quantity / pack);
    split.rest = quantity - split.packs * pack;
    split.digits = static_cast<int>(zv::IntToStr(static_cast<std::int64_t>(std::trunc(pack))).size());
    if (pack != std::trunc(pack))
        ++split.digits;
    return split;
}

// Trimmed because the formats pad to twelve characters.
QString numText(const QString& format, double value) {
    return zv::Trim(zv::Format(format, {value}));
}

} // namespace

// Points at the constant-initialized instance, and callers reach the static members through it.
TZuvelMoney* ZuvelMoney = &theZuvelMoney;

// For raw -123456 (-12.3456) with mrNearBaht, the magnitude 123456 becomes (123456 + 5000) / 10000
// * 10000 = 120000, so the result is -12. mrUpToBaht gives -13 and mrDownToBaht gives -12.
Currency TZuvelMoney::Round_Baht(Currency amount, TZuvelMoneyRound mode) {
    const int ordinal = static_cast<int>(mode);
    // Ordinals past the table leave the amount unchanged, and the enum's uint8 type rules out
    // negative ordinals.
    if (mode == TZuvelMoneyRound::mrNoRound || ordinal >= modeCount)
        return amount;
    const ModeRule& rule = modeRules[ordinal];
    // These are the digit modes. mrFourDigits to mrSixDigits return the amount unchanged because
    // RoundTo skips four or more decimals.
    if (rule.step == 0)
        return RoundTo(amount, rule.digits);
    const bool negative = amount.raw() < 0;
    const Magnitude m = magnitudeOf(amount.raw());
    Magnitude r = 0;
    switch (rule.way) {
    case Way::Down:
        r = downTo(m, rule.step);
        break;
    case Way::Near:
        r = nearTo(m, rule.step);
        break;
    case Way::Up:
        r = upTo(m, rule.step);
        break;
    }
    // withSign steps back by the rule's step when the rounded magnitude leaves the int64 range.
    return withSign(r, negative, rule.step);
}

// RoundType turns codes of 28 and above into mrNoRound, so they leave the amount unchanged.
Currency TZuvelMoney::Round_Baht(Currency amount, std::uint16_t code) {
    return Round_Baht(amount, RoundType(code));
}

TZuvelMoneyRound TZuvelMoney::RoundType(std::uint16_t code) {
    return code < modeCount ? static_cast<TZuvelMoneyRound>(code) : TZuvelMoneyRound::mrNoRound;
}

// Codes 7 to 12 map to ordinals 10 to 15, so 9 gives mrThreeDigits. This mapping cannot produce
// mrDownTo50 to mrUpTo50 or any mode from mrDownTo5Baht on.
TZuvelMoneyRound TZuvelMoney::PrRoundType(std::uint16_t code) {
    if (code <= 6)
        return static_cast<TZuvelMoneyRound>(code);
    if (code <= 12)
        return static_cast<TZuvelMoneyRound>(static_cast<int>(TZuvelMoneyRound::mrOneDigits) + code - 7);
    return TZuvelMoneyRound::mrNoRound;
}

// With 2 digits the step is 100, so raw 12345 becomes 12300 (1.23) and raw 12350 becomes 12400
// (1.24).
Currency TZuvelMoney::RoundTo(Currency amount, std::int32_t digits) {
    const Magnitude step = decimalStep(digits);
    if (step == 0)
        return amount;
    return withSign(nearTo(magnitudeOf(amount.raw()), step), amount.raw() < 0, step);
}

// For 1234.5 with width 10 and 2 decimals, the whole digits are 10 - 2 - 1 = 7 and the fraction
// "5000" is cut to "50", giving "0001234.50". With width 5 the same amount gives "1234.", since
// the whole part needs four digits.
QString TZuvelMoney::StrZero(Currency amount, std::int32_t width, std::int32_t decimals) {
    QString text;
    if (decimals > 0) {
        // Rounded before splitting, so a fraction that rounds up carries into the whole part; the
        // sign comes from the amount, so amounts between -1 and 0 keep it.
        Magnitude m = magnitudeOf(amount.raw());
        const Magnitude step = decimalStep(decimals);
        if (step != 0)
            m = nearTo(m, step);
        // The sign is taken after rounding, so raw -1 (-0.0001) at 2 decimals rounds to 0 and gets
        // no minus sign.
        const bool negative = amount.raw() < 0 && m != 0;
        // The width left for whole digits after the point, the decimals and any minus sign.
        const std::int32_t digits = width - decimals - 1 - (negative ? 1 : 0);
        // The fraction as exactly four digits with zeros in front, so a remainder of 500 gives
        // "0500".
        QString fraction = QStringLiteral("%1").arg(m % Magnitude(Baht), 4, 10, QChar(u'0'));
        // Up to four decimals the rounded fraction is cut without losing anything; beyond four,
        // zeros are appended because raw holds only four decimals.
        if (decimals <= 4)
            fraction.truncate(decimals);
        else
            fraction += QString(decimals - 4, u'0');
        text = (negative ? QStringLiteral("-") : QString()) + zeroFilled(m / Magnitude(Baht), digits) +
               QChar(u'.') + fraction;
    } else {
        // With zero or fewer decimals no point is printed, and only a minus sign is counted
        // against the width.
        const std::int64_t whole = amount.truncUnits();
        const std::int32_t digits = width - decimals - (whole < 0 ? 1 : 0);
        text = (whole < 0 ? QStringLiteral("-") : QString()) + zeroFilled(magnitudeOf(whole), digits);
    }
    text = zv::Trim(text);
    // A width of zero or less gives an empty text.
    if (text.size() >= width)
        return text.left(std::max(width, 0));
    return QString(width - text.size(), u'0') + text;
}

// Only the first six characters are read, so a longer text is accepted.
QString TZuvelMoney::ThaiWord(const QString& group) {
    if (group.size() < 6)
        throw zv::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(group));
    int digits[6];
    for (int i = 0; i < 6; ++i) {
        const char16_t c = group.at(i).unicode();
        // Only ASCII 0 to 9 pass, and the error names the first bad character.
        if (c < u'0' || c > u'9')
            throw zv::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(group.at(i)));
        digits[i] = c - u'0';
    }
    QString text;
    for (int i = 0; i < 6; ++i) {
        const int d = digits[i];
        // A zero digit adds neither a digit nor a position word, so "000000" gives an empty text,
        // which ThaiNote tests for.
        if (d == 0)
            continue;
        // A tens digit of 1 writes only the position word, and a tens digit of 2 writes the
        // special form.
        if (i == 4) { // tens
            if (d == 2)
                text += thaiDigits[10];
            else if (d != 1)
                text += thaiDigits[d];
        } else if (i == 5) { // units
            // For "000021" the tens give entry 10 plus the tens position word, and the units give
            // entry 11 because the tens digit is nonzero; "000001" gives the plain entry 1.
            text += (d == 1 && digits[4] != 0) ? thaiDigits[11] : thaiDigits[d];
        } else {
            text += thaiDigits[d];
        }
        text += thaiPositions[i];
    }
    return text;
}

// Negative amounts read as their magnitude because StrZero puts the minus sign at position 0,
// which is never read.
QString TZuvelMoney::ThaiNote(Currency amount) {
    const Currency r = RoundTo(amount, 2);
    if (r.raw() == 0)
        return QStringLiteral("(ศูนย์") + thaiExactly + QStringLiteral(")");
    if (magnitudeOf(r.raw()) >= Magnitude(OneTrillionBaht))
        return QStringLiteral("(") + thaiLimit + QStringLiteral(")");
    // The text has 16 characters: the whole part in positions 0 to 12, the point at 13 and the
    // satang at 14 and 15. Below one trillion baht there are at most 12 whole digits, so position
    // 0 holds only a padding zero or the minus sign.
    const QString s = StrZero(r, 16, 2);
    QString text;
    // Positions 1 to 6 hold the millions and 7 to 12 the rest, so 1000 baht gives "000000" and
    // then "001000".
    QString w = ThaiWord(s.mid(1, 6));
    if (!w.isEmpty())
        text = w + thaiMillion;
    w = ThaiWord(s.mid(7, 6));
    // The baht word follows whenever there are millions, so 2,000,000 ends with the million word
    // and then the baht word. Below one baht the baht word is left out and only the satang words
    // follow.
    if (!w.isEmpty() || !text.isEmpty())
        text += w + thaiBaht;
    const QString satang = s.mid(14, 2);
    if (satang == QLatin1String("00"))
        text += thaiExactly;
    else
        text += ThaiWord(QStringLiteral("0000") + satang) + thaiSatang;
    return QStringLiteral("(") + text + QStringLiteral(")");
}

// Widened to 64 bits; non-positive numbers give an empty text.
QString TZuvelMoney::NumToWords(std::int32_t number) {
    return englishWords(number);
}

QString TZuvelMoney::EngNote(Currency amount) {
    return EngCrncy(amount, QStringLiteral("Baht"), QStringLiteral("Stang"));
}

// 1234.57 gives "One Thousand Two Hundred and Thirty Four Baht Fifty Seven Stang". The words end
// in a blank, so the unit name follows directly, and an amount below one baht starts with the unit
// name.
QString TZuvelMoney::EngCrncy(Currency amount, const QString& unitName, const QString& subUnitName) {
    std::int64_t baht = 0;
    std::int64_t satang = 0;
    bahtAndSatang(amount, baht, satang);
    const QString b = englishWords(baht);
    const QString t = englishWords(satang);
    // Whole amounts, and amounts whose satang round to zero, end in " Only".
    if (t.isEmpty())
        return b + unitName + QStringLiteral(" Only");
    return b + unitName + QStringLiteral(" ") + t + subUnitName;
}

// Only the success of the conversion counts; the converted value is discarded.
bool TZuvelMoney::IsInteger(const QString& text) {
    std::int64_t value = 0;
    return zv::TryStrToInt64(text, value);
}

bool TZuvelMoney::IsFloat(const QString& text) {
    double value = 0;
    return zv::TryStrToFloat(text, value);
}

bool TZuvelMoney::IsEqual(Currency a, Currency b) {
    // Four decimals are exact at eight, so equal texts mean equal amounts.
    return a.raw() == b.raw();
}

// Computed in 128 bits because two raw values of up to 2^63 each overflow a 64-bit product. For a
// total of 100 (raw 1,000,000) and a percent of 7 (raw 70,000), the product 70,000,000,000 divided
// by 1,000,000 gives 70,000, so the share is 7.00 and the rest 93.00.
void TZuvelMoney::ShareValue(Currency total, Currency percent, Currency& share, Currency& rest) {
    // total x percent / 100 in ten-thousandths: raw x raw / 10^6, to the nearest, ties to even.
    const __int128 product = static_cast<__int128>(total.raw()) * percent.raw();
    const __int128 divisor = 1'000'000;
    __int128 q = product / divisor;
    const __int128 r = product % divisor;
    const __int128 twice = (r < 0 ? -r : r) * 2;
    // Division truncates towards zero, so the correction moves one raw unit away from zero,
    // following the product's sign.
    if (twice > divisor || (twice == divisor && (q % 2) != 0))
        q += product < 0 ? -1 : 1;
    // A second rounding, to satang and half away from zero, is applied to the already rounded
    // ten-thousandths.
    share = RoundTo(Currency::fromRaw(static_cast<std::int64_t>(q)), 2);
    rest = total - share;
}

// A zero pack returns 0 before any division.
double TZuvelMoney::ShowQty(double quantity, double pack, std::int32_t kind) {
    if (pack == 0)
        return 0;
    const PackSplit split = splitByPack(quantity, pack);
    // Units are truncated to whole numbers here, while ShowSkuQty formats the rest with decimals.
    const double rest = std::trunc(split.rest);
    switch (kind) {
    case 1:
        return split.packs;
    case 2:
        return rest;
    case 3:
        // The units become decimals over L digits: 130 by 12 gives 10 + 10 / 100 = 10.1, and 4 by
        // 1.5 gives 2 + 1 / 100 = 2.01.
        return split.packs + rest / std::pow(10.0, split.digits);
    default:
        return 0;
    }
}

QString TZuvelMoney::ReformatQty(double quantity, double pack) {
    if (pack == 0)
        return QString();
    const PackSplit split = splitByPack(quantity, pack);
    // Builds "%<L>.<L>d" from the pack's digit count, "%2.2d" for a pack of 12.
    const QString unitsFormat = zv::Format(QStringLiteral("%%%d.%dd"), {split.digits, split.digits});
    return zv::Format(QStringLiteral("%12.0n.") + unitsFormat,
                      {split.packs, static_cast<std::int64_t>(std::trunc(split.rest))});
}

// The rest is printed with `decimals` decimals rather than truncated.
QString TZuvelMoney::ShowSkuQty(std::int32_t kind, std::int32_t style1, std::int32_t style2,
                                std::int32_t decimals, double pack, double quantity,
                                const QString& factorText) {
    if (pack == 0)
        return QString();
    const PackSplit split = splitByPack(quantity, pack);
    const QString decimalsFormat = QStringLiteral("%12.") + QString::number(decimals) + QStringLiteral("n");
    const QString p = numText(QStringLiteral("%12.0n"), split.packs);
    const QString r = numText(decimalsFormat, split.rest);
    const QString packText = numText(QStringLiteral("%12.0n"), pack);
    double factor = 1;
    // The fallback is set again because the failed conversion may have written to the output.
    if (!zv::TryStrToFloat(factorText, factor))
        factor = 1;
    const QString alone = numText(decimals == 0 ? QStringLiteral("%12.0n") : decimalsFormat, quantity);

    // Styles 1 to 4, shared by both kinds.
    const auto plain = [&](std::int32_t style) -> QString {
        switch (style) {
        case 1:
            return alone;
        case 2:
            return zv::Format(QStringLiteral("%s+%s"), {p, r});
        case 3:
            return zv::Format(QStringLiteral("%s*%s+%s"), {p, packText, r});
        case 4:
            return zv::Format(QStringLiteral("%s+%s/%s"), {p, r, packText});
        default:
            return QString();
        }
    };

    // A pack of 1 ignores style1 and gives the plain quantity.
    if (kind == 1)
        return pack == 1 ? alone : plain(style1);
    if (kind != 2)
        return QString();
    // Quantity times the factor with six decimals, appended after "=" by styles 5 to 8.
    const QString e = numText(QStringLiteral("%12.6n"), quantity * factor);
    switch (style2) {
    case 5:
        return alone + zv::Format(QStringLiteral("=%s"), {e});
    case 6:
        return zv::Format(QStringLiteral("%s+%s=%s"), {p, r, e});
    case 7:
        return zv::Format(QStringLiteral("%s*%s+%s=%s"), {p, packText, r, e});
    case 8:
        return zv::Format(QStringLiteral("%s+%s/%s=%s"), {p, r, packText, e});
    default:
        // Styles 1 to 4 are shared with kind 1, and any other style gives an empty text.
        return plain(style2);
    }
}

// Forwards to TZuvelString.
QString TZuvelMoney::Replicate(QChar c, std::int32_t count) {
    return TZuvelString::Replicate(c, count);
}

#pragma once
// Money rounding by mode, decimal rounding, zero-padded amount texts, amounts in Thai and English
// words, and quantity splitting by pack size.
//
// Callers go through the global reference: ZuvelMoney->Round_Baht(amount, TZuvelMoneyRound::mrNearBaht).

#include "platform/core/Currency.h"

#include <QChar>
#include <QString>
#include <cstdint>

// Rounding modes; stored settings and print forms hold the ordinal.
enum class TZuvelMoneyRound : std::uint8_t {
    mrNoRound,
    mrDownToBaht,
    mrNearBaht,
    mrUpToBaht,
    mrDownTo25,
    mrNear25,
    mrUpTo25,
    mrDownTo50,
    mrNear50,
    mrUpTo50,
    mrOneDigits,
    mrTwoDigits,
    mrThreeDigits,
    mrFourDigits,
    mrFiveDigits,
    mrSixDigits,
    mrDownTo5Baht,
    mrNear5Baht,
    mrUpto5Baht,
    mrDownTo10Baht,
    mrNear10Baht,
    mrUpto10Baht,
    mrDownTo50Baht,
    mrNear50Baht,
    mrUpto50Baht,
    mrDownTo100Baht,
    mrNear100Baht,
    mrUpto100Baht,
};

class TZuvelMoney {
public:
    // Rounds the magnitude by the mode and gives the sign back (down: towards zero, up: away from
    // zero, a half away from zero). An ordinal above 27 leaves the amount unchanged.
    static zv::Currency Round_Baht(zv::Currency amount, TZuvelMoneyRound mode);
    static zv::Currency Round_Baht(zv::Currency amount, std::uint16_t code);
    // The mode with that ordinal for 0..27, else mrNoRound.
    static TZuvelMoneyRound RoundType(std::uint16_t code);
    // 0..6 that ordinal, 7..12 mrOneDigits..mrSixDigits, else mrNoRound.
    static TZuvelMoneyRound PrRoundType(std::uint16_t code);

    // Half away from zero to that many decimals (below 0 counts as 0; 4 and more leave the amount).
    static zv::Currency RoundTo(zv::Currency amount, std::int32_t digits);
    // Zero-padded text of exactly width characters: the whole part with zeros in front, then the
    // decimal point and decimals (when decimals > 0). A longer text is cut to its first width
    // characters.
    static QString StrZero(zv::Currency amount, std::int32_t width, std::int32_t decimals);

    // The amount in Thai words in parentheses: (หนึ่งพันบาทถ้วน). Negative amounts as their magnitude;
    // 1,000,000,000,000 baht and more give the limit message.
    static QString ThaiNote(zv::Currency amount);
    // Thai words of a six-digit group ("000021" gives ยี่สิบเอ็ด); a non-digit raises EConvertError.
    static QString ThaiWord(const QString& group);
    // English words with a trailing blank; empty for 0 and negative numbers.
    static QString NumToWords(std::int32_t number);
    // "... Baht Only" / "... Baht ... Stang"; negative amounts as their magnitude.
    static QString EngNote(zv::Currency amount);
    // As EngNote with the caller's unit names: "<words><unit> Only" / "<words><unit> <words><subUnit>".
    static QString EngCrncy(zv::Currency amount, const QString& unitName, const QString& subUnitName);

    static bool IsInteger(const QString& text); // converts to a signed 64-bit integer
    static bool IsFloat(const QString& text);   // converts to a floating-point number
    // True when both amounts written with 8 decimals give the same text.
    static bool IsEqual(zv::Currency a, zv::Currency b);
    // share = total x percent / 100 rounded to 2 decimals; rest = total - share.
    static void ShareValue(zv::Currency total, zv::Currency percent, zv::Currency& share, zv::Currency& rest);

    // kind 1 whole packs, 2 remaining units, 3 packs + units / 10^L (25 by 12 gives 2.01);
    // a zero pack or any other kind gives 0.
    static double ShowQty(double quantity, double pack, std::int32_t kind);
    // "<packs>.<units>" with the packs right-aligned in 12 characters; empty for a zero pack.
    static QString ReformatQty(double quantity, double pack);
    // Pack/unit quantity text by kind and style; empty for a zero pack.
    static QString ShowSkuQty(std::int32_t kind, std::int32_t style1, std::int32_t style2,
                              std::int32_t decimals, double pack, double quantity, const QString& factorText);

    static QString Replicate(QChar c, std::int32_t count);
};

// The process-wide instance; the operations keep no state.
extern TZuvelMoney* ZuvelMoney;

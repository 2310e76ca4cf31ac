#pragma once
// Shared text operations. Positions are 1-based and lengths count characters; every
// code-page-874 character is one UTF-16 unit, so QString positions serve.
//
// All operations are static; callers go through the global reference: ZuvelString->Pad(s, 10).

#include "platform/core/Variant.h"

#include <QChar>
#include <QString>
#include <cstdint>

class TZuvelString {
public:
    // The character count times; empty for a count of 0 or less.
    static QString Replicate(QChar c, std::int32_t count);
    static QString Space(std::int32_t count);

    // Filled up to width (blanks or "0", behind or in front); a longer text is cut to its first
    // width characters; a width of 0 or less gives empty text.
    static QString Pad(const QString& text, std::int16_t width);
    static QString PadLeft(const QString& text, std::int16_t width);
    static QString PadZero(const QString& text, std::int16_t width);
    static QString PadLeftZero(const QString& text, std::int16_t width);

    // One-for-one replacements; the length does not change.
    static QString ChangeSlashToCRLF(const QString& text); // "//" -> CR LF
    static QString ChangeCRLFToSpace(const QString& text); // CR LF -> two blanks
    static QString Change1To2Quote(const QString& text);   // ' -> "

    // The text without the first occurrence of search (letter case counts).
    static QString RemoveString(const QString& search, const QString& text);
    // Every occurrence of oldText, found without regard to case, replaced by newText; the search goes
    // on after the inserted text. An empty oldText leaves the text unchanged.
    static QString ChangeString(const QString& text, const QString& oldText, const QString& newText);
    static QString RemoveComma(const QString& text);

    static QString Bool2Str(bool flag); // "Y" / "N"
    static QString Logical(bool flag);  // same as Bool2Str

    // The part after the first "." when the part before it is an integer; else the text unchanged.
    static QString StripNumber(const QString& text);
    // The text up to its first blank.
    static QString FirstOccur(const QString& text);
    // Position of the n-th (overlapping) occurrence; 0 when there are fewer, n < 1 or search is empty.
    static std::int32_t ZStrPos(const QString& search, const QString& text, std::int32_t n);

    // Writes source into target from start, left-aligned (width 0: the source's length). The target
    // never grows; a start below 1, a negative width or a start past the end writes nothing.
    static void MoveLStr(QString source, QString& target, std::int32_t width, std::int32_t start);
    // Writes source right-aligned into the field start .. start + width - 1 (width 0: the source's
    // length), cut at the target's end. The target never grows.
    static void MoveRStr(QString source, QString& target, std::int32_t width, std::int32_t start);

    static bool IsStartWith(const QString& text, const QString& prefix); // letter case counts
    static std::int32_t CountDelimeter(const QString& text, QChar c);

    // True when the value is null or unassigned, or its text is empty after trimming (characters up
    // to U+0020; U+00A0 is not a blank here).
    static bool Empty(const zv::TVariant& value);
};

// The global reference; it points at a process-wide instance that holds no state.
extern TZuvelString* ZuvelString;

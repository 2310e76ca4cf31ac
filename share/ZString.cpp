/*
 * Static QString helpers: repeating and padding to a fixed width, swapping two-character pairs,
 * replacing text without regard to ASCII case, finding 1-based positions, Y/N flags, and field
 * moves handed to zv::MoveLeftInto and zv::MoveRightInto. The anonymous-namespace helpers do the
 * shared work: fill serves the four Pad variants, replacePairs the CR LF conversions, and
 * indexOfNoCase serves ChangeString. The object behind ZuvelString holds no state, so calls can
 * come in any order.
 */
#include "share/ZString.h"

#include "platform/core/FieldMove.h"

#include "platform/core/SysUtils.h"

#include <algorithm>

namespace {

TZuvelString theZuvelString;

QChar asciiUpper(QChar c) {
    const char16_t u = c.unicode();
    // Only a..z shift to A..Z; every other character, non-ASCII letters included, is compared as
    // it is.
    return (u >= u'a' && u <= u'z') ? QChar(char16_t(u - (u'a' - u'A'))) : c;
}

// First position from `from` (0-based) where `upperNeedle` matches without regard to ASCII case.
qsizetype indexOfNoCase(const QString& text, const QString& upperNeedle, qsizetype from) {
    // When the needle is longer than the rest of the text, last is below from, so the loop never
    // runs and the result is -1.
    const qsizetype last = text.size() - upperNeedle.size();
    for (qsizetype i = from; i <= last; ++i) {
        qsizetype k = 0;
        // Only the text side is converted here; the caller must pass the needle already
        // upper-cased.
        while (k < upperNeedle.size() && asciiUpper(text.at(i + k)) == upperNeedle.at(k))
            ++k;
        if (k == upperNeedle.size())
            return i;
    }
    return -1;
}

QString fill(const QString& text, std::int16_t width, QChar c, bool inFront) {
    if (width <= 0)
        return {};
    // fill("ABCDE", 3, ...) gives "ABC", and fill("AB", 5, '0', true) gives "000AB".
    if (text.size() >= width)
        return text.left(width);
    const QString filler(width - text.size(), c);
    return inFront ? filler + text : text + filler;
}

// Replaces every two-character pair `from` by `to` (also two characters), scanning left to right.
QString replacePairs(const QString& text, const QString& from, const QString& to) {
    QString result = text;
    qsizetype i = 0;
    // A replaced pair is skipped as a whole, so "///" becomes CR LF followed by "/" rather than
    // matching the middle slash twice.
    while (i + 1 < result.size()) {
        if (result.at(i) == from.at(0) && result.at(i + 1) == from.at(1)) {
            result[i] = to.at(0);
            result[i + 1] = to.at(1);
            i += 2;
        } else {
            ++i;
        }
    }
    return result;
}

} // namespace

TZuvelString* ZuvelString = &theZuvelString;

QString TZuvelString::Replicate(QChar c, std::int32_t count) {
    // A count of 0 or less gives empty text rather than reaching the QString constructor.
    return count > 0 ? QString(count, c) : QString();
}

QString TZuvelString::Space(std::int32_t count) {
    return Replicate(u' ', count);
}

QString TZuvelString::Pad(const QString& text, std::int16_t width) {
    return fill(text, width, u' ', false);
}

QString TZuvelString::PadLeft(const QString& text, std::int16_t width) {
    return fill(text, width, u' ', true);
}

QString TZuvelString::PadZero(const QString& text, std::int16_t width) {
    return fill(text, width, u'0', false);
}

QString TZuvelString::PadLeftZero(const QString& text, std::int16_t width) {
    return fill(text, width, u'0', true);
}

QString TZuvelString::ChangeSlashToCRLF(const QString& text) {
    return replacePairs(text, QStringLiteral("//"), QStringLiteral("\r\n"));
}

QString TZuvelString::ChangeCRLFToSpace(const QString& text) {
    return replacePairs(text, QStringLiteral("\r\n"), QStringLiteral("  "));
}

QString TZuvelString::Change1To2Quote(const QString& text) {
    QString result = text;
    result.replace(u'\'', u'"');
    return result;
}

QString TZuvelString::RemoveString(const QString& search, const QString& text) {
    if (search.isEmpty())
        return text;
    // The search is case-sensitive, and only the first occurrence is removed.
    const qsizetype i = text.indexOf(search);
    if (i < 0)
        return text;
    QString result = text;
    result.remove(i, search.size());
    return result;
}

QString TZuvelString::ChangeString(const QString& text, const QString& oldText, const QString& newText) {
    // An empty search text would match everywhere without end.
    if (oldText.isEmpty())
        return text;
    // The needle is upper-cased once, so each probe only converts the text side.
    const QString upperOld = zv::UpperCase(oldText);
    QString result = text;
    qsizetype from = 0;
    for (;;) {
        const qsizetype i = indexOfNoCase(result, upperOld, from);
        if (i < 0)
            break;
        // The matched span has the same length as oldText because indexOfNoCase matches character
        // by character.
        result.replace(i, oldText.size(), newText);
        // Searching on after the inserted text keeps a newText that contains oldText from matching
        // again. Replacing "a" by "aa" in "ab" gives "aab" and then stops.
        from = i + newText.size();
    }
    return result;
}

QString TZuvelString::RemoveComma(const QString& text) {
    QString result = text;
    result.remove(u',');
    return result;
}

QString TZuvelString::Bool2Str(bool flag) {
    return flag ? QStringLiteral("Y") : QStringLiteral("N");
}

QString TZuvelString::Logical(bool flag) {
    return Bool2Str(flag);
}

QString TZuvelString::StripNumber(const QString& text) {
    const qsizetype dot = text.indexOf(u'.');
    if (dot < 0)
        return text;
    int number = 0;
    // "12.Name" gives "Name". "A.B" stays unchanged because "A" is no integer.
    if (!zv::TryStrToInt(text.left(dot), number))
        return text;
    return text.mid(dot + 1);
}

QString TZuvelString::FirstOccur(const QString& text) {
    const qsizetype blank = text.indexOf(u' ');
    // Text with no blank comes back whole.
    return blank < 0 ? text : text.left(blank);
}

std::int32_t TZuvelString::ZStrPos(const QString& search, const QString& text, std::int32_t n) {
    if (n < 1 || search.isEmpty())
        return 0;
    std::int32_t found = 0;
    qsizetype from = 0;
    for (;;) {
        const qsizetype i = text.indexOf(search, from);
        if (i < 0)
            return 0;
        // Positions are 1-based. ZStrPos("aa", "aaa", 2) finds index 0 and then index 1, and
        // returns 2.
        if (++found == n)
            return static_cast<std::int32_t>(i + 1);
        from = i + 1; // overlapping occurrences count
    }
}

// Because source is taken by value, a caller may pass target itself as source.
void TZuvelString::MoveLStr(QString source, QString& target, std::int32_t width, std::int32_t start) {
    if (start == 1 && source == target)
        return;
    zv::MoveLeftInto(source, target, width, start);
}

void TZuvelString::MoveRStr(QString source, QString& target, std::int32_t width, std::int32_t start) {
    zv::MoveRightInto(source, target, width, start);
}

bool TZuvelString::IsStartWith(const QString& text, const QString& prefix) {
    return text.startsWith(prefix, Qt::CaseSensitive);
}

std::int32_t TZuvelString::CountDelimeter(const QString& text, QChar c) {
    // QString::count gives qsizetype, which is narrowed to int32 here.
    return static_cast<std::int32_t>(text.count(c));
}

bool TZuvelString::Empty(const zv::TVariant& value) {
    if (value.isNullOrUnassigned())
        return true;
    // Text made only of blanks counts as empty, as do the null and unassigned cases.
    return zv::Trim(value.toString()).isEmpty();
}

#pragma once
// Thai three-level line layout for dot-matrix printers: upper marks, base line, lower marks.
// Works on code-page-874 bytes.

#include <QByteArray>
#include <QString>
#include <cstdint>

struct TThaiLevels {
    QByteArray Upper;
    QByteArray Base;
    QByteArray Lower;
};

class TThaiPosPrt {
public:
    enum CodePage : std::uint8_t { cpTIS, cpIBM, cpSUREONE, cpSAHAVIRIYA, cpNIX60, cpNIX50, cpKU, cpNONE };
    static constexpr int CodePageCount = 8;

    // The index of the name (exact, case-sensitive); cpNONE when none matches.
    static std::uint8_t CodePageOf(const QString& name);
    static const char* CodePageName(std::uint8_t codePage);
    static TThaiLevels SplitLevels(std::uint8_t codePage, const QByteArray& text);
    // The byte to put above a base character that already has `above` over it, for a tone mark.
    static unsigned char ComposeTone(std::uint8_t codePage, unsigned char above, unsigned char tone);
};

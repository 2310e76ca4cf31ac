#pragma once
// TThaiEnglish: retypes a text as if its keys had been pressed in the other keyboard layout
// (English ↔ Thai Kedmanee).

#include <QChar>
#include <QString>
#include <array>

class TThaiEnglish {
public:
    // True when any character has a code above 127.
    bool IsThai(const QString& text) const;
    // Every character through the table: T[c + 128] for a Thai text (c its code-page-874 byte),
    // else T[c].
    QString Retype(const QString& text) const;

    // The 384 entries: 0..127 English to Thai, 128..383 Thai (code-page-874 bytes) to English.
    static const std::array<QChar, 384>& Table();
};

extern TThaiEnglish* ThaiEnglish;

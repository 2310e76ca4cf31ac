#pragma once
// Edit masks with the platform's meaning, as an adapter over QLineEdit input masks.
//
// Mask "body;keep;blank": body characters 0 (required digit), 9 (optional digit), # (digit or
// sign, optional), L/l (letter required/optional), A/a (letter or digit required/optional),
// C/c (any character required/optional), \ (next character literal), > < (case), other
// characters literal. keep 1 (default) keeps the literals in the field text, 0 drops them;
// blank is the character shown for an empty position (default "_"). An empty position hands the
// text handlers a blank: "  /  /    " for an untouched "00/00/0000;1;_".

#include <QString>
#include <vector>

namespace zv {

class TEditMask {
public:
    TEditMask() = default;
    explicit TEditMask(const QString& mask);

    bool IsEmpty() const { return m_positions.empty(); }
    // The QLineEdit input mask ("99/99/9999;_" style) that accepts what this mask accepts.
    QString QtInputMask() const;
    QChar BlankChar() const { return m_blank; }
    bool KeepLiterals() const { return m_keep; }
    // Text of an untouched edit: blanks in every position, literals kept (when kept).
    QString EmptyText() const;
    // The text the field's handlers receive for what a QLineEdit with QtInputMask() shows:
    // the blank character becomes a space, literals kept or dropped by the keep flag.
    QString FieldText(const QString& lineEditText) const;
    // The text a QLineEdit shows for a field text (the reverse of FieldText).
    QString EditText(const QString& fieldText) const;
    // False when a required position is empty or a position holds a character it does not
    // accept; Position is then the 0-based offset of the first bad position.
    bool Validate(const QString& fieldText, int* position = nullptr) const;

private:
    struct Pos {
        QChar kind; // '0','9','#','L','l','A','a','C','c' or 0 for a literal
        QChar literal;
        int caseMode = 0; // 1 upper, -1 lower
    };
    std::vector<Pos> m_positions;
    bool m_keep = true;
    QChar m_blank = u'_';
};

// The platform's message when a masked edit holds an incomplete value.
QString EditMaskInvalidMessage();

} // namespace zv

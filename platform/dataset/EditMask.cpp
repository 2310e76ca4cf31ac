/*
 * Translates a platform edit mask into a QLineEdit input mask and converts text between the two
 * forms. The constructor parses the mask once into one Pos per shown character, marking each as an
 * input kind or a literal, with its case mode. Every other method walks that list. FieldText and
 * EditText map between the line edit's text and the field's text, and Validate checks a field text
 * against the kinds.
 */
#include "platform/dataset/EditMask.h"

#include <QCoreApplication>

namespace zv {

namespace {
// These nine characters take input. Apart from an escape, a case mark or '!', every other mask
// character is a literal.
bool isMaskChar(QChar c) {
    return c == u'0' || c == u'9' || c == u'#' || c == u'L' || c == u'l' || c == u'A' || c == u'a' ||
           c == u'C' || c == u'c';
}

// Only the upper-case kinds and '0' demand a character. '9', '#' and the lower-case kinds may stay
// blank.
bool required(QChar k) {
    return k == u'0' || k == u'L' || k == u'A' || k == u'C';
}

// 'C' and 'c' fall through to the final return and accept any character.
bool accepts(QChar k, QChar c) {
    if (k == u'0' || k == u'9')
        return c.isDigit();
    if (k == u'#')
        return c.isDigit() || c == u'+' || c == u'-';
    if (k == u'L' || k == u'l')
        return c.isLetter();
    if (k == u'A' || k == u'a')
        return c.isLetterOrNumber();
    return true;
}
} // namespace

TEditMask::TEditMask(const QString& mask) {
    // Split off ";keep;blank" from the end (a "\;" in the body stays a literal).
    QString body = mask;
    QStringList tail;
    // The loop peels at most two parts from the right. For "00/00/0000;1;_" the first pass takes
    // "_" and the second takes "1", leaving the body "00/00/0000". With only "000;0", tail holds
    // just the keep flag.
    for (int part = 0; part < 2; ++part) {
        const int semi = body.lastIndexOf(u';');
        // A semicolon preceded by a backslash belongs to the body, so peeling stops there.
        if (semi < 0 || (semi > 0 && body[semi - 1] == u'\\'))
            break;
        tail.prepend(body.mid(semi + 1));
        body = body.left(semi);
    }
    if (!tail.isEmpty())
        m_keep = tail[0] != QStringLiteral("0");
    // An empty third part leaves the default '_' as the blank character.
    if (tail.size() > 1 && !tail[1].isEmpty())
        m_blank = tail[1][0];
    int caseMode = 0;
    for (int i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        if (c == u'\\' && i + 1 < body.size()) {
            m_positions.push_back(Pos{QChar(), body[++i], caseMode});
        } else if (c == u'>') {
            // ">" directly followed by "<" consumes both characters and switches case conversion
            // off.
            caseMode = (i + 1 < body.size() && body[i + 1] == u'<') ? (++i, 0) : 1;
        } else if (c == u'<') {
            caseMode = -1;
        } else if (c == u'!') {
            // leading blanks are kept as typed; nothing to map
        } else if (isMaskChar(c)) {
            m_positions.push_back(Pos{c, QChar(), caseMode});
        } else {
            m_positions.push_back(Pos{QChar(), c, caseMode});
        }
    }
}

QString TEditMask::QtInputMask() const {
    if (m_positions.empty())
        return {};
    QString out;
    int caseMode = 0;
    for (const Pos& p : m_positions) {
        // A case marker is written only where the mode changes. Qt's "!" ends conversion for mode
        // 0.
        if (p.caseMode != caseMode) {
            out += p.caseMode == 1 ? QStringLiteral(">")
                                   : (p.caseMode == -1 ? QStringLiteral("<") : QStringLiteral("!"));
            caseMode = p.caseMode;
        }
        if (p.kind.isNull()) {
            // These literals have a meaning in Qt input masks, so they are escaped to stay
            // literal.
            const QString special = QStringLiteral("AaNnXx90Dd#HhBb><!;[]{}\\");
            if (special.contains(p.literal))
                out += u'\\';
            out += p.literal;
            continue;
        }
        switch (p.kind.unicode()) {
        case u'0':
            out += u'9';
            break; // Qt: 9 = digit required
        case u'9':
            out += u'0';
            break; // Qt: 0 = digit optional
        case u'#':
            out += u'#';
            break;
        case u'L':
            out += u'A';
            break;
        case u'l':
            out += u'a';
            break;
        case u'A':
            out += u'N';
            break;
        case u'a':
            out += u'n';
            break;
        case u'C':
            out += u'X';
            break;
        default:
            out += u'x';
            break;
        }
    }
    // Qt reads the character after ';' as its blank, so the mask's blank carries over.
    return out + u';' + m_blank;
}

QString TEditMask::EmptyText() const {
    QString out;
    for (const Pos& p : m_positions) {
        if (p.kind.isNull()) {
            if (m_keep)
                out += p.literal;
        } else {
            out += u' ';
        }
    }
    return out;
}

// The line edit shows literals, so index i runs over every position, literals included. Characters
// missing at the end count as spaces.
QString TEditMask::FieldText(const QString& lineEditText) const {
    if (m_positions.empty())
        return lineEditText;
    QString out;
    for (int i = 0; i < static_cast<int>(m_positions.size()); ++i) {
        const Pos& p = m_positions[i];
        const QChar c = i < lineEditText.size() ? lineEditText[i] : QChar(u' ');
        if (p.kind.isNull()) {
            if (m_keep)
                out += p.literal;
        } else {
            out += (c == m_blank) ? QChar(u' ') : c;
        }
    }
    return out;
}

// The field text holds literals only when they are kept, so j skips them only then. For
// "00/00;0;_" and "1 34" the result is "1_/34".
QString TEditMask::EditText(const QString& fieldText) const {
    if (m_positions.empty())
        return fieldText;
    QString out;
    int j = 0;
    for (const Pos& p : m_positions) {
        if (p.kind.isNull()) {
            out += p.literal;
            if (m_keep)
                ++j;
            continue;
        }
        const QChar c = j < fieldText.size() ? fieldText[j] : QChar(u' ');
        ++j;
        out += c == u' ' ? m_blank : c;
    }
    return out;
}

// The reported position counts literal positions too. It is an offset into the edit text, not into
// fieldText.
bool TEditMask::Validate(const QString& fieldText, int* position) const {
    int j = 0;
    for (int i = 0; i < static_cast<int>(m_positions.size()); ++i) {
        const Pos& p = m_positions[i];
        if (p.kind.isNull()) {
            if (m_keep)
                ++j;
            continue;
        }
        const QChar c = j < fieldText.size() ? fieldText[j] : QChar(u' ');
        ++j;
        const bool blank = c == u' ';
        if ((blank && required(p.kind)) || (!blank && !accepts(p.kind, c))) {
            if (position)
                *position = i;
            return false;
        }
    }
    return true;
}

QString EditMaskInvalidMessage() {
    return QStringLiteral("Invalid input value.  Use escape key to abandon changes");
}

} // namespace zv

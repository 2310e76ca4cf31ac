// Edit masks with the platform's meaning over QLineEdit input masks.
#include "platform/dataset/EditMask.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace zv;

namespace {

struct MaskCase {
    const char* mask;
    const char* qtMask;
    const char* emptyText;
};

// Each case maps one platform mask to the Qt mask and empty text the test expects. A '0' becomes
// Qt's '9' and a '9' becomes Qt's '0'. The middle ";1;" or ";0;" part is dropped, and the last
// part becomes Qt's blank character. A mask with no ';' parts, such as ">LL<ll", gets ";_" and has
// its L/l changed to A/a. With ";0;" the literal is left out of the empty text, so "000-000;0;*"
// gives six spaces.
TEST(EditMask, MapsToQtMasksAndEmptyTexts) {
    const MaskCase cases[] = {
        {"00/00/0000;1;_", "99/99/9999;_", "  /  /    "},
        {"99/99/9999;1;_", "00/00/0000;_", "  /  /    "},
        {"00/00/0000\\ 00:00;1;_", "99/99/9999 99:99;_", "  /  /       :  "},
        {"00:00;1;_", "99:99;_", "  :  "},
        {"99:99;1;_", "00:00;_", "  :  "},
        {"000-000;0;*", "999-999;*", "      "},
        {">LL<ll", ">AA<aa;_", "    "},
    };
    for (const auto& c : cases) {
        const TEditMask m(QString::fromLatin1(c.mask));
        // Streaming the mask names the failing case in the test output.
        EXPECT_EQ(m.QtInputMask(), QString::fromLatin1(c.qtMask)) << c.mask;
        EXPECT_EQ(m.EmptyText(), QString::fromLatin1(c.emptyText)) << c.mask;
    }
}

// A cleared QLineEdit shows the mask's blank '_' in each position. FieldText turns that display
// into the stored text with spaces, and EditText turns stored text back into what the edit shows.
TEST(EditMask, ClearedLineEditHandsBlanksToTheHandler) {
    const TEditMask m(QStringLiteral("00/00/0000;1;_"));
    QLineEdit edit;
    edit.setInputMask(m.QtInputMask());
    edit.setText(QString());
    EXPECT_EQ(m.FieldText(edit.displayText()), QStringLiteral("  /  /    "));
    edit.setText(QStringLiteral("05/03/2567"));
    EXPECT_EQ(m.FieldText(edit.displayText()), QStringLiteral("05/03/2567"));
    EXPECT_EQ(m.EditText(QStringLiteral("05/03/2567")), QStringLiteral("05/03/2567"));
    EXPECT_EQ(m.EditText(QStringLiteral("  /  /    ")), QStringLiteral("__/__/____"));
}

// A mask and text, the result Validate should return, and the position it should report, which is
// -1 for a valid text.
struct ValidateCase {
    const char* mask;
    const char* text;
    bool valid;
    int position;
};

// A '0' position must hold a digit, while a '9' position may be blank but not a letter. So "5
// /03/2567" fails at 1, an all-blank "00/..." fails at 0 and an all-blank "99/..." passes. "LL00"
// with "A112" fails at 1 because '1' is no letter.
TEST(EditMask, ValidateRequiredAndOptionalPositions) {
    const ValidateCase cases[] = {
        {"00/00/0000;1;_", "05/03/2567", true, -1},
        {"00/00/0000;1;_", "5 /03/2567", false, 1},
        {"00/00/0000;1;_", "  /  /    ", false, 0},
        {"99/99/9999;1;_", "  /  /    ", true, -1},
        {"99/99/9999;1;_", "ab/  /    ", false, 0},
        {"000-000;0;_", "123456", true, -1},
        {"LL00", "AB12", true, -1},
        {"LL00", "A112", false, 1},
    };
    for (const auto& c : cases) {
        // Starting at -1 means a valid text passes only if Validate leaves pos at -1 or sets it
        // there.
        int pos = -1;
        EXPECT_EQ(TEditMask(QString::fromLatin1(c.mask)).Validate(QString::fromLatin1(c.text), &pos), c.valid)
            << c.mask << " " << c.text;
        EXPECT_EQ(pos, c.position) << c.mask << " " << c.text;
    }
}

TEST(EditMask, LiteralsDroppedWhenNotKept) {
    const TEditMask m(QStringLiteral("000-000;0;_"));
    EXPECT_FALSE(m.KeepLiterals());
    // With literals not kept, the '-' is dropped and both '_' blanks become spaces: "123-4__"
    // becomes "1234  ", which is six characters. EditText puts the '-' back at its place in the
    // mask.
    EXPECT_EQ(m.FieldText(QStringLiteral("123-4__")), QStringLiteral("1234  "));
    EXPECT_EQ(m.EditText(QStringLiteral("1234  ")), QStringLiteral("123-4__"));
    EXPECT_TRUE(TEditMask(QString()).IsEmpty());
    // An empty Qt mask makes QLineEdit accept input without any mask.
    EXPECT_EQ(TEditMask(QString()).QtInputMask(), QString());
}

} // namespace

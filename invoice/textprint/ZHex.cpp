/*
 * Turns printer command texts into bytes and loads the command strings of a printer model from an
 * ini file. TextToCommand reads a text once: plain characters become code page 874 bytes, and each
 * bracketed word goes through WordByte, which uses HexToInt for words ending in H.
 * ReadPrinterProfile runs TextToCommand on each key named by KeyName. Keys that are absent take
 * the TPrinterProfile defaults. The caller's profile is assigned only after every key has
 * converted.
 */
#include "invoice/textprint/ZHex.h"

#include "platform/core/Cp874.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/ini/IniFile.h"

#include <algorithm>

namespace {

// A word's index in this table is its byte value, so "ESC" gives 27 and the extra "SP" gives 32.
const char* const kControlNames[] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",
                                     "HT",  "LF",  "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1",
                                     "DC2", "DC3", "DC4", "NAK", "SYN", "ETB", "CAN", "EM",  "SUB",
                                     "ESC", "FS",  "GS",  "RS",  "US",  "SP"};

// KeyName indexes this table with a TPrinterProfile::Key, so the entries must stay in the enum's
// order.
const char* const kKeyNames[] = {"InitCmd",         "PaperDetect",     "CharSet",         "PrintColor",
                                 "LineChar",        "LineSpace",       "PageLength",      "SelectSlip",
                                 "EndOfLine",       "EndOf3rdLine",    "FormFeed",        "EndJob",
                                 "SelectBold",      "CancelBold",      "SelectItalic",    "CancelItalic",
                                 "SelectUnderLine", "CancelUnderLine", "SelectCondense",  "CancelCondense",
                                 "SelectDblWidth",  "CancelDblWidth",  "SelectDblHeight", "CancelDblHeight"};

// The word arrives already uppercased, so "<esc>" matches "ESC". Control names are tried first,
// then the H suffix, then a decimal number.
char WordByte(const TZuvelHex& hex, const QString& word) {
    for (int i = 0; i < int(std::size(kControlNames)); ++i) {
        if (word == QLatin1String(kControlNames[i]))
            return char(i);
    }
    // For "1BH", HexToInt("1B") gives 1*16+11 = 27. Only the low byte is kept.
    if (word.endsWith(u'H'))
        return char(hex.HexToInt(word.left(word.size() - 1)) & 0xFF);
    // A blank (or control character) anywhere in a decimal word makes it invalid; the integer
    // conversion alone would trim it away.
    if (std::any_of(word.cbegin(), word.cend(), [](QChar c) { return c.unicode() <= 0x20; }))
        throw zv::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(word));
    // Out-of-range numbers wrap to the low byte: "<300>" gives 300 & 0xFF = 44.
    return char(zv::StrToInt(word) & 0xFF);
}

} // namespace

// A '<' inside a word is taken as part of that word. Text after a '<' that never closes produces
// no bytes. Any EConvertError from WordByte passes on to the caller.
QByteArray TZuvelHex::TextToCommand(const QString& text) const {
    QByteArray result;
    result.reserve(text.size());
    bool inWord = false;
    QString word;
    for (const QChar c : text) {
        if (!inWord) {
            if (c == u'<') {
                inWord = true;
                word.clear();
            } else {
                const int b = zv::cp874::encodeChar(c);
                // A character with no code page 874 byte is written as '?'.
                result += char(b < 0 ? '?' : b);
            }
            continue;
        }
        if (c == u'>') {
            // An empty pair "<>" adds nothing.
            if (!word.isEmpty())
                result += WordByte(*this, word);
            inWord = false;
            word.clear();
            continue;
        }
        // Only ASCII a–z are uppercased, so the H suffix and the control names match whatever
        // their case.
        word += (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 32) : c;
    }
    return result;
}

// Each character is looked up in an uppercase table. A lowercase digit is skipped rather than
// counted, and words from TextToCommand are already uppercase. For example, "1B" gives 27.
int TZuvelHex::HexToInt(const QString& text) const {
    static const QString digits = QStringLiteral("0123456789ABCDEF");
    unsigned value = 0;
    for (const QChar c : text) {
        const qsizetype d = digits.indexOf(c);
        if (d >= 0)
            value = value * 16 + unsigned(d);
    }
    return int(value);
}

// Every other key stays an empty byte array.
TPrinterProfile::TPrinterProfile() {
    Strings[EndOfLine] = QByteArrayLiteral("\r\n");
    Strings[EndOf3rdLine] = QByteArrayLiteral("\r\n");
}

const char* TPrinterProfile::KeyName(Key k) {
    return k >= 0 && k < KeyCount ? kKeyNames[k] : "";
}

// For a model "A1" the result is "Printer.A1".
QString PrinterSection(const QString& model) {
    return zv::Format(QStringLiteral("Printer.%s"), {model});
}

bool ReadPrinterProfile(const QString& iniPath, const QString& section, TPrinterProfile& profile,
                        QString& error) {
    const zv::TMemIniFile ini(iniPath);
    const TPrinterProfile defaults;
    // Values are converted into a local copy, so a failure partway through leaves the caller's
    // profile unchanged.
    TPrinterProfile read;
    TZuvelHex hex;
    for (int k = 0; k < TPrinterProfile::KeyCount; ++k) {
        const auto key = TPrinterProfile::Key(k);
        const QString name = QLatin1String(TPrinterProfile::KeyName(key));
        if (!ini.ValueExists(section, name)) {
            // Only a missing key takes the default. A key that is present but empty converts to no
            // bytes, which replaces even the CR LF line ends.
            read[key] = defaults[key];
            continue;
        }
        const QString text = ini.ReadString(section, name, QString());
        try {
            read[key] = hex.TextToCommand(text);
        } catch (const zv::EConvertError& e) {
            // The message shows the raw ini text, so the bad word can be found in it.
            error = QStringLiteral("[%1] %2=%3: %4").arg(section, name, text, e.Message());
            return false;
        }
    }
    profile = read;
    return true;
}

#pragma once
// Printer command texts: control bytes written as bracketed names or numbers (<ESC>, <1BH>, <27>),
// and the printer profile read from PrtParam.ini.

#include <QByteArray>
#include <QString>
#include <array>

class TZuvelHex {
public:
    // The bytes of a command text. Throws zv::EConvertError for a bracketed word that is neither a
    // control name, nor a hexadecimal number ending in H, nor a decimal integer (a blank inside a
    // decimal word, leading or trailing included, makes it invalid).
    QByteArray TextToCommand(const QString& text) const;
    // Hexadecimal digits (either case); other characters are skipped. No overflow check.
    int HexToInt(const QString& text) const;
};

// The 24 command strings of one printer model.
struct TPrinterProfile {
    enum Key {
        InitCmd,
        PaperDetect,
        CharSet,
        PrintColor,
        LineChar,
        LineSpace,
        PageLength,
        SelectSlip,
        EndOfLine,
        EndOf3rdLine,
        FormFeed,
        EndJob,
        SelectBold,
        CancelBold,
        SelectItalic,
        CancelItalic,
        SelectUnderLine,
        CancelUnderLine,
        SelectCondense,
        CancelCondense,
        SelectDblWidth,
        CancelDblWidth,
        SelectDblHeight,
        CancelDblHeight,
        KeyCount
    };
    std::array<QByteArray, KeyCount> Strings;

    TPrinterProfile(); // the defaults: CR LF for both line ends, all else empty
    const QByteArray& operator[](Key k) const { return Strings[k]; }
    QByteArray& operator[](Key k) { return Strings[k]; }
    static const char* KeyName(Key k);
    // The first eight strings in job-start order.
    static constexpr Key JobStart[] = {InitCmd,  PaperDetect, CharSet,    PrintColor,
                                       LineChar, LineSpace,   PageLength, SelectSlip};
};

// The section name of a printer model: "Printer.<model>".
QString PrinterSection(const QString& model);

// Reads and converts the section's 24 keys (missing keys take the defaults) into profile. When a
// value does not convert, profile is left unchanged and the result is false with error naming the
// section, the key and the word.
bool ReadPrinterProfile(const QString& iniPath, const QString& section, TPrinterProfile& profile,
                        QString& error);

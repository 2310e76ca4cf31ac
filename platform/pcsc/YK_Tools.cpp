/*
 * Holds stateless helpers of the smart-card layer: a character-set test, conversion between bytes
 * and hex text, and readable texts for PC/SC result codes, card status words and system error
 * numbers. The text lookups use function-local static tables built on their first call and fall
 * back to a fixed text for codes they do not list. HexStrToBytes accepts what BytesToHexStr
 * produces, since it skips the spaces between bytes.
 */
#include "platform/pcsc/YK_Tools.h"

#include <QHash>
#include <cstring>

namespace zv::pcsc {

bool IsInCharSet(char c, const TCharSet& set) {
    // The cast to unsigned char puts bytes from 0x80 up at positions 128 to 255 instead of turning
    // them into negative indices.
    return set.test(static_cast<unsigned char>(c));
}

QString BytesToHexStr(const QByteArray& bytes) {
    // Gives upper-case pairs separated by single spaces: the bytes 0x0A and 0xBC give "0A BC", and
    // no bytes give an empty string.
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

int HexDigitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    // 255 marks a character that is not a hex digit; callers test for a value below 16.
    return 255;
}

QByteArray HexStrToBytes(const QString& text) {
    // Any character that is not a hex digit is dropped wherever it stands, so separators and stray
    // letters vanish alike.
    QByteArray digits;
    for (QChar c : text) {
        if (const int v = HexDigitValue(c); v < 16)
            digits.append(static_cast<char>(v));
    }
    // An odd count gets a leading zero digit, so the value reads as right-aligned: "ABC" becomes
    // the bytes 0x0A 0xBC, and "1 23" becomes 0x01 0x23.
    if (digits.size() % 2 != 0)
        digits.prepend('\0');
    QByteArray bytes;
    bytes.reserve(digits.size() / 2);
    for (qsizetype i = 0; i < digits.size(); i += 2)
        bytes.append(static_cast<char>(digits[i] * 16 + digits[i + 1]));
    return bytes;
}

QString SCardErrorText(std::int32_t code) {
    // Zero is answered before the table, which lists only failure codes.
    if (code == 0)
        return QStringLiteral("OK");
    // Built once, on the first call with a nonzero code.
    static const QHash<std::uint32_t, const char*> texts = {
        {0x80100001, "An internal consistency check failed."},
        {0x80100002, "The action was cancelled by an SCardCancel request."},
        {0x80100003, "The supplied handle was invalid."},
        {0x80100004, "One or more of the supplied parameters could not be properly interpreted."},
        {0x80100005, "Registry startup information is missing or invalid."},
        {0x80100006, "Not enough memory available to complete this command."},
        {0x80100007, "An internal consistency timer has expired."},
        {0x80100008, "The data buffer to receive returned data is too small for the returned data."},
        {0x80100009, "The specified reader name is not recognized."},
        {0x8010000A, "The user-specified timeout value has expired."},
        {0x8010000B, "The smart card cannot be accessed because of other connections outstanding."},
        {0x8010000C, "The operation requires a Smart Card, but no Smart Card is currently in the device."},
        {0x8010000D, "The specified smart card name is not recognized."},
        {0x8010000E, "The system could not dispose of the media in the requested manner."},
        {0x8010000F,
         "The requested protocols are incompatible with the protocol currently in use with the smart "
         "card."},
        {0x80100010, "The reader or smart card is not ready to accept commands."},
        {0x80100011, "One or more of the supplied parameters values could not be properly interpreted."},
        {0x80100012, "The action was cancelled by the system, presumably to log off or shut down."},
        {0x80100013, "An internal communications error has been detected."},
        {0x80100014, "An internal error has been detected, but the source is unknown."},
        {0x80100015, "An ATR obtained from the registry is not a valid ATR string."},
        {0x80100016, "An attempt was made to end a non-existent transaction."},
        {0x80100017, "The specified reader is not currently available for use."},
        {0x80100018, "The operation has been aborted to allow the server application to exit."},
        {0x80100019, "The PCI Receive buffer was too small."},
        {0x8010001A, "The reader driver does not meet minimal requirements for support."},
        {0x8010001B, "The reader driver did not produce a unique reader name."},
        {0x8010001C, "The smart card does not meet minimal requirements for support."},
        {0x8010001D, "The Smart card resource manager is not running."},
        {0x8010001E, "The Smart card resource manager has shut down."},
        {0x8010001F, "An unexpected card error has occurred."},
        {0x80100020, "No Primary Provider can be found for the smart card."},
        {0x80100021, "The requested order of object creation is not supported."},
        {0x80100022, "This smart card does not support the requested feature."},
        {0x80100023, "The identified directory does not exist in the smart card."},
        {0x80100024, "The identified file does not exist in the smart card."},
        {0x80100025, "The supplied path does not represent a smart card directory."},
        {0x80100026, "The supplied path does not represent a smart card file."},
        {0x80100027, "Access is denied to this file."},
        {0x80100028, "The smartcard does not have enough memory to store the information."},
        {0x80100029, "There was an error trying to set the smart card file object pointer."},
        {0x8010002A, "The supplied PIN is incorrect."},
        {0x8010002B, "An unrecognized error code was returned from a layered component."},
        {0x8010002C, "The requested certificate does not exist."},
        {0x8010002D, "The requested certificate could not be obtained."},
        {0x8010002E, "Cannot find a smart card reader."},
        {0x8010002F, "A communications error with the smart card has been detected. Retry the operation."},
        {0x80100030, "The requested key container does not exist on the smart card."},
        {0x80100031, "The Smart card resource manager is too busy to complete this operation."},
        {0x80100065,
         "The reader cannot communicate with the card, due to ATR string configuration conflicts."},
        {0x80100066, "The smart card is not responding to a reset."},
        {0x80100067,
         "Power has been removed from the smart card, so that further communication is not possible."},
        {0x80100068, "The smart card has been reset, so any shared state information is invalid."},
        {0x80100069, "The smart card has been removed, so further communication is not possible."},
        {0x8010006A, "Access was denied because of a security violation."},
        {0x8010006B, "The card cannot be accessed because the wrong PIN was presented."},
        {0x8010006C, "The card cannot be accessed because the maximum number of PIN entry attempts has been "
                     "reached."},
        {0x8010006D, "The end of the smart card file has been reached."},
        {0x8010006E, "The action was canceled by the user."},
        {0x8010006F, "No PIN was presented to the Smart card."},
    };
    // These codes arrive as signed 32-bit values, negative once the high bit is set, so they are
    // looked up as unsigned to match the table's keys. A code that is not listed gives "Unknown
    // error code.".
    const auto it = texts.constFind(static_cast<std::uint32_t>(code));
    return it == texts.constEnd() ? QStringLiteral("Unknown error code.") : QString::fromLatin1(*it);
}

QString StatusWordText(std::uint16_t sw) {
    static const QHash<std::uint16_t, const char*> texts = {
        {0x6200, "State of non-volatile memory unchanged"},
        {0x6281, "State of non-volatile memory unchanged. Part of returned data may be corrupted."},
        {0x6282,
         "State of non-volatile memory unchanged. End of file/record reached before reading Le bytes."},
        {0x6283, "State of non-volatile memory unchanged. Selected file invalidated."},
        {0x6284, "State of non-volatile memory unchanged. FCI not formatted."},
        {0x6300, "State of non-volatile memory changed."},
        {0x6500, "State of non-volatile memory changed."},
        {0x6381, "State of non-volatile memory changed. File filled up by the last write."},
        {0x6400, "State of non-volatile memory unchanged."},
        {0x6581, "State of non-volatile memory changed. Memory Failure."},
        {0x6700, "Wrong length."},
        {0x6800, "Functions in CLA not supported."},
        {0x6881, "Functions in CLA not supported. Logical channel not supported."},
        {0x6882, "Functions in CLA not supported. Secure messaging not supported."},
        {0x6900, "Command not allowed. "},
        {0x6981, "Command not allowed. Command incompatible with file structure."},
        {0x6982, "Command not allowed. Security status not satisfied."},
        {0x6983, "Command not allowed. Authentication method blocked."},
        {0x6984, "Command not allowed. Referenced data invalidated."},
        {0x6985, "Command not allowed. Conditions of use not satisfied."},
        {0x6986, "Command not allowed. Command not allowed (no current EF)."},
        {0x6987, "Command not allowed. Expected SM data objects missing."},
        {0x6988, "Command not allowed. SM data objects incorrect."},
        {0x6A00, "Wrong parameters P1 or P2."},
        {0x6A86, "Wrong parameters P1 or P2."},
        {0x6B00, "Wrong parameters P1 or P2."},
        {0x6A80, "Wrong parameter. Incorrect parameters in the data field."},
        {0x6A81, "Wrong parameter. Function not supported."},
        {0x6A82, "Wrong parameter. File not found."},
        {0x6A83, "Wrong parameter. Record not found."},
        {0x6A84, "Wrong parameter. Not enough memory space in the file."},
        {0x6A85, "Wrong parameter. Lc inconsistent with TLV structure."},
        {0x6A87, "Wrong parameter. Lc inconsistent with P1-P2."},
        {0x6A88, "Wrong parameter. Referenced data not found."},
        {0x6D00, "Instruction code not supported or invalid."},
        {0x6E00, "Class byte not supported."},
        {0x6F00, "Unknown error."},
        {0x9000, "OK"},
        {0x9100, "OK"},
    };
    // Exact entries come first: 0x9000 and 0x9100 both read "OK", and several words share one
    // text.
    const auto it = texts.constFind(sw);
    if (it != texts.constEnd())
        return QString::fromLatin1(*it);
    // For other words, the first byte (sw1) selects a family, and the second byte (sw2) often
    // carries a count.
    const int sw1 = sw >> 8;
    const int sw2 = sw & 0xFF;
    // Words above 0x6CFF are settled here, so the switch sees only the 0x6C family and lower. For
    // example, 0x9005 gives "OK. 5 response byte(s) available", and an unlisted word such as
    // 0x6D01 gives "Unknown error code.".
    if (sw > 0x6CFF) {
        if (sw1 == 0x90 || sw1 == 0x9F)
            return QStringLiteral("OK. %1 response byte(s) available").arg(sw2);
        if (sw1 == 0x91)
            return QStringLiteral("DESFire specific error code: ");
        return QStringLiteral("Unknown error code.");
    }
    switch (sw1) {
    case 0x6C:
        // sw2 is shown in decimal, so 0x6C20 reads "Wrong length Le: 32 expected.".
        return QStringLiteral("Wrong length Le: %1 expected.").arg(sw2);
    case 0x61:
        // 0x6110 gives "16 response bytes are still available.".
        return QStringLiteral("%1 response bytes are still available.").arg(sw2);
    case 0x63: {
        QString text = QStringLiteral("State of non-volatile memory changed.");
        // A counter is added only when the high nibble of sw2 is C, and it is the low nibble. So
        // 0x63C2 adds "Counter = 2", 0x6310 adds nothing, and 0x6381 never gets here because the
        // table holds it.
        if ((sw2 & 0xF0) == 0xC0)
            text += QStringLiteral(" Counter = %1").arg(sw2 & 0x0F);
        return text;
    }
    case 0x64:
        // Every 0x64 word the table lacks, such as 0x6401, reads the same as 0x6400.
        return QStringLiteral("State of non-volatile memory unchanged.");
    default:
        // Families with no rule fall through to this text, including 0x62 words missing from the
        // table, such as 0x6290.
        return QStringLiteral("Unknown error code.");
    }
}

QString SysErrorText(int code) {
    // The zeroed buffer stays NUL-terminated when the call writes into it.
    char buffer[256] = {};
    // The GNU strerror_r returns its text (possibly a static one) rather than filling the buffer.
    const char* text = strerror_r(code, buffer, sizeof buffer);
    // The text is trimmed. A missing text, or one starting "Unknown error" (as glibc gives for
    // numbers it does not know), becomes "Unknown.". Otherwise a final period is added: "No such
    // file or directory" becomes "No such file or directory.".
    QString message = QString::fromLocal8Bit(text ? text : "").trimmed();
    if (message.isEmpty() || message.startsWith(QLatin1String("Unknown error")))
        return QStringLiteral("Unknown.");
    if (!message.endsWith(u'.'))
        message += u'.';
    return message;
}

} // namespace zv::pcsc

#pragma once
// Bytes ↔ hex text and the English texts of smart-card result codes, ISO 7816 status words and
// system error codes.

#include <QByteArray>
#include <QString>
#include <bitset>
#include <cstdint>

namespace zv::pcsc {

using TCharSet = std::bitset<256>;

bool IsInCharSet(char c, const TCharSet& set);
// "3B 67 00": two upper-case digits per byte, one blank between.
QString BytesToHexStr(const QByteArray& bytes);
// 0–15 for a hex digit in either case, 255 otherwise.
int HexDigitValue(QChar c);
// Keeps only the hex digits (a "0" in front of an odd count) and pairs them into bytes.
QByteArray HexStrToBytes(const QString& text);

QString SCardErrorText(std::int32_t code);
QString StatusWordText(std::uint16_t sw);
// The system's message for an error number, with a final point; "Unknown." when it has none.
QString SysErrorText(int code);

} // namespace zv::pcsc

#pragma once
// Code page 874 (TIS-620 with the Windows extras). Undefined bytes decode to U+F700 + byte
// so they survive a round trip; characters outside the code page encode as "?".

#include <QByteArray>
#include <QString>

namespace zv::cp874 {

QString decode(const QByteArray& bytes);
QByteArray encode(const QString& text);
QChar decodeByte(unsigned char b);
// -1 when the character has no byte in the code page.
int encodeChar(QChar c);
bool isValidUtf8(const QByteArray& bytes);
// The code page holds the character: ASCII, Thai, the extras and the U+F700 block.
bool holdsCharacter(QChar c);
// UTF-8 when the bytes start with a BOM (dropped), or are valid UTF-8 holding only characters of
// the code page; otherwise code page 874. The whole text is decided at once.
QString decodeAuto(const QByteArray& bytes);
// Reads a whole text file with decodeAuto; false when it cannot be read.
bool readTextFile(const QString& path, QString& out);

} // namespace zv::cp874

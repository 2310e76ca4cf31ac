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
// UTF-8 when the bytes are valid UTF-8 (a BOM is dropped), else code page 874.
QString decodeAuto(const QByteArray& bytes);
// Reads a whole text file with decodeAuto; false when it cannot be read.
bool readTextFile(const QString& path, QString& out);

} // namespace zv::cp874

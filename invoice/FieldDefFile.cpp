/*
 * Writes the field-definition file of a dataset: each field becomes one tab-separated line with a
 * type word, a length and a sample value. FieldDefLine maps the field's data type to the word and
 * picks the sample, and WriteFieldDefFile joins the lines and saves them through QSaveFile.
 */
#include "invoice/FieldDefFile.h"

#include "platform/core/Clock.h"
#include "platform/core/SysUtils.h"

#include <QRandomGenerator>
#include <QSaveFile>

using namespace zv;

namespace {

// With a random function given, it alone decides the sample; otherwise the global generator gives
// a value in [0, bound).
int sample(const TSampleRandom& random, int bound) {
    return random ? random(bound) : static_cast<int>(QRandomGenerator::global()->bounded(bound));
}

} // namespace

QString FieldDefLine(const TField& Field, const TSampleRandom& Random) {
    QString word;
    QString length;
    // The name is the default sample, so text, boolean and blob fields repeat their name in the
    // sample column.
    QString value = Field.FieldName();
    switch (Field.DataType()) {
    case ftString:
        word = QStringLiteral("STRING");
        // Only ftString carries its size as the length; ftBytes gets "1" and every other type
        // leaves the column empty.
        length = QString::number(Field.Size());
        break;
    case ftFixedChar:
    case ftWideString:
    case ftVarBytes:
    case ftGuid:
    case ftIDispatch:
        word = QStringLiteral("STRING");
        break;
    case ftBytes:
        word = QStringLiteral("STRING");
        length = QStringLiteral("1");
        break;
    case ftSmallint:
    case ftWord:
        word = QStringLiteral("SHORT");
        value = QString::number(sample(Random, 100));
        break;
    case ftInteger:
    case ftBCD:
    case ftAutoInc:
    case ftTypedBinary:
    case ftLargeint:
    case ftVariant:
        word = QStringLiteral("LONG");
        value = QString::number(sample(Random, 100));
        break;
    case ftBoolean:
        word = QStringLiteral("BOOLEAN");
        break;
    case ftFloat:
        word = QStringLiteral("NUMBER");
        value = QString::number(sample(Random, 1000));
        break;
    case ftCurrency:
    case ftFMTBcd:
        word = QStringLiteral("CURRENCY");
        value = QString::number(sample(Random, 1000));
        break;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        word = QStringLiteral("DATE");
        // Every date and time type gets the same sample: the current moment as text.
        value = DateTimeToStr(Now());
        break;
    case ftBlob:
    case ftMemo:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftCursor:
    case ftADT:
    case ftArray:
    case ftDataSet:
    case ftOraBlob:
    case ftOraClob:
    case ftInterface:
        word = QStringLiteral("BLOB");
        break;
    case ftGraphic:
    case ftReference:
        word = QStringLiteral(" BLOB");
        break;
    // The word stays empty, so the line reads the name, three empty columns and the tabs.
    case ftUnknown:
        break;
    }
    const QChar tab = u'\t';
    // Each column ends with a tab, including the last. A string field "NAME" of size 40 gives
    // "NAME\tSTRING\t40\tNAME\t".
    return Field.FieldName() + tab + word + tab + length + tab + value + tab;
}

bool WriteFieldDefFile(const TClientDataSet& DataSet, const QString& FileName, const TSampleRandom& Random) {
    QStringList lines;
    for (int i = 0; i < DataSet.FieldCount(); ++i)
        lines << FieldDefLine(DataSet.Fields()[i], Random);
    // QSaveFile writes to a temporary file and replaces the target only at commit, so a failed
    // write leaves any old file as it was.
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Lines are joined, not terminated, by CR LF: the last line has none, and a dataset with no
    // fields writes an empty file.
    file.write(lines.join(QStringLiteral("\r\n")).toUtf8());
    return file.commit();
}

/*
 * Holds a print form built from item lines: AddItemLine parses each line into Items, and each
 * named section records the index span and the row range of its items. Callers then fill item
 * values through SetValue or SetItemValue, where ConditionValue mirrors Value unless SetCondValue
 * overrides it. Running sums are registered with AddCalcItem, fed with AddToSum and written back
 * into matching items by SetTotals. RenderRow and the graphics-mode DrawRow go through a section's
 * span, pick out the items on one row and apply their row and item conditions.
 */
#include "invoice/textprint/ZTextPrt.h"

#include "platform/core/FieldMove.h"

#include "invoice/textprint/Parser.h"

#include "platform/core/Cp874.h"
#include "platform/core/SysUtils.h"
#include "share/UZuvelMsc.h"

#include <QPainter>
#include <QPrinter>

namespace {

// The order must match ConditionNames, because AddItemLine stores the index that indexOf returns
// and compares it against these values.
enum Condition : std::uint8_t { cnNone, cnEqZero, cnLtZero, cnLeZero, cnNeZero, cnGeZero, cnGtZero, cnEmpty };

const QString kRowError = QStringLiteral("บรรทัดไม่ถูกต้อง");
const QString kRowTooHigh = QStringLiteral("จำนวนบอกบรรทัดเกินความสามารถโปรแกรม");
const QString kRowTooLow = QStringLiteral("จำนวนบอกบรรทัดต้องมากกว่า 0");
const QString kColError = QStringLiteral("ตำแหน่งไม่ถูกต้อง");
const QString kColTooHigh = QStringLiteral("จำนวนบอกตำแหน่งเกินความสามารถโปรแกรม");
const QString kColTooLow = QStringLiteral("จำนวนบอกตำแหน่งต้องมากกว่า 0");
const QString kNoContent = QStringLiteral("ไม่ได้ระบุสิ่งที่ต้องการพิมพ์");
const QString kLengthError = QStringLiteral("ความยาวไม่ถูกต้อง");
const QString kLengthTooHigh = QStringLiteral("จำนวนบอกความยาวเกินความสามารถโปรแกรม");
const QString kAlignError = QStringLiteral("วิธีจัดขอบข้อมูลไม่ถูกต้อง");
const QString kRowCondError = QStringLiteral("คำสั่งยกเว้นการพิมพ์ไม่ถูกต้อง");
const QString kItemCondError = QStringLiteral("คำสั่งเว้นว่างไม่ถูกต้อง");
const QString kEmphasisError = QStringLiteral("คำสั่งเน้นอักษรไม่ถูกต้อง");

// The number of a condition's text: blanks trimmed, "%", "," and "=" removed.
bool NumberOfText(const QByteArray& text, zv::Currency& out) {
    // For example, " 1,250.00 " becomes "1250.00" before it is converted.
    QString s = zv::Trim(QString::fromLatin1(text));
    s.remove(u'%');
    s.remove(u',');
    s.remove(u'=');
    return zv::TryStrToCurr(s, out);
}

// An empty text counts as blank.
bool IsBlankText(const QByteArray& text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) > 0x20)
            return false;
    }
    return true;
}

// An integer field of an item line: ok, or not a number.
bool IntField(const QString& text, int& out) {
    return zv::TryStrToInt(text, out);
}

void MoveLeft(const QByteArray& source, QByteArray& target, int width, int start) {
    zv::MoveLeftInto(source, target, width, start);
}

void MoveRight(const QByteArray& source, QByteArray& target, int width, int start) {
    zv::MoveRightInto(source, target, width, start);
}

} // namespace

const QStringList& TZPrintForm::ConditionNames() {
    static const QStringList names{QStringLiteral("NONE"),   QStringLiteral("EQZERO"),
                                   QStringLiteral("LTZERO"), QStringLiteral("LEZERO"),
                                   QStringLiteral("NEZERO"), QStringLiteral("GEZERO"),
                                   QStringLiteral("GTZERO"), QStringLiteral("EMPTY")};
    return names;
}

std::uint8_t TZPrintForm::ContentKind(const QString& content) {
    // The order of the checks decides the kind. "--" anywhere, or a leading quote, means a
    // literal. Otherwise, an operator or a blank means a formula. Then any character outside the
    // allowed set means a literal; lowercase letters fall in this case. An '@' after the first
    // position means a formula. For example, "A+B" is a formula, "Total" is a literal, "A@B" is a
    // formula, "@NAME" is a field, "?DATE" is a parameter, and "TOTAL" is plain.
    if (content.contains(QStringLiteral("--")) || content.startsWith(u'\''))
        return TPrintItem::ckLiteral;
    static const QString allowed = QStringLiteral("?@ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_");
    for (qsizetype i = 0; i < content.size(); ++i) {
        const QChar c = content.at(i);
        // This runs before the allowed-set test because these operators are not in that set.
        if (c == u' ' || c == u'*' || c == u'+' || c == u'-' || c == u'/')
            return TPrintItem::ckFormula;
        if (!allowed.contains(c))
            return TPrintItem::ckLiteral;
        if (c == u'@' && i > 0)
            return TPrintItem::ckFormula;
    }
    if (content.startsWith(u'@'))
        return TPrintItem::ckField;
    if (content.startsWith(u'?'))
        return TPrintItem::ckParameter;
    return TPrintItem::ckPlain;
}

// Each control byte is replaced by a single blank, so the byte count, and with it the column
// layout, stays the same.
QByteArray TZPrintForm::PrintableBytes(const QString& text) {
    QByteArray bytes = zv::cp874::encode(text);
    for (char& c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F)
            c = ' ';
    }
    return bytes;
}

// A numeric condition on text that is not a number gives notNumber. An out-of-range condition
// value falls to default and never holds.
bool TZPrintForm::ConditionHolds(std::uint8_t condition, const QByteArray& text, bool notNumber) {
    if (condition == cnNone)
        return false;
    if (condition == cnEmpty)
        return IsBlankText(text);
    zv::Currency v;
    if (!NumberOfText(text, v))
        return notNumber;
    const zv::Currency zero;
    switch (condition) {
    case cnEqZero:
        return v == zero;
    case cnLtZero:
        return v < zero;
    case cnLeZero:
        return v <= zero;
    case cnNeZero:
        return v != zero;
    case cnGeZero:
        return v >= zero;
    case cnGtZero:
        return v > zero;
    default:
        return false;
    }
}

TZPrintForm::TZPrintForm() = default;

// Only the painter is ended here, so the CUPS outcome check in EndPrint is not run.
TZPrintForm::~TZPrintForm() {
    if (FPainter)
        FPainter->end();
}

// Item Ids start again at 1 after this. LastError and the layout settings are kept.
void TZPrintForm::Clear() {
    Sums.clear();
    Items.clear();
    Sections.clear();
    ItemCounter = 0;
}

int TZPrintForm::SectionIndex(const QString& sectionName) const {
    // Section names are stored uppercased by AddItemLine, so lookups ignore case.
    const QString name = sectionName.toUpper();
    for (int i = 0; i < Sections.size(); ++i) {
        if (Sections.at(i).Name == name)
            return i;
    }
    return -1;
}

const TPrintSection* TZPrintForm::FindSection(const QString& sectionName) const {
    const int i = SectionIndex(sectionName);
    return i < 0 ? nullptr : &Sections.at(i);
}

int TZPrintForm::SectionRows(const QString& sectionName) const {
    const TPrintSection* s = FindSection(sectionName);
    return s ? s->MaxRow : -1;
}

int TZPrintForm::SectionFirstItem(const QString& sectionName) const {
    const TPrintSection* s = FindSection(sectionName);
    return s ? s->FirstItem : -1;
}

int TZPrintForm::SectionLastItem(const QString& sectionName) const {
    const TPrintSection* s = FindSection(sectionName);
    return s ? s->LastItem : -1;
}

// A line has nine comma-separated fields: row, column, content, length, alignment, row condition,
// item condition, condition expression and emphasis letters. Fields 4 to 8 are uppercased. For
// example, "3,10,@NAME,20,R,,EMPTY,,BU" gives a right-aligned field item of length 20 at row 3,
// column 10, left blank when empty, and marked bold and underlined (emphasis 5).
int TZPrintForm::AddItemLine(const QString& sectionName, const QString& line) {
    if (zv::Trim(line).isEmpty())
        return 0;
    QString rest = line;
    QString f[9];
    for (QString& field : f) {
        field = zv::Trim(GetLeftWordCSV(rest, u','));
    }
    for (int i = 4; i < 9; ++i)
        f[i] = f[i].toUpper();
    auto reject = [&](const QString& why) {
        LastError = why;
        return -1;
    };

    int row = 0;
    if (!IntField(f[0], row))
        return reject(kRowError);
    if (row > MaxRow)
        return reject(kRowTooHigh);
    if (row <= 0)
        return reject(kRowTooLow);
    int col = 0;
    if (!IntField(f[1], col))
        return reject(kColError);
    if (col > MaxCol)
        return reject(kColTooHigh);
    if (col <= 0)
        return reject(kColTooLow);
    // Row and column are checked before the content, so LastError reports the first field that
    // fails.
    if (f[2].isEmpty())
        return reject(kNoContent);

    const std::uint8_t kind = ContentKind(f[2]);
    QString content = f[2];
    QString formula;
    switch (kind) {
    case TPrintItem::ckLiteral:
        if (content.startsWith(u'\''))
            content.remove(0, 1);
        break;
    case TPrintItem::ckField:
    case TPrintItem::ckParameter:
        content = content.toUpper();
        break;
    case TPrintItem::ckFormula:
        formula = content.toUpper();
        // Every formula item shares this content, and the item's Id is added below to tell them
        // apart.
        content = QStringLiteral("@FORMULA");
        break;
    default:
        break;
    }

    int length = 0;
    // An empty length field leaves the length at 0.
    if (!f[3].isEmpty()) {
        if (!IntField(f[3], length))
            return reject(kLengthError);
        if (length > MaxLength)
            return reject(kLengthTooHigh);
    }
    // Only the first letter counts, so "RIGHT" is accepted as right alignment. An empty field
    // means left.
    if (!f[4].isEmpty() && f[4].at(0) != u'L' && f[4].at(0) != u'R')
        return reject(kAlignError);
    const bool rightAlign = !f[4].isEmpty() && f[4].at(0) != u'L';
    // An empty field and "NONE" both give condition 0.
    const int rowCondition = f[5].isEmpty() ? 0 : int(ConditionNames().indexOf(f[5]));
    if (rowCondition < 0)
        return reject(kRowCondError);
    const int itemCondition = f[6].isEmpty() ? 0 : int(ConditionNames().indexOf(f[6]));
    if (itemCondition < 0)
        return reject(kItemCondError);
    std::uint8_t emphasis = 0;
    static const QString letters = QStringLiteral("BIUCWS");
    for (const QChar c : std::as_const(f[8])) {
        const qsizetype k = letters.indexOf(c);
        if (k < 0)
            return reject(kEmphasisError);
        emphasis |= std::uint8_t(1u << k);
    }
    // Formulas are checked here so that a mistyped one is refused with its line.
    if (FormulaCheck) {
        for (const QString& text : {formula, f[7]}) {
            if (text.isEmpty())
                continue;
            if (const QString why = FormulaCheck(text); !why.isEmpty())
                return reject(why);
        }
    }

    // The counter moves only after every check has passed, so a rejected line uses no Id.
    ++ItemCounter;
    TPrintItem item;
    item.Id = ItemCounter;
    item.Row = row;
    item.Col = col;
    item.Kind = kind;
    item.Content =
        kind == TPrintItem::ckFormula ? zv::Format(QStringLiteral("%s_%d"), {content, item.Id}) : content;
    item.Formula = formula;
    item.Length = length;
    item.RightAlign = rightAlign;
    item.RowCondition = std::uint8_t(rowCondition);
    item.ItemCondition = std::uint8_t(itemCondition);
    item.ConditionExpr = f[7];
    // An item shows its own content text until a value is set.
    item.Value = PrintableBytes(content);
    item.Emphasis = emphasis;
    Items.append(item);
    const int index = int(Items.size()) - 1;

    const int s = SectionIndex(sectionName);
    if (s < 0) {
        Sections.append({sectionName.toUpper(), index, index, row, row});
    } else {
        TPrintSection& section = Sections[s];
        // Items are only appended, so index is always the newest. LastItem therefore becomes this
        // item, and the span covers every item added since the section's first line.
        section.FirstItem = std::min(section.FirstItem, index);
        section.LastItem = std::max(section.LastItem, index);
        section.MinRow = std::min(section.MinRow, row);
        section.MaxRow = std::max(section.MaxRow, row);
    }
    return index;
}

// The content must match exactly. Field and parameter contents were uppercased when loaded. The
// text is encoded once and stored in every matching item of the section.
void TZPrintForm::SetItemValue(const QString& sectionName, const QString& content, const QString& text) {
    const TPrintSection* s = FindSection(sectionName);
    if (!s)
        return;
    QByteArray bytes;
    bool encoded = false;
    for (int i = s->FirstItem; i <= s->LastItem; ++i) {
        TPrintItem& item = Items[i];
        if (item.Content != content)
            continue;
        if (!encoded) {
            bytes = PrintableBytes(text);
            encoded = true;
        }
        item.Value = bytes;
        item.ConditionValue = bytes;
    }
}

void TZPrintForm::SetItemInt(const QString& sectionName, const QString& content, int value) {
    SetItemValue(sectionName, content, QString::number(value));
}

void TZPrintForm::SetValue(int index, const QString& text) {
    TPrintItem& item = Items[index];
    item.Value = PrintableBytes(text);
    // ConditionValue follows the value unless SetCondValue is called afterwards.
    item.ConditionValue = item.Value;
}

void TZPrintForm::SetValueInt(int index, int value) {
    SetValue(index, QString::number(value));
}

QString TZPrintForm::FormatBaht(zv::Currency value) const {
    return zv::Format(BahtFormat, {value});
}

void TZPrintForm::SetValueCurr(int index, zv::Currency value) {
    SetValue(index, FormatBaht(value));
}

void TZPrintForm::SetCondValue(int index, const QString& text) {
    Items[index].ConditionValue = PrintableBytes(text);
}

void TZPrintForm::SetCondValueCurr(int index, zv::Currency value) {
    SetCondValue(index, FormatBaht(value));
}

bool TZPrintForm::HasCondExpr(int index) const {
    const TPrintItem& item = Items.at(index);
    // This is true only for the six numeric conditions. NONE and EMPTY never use the expression.
    return !item.ConditionExpr.isEmpty() && item.ItemCondition >= cnEqZero && item.ItemCondition <= cnGtZero;
}

int TZPrintForm::AddCalcItem(const QString& target, const QString& source, std::uint8_t kind) {
    TCalcItem sum;
    sum.Target = target;
    sum.Source = source;
    sum.SumKind = kind;
    Sums.append(sum);
    // The returned index is the one AddToSum and CalcSource expect.
    return int(Sums.size()) - 1;
}

void TZPrintForm::ResetSums(std::uint8_t kind) {
    for (TCalcItem& sum : Sums) {
        if (sum.SumKind == kind)
            sum.Sum = 0;
    }
}

void TZPrintForm::AddToSum(int index, double number) {
    TCalcItem& sum = Sums[index];
    // Rounding after every addition keeps the total at the 15 significant digits that TCalcItem
    // holds.
    sum.Sum = Round15(sum.Sum + number);
}

// Nothing happens when the section is missing. For each sum of the kind, only the first item in
// the span whose content equals Target receives the total.
void TZPrintForm::SetTotals(std::uint8_t kind, const QString& sectionName) {
    const TPrintSection* s = FindSection(sectionName);
    for (const TCalcItem& sum : std::as_const(Sums)) {
        if (sum.SumKind != kind || !s)
            continue;
        for (int i = s->FirstItem; i <= s->LastItem; ++i) {
            if (Items.at(i).Content == sum.Target) {
                SetValueCurr(i, zv::Currency::fromDouble(sum.Sum));
                break;
            }
        }
    }
}

void TZPrintForm::SetMaxCol(int n) {
    MaxCol = n;
    MaxLength = n;
    // The line is half as wide again as the column limit: 40 gives 60, and 41 gives 61 after
    // truncation.
    LineWidth = int(n * 1.5);
}

// The line starts as LineWidth blanks, and each item on the row is moved in unless its item
// condition holds. A holding row condition on any item discards the whole row, even items already
// placed. An empty result can therefore mean a missing section, a suppressed row or a row that was
// only blanks.
QByteArray TZPrintForm::RenderRow(const QString& sectionName, int row) const {
    const TPrintSection* s = FindSection(sectionName);
    if (!s)
        return QByteArray();
    QByteArray line(std::max(0, LineWidth), ' ');
    for (int i = s->FirstItem; i <= s->LastItem; ++i) {
        const TPrintItem& item = Items.at(i);
        if (item.Row != row)
            continue;
        const QByteArray& test = item.ConditionExpr.isEmpty() ? item.Value : item.ConditionValue;
        // notNumber is true here, so a numeric item condition on text that is not a number leaves
        // the item out.
        if (!ConditionHolds(item.ItemCondition, test, true)) {
            if (item.RightAlign)
                MoveRight(item.Value, line, item.Length, item.Col);
            else
                MoveLeft(item.Value, line, item.Length, item.Col);
        }
        // notNumber is false for row conditions, so text that is not a number never suppresses the
        // row.
        if (ConditionHolds(item.RowCondition, item.Value, false))
            return QByteArray();
    }
    qsizetype n = line.size();
    while (n > 0 && line.at(n - 1) == ' ')
        --n;
    line.truncate(n);
    return line;
}

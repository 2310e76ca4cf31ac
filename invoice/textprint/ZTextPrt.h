#pragma once
// A loaded text-mode print form: item lines of named sections, item values, rows rendered as
// code-page-874 bytes (text mode) or drawn on a printer page (graphics mode), running sums.

#include "platform/core/Currency.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QPainter;
class QPrinter;

struct TPrintItem {
    enum Kind : std::uint8_t { ckPlain = 0, ckLiteral = 1, ckField = 2, ckParameter = 3, ckFormula = 4 };
    enum Emphasis : std::uint8_t {
        emBold = 1,
        emItalic = 2,
        emUnderline = 4,
        emCondensed = 8,
        emDblWidth = 16,
        emStrikeOut = 32
    };
    int Id = 0;
    int Row = 0;
    int Col = 0;
    QString Content;
    QString Formula;
    std::uint8_t Kind = ckPlain;
    int Length = 0;
    bool RightAlign = false;
    std::uint8_t RowCondition = 0;
    std::uint8_t ItemCondition = 0;
    QString ConditionExpr;
    QByteArray ConditionValue; // code page 874
    QByteArray Value;          // code page 874
    std::uint8_t Emphasis = 0;
};

struct TPrintSection {
    QString Name;
    int FirstItem = -1;
    int LastItem = -1;
    int MinRow = 0;
    int MaxRow = 0;
};

struct TCalcItem {
    QString Target;
    QString Source;
    std::uint8_t SumKind = 0;
    // Kept as a number (to 15 significant digits), never as text, so no locale comes between.
    double Sum = 0;
};

class TZPrintForm {
public:
    // Condition table: NONE, EQZERO, LTZERO, LEZERO, NEZERO, GEZERO, GTZERO, EMPTY.
    static const QStringList& ConditionNames();
    // 0 plain word, 1 literal, 2 field, 3 parameter, 4 formula.
    static std::uint8_t ContentKind(const QString& content);
    // A value as it may go into a print job: code page 874 with every control byte (below 0x20,
    // and 0x7F) turned into a blank.
    static QByteArray PrintableBytes(const QString& text);
    // Whether the condition holds on the text (a numeric test on a text that is not a number
    // gives notNumber).
    static bool ConditionHolds(std::uint8_t condition, const QByteArray& text, bool notNumber);

    TZPrintForm();
    ~TZPrintForm();
    TZPrintForm(const TZPrintForm&) = delete;
    TZPrintForm& operator=(const TZPrintForm&) = delete;

    void Clear();
    // -1 rejected (LastError), 0 blank line, else the new item's index.
    int AddItemLine(const QString& sectionName, const QString& line);
    int SectionRows(const QString& sectionName) const;
    int SectionFirstItem(const QString& sectionName) const;
    int SectionLastItem(const QString& sectionName) const;
    const TPrintSection* FindSection(const QString& sectionName) const;

    void SetItemValue(const QString& sectionName, const QString& content, const QString& text);
    void SetItemInt(const QString& sectionName, const QString& content, int value);
    void SetValue(int index, const QString& text);
    void SetValueInt(int index, int value);
    void SetValueCurr(int index, zv::Currency value);
    void SetCondValue(int index, const QString& text);
    void SetCondValueCurr(int index, zv::Currency value);
    bool HasCondExpr(int index) const;
    // The amount formatted with BahtFormat.
    QString FormatBaht(zv::Currency value) const;

    int AddCalcItem(const QString& target, const QString& source, std::uint8_t kind);
    void ResetSums(std::uint8_t kind);
    int CalcCount() const { return int(Sums.size()); }
    const QString& CalcSource(int index) const { return Sums.at(index).Source; }
    void AddToSum(int index, double number);
    // Throws zv::EConvertError when a sum is outside the currency range.
    void SetTotals(std::uint8_t kind, const QString& sectionName);

    void SetMaxCol(int n);
    void SetFontName(const QString& name) { FontName = name; }
    void SetFontSize(int size) { FontSize = size; }

    QByteArray RenderRow(const QString& sectionName, int row) const;

    // Graphics mode.
    void BeginPrint(const QString& printerName);
    void NewPage();
    void EndPrint();
    void DrawRow(const QString& sectionName, int row, int line);
    bool Printing() const { return FPainter != nullptr; }
    // Why the last graphics job did not print: the CUPS job it made was aborted, cancelled or
    // stopped, or never came; empty when it completed, is queued (or drew on an override).
    const QString& PrintError() const { return FPrintError; }
    // The last graphics job when it was still waiting on its queue at the end of the wait (0: none).
    int QueuedJob() const { return FQueuedJob; }
    const QString& QueuedPrinter() const { return FQueuedPrinter; }
    // True when BeginPrint could draw on the printer of that name.
    bool CanPrintOn(const QString& printerName) const;
    // Tests and previews: draw on this printer instead of one chosen by name (not owned).
    void SetPrinterOverride(QPrinter* printer) { FPrinterOverride = printer; }

    // Checks a formula when an item line is added; returns the error text, empty when it is sound.
    std::function<QString(const QString&)> FormulaCheck;

    int ItemCounter = 0;
    QList<TPrintItem> Items;
    QList<TPrintSection> Sections;
    QList<TCalcItem> Sums;
    QString LastError;
    QString BahtFormat = QStringLiteral("%12.2n");
    int MaxRow = 20;
    int MaxCol = 40;
    int MaxLength = 40;
    int LineWidth = 60;
    int LeftMargin = 0;
    int RightMargin = 0;
    int LineSpacing = 0;
    int CharWidth = 39;
    int LineHeight = 81;
    QString FontName = QStringLiteral("Tahoma");
    int FontSize = 8;
    int PageHeight = 0;

private:
    int SectionIndex(const QString& sectionName) const;

    std::unique_ptr<QPrinter> FPrinter;
    QPrinter* FPrinterOverride = nullptr;
    std::unique_ptr<QPainter> FPainter;
    QString FQueue;      // the printer chosen by name for the job in progress
    qint64 FBeganAt = 0; // when it began, seconds since the epoch
    QString FPrintError;
    int FQueuedJob = 0;
    QString FQueuedPrinter;
};

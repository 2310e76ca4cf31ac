// Graphics mode of the print form: rows drawn on printer pages through QPainter.
#include "invoice/textprint/ZTextPrt.h"

#include "platform/core/Cp874.h"
#include "platform/core/SysUtils.h"

#include "platform/print/RawPrint.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>

// An open job is ended first so that its CUPS check still runs. When the printer is not found or
// the painter cannot begin, the method returns with Printing() false and no PrintError set.
void TZPrintForm::BeginPrint(const QString& printerName) {
    if (FPainter)
        EndPrint();
    FPrintError.clear();
    FQueuedJob = 0;
    FQueuedPrinter.clear();
    FQueue.clear();
    QPrinter* printer = FPrinterOverride;
    if (!printer) {
        const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
        const auto it = std::find_if(printers.cbegin(), printers.cend(),
                                     [&](const QPrinterInfo& p) { return p.printerName() == printerName; });
        if (it == printers.cend())
            return;
        FPrinter = std::make_unique<QPrinter>(*it, QPrinter::HighResolution);
        printer = FPrinter.get();
        // FQueue is set only for a printer chosen by name, so EndPrint skips the CUPS check when
        // an override is used.
        FQueue = printerName;
        FBeganAt = QDateTime::currentSecsSinceEpoch();
    }
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(printer))
        return;
    QFont font(FontName);
    font.setPointSize(std::max(1, FontSize));
    painter->setFont(font);
    painter->setPen(Qt::black);
    // The metrics are measured on the printer device, so LineHeight and the width of "X" replace
    // the defaults in printer pixels, and DrawRow spaces rows and columns with them.
    const QFontMetrics metrics(font, printer);
    LineHeight = metrics.height();
    CharWidth = metrics.horizontalAdvance(QStringLiteral("X"));
    // The painter is stored only after a successful begin, which is what Printing() reports.
    FPainter = std::move(painter);
}

bool TZPrintForm::CanPrintOn(const QString& printerName) const {
    if (FPrinterOverride)
        return true;
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    return std::any_of(printers.cbegin(), printers.cend(),
                       [&](const QPrinterInfo& p) { return p.printerName() == printerName; });
}

void TZPrintForm::NewPage() {
    if (!FPainter)
        return;
    if (auto* printer = dynamic_cast<QPrinter*>(FPainter->device()))
        printer->newPage();
}

// The painter is ended before the printer object it draws on is destroyed.
void TZPrintForm::EndPrint() {
    const bool wasPrinting = FPainter != nullptr;
    if (FPainter) {
        FPainter->end();
        FPainter.reset();
    }
    FPrinter.reset();
    if (!wasPrinting || FQueue.isEmpty())
        return;
    // The printer object reports no failure of its own: ask CUPS what became of the job.
    const zv::CupsJobOutcome job =
        zv::WaitForLatestCupsJob(FQueue, FBeganAt - 1, zv::TCupsPrintSink::DefaultWaitMs);
    const QString reason = job.message.isEmpty() ? QString() : QStringLiteral(": ") + job.message;
    switch (job.state) {
    case zv::CupsJobState::Completed:
        break;
    case zv::CupsJobState::Aborted:
    case zv::CupsJobState::Canceled:
    case zv::CupsJobState::Stopped:
        FPrintError = QStringLiteral("The print job was not printed (printer %1, job %2)%3")
                          .arg(FQueue)
                          .arg(job.jobId)
                          .arg(reason);
        break;
    default:
        // A job id of 0 means no job was found since the start.
        if (job.jobId == 0) {
            FPrintError = QStringLiteral("No print job reached the printer %1").arg(FQueue);
        } else {
            // On the queue, not printed yet: not a failure.
            FQueuedJob = job.jobId;
            FQueuedPrinter = FQueue;
        }
        break;
    }
    // The queue is cleared so the outcome is looked up only once per job.
    FQueue.clear();
}

void TZPrintForm::DrawRow(const QString& sectionName, int row, int line) {
    const TPrintSection* s = FindSection(sectionName);
    if (!s || !FPainter)
        return;
    QPainter& p = *FPainter;
    const int y = (LineHeight + LineSpacing) * (line - 1);
    for (int i = s->FirstItem; i <= s->LastItem; ++i) {
        const TPrintItem& item = Items.at(i);
        if (item.Row == row && ConditionHolds(item.RowCondition, item.Value, false))
            return;
    }
    for (int i = s->FirstItem; i <= s->LastItem; ++i) {
        const TPrintItem& item = Items.at(i);
        if (item.Row != row)
            continue;
        const QByteArray& test = item.ConditionExpr.isEmpty() ? item.Value : item.ConditionValue;
        if (ConditionHolds(item.ItemCondition, test, true))
            continue;
        const QString value = zv::cp874::decode(item.Value);
        // Values that are blank after trimming are not drawn, so a blank in the font does not
        // cover anything.
        if (zv::Trim(value).isEmpty())
            continue;
        QFont font(FontName);
        int size = FontSize;
        // With FontSize 8, double width draws at 16 points and condensed at 4. The max(1) keeps a
        // halved size of 0 from being set.
        if (item.Emphasis & TPrintItem::emDblWidth)
            size = FontSize * 2;
        else if (item.Emphasis & TPrintItem::emCondensed)
            size = FontSize / 2;
        font.setPointSize(std::max(1, size));
        font.setBold(item.Emphasis & TPrintItem::emBold);
        font.setItalic(item.Emphasis & TPrintItem::emItalic);
        font.setUnderline(item.Emphasis & TPrintItem::emUnderline);
        font.setStrikeOut(item.Emphasis & TPrintItem::emStrikeOut);
        p.setFont(font);
        const int left = item.Col * CharWidth + LeftMargin;
        // With Col 10, Length 20 and CharWidth 39, the span runs from 390 to 31*39 = 1209, plus
        // LeftMargin. With Length 0 the span is one character wide.
        const int right = (item.Col + item.Length + 1) * CharWidth + LeftMargin;
        // These two words, in any case, draw a single or double rule across the span instead of
        // text. The double rule sits at 2/5 and 3/5 of the line height.
        if (value.compare(QLatin1String("@SINGLELINE"), Qt::CaseInsensitive) == 0) {
            p.drawLine(left, y + LineHeight / 2, right, y + LineHeight / 2);
        } else if (value.compare(QLatin1String("@DBLLINE"), Qt::CaseInsensitive) == 0) {
            p.drawLine(left, y + 2 * LineHeight / 5, right, y + 2 * LineHeight / 5);
            p.drawLine(left, y + 3 * LineHeight / 5, right, y + 3 * LineHeight / 5);
        } else {
            // The box is exactly as wide as the text, so a right-aligned value ends at the span's
            // right edge. The height is at least one line.
            const int width = QFontMetrics(font, p.device()).horizontalAdvance(value) + 1;
            const int height = std::max(LineHeight, QFontMetrics(font, p.device()).height());
            if (item.RightAlign)
                p.drawText(QRect(right - width, y, width, height), Qt::AlignRight | Qt::AlignTop, value);
            else
                p.drawText(QRect(left, y, width, height), Qt::AlignLeft | Qt::AlignTop, value);
        }
    }
}

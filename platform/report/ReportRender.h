#pragma once
// The one renderer of page models: paints a page with QPainter (preview, printer, PDF) and writes
// the two export formats, PDF (fonts embedded) and plain text.

#include "platform/report/ReportLayout.h"

#include <QString>

class QPainter;

namespace zv::report {

// Paints one page on a painter whose device is the whole sheet; dotsPerMm is the device's
// resolution.
void PaintPage(QPainter& painter, const TPageModel& model, int page, double dotsPerMm);
// Paints the pages fromPage..toPage (1-based, 0 for all) on a printer-like device that starts on
// its first page; newPage is called between pages. False when a page could not be started.
template <typename Device>
bool PaintPages(QPainter& painter, Device& device, const TPageModel& model, int fromPage, int toPage);

// Writes the pages as a PDF file (written whole or not at all). Throws EReportError.
void WritePdf(const TPageModel& model, const QString& fileName, const QString& title);
// Writes the model's plain text, UTF-8. Throws EReportError.
void WriteText(const TPageModel& model, const QString& fileName);

template <typename Device>
bool PaintPages(QPainter& painter, Device& device, const TPageModel& model, int fromPage, int toPage) {
    const int count = int(model.pages.size());
    const int first = fromPage > 0 ? std::min(fromPage, count) : 1;
    const int last = toPage > 0 ? std::min(toPage, count) : count;
    const double dotsPerMm = device.resolution() / 25.4;
    for (int p = first; p <= last; ++p) {
        if (p > first && !device.newPage())
            return false;
        PaintPage(painter, model, p - 1, dotsPerMm);
    }
    return true;
}

} // namespace zv::report

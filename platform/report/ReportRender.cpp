/*
 * Paints page models with QPainter and writes them out as PDF or UTF-8 text files. PaintPage turns
 * each item's millimetre rectangle into device units with dotsPerMm and draws text, lines, boxes
 * and images in black. WritePdf sets up a 600 dpi QPdfWriter with a zero-margin layout of the
 * model's page size and hands it to PaintPages, which calls PaintPage once per page. Both writers
 * go through QSaveFile, so the target file changes only when commit succeeds.
 */
#include "platform/report/ReportRender.h"

#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace zv::report {

namespace {

// Builds the QFont of a report font: family, point size and the bold, italic and underline flags.
QFont makeFont(const TReportFont& f) {
    QFont font(f.family);
    font.setPointSizeF(f.size);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    // Same glyph positions on screen, printer and PDF.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Multiplies every coordinate by k. At 600 dpi, k is 600 / 25.4 ≈ 23.62, so a rectangle 10 mm wide
// becomes about 236 dots wide.
QRectF scaled(const QRectF& mm, double k) {
    return QRectF(mm.x() * k, mm.y() * k, mm.width() * k, mm.height() * k);
}

} // namespace

void PaintPage(QPainter& painter, const TPageModel& model, int page, double dotsPerMm) {
    // A page number outside the model paints nothing and leaves the painter untouched.
    if (page < 0 || page >= int(model.pages.size()))
        return;
    // save and restore keep the render hints, font, pen and brush set below from leaking into the
    // caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const TPageItem& item : model.pages[size_t(page)].items) {
        const QRectF r = scaled(item.rect, dotsPerMm);
        switch (item.kind) {
        case TPageItemKind::Text: {
            if (item.text.isEmpty())
                break;
            painter.setFont(makeFont(item.font));
            painter.setPen(Qt::black);
            // The item's alignment bits are combined with either word wrap or single line, so text
            // never wraps unless the item asks for it.
            int flags = int(item.align);
            flags |= item.wrap ? Qt::TextWordWrap : Qt::TextSingleLine;
            painter.drawText(r, flags, item.text);
            break;
        }
        case TPageItemKind::Line:
        case TPageItemKind::Box: {
            QPen pen(Qt::black);
            // The width is floored at 0.05 mm, so a width of 0 still draws. At 600 dpi that gives
            // 0.05 × 23.62 ≈ 1.18 dots.
            pen.setWidthF(std::max(0.05, item.lineWidth) * dotsPerMm);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            // A line runs from the rectangle's top-left to its bottom-right corner, so a
            // horizontal line is a rectangle of zero height.
            if (item.kind == TPageItemKind::Box)
                painter.drawRect(r);
            else
                painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        }
        case TPageItemKind::Image: {
            // A missing picture prints nothing, as the logo of the main form.
            QImage image(item.imageFile);
            if (image.isNull() || r.isEmpty())
                break;
            // The picture is scaled to fit inside the rectangle with its aspect ratio kept, then
            // centred. A 200×100 image in a 50×50 box becomes 50×25, moved down by 12.5.
            QSizeF size = image.size();
            size.scale(r.size(), Qt::KeepAspectRatio);
            const QRectF target(r.topLeft() +
                                    QPointF((r.width() - size.width()) / 2, (r.height() - size.height()) / 2),
                                size);
            painter.drawImage(target, image);
            break;
        }
        }
    }
    painter.restore();
}

void WritePdf(const TPageModel& model, const QString& fileName, const QString& title) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EReportError(
            QStringLiteral("Cannot write the export file %1: %2").arg(fileName, file.errorString()));
    {
        // The writer and painter live in this inner block, so the PDF is finished and the writer
        // destroyed before the file is committed.
        QPdfWriter writer(&file);
        writer.setResolution(600);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Zuvel report"));
        writer.setPageLayout(QPageLayout(model.pageSize, model.orientation, QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (!painter.begin(&writer))
            throw EReportError(QStringLiteral("Cannot write the export file %1").arg(fileName));
        // Passing 0 and 0 selects every page of the model.
        PaintPages(painter, writer, model, 0, 0);
        painter.end();
    }
    // If anything above throws, the QSaveFile is destroyed without a commit and the existing file
    // stays as it was.
    if (!file.commit())
        throw EReportError(
            QStringLiteral("Cannot write the export file %1: %2").arg(fileName, file.errorString()));
}

void WriteText(const TPageModel& model, const QString& fileName) {
    QSaveFile file(fileName);
    // The checks run left to right and stop at the first failure, so a failed open, write or
    // commit each throws with the file's error string.
    if (!file.open(QIODevice::WriteOnly) || file.write(model.plainText().toUtf8()) < 0 || !file.commit())
        throw EReportError(
            QStringLiteral("Cannot write the export file %1: %2").arg(fileName, file.errorString()));
}

} // namespace zv::report

/*
 * Builds the preview dialog: a print preview widget under a toolbar of print, export, page and
 * zoom commands. The widget asks the paint callback to draw the pages each time it renders. The
 * print and export commands only call the callbacks they are given.
 */
#include "platform/report/ReportPreview.h"

#include <QAction>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>
#include <QVBoxLayout>

namespace zv::report {

TReportPreview::TReportPreview(QPrinter& printer, std::function<void(QPrinter*)> paint,
                               std::function<void()> print, std::function<void()> exportPages,
                               QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("ReportPreview"));
    // The widget keeps the printer's address, so the printer must outlive the dialog.
    m_preview = new QPrintPreviewWidget(&printer, this);
    m_preview->setObjectName(QStringLiteral("preview"));
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [paint](QPrinter* p) { paint(p); });
    auto* bar = new QToolBar(this);
    // Each command is an action with an object name, so it can be found by name. This helper is
    // used only while the toolbar is built.
    auto add = [&](const char* name, const QString& text, const std::function<void()>& run) {
        QAction* a = bar->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, run);
        return a;
    };
    add("actPrint", QStringLiteral("Print"), print);
    add("actExport", QStringLiteral("Export"), exportPages);
    bar->addSeparator();
    add("actFirst", QStringLiteral("|<"), [this] { m_preview->setCurrentPage(1); });
    add("actPrior", QStringLiteral("<"), [this] { m_preview->setCurrentPage(m_preview->currentPage() - 1); });
    add("actNext", QStringLiteral(">"), [this] { m_preview->setCurrentPage(m_preview->currentPage() + 1); });
    add("actLast", QStringLiteral(">|"), [this] { m_preview->setCurrentPage(m_preview->pageCount()); });
    bar->addSeparator();
    add("actFitWidth", QStringLiteral("Fit width"), [this] { m_preview->fitToWidth(); });
    add("actWholePage", QStringLiteral("Whole page"), [this] { m_preview->fitInView(); });
    add("actZoomIn", QStringLiteral("+"), [this] { m_preview->zoomIn(); });
    add("actZoomOut", QStringLiteral("-"), [this] { m_preview->zoomOut(); });
    bar->addSeparator();
    add("actClose", QStringLiteral("Close"), [this] { accept(); });
    auto* layout = new QVBoxLayout(this);
    // There are no margins, so the toolbar and the preview fill the dialog.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(m_preview);
}

} // namespace zv::report

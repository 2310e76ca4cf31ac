#pragma once
// The preview window of the report engine: the pages in a print preview, with page and zoom
// commands, and print and export commands that go back to the engine (so its printer look-up,
// dialogs and job check apply there too).

#include <QDialog>
#include <functional>

class QPrinter;
class QPrintPreviewWidget;

namespace zv::report {

class TReportPreview : public QDialog {
public:
    // paint draws every page on the printer it is given; print and exportPages run from the
    // window's commands.
    TReportPreview(QPrinter& printer, std::function<void(QPrinter*)> paint, std::function<void()> print,
                   std::function<void()> exportPages, QWidget* parent = nullptr);
    QPrintPreviewWidget* previewWidget() const { return m_preview; }

private:
    QPrintPreviewWidget* m_preview = nullptr;
};

} // namespace zv::report

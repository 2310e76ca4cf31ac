/*
 * Sends every modal dialog through one replaceable hook: ExecDialog takes a copy of the current
 * hook under a mutex and calls it, or falls back to built-in Qt dialogs picked by the request
 * kind. SetDialogHook installs a new hook and returns the previous one so the caller can restore
 * it. ShowModalDialog and InputQuery wrap an existing dialog or a one-line prompt in a
 * DialogRequest so they go through the same path. QtFileFilter converts "name|patterns" pairs into
 * the filter syntax of the Qt file dialog.
 */
#include "platform/dialogs/Dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>

namespace zv {

// Parts are read in pairs, name then patterns, and a trailing name without patterns is dropped.
// Example: "PDF (*.pdf)|*.pdf|All|*.*;*.txt" becomes "PDF (*.pdf);;All (*.* *.txt)".
QString QtFileFilter(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts.at(i).trimmed();
        // A name that already shows its patterns ("PDF (*.pdf)") keeps the text before them.
        if (name.endsWith(u')')) {
            const qsizetype open = name.lastIndexOf(u'(');
            // The open > 0 test keeps a name that is only "(...)" as it stands, and the name is
            // cut only when a '*' appears inside the parentheses.
            if (open > 0 && name.indexOf(u'*', open) > 0)
                name = name.left(open).trimmed();
        }
        // Semicolon separators become the spaces Qt expects, and simplified collapses any runs of
        // whitespace.
        const QString patterns = QString(parts.at(i + 1)).replace(u';', u' ').simplified();
        out << name + QStringLiteral(" (") + patterns + u')';
    }
    return out.join(QStringLiteral(";;"));
}

namespace {

// Guards g_hook. An empty hook means the built-in dialogs below are used.
QMutex g_hookMutex;
DialogHook g_hook;

DialogAnswer RunFileDialog(const DialogRequest& r) {
    DialogAnswer answer;
    QString dir = r.initialDir;
    if (!r.fileName.isEmpty())
        dir = QDir(dir).filePath(r.fileName);
    QFileDialog dlg(r.parent, r.title, dir, QtFileFilter(r.filter));
    dlg.setAcceptMode(r.kind == DialogKind::SaveFile ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(r.kind == DialogKind::SaveFile ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!r.defaultExt.isEmpty())
        dlg.setDefaultSuffix(r.defaultExt);
    // On cancel, or when nothing is selected, the default-constructed answer is returned.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return answer;
    answer.result = mrOk;
    answer.fileName = dlg.selectedFiles().constFirst();
    return answer;
}

DialogAnswer RunPrintDialog(const DialogRequest& r) {
    DialogAnswer answer;
    QPrinter printer;
    if (!r.printerName.isEmpty())
        printer.setPrinterName(r.printerName);
    printer.setCopyCount(r.copies);
    printer.setCollateCopies(r.collate);
    QPrintDialog dlg(&printer, r.parent);
    if (!r.title.isEmpty())
        dlg.setWindowTitle(r.title);
    // The page bounds and the range are applied only when they are positive, so a zero leaves the
    // printer's own settings in place.
    if (r.maxPage > 0)
        dlg.setMinMax(r.minPage, r.maxPage);
    if (r.fromPage > 0) {
        printer.setFromTo(r.fromPage, r.toPage);
        dlg.setPrintRange(QAbstractPrintDialog::PageRange);
    }
    if (dlg.exec() != QDialog::Accepted)
        return answer;
    answer.result = mrOk;
    answer.printerName = printer.printerName();
    answer.copies = printer.copyCount();
    answer.collate = printer.collateCopies();
    answer.fromPage = printer.fromPage();
    answer.toPage = printer.toPage();
    return answer;
}

DialogAnswer RunInputQuery(const DialogRequest& r) {
    DialogAnswer answer;
    QDialog dlg(r.parent);
    dlg.setWindowTitle(r.title);
    auto* form = new QFormLayout;
    QList<QLineEdit*> edits;
    for (qsizetype i = 0; i < r.prompts.size(); ++i) {
        auto* edit = new QLineEdit(i < r.values.size() ? r.values.at(i) : QString(), &dlg);
        edits << edit;
        form->addRow(new QLabel(r.prompts.at(i), &dlg), edit);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dlg);
    layout->addLayout(form);
    layout->addWidget(buttons);
    if (dlg.exec() != QDialog::Accepted)
        return answer;
    answer.result = mrOk;
    for (QLineEdit* edit : edits)
        answer.values << edit->text();
    return answer;
}

DialogAnswer RunDefault(const DialogRequest& r) {
    switch (r.kind) {
    case DialogKind::OpenFile:
    case DialogKind::SaveFile:
        return RunFileDialog(r);
    case DialogKind::Print:
    case DialogKind::PrinterSetup:
        return RunPrintDialog(r);
    case DialogKind::InputQuery:
        return RunInputQuery(r);
    case DialogKind::Custom:
        break;
    }
    DialogAnswer answer;
    if (r.dialog) {
        const int result = r.dialog->exec();
        // Only Rejected is mapped to mrCancel. Any other exec code passes through unchanged, so
        // custom codes set with done() reach the caller.
        answer.result = result == QDialog::Rejected ? mrCancel : result;
    }
    return answer;
}

} // namespace

DialogHook SetDialogHook(DialogHook hook) {
    QMutexLocker lock(&g_hookMutex);
    // After the swap, the local parameter holds the old hook, which is returned to the caller.
    std::swap(g_hook, hook);
    return hook;
}

DialogAnswer ExecDialog(const DialogRequest& request) {
    // The hook is copied under the lock and called after the lock is released. This lets a hook
    // open nested dialogs or call SetDialogHook without deadlocking on the non-recursive mutex.
    DialogHook hook;
    {
        QMutexLocker lock(&g_hookMutex);
        hook = g_hook;
    }
    return hook ? hook(request) : RunDefault(request);
}

TModalResult ShowModalDialog(QDialog& dialog) {
    DialogRequest request;
    request.kind = DialogKind::Custom;
    request.title = dialog.windowTitle();
    request.parent = dialog.parentWidget();
    request.dialog = &dialog;
    return ExecDialog(request).result;
}

// The value is replaced only when the answer is confirmed and carries at least one value. On
// cancel it returns false and leaves value untouched.
bool InputQuery(const QString& caption, const QString& prompt, QString& value) {
    DialogRequest request;
    request.kind = DialogKind::InputQuery;
    request.title = caption;
    request.prompts = QStringList{prompt};
    request.values = QStringList{value};
    const DialogAnswer answer = ExecDialog(request);
    if (!answer.confirmed())
        return false;
    if (!answer.values.isEmpty())
        value = answer.values.constFirst();
    return true;
}

} // namespace zv

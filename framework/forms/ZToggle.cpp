/*
 * Implements the edit actions: the retype toggle works on a line edit, a rich text edit or a plain
 * text edit and ignores any other widget, while the clear and view actions ignore their target and
 * work on the application clipboard.
 */
#include "framework/forms/ZToggle.h"

#include "framework/forms/ThaiEng.h"
#include "platform/dialogs/Dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// Both clipboard actions use this test, so they are enabled together; a clipboard with no text,
// such as one holding only an image, disables both.
bool clipboardHasText() {
    return !QApplication::clipboard()->text().isEmpty();
}

} // namespace

// Only a non-empty selection enables the toggle, even though execution retypes the whole text; a
// null target or any other widget type disables it.
void TEditToggle::UpdateTarget(QWidget* target) {
    if (auto* e = qobject_cast<QLineEdit*>(target))
        setEnabled(e->selectedText().size() > 0);
    else if (auto* t = qobject_cast<QTextEdit*>(target))
        setEnabled(t->textCursor().hasSelection());
    else if (auto* pt = qobject_cast<QPlainTextEdit*>(target))
        setEnabled(pt->textCursor().hasSelection());
    else
        setEnabled(false);
}

void TEditToggle::ExecuteTarget(QWidget* target) {
    if (auto* e = qobject_cast<QLineEdit*>(target)) {
        // Selecting everything first makes insert replace the entire text instead of adding the
        // retyped copy at the cursor.
        e->selectAll();
        e->insert(ThaiEnglish->Retype(e->text()));
    } else if (auto* t = qobject_cast<QTextEdit*>(target)) {
        t->setPlainText(ThaiEnglish->Retype(t->toPlainText()));
    } else if (auto* pt = qobject_cast<QPlainTextEdit*>(target)) {
        pt->setPlainText(ThaiEnglish->Retype(pt->toPlainText()));
    }
}

void TEditClear::UpdateTarget(QWidget*) {
    setEnabled(clipboardHasText());
}

void TEditClear::ExecuteTarget(QWidget*) {
    QApplication::clipboard()->clear();
}

void TEditView::UpdateTarget(QWidget*) {
    setEnabled(clipboardHasText());
}

// The clipboard text is read when the action runs, so the box shows the contents at that moment.
void TEditView::ExecuteTarget(QWidget*) {
    zv::MessageDlg(QStringLiteral("รายการที่สำเนาไว้ (Content in clipboard) :") + QStringLiteral("\r\n") +
                       QApplication::clipboard()->text(),
                   zv::mtInformation, zv::mbOK);
}

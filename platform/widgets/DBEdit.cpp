/*
 * Keeps a line edit and one dataset field in step. The field link calls RefreshField whenever the
 * source, field name, dataset or record changes, and the textEdited signal routes the user's
 * typing through edited into the field. The m_changing flag stops RefreshField from rewriting the
 * text while edited is itself writing the field.
 */
#include "platform/widgets/DBEdit.h"

#include "platform/core/SysUtils.h"
#include "platform/dataset/DataSource.h"

using namespace zv;

TDBEdit::TDBEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textEdited, this, &TDBEdit::edited);
}

TDBEdit::~TDBEdit() {
    // Unbinding here runs RefreshField once more, with no source, so the edit is left empty and
    // the link is detached while the widget is still whole.
    SetDataSource(nullptr);
}

void TDBEdit::SetDataSource(TDataSource* source) {
    m_link.SetDataSource(source);
}

void TDBEdit::SetDataField(const QString& field) {
    m_link.SetFieldName(field);
}

void TDBEdit::RefreshField() {
    if (m_changing)
        return;
    TField* f = Field();
    const TClientDataSet* ds = f ? f->DataSet() : nullptr;
    // In edit or insert state the raw field text is shown, while browsing the display text is
    // shown, and an empty browsing dataset shows nothing; a closed dataset gives a null Field(),
    // so ds is null and the text is empty.
    const bool editing = ds && (ds->State() == dsEdit || ds->State() == dsInsert);
    const bool record = ds && (editing || !ds->IsEmpty());
    const QString text = record ? (editing ? f->Text() : f->DisplayText()) : QString();
    // Setting the text only when it differs leaves the cursor and selection alone on a refresh
    // that changes nothing.
    if (text != QLineEdit::text()) {
        setText(text);
        setCursorPosition(0);
    }
    setReadOnly(!m_link.CanModify());
}

void TDBEdit::edited(const QString& typed) {
    if (m_changing)
        return;
    TField* f = Field();
    QString text = typed;
    // The typed text is replaced by its upper-case form with the cursor kept where it was, and
    // that upper-case text is what the field receives.
    if (UpperCaseInput && UpperCase(typed) != typed) {
        text = UpperCase(typed);
        const int pos = cursorPosition();
        m_changing = true;
        setText(text);
        setCursorPosition(pos);
        m_changing = false;
    }
    // A browsing dataset goes into edit state first.
    if (!m_link.CanModify() || !m_link.StartEdit()) {
        // A refused change puts the field's value back into the edit and reapplies the read-only
        // state.
        RefreshField();
        return;
    }
    // When CanModify is true, Field() is not null, so f can be used here.
    m_changing = true;
    f->SetAsString(text);
    m_changing = false;
}

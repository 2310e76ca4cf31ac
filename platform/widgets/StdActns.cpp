/*
 * Implements the action list, the focused-edit actions and the dataset actions. Action lists store
 * the category and image position as dynamic properties on each QAction, so ActionCategory and
 * ActionImageIndex can read them back from the action alone. Edit actions follow QApplication
 * focus changes, reconnect to the newly focused edit's signals and recompute their enabled state
 * through the virtual UpdateTarget. Triggering an edit action finds the focused edit again and
 * passes it to ExecuteTarget. Dataset actions resolve their dataset through the data source on
 * each update and each run.
 */
#include "platform/widgets/StdActns.h"

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// These are the dynamic property keys written by AddAction and read by ActionCategory and
// ActionImageIndex.
const char* const kCategory = "Category";
const char* const kImageIndex = "ImageIndex";

// The line edit behind an editable combo box, else the widget itself.
QWidget* editOf(QWidget* w) {
    // A non-editable combo box has no line edit, so lineEdit() returns nullptr and the caller gets
    // no target.
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->lineEdit();
    return w;
}

bool isEdit(QWidget* w) {
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w);
}

bool hasSelection(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->hasSelectedText();
    if (auto* e = qobject_cast<QTextEdit*>(w))
        return e->textCursor().hasSelection();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        return e->textCursor().hasSelection();
    return false;
}

bool isReadOnly(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->isReadOnly();
    if (auto* e = qobject_cast<QTextEdit*>(w))
        return e->isReadOnly();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        return e->isReadOnly();
    // Any widget other than the three edit types counts as read-only, so cut, paste, delete and
    // undo stay disabled for it.
    return true;
}

bool hasText(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return !e->text().isEmpty();
    if (auto* e = qobject_cast<QTextEdit*>(w))
        return !e->document()->isEmpty();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        return !e->document()->isEmpty();
    return false;
}

// Calls fn with the widget cast to its concrete edit type; the generic lambda is instantiated once
// per type, and nothing happens for other widgets.
template <typename Fn> void onEdit(QWidget* w, Fn&& fn) {
    if (auto* e = qobject_cast<QLineEdit*>(w))
        fn(e);
    else if (auto* t = qobject_cast<QTextEdit*>(w))
        fn(t);
    else if (auto* pt = qobject_cast<QPlainTextEdit*>(w))
        fn(pt);
}

} // namespace

// ---- TActionList

TActionList::TActionList(QObject* owner) : QObject(owner) {}

TActionList::~TActionList() = default;

void TActionList::SetImages(TImageSource* images) {
    m_images = images;
    // Every held action's icon is set again, and it is cleared when there are no images or the
    // action has no position.
    for (QAction* a : m_actions) {
        const int index = ActionImageIndex(a);
        a->setIcon(m_images && index >= 0 ? m_images->GetIcon(index) : QIcon());
    }
}

void TActionList::AddAction(QAction* action, const QString& category, int imageIndex) {
    // Making the list the parent ties the action's lifetime to the list through QObject ownership.
    action->setParent(this);
    action->setProperty(kCategory, category);
    action->setProperty(kImageIndex, imageIndex);
    // An action added before SetImages gets its icon later, when SetImages loops over the list.
    if (m_images && imageIndex >= 0)
        action->setIcon(m_images->GetIcon(imageIndex));
    m_actions.append(action);
}

QAction* TActionList::FindAction(const QString& name) const {
    // The search is linear and returns the first match, so with duplicate names the action added
    // earliest wins.
    for (QAction* a : m_actions)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

void AddActions(TActionList& list, std::initializer_list<TActionDef> defs) {
    for (const TActionDef& d : defs) {
        // The name is read as Latin-1 and the other texts as UTF-16, matching the field types of
        // TActionDef.
        d.action->setObjectName(QString::fromLatin1(d.name));
        d.action->setText(QString::fromUtf16(d.caption));
        const QString hint = QString::fromUtf16(d.hint);
        d.action->setToolTip(hint);
        d.action->setStatusTip(hint);
        d.action->setShortcut(d.shortcut);
        list.AddAction(d.action, QString::fromUtf16(d.category), d.image);
    }
}

QString ActionCategory(const QAction* action) {
    return action ? action->property(kCategory).toString() : QString();
}

int ActionImageIndex(const QAction* action) {
    // With no action, or an action that never went through AddAction, the result is -1, the same
    // value that means "no image".
    const QVariant v = action ? action->property(kImageIndex) : QVariant();
    return v.isValid() ? v.toInt() : -1;
}

// ---- TEditAction

TEditAction::TEditAction(QObject* parent) : QAction(parent) {
    connect(this, &QAction::triggered, this, [this] { ExecuteAction(); });
    // Focus and clipboard are tracked only under a QApplication; otherwise the enabled state is
    // set just once, at construction.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        connect(app, &QApplication::focusChanged, this, [this] { WatchFocusedEdit(); });
        connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { UpdateAction(); });
    }
    WatchFocusedEdit();
}

TEditAction::~TEditAction() = default;

void TEditAction::WatchFocusedEdit() {
    // Dropping the old connections first stops a previously focused edit from updating the action
    // after the focus has moved.
    for (const QMetaObject::Connection& c : std::as_const(m_watch))
        disconnect(c);
    m_watch.clear();
    QWidget* target = FocusedEdit();
    auto update = [this] {
        UpdateAction();
    };
    // A QLineEdit is followed through text and selection only, while the text edits also report
    // undo availability.
    if (auto* e = qobject_cast<QLineEdit*>(target)) {
        m_watch << connect(e, &QLineEdit::textChanged, this, update)
                << connect(e, &QLineEdit::selectionChanged, this, update);
    } else if (auto* t = qobject_cast<QTextEdit*>(target)) {
        m_watch << connect(t, &QTextEdit::textChanged, this, update)
                << connect(t, &QTextEdit::selectionChanged, this, update)
                << connect(t, &QTextEdit::undoAvailable, this, update);
    } else if (auto* pt = qobject_cast<QPlainTextEdit*>(target)) {
        m_watch << connect(pt, &QPlainTextEdit::textChanged, this, update)
                << connect(pt, &QPlainTextEdit::selectionChanged, this, update)
                << connect(pt, &QPlainTextEdit::undoAvailable, this, update);
    }
    UpdateAction();
}

QWidget* TEditAction::FocusedEdit() {
    // Focus on an editable combo box yields its QLineEdit; focus on a non-editable one yields
    // nullptr.
    QWidget* w = editOf(QApplication::focusWidget());
    return w && isEdit(w) ? w : nullptr;
}

bool TEditAction::HandlesTarget(QWidget* target) const {
    return target && isEdit(target);
}

void TEditAction::UpdateTarget(QWidget* target) {
    setEnabled(HandlesTarget(target));
}

// The base action does nothing when run.
void TEditAction::ExecuteTarget(QWidget*) {}

void TEditAction::UpdateAction() {
    QWidget* target = FocusedEdit();
    // The action is disabled when no edit has focus or the subclass rejects the focused one.
    if (target && HandlesTarget(target))
        UpdateTarget(target);
    else
        setEnabled(false);
}

bool TEditAction::ExecuteAction() {
    // The target is looked up at trigger time rather than taken from the last update, and the
    // enabled state is not consulted.
    QWidget* target = FocusedEdit();
    if (!target || !HandlesTarget(target))
        return false;
    ExecuteTarget(target);
    return true;
}

void TEditCopy::UpdateTarget(QWidget* target) {
    setEnabled(hasSelection(target));
}

void TEditCopy::ExecuteTarget(QWidget* target) {
    onEdit(target, [](auto* e) { e->copy(); });
}

void TEditCut::UpdateTarget(QWidget* target) {
    setEnabled(hasSelection(target) && !isReadOnly(target));
}

void TEditCut::ExecuteTarget(QWidget* target) {
    // The read-only test is repeated here because ExecuteAction does not check whether the action
    // is enabled.
    if (!isReadOnly(target))
        onEdit(target, [](auto* e) { e->cut(); });
}

void TEditPaste::UpdateTarget(QWidget* target) {
    // Only clipboard text counts, so clipboard content with no text leaves Paste disabled.
    setEnabled(!isReadOnly(target) && !QApplication::clipboard()->text().isEmpty());
}

void TEditPaste::ExecuteTarget(QWidget* target) {
    if (!isReadOnly(target))
        onEdit(target, [](auto* e) { e->paste(); });
}

void TEditDelete::UpdateTarget(QWidget* target) {
    setEnabled(hasSelection(target) && !isReadOnly(target));
}

void TEditDelete::ExecuteTarget(QWidget* target) {
    if (isReadOnly(target))
        return;
    // QLineEdit::del removes the selection, or the character after the cursor when nothing is
    // selected.
    if (auto* e = qobject_cast<QLineEdit*>(target))
        e->del();
    else if (auto* t = qobject_cast<QTextEdit*>(target))
        t->textCursor().removeSelectedText();
    else if (auto* pt = qobject_cast<QPlainTextEdit*>(target))
        pt->textCursor().removeSelectedText();
}

void TEditSelectAll::UpdateTarget(QWidget* target) {
    setEnabled(hasText(target));
}

void TEditSelectAll::ExecuteTarget(QWidget* target) {
    onEdit(target, [](auto* e) { e->selectAll(); });
}

void TEditUndo::UpdateTarget(QWidget* target) {
    // QLineEdit keeps its own undo stack, while the text edits keep theirs in the document, so
    // each type is queried separately.
    if (auto* e = qobject_cast<QLineEdit*>(target))
        setEnabled(e->isUndoAvailable() && !e->isReadOnly());
    else if (auto* t = qobject_cast<QTextEdit*>(target))
        setEnabled(t->document()->isUndoAvailable() && !t->isReadOnly());
    else if (auto* pt = qobject_cast<QPlainTextEdit*>(target))
        setEnabled(pt->document()->isUndoAvailable() && !pt->isReadOnly());
    else
        setEnabled(false);
}

void TEditUndo::ExecuteTarget(QWidget* target) {
    if (!isReadOnly(target))
        onEdit(target, [](auto* e) { e->undo(); });
}

// ---- TDataSetAction

TDataSetAction::TDataSetAction(QObject* parent) : QAction(parent) {
    connect(this, &QAction::triggered, this, [this] { ExecuteAction(); });
}

TDataSetAction::~TDataSetAction() = default;

void TDataSetAction::SetDataSource(zv::TDataSource* source) {
    // The enabled state changes only here and on explicit UpdateAction calls; this class does not
    // follow the dataset's later changes.
    m_dataSource = source;
    UpdateAction();
}

zv::TClientDataSet* TDataSetAction::DataSet() const {
    return m_dataSource ? m_dataSource->DataSet() : nullptr;
}

void TDataSetAction::UpdateTarget(zv::TClientDataSet* dataSet) {
    // The base class enables the action for any open dataset.
    setEnabled(dataSet && dataSet->Active());
}

bool TDataSetAction::ExecuteAction() {
    zv::TClientDataSet* ds = DataSet();
    // Only a missing dataset stops execution; whether the dataset is active or can be modified is
    // not checked again here.
    if (!ds)
        return false;
    ExecuteTarget(*ds);
    return true;
}

void TDataSetDelete::UpdateTarget(zv::TClientDataSet* dataSet) {
    // Bof and Eof together mean there is no current record, so Delete stays disabled on an empty
    // dataset.
    setEnabled(dataSet && dataSet->Active() && dataSet->CanModify() && !(dataSet->Bof() && dataSet->Eof()));
}

void TDataSetDelete::ExecuteTarget(zv::TClientDataSet& dataSet) {
    dataSet.Delete();
}

void TDataSetEdit::UpdateTarget(zv::TClientDataSet* dataSet) {
    // In edit state Edit is disabled, but in insert state it stays enabled.
    setEnabled(dataSet && dataSet->Active() && dataSet->CanModify() && dataSet->State() != zv::dsEdit);
}

void TDataSetEdit::ExecuteTarget(zv::TClientDataSet& dataSet) {
    dataSet.Edit();
}

void TDataSetInsert::UpdateTarget(zv::TClientDataSet* dataSet) {
    // In insert state Insert is disabled, but in edit state it stays enabled.
    setEnabled(dataSet && dataSet->Active() && dataSet->CanModify() && dataSet->State() != zv::dsInsert);
}

void TDataSetInsert::ExecuteTarget(zv::TClientDataSet& dataSet) {
    dataSet.Insert();
}

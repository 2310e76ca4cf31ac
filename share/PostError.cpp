/*
 * Builds the update-error dialog's content and shows it. TPostErrorModel turns the new, current,
 * conflicting and original values of each data field into texts once. From those texts, the chosen
 * action and two filters it derives the column titles and rows. Grid edits are held in the entries
 * until ApplyEdits writes them to the fields. TPostErrorForm refills a table from the model
 * whenever the action or a filter changes, and passes edits of the modified column back by grid
 * row. DoHandlePostError and HandleReconcileError run the form modally and apply edits only when
 * OK confirms Retry or Correct.
 */
#include "share/PostError.h"

#include "ui_PostError.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QHeaderView>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>

using namespace zv;

namespace {

// This text marks unassigned values, and the filters and originalText test for it, so a field
// counts as unchanged or conflict-free by this exact text.
const QString kUnchanged = QStringLiteral("<Unchanged>");

const QStringList& postActionNames() {
    // The position of each name is the action: m_actionIndex is cast straight to TDataAction or
    // TReconcileAction, so the order has to follow those enums.
    static const QStringList names{QStringLiteral("Fail"), QStringLiteral("Abort"), QStringLiteral("Retry")};
    return names;
}

const QStringList& reconcileActionNames() {
    static const QStringList names{QStringLiteral("Skip"),   QStringLiteral("Abort"),
                                   QStringLiteral("Merge"),  QStringLiteral("Correct"),
                                   QStringLiteral("Cancel"), QStringLiteral("Refresh")};
    return names;
}

bool isBinaryType(TFieldType type) {
    switch (type) {
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftCursor:
        return true;
    default:
        return false;
    }
}

} // namespace

// ---- TPostErrorModel

TPostErrorModel::TPostErrorModel(TClientDataSet& dataSet, const QString& errorMessage, TDataAction /*action*/)
    : m_mode(TMode::PostError), m_dataSetName(dataSet.Name), m_error(errorMessage) {
    // A failed post always starts on Fail.
    m_actionIndex = 0;
    build(dataSet);
}

// A refused change starts on the action passed in, used as an index into the reconcile names.
TPostErrorModel::TPostErrorModel(TClientDataSet& dataSet, const QString& errorMessage, TUpdateKind updateKind,
                                 TReconcileAction action)
    : m_mode(TMode::Reconcile), m_dataSetName(dataSet.Name), m_error(errorMessage), m_updateKind(updateKind),
      m_actionIndex(static_cast<int>(action)) {
    build(dataSet);
}

// The unassigned check comes first, so an untouched binary field still reads <Unchanged>; assigned
// binary, ADT and array values get a placeholder instead of their contents.
QString TPostErrorModel::ValueText(TFieldType type, const TVariant& value) {
    if (value.isUnassigned())
        return kUnchanged;
    if (isBinaryType(type))
        return QStringLiteral("(Binary)");
    if (type == ftADT)
        return QStringLiteral("(ADT)");
    if (type == ftArray)
        return QStringLiteral("(Array)");
    return value.toString();
}

void TPostErrorModel::build(TClientDataSet& dataSet) {
    for (const auto& f : dataSet.Fields()) {
        // Only fields of kind fkData become entries, and each entry keeps a raw pointer to its
        // field, so the model must not outlive the dataset's fields.
        if (f->FieldKind() != fkData)
            continue;
        TPostErrorEntry e;
        e.Field = f.get();
        const TFieldType type = f->DataType();
        e.NewValue = ValueText(type, f->NewValue());
        e.Value = ValueText(type, f->Value());
        const TVariant cur = f->CurValue();
        e.CurValue = ValueText(type, cur);
        e.OldValue = ValueText(type, f->OldValue());
        // One field with an assigned current value is enough to add the conflict column and to
        // start with the conflicts-only filter on.
        if (!cur.isUnassigned())
            m_hasConflicts = true;
        m_entries.push_back(e);
    }
    m_conflictsOnly = m_hasConflicts;
}

QString TPostErrorModel::Caption() const {
    return QStringLiteral("Update Error - ") + m_dataSetName;
}

QString TPostErrorModel::UpdateTypeText() const {
    switch (m_updateKind) {
    case ukInsert:
        return QStringLiteral("Inserted");
    case ukDelete:
        return QStringLiteral("Deleted");
    case ukModify:
        break;
    }
    return QStringLiteral("Modified");
}

QStringList TPostErrorModel::ActionNames() const {
    return m_mode == TMode::PostError ? postActionNames() : reconcileActionNames();
}

void TPostErrorModel::SetActionIndex(int index) {
    // Indexes outside the current mode's action list are ignored, which keeps the previous action.
    if (index >= 0 && index < ActionNames().size())
        m_actionIndex = index;
}

TDataAction TPostErrorModel::DataAction() const {
    // Each mode answers the other mode's question with abort.
    return m_mode == TMode::PostError ? static_cast<TDataAction>(m_actionIndex) : daAbort;
}

TReconcileAction TPostErrorModel::ReconcileAction() const {
    return m_mode == TMode::Reconcile ? static_cast<TReconcileAction>(m_actionIndex) : raAbort;
}

bool TPostErrorModel::HasModifiedColumn() const {
    // Only a refused delete lacks the modified column; for example, a reconcile delete without
    // conflicts shows just Field Name and Original Value.
    return m_mode == TMode::PostError || m_updateKind != ukDelete;
}

QStringList TPostErrorModel::ColumnTitles() const {
    QStringList titles{QStringLiteral("Field Name")};
    if (HasModifiedColumn())
        titles << UpdateTypeText() + QStringLiteral(" Value");
    if (m_hasConflicts)
        titles << QStringLiteral("Conflicting Value");
    titles << QStringLiteral("Original Value");
    return titles;
}

bool TPostErrorModel::CanEdit() const {
    // Editing is open only while Retry (post) or Correct (reconcile) is the chosen action.
    return m_mode == TMode::PostError ? DataAction() == daRetry : ReconcileAction() == raCorrect;
}

std::vector<int> TPostErrorModel::visibleEntries() const {
    std::vector<int> shown;
    for (int i = 0; i < static_cast<int>(m_entries.size()); ++i) {
        const TPostErrorEntry& e = m_entries[static_cast<std::size_t>(i)];
        // Both filters can apply at once, and an entry is then shown only when it is both
        // conflicting and changed.
        if (m_conflictsOnly && e.CurValue == kUnchanged)
            continue;
        if (m_changedOnly && e.NewValue == kUnchanged)
            continue;
        shown.push_back(i);
    }
    return shown;
}

QString TPostErrorModel::modifiedText(const TPostErrorEntry& e) const {
    // For a failed post, the modified column reads <Unchanged> unless Retry is chosen. Edits show
    // only while they can be made; otherwise the field's new value is shown.
    if (m_mode == TMode::PostError && !CanEdit())
        return kUnchanged;
    if (CanEdit() && e.Edited)
        return e.EditValue;
    return e.NewValue;
}

QString TPostErrorModel::originalText(const TPostErrorEntry& e) const {
    if (m_mode == TMode::Reconcile)
        return e.OldValue;
    // With Fail chosen, a conflicting value replaces the field's value in the original column; a
    // refused change always shows the value from before the change.
    if (DataAction() == daFail && e.CurValue != kUnchanged)
        return e.CurValue;
    return e.Value;
}

QList<QStringList> TPostErrorModel::Rows() const {
    QList<QStringList> rows;
    for (int index : visibleEntries()) {
        const TPostErrorEntry& e = m_entries[static_cast<std::size_t>(index)];
        QStringList row{e.Field->FieldName()};
        if (HasModifiedColumn())
            row << modifiedText(e);
        // The cell order matches ColumnTitles, so the modified value sits at index 1 whenever that
        // column exists.
        if (m_hasConflicts)
            row << e.CurValue;
        row << originalText(e);
        rows << row;
    }
    if (rows.isEmpty())
        rows << QStringList{QStringLiteral("<No Records>")};
    return rows;
}

int TPostErrorModel::EntryOfRow(int row) const {
    // Grid rows index the filtered list, so the mapping is recomputed under the current filters on
    // each call.
    const std::vector<int> shown = visibleEntries();
    if (row < 0 || row >= static_cast<int>(shown.size()))
        return -1;
    return shown[static_cast<std::size_t>(row)];
}

void TPostErrorModel::SetEditValue(int row, const QString& text) {
    const int index = EntryOfRow(row);
    if (index < 0 || !CanEdit())
        return;
    TPostErrorEntry& e = m_entries[static_cast<std::size_t>(index)];
    // ApplyEdits writes every entry marked Edited, including ones later hidden by a filter or made
    // before the action changed.
    e.EditValue = text;
    e.Edited = true;
}

void TPostErrorModel::ApplyEdits() {
    for (const TPostErrorEntry& e : m_entries) {
        if (!e.Edited)
            continue;
        // A retried post sets the field's value as a string; a refused change gets the text as its
        // new value, wrapped in a variant.
        if (m_mode == TMode::PostError)
            e.Field->SetAsString(e.EditValue);
        else
            e.Field->SetNewValue(TVariant(e.EditValue));
    }
}

// ---- TPostErrorForm

TPostErrorForm::TPostErrorForm(TClientDataSet& dataSet, EDatabaseError& error, TDataAction action,
                               QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TPostErrorForm>()),
      m_model(std::make_unique<TPostErrorModel>(dataSet, error.Message(), action)) {
    setUp();
}

TPostErrorForm::TPostErrorForm(TClientDataSet& dataSet, EReconcileError& error, TUpdateKind updateKind,
                               TReconcileAction action, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TPostErrorForm>()),
      m_model(std::make_unique<TPostErrorModel>(dataSet, error.Message(), updateKind, action)) {
    setUp();
}

TPostErrorForm::~TPostErrorForm() = default;

void TPostErrorForm::setUp() {
    // setupUi must run before any ui member is touched below.
    ui->setupUi(this);
    setObjectName(QStringLiteral("PostErrorForm"));
    setWindowTitle(m_model->Caption());
    ui->imgIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    ui->lbUpdateTypeText->setText(m_model->UpdateTypeText());
    ui->meErrorMsg->setPlainText(m_model->ErrorMessage());

    ui->cbConflictsOnly->setEnabled(m_model->HasConflictColumn());
    ui->cbConflictsOnly->setChecked(m_model->HasConflictColumn());
    // The checkbox is set before its toggled signal is connected, so the model's filter is set
    // directly to match it.
    m_model->SetConflictsOnly(m_model->HasConflictColumn());
    ui->cbChangedOnly->setEnabled(m_model->HasModifiedColumn());

    m_actions = new QButtonGroup(this);
    const QStringList names = m_model->ActionNames();
    for (int i = 0; i < names.size(); ++i) {
        auto* button = new QRadioButton(names.at(i), ui->rgAction);
        button->setObjectName(QStringLiteral("rb") + names.at(i));
        ui->rgActionLayout->addWidget(button);
        // Button ids are indexes into ActionNames, and idClicked hands them to SetActionIndex.
        m_actions->addButton(button, i);
    }
    ui->rgActionLayout->addStretch();
    if (QAbstractButton* current = m_actions->button(m_model->ActionIndex()))
        current->setChecked(true);

    QHeaderView* rows = ui->sgUpdateData->verticalHeader();
    rows->setMinimumSectionSize(0);
    // Rows are sized to the font's full height, from ascenders to descenders, plus 7 pixels of
    // padding.
    rows->setDefaultSectionSize(
        ui->sgUpdateData->fontMetrics().boundingRect(QStringLiteral("SWgjp")).height() + 7);

    connect(m_actions, &QButtonGroup::idClicked, this, &TPostErrorForm::actionChosen);
    connect(ui->cbConflictsOnly, &QCheckBox::toggled, this, [this](bool on) {
        m_model->SetConflictsOnly(on);
        UpdateGrid();
    });
    connect(ui->cbChangedOnly, &QCheckBox::toggled, this, [this](bool on) {
        m_model->SetChangedOnly(on);
        UpdateGrid();
    });
    connect(ui->sgUpdateData, &QTableWidget::itemChanged, this, &TPostErrorForm::cellEdited);
    connect(ui->bbOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->bbCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TPostErrorForm::actionChosen(int index) {
    m_model->SetActionIndex(index);
    UpdateGrid();
}

void TPostErrorForm::cellEdited(QTableWidgetItem* item) {
    // Ignores the itemChanged signals that setItem raises while UpdateGrid fills the table, and
    // ignores edits outside the modified column.
    if (m_filling || !item || item->column() != m_model->ModifiedColumn())
        return;
    m_model->SetEditValue(item->row(), item->text());
}

void TPostErrorForm::UpdateGrid() {
    // Nothing is filled before the form is shown; showEvent makes the first fill.
    if (!isVisible())
        return;
    m_filling = true;
    QTableWidget* grid = ui->sgUpdateData;
    const QStringList titles = m_model->ColumnTitles();
    const QList<QStringList> rows = m_model->Rows();
    // clear() drops all items and headers, so the grid is rebuilt from scratch on every action or
    // filter change.
    grid->clear();
    grid->setColumnCount(static_cast<int>(titles.size()));
    grid->setHorizontalHeaderLabels(titles);
    grid->setRowCount(static_cast<int>(rows.size()));
    const bool editable = m_model->CanEdit();
    for (int r = 0; r < rows.size(); ++r) {
        const bool entryRow = m_model->EntryOfRow(r) >= 0;
        for (int c = 0; c < titles.size(); ++c) {
            auto* item = new QTableWidgetItem(c < rows.at(r).size() ? rows.at(r).at(c) : QString());
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (editable && entryRow && c == m_model->ModifiedColumn())
                flags |= Qt::ItemIsEditable;
            item->setFlags(flags);
            grid->setItem(r, c, item);
        }
    }
    sizeColumns();
    m_filling = false;
}

void TPostErrorForm::sizeColumns() {
    QTableWidget* grid = ui->sgUpdateData;
    const int columns = grid->columnCount();
    if (columns < 2)
        return;
    grid->resizeColumnToContents(0);
    // Column 0 fits its contents and the other columns split the remaining viewport width; for
    // example, with width 600 and a first column of 120, three value columns get 160 each and are
    // set to 159.
    const int share = (grid->viewport()->width() - grid->columnWidth(0)) / (columns - 1);
    for (int c = 1; c < columns; ++c)
        grid->setColumnWidth(c, std::max(share - 1, 0));
}

void TPostErrorForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    UpdateGrid();
}

void TPostErrorForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (isVisible())
        sizeColumns();
}

// ---- entry points

TDataAction DoHandlePostError(TClientDataSet& DataSet, EDatabaseError& E, TDataAction Action) {
    TPostErrorForm form(DataSet, E, Action);
    // Any close other than OK aborts without writing back edits, and the form and its model are
    // destroyed on return.
    if (ShowModalDialog(form) != mrOk)
        return daAbort;
    const TDataAction chosen = form.Model().DataAction();
    if (chosen == daRetry)
        form.Model().ApplyEdits();
    return chosen;
}

TReconcileAction HandleReconcileError(TClientDataSet& DataSet, EReconcileError& E, TUpdateKind UpdateKind,
                                      TReconcileAction Action) {
    TPostErrorForm form(DataSet, E, UpdateKind, Action);
    if (ShowModalDialog(form) != mrOk)
        return raAbort;
    const TReconcileAction chosen = form.Model().ReconcileAction();
    if (chosen == raCorrect)
        form.Model().ApplyEdits();
    return chosen;
}

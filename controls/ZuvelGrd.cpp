/*
 * Implements a data-aware table view whose item model wraps a client dataset, together with the
 * delegate that paints its cells and steers its keys. The view's current cell and the dataset's
 * current record follow each other in both directions, and m_following stops a move from echoing
 * back; m_column remembers the column across row moves. Fields listed in ZuvelCheckFieldList never
 * get an editor and are toggled by clicking. Enter posts an edit, or at the end column of an
 * inserted row posts it and appends the next.
 */
#include "controls/ZuvelGrd.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <algorithm>

TGridCellColors ZuvelCellColors(const TGridDrawState& state, int recNo, bool readOnlyColumn) {
    // Colour values of the platform are $BBGGRR.
    if (state.Selected || state.Focused)
        return {QColor(0x00, 0x00, 0xFF), QColor(0xFF, 0xFF, 0xFF)};
    if (readOnlyColumn)
        return {QColor(0xFF, 0xF2, 0xE1), QColor(0, 0, 0)};
    if (recNo % 2 != 0)
        return {QColor(0xCE, 0xFF, 0xFF), QColor(0, 0, 0)};
    return {QColor(0xFF, 0xFF, 0xFF), QColor(0, 0, 0)};
}

QRect ZuvelCheckBoxRect(const QRect& cell) {
    // For a 100×24 cell at the origin, inner is 96×20 at (2,2) and side is 20; left is 2 + (96 −
    // 20) / 2 = 40, giving a 20×20 square at (40,2).
    const QRect inner = cell.adjusted(2, 2, -2, -2);
    const int side = inner.height();
    return {inner.left() + (inner.width() - side) / 2, inner.top(), side, side};
}

Qt::CheckState ZuvelCheckState(const QString& text) {
    // The comparison is exact and case-sensitive, so "y" or "Yes" shows a greyed box.
    if (text == u"Y")
        return Qt::Checked;
    if (text == u"N")
        return Qt::Unchecked;
    return Qt::PartiallyChecked;
}

QString ZuvelToggledCheckText(const QString& text) {
    return text == u"N" ? QStringLiteral("Y") : QStringLiteral("N");
}

// Paints the grid's cells, keeps the editor off check fields and passes Enter typed into an
// editor to the grid after the edit is committed.
class TZuvelGridDelegate : public QStyledItemDelegate {
public:
    explicit TZuvelGridDelegate(TZuvelDBGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        const bool focused = option.state.testFlag(QStyle::State_HasFocus);
        // With the own colours off, the default painting runs first; paintCell runs in either
        // case, so the hook and the check boxes still draw.
        if (!m_grid->ZuvelDrawColumnCell)
            QStyledItemDelegate::paint(painter, option, index);
        m_grid->paintCell(painter, option.rect, index, selected, focused);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // Check fields get no editor, so double-clicking or typing there cannot enter free text;
        // clicking toggles them instead.
        if (!m_grid->CanEditShow(index.column()))
            return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Enter in an editor is consumed here, so the view never moves on its own; NoHint
            // keeps the current cell in place before HandleEnter posts or appends.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                auto* editor = qobject_cast<QWidget*>(object);
                // The edit reaches the record before anything Enter starts.
                Q_EMIT commitData(editor);
                Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
                m_grid->HandleEnter();
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TZuvelDBGrid* m_grid;
};

TZuvelDBGrid::TZuvelDBGrid(QWidget* parent)
    : QTableView(parent), m_model(std::make_unique<zv::TDataSetModel>()) {
    setModel(m_model.get());
    setItemDelegate(new TZuvelGridDelegate(this));
    // Editing, titles, indicator, column resize, lines, tabs and multi-select; cells, not rows.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setTabKeyNavigation(true);
    setShowGrid(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setVisible(true);
    // When the dataset's current record moves, the view's current cell follows.
    connect(m_model.get(), &zv::TDataSetModel::currentRowChanged, this,
            [this](int row) { followDataSet(row); });
    // A click on a valid cell is passed on to CheckFieldClick, which ignores columns that are not
    // check fields.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            CheckFieldClick(index.column());
    });
}

// m_model is destroyed before the QTableView base, so the view is pointed away from it first.
TZuvelDBGrid::~TZuvelDBGrid() {
    // The model goes before the delegate's view.
    setModel(nullptr);
}

void TZuvelDBGrid::SetDataSource(zv::TDataSource* source) {
    m_dataSource = source;
    m_model->SetDataSet(source ? source->DataSet() : nullptr);
    // Brings the view's current cell to the dataset's current row at once; a row below 0 leaves
    // the view as it is.
    followDataSet(m_model->CurrentRow());
}

zv::TClientDataSet* TZuvelDBGrid::DataSet() const {
    return m_dataSource ? m_dataSource->DataSet() : nullptr;
}

bool TZuvelDBGrid::IsCheckField(const QString& fieldName) const {
    // For the list "Active;Paid" and the name "paid", the text "ACTIVE;PAID;" contains "PAID;", so
    // the field is a check field.
    return QString(ZuvelCheckFieldList.toUpper() + u';').contains(QString(fieldName.toUpper() + u';'));
}

int TZuvelDBGrid::SelectedIndex() const {
    const int count = m_model->columnCount();
    if (count == 0)
        return -1;
    // m_column can outlive a change of dataset: with 5 columns a stored 7 reads as 4, and with no
    // columns the result is -1.
    return std::clamp(m_column, 0, count - 1);
}

void TZuvelDBGrid::SetSelectedIndex(int column) {
    if (column < 0 || column >= m_model->columnCount())
        return;
    m_column = column;
    // A record being inserted has no row of its own yet: only the column moves.
    const int row = m_model->CurrentRow();
    if (row >= 0) {
        // m_following stops currentChanged from writing the row back into the model; NoUpdate
        // leaves the selection marks as they are.
        m_following = true;
        selectionModel()->setCurrentIndex(m_model->index(row, column), QItemSelectionModel::NoUpdate);
        m_following = false;
    }
}

zv::TField* TZuvelDBGrid::SelectedField() const {
    return m_model->FieldAt(SelectedIndex());
}

bool TZuvelDBGrid::CanEditShow(int column) const {
    zv::TField* f = m_model->FieldAt(column);
    return !(f && IsCheckField(f->FieldName()));
}

void TZuvelDBGrid::CheckFieldClick(int column) {
    zv::TClientDataSet* ds = DataSet();
    zv::TField* f = m_model->FieldAt(column);
    // Nothing changes unless the grid, the dataset and the field all allow edits and the column is
    // listed as a check field.
    if (!ds || !f || ReadOnly || editTriggers() == QAbstractItemView::NoEditTriggers ||
        !IsCheckField(f->FieldName()) || !ds->Active() || !ds->CanModify() || !f->CanModify())
        return;
    // A browsing record is put into edit first; in any other state the field is changed as it
    // stands.
    if (ds->State() == zv::dsBrowse)
        ds->Edit();
    f->SetText(ZuvelToggledCheckText(f->Text()));
    // The current cell then moves to a neighbouring column: column 0 moves to 1, and column 3
    // moves to 2.
    SetSelectedIndex(column == 0 ? column + 1 : column - 1);
}

void TZuvelDBGrid::HandleEnter() {
    zv::TClientDataSet* ds = DataSet();
    if (!ds || !ds->Active())
        return;
    // In edit, Enter always posts; in insert, it acts only at the end column; in any other state
    // nothing happens.
    if (ds->State() == zv::dsEdit) {
        ds->Post();
    } else if (ds->State() == zv::dsInsert) {
        const int last = m_model->columnCount() - 1;
        const int column = SelectedIndex();
        // With 6 columns and ZuvelEndColumn at -1, only column 5 ends the row; with ZuvelEndColumn
        // at 3, column 3 or any later column does.
        const bool atEnd = ZuvelEndColumn == -1 ? column >= last : column >= ZuvelEndColumn;
        if (atEnd) {
            int key = Qt::Key_Return;
            // The handler runs before the post and receives Key_Return by reference.
            if (OnZuvelKeyPress)
                OnZuvelKeyPress(*this, key);
            ds->Post();
            ds->Append();
        }
    }
}

void TZuvelDBGrid::keyPressEvent(QKeyEvent* event) {
    // Only Enter outside an editor is handled here; inside an editor the delegate's filter takes
    // it first.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != EditingState) {
        HandleEnter();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TZuvelDBGrid::SelectAll() {
    zv::TClientDataSet* ds = DataSet();
    // The old selection is cleared first, so with no open dataset the grid ends with nothing
    // selected.
    clearSelection();
    if (!ds || !ds->Active())
        return;
    QList<int> rows;
    // Controls are disabled during the walk so the view does not follow each record.
    ds->DisableControls();
    for (ds->First(); !ds->Eof(); ds->Next())
        rows.append(ds->RecNo());
    ds->EnableControls();
    // Enabling the controls rebuilds the view, so the marks are set afterwards.
    QItemSelection selection;
    const int lastColumn = m_model->columnCount() - 1;
    // Record numbers count from 1 and model rows from 0; each range spans every column, and the
    // Rows flag widens it to whole rows.
    for (int recNo : rows)
        selection.select(m_model->index(recNo - 1, 0), m_model->index(recNo - 1, lastColumn));
    selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QList<int> TZuvelDBGrid::SelectedRows() const {
    QList<int> rows;
    // selectedRows lists only rows with every column selected, in range order, hence the sort;
    // adding 1 turns rows into record numbers.
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.append(index.row() + 1);
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TZuvelDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (current.isValid())
        m_column = current.column();
    // Only a row change made in the view reaches the dataset; moves between columns of the same
    // row, and moves made while following the dataset, do not.
    if (!m_following && current.isValid() && current.row() != previous.row())
        m_model->SetCurrentRow(current.row());
}

void TZuvelDBGrid::followDataSet(int row) {
    // setCurrentIndex below calls currentChanged, and m_following keeps that call from pushing the
    // row back into the model.
    if (row < 0 || m_following)
        return;
    m_following = true;
    if (m_model->columnCount() > 0)
        selectionModel()->setCurrentIndex(m_model->index(row, SelectedIndex()),
                                          QItemSelectionModel::NoUpdate);
    m_following = false;
}

void TZuvelDBGrid::paintCell(QPainter* painter, const QRect& rect, const QModelIndex& index, bool selected,
                             bool focused) const {
    zv::TField* field = m_model->FieldAt(index.column());
    const TGridDrawState state{selected, focused};
    if (ZuvelDrawColumnCell) {
        // With its own colours, the background and pen come from ZuvelCellColors, with the model
        // row turned into a record number from 1.
        const TGridCellColors colors = ZuvelCellColors(state, index.row() + 1, field && field->ReadOnly);
        painter->save();
        painter->fillRect(rect, colors.Background);
        painter->setPen(colors.Text);
        const QString text = field ? m_model->data(index, Qt::DisplayRole).toString() : QString();
        const QVariant align = m_model->data(index, Qt::TextAlignmentRole);
        // Selected or focused cells, and cells without an alignment from the model, are drawn
        // top-left; all others take the model's alignment.
        const int flags =
            (selected || focused || !align.isValid()) ? int(Qt::AlignLeft | Qt::AlignTop) : align.toInt();
        painter->drawText(rect.adjusted(2, 2, -2, -2), flags, text);
        painter->restore();
    }
    // The hook runs after the grid's own painting, whether or not that painting was on, and can
    // draw over it.
    if (OnZuvelDrawColumnCell)
        OnZuvelDrawColumnCell(const_cast<TZuvelDBGrid&>(*this), rect, index.column(), field, state);
    // Check fields are painted last: the background is refilled over the text and over anything
    // the hook drew, and the box state comes from the field's edit text.
    if (field && IsCheckField(field->FieldName())) {
        const TGridCellColors colors = ZuvelCellColors(state, index.row() + 1, field->ReadOnly);
        painter->fillRect(rect, colors.Background);
        QStyleOptionButton box;
        box.rect = ZuvelCheckBoxRect(rect);
        box.state = QStyle::State_Enabled;
        switch (ZuvelCheckState(m_model->data(index, Qt::EditRole).toString())) {
        case Qt::Checked:
            box.state |= QStyle::State_On;
            break;
        case Qt::Unchecked:
            box.state |= QStyle::State_Off;
            break;
        case Qt::PartiallyChecked:
            box.state |= QStyle::State_NoChange;
            break;
        }
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, this);
    }
}

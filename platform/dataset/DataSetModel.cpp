/*
 * Exposes a client dataset to Qt views through a data link registered in SetDataSet, which turns
 * dataset events into model resets, dataChanged and currentRowChanged. The column list and row
 * count are cached by rebuildColumns and refreshed only on SetDataSet, LayoutChange and
 * DataSetChange, so rowCount can differ from RecordCount between those events; data therefore
 * checks the dataset's own count again. Cells are read by pointing the dataset's m_calcRow at a
 * record instead of moving the cursor. Edits go through the cursor, Edit and the field's SetText.
 */
#include "platform/dataset/DataSetModel.h"

#include "platform/dataset/RowStore_p.h"

namespace zv {

TDataSetModel::TDataSetModel(TClientDataSet* dataSet, QObject* parent) : QAbstractTableModel(parent) {
    SetDataSet(dataSet);
}

TDataSetModel::~TDataSetModel() {
    if (m_dataSet)
        m_dataSet->RemoveDataLink(m_linkId);
}

void TDataSetModel::SetDataSet(TClientDataSet* dataSet) {
    // The old link is removed and the new one added inside one reset, so a view never sees the
    // columns of one dataset with the rows of another; a null dataset gives link id 0 and an empty
    // model.
    beginResetModel();
    if (m_dataSet)
        m_dataSet->RemoveDataLink(m_linkId);
    m_dataSet = dataSet;
    m_linkId = m_dataSet ? m_dataSet->AddDataLink([this](TDataEvent e, TField* f) { onDataEvent(e, f); }) : 0;
    rebuildColumns();
    endResetModel();
}

void TDataSetModel::rebuildColumns() {
    m_columns.clear();
    m_rows = 0;
    if (!m_dataSet)
        return;
    // Hidden fields and nested-dataset fields get no column; m_columns keeps raw pointers into the
    // dataset's field list.
    for (const auto& f : m_dataSet->Fields())
        if (f->Visible && f->DataType() != ftDataSet)
            m_columns.push_back(f.get());
    m_rows = m_dataSet->RecordCount();
}

TField* TDataSetModel::FieldAt(int column) const {
    return column >= 0 && column < static_cast<int>(m_columns.size()) ? m_columns[column] : nullptr;
}

int TDataSetModel::ColumnOf(const QString& fieldName) const {
    // First visible column whose field name matches, ignoring case; a hidden or unknown field
    // gives -1.
    for (int i = 0; i < static_cast<int>(m_columns.size()); ++i)
        if (m_columns[i]->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TDataSetModel::CurrentRow() const {
    // RecNo counts from 1 and model rows from 0: RecNo 3 is row 2. An inactive dataset or RecNo
    // below 1 gives -1.
    if (!m_dataSet || !m_dataSet->Active() || m_dataSet->RecNo() < 1)
        return -1;
    return m_dataSet->RecNo() - 1;
}

void TDataSetModel::SetCurrentRow(int row) {
    // Rows out of range are ignored without error, and SetRecNo is not called when the row is
    // already current.
    if (m_dataSet && m_dataSet->Active() && row >= 0 && row < m_dataSet->RecordCount() && row != CurrentRow())
        m_dataSet->SetRecNo(row + 1);
}

int TDataSetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int TDataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant TDataSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !m_dataSet || !m_dataSet->Active() || index.row() >= m_dataSet->RecordCount())
        return {};
    TField* f = FieldAt(index.column());
    if (!f)
        return {};
    // Read the field in that record without moving the cursor; the record being edited shows
    // its edit buffer.
    TClientDataSet& ds = *m_dataSet;
    // m_cur is compared with the model row, and only in dsEdit; for that record m_calcRow is left
    // as it was, so the field reads the edit buffer.
    const bool editing = (ds.State() == dsEdit) && index.row() == ds.m_cur;
    TRow* const saved = ds.m_calcRow;
    if (!editing)
        ds.m_calcRow = ds.m_view[index.row()];
    QVariant result;
    try {
        switch (role) {
        case Qt::DisplayRole:
            result = f->DisplayText();
            break;
        case Qt::EditRole:
            result = f->Text();
            break;
        case Qt::TextAlignmentRole:
            if (IsIntegerFieldType(f->DataType()) || IsDecimalFieldType(f->DataType()) ||
                f->DataType() == ftFloat)
                result = int(Qt::AlignRight | Qt::AlignVCenter);
            break;
        case UpdateStatusRole:
            // The status is read from the viewed row itself, not through the field.
            result = int(ds.m_view[index.row()]->status);
            break;
        case FieldNameRole:
            result = f->FieldName();
            break;
        default:
            break;
        }
    } catch (const Exception& e) {
        // A field that throws shows its message as display text; every other role gets an empty
        // value.
        result = role == Qt::DisplayRole ? QVariant(e.Message()) : QVariant();
    }
    // Put back after the switch, on the caught-exception path as well, so later reads through the
    // cursor see the record they expect.
    ds.m_calcRow = saved;
    return result;
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        TField* f = FieldAt(section);
        if (!f)
            return {};
        if (role == Qt::DisplayRole)
            return f->DisplayLabel();
        if (role == FieldNameRole)
            return f->FieldName();
        return {};
    }
    // The vertical header shows record numbers from 1.
    if (role == Qt::DisplayRole)
        return section + 1;
    return {};
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    TField* f = FieldAt(index.column());
    // Calculated and lookup fields stay read-only even when CanModify allows changes.
    if (f && f->CanModify() && f->FieldKind() != fkCalculated && f->FieldKind() != fkLookup)
        fl |= Qt::ItemIsEditable;
    return fl;
}

bool TDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    m_lastError.clear();
    if (role != Qt::EditRole || !index.isValid() || !m_dataSet)
        return false;
    TField* f = FieldAt(index.column());
    if (!f)
        return false;
    try {
        // Taken before SetCurrentRow and Edit: only an edit started here is posted here, while an
        // edit already open is left for the caller to post. When the row is out of range
        // SetCurrentRow does nothing and the current record is the one edited.
        const bool browsing = m_dataSet->State() == dsBrowse;
        SetCurrentRow(index.row());
        m_dataSet->Edit();
        f->SetText(value.toString());
        if (browsing)
            m_dataSet->Post();
    } catch (const Exception& e) {
        // Nothing is cancelled, so after a failed SetText or Post the dataset stays in its edit
        // state.
        m_lastError = e.Message();
        return false;
    }
    return true;
}

void TDataSetModel::onDataEvent(TDataEvent e, TField* f) {
    switch (e) {
    case TDataEvent::LayoutChange:
    case TDataEvent::DataSetChange:
        beginResetModel();
        rebuildColumns();
        endResetModel();
        // The current row is reported after a reset because the new data can put the cursor on
        // another record.
        Q_EMIT currentRowChanged(CurrentRow());
        break;
    case TDataEvent::RecordChange: {
        const int row = CurrentRow();
        // Calculated columns may follow any change: the whole row is refreshed.
        (void)f;
        if (row >= 0 && row < m_rows) {
            // The check is against the cached m_rows, so a record beyond it gets no signal until
            // the next reset.
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
        }
        break;
    }
    case TDataEvent::ScrollChange:
        Q_EMIT currentRowChanged(CurrentRow());
        break;
    // Nothing to refresh here: data picks the edit buffer from the state on each call.
    case TDataEvent::StateChange:
        break;
    }
}

} // namespace zv

#pragma once
// A Qt table model over a client dataset for grids and lists: one row per record in the
// dataset's order, one column per visible field, texts through the fields' DisplayText and
// Text. It follows the dataset (records added, removed, edited, scrolled) and reports the
// current record.

#include "platform/dataset/ClientDataSet.h"

#include <QAbstractTableModel>
#include <vector>

namespace zv {

class TDataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Role of the field name (horizontal header) and of the record's update status.
    enum Roles { FieldNameRole = Qt::UserRole + 1, UpdateStatusRole };

    explicit TDataSetModel(TClientDataSet* dataSet = nullptr, QObject* parent = nullptr);
    ~TDataSetModel() override;

    TClientDataSet* DataSet() const { return m_dataSet; }
    void SetDataSet(TClientDataSet* dataSet);
    // The field shown in a column, nullptr outside.
    TField* FieldAt(int column) const;
    int ColumnOf(const QString& fieldName) const;
    // Model row of the dataset's current record (-1 when none).
    int CurrentRow() const;
    // Moves the dataset's cursor to a model row.
    void SetCurrentRow(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Moves to the row, puts the dataset into edit state and sets the field's Text; the record is
    // posted at once when the dataset was browsing. A refused value gives false and its message
    // in lastError().
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QString lastError() const { return m_lastError; }

Q_SIGNALS:
    void currentRowChanged(int row);

private:
    void onDataEvent(TDataEvent e, TField* f);
    void rebuildColumns();

    TClientDataSet* m_dataSet = nullptr;
    int m_linkId = 0;
    std::vector<TField*> m_columns;
    int m_rows = 0;
    QString m_lastError;
};

} // namespace zv

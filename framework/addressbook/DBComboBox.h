#pragma once
// The data-aware drop-down list of the record forms: shows one field of the dataset of its data
// source and writes the item the user picks into that field, putting the dataset into edit state
// first when it browses.

#include "platform/dataset/DataSource.h"
#include "platform/widgets/FieldLink.h"

#include <QComboBox>
#include <QString>

// A drop-down list of texts whose chosen text is the field's value.
class TDBComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TDBComboBox(QWidget* parent = nullptr);
    ~TDBComboBox() override;

    void SetDataSource(zv::TDataSource* source);
    void SetDataField(const QString& name);
    const QString& DataField() const { return m_link.FieldName(); }
    bool ReadOnly = false;
    zv::TField* Field() const { return m_link.Field(); }
    // Replaces the texts and shows the field's value again.
    void SetItems(const QStringList& items);
    QStringList Items() const;
    void DataChange();

private:
    TFieldDataLink m_link{[this] {
        DataChange();
    }};
    bool m_changing = false;
};

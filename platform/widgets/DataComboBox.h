#pragma once
// What the data-aware drop-down lists share: the link to one field of a data source's dataset and
// the texts shown.

#include "platform/widgets/FieldLink.h"

#include <QComboBox>
#include <QString>
#include <QStringList>

class TDataComboBox : public QComboBox {
    Q_OBJECT
public:
    ~TDataComboBox() override;

    zv::TDataSource* DataSource() const { return m_link.DataSource(); }
    void SetDataSource(zv::TDataSource* source) { m_link.SetDataSource(source); }
    const QString& DataField() const { return m_link.FieldName(); }
    void SetDataField(const QString& name) { m_link.SetFieldName(name); }
    const TFieldDataLink& DataLink() const { return m_link; }
    // The bound field, else nullptr.
    zv::TField* Field() const { return m_link.Field(); }

    QStringList Items() const;
    // Replaces the texts and shows the field's value again.
    void SetItems(const QStringList& items);
    // Field to control.
    virtual void DataChange() = 0;

protected:
    // ignoreStateChanges: the dataset's state changes alone do not move the list.
    TDataComboBox(QWidget* parent, bool ignoreStateChanges);

    TFieldDataLink m_link;
    bool m_changing = false; // the list or the field is being changed from here
};

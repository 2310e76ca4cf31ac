#pragma once
// TDBEdit: a line edit that shows one field of the current record of a data source. While the
// dataset can take changes, what the user types is written into the field (the dataset goes into
// edit state first when it browses); otherwise the edit is read-only.

#include "platform/widgets/FieldLink.h"

#include <QLineEdit>
#include <QString>

namespace zv {
class TDataSource;
class TField;
} // namespace zv

class TDBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDBEdit(QWidget* parent = nullptr);
    ~TDBEdit() override;

    // Binds the edit; it follows the data source's dataset from then on (nullptr unbinds).
    void SetDataSource(zv::TDataSource* source);
    zv::TDataSource* DataSource() const { return m_link.DataSource(); }
    void SetDataField(const QString& field);
    const TFieldDataLink& DataLink() const { return m_link; }
    const QString& DataField() const { return m_link.FieldName(); }
    // Typed letters become upper case (ASCII letters only).
    bool UpperCaseInput = false;
    // The bound field of an open dataset, else nullptr.
    zv::TField* Field() const { return m_link.Field(); }

    // Shows the field's text of the current record (empty without an open dataset, a record or
    // the field) and whether it can be changed.
    void RefreshField();
    void DataChange() { RefreshField(); }

private:
    void edited(const QString& typed);

    TFieldDataLink m_link{[this] {
        RefreshField();
    }};
    bool m_changing = false;
};

#pragma once
// TDBEdit: a line edit that shows one field of the current record of a data source (read-only
// display; the programs' customer boxes).

#include <QLineEdit>
#include <QString>

namespace zv {
class TDataSource;
}

class TDBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDBEdit(QWidget* parent = nullptr);
    ~TDBEdit() override;

    // Binds the edit; it follows the data source's dataset from then on (nullptr unbinds).
    void SetDataSource(zv::TDataSource* source);
    zv::TDataSource* DataSource() const { return m_source; }
    void SetDataField(const QString& field);
    const QString& DataField() const { return m_field; }

    // Shows the field's display text of the current record; empty without an open dataset, a
    // record or the field.
    void RefreshField();

private:
    zv::TDataSource* m_source = nullptr;
    int m_link = 0;
    QString m_field;
};

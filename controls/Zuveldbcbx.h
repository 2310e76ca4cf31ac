#pragma once
// TZuveldbcbx: a data-aware drop-down list that shows texts (Items) while the bound field stores
// codes (Values, position for position).

#include "platform/dataset/DataSource.h"
#include "platform/widgets/DataComboBox.h"

#include <QString>
#include <QStringList>

class TZuveldbcbx : public TDataComboBox {
    Q_OBJECT
public:
    explicit TZuveldbcbx(QWidget* parent = nullptr);
    ~TZuveldbcbx() override;

    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value) { m_readOnly = value; }
    const QStringList& Values() const { return m_values; }
    void SetValues(const QStringList& values) { m_values = values; }
    // Values := "0", "1", ... one per item.
    void SetDefaultValue();

    // The value at the selected position; empty when nothing is selected or it has no value.
    QString SelectValue() const;
    // Selects the value's position, or position 0 when the value is not listed (nothing when
    // Values is empty).
    void SetSelectValue(const QString& value);
    // The selected value as a number; -1 when nothing is selected or it has no value.
    int SelectNumValue() const;
    void SetSelectNumValue(int value);

    // Field to control: the position of the field's text in Values, or nothing.
    void DataChange() override;
    // Control to field: the value of the selected item, or empty.
    void UpdateData();
    // The dataset can take a change through this control.
    bool CanModify() const;
    // Puts the link in edit mode for a change through this control (kept when the record is
    // already edited or inserted); false when it cannot enter it (read-only, or a browsing record
    // whose data source does not edit automatically).
    bool EditLink();
    // Opening the list puts the record in edit (nothing when it cannot be edited); closing it
    // without a choice shows the field's value again.
    void showPopup() override;
    void hidePopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool m_readOnly = false;
    QStringList m_values;
};

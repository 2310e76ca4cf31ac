#pragma once
// TZuvelComboBox: a drop-down list whose items carry parallel numeric values.

#include <QComboBox>
#include <QString>

class TZuvelComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TZuvelComboBox(QWidget* parent = nullptr);
    ~TZuvelComboBox() override;

    // Appends an item with its value; the selection does not change.
    void AddItemValue(const QString& text, int value);
    // Removes every item and value; nothing is selected.
    void ClearItemsValues();
    // Selects the first item holding the value; nothing is selected when none does.
    void SetSelectNumValue(int value);
    // The value of the selected item; -1 when nothing is selected.
    int GetSelectNumValue() const;
    int ItemValue(int index) const;
};

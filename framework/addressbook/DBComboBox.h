#pragma once
// The data-aware drop-down list of the record forms: shows one field of the dataset of its data
// source and writes the item the user picks into that field, putting the dataset into edit state
// first when it browses.

#include "platform/dataset/DataSource.h"
#include "platform/widgets/DataComboBox.h"

// A drop-down list of texts whose chosen text is the field's value.
class TDBComboBox : public TDataComboBox {
    Q_OBJECT
public:
    explicit TDBComboBox(QWidget* parent = nullptr);
    ~TDBComboBox() override;

    bool ReadOnly = false;
    void DataChange() override;
};

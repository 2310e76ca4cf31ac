#pragma once
// TfmCntt0100: edits one row of CONTACTSTATUS (the data module checks the row when it is posted).

#include "framework/addressbook/CodeListForm.h"

namespace Ui {
class TfmCntt0100Parts;
}

class TfmCntt0100 : public TCodeListForm {
    Q_OBJECT
public:
    explicit TfmCntt0100(QWidget* owner = nullptr);
    ~TfmCntt0100() override;

protected:
    void SetDataModuleEvents() override;

private:
    std::unique_ptr<Ui::TfmCntt0100Parts> ui;
};

#pragma once
// TfmAddb0100: edits one row of BUSINESSTYPE.

#include "framework/addressbook/CodeListForm.h"

namespace Ui {
class TfmAddb0100Parts;
}

class TfmAddb0100 : public TCodeListForm {
    Q_OBJECT
public:
    explicit TfmAddb0100(QWidget* owner = nullptr);
    ~TfmAddb0100() override;

    // Code and name given, neither used by another row.
    bool ValidateEntry() override;

protected:
    void SetDataModuleEvents() override;

private:
    std::unique_ptr<Ui::TfmAddb0100Parts> ui;
};

#pragma once
// TfmEditLookupList: the editor of one lookup list (the provinces among them): add, delete,
// move and sort items, fetch the standard list, and store the list on "บันทึก".

#include "framework/addressbook/LookupListModel.h"
#include "framework/forms/Standard.h"

#include <cstdint>
#include <memory>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace Ui {
class TfmEditLookupListParts;
}

class TfmEditLookupList : public TfmStandard {
    Q_OBJECT
public:
    explicit TfmEditLookupList(QWidget* owner = nullptr);
    ~TfmEditLookupList() override;

    QListWidget* lbLookup = nullptr;
    QLineEdit* edLookupItem = nullptr;
    QMenu* pmLookupList = nullptr;
    QPushButton* bbNewItem = nullptr;
    QPushButton* bbDeleteItem = nullptr;
    QPushButton* bbMoveUp = nullptr;
    QPushButton* bbMoveDown = nullptr;
    QPushButton* bbOk = nullptr;
    QPushButton* bbCancel = nullptr;
    QPushButton* btStandard = nullptr;
    QPushButton* btSort = nullptr;

    // What the editor shows; LookupType is Model.LookupType.
    TLookupListModel Model;

    void LoadList(std::int32_t LookupType);
    void SetButton();
    void lbLookupClick();
    void edLookupItemEnter();
    void edLookupItemExit();
    void bbNewItemClick();
    void bbDeleteItemClick();
    void bbMoveUpClick();
    void bbMoveDownClick();
    // Stores the list and closes with OK; a failed save keeps the editor open with its rows.
    void bbOkClick();
    void btStandardClick();
    void btSortClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Model to controls.
    void showModel();

    std::unique_ptr<Ui::TfmEditLookupListParts> ui;
    bool m_showing = false;
};

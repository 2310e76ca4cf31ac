#pragma once
// TfmAddr0001: the picker's main window. A customer found in the head office's address book is
// shown, cached and copied under its key into the branch's ADDRBOOK.

#include "addrpick/AddrPick.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"

#include <QRect>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class TfmAddr0001;
}

class TfmAddr0001 : public QWidget {
    Q_OBJECT
public:
    explicit TfmAddr0001(QWidget* owner = nullptr);
    ~TfmAddr0001() override;

    TAddrPicker Picker;
    zv::TClientDataSet AddrBook; // shown through dsAddrBook
    zv::TDataSource dsAddrBook;
    QStringList ArgList; // argument list of the address-book launchers

    void FormCreate();
    void FormActivate();
    void ReadSettings();
    void ResetAddress();
    void SearchAddrBook();
    void sbSearchClick();
    // The detailed search, and the entry form for a new customer or the shown one; a chosen or
    // saved customer is loaded and copied to the branch.
    void sbExtraSearchClick();
    void sbNewAddressClick();
    void sbEditAddressClick();

    // The address-book search and entry forms of the framework (tests put their own in).
    std::function<bool(int Mode, QStringList& Args)> FindAddressBook;
    std::function<void(int Mode, QStringList& Args)> EditAddressBook;
    void Config1Click();
    void mnCloseClick();

    // The window's rectangle on a screen of that size: design measures × width ÷ 800 and
    // × height ÷ 600, truncated.
    static QRect ScaleToScreen(const QRect& design, int screenWidth, int screenHeight);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openEntryForm(const QString& argument);
    // Loads the chosen customer, copies it to the branch and refreshes the window.
    void chosen(std::int32_t key);
    // The address fields and the edit button follow AddrBook.
    void showAddress();

    std::unique_ptr<Ui::TfmAddr0001> ui;
    bool m_firstActivation = true;
};

// The main window; nullptr before and after.
extern TfmAddr0001* fmAddr0001;

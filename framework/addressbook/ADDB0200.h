#pragma once
// TfmAddb0200: shows, creates and edits one row of the address book (ADDRBOOK): checks the
// entry, draws a new key and a replication stamp, applies the row and hands the saved key and
// company name back. It can fill the name, tax id and address from a Thai national ID card.

#include "framework/addressbook/DBComboBox.h"
#include "framework/addressbook/LinkProg.h"
#include "framework/forms/Edit.h"
#include "framework/keys/NewKey.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSetProvider.h"
#include "platform/sql/SqlQuery.h"
#include "platform/widgets/DBEdit.h"

#include <QStringList>
#include <cstdint>
#include <memory>

class QGroupBox;
class QLabel;
class TZuveldbcbx;

namespace Ui {
class TfmAddb0200Parts;
}

class TfmAddb0200 : public TfmEdit {
    Q_OBJECT
public:
    // Runs FormCreate (rights, choice lists); the record is loaded by LoadFromParams.
    explicit TfmAddb0200(QWidget* owner = nullptr);
    ~TfmAddb0200() override;

    QFrame* pnAddr = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QPushButton* btReadIdCard = nullptr;
    TDBEdit* dbeCompanyName = nullptr;
    TDBEdit* dbeBranch = nullptr;
    TDBEdit* dbeTaxId = nullptr;
    TDBEdit* dbeRemark = nullptr;
    TDBEdit* dbeSearch = nullptr;
    TDBEdit* dbeAddr1 = nullptr;
    TDBEdit* dbeAddr2 = nullptr;
    TDBEdit* dbeAddr3 = nullptr;
    TDBEdit* dbePost = nullptr;
    TDBEdit* dbePhone = nullptr;
    TDBEdit* dbeFax = nullptr;
    TDBEdit* dbeWebSite = nullptr;
    TDBEdit* dbeEmail = nullptr;
    TZuveldbcbx* dbcbBusinessType = nullptr;
    TZuveldbcbx* dbcbContactStatus = nullptr;
    TZuveldbcbx* dbcbxConnect = nullptr;
    TDBComboBox* dbcbProvince = nullptr;
    QToolButton* sbBusinessType = nullptr;
    QToolButton* sbContactStatus = nullptr;
    QToolButton* sbProvince = nullptr;

    // Queries and providers before the datasets that use them.
    zv::TSQLQuery qyAddrBook;
    zv::TDataSetProvider AddrBookProvider;
    QStringList ResultList;
    zv::TDataSetProvider LookupProvider;
    zv::TSQLQuery LookupQuery;
    zv::TClientDataSet AddrData;
    zv::TClientDataSet LookupData;
    bool IsNew = false;
    bool MayEdit = false;
    std::int32_t ResultKey = -1;
    QString ResultCompany;
    std::unique_ptr<TZuvelNewKey> KeySource;
    bool FirstActivate = true;
    std::uint8_t CloseMode = 1;
    // Receives true and ResultList when the form closes.
    TLaunchResult OnClose;

    // ResultList takes a copy; ResultKey := line 1, ResultCompany := line 2; LoadRecord.
    void LoadFromParams(const QStringList& Params);
    const QStringList& GetResultList() const { return ResultList; }

    void LoadRecord();
    void NewRecordDefaults();
    bool ValidateEntry();
    // Draws the key of a new row and the stamp and posts; false when no key could be drawn.
    bool StampRecord();
    void ReloadBusinessTypes();
    void ReloadContactStates();
    void SetConnectItems();
    void LoadProvinces();

    void FormActivate() override;
    void FormClose() override;
    void done(int result) override;
    void bbOKClick() override;
    void bbCancelClick();
    void tbRefreshClick();
    void pmDeleteRecordClick() override;
    void sbBusinessTypeClick();
    void sbContactStatusClick();
    void sbProvinceClick();
    void dbeCompanyNameExit();
    void btReadIdCardClick();

private:
    void reloadChoices(TZuveldbcbx* box, const QString& sql, const QString& keyField,
                       const QString& nameField);
    QList<QWidget*> dataControls() const;

    std::unique_ptr<Ui::TfmAddb0200Parts> ui;
    bool m_inDone = false;
};

#pragma once
// The record form of a small code list (a key, a code and a name per row): the base of the
// business-type and contact-state forms, which differ only by the settings of TCodeListKind.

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

struct TCodeListKind {
    QString Table;  // and the key table of new keys
    QString Prefix; // of the columns: BT, STA
    QString Caption;
    int HelpContext = 0;
    bool UpperCaseCode = false;
    bool TemplateItems = true;
    std::int32_t FormNumber = 0;
    // Business types set the data module's events before showing the edit mode.
    bool EventsFirst = true;
    QString CloseQuestion;
};

class TCodeListForm : public TfmEdit {
    Q_OBJECT
public:
    TCodeListForm(QWidget* owner, TCodeListKind kind);
    ~TCodeListForm() override;

    TDBEdit* dbeCode = nullptr;
    TDBEdit* dbeName = nullptr;

    QStringList ParamList;
    zv::TSQLQuery RecQuery;
    zv::TDataSetProvider RecProvider;
    zv::TClientDataSet RecData;
    bool IsNew = false;
    std::int32_t ResultKey = -1;
    std::unique_ptr<TZuvelNewKey> KeySource;
    bool MayEdit = false;
    std::uint8_t CloseMode = 1;
    bool FirstActivate = true;
    // Receives whether the form closed with OK, and the caller's lines.
    TLaunchResult OnClose;

    const TCodeListKind& Kind() const { return m_kind; }
    QString KeyField() const { return m_kind.Prefix + QStringLiteral("_KEY"); }
    QString CodeField() const { return m_kind.Prefix + QStringLiteral("_CODE"); }
    QString NameField() const { return m_kind.Prefix + QStringLiteral("_NAME"); }

    // ParamList takes a copy; ResultKey := line 2; LoadRecord.
    void LoadFromParams(const QStringList& Params);
    void LoadRecord();
    void NewRecordDefaults();
    virtual bool ValidateEntry() { return true; }
    void StampRecord();

    void FormActivate() override;
    void FormClose() override;
    // Unsaved changes ask the close question first; No keeps the form open.
    void done(int result) override;
    void bbOKClick() override;
    void bbCancelClick();
    void tbRefreshClick();
    void pmDeleteRecordClick() override;

protected:
    // The controls come from the descendant's form resource; then FormCreate.
    void FormCreate(TDBEdit* code, TDBEdit* name);
    virtual void SetDataModuleEvents() = 0;

private:
    bool hasUnsavedChanges() const;

    TCodeListKind m_kind;
    bool m_inDone = false;
    // The row as loaded (with the defaults of a new one), to tell typed changes.
    QList<zv::TVariant> m_loaded;
};

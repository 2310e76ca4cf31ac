#pragma once
// TdmZuvel: the main data module of both programs. One instance per process, reached through the
// global dmZuvel (its objectName is "dmZuvel"): the program's one connection, the shared image
// list, the shared action list and small dataset services.

#include "controls/ZGrdact.h"
#include "framework/data/CommonActions.h"
#include "framework/data/ZuvelImL.h"
#include "framework/forms/ZDupRec.h"
#include "framework/forms/ZToggle.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSetProvider.h"
#include "platform/sql/SqlConnection.h"
#include "platform/widgets/StdActns.h"

#include <QAction>
#include <QObject>
#include <QString>

class TdmZuvel : public QObject, public TCommonActions {
    Q_OBJECT
public:
    // The first instance becomes dmZuvel. Creating it runs DataModuleCreate.
    explicit TdmZuvel(QObject* owner = nullptr);
    ~TdmZuvel() override;

    // Opened by connection name for each unit of work (ConnectDBMS) and closed after it.
    zv::TSQLConnection ZuvelConnection;
    TZuvelImageList* ZuvelImageList = nullptr;
    TActionList* ZuvelActionList = nullptr;

    // The actions of ZuvelActionList (objectName = the member's name; the hint is the statusTip):
    // the standard ones of TCommonActions and these.
    TEditToggle* alEditToggle = nullptr;
    TDupRecCopy* alDupRecCopy = nullptr;
    TDupRecPaste* alDupRecPaste = nullptr;
    TDupRecPasteAll* alDupRecPasteAll = nullptr;
    TDupRecView* alDupRecView = nullptr;
    TEditClear* alEditClear = nullptr;
    TEditView* alEditView = nullptr;
    TZuvelDbgridSelectAll* alZdbgSelectAll = nullptr;

    // Fixes the shared digit settings (quantity 4, unit price 2, amount 2, weight 3) and rebuilds
    // the shared edit masks and display formats; a failure is shown in an error box.
    void DataModuleCreate(QObject* Sender);

    // Closes the dataset and makes the provider its data provider: all records in one packet,
    // fetch on demand, no before-get-records handler. The caller sets the command text and opens.
    void LinkClientToProvider(zv::TClientDataSet& ClientDataSet, zv::TDataSetProvider& Provider);
    // The next replication stamp on ZuvelConnection (SQLNextRpl: a stamp that cannot be stored
    // is shown and raises EAbort).
    QString NextRpl();

    // Hooks of the address-book, contact-state and business-type datasets: the delete log line,
    // the contact-state checks before a post, and the shared posting and reconcile error handlers.
    void SetAddrBookEvents(zv::TClientDataSet& ClientDataSet);
    void SetContactEvents(zv::TClientDataSet& ClientDataSet);
    void SetBusinessTypeEvents(zv::TClientDataSet& ClientDataSet);

    // Write the delete line of the current record to the database log; the delete goes on.
    void AddrBookBeforeDelete(zv::TClientDataSet& DataSet);
    void ContactBeforeDelete(zv::TClientDataSet& DataSet);
    void BusinessTypeBeforeDelete(zv::TClientDataSet& DataSet);
    // Refuses the post with an exception carrying the Thai message: code or name missing, or
    // used by another contact state. A failing duplicate query is shown and refuses the post
    // with EAbort.
    void ContactBeforePost(zv::TClientDataSet& DataSet);

private:
    void CreateActions();
    void WriteDeleteLog(zv::TClientDataSet& DataSet, const QString& Fmt, const QString& Field1,
                        const QString& Field2);
    bool ContactValueUsed(zv::TClientDataSet& DataSet, const QString& FieldName);
};

// The main data module; nullptr until the first TdmZuvel is created and after it is destroyed.
extern TdmZuvel* dmZuvel;

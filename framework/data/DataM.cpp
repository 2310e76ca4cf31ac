/*
 * Implements the main data module dmZuvel. It owns the image list, the action list and its
 * actions, and holds the connection the address-book code uses. It gives client datasets of the
 * address book, contact status and business type their delete, post and error hooks. Deletions are
 * logged to a file with the database, alias and user names, and contact-status posts are checked
 * for a missing or reused code and name.
 */
#include "framework/data/DataM.h"

#include "platform/core/SysUtils.h"
#include "platform/dataset/DataSetErrors.h"
#include "platform/dialogs/Dialogs.h"
#include "share/SQLFunc.h"
#include "share/SQLFuncRpl.h"
#include "share/ZDbLog.h"
#include "share/ZDbPost.h"
#include "share/ZShData.h"
#include "share/ZString.h"

#include <QKeySequence>

// Points at the first module made and is cleared by that module's destructor; later modules leave
// it alone.
TdmZuvel* dmZuvel = nullptr;

TdmZuvel::TdmZuvel(QObject* owner) : QObject(owner) {
    setObjectName(QStringLiteral("dmZuvel"));
    if (!dmZuvel)
        dmZuvel = this;
    // The image list must exist before the action list takes it, and the action list must exist
    // before CreateActions fills it; DataModuleCreate runs last.
    ZuvelImageList = new TZuvelImageList(this);
    ZuvelActionList = new TActionList(this);
    ZuvelActionList->setObjectName(QStringLiteral("ZuvelActionList"));
    ZuvelActionList->SetImages(ZuvelImageList);
    CreateActions();
    DataModuleCreate(this);
}

TdmZuvel::~TdmZuvel() {
    if (dmZuvel == this)
        dmZuvel = nullptr;
}

void TdmZuvel::CreateActions() {
    alEditToggle = new TEditToggle(this);
    alDupRecCopy = new TDupRecCopy(this);
    alDupRecPaste = new TDupRecPaste(this);
    alDupRecPasteAll = new TDupRecPasteAll(this);
    alDupRecView = new TDupRecView(this);
    alEditClear = new TEditClear(this);
    alEditView = new TEditView(this);
    alZdbgSelectAll = new TZuvelDbgridSelectAll(this);
    // The module's own actions are passed as between, so they sit after the common edit and
    // dataset actions; select all gets no shortcut here.
    CreateCommonActions(
        this, *ZuvelActionList, QKeySequence(),
        {
            {alEditToggle, "alEditToggle", u"Edit", u"สลับอักษรไทยอังกฤษ", u"", ZuvelImage::ThaiEnglish,
             QKeySequence()},
            {alDupRecCopy, "alDupRecCopy", u"ZuvelDupRec", u"คัดลอกทั้งรายการ", u"", -1, QKeySequence()},
            {alDupRecPaste, "alDupRecPaste", u"ZuvelDupRec", u"วางเฉพาะตำแหน่ง", u"", -1, QKeySequence()},
            {alDupRecPasteAll, "alDupRecPasteAll", u"ZuvelDupRec", u"วางทั้งรายการ", u"", -1, QKeySequence()},
            {alDupRecView, "alDupRecView", u"ZuvelDupRec", u"แสดงรายการที่คัดลอก", u"", -1, QKeySequence()},
            {alEditClear, "alEditClear", u"Edit", u"&ล้าง", u"", -1, QKeySequence()},
            {alEditView, "alEditView", u"Edit", u"แสดง", u"", -1, QKeySequence()},
            {alZdbgSelectAll, "alZdbgSelectAll", u"Zuveldbgrid", u"เลือกทุกรายการ", u"", -1, QKeySequence()},
        });
}

void TdmZuvel::DataModuleCreate(QObject*) {
    // The default digit counts are set before SetEditMaskAndFormatStr runs; if it throws, its
    // message is shown and construction still completes.
    QtyDigit = 4;
    UPrcDigit = 2;
    BahtDigit = 2;
    WeightDigit = 3;
    try {
        SetEditMaskAndFormatStr();
    } catch (const std::exception& e) {
        zv::MessageDlg(QString::fromUtf8(e.what()), zv::mtError, zv::mbOK);
    }
}

void TdmZuvel::LinkClientToProvider(zv::TClientDataSet& ClientDataSet, zv::TDataSetProvider& Provider) {
    // The dataset is closed before its provider changes. The name is cleared so the direct
    // provider is the link, and BeforeGetRecords is emptied so no earlier fetch hook runs.
    ClientDataSet.Close();
    ClientDataSet.ProviderName.clear();
    ClientDataSet.SetProvider(&Provider);
    ClientDataSet.PacketRecords = -1;
    ClientDataSet.FetchOnDemand = true;
    ClientDataSet.BeforeGetRecords = nullptr;
}

QString TdmZuvel::NextRpl() {
    return SQLNextRpl(ZuvelConnection);
}

void TdmZuvel::SetAddrBookEvents(zv::TClientDataSet& ClientDataSet) {
    // Each Set...Events call replaces all four hooks, so calling one after another leaves only the
    // last set; the lambdas capture this, so the module must outlive the dataset's use of them.
    ClientDataSet.BeforeDelete = [this](zv::TClientDataSet& ds) {
        AddrBookBeforeDelete(ds);
    };
    // Clearing BeforePost drops any check that a previous set of events installed.
    ClientDataSet.BeforePost = nullptr;
    ClientDataSet.OnPostError = &TZuvelDbPost::qyPostError;
    ClientDataSet.OnReconcileError = &TZuvelDbPost::ClientDataSetReconcileError;
}

void TdmZuvel::SetContactEvents(zv::TClientDataSet& ClientDataSet) {
    ClientDataSet.BeforeDelete = [this](zv::TClientDataSet& ds) {
        ContactBeforeDelete(ds);
    };
    ClientDataSet.BeforePost = [this](zv::TClientDataSet& ds) {
        ContactBeforePost(ds);
    };
    ClientDataSet.OnPostError = &TZuvelDbPost::qyPostError;
    ClientDataSet.OnReconcileError = &TZuvelDbPost::ClientDataSetReconcileError;
}

void TdmZuvel::SetBusinessTypeEvents(zv::TClientDataSet& ClientDataSet) {
    ClientDataSet.BeforeDelete = [this](zv::TClientDataSet& ds) {
        BusinessTypeBeforeDelete(ds);
    };
    ClientDataSet.BeforePost = nullptr;
    ClientDataSet.OnPostError = &TZuvelDbPost::qyPostError;
    ClientDataSet.OnReconcileError = &TZuvelDbPost::ClientDataSetReconcileError;
}

void TdmZuvel::WriteDeleteLog(zv::TClientDataSet& DataSet, const QString& Fmt, const QString& Field1,
                              const QString& Field2) {
    // The two %s in Fmt take the two fields in order: with BT_CODE 01 and BT_NAME Retail, the
    // message ends in 01 Retail.
    const QString msg =
        zv::Format(Fmt, {DataSet.FieldByName(Field1).AsString(), DataSet.FieldByName(Field2).AsString()});
    TZuvelDbLog::WriteLogFile(this, ZuvelDataBaseName, ZuvelAliasName, ZuvelUserName, msg);
}

void TdmZuvel::AddrBookBeforeDelete(zv::TClientDataSet& DataSet) {
    WriteDeleteLog(DataSet, QStringLiteral("ทำการลบแฟ้มที่อยู่กิจการ   %s %s"), QStringLiteral("ADDB_COMPANY"),
                   QStringLiteral("ADDB_BRANCH"));
}

void TdmZuvel::ContactBeforeDelete(zv::TClientDataSet& DataSet) {
    WriteDeleteLog(DataSet, QStringLiteral("ทำการลบสถานภาพการติดต่อ %s %s"), QStringLiteral("STA_CODE"),
                   QStringLiteral("STA_NAME"));
}

void TdmZuvel::BusinessTypeBeforeDelete(zv::TClientDataSet& DataSet) {
    WriteDeleteLog(DataSet, QStringLiteral("ทำการลบประเภทธุรกิจ %s %s"), QStringLiteral("BT_CODE"),
                   QStringLiteral("BT_NAME"));
}

bool TdmZuvel::ContactValueUsed(zv::TClientDataSet& DataSet, const QString& FieldName) {
    // The value is formatted by SQLCharFormat and escaped for the connection's driver before it
    // goes into the literal.
    const QString value = zv::SqlEscapeLiteral(
        ZuvelConnection.DriverKind(), SQLCharFormat(DataSet.FieldByName(FieldName).AsString(), true));
    // The row's own STA_KEY is excluded, so a row saved with its unchanged code does not count as
    // a duplicate.
    const QString sql = zv::Format(
        QStringLiteral(
            "SELECT COUNT(STA_KEY) AS RECORDCOUNT FROM CONTACTSTATUS WHERE (%s = '%s') AND (STA_KEY <> %d)"),
        {FieldName, value, DataSet.FieldByName(QStringLiteral("STA_KEY")).AsInteger()});
    try {
        return AnyData(ZuvelConnection, sql);
    } catch (const std::exception&) {
        // AnyData has shown the error; the post cannot be checked, so it is refused.
        zv::Abort();
    }
    return true;
}

void TdmZuvel::ContactBeforePost(zv::TClientDataSet& DataSet) {
    // Four checks run in order, each raising to stop the post: code empty, name empty, code used
    // elsewhere, name used elsewhere; only the first failing one is reported.
    if (TZuvelString::Empty(DataSet.FieldByName(QStringLiteral("STA_CODE")).Value()))
        throw zv::Exception(QStringLiteral("โปรดระบุรหัสสถานภาพการติดต่อ"));
    if (TZuvelString::Empty(DataSet.FieldByName(QStringLiteral("STA_NAME")).Value()))
        throw zv::Exception(QStringLiteral("โปรดระบุชื่อสถานภาพการติดต่อ"));
    if (ContactValueUsed(DataSet, QStringLiteral("STA_CODE")))
        throw zv::Exception(QStringLiteral("รหัสสถานภาพการติดต่อซ้ำ"));
    if (ContactValueUsed(DataSet, QStringLiteral("STA_NAME")))
        throw zv::Exception(QStringLiteral("ชื่อสถานภาพการติดต่อซ้ำ"));
}

/*
 * Settings, connection switching and the load-and-copy of one ADDRBOOK row. All work runs on the
 * single connection given to TAddrPicker. It is opened on the head office to search and load, then
 * reopened on the branch for the copy. The row travels between the two through CacheFile:
 * LoadAddress writes it from the head office and loads it into the caller's data set, and
 * CopyToBranch copies from that data set. Search with non-blank text closes the connection before
 * returning.
 */
#include "addrpick/AddrPick.h"

#include "framework/data/DataM.h"
#include "platform/core/SysUtils.h"
#include "platform/dataset/DataSetErrors.h"
#include "platform/dataset/DataSetProvider.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/sql/SqlQuery.h"
#include "share/SQLFunc.h"
#include "share/ZShData.h"
#include "share/dbxConf.h"

#include <QDir>
#include <QStandardPaths>
#include <exception>

using namespace zv;

namespace {

const QString kConfig = QStringLiteral("Config");
const QString kNotFound = QStringLiteral("ไม่พบที่อยู่ตามข้อความที่ค้นหา");

// The cache lives under the user's writable generic data location, not the program folder.
QString cacheFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/QZV/ZAddress/");
}

} // namespace

QString ZAddressIniFileName() {
    return Format(QStringLiteral("%s%s"), {ExePath, QStringLiteral("ZAddress.ini")});
}

TZAddressConfig ReadZAddressConfig(const TCustomIniFile& Ini) {
    // A missing key reads as an empty string, which ReadSettings then reports.
    return {Ini.ReadString(kConfig, QStringLiteral("HeadOffice"), QString()),
            Ini.ReadString(kConfig, QStringLiteral("Branch"), QString())};
}

void WriteZAddressConfig(TCustomIniFile& Ini, const TZAddressConfig& Config) {
    Ini.WriteString(kConfig, QStringLiteral("HeadOffice"), Config.HeadOffice);
    Ini.WriteString(kConfig, QStringLiteral("Branch"), Config.Branch);
    Ini.UpdateFile();
}

TAddrPicker::TAddrPicker(TSQLConnection& Conn) : m_conn(Conn) {
    // Only the path is built here; LoadAddress creates the folder when it first saves.
    CacheFile = cacheFolder() + QStringLiteral("AddrBook.cds");
}

void TAddrPicker::ReadSettings() {
    CustomerKey = -1;
    TIniFile ini(ZAddressIniFileName());
    Config = ReadZAddressConfig(ini);
    // Names are trimmed before the check, so a name of only spaces counts as unset. Each unset
    // name gets its own message, but the settings read are still kept.
    if (Trim(Config.HeadOffice).isEmpty())
        MessageDlg(QStringLiteral("โปรดตั้งค่าฐานข้อมูลเครื่องแม่ก่อนใช้งาน"), mtError, mbOK);
    if (Trim(Config.Branch).isEmpty())
        MessageDlg(QStringLiteral("โปรดตั้งค่าฐานข้อมูลเครื่องลูกก่อนใช้งาน"), mtError, mbOK);
}

bool TAddrPicker::connect(const QString& name) {
    return ConnectListedDBMS(m_conn, name);
}

bool TAddrPicker::ConnectHeadOffice() {
    if (!connect(Config.HeadOffice))
        return false;
    // A failed connect returns before this, so ZuvelAliasTradeName keeps its previous value.
    ZuvelAliasTradeName = GetdbxTradeName(Config.HeadOffice);
    ReadSQLIntf(QString());
    return true;
}

bool TAddrPicker::ConnectBranch() {
    return connect(Config.Branch);
}

void TAddrPicker::Disconnect() {
    DisConnectDBMS(m_conn);
}

TAddrSearchResult TAddrPicker::Search(const QString& Text, TClientDataSet& Address) {
    // Blank text goes to SearchAddrBookKey without connecting or closing Address, so the shown
    // customer stays. A throwaway key leaves CustomerKey as it was.
    if (Trim(Text).isEmpty()) {
        std::int32_t none = -1;
        return SearchAddrBookKey(m_conn, Text, none);
    }
    // For real text the previous customer is dropped before connecting, so a failed search shows
    // nothing.
    Address.Close();
    CustomerKey = -1;
    if (!ConnectHeadOffice())
        return TAddrSearchResult::NotFound;
    std::int32_t key = -1;
    TAddrSearchResult result = TAddrSearchResult::NotFound;
    try {
        result = SearchAddrBookKey(m_conn, Text, key);
        // Only a single hit selects a customer; any other result leaves CustomerKey at -1 and
        // Address closed.
        if (result == TAddrSearchResult::One) {
            CustomerKey = key;
            if (LoadAddress(Address))
                CopyToBranch(Address);
        }
    } catch (const std::exception& e) {
        MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
        result = TAddrSearchResult::NotFound;
    }
    // Covers the paths where CopyToBranch did not run, or returned before its own Disconnect.
    Disconnect();
    return result;
}

void TAddrPicker::openCustomerRow(TSQLQuery& Query, TDataSetProvider& Provider, TClientDataSet& Cds,
                                  bool ReadOnly) const {
    Provider.SetDataSet(&Query);
    // poAllowCommandText lets the data set's CommandText take the place of the query's SQL; a
    // read-only load adds poReadOnly.
    Provider.Options =
        ReadOnly ? TProviderOptions{poReadOnly, poAllowCommandText} : TProviderOptions{poAllowCommandText};
    // Without the data module, the data set is linked to the provider directly.
    if (dmZuvel)
        dmZuvel->LinkClientToProvider(Cds, Provider);
    else
        Cds.SetProvider(&Provider);
    // The key is formatted into the SQL as an integer, so CustomerKey must be set before the call.
    Cds.CommandText = Format(QStringLiteral("SELECT * FROM ADDRBOOK WHERE ADDB_KEY = %d"), {CustomerKey});
    Cds.Open();
}

bool TAddrPicker::LoadAddress(TClientDataSet& Address) {
    // Query, provider and data set are all local and released on return; afterwards only CacheFile
    // and Address hold the row.
    TSQLQuery query(&m_conn);
    TDataSetProvider provider;
    TClientDataSet cds;
    openCustomerRow(query, provider, cds, true);
    if (cds.IsEmpty()) {
        MessageDlg(kNotFound, mtError, mbOK);
        return false;
    }
    // The folder may not exist yet on first use.
    QDir().mkpath(QFileInfo(CacheFile).absolutePath());
    cds.SaveToFile(CacheFile);
    cds.Close();
    Address.Close();
    // Address is loaded from the file, not the query, so it no longer depends on the connection
    // that CopyToBranch is about to switch.
    Address.LoadFromFile(CacheFile);
    Address.ReadOnly = true;
    return true;
}

bool TAddrPicker::CopyToBranch(TClientDataSet& Address) {
    // A matching name means the same database. False is returned with no message and without
    // touching the connection.
    if (Config.HeadOffice.compare(Config.Branch, Qt::CaseInsensitive) == 0)
        return false;
    // The head-office session is closed before the same connection object is opened on the branch.
    Disconnect();
    if (!ConnectBranch())
        return false;
    bool ok = false;
    QString reason;
    try {
        TSQLQuery query(&m_conn);
        TDataSetProvider provider;
        TClientDataSet cds;
        openCustomerRow(query, provider, cds, false);
        QStringList missing;
        // Every column of the loaded row must exist in the branch's ADDRBOOK; branch columns
        // absent from the loaded row are not set.
        for (int i = 0; i < Address.FieldCount(); ++i)
            if (!cds.FindField(Address.Fields()[i].FieldName()))
                missing << Address.Fields()[i].FieldName();
        if (!missing.isEmpty()) {
            reason = QStringLiteral("ADDRBOOK: ") + missing.join(QStringLiteral(", "));
        } else {
            // A missing row is appended and an existing one edited, so the copy inserts or updates
            // by key.
            if (cds.IsEmpty())
                cds.Append();
            else
                cds.Edit();
            // Values are matched by field name, so the column order may differ between the two
            // databases.
            for (int i = 0; i < Address.FieldCount(); ++i) {
                const TField& source = Address.Fields()[i];
                cds.FieldByName(source.FieldName()).SetValue(source.Value());
            }
            cds.Post();
            // The handler is set after Post but before ApplyUpdates, where it is called. It
            // records the server's message and aborts the apply.
            cds.OnReconcileError = [&reason](TClientDataSet&, EReconcileError& E, TUpdateKind,
                                             TReconcileAction& Action) {
                reason = E.Message();
                Action = raAbort;
            };
            // ApplyUpdates(0) returns the error count, so any error counts as failure. A failure
            // without a reconcile message still gets the table name as its reason.
            ok = cds.ApplyUpdates(0) == 0;
            if (!ok && reason.isEmpty())
                reason = QStringLiteral("ADDRBOOK");
        }
        cds.Close();
    } catch (const std::exception& e) {
        ok = false;
        reason = QString::fromUtf8(e.what());
    }
    // Missing columns, a refused row and any exception are all reported with the branch's
    // connection name and the reason.
    if (!ok)
        MessageDlg(Format(QStringLiteral("ไม่สามารถบันทึกที่อยู่ลงฐานข้อมูล %s\r\n%s"), {Config.Branch, reason}),
                   mtError, mbOK);
    Disconnect();
    return ok;
}

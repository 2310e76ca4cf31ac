#pragma once
// What the picker program does without its window: its settings (ZAddress.ini), the two
// connections, the customer loaded from the head office into the cache file, and the copy of
// that row into the branch's ADDRBOOK.

#include "framework/addressbook/AddrSearch.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSetProvider.h"
#include "platform/ini/IniFile.h"
#include "platform/sql/SqlConnection.h"
#include "platform/sql/SqlQuery.h"

#include <QString>
#include <cstdint>

// [Config] of ZAddress.ini: the connection names of the head office and of the branch.
struct TZAddressConfig {
    QString HeadOffice;
    QString Branch;
};

// Program folder + "ZAddress.ini".
QString ZAddressIniFileName();
TZAddressConfig ReadZAddressConfig(const zv::TCustomIniFile& Ini);
// Writes [Config] HeadOffice and Branch; other sections and keys stay. Raises when the file
// cannot be written.
void WriteZAddressConfig(zv::TCustomIniFile& Ini, const TZAddressConfig& Config);

class TAddrPicker {
public:
    explicit TAddrPicker(zv::TSQLConnection& Conn);

    TZAddressConfig Config;
    std::int32_t CustomerKey = -1;
    // The last chosen customer (one whole ADDRBOOK row): in the user's data folder, kept.
    QString CacheFile;

    // ReadSettings: the names from ZAddress.ini; a missing one is shown.
    void ReadSettings();
    // Opens the shared connection on the head office (its dialect loaded for the searches) or the
    // branch; a name not in DConnect.ini is shown and gives false.
    bool ConnectHeadOffice();
    bool ConnectBranch();
    void Disconnect();

    // Quick search on the head office; a single hit is loaded and copied to the branch. The
    // connection is closed at the end.
    TAddrSearchResult Search(const QString& Text, zv::TClientDataSet& Address);
    // The row of CustomerKey on the open head-office connection into the cache file and Address
    // (read-only); "ไม่พบที่อยู่ตามข้อความที่ค้นหา" and false without one.
    bool LoadAddress(zv::TClientDataSet& Address);
    // Writes the loaded customer under its key into the branch's ADDRBOOK, column by column name.
    // Nothing is written and the result is false when the two names are the same connection
    // (letter case ignored) or the branch cannot be reached; a column the branch lacks and a row
    // the branch refuses are shown with the reason and give false. The connection is closed at
    // the end.
    bool CopyToBranch(zv::TClientDataSet& Address);

private:
    bool connect(const QString& name);
    // The customer's ADDRBOOK row on the shared connection, opened through a provider.
    void openCustomerRow(zv::TSQLQuery& Query, zv::TDataSetProvider& Provider, zv::TClientDataSet& Cds,
                         bool ReadOnly) const;
    zv::TSQLConnection& m_conn;
};

/*
 * Reads, replaces and seeds the MISCLOOKUP rows of one lookup type. LoadLookupList fills a string
 * list from the table. SaveLookupList rewrites every row of the type inside one transaction, using
 * a client dataset, a deletion-log entry and the running key from TZuvelShNewKey.
 * StandardLookupList reads default items from an ini file instead of the database.
 */
#include "framework/addressbook/MiscLkup.h"

#include "framework/addressbook/ShNewKey.h"
#include "framework/addressbook/ShUpdate.h"
#include "platform/core/Folders.h"
#include "platform/core/SysUtils.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSetErrors.h"
#include "platform/dataset/DataSetProvider.h"
#include "platform/ini/IniFile.h"
#include "platform/sql/SqlQuery.h"
#include "platform/sql/SqlTransaction.h"
#include "share/SQLFuncRpl.h"
#include "share/ZDbPost.h"
#include "share/ZShData.h"
#include "share/ZStrList.h"

#include <QFileInfo>

using namespace zv;

void LoadLookupList(TSQLConnection& Conn, std::int32_t LookupType, QStringList& List) {
    TSQLQuery query(&Conn);
    query.SetSQLText(Format(
        QStringLiteral(
            "SELECT LOOKUP_KEY, LOOKUP_DESC FROM MISCLOOKUP WHERE LOOKUP_TYPE = %d ORDER BY LOOKUP_KEY"),
        {LookupType}));
    // The list is cleared only after Open succeeds, so a failing query leaves the caller's list as
    // it was.
    query.Open();
    List.clear();
    for (; !query.Eof(); query.Next())
        List.append(query.FieldByName(QStringLiteral("LOOKUP_DESC")).AsString());
}

void SaveLookupList(TSQLConnection& Conn, std::int32_t LookupType, const QStringList& List) {
    TSqlTransaction transaction(Conn, TTransactionJoin::Savepoint);
    // The stamp is fetched before anything is deleted, so a missing stamp raises while the stored
    // rows are still untouched.
    const QString stamp = SQLNextRpl(Conn);
    if (stamp.isEmpty())
        throw EDatabaseError(QStringLiteral("No replication stamp for MISCLOOKUP"));
    Conn.ExecuteDirect(Format(QStringLiteral("DELETE FROM MISCLOOKUP WHERE LOOKUP_TYPE = %d"), {LookupType}));
    // AddOn has already shown its own message when it returns false; raising here keeps the
    // deletion from being committed.
    if (!TZuvelShUpdate::AddOn(Conn, QStringLiteral("MISCLOOKUP"), QStringLiteral("LOOKUP_TYPE"), LookupType,
                               stamp))
        throw EDatabaseError(QStringLiteral("ZUVELDELETELOG"));
    // This is read after the delete, so n is the largest key left in the whole table, of any type;
    // each stored row takes the next one.
    std::int32_t n = TZuvelShNewKey::LastAutoKeyOn(Conn);

    TSQLQuery query(&Conn);
    TDataSetProvider provider;
    provider.SetDataSet(&query);
    provider.Options = {poAllowCommandText};
    TClientDataSet cds;
    TZuvelDbPost::SetDataBaseProvider(cds, provider);
    // This gives the client dataset the table's columns; rows are only appended to it, and
    // ApplyUpdates sends just those rows.
    cds.CommandText = QStringLiteral("SELECT * FROM MISCLOOKUP WHERE LOOKUP_AUTOKEY = -1");
    cds.Open();
    TZuvelDbPost::SetSimpleDataSetProperties(cds);
    for (qsizetype i = 0; i < List.size(); ++i) {
        const QString& line = List.at(i);
        if (Trim(line).isEmpty() || line == LookupNewItem)
            continue;
        cds.Append();
        cds.FieldByName(QStringLiteral("LOOKUP_AUTOKEY")).SetAsInteger(++n);
        cds.FieldByName(QStringLiteral("LOOKUP_TYPE")).SetAsInteger(LookupType);
        // The key is the line's position, not a count of stored lines: for {"A", "", "B"} the rows
        // get LOOKUP_KEY 1 and 3 and LOOKUP_AUTOKEY n + 1 and n + 2.
        cds.FieldByName(QStringLiteral("LOOKUP_KEY")).SetAsInteger(static_cast<std::int32_t>(i + 1));
        cds.FieldByName(QStringLiteral("LOOKUP_DESC")).SetAsString(line);
        cds.FieldByName(QStringLiteral("LOOKUP_LASTUPD")).SetAsString(stamp);
        cds.Post();
    }
    // A positive result counts rows that failed to apply; raising here skips Commit, so nothing
    // done by this call is kept.
    if (cds.ApplyUpdates(0) > 0)
        throw EDatabaseError(QStringLiteral("MISCLOOKUP: the list could not be stored"));
    cds.Close();
    transaction.Commit();
}

QStringList StandardLookupList(std::int32_t LookupType) {
    const QString file = FindFileNoCase(Format(
        QStringLiteral("%s%s%s"), {ExePath, QStringLiteral("Structure/"), QStringLiteral("Lookup.ini")}));
    QStringList lines;
    if (file.isEmpty() || !QFileInfo::exists(file))
        return lines;
    TIniFile ini(file);
    // The section name carries the type, so type 9 reads section LOOKUP.9.
    ini.ReadSectionValues(Format(QStringLiteral("LOOKUP.%d"), {LookupType}), lines);
    TZuvelStrList::RemoveNameKey(lines);
    return lines;
}

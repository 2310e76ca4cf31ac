/*
 * Writes one row to ZUVELDELETELOG per call; Add supplies the dmZuvel connection and a fresh
 * stamp, then hands the work to AddOn.
 */
#include "framework/addressbook/ShUpdate.h"

#include "framework/data/DataM.h"
#include "platform/core/SysUtils.h"
#include "platform/dialogs/Dialogs.h"
#include "share/SQLFunc.h"

#include <exception>

using namespace zv;

namespace {
const QString kAddFailed = QStringLiteral("ไม่สามารถเพิ่มรายการในแฟ้ม ZuvelDeleteLog");
} // namespace

bool TZuvelShUpdate::Add(const QString& TableName, const QString& FieldName, std::int32_t FieldData) {
    // Without dmZuvel nothing is written and no message is shown.
    if (FieldData <= 0 || !dmZuvel)
        return false;
    return AddOn(dmZuvel->ZuvelConnection, TableName, FieldName, FieldData, dmZuvel->NextRpl());
}

bool TZuvelShUpdate::AddOn(TSQLConnection& Conn, const QString& TableName, const QString& FieldName,
                           std::int32_t FieldData, const QString& Stamp) {
    if (FieldData <= 0)
        return false;
    bool ok = false;
    try {
        // The key is the current maximum plus one: if the highest DEL_KEY is 41, the new row gets
        // 42.
        const std::int32_t key =
            CountData(Conn, QStringLiteral("SELECT MAX(DEL_KEY) AS RECORDCOUNT FROM ZUVELDELETELOG")) + 1;
        const QString sql =
            Format(QStringLiteral(
                       "INSERT INTO ZUVELDELETELOG ( DEL_KEY, DEL_TABLENAME, DEL_FIELDNAME, DEL_FIELDDATA, "
                       "DEL_LASTUPD) VALUES ( %d, '%s', '%s', %d, '%s')"),
                   {key, TableName, FieldName, FieldData, Stamp});
        // Inside a caller's transaction the statement runs directly, so it commits or rolls back
        // with that transaction; a throw here is caught below and becomes false.
        if (Conn.InTransaction()) {
            Conn.ExecuteDirect(sql);
            ok = true;
        } else {
            ok = RunExecSQL(Conn, sql, false);
        }
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok)
        MessageDlg(kAddFailed, mtError, mbOK);
    return ok;
}

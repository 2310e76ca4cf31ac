/*
 * Reads the single COMPANYINFO row with CMPNY_CODE 1 into a TCompanyInfo. It returns false and
 * leaves the caller's copy untouched when no row comes back or a field read throws.
 */
#include "share/CmpnyRow.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/sql/SqlQuery.h"
#include "share/SQLFunc.h"

using namespace zv;

bool ReadCompanyRow(TSQLConnection& Conn, TCompanyInfo& Info) {
    TSQLQuery query(&Conn);
    RunSQL(query, QStringLiteral("SELECT * FROM COMPANYINFO WHERE CMPNY_CODE = 1"), true);
    // An inactive query, or one with no rows, gives false before any field is read.
    if (!query.Active() || query.Eof())
        return false;
    try {
        auto text = [&query](const char* name) {
            return query.FieldByName(QString::fromLatin1(name)).AsString();
        };
        // The row is filled as a local first, so an exception midway leaves Info as it was.
        TCompanyInfo row;
        row.ThaiCompanyName = text("CMPNY_TCOMPANYNAME");
        row.ThaiAddress_1 = text("CMPNY_TADDRESS_1");
        row.ThaiAddress_2 = text("CMPNY_TADDRESS_2");
        row.ThaiAddress_3 = text("CMPNY_TADDRESS_3");
        row.EngCompanyName = text("CMPNY_ECOMPANYNAME");
        row.EngAddress_1 = text("CMPNY_EADDRESS_1");
        row.EngAddress_2 = text("CMPNY_EADDRESS_2");
        row.EngAddress_3 = text("CMPNY_EADDRESS_3");
        row.TelNo = text("CMPNY_TELNO");
        row.Fax = text("CMPNY_FAX");
        row.Post = text("CMPNY_POST");
        row.TaxID = text("CMPNY_TAXID");
        // FindField tolerates a missing column; without CMPNY_REG_NO the registration number
        // repeats the tax id.
        const TSQLField* regNo = query.FindField(QStringLiteral("CMPNY_REG_NO"));
        row.RegNo = regNo ? regNo->AsString() : row.TaxID;
        const TSQLField* branch = query.FindField(QStringLiteral("CMPNY_BRANCH"));
        row.Branch = branch ? branch->AsString() : QString();
        Info = row;
    } catch (const std::exception& e) {
        MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
        return false;
    }
    return true;
}

#pragma once
// One COMPANYINFO row (CMPNY_CODE = 1): read by the invoice program and the maintenance library.

#include "platform/sql/SqlConnection.h"

#include <QString>

// The values of one COMPANYINFO row.
struct TCompanyInfo {
    QString ThaiCompanyName;
    QString ThaiAddress_1;
    QString ThaiAddress_2;
    QString ThaiAddress_3;
    QString EngCompanyName;
    QString EngAddress_1;
    QString EngAddress_2;
    QString EngAddress_3;
    QString TelNo;
    QString Fax;
    QString Post;
    QString TaxID;
    QString RegNo;  // CMPNY_REG_NO, or the tax id when the table has no such column
    QString Branch; // CMPNY_BRANCH ("สำนักงานใหญ่", "สาขาที่ 00001"); empty without the column
};

// Reads "SELECT * FROM COMPANYINFO WHERE CMPNY_CODE = 1" through RunSQL, errors shown. True and
// the values filled when the row came back; false (values untouched) without a row or on an error.
bool ReadCompanyRow(zv::TSQLConnection& Conn, TCompanyInfo& Info);

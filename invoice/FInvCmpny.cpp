/*
 * Builds and runs the VAT-rate query on the caller's connection. It also fills the program-wide
 * InvCompanyValues from the company row.
 */
#include "invoice/FInvCmpny.h"

#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/sql/SqlQuery.h"
#include "share/SQLFunc.h"
#include "share/ZShData.h"

TCompanyInfo InvCompanyValues;

QString VatRateSQL(zv::TDateTime Date) {
    const QString date = DateTimeToSQLDate(Date);
    return zv::Format(
        QStringLiteral("SELECT VAR_RATE FROM VATRATE WHERE (VAR_ST_DATE <= %s) AND (VAR_EN_DATE >= %s) "
                       "ORDER BY VAR_ST_DATE"),
        {date, date});
}

zv::Currency GetVatRate(zv::TSQLConnection& Conn, zv::TDateTime Date, QString& ErrorText) {
    ErrorText.clear();
    zv::Currency rate = zv::Currency::fromInt(7);
    try {
        zv::TSQLQuery query(&Conn);
        query.SQL = QStringList{VatRateSQL(Date)};
        query.Open();
        // Only the first row is used, so of two overlapping periods the one that starts first
        // wins.
        if (!query.Eof())
            rate = query.FieldByName(QStringLiteral("VAR_RATE")).AsCurrency();
        query.Close();
    } catch (const zv::Exception& e) {
        ErrorText = e.Message();
        rate = zv::Currency::fromInt(7);
    }
    return rate;
}

bool ReadCompanyValues(zv::TSQLConnection& Conn, TCompanyInfo& Values) {
    return ReadCompanyRow(Conn, Values);
}

bool ReadCompanyValues(zv::TSQLConnection& Conn) {
    return ReadCompanyValues(Conn, InvCompanyValues);
}

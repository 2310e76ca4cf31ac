#include "invoice/FInvCmpny.h"

#include "platform/core/SysUtils.h"
#include "platform/sql/SqlQuery.h"
#include "share/SQLFunc.h"
#include "share/ZShData.h"

TCompanyInfo InvCompanyValues;

zv::Currency GetVatRate(zv::TSQLConnection& Conn, zv::TDateTime Date, bool* Ok) {
    const QString date = DateTimeToSQLDate(Date);
    zv::TSQLQuery query(&Conn);
    RunSQL(query,
           zv::Format(QStringLiteral(
                          "SELECT VAR_RATE FROM VATRATE WHERE (VAR_ST_DATE <= %s) AND (VAR_EN_DATE >= %s) "
                          "ORDER BY VAR_ST_DATE"),
                      {date, date}),
           true);
    if (Ok)
        *Ok = query.Active();
    zv::Currency rate = zv::Currency::fromInt(7);
    if (query.Active() && !query.Eof())
        rate = query.FieldByName(QStringLiteral("VAR_RATE")).AsCurrency();
    query.Close();
    return rate;
}

bool ReadCompanyValues(zv::TSQLConnection& Conn, TCompanyInfo& Values) {
    return ReadCompanyRow(Conn, Values);
}

bool ReadCompanyValues(zv::TSQLConnection& Conn) {
    return ReadCompanyValues(Conn, InvCompanyValues);
}

#include "invoice/Customer.h"

#include "platform/core/SysUtils.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSetProvider.h"
#include "platform/sql/SqlQuery.h"
#include "share/ZDbPost.h"
#include "share/ZShData.h"

#include <QStringList>

using namespace zv;

QString AddrSearchSQL(const QString& SearchText) {
    return QStringLiteral("SELECT * FROM ADDRBOOK WHERE ADDB_SEARCH = ") + QuotedStr(SearchText);
}

QString AddrPhoneSQL(const QString& SearchText) {
    return QStringLiteral("SELECT * FROM ADDRBOOK WHERE ") +
           SQLCompareCmd(QStringLiteral("ADDB_PHONE"), SearchText, false, 1);
}

QString LoadAddressSQL(std::int32_t CustomerKey) {
    return QStringList{QStringLiteral("SELECT ADDB_COMPANY, ADDB_BRANCH, ADDB_TAX_ID,"),
                       QStringLiteral("ADDB_ADDB_1, ADDB_ADDB_2, ADDB_ADDB_3, ADDB_PROVINCE,"),
                       QStringLiteral("ADDB_POST, ADDB_PHONE, ADDB_FAX, ADDB_WEBSITE"),
                       Format(QStringLiteral("FROM ADDRBOOK WHERE ADDB_KEY = %d"), {CustomerKey})}
        .join(QStringLiteral("\r\n"));
}

namespace {

TAddrSearchResult runSearch(TSQLConnection& conn, const QString& sql) {
    TSQLQuery query(&conn);
    query.ParamCheck = false;
    query.SetSQLText(sql);
    query.Open();
    TAddrSearchResult result;
    while (!query.Eof()) {
        if (++result.Rows == 1)
            result.CustomerKey = query.FieldByName(QStringLiteral("ADDB_KEY")).AsInteger();
        query.Next();
    }
    if (result.Rows != 1)
        result.CustomerKey = -1;
    return result;
}

} // namespace

TAddrSearchResult FindAddrBook(TSQLConnection& Conn, const QString& SearchText) {
    TAddrSearchResult found = runSearch(Conn, AddrSearchSQL(SearchText));
    if (found.Rows == 0) {
        const QString phone = AddrPhoneSQL(SearchText);
        if (!phone.endsWith(QStringLiteral("WHERE ")))
            found = runSearch(Conn, phone);
    }
    return found;
}

bool SaveAddressFile(TSQLConnection& Conn, std::int32_t CustomerKey, const QString& FileName) {
    // Declared so that the dataset goes before its provider and query.
    TSQLQuery query(&Conn);
    query.ParamCheck = false;
    TDataSetProvider provider(QStringLiteral("pvAddrBook"));
    TClientDataSet cds(QStringLiteral("cdsAddrBook"));
    provider.SetDataSet(&query);
    provider.Options = TProviderOptions{poReadOnly, poAllowCommandText};
    TZuvelDbPost::SetDataBaseProvider(cds, provider);
    cds.CommandText = LoadAddressSQL(CustomerKey);
    cds.Open();
    const bool found = !cds.IsEmpty();
    if (found)
        cds.SaveToFile(FileName);
    cds.Close();
    return found;
}

/*
 * Builds the address-book query for one customer key and saves the rows it returns to a
 * data-packet file, through a read-only provider and client dataset.
 */
#include "invoice/Customer.h"

#include "platform/core/SysUtils.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSetProvider.h"
#include "platform/sql/SqlQuery.h"
#include "share/ZDbPost.h"

#include <QStringList>

using namespace zv;

// The four lines are joined with CRLF, and the key is formatted with %d; for key 42 the last line
// reads FROM ADDRBOOK WHERE ADDB_KEY = 42.
QString LoadAddressSQL(std::int32_t CustomerKey) {
    return QStringList{QStringLiteral("SELECT ADDB_COMPANY, ADDB_BRANCH, ADDB_TAX_ID,"),
                       QStringLiteral("ADDB_ADDB_1, ADDB_ADDB_2, ADDB_ADDB_3, ADDB_PROVINCE,"),
                       QStringLiteral("ADDB_POST, ADDB_PHONE, ADDB_FAX, ADDB_WEBSITE"),
                       Format(QStringLiteral("FROM ADDRBOOK WHERE ADDB_KEY = %d"), {CustomerKey})}
        .join(QStringLiteral("\r\n"));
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
    // Any returned row counts as found, and only then is the file written; the dataset is closed
    // either way.
    const bool found = !cds.IsEmpty();
    if (found)
        cds.SaveToFile(FileName);
    cds.Close();
    return found;
}

/*
 * Reads the DOCTYPE rows whose property is the full-tax-invoice value, in code order. Each row
 * becomes a display text with its key for the settings dialog's list.
 */
#include "invoice/FInvDocTypes.h"

#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/sql/SqlQuery.h"

namespace {
// Document-type property of full tax invoices.
constexpr int kFullTaxInvoiceProperty = 103;
} // namespace

QString TFullInvDocTypes::SQL() {
    return zv::Format(
        QStringLiteral("SELECT DT_KEY, DT_DOCCODE, DT_THAIDESC FROM DOCTYPE WHERE DT_PROPERTIES=%d "
                       "ORDER BY DT_DOCCODE"),
        {kFullTaxInvoiceProperty});
}

bool TFullInvDocTypes::Read(zv::TSQLConnection& Conn, QString& ErrorText) {
    Items.clear();
    ErrorText.clear();
    try {
        zv::TSQLQuery query(&Conn);
        query.SQL = QStringList{SQL()};
        query.Open();
        // A row with code A and description B becomes the text "A.B", paired with its DT_KEY.
        for (; !query.Eof(); query.Next())
            Items.append({zv::Format(QStringLiteral("%s.%s"),
                                     {query.FieldByName(QStringLiteral("DT_DOCCODE")).AsString(),
                                      query.FieldByName(QStringLiteral("DT_THAIDESC")).AsString()}),
                          query.FieldByName(QStringLiteral("DT_KEY")).AsInteger()});
        query.Close();
        return true;
    } catch (const zv::Exception& e) {
        // The list is cleared again so that rows appended before a failure mid-read do not remain.
        Items.clear();
        ErrorText = e.Message();
        return false;
    }
}

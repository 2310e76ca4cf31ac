/*
 * Numbers an invoice and fills its print dataset. DrawDocumentNumber takes the next number from
 * the document numbering while a process-wide key generator exists; NumberWithoutDrawing covers
 * the typed and abbreviated modes. CompletePrintData writes the number, print count and customer
 * into every row. The two text functions build the messages shown when printing fails or stays
 * queued.
 */
#include "invoice/InvoicePrint.h"

#include "framework/keys/NewKey.h"
#include "framework/keys/ZvGkIntf.h"
#include "invoice/sale/SaleLines.h"
#include "platform/core/SysUtils.h"
#include "share/ZString.h"

using namespace zv;

namespace {
const QString kTypedMissing = QStringLiteral("โปรดบันทึกเลขที่ใบกำกับภาษีเต็มรูปก่อนพิมพ์");

// Frees the process-wide key generator however the draw ends.
struct GenKeyScope {
    // The first argument is false, so the generator is made without the key server.
    GenKeyScope(TSQLConnection& conn) {
        ZuvelGenKeyIntf = std::make_unique<TZuvelGenKeyIntf>(false, QStringLiteral("ZInvoice"),
                                                             QStringLiteral("FConnectionName"), &conn);
    }
    // The reset runs on every exit from the scope, including an exception thrown by the draw.
    ~GenKeyScope() { ZuvelGenKeyIntf.reset(); }
    GenKeyScope(const GenKeyScope&) = delete;
    GenKeyScope& operator=(const GenKeyScope&) = delete;
};
} // namespace

QString DrawDocumentNumber(TSQLConnection& Conn, std::int32_t DtFullTInv, TDateTime Date) {
    GenKeyScope scope(Conn);
    // Declared after the scope, so newKey is destroyed before the generator is freed.
    TZuvelNewKey newKey(&Conn);
    return newKey.NewDocumentRef(DtFullTInv, Date);
}

bool NumberWithoutDrawing(int Mode, bool NeedFullInvNo, const QString& PshNoDigits, QString& FullInvNo,
                          QString& Message) {
    Message.clear();
    switch (Mode) {
    case 0:
        // The typed number may be empty when the report does not need one; then numbering succeeds
        // with an empty number.
        if (TZuvelString::Empty(TVariant(FullInvNo)) && NeedFullInvNo) {
            Message = kTypedMissing;
            return false;
        }
        return true;
    case 1:
        // Mode 1 overwrites whatever was typed with the abbreviated number's digits.
        FullInvNo = PshNoDigits;
        return true;
    default:
        // Mode 2 and any unknown mode fail with Message left empty, which tells them apart from
        // the typed-number failure above.
        return false;
    }
}

void CompletePrintData(TClientDataSet& FullTInv, TClientDataSet& Address, int SaleLineKind,
                       const QString& FullInvNo, std::int32_t PrintCount, std::int32_t CustomerKey) {
    // Decided once for all rows: no customer fields are copied for other kinds or when the address
    // dataset is closed.
    const bool copyAddress = SaleLineKind >= 0 && SaleLineKind <= 2 && Address.Active();
    FullTInv.First();
    while (!FullTInv.Eof()) {
        FullTInv.Edit();
        if (copyAddress)
            TSaleLines::CopyFieldsByPosition(Address, FullTInv, 0, 0);
        FullTInv.FieldByName(QStringLiteral("PSH_TAX_INV")).SetAsString(FullInvNo);
        FullTInv.FieldByName(QStringLiteral("PSH_CNT_INV")).SetAsInteger(PrintCount);
        FullTInv.FieldByName(QStringLiteral("PSH_ADDB")).SetAsInteger(CustomerKey);
        FullTInv.Post();
        FullTInv.Next();
    }
    // Leaves the cursor on the first row; an empty dataset skips the loop and only this runs.
    FullTInv.First();
}

QString PrintFailedText(const QString& FullInvNo, const QString& Reason) {
    return Format(QStringLiteral("พิมพ์ใบกำกับภาษีเต็มรูปเลขที่ %s ไม่สำเร็จ\r\n%s"), {FullInvNo, Reason});
}

QString PrintQueuedText(const QString& FullInvNo, const QString& Printer, int JobId) {
    return Format(
        QStringLiteral("ใบกำกับภาษีเต็มรูปเลขที่ %s อยู่ในคิวของเครื่องพิมพ์ %s (งานพิมพ์หมายเลข %d) ยังไม่ได้พิมพ์ออกมา"),
        {FullInvNo, Printer, JobId});
}

#pragma once
// Numbering and completing an invoice: the full number drawn from the document numbering, and the
// print dataset completed with the customer and the number before it is printed.

#include "platform/core/DateTime.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/sql/SqlConnection.h"

#include <QString>
#include <cstdint>

// The next full number of the document type for the date, on an open head-office connection:
// the process-wide key generator exists (key server off) only for the draw. "?" when none could
// be drawn.
QString DrawDocumentNumber(zv::TSQLConnection& Conn, std::int32_t DtFullTInv, zv::TDateTime Date);

// Step 1 of numbering, for the modes that need no database: 0 typed (fails when the number is
// empty and the report needs one), 1 the twelve digits of the abbreviated number. Other modes
// give false; Message receives the text to show (empty: nothing to show).
bool NumberWithoutDrawing(int Mode, bool NeedFullInvNo, const QString& PshNoDigits, QString& FullInvNo,
                          QString& Message);

// Every row of the print dataset: the customer fields by position from the address dataset (kinds
// 0, 1 and 2; none when it is closed), then the number, the print count and the customer key.
void CompletePrintData(zv::TClientDataSet& FullTInv, zv::TClientDataSet& Address, int SaleLineKind,
                       const QString& FullInvNo, std::int32_t PrintCount, std::int32_t CustomerKey);

// Shown when the sale was stamped and printing then failed.
QString PrintFailedText(const QString& FullInvNo, const QString& Reason);
// Shown when the job went to the printer's queue and was not printed by the end of the wait.
QString PrintQueuedText(const QString& FullInvNo, const QString& Printer, int JobId);

#pragma once
// What the invoice program reads for an invoice's tax rate and issuer: the VAT rate in force on
// a date (table VATRATE) and the head office's company values (table COMPANYINFO).

#include "platform/core/Currency.h"
#include "platform/core/DateTime.h"
#include "platform/sql/SqlConnection.h"
#include "share/CmpnyRow.h"

// The rate in percent of the period covering the date with the earliest start; 7 when no period
// covers it. A failing query shows nothing: it gives 7 with the driver's message in ErrorText
// (cleared on success), for the caller to show.
zv::Currency GetVatRate(zv::TSQLConnection& Conn, zv::TDateTime Date, QString& ErrorText);
// Its statement, the date as the dialect's date literal.
QString VatRateSQL(zv::TDateTime Date);

// The company values of the invoice program: empty at start, kept for the rest of the run.
extern TCompanyInfo InvCompanyValues;

// Fills the values from the COMPANYINFO row; without a row, or on an error (shown), they keep
// what they held and the result is false.
bool ReadCompanyValues(zv::TSQLConnection& Conn, TCompanyInfo& Values);
// The same into InvCompanyValues.
bool ReadCompanyValues(zv::TSQLConnection& Conn);

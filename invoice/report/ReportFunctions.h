#pragma once
// The report formulas' functions that need the shared library: amounts in Thai and English words
// and Buddhist-era dates.

// Registers ThaiBahtText(amount), EngBahtText(amount), ThaiDate(date) (dd/mm/yyyy, Buddhist
// year) and ThaiMonthYear(date) (Thai month name, ", " and the Buddhist year) with the report
// engine. Calling it again changes nothing.
void RegisterInvoiceReportFunctions();

#pragma once
// The customer side of the invoice program: the address-book search by search key or phone, and
// one customer saved into the address file from which the main form and the invoice take it.

#include "platform/sql/SqlConnection.h"

#include <QString>
#include <cstdint>

// Every column of the rows whose ADDB_SEARCH is the text (a quoted literal).
QString AddrSearchSQL(const QString& SearchText);
// Every column of the rows whose ADDB_PHONE contains the text (the dialect's contains-comparison,
// match case off).
QString AddrPhoneSQL(const QString& SearchText);
// The eleven customer columns of one key, four lines joined by line breaks.
QString LoadAddressSQL(std::int32_t CustomerKey);

struct TAddrSearchResult {
    int Rows = 0;                  // rows of the query that found some (0: none)
    std::int32_t CustomerKey = -1; // ADDB_KEY when there was exactly one
};

// By search key, then by phone when the first finds nothing. Errors of the queries pass on.
TAddrSearchResult FindAddrBook(zv::TSQLConnection& Conn, const QString& SearchText);
// Saves the customer's row to the file as a data packet; false (no file written) when there is no
// such row. Errors pass on.
bool SaveAddressFile(zv::TSQLConnection& Conn, std::int32_t CustomerKey, const QString& FileName);

#pragma once
// The customer of the invoice program: one customer saved into the address file from which the
// main form and the invoice take it.

#include "platform/sql/SqlConnection.h"

#include <QString>
#include <cstdint>

// The eleven customer columns of one key, four lines joined by line breaks.
QString LoadAddressSQL(std::int32_t CustomerKey);

// Saves the customer's row to the file as a data packet; false (no file written) when there is no
// such row. Errors pass on.
bool SaveAddressFile(zv::TSQLConnection& Conn, std::int32_t CustomerKey, const QString& FileName);

#pragma once
// The quick customer search of both programs: the search key of ADDRBOOK first, then the phone
// numbers that contain the text.

#include "platform/sql/SqlConnection.h"

#include <QString>
#include <cstdint>

enum class TAddrSearchResult { NoText, NotFound, One, Several };

// Runs the search on the open connection and shows the programs' messages: no text ("โปรดระบุ
// ข้อความสำหรับค้นหา"), nothing found, several found. Key receives ADDB_KEY of a single hit.
// The typed text stays inside its literals: it can never end them or change the statement.
TAddrSearchResult SearchAddrBookKey(zv::TSQLConnection& Conn, const QString& Text, std::int32_t& Key);

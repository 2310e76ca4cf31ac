#pragma once
// Replication stamps (ZUVELSYNC), database identity (ZUVELVERSION) and access rights (SCTYTAB).

#include "platform/sql/SqlConnection.h"

#include <QString>
#include <cstdint>

// The next stamp, "0" and a 16-digit counter, stored in ZUVELSYNC before it is handed out.
// Draws are serialised by a row lock and a conditional update, so concurrent programs never
// receive the same stamp. A stamp that cannot be stored is never returned: the error is shown
// and EAbort is raised. A stored text that is no number raises EConvertError.
QString SQLNextRpl(zv::TSQLConnection& Conn);
// The same, the counter raised to at least Value (1 when the table has no row yet).
QString UpdateNextRpl(zv::TSQLConnection& Conn, std::int64_t Value);
// The last stamp handed out (seventeen zeros without a row); errors are not shown.
QString SQLReadRpl(zv::TSQLConnection& Conn);
// SYN_LASTUPD of the counter row, or empty.
QString SQLReadRpldate(zv::TSQLConnection& Conn);

// VER_GUID and VER_DATA_ID of ZUVELVERSION, or empty.
QString OriginID(zv::TSQLConnection& Conn);
QString DataID(zv::TSQLConnection& Conn);

// The right in column RightColumn of SCTYTAB is "Y" for the position and template; position or
// template 0 grants it without asking.
bool MayIdo(zv::TSQLConnection& Conn, std::int32_t Posn, std::int32_t TempDef, const QString& RightColumn);
bool MayICanRead(zv::TSQLConnection& Conn, std::int32_t Posn, std::int32_t TempDef);
bool MayICanWrite(zv::TSQLConnection& Conn, std::int32_t Posn, std::int32_t TempDef);
bool MayICanInsert(zv::TSQLConnection& Conn, std::int32_t Posn, std::int32_t TempDef);
bool MayICanDelete(zv::TSQLConnection& Conn, std::int32_t Posn, std::int32_t TempDef);
bool MayICanExecute(zv::TSQLConnection& Conn, std::int32_t Posn, std::int32_t TempDef);
bool MayICanReadOrWrite(zv::TSQLConnection& Conn, std::int32_t Posn, std::int32_t TempDef);
bool MayICanInsertOrWrite(zv::TSQLConnection& Conn, std::int32_t Posn, std::int32_t TempDef);

#pragma once
// Short lists of choices in table MISCLOOKUP, one set of rows per lookup type (9: provinces).

#include "platform/sql/SqlConnection.h"

#include <QString>
#include <QStringList>
#include <cstdint>

// The lookup type of the provinces of the address book.
inline constexpr std::int32_t LookupProvince = 9;
// The text a new item of the list editor shows until it is typed over; never stored.
inline const QString LookupNewItem = QStringLiteral("<NEW>");

// The list becomes the LOOKUP_DESC values of the type in LOOKUP_KEY order (errors raise).
void LoadLookupList(zv::TSQLConnection& Conn, std::int32_t LookupType, QStringList& List);
// Replaces the stored list of the type by the lines, all or nothing: one stamp for every row,
// the rows of the type deleted and the deletion logged, each non-blank line i stored with
// LOOKUP_KEY i + 1 and the next LOOKUP_AUTOKEY. Blank lines and the new-item text are skipped
// (their positions stay free). Any failure rolls everything back and raises to the caller.
void SaveLookupList(zv::TSQLConnection& Conn, std::int32_t LookupType, const QStringList& List);

// The standard list of the type: the values of section "LOOKUP.<type>" of
// <program folder>/Structure/Lookup.ini in file order; empty without the file or section.
QStringList StandardLookupList(std::int32_t LookupType);

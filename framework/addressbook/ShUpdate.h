#pragma once
// TZuvelShUpdate: the deletion log (table ZUVELDELETELOG) that other databases repeat.

#include "platform/sql/SqlConnection.h"

#include <QString>
#include <cstdint>

class TZuvelShUpdate {
public:
    // Appends one deletion row on the connection of dmZuvel: key MAX(DEL_KEY) + 1, a fresh
    // replication stamp. Nothing is written and false returned for field data 0 or below; a failed
    // insert shows "ไม่สามารถเพิ่มรายการในแฟ้ม ZuvelDeleteLog" and gives false. Inside an open
    // transaction the row joins it.
    bool Add(const QString& TableName, const QString& FieldName, std::int32_t FieldData);
    // The same on the given connection with the given stamp.
    static bool AddOn(zv::TSQLConnection& Conn, const QString& TableName, const QString& FieldName,
                      std::int32_t FieldData, const QString& Stamp);
};

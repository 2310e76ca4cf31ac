/*
 * Reports the highest LOOKUP_AUTOKEY in MISCLOOKUP, either on the dmZuvel connection or on a given
 * one; without dmZuvel the result is 0.
 */
#include "framework/addressbook/ShNewKey.h"

#include "framework/data/DataM.h"
#include "share/SQLFunc.h"

std::int32_t TZuvelShNewKey::LastAutoKey() {
    return dmZuvel ? LastAutoKeyOn(dmZuvel->ZuvelConnection) : 0;
}

std::int32_t TZuvelShNewKey::LastAutoKeyOn(zv::TSQLConnection& Conn) {
    return CountData(Conn, QStringLiteral("SELECT MAX(LOOKUP_AUTOKEY) AS RECORDCOUNT FROM MISCLOOKUP"));
}

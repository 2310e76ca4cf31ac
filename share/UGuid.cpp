/*
 * Returns a new random QUuid as braced, upper-case text on each call.
 */
#include "share/UGuid.h"

#include <QUuid>

QString GetGuid() {
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

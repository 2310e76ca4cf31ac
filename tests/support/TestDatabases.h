#pragma once
// Parameters of the private MariaDB server that scripts/test starts. A test that needs it fails
// (never skips) when it is missing.

#include "MariaDbServer.h"

#include <QString>

namespace zvtest {

// Reads ZUVEL_TEST_MYSQL_SOCKET / _USER / _PASSWORD; fails the current test when unset.
MariaDbServer mariaDbServer();

// Creates a fresh, empty database on the private server and returns its name (unique per call).
QString createMariaDbDatabase(const QString& prefix);
void dropMariaDbDatabase(const QString& name);

} // namespace zvtest

#pragma once
// Random SQL scripts that the database's own command-line client loads without an error, for
// comparing the setup runner with the client: every kind of comment, quotes with escapes and
// embedded terminators, line breaks inside literals, dash lines, executable comments above and
// below the server's version, DELIMITER changes with procedure and trigger bodies, the script's
// own sql_mode (NO_BACKSLASH_ESCAPES, ANSI_QUOTES), transactions, several statements in one
// DELIMITER block, the client's word commands, a failing statement in the script's transaction.
// The same seed gives the same script with every compiler.

#include <QByteArray>
#include <cstdint>

namespace zvtest {

// A script for the mariadb client on a MariaDB 10.11 server: a table g filled with generated
// literals, now and then procedures, functions and triggers.
QByteArray generateMariaDbScript(std::uint64_t seed);

// A script for the sqlite3 shell: a table g filled with generated literals, triggers, the
// script's own BEGIN / COMMIT / ROLLBACK.
QByteArray generateSqliteScript(std::uint64_t seed);

// The script ends with its own transaction holding a statement that fails: the client (sqlite3
// with -bail) stops there and nothing of that transaction stays.
bool GeneratedScriptFails(const QByteArray& script);

} // namespace zvtest

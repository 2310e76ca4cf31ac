#pragma once
// Random SQL scripts that the database's own command-line client loads without an error, for
// comparing the setup runner with the client: every kind of comment, quotes with escapes and
// embedded terminators, line breaks inside literals, dash lines, executable comments above and
// below the server's version, DELIMITER changes with procedure and trigger bodies, the script's
// own sql_mode (NO_BACKSLASH_ESCAPES, ANSI_QUOTES), transactions, several statements in one
// DELIMITER block, the client's word commands, a failing statement in the script's transaction.
// The same seed gives the same script with every compiler.

#include <QByteArray>
#include <QStringList>
#include <cstdint>

namespace zvtest {

// A script for the mariadb client on a MariaDB 10.11 server: a table g filled with generated
// literals, now and then procedures, functions and triggers.
QByteArray generateMariaDbScript(std::uint64_t seed);

// A script for the sqlite3 shell: a table g filled with generated literals, triggers, the
// script's own BEGIN / COMMIT / ROLLBACK.
QByteArray generateSqliteScript(std::uint64_t seed);

// A script and how its client is run (mariadb's options).
struct GeneratedScript {
    QByteArray script;
    QStringList clientOptions;
};

// A script for the mariadb client on the file's bytes and the script's session: a UTF-8 file
// naming utf8mb4 (with a collation now and then) holding raw bytes and 4-byte characters in texts
// and BLOBs, or a code page 874 file naming tis620 or nothing (the client then told tis620) holding
// Thai words whose bytes also read as UTF-8; PREPARE and EXECUTE IMMEDIATE texts, sql_mode changed
// through dynamic SQL and expressions, SET NAMES with a collation.
GeneratedScript generateMariaDbBytesScript(std::uint64_t seed);
// The script ends with its own transaction holding a statement that fails: the client (sqlite3
// with -bail) stops there and nothing of that transaction stays.
bool GeneratedScriptFails(const QByteArray& script);

} // namespace zvtest

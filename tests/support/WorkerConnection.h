#pragma once
// For the programs the tests start as processes of their own: the connection named on their
// command line.

#include "platform/sql/SqlConnection.h"

#include <QString>
#include <cstdio>
#include <exception>

namespace zvtest {

// Opens conn on the driver with its parameters joined by '|'; says on stderr why it cannot.
inline bool openWorkerConnection(zv::TSQLConnection& conn, const QString& connectionName,
                                 const QString& driver, const QString& params) {
    conn.ConnectionName = connectionName;
    conn.DriverName = driver;
    conn.Params = params.split(u'|');
    conn.LoginPrompt = false;
    try {
        conn.Open();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot open: %s\n", e.what());
        return false;
    }
    return true;
}

} // namespace zvtest

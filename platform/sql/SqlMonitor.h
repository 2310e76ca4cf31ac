#pragma once
// TSQLMonitor: collects the statements one connection runs while it is active, as trace lines.

#include "platform/sql/SqlConnection.h"

#include <QMutex>
#include <QStringList>

namespace zv {

class TSQLMonitor {
public:
    TSQLMonitor();
    ~TSQLMonitor();
    TSQLMonitor(const TSQLMonitor&) = delete;
    TSQLMonitor& operator=(const TSQLMonitor&) = delete;

    // The connection watched; changing it while active keeps the collected lines.
    void SetSQLConnection(TSQLConnection* connection);
    TSQLConnection* SQLConnection() const { return m_connection; }
    void SetActive(bool active);
    bool Active() const { return m_active; }

    // The lines collected since the last clear: the statement, and an error line after a failed one.
    QStringList TraceList() const;
    void ClearTraceList();

    // Called by the connection layer for every statement it runs.
    static void Report(const TSqlTraceEvent& event);

private:
    void add(const TSqlTraceEvent& event);

    TSQLConnection* m_connection = nullptr;
    bool m_active = false;
    mutable QMutex m_mutex;
    QStringList m_lines;
};

} // namespace zv

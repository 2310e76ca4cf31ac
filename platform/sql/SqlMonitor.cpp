/*
 * Keeps one process-wide list of active monitors under a shared mutex: SetActive adds or removes a
 * monitor, and Report walks the list under that mutex and hands each event to the monitors
 * watching its connection. Each monitor appends lines under its own mutex. The destructor
 * deactivates first, so Report cannot reach a monitor past its destruction.
 */
#include "platform/sql/SqlMonitor.h"

#include <QMutexLocker>
#include <algorithm>
#include <vector>

namespace zv {

namespace {

QMutex& registryMutex() {
    static QMutex m;
    return m;
}

std::vector<TSQLMonitor*>& activeMonitors() {
    static std::vector<TSQLMonitor*> monitors;
    return monitors;
}

} // namespace

TSQLMonitor::TSQLMonitor() = default;

TSQLMonitor::~TSQLMonitor() {
    SetActive(false);
}

void TSQLMonitor::SetSQLConnection(TSQLConnection* connection) {
    QMutexLocker lock(&registryMutex());
    m_connection = connection;
}

void TSQLMonitor::SetActive(bool active) {
    QMutexLocker lock(&registryMutex());
    auto& monitors = activeMonitors();
    // Removing before adding keeps each monitor listed at most once, so activating twice does not
    // record each statement twice.
    monitors.erase(std::remove(monitors.begin(), monitors.end(), this), monitors.end());
    if (active)
        monitors.push_back(this);
    m_active = active;
}

QStringList TSQLMonitor::TraceList() const {
    QMutexLocker lock(&m_mutex);
    return m_lines;
}

void TSQLMonitor::ClearTraceList() {
    QMutexLocker lock(&m_mutex);
    m_lines.clear();
}

void TSQLMonitor::add(const TSqlTraceEvent& event) {
    QMutexLocker lock(&m_mutex);
    m_lines << event.SQL;
    if (!event.Succeeded)
        m_lines << QStringLiteral("-- error: ") + event.ErrorMessage;
}

void TSQLMonitor::Report(const TSqlTraceEvent& event) {
    QMutexLocker lock(&registryMutex());
    // A monitor with no connection set matches no event, even one whose Connection is null.
    for (TSQLMonitor* m : activeMonitors())
        if (m->m_connection && m->m_connection == event.Connection)
            m->add(event);
}

} // namespace zv

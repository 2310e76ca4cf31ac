/*
 * Runs a unit of work on a TSQLConnection: the constructor starts a read-committed transaction, or
 * joins the open one either by sharing it or under a fresh savepoint. Commit, Rollback and the
 * destructor end only what the constructor began, each at most once through m_done.
 */
#include "platform/sql/SqlTransaction.h"

#include <atomic>

namespace zv {

namespace {
// Each scope its own name: on Firebird a savepoint of a name already taken replaces the older one.
std::atomic<std::uint32_t> savepointCount{0};
} // namespace

TSqlTransaction::TSqlTransaction(TSQLConnection& conn, TTransactionJoin join, std::int32_t* counter)
    : m_conn(conn) {
    // With Refuse the constructor goes on to StartTransaction even while a transaction is open,
    // leaving the error to the connection.
    if (conn.InTransaction() && join != TTransactionJoin::Refuse) {
        if (join == TTransactionJoin::Savepoint) {
            m_savepoint = QStringLiteral("ZV_SCOPE_%1").arg(++savepointCount);
            conn.ExecuteDirect(QStringLiteral("SAVEPOINT ") + m_savepoint);
            m_mode = Mode::Savepoint;
        } else {
            m_mode = Mode::Shared;
        }
        m_desc.TransactionID = conn.TransactionID();
        return;
    }
    if (counter)
        m_desc.TransactionID =
            static_cast<std::uint32_t>(std::atomic_ref<std::int32_t>(*counter).fetch_add(1) + 1);
    m_desc.IsolationLevel = xilREADCOMMITTED;
    conn.StartTransaction(m_desc);
}

TSqlTransaction::~TSqlTransaction() {
    if (m_done)
        return;
    try {
        Rollback();
    } catch (const std::exception&) {
    }
}

void TSqlTransaction::Commit() {
    if (m_done)
        return;
    if (m_mode == Mode::Started)
        m_conn.Commit(m_desc);
    else if (m_mode == Mode::Savepoint)
        m_conn.ExecuteDirect(QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
    m_done = true;
}

void TSqlTransaction::Rollback() {
    if (m_done)
        return;
    // Marked done before the call, so a rollback that throws is not tried again by the destructor;
    // Commit marks done only after it succeeds.
    m_done = true;
    if (m_mode == Mode::Started)
        m_conn.Rollback(m_desc);
    else if (m_mode == Mode::Savepoint)
        m_conn.ExecuteDirect(QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_savepoint);
}

} // namespace zv

#pragma once
// One unit of work on a connection: starts a transaction or joins the open one, commits when
// asked, and rolls back what it began when the scope ends without a commit.

#include "platform/sql/SqlConnection.h"

#include <cstdint>

namespace zv {

// What a unit of work does when the connection already has an open transaction.
enum class TTransactionJoin {
    Refuse,   // raise the connection's error for a second transaction
    Share,    // take part in it: commit and rollback are left to its owner
    Savepoint // take part under a savepoint: a rollback returns to it, a commit releases it
};

class TSqlTransaction {
public:
    // Starts a read-committed transaction, or joins the open one as join says. With a counter,
    // a transaction started here takes the counter's next value (raised atomically) as its id;
    // a joined one leaves the counter alone.
    TSqlTransaction(TSQLConnection& conn, TTransactionJoin join, std::int32_t* counter = nullptr);
    // Rolls back what was begun here unless it was committed; a failing rollback is swallowed
    // (the error that ended the scope is the one to report).
    ~TSqlTransaction();
    TSqlTransaction(const TSqlTransaction&) = delete;
    TSqlTransaction& operator=(const TSqlTransaction&) = delete;

    // Commits a started transaction, releases a savepoint; nothing for a shared one. A failing
    // commit throws and leaves the scope to roll back.
    void Commit();
    // Rolls back now (to the savepoint when joined so); throws when that fails.
    void Rollback();

    // The transaction was started here (not joined).
    bool Started() const { return m_mode == Mode::Started; }
    const TTransactionDesc& Desc() const { return m_desc; }

private:
    enum class Mode { Started, Savepoint, Shared };
    TSQLConnection& m_conn;
    TTransactionDesc m_desc;
    QString m_savepoint;
    Mode m_mode = Mode::Started;
    bool m_done = false;
};

} // namespace zv

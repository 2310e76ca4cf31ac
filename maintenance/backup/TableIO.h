#pragma once
// Moving table rows between the database and data-packet files one row at a time: a query's rows
// written to a packet file, and packet rows appended to a table through bound multi-row INSERTs.
// Shared by the backup, the restore, the script runner and the zip package.

#include "platform/dataset/DataPacket.h"
#include "platform/sql/SqlConnection.h"
#include "platform/sql/SqlQuery.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zvmaint {

// A table or column name made only of letters, digits, "_" and "$", not starting with a digit.
// Names from files and settings that go into statements must pass this.
bool IsPlainIdentifier(const QString& name);

// The packet fields of the open query's columns.
std::vector<zv::TPacketField> PacketFieldsOf(const zv::TSQLQuery& query);
bool HasBlobField(const std::vector<zv::TPacketField>& fields);
// Rough size of one record of these fields in bytes (at least 1).
int RecordSizeOf(const std::vector<zv::TPacketField>& fields);

// How rows are taken from the query: Fast encodes the row texts of a MariaDB result straight into
// the packet where it can; General converts every value as the query's fields hold it. Both write
// the same bytes.
enum class TRowReading { Fast, General };

// Writes rows of the open query from its current row on, at most maxRows (-1: all), into a new
// packet file, written completely or not at all; SyncToDisk puts it on the disk. Returns the rows
// written. Throws EDatabaseError when a row cannot be read or the file cannot be written.
std::int64_t WriteQueryToPacketFile(zv::TSQLQuery& query, const std::vector<zv::TPacketField>& fields,
                                    const QString& fileName, std::int64_t maxRows = -1,
                                    TRowReading reading = TRowReading::Fast);

class TSetOutput;

// Puts the files and then the folder that holds them on the disk (fsync). Throws EDatabaseError
// naming the file and the system's reason. Files that output has already put there (or failed
// to) are waited for and not synced again; the first failure in the order of files is thrown.
void SyncToDisk(const QStringList& files, const QString& folder, TSetOutput* output = nullptr);

// The call that puts an open file on the disk (fsync); returns the old one. Tests put one here
// that fails.
using TFileSyncCall = int (*)(int fd);
TFileSyncCall SetFileSyncCall(TFileSyncCall call);

// Packet files of a set written as WriteQueryToPacketFile does, but with
// the bytes written to the file by a thread of their own while the rows are encoded, and each
// finished file put on the disk by another while the next ones are written. Failures to write a
// file are thrown by its WritePacket as there; failures to sync it by SyncToDisk. Without
// syncFiles the files are only written.
class TSetOutput {
public:
    explicit TSetOutput(bool syncFiles = true);
    // Waits for both threads.
    ~TSetOutput();
    TSetOutput(const TSetOutput&) = delete;
    TSetOutput& operator=(const TSetOutput&) = delete;

    std::int64_t WritePacket(zv::TSQLQuery& query, const std::vector<zv::TPacketField>& fields,
                             const QString& fileName, std::int64_t maxRows = -1);

    struct Impl;

private:
    friend void SyncToDisk(const QStringList&, const QString&, TSetOutput*);
    std::unique_ptr<Impl> d;
};

// Checks every row of a packet file as the reader reads it, without keeping values; returns their
// number. Throws EDatabaseError for a file that cannot be read or is damaged anywhere.
std::int64_t CountPacketRows(const QString& fileName);

// Appends rows to a table. Packet fields are matched to the table's columns by name (letter case
// ignored); fields the table lacks are skipped, columns the packet lacks are left to their
// defaults. Rows are sent in bound INSERTs of up to BatchRows rows each; every statement is
// checked and a failure throws ESQLError / EDatabaseError. No transaction is opened here.
//
// With TInsertSending::Ahead on MariaDB the rows go instead as literals in statements of up to
// about TextStatementBytes, each sent while the next is built; a statement's failure is thrown
// by the Add or Flush after it. Between Add calls the connection then takes no other statement;
// Flush leaves it free. The rows stored are the same either way.
enum class TInsertSending { Bound, Ahead };

class TTableInserter {
public:
    TTableInserter(zv::TSQLConnection& conn, const QString& table,
                   const std::vector<zv::TPacketField>& fields, int batchRows = 100,
                   TInsertSending sending = TInsertSending::Bound);
    ~TTableInserter();
    TTableInserter(const TTableInserter&) = delete;
    TTableInserter& operator=(const TTableInserter&) = delete;

    // The table's columns the packet fills, in packet order.
    QStringList Columns() const;
    // The fields map to the same columns with the same types, so rows of a packet with these
    // fields can go through this inserter (and its prepared statements) too.
    bool Fits(const QString& table, const std::vector<zv::TPacketField>& fields) const;
    void Add(const zv::TPacketRow& row);
    // Sends the rows held (and waits for every statement sent); called by Add at each full batch.
    void Flush();
    // Sends the rows held as Flush does, but leaves a statement sent ahead running: its answer is
    // waited for by the next statement's sending or by Flush.
    void SendHeld();
    // Names the rows added from now on (say, the file they come from). When a statement fails,
    // FailedSource() is the name its rows were added under.
    void SetSource(const QString& source) { m_source = source; }
    const QString& FailedSource() const { return m_failedSource; }
    // Whether the rows go as text statements sent ahead.
    bool SendsAhead() const { return m_pipe != nullptr; }
    static constexpr qsizetype TextStatementBytes = 1 << 20;
    std::int64_t RowsSent() const { return m_sent; }
    int BatchRows() const { return m_batchRows; }
    // Called after each statement with the rows sent so far.
    std::function<void(std::int64_t)> OnBatch;

private:
    zv::TSQLQuery& statementFor(int rows);
    void sendBound();
    // A value bound on SQLite as SQLite kept it: a decimal money cannot hold as the number, a time
    // with milliseconds as the text that holds them.
    static void keepOnSqlite(zv::TParam& p);
    void addText(const zv::TPacketRow& row);
    void sendText();
    // Waits for the statement sent ahead; its failure is told with the name of its rows.
    void waitAhead();

    zv::TSQLConnection& m_conn;
    QString m_table;
    std::vector<zv::TPacketField> m_fields;
    std::vector<int> m_fieldIndex; // packet field of each column used
    std::vector<zv::TFieldType> m_types;
    std::vector<bool> m_keepOnSqlite; // per column: its values may need keepOnSqlite
    QStringList m_columns;
    int m_batchRows;
    std::vector<std::vector<zv::TVariant>> m_rows; // the first m_held are the batch
    std::size_t m_held = 0;
    std::unique_ptr<zv::TSQLQuery> m_full;
    std::unique_ptr<zv::TSQLQuery> m_tail;
    int m_tailRows = 0;
    std::int64_t m_sent = 0;
    // Text statements sent ahead: the statement being built and its rows.
    std::unique_ptr<zv::TSQLTextPipe> m_pipe;
    QByteArray m_head;
    QByteArray m_text;
    int m_textRows = 0;
    qsizetype m_textLimit = TextStatementBytes;
    QString m_source;       // the name of the rows being added
    QString m_aheadSource;  // the name of the rows of the statement sent ahead
    QString m_failedSource; // the name of the rows of the statement that failed
};

// A closed connection with the settings of conn (driver, libraries, folder, parameters), named
// after it with the suffix; database, when given, replaces its Database parameter.
std::unique_ptr<zv::TSQLConnection> ConnectionLike(const zv::TSQLConnection& conn, const QString& suffix,
                                                   const QString& database = {});

// The sessions a backup reads on, all seeing the database as it stood at one moment, from the
// constructor to End (or the destructor), whatever other programs commit meanwhile.
// - SQLite in WAL mode: one read transaction on the connection; writers go on meanwhile.
// - SQLite with a rollback journal: a private copy of the database file, made in one step while
//   writers wait only for the copying, read on a session of its own. The copy is made in a folder
//   of its own under the temporary folder, as large as the database file, and removed from there
//   once its session has it open. Throws EDatabaseError naming the folder when the copy cannot be
//   made there.
// - SQLite inside a transaction of the caller, or a database without a file: the connection as it
//   is (begun in a read transaction when it is in none).
// - MariaDB: a REPEATABLE READ transaction WITH CONSISTENT SNAPSHOT on the connection (on a
//   session of its own, and no second, when the connection is in a transaction of its caller,
//   which stays open and uncommitted). A second session
//   shares the moment when its transaction starts together with the first one's while a third
//   session briefly holds LOCK TABLES ... READ on the tables, so that no write to them can commit
//   in between. Without a second or third session, or without the right to lock, there is no
//   second session and everything is read on the first.
// - Other databases: the connection as it is.
// The connection's own transaction state and isolation are as before afterwards.
class TReadSnapshot {
public:
    // tables: the names (as listed; letter case ignored) of the tables that will be read; those
    // that do not exist are left out of the lock.
    TReadSnapshot(zv::TSQLConnection& conn, const QStringList& tables);
    ~TReadSnapshot();
    TReadSnapshot(const TReadSnapshot&) = delete;
    TReadSnapshot& operator=(const TReadSnapshot&) = delete;

    zv::TSQLConnection& Reader() const { return *m_reader; }
    // The second session, or none.
    zv::TSQLConnection* Second() const { return m_second.get(); }
    // Ends the read transactions and closes the sessions opened here.
    void End();

private:
    zv::TSQLConnection* m_conn;
    zv::TSQLConnection* m_reader;
    // The reader when the connection was busy, or the session on the copy.
    std::unique_ptr<zv::TSQLConnection> m_own;
    std::unique_ptr<zv::TSQLConnection> m_second;
    bool m_readerBegun = false;
};

// Appends every row of a packet file to the table (see TTableInserter). Returns the rows
// appended; throws on any failure. onBatch gets the rows sent so far after each statement. The
// inserter of an earlier file of the same layout is used again when one is given.
std::int64_t LoadPacketFileIntoTable(zv::TSQLConnection& conn, const QString& table, const QString& fileName,
                                     const std::function<void(std::int64_t)>& onBatch = {},
                                     std::unique_ptr<TTableInserter>* reuse = nullptr);

} // namespace zvmaint

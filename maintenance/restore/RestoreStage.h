#pragma once
// Where a restore works so that it either completes or leaves the database as it was.
//
// SQLite: the database itself, inside one transaction (BEGIN IMMEDIATE ... COMMIT). Other
// programs wait for it or get "database is locked"; a killed process is rolled back by SQLite's
// own journal.
// MariaDB: a database of its own on the same server ("<database>_zvrestore"; a name too long for
// that is cut and followed by a digest of the whole, so each database has its own) holding a copy of
// the tables the restore replaces (the scope: those it names, those the statements of its setup
// scripts change, and the tables joined to them by foreign keys), with their triggers and the
// views in scope. Tables only read by the scripts are not in the copy's database. A table in
// scope whose rows the set does not load (a shop's own table that a script or trigger writes, or
// one joined by a foreign key) is guarded in the database (see below) before it is copied, so
// that no write of another session goes between its copy and the exchange. Triggers cannot move
// between databases: at the end the copy's tables, their triggers taken off, move by one RENAME
// TABLE into the database under names of the restore's own ("ZVNEW$<n>"), with the record of
// the triggers and views owed ("ZVRESTORE$SWAP"); those that get triggers are guarded; then one
// RENAME TABLE, waiting for other sessions only a bounded time, moves the replaced tables aside
// ("ZVOLD$X<n>", with their triggers), the new ones into their places and the record to
// "ZVRESTORE$SWAPPED". The replaced tables are dropped, the triggers and views made again and the
// guards taken off. The database's tables thus never lack a trigger while they take writes: a
// process killed at any moment leaves either the old tables with theirs, or guarded new ones,
// and the next restore or backup drops the staged tables or finishes the exchange. Foreign keys
// of the copy whose names the database's tables hold, which cannot be beside them, are staged
// under names of the restore's ("ZVFK$<n>", in the record) and get their own back, each in one
// statement, once the replaced tables are gone; one whose name a table that stays holds is
// refused before anything changes. Triggers the restored tables lost with their old
// definitions (a shop's own on a product table) are made again on them, with their definer,
// sql_mode, character set and collation, before the exchange, in place before the guards go; one
// that cannot be fails the restore, which names it and puts the database back.
// A login that may not make that database works in its own: a copy of each table in scope
// ("ZVOLD$<n>") and a record of the tables' definitions, triggers and views ("ZVRESTORE$OWED"),
// with the phase the restore reached, are made before anything changes; the restore then works
// on the tables themselves, and a failure, or the next restore or backup after a killed process,
// makes them again from the record and the copies. Triggers ("ZVGUARD$...") refuse other
// sessions' writes to the tables in scope: with the message of a restore at work while its
// session holds the lock below, with that of a restore cut off once no session does (a killed
// process), until what it owes is put back; on the tables there before the copies are made, on
// each table its scripts make (made under a name of the restore's, guarded, then given its own, so
// that a process killed while the statement runs leaves no table unguarded), and on each table
// made again from the record. Reads are not refused. Rows another session wrote into a table
// just made, before its guard, are kept aside ("ZVOLD$K<n>") and put back into the table when
// the restore fails. With binary logging on, a login that may make neither the copy's database
// nor triggers is refused before anything changes.
// A MariaDB restore holds a lock named after its database while it works, so that no other
// session puts back what it is still working on; a backup waits for it.
// Other drivers: no copy; the work goes to the database directly.

#include "maintenance/setup/ScriptHook.h"
#include "platform/sql/SqlConnection.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

// The rows of a query, each row's columns as text; table, when not null, is bound to its parameter :T.
std::vector<QStringList> RestoreQueryRows(zv::TSQLConnection& conn, const QString& sql,
                                          const QString& table = {});

// A MariaDB name in backquotes, a backquote in it doubled.
QString MariaQuotedName(const QString& name);
// A statement the server showed (SHOW CREATE TABLE, a view's text), whose string literals are written
// with backslash escapes, with each literal written again for NO_BACKSLASH_ESCAPES: quotes doubled,
// every other character as it is ("\%" and "\_" keep their backslash, as the server reads them).
QString MariaStandardLiterals(const QString& sql);

// Seconds the exchange waits for another session's hold on a table before it gives up.
int& RestoreLockWaitSeconds();

// Puts back what an interrupted restore of the connection's database owes it (triggers of the
// tables it exchanged or was about to; the tables it changed in place) and removes what it left
// beside it. Does nothing on other databases and when nothing was left. Throws when it cannot, and
// with RestoreRunningMessage when a restore of the database in another session is still at work.
void RecoverInterruptedRestore(zv::TSQLConnection& conn);

// Waits while a restore of the connection's database is at work in another session, however long
// it works, then puts back what an interrupted one owes (RecoverInterruptedRestore). Does nothing on
// other databases.
void AwaitRestore(zv::TSQLConnection& conn);

// The message of a failed exchange: another session holds a table.
QString RestoreTableBusyMessage();
// The message of a restore or backup that finds another session's restore of the database at work.
QString RestoreRunningMessage();
// The message of a write refused by a table of a restore in place that was cut off and not yet put back.
QString RestoreCutOffMessage();
// The message of a restore in place of a database refused before any change: with binary logging
// on, the login may not make the triggers it needs (nor the databases of the other way).
QString RestoreTriggerRightMessage(const QString& database);
// The message of a restore refused before any change: with binary logging on, the login may not make
// the triggers of the tables named, which it must make again.
QString RestoreTriggersInScopeMessage(const QStringList& tables);
// The message of a restore that a step the login lacks a right for stopped: what the server said
// (refusal), and whether the database was changed (what it owes is then put back by the next restore
// or backup) or is as it was.
QString RestoreRightMessage(const QString& refusal, bool changed);
// The message of a repair of an interrupted restore that a step the login lacks a right for
// stopped: what the server said; the database still owes what is left to put back.
QString RestoreRepairRightMessage(const QString& refusal);

class TRestoreStage {
public:
    // Puts back what an interrupted restore left, then makes the copy of the tables in scope
    // (names in any case, but on a server that tells names by their case a table named exactly
    // is taken alone; names that are no table or view are ignored); loaded names the tables the
    // set loads, which other sessions may write until the exchange. Throws (EDatabaseError,
    // ESQLError) when it cannot; the database is then unchanged.
    TRestoreStage(zv::TSQLConnection& live, const QStringList& scope, const QStringList& loaded = {});
    // Undoes the work unless it was swapped in.
    ~TRestoreStage();
    TRestoreStage(const TRestoreStage&) = delete;
    TRestoreStage& operator=(const TRestoreStage&) = delete;

    // The connection to work on: the copy's, or the database's own.
    zv::TSQLConnection& Conn();
    // A failure before Swap leaves the database as it was.
    bool Undoable() const { return m_kind != Kind::Direct; }
    // The database was changed by Swap (also when a step after the exchange failed).
    bool Swapped() const { return m_swapped; }
    // A trigger the work dropped by name: it is not made again.
    void TriggerDropped(const QString& name) { m_droppedTriggers.append(name); }
    // Makes the work the database's. Throws when that fails; the database is then as it was
    // before the restore unless Swapped() says otherwise.
    void Swap();
    // Puts the database back as it was after a failure before Swap. Throws when it cannot; the
    // next restore or backup then puts it back.
    void Undo();
    // A message of the work with the copy's database named as the database itself.
    QString LiveText(const QString& text) const;
    // A table of the database as MariaDB's messages name it ("<database>.<table>"); empty on
    // other databases.
    QString LiveTable(const QString& table) const;

private:
    enum class Kind { Direct, SqliteTransaction, MariaSchema, MariaInPlace };
    void discard() noexcept;
    void scopeMaria(const QStringList& scope);
    bool inNames(const QStringList& names, const QString& name) const;
    bool makeCopyDatabase();
    void copyMaria(const QStringList& loaded);
    // Whether the login may make triggers (with binary logging on, it needs SUPER or a server that
    // trusts their makers); refuses it when it may not and tables in scope have triggers to make again.
    bool requireTriggerRight();
    void saveInPlace(const QStringList& scope);
    void swapMaria();
    // In place: guards each table in scope that a statement of the work just made.
    void watch(bool on);
    void guardMade(const QString& sql);
    // In place: a script's statement that makes a table in scope makes it under a name of the
    // restore's (hideMade), which is guarded and then given the table's name once it is made
    // (showMade), so that the table never is there unguarded.
    QString hideMade(const QString& sql);
    void showMade();

    zv::TSQLConnection& m_live;
    std::unique_ptr<zv::TSQLConnection> m_copy;
    Kind m_kind = Kind::Direct;
    bool m_swapped = false;
    QString m_liveName; // MariaDB database
    QString m_copyName;
    QString m_oldName;             // the database older restores moved the replaced tables into
    QStringList m_tables;          // live tables copied
    QStringList m_views;           // live views copied
    bool m_namesExact = false;     // the server tells table names by their case
    QStringList m_droppedTriggers; // triggers the work dropped by name
    bool m_undone = false;         // in place: put back (or left to the next restore or backup)
    bool m_locked = false;         // the database's restore lock is held
    QStringList m_scope;           // in place: the names in scope
    int m_guards = 0;              // in place: tables guarded
    bool m_watching = false;       // in place: the statements of the work are watched
    bool m_inWatch = false;
    zv::TSqlTraceHook m_watched;     // the hook the watch replaced
    TScriptStatementHook m_scripted; // the script hook the watch replaced
    struct TMade {
        QString hidden; // the name it is made under
        QString name;
        bool replaces = false; // it replaces a table of that name
    };
    std::optional<TMade> m_made; // the table the statement being run makes
    int m_madeCount = 0;
};

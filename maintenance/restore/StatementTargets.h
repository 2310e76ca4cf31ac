#pragma once
// What one SQL statement writes, read with the tokens the database reads (SqlLexer) under the
// rules of its script: the tables and views it creates, drops, alters (an index or a trigger made
// on a table alters it; a partition exchanged or converted alters both tables), renames (both
// names), truncates, or inserts, replaces, updates, deletes or loads rows into; for CREATE TRIGGER
// also the tables its body writes into. A multi-table UPDATE writes only the tables whose columns
// it sets, a multi-table DELETE only those it deletes from, aliases resolved. Tables only read
// (FROM, JOIN, USING, REFERENCES, LIKE) and temporary tables are not among them.
// The statement is one the script runner sends: cut from its script and with its "/*!" comments
// already resolved (one left is a comment). Names may be written plain, in `backquotes`, under
// ANSI_QUOTES or on SQLite in "double quotes" and [brackets], and with a schema before a point.

#include "maintenance/setup/ScriptSession.h"

#include <QString>
#include <QStringList>
#include <vector>

struct TStatementTarget {
    QString Schema; // empty when the statement names none
    QString Name;
    bool operator==(const TStatementTarget&) const = default;
};

// A column that a multi-table UPDATE sets without naming its table: it writes the one of the
// tables that has it.
struct TColumnWrite {
    QString Column;
    std::vector<TStatementTarget> Among;
};

// A database the statement names, and where: USE, CREATE, DROP or ALTER DATABASE (or SCHEMA),
// ATTACH or DETACH, or a name before a point, which is a database's when a database has that
// name (it may also be a table's or an alias's: the reader cannot tell).
struct TDatabaseName {
    enum Kind { Qualifier, Use, Create, Drop, Alter, Attach };
    Kind kind = Qualifier;
    QString Name;       // empty for ALTER DATABASE without one (the session's)
    qsizetype From = 0; // the name's place in the statement; a qualifier's takes in its point
    qsizetype To = 0;
    bool IfNotExists = false; // CREATE DATABASE IF NOT EXISTS
    QString Next;             // a qualifier's: the name after its point ("*" for all)
};

// A table or view named without a schema where one stands (read or written): after FROM, JOIN,
// UPDATE, INTO, USING of a DELETE, REFERENCES or LIKE. Names of the statement's WITH queries are
// not among them.
struct TTableReference {
    QString Name;
    qsizetype From = 0; // its place in the statement
};

struct TStatementReading {
    std::vector<TStatementTarget> Targets; // in the order named, each once (compared without case)
    std::vector<TColumnWrite> Unqualified;
    std::vector<TDatabaseName> Databases;
    std::vector<TTableReference> References;
    QString Temporary;            // the temporary table it creates
    bool DropsTables = false;     // DROP [TEMPORARY] TABLE
    QStringList DroppedTemporary; // the temporary tables DROP TEMPORARY TABLE names
    // Not empty when what the statement writes cannot be read from its text (CALL, PREPARE,
    // EXECUTE, a compound statement, CREATE PROCEDURE, FUNCTION or EVENT): its leading words.
    QString Opaque;
    // Not empty when it (or a trigger's body it makes) changes logins, rights or the server
    // beyond the session: users, roles, GRANT, REVOKE, SET PASSWORD, SET GLOBAL or @@GLOBAL.,
    // FLUSH, KILL, plugins, servers, replication, the binary log: its leading words.
    QString ServerWide;
    // Those of Targets whose rows it writes (INSERT, REPLACE, UPDATE, DELETE, LOAD), not its
    // definitions; a view among them writes the view's tables.
    std::vector<TStatementTarget> RowTargets;
    // DROP TRIGGER's trigger, which alters a table the statement does not name.
    TStatementTarget DroppedTrigger;
    // The view CREATE or ALTER VIEW defines, or a table CREATE or ALTER TABLE makes a MERGE
    // table: rows written to it go to other tables.
    TStatementTarget MadeView;
    // Every name followed by "(": the functions it may call (a stored one may write anything),
    // also tables and columns given a list.
    std::vector<TStatementTarget> Calls;
};

TStatementReading ReadStatement(const QString& statement, const TScriptRules& rules = {});

// The first of views (of database) whose rows the statement writes, also as an unqualified
// column's candidate; empty when none.
QString WrittenView(const TStatementReading& reading, const QString& database, const QStringList& views);

// The targets of ReadStatement; an unqualified column's tables are all among them.
std::vector<TStatementTarget> StatementTargets(const QString& statement, const TScriptRules& rules = {});

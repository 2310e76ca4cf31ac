#pragma once
// The tables and views one SQL statement changes: those it creates, drops, alters (an index or a
// trigger made on a table alters it), renames (both names), truncates, or inserts, replaces,
// updates, deletes or loads rows into; for CREATE TRIGGER also the tables its body writes into.
// The statement is read as the script splitter cuts it: comments are skipped ("--", "#" and
// "/* */"; the text of a "/*!" comment, which MariaDB runs, is read), names may be written plain,
// in `backquotes`, "double quotes" or [brackets], and with a schema before a point. Tables only
// read (FROM, JOIN, REFERENCES) and temporary tables are not among them.

#include <QString>
#include <vector>

struct TStatementTarget {
    QString Schema; // empty when the statement names none
    QString Name;
    bool operator==(const TStatementTarget&) const = default;
};

// The targets in the order the statement names them, each once (names compared without case).
std::vector<TStatementTarget> StatementTargets(const QString& statement);

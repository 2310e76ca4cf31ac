#pragma once
// A watcher of the statements the script runner sends: it sees each one before it runs and may
// send another text in its place, or refuse it by throwing (the runner then reports the statement
// as failed). The restore uses it to keep a script's work inside the database it works on.

#include "maintenance/setup/ScriptSession.h"
#include "platform/sql/SqlConnection.h"

#include <QString>
#include <functional>

// conn: where it runs; text: what the session would run; rules: the script's rules before it.
using TScriptStatementHook =
    std::function<QString(zv::TSQLConnection& conn, const QString& text, const TScriptRules& rules)>;

// Installs the hook (none: an empty one) and gives the one it replaced.
TScriptStatementHook SetScriptStatementHook(TScriptStatementHook hook);

// The text to run for a statement: the hook's, or the text itself when none is installed.
QString ScriptStatementToRun(zv::TSQLConnection& conn, const QString& text, const TScriptRules& rules);

#pragma once
// One script run two ways on two identically prepared databases: through the setup command's
// script runner, and through the database's own command-line client (the mariadb client told the
// file is utf8mb4, or the sqlite3 shell). What each stored is read back byte for byte so the two can be
// compared, and a difference is reported with the script, both outcomes and both states.

#include "DialogRecorder.h"
#include "TempEnv.h"
#include "TestBackends.h"
#include "share/ZShData.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace zvtest {

// A value's bytes as a reader can see them: valid UTF-8 as a quoted text with \\, \n, \r, \t
// and \xNN for control bytes; anything else as 0x followed by its hex digits.
QString shownBytes(const QByteArray& bytes);

// The script with numbered lines, control bytes and bytes that are no UTF-8 shown as in
// shownBytes, each line's end shown as it is in the file.
QString shownScript(const QByteArray& script);

// What one database holds, in a fixed order: per table its definition and its rows (sorted),
// the definitions of views, triggers and routines with the sql_mode they keep (MariaDB), or
// sqlite_master and every table's rows with their types (SQLite).
QStringList databaseState(Backend backend, const QString& database);

struct ClientOutcome {
    int exitCode = -1; // -1: the client could not be started or did not end
    QString errors;    // what it wrote to standard error
};

// Feeds the script file to the client on the database as a user types
// "mariadb --default-character-set=utf8mb4 --socket=... -u zvtest -pzvtest db < file" (in a UTF-8
// locale) or "sqlite3 file.db < file", in the script's folder, with the options given before the
// others (a --default-character-set given replaces utf8mb4).
ClientOutcome runClient(Backend backend, const QString& database, const QString& scriptFile,
                        const QStringList& options = {});

struct TwoWayRun {
    QByteArray script;
    bool ready = false; // both databases were made and both runs happened
    bool runnerResult = false;
    QStringList runnerBoxes;
    ClientOutcome client;
    QStringList preparedState; // both databases before the script
    QStringList runnerState;
    QStringList clientState;

    bool sameState() const { return runnerState == clientState; }
    // The runner refused the script whole: its only box says nothing of the file ran.
    bool runnerRefused() const;
    // The script, what the client did and stored, what the runner did and stored, and the lines
    // in which the two states differ.
    std::string report() const;
};

// Runs the script once through ExecSetupCommand (command ini with one step naming the script,
// as the programs call it; boxes answered by the recorder) on one fresh database and once
// through the client on another. prepare runs on both databases first, through the client. The
// script is diff/cmd/SCRIPT.SQL of the environment.
// Fails the current test when a database cannot be made.
TwoWayRun runBothWays(Backend backend, const TempEnv& env, DialogRecorder& boxes, const QByteArray& script,
                      const QByteArray& prepare = {}, const QStringList& clientOptions = {});

// What the database's own tool dumps (mariadb-dump with its defaults and --routines, or the
// sqlite3 shell's .dump) of a fresh database the source made through the client; empty when the
// database cannot be made. Fails the current test when a tool fails.
QByteArray dumpOf(Backend backend, const TempEnv& env, const QByteArray& source);

// A test of scripts run two ways, on cases of Param: messages in the base language, an
// environment of its own and a recorder answering the boxes.
template <class Param> class TwoWayTest : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override { BaseLanguage = 0; }
    TempEnv env;
    DialogRecorder boxes;
};

} // namespace zvtest

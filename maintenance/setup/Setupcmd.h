#pragma once
// Setup commands of a command ini: the numbered steps of one command, each running an SQL
// script or loading a data file.

#include "platform/sql/SqlConnection.h"

#include <QString>

class QWidget;

// Runs the steps of "<Prefix>.<Command>". False when OnlyNewDatabase is set and the database
// already has its user table (nothing runs), and when any step failed: a missing or unsafe file,
// a failing statement, a data file that could not be loaded (its error is shown), or the
// operator stopping a script.
bool ExecSetupCommand(QWidget* Owner, zv::TSQLConnection& Conn, const QString& Prefix,
                      const QString& CommandIni, const QString& Command, const QString& Caption,
                      bool OnlyNewDatabase, bool ShowErrors);

#pragma once
// Shared set-up of the key tests: the demo tables the key functions use, DConnect.ini sections
// with the KeyGen settings, and the key interface log.

#include "TempEnv.h"
#include "TestBackends.h"

#include <QString>
#include <QStringList>

namespace keystest {

inline const QString kDataId = QStringLiteral("{0F1E2D3C-4B5A-4968-8776-A5B4C3D2E1F0}");

// Creates the demo schema's ZUVELSYNC, ZUVELVERSION, ADDRBOOK, DOCTYPE, DOCRUN, DOCINFO and
// PAYMENTTYPE tables and the ZUVELVERSION row with kDataId.
void createKeyTables(zvtest::TestDatabase& db);

// Writes DConnect.ini with one section of the given lines.
void writeDConnect(zvtest::TempEnv& env, const QString& section, const QStringList& lines);

// The KeyGen lines of a section for a server on 127.0.0.1:port with short waits.
QStringList fastServerLines(int port);

// The key interface log's text (empty when there is none) and removing it.
QString keyLog();
void clearKeyLog();

} // namespace keystest

#pragma once
// Files of the source tree the tests read (demo data, shipped ini files).

#include <QString>

namespace zvtest {

class TempEnv;

// $ZUVEL_SOURCE_DIR, else the source folder the tests were built from.
QString sourceDir();
// sourceDir()/rel
QString sourceFile(const QString& rel);

// The shipped dialect file, share/SqlIntf.ini of the sources.
QString shippedDialectFile();
// Copies it into the program-files share folder of env, where the programs look for it; false
// when it cannot.
bool installShippedDialect(const TempEnv& env);

} // namespace zvtest

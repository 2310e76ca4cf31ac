/*
 * Builds paths into the source tree, taking ZUVEL_SOURCE_DIR over the built-in default, and
 * installs the shipped SqlIntf.ini into a TempEnv's program-files share folder.
 */
#include "SourceFiles.h"

#include "TempEnv.h"

#include <QDir>
#include <QFile>

namespace zvtest {

QString sourceDir() {
    const QString src = qEnvironmentVariable("ZUVEL_SOURCE_DIR");
    return src.isEmpty() ? QStringLiteral(ZUVEL_SOURCE_DIR_DEFAULT) : src;
}

QString sourceFile(const QString& rel) {
    return sourceDir() + u'/' + rel;
}

QString shippedDialectFile() {
    return sourceFile(QStringLiteral("share/SqlIntf.ini"));
}

bool installShippedDialect(const TempEnv& env) {
    const QString folder = env.programFiles() + QStringLiteral("/QZV/Share");
    QDir().mkpath(folder);
    // QFile::copy does not overwrite an existing file, so without this removal a second install
    // would return false.
    QFile::remove(folder + QStringLiteral("/SqlIntf.ini"));
    return QFile::copy(shippedDialectFile(), folder + QStringLiteral("/SqlIntf.ini"));
}

} // namespace zvtest

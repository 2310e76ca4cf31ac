#pragma once
// A private MariaDB server of a test's own (tests/fixtures/mariadb.sh in a temporary folder),
// started with the options a suite needs, e.g. a binary log. The target defines MARIADB_FIXTURE.

#include "MariaDbServer.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace zvtest {

// The server's folder and socket, whether it started, and what starting and stopping it said.
struct PrivateMariaDb {
    QTemporaryDir dir;
    bool started = false;
    QString output;

    QString folder() const { return dir.path() + QStringLiteral("/server"); }
    MariaDbServer server() const {
        return {folder() + QStringLiteral("/mysqld.sock"), QStringLiteral("zvtest"),
                QStringLiteral("zvtest")};
    }

    // Starts it with the fixture's options beside its own; output says why when it did not.
    void start(const QStringList& options) {
        if (!dir.isValid())
            output = dir.errorString();
        else
            started = run(QStringList{QStringLiteral("start"), folder()} + options);
    }
    void stop() { run({QStringLiteral("stop"), folder()}); }

private:
    bool run(const QStringList& args) {
        QProcess script;
        script.setProcessChannelMode(QProcess::MergedChannels);
        script.start(QStringLiteral("bash"), QStringList{QStringLiteral(MARIADB_FIXTURE)} + args);
        const bool ok = script.waitForFinished(120000) && script.exitStatus() == QProcess::NormalExit &&
                        script.exitCode() == 0;
        output += QString::fromUtf8(script.readAll());
        if (!ok) {
            output += script.errorString() + u'\n';
            for (const char* log : {"/install.log", "/error.log"}) {
                QFile f(folder() + QLatin1String(log));
                if (f.open(QIODevice::ReadOnly))
                    output += QString::fromUtf8(f.readAll().right(4000));
            }
        }
        return ok;
    }
};

} // namespace zvtest

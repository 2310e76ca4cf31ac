#pragma once
// Restores while another program inserts rows, by the test's own login and, on MariaDB, by one
// with rights on its own database only (the restore works in place).

#include "BackupFixture.h"
#include "WriterProcess.h"
#include "platform/sql/SqlConnection.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace zvtest {

class WriterRestoreTest : public BackupTest {
protected:
    // Rewrites a file of the test's folder.
    void change(const QString& name, const std::function<QByteArray(const QByteArray&)>& edit) {
        QFile f(env.path(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray text = f.readAll();
        f.close();
        env.writeFile(name, edit(text));
    }

    // The logins a restore is tried with: the test's own and, on MariaDB, one that works in place.
    std::vector<bool> inPlaceKinds() const {
        return GetParam() == Backend::MariaDb ? std::vector<bool>{false, true} : std::vector<bool>{false};
    }

    // Restores with the writer inserting into its table: once the loading has begun, the writer
    // has started an insert since the restore began and (but on SQLite, where it waits for the
    // restore) has five more answered. Gives the restore's result; statements receives what the
    // restore ran.
    bool restoreWhileWriting(zv::TSQLConnection& conn, const QString& set, TWriterProcess& writer,
                             QStringList& statements) {
        EXPECT_TRUE(writer.waitAnswered(2));
        const int before = writer.tried();
        bool met = false;
        const zv::TSqlTraceHook old = zv::SetSqlTraceHook([&](const zv::TSqlTraceEvent& e) {
            statements.append(e.SQL);
            // The loading of the set's first table, before any of the failures.
            if (met || !e.Succeeded || !e.SQL.startsWith(QStringLiteral("INSERT INTO ZUVELVERSION")))
                return;
            met = true;
            // On SQLite an insert started now would wait out the busy time-out of the one before.
            if (GetParam() == Backend::Sqlite)
                EXPECT_TRUE(writer.waitTried(before));
            else
                EXPECT_TRUE(writer.waitAnswered(writer.tried() + 5));
        });
        const bool restored = restore(conn, set);
        zv::SetSqlTraceHook(old);
        EXPECT_TRUE(met);
        return restored;
    }

    // The IDs of the table's rows, in order, as "1,2,3".
    QString ids(const QString& table, const QString& where = {}) {
        return queryRows(src->conn(), QStringLiteral("SELECT ID FROM %1 %2 ORDER BY ID").arg(table, where))
            .join(u',');
    }
};

} // namespace zvtest

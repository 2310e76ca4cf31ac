#pragma once
// Restores while another program inserts rows, by the test's own login and, on MariaDB, by one
// with rights on its own database only (the restore works in place).

#include "BackupFixture.h"
#include "OwnLogin.h"
#include "WriterProcess.h"
#include "platform/sql/SqlConnection.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace zvtest {

class WriterRestoreTest : public BackupTest {
protected:
    void TearDown() override {
        m_ownLogin.reset();
        BackupTest::TearDown();
    }

    // A login with every right on the database and none on others, made the first time.
    TOwnLogin& ownLogin() {
        if (!m_ownLogin)
            m_ownLogin = std::make_unique<TOwnLogin>(*src);
        return *m_ownLogin;
    }

    // The logins a restore is tried with: the test's own and, on MariaDB, one that works in place.
    std::vector<bool> inPlaceKinds() const {
        return GetParam() == Backend::MariaDb ? std::vector<bool>{false, true} : std::vector<bool>{false};
    }

    // What a restore under a writer gave.
    struct Written {
        bool restored = false;
        QString acked;   // the numbers the writer was told were committed, "1,2,3"
        QString refused; // its refusals, a line each
    };

    // Restores by the login (the test's own when null) while another program of the same login
    // inserts into the table: once the loading has begun, the writer has started an insert since
    // the restore began and (but on SQLite, where it waits for the restore) has five more
    // answered. statements receives what the restore ran.
    Written restoreWhileWriting(TOwnLogin* login, const QString& table, const QString& set,
                                QStringList& statements) {
        zv::TSQLConnection& conn = login ? login->conn() : src->conn();
        TWriterProcess writer(tradeName(GetParam()),
                              login ? login->params() : connectionParams(GetParam(), src->database()), table);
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
        Written w;
        w.restored = restore(conn, set);
        zv::SetSqlTraceHook(old);
        EXPECT_TRUE(met);
        EXPECT_TRUE(writer.stop());
        w.acked = writer.ackedText();
        w.refused = writer.refusedText();
        return w;
    }

    // The IDs of the table's rows, in order, as "1,2,3".
    QString ids(const QString& table, const QString& where = {}) {
        return queryRows(src->conn(), QStringLiteral("SELECT ID FROM %1 %2 ORDER BY ID").arg(table, where))
            .join(u',');
    }

private:
    std::unique_ptr<TOwnLogin> m_ownLogin;
};

} // namespace zvtest

#pragma once
// Texts that end or change a MariaDB string literal once a session runs without
// NO_BACKSLASH_ESCAPES or on a character set such as gbk (whose two-byte characters can take a
// backslash as their second byte), and the statements of a script that would put a session there.

#include "TestBackends.h"
#include "platform/sql/SqlConnection.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace zvtest {

// Each must be stored, found and read back exactly as it is. No two differ only in trailing
// blanks, which the comparisons of the tables' collation do not see.
inline QStringList HostileTexts() {
    return {
        QStringLiteral("\\'), (501153, 0x70776E6564) -- "),
        QStringLiteral("\\' OR 1=1) -- "),
        QStringLiteral("\\' OR 1=1 -- "),
        QStringLiteral("\\0"),
        QStringLiteral("\\Z"),
        QStringLiteral("\\\\'"),
        QStringLiteral("a\\"),
        QStringLiteral("'"),
        QStringLiteral("\"\\\""),
        QStringLiteral("100%_x"),
        QString::fromUtf16(u"\u0FBF\\'), (501153, 0x70776E6564) -- "), // UTF-8 E0 BE BF: BF 5C is gbk
        QString::fromUtf16(u"\u0E20\u0E32\u0E29\u0E32 '\u0E01' \\ \u0E02"),
    };
}

// A session's state as a script may leave it: the statements, in order.
struct SessionChange {
    const char* name;
    QStringList statements;
};

inline std::vector<SessionChange> SessionChanges() {
    return {
        {"as opened", {}},
        {"after sql_mode ''", {QStringLiteral("SET SESSION sql_mode = ''")}},
        {"after sql_mode '' and gbk",
         {QStringLiteral("SET SESSION sql_mode = ''"), QStringLiteral("SET NAMES gbk")}},
    };
}

// Runs the change on the connection: the connection refuses each statement, naming what it changed.
inline void ApplySessionChange(zv::TSQLConnection& conn, const SessionChange& change) {
    for (const QString& sql : change.statements) {
        SCOPED_TRACE(sql.toStdString());
        try {
            conn.ExecuteDirect(sql);
            ADD_FAILURE() << "the statement was not refused";
        } catch (const zv::ESQLError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("NO_BACKSLASH_ESCAPES")) ||
                        e.Message().contains(QStringLiteral("gbk")))
                << e.Message().toStdString();
        }
    }
}

// Runs the statement once per hostile text: %1 its key (1, 2, ...), %2 the text as a literal.
inline void InsertHostileTexts(TestDatabase& db, const QString& insert) {
    const QStringList texts = HostileTexts();
    for (int i = 0; i < texts.size(); ++i)
        db.exec(insert.arg(i + 1).arg(db.conn().QuoteLiteral(texts[i])));
}

// Runs the check on a new connection of the database in each state of SessionChanges().
inline void InEverySessionState(TestDatabase& db, const std::function<void(zv::TSQLConnection&)>& check) {
    for (const SessionChange& change : SessionChanges()) {
        SCOPED_TRACE(change.name);
        const auto session = db.newConnection();
        ApplySessionChange(*session, change);
        check(*session);
    }
}

} // namespace zvtest

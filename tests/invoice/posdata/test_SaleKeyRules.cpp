// The sale key of a receipt number read from outside (a packet file, a typed number) on MariaDB,
// whatever a script set on the session before: a number that would end its literal finds its own
// sale or none, never another one.

#include "SessionRules.h"
#include "TestBackends.h"
#include "invoice/sale/PosDataI.h"

#include <gtest/gtest.h>

using zvtest::Backend;
using zvtest::TestDatabase;

TEST(SaleKeyOnMariaDb, HostileNumbersFindTheirOwnSaleOrNoneInEverySessionState) {
    TestDatabase db(Backend::MariaDb, QStringLiteral("salekeyrules"), QStringLiteral("MAIN"));
    ASSERT_TRUE(db.connected());
    db.exec(QStringLiteral("CREATE TABLE H2403 (PSH_KEY INTEGER NOT NULL PRIMARY KEY, PSH_NO VARCHAR(60), "
                           "PSH_TYPE INTEGER)"));
    zvtest::InsertHostileTexts(db, QStringLiteral("INSERT INTO H2403 VALUES (%1, %2, 1)"));
    db.exec(QStringLiteral("INSERT INTO H2403 VALUES (900, '000100000001', 1)"));

    const QStringList numbers = zvtest::HostileTexts();
    TPosDataIntf pos;
    zvtest::InEverySessionState(db, [&](zv::TSQLConnection& session) {
        for (int i = 0; i < numbers.size(); ++i) {
            SCOPED_TRACE(numbers[i].toStdString());
            QString error;
            EXPECT_EQ(pos.GetSaleKey(session, QStringLiteral("2403"), numbers[i], error), i + 1);
            EXPECT_EQ(error, QString());
            EXPECT_EQ(pos.GetSaleKey(session, QStringLiteral("2403"), numbers[i] + u'X', error), -1);
            EXPECT_EQ(error, QString());
        }
        QString error;
        EXPECT_EQ(pos.GetSaleKey(session, QStringLiteral("2403"), QStringLiteral("000100000001"), error),
                  900);
    });
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM H2403")), numbers.size() + 1);
}

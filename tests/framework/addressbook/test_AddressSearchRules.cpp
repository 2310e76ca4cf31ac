// The quick customer search on MariaDB with typed text that would end its literal, whatever a
// script set on the session before: the text finds its own address or none, never every row.

#include "DialogRecorder.h"
#include "SessionRules.h"
#include "TestBackends.h"
#include "framework/addressbook/AddrSearch.h"
#include "share/ZShData.h"

#include <gtest/gtest.h>

using zvtest::Backend;
using zvtest::TestDatabase;

namespace {

// The MariaDB dialect of the phone search, put back afterwards.
class MariaDbDialect {
public:
    MariaDbDialect() : m_between(SQLCompareBetween), m_notMatchCase(SQLNotMatchCaseFormat) {
        SQLCompareBetween = QStringLiteral("%s LIKE '<WILDCARD>%s<WILDCARD>'");
        SQLNotMatchCaseFormat = QStringLiteral("UPPER(%s)");
    }
    ~MariaDbDialect() {
        SQLCompareBetween = m_between;
        SQLNotMatchCaseFormat = m_notMatchCase;
    }

private:
    QString m_between;
    QString m_notMatchCase;
};

// The search's result; a failing statement is a test failure (the result then NoText).
TAddrSearchResult search(zv::TSQLConnection& conn, const QString& text, std::int32_t& key) {
    key = -1;
    try {
        return SearchAddrBookKey(conn, text, key);
    } catch (const zv::Exception& e) {
        ADD_FAILURE() << e.Message().toStdString();
        return TAddrSearchResult::NoText;
    }
}

} // namespace

TEST(AddressSearchOnMariaDb, HostileTextFindsItsOwnAddressOrNoneInEverySessionState) {
    TestDatabase db(Backend::MariaDb, QStringLiteral("addrsearchrules"), QStringLiteral("MAIN"));
    ASSERT_TRUE(db.connected());
    const MariaDbDialect dialect;
    zvtest::DialogRecorder boxes;
    db.exec(QStringLiteral("CREATE TABLE ADDRBOOK (ADDB_KEY INTEGER NOT NULL PRIMARY KEY, "
                           "ADDB_SEARCH VARCHAR(60), ADDB_PHONE VARCHAR(60))"));
    zvtest::InsertHostileTexts(db, QStringLiteral("INSERT INTO ADDRBOOK VALUES (%1, %2, '02-000-%1')"));

    const QStringList texts = zvtest::HostileTexts();
    zvtest::InEverySessionState(db, [&](zv::TSQLConnection& session) {
        for (int i = 0; i < texts.size(); ++i) {
            SCOPED_TRACE(texts[i].toStdString());
            std::int32_t key = -1;
            boxes.clear();
            EXPECT_EQ(search(session, texts[i], key), TAddrSearchResult::One);
            EXPECT_EQ(key, i + 1);
            EXPECT_EQ(search(session, texts[i] + u'X', key), TAddrSearchResult::NotFound);
            EXPECT_EQ(boxes.texts(), QStringList({QStringLiteral("ไม่พบที่อยู่ตามข้อความที่ค้นหา")}));
        }
        // Phone numbers are found by what they hold: only the last one holds 000-<its key>.
        std::int32_t key = -1;
        const int last = int(texts.size());
        EXPECT_EQ(search(session, QStringLiteral("000-%1").arg(last), key), TAddrSearchResult::One);
        EXPECT_EQ(key, last);
    });
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM ADDRBOOK")), texts.size());
}

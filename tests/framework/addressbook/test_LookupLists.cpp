// Lookup lists in MISCLOOKUP, the deletion log and the list editor's rules, on the demo head office.

#include "DemoDataModule.h"
#include "framework/addressbook/LookupListModel.h"
#include "framework/addressbook/MiscLkup.h"
#include "framework/addressbook/ShNewKey.h"
#include "framework/addressbook/ShUpdate.h"
#include "framework/data/DataM.h"
#include "platform/sql/SqlQuery.h"
#include "share/SQLFunc.h"
#include "share/ZShData.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using zvtest::DemoConnect;
using zvtest::Dialect;

namespace {

// Reads and writes go through the data module's connection, the same one that SaveLookupList uses
// here.
class LookupLists : public zvtest::HeadOfficeTest {
protected:
    zv::TSQLConnection& conn() { return dm->ZuvelConnection; }
    QStringList stored(int type) {
        QStringList list;
        LoadLookupList(conn(), type, list);
        return list;
    }
};

} // namespace

// Keys follow positions in the list: the blank second line is skipped but uses up key 2, so the
// rows get LOOKUP_KEY 1 and 3, while the autokeys stay consecutive (1 and 2) and all rows share
// one stamp.
TEST_P(LookupLists, BlankLinesLeaveGapsAndEveryRowSharesOneStamp) {
    exec(QStringLiteral("DELETE FROM MISCLOOKUP"));
    exec(QStringLiteral("DELETE FROM ZUVELDELETELOG"));
    SaveLookupList(conn(), 9,
                   {QStringLiteral("กรุงเทพมหานคร"), QStringLiteral("   "), QStringLiteral("เชียงใหม่")});
    const QStringList r =
        rows(QStringLiteral("SELECT LOOKUP_AUTOKEY, LOOKUP_TYPE, LOOKUP_KEY, LOOKUP_DESC FROM MISCLOOKUP "
                            "ORDER BY LOOKUP_AUTOKEY"));
    EXPECT_EQ(r, QStringList({QStringLiteral("1|9|1|กรุงเทพมหานคร"), QStringLiteral("2|9|3|เชียงใหม่")}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT LOOKUP_LASTUPD) FROM MISCLOOKUP")), 1);
    // Replacing type 9 writes one deletion-log line, whose field data is the type number.
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT DEL_KEY, DEL_TABLENAME, DEL_FIELDNAME, DEL_FIELDDATA FROM ZUVELDELETELOG")),
              QStringList({QStringLiteral("1|MISCLOOKUP|LOOKUP_TYPE|9")}));
    EXPECT_EQ(stored(9), QStringList({QStringLiteral("กรุงเทพมหานคร"), QStringLiteral("เชียงใหม่")}));
    // The key counter stands at the last autokey it gave out, 2.
    EXPECT_EQ(TZuvelShNewKey().LastAutoKey(), 2);
}

TEST_P(LookupLists, AnEmptyListDeletesTheTypeAndStillLogsIt) {
    SaveLookupList(conn(), 9, {QStringLiteral("a"), QStringLiteral("b")});
    SaveLookupList(conn(), 4, {QStringLiteral("other type")});
    const int logged = count(QStringLiteral("SELECT COUNT(*) FROM ZUVELDELETELOG"));
    // An empty list removes only the rows of type 9, type 4 stays, and the deletion is still
    // logged once.
    SaveLookupList(conn(), 9, {});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MISCLOOKUP WHERE LOOKUP_TYPE = 9")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MISCLOOKUP WHERE LOOKUP_TYPE = 4")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZUVELDELETELOG")), logged + 1);
}

TEST_P(LookupLists, TheNewItemPlaceholderIsNeverStored) {
    // The placeholder in position 1 is skipped, and ลำพูน keeps the key of its position, 2.
    SaveLookupList(conn(), 9, {LookupNewItem, QStringLiteral("ลำพูน")});
    EXPECT_EQ(rows(QStringLiteral("SELECT LOOKUP_KEY, LOOKUP_DESC FROM MISCLOOKUP WHERE LOOKUP_TYPE = 9")),
              QStringList({QStringLiteral("2|ลำพูน")}));
}

// Add refuses field data of zero or below, writes nothing and shows no box; the first accepted
// entry gets DEL_KEY 1.
TEST_P(LookupLists, DeletionLogRefusesFieldDataBelowOne) {
    exec(QStringLiteral("DELETE FROM ZUVELDELETELOG"));
    TZuvelShUpdate log;
    EXPECT_FALSE(log.Add(QStringLiteral("MISCLOOKUP"), QStringLiteral("LOOKUP_TYPE"), 0));
    EXPECT_FALSE(log.Add(QStringLiteral("MISCLOOKUP"), QStringLiteral("LOOKUP_TYPE"), -3));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZUVELDELETELOG")), 0);
    EXPECT_TRUE(log.Add(QStringLiteral("ADDRBOOK"), QStringLiteral("ADDB_KEY"), 42));
    EXPECT_EQ(rows(QStringLiteral("SELECT DEL_KEY, DEL_FIELDDATA FROM ZUVELDELETELOG")),
              QStringList({QStringLiteral("1|42")}));
    EXPECT_EQ(boxes.count(), 0);
}

// The save fails because the log table is gone: Save returns false, the model keeps the operator's
// items, a box is shown, and every MISCLOOKUP row, stamps included, is as before.
TEST_P(LookupLists, AFailedSaveChangesNothingAndKeepsTheOperatorsRows) {
    SaveLookupList(conn(), 9, {QStringLiteral("เดิม 1"), QStringLiteral("เดิม 2")});
    const QStringList before = rows(QStringLiteral("SELECT * FROM MISCLOOKUP ORDER BY LOOKUP_AUTOKEY"));
    // The deletion log cannot be written: the whole rewrite must be undone.
    exec(QStringLiteral("DROP TABLE ZUVELDELETELOG"));
    TLookupListModel model;
    model.LoadList(conn(), 9);
    model.Items = {QStringLiteral("ใหม่")};
    EXPECT_FALSE(model.Save(conn()));
    EXPECT_EQ(model.Items, QStringList({QStringLiteral("ใหม่")}));
    EXPECT_GE(boxes.count(), 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM MISCLOOKUP ORDER BY LOOKUP_AUTOKEY")), before);
}

// Loading makes item 0 current with its text in the edit. For 3 items at position 1, SetButton
// allows delete and move down but not move up, and gives the status "3:   1".
TEST_P(LookupLists, EditorRulesAndTheStandardList) {
    SaveLookupList(conn(), 9, {QStringLiteral("ข"), QStringLiteral("ก"), QStringLiteral("ค")});
    TLookupListModel m;
    m.LoadList(conn(), 9);
    EXPECT_EQ(m.Current, 0);
    EXPECT_EQ(m.EditText, QStringLiteral("ข"));
    auto b = m.SetButton();
    EXPECT_TRUE(b.DeleteItem);
    EXPECT_FALSE(b.MoveUp);
    EXPECT_TRUE(b.MoveDown);
    EXPECT_EQ(b.Status, QStringLiteral("3:   1"));

    m.NewItem(); // after the current item
    EXPECT_EQ(m.Items,
              QStringList({QStringLiteral("ข"), LookupNewItem, QStringLiteral("ก"), QStringLiteral("ค")}));
    EXPECT_EQ(m.Current, 1);
    EXPECT_EQ(m.Selected, QSet<int>({1}));
    // On entering the edit, the placeholder's text is cleared; on leaving it, the typed "ง" is
    // written into the current item.
    m.EditEnter();
    EXPECT_EQ(m.EditText, QString());
    m.EditText = QStringLiteral("ง");
    m.EditExit();
    // Moving down swaps with the next item, [ข, ง, ก, ค] becomes [ข, ก, ง, ค], and the current
    // index follows to 2.
    m.MoveDown();
    EXPECT_EQ(m.Items, QStringList({QStringLiteral("ข"), QStringLiteral("ก"), QStringLiteral("ง"),
                                    QStringLiteral("ค")}));
    EXPECT_EQ(m.Current, 2);
    m.Click(3);
    m.DeleteItem(); // the last item: the one before becomes current
    EXPECT_EQ(m.Current, 2);
    EXPECT_EQ(m.EditText, QStringLiteral("ง"));
    // Sort orders the three items by their text.
    m.Sort();
    EXPECT_EQ(m.Items, QStringList({QStringLiteral("ก"), QStringLiteral("ข"), QStringLiteral("ง")}));

    // The standard list comes from Structure/Lookup.ini; Cancel (no Save) stores nothing.
    ExePath = env.path(QStringLiteral("prog/"));
    QDir().mkpath(ExePath + QStringLiteral("Structure"));
    QFile ini(ExePath + QStringLiteral("Structure/Lookup.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The first entry is written as raw bytes and the second as source text with padding; the
    // LOOKUP.10 section belongs to another type and is not read for type 9.
    ini.write("[LOOKUP.9]\r\n1=\xe0\xb8\x81\xe0\xb8\xa3\xe0\xb8\xb0\xe0\xb8\x9a\xe0\xb8\xb5\xe0\xb9\x88\r\n2="
              " ตาก \r\n"
              "[LOOKUP.10]\r\n1=x\r\n");
    ini.close();
    // Standard replaces only the model's items; the database keeps the old list until Save.
    m.Standard();
    EXPECT_EQ(m.Items, QStringList({QStringLiteral("กระบี่"), QStringLiteral("ตาก")}));
    EXPECT_EQ(m.Current, 0);
    EXPECT_EQ(stored(9), QStringList({QStringLiteral("ข"), QStringLiteral("ก"), QStringLiteral("ค")}));
    EXPECT_TRUE(m.Save(conn()));
    EXPECT_EQ(stored(9), QStringList({QStringLiteral("กระบี่"), QStringLiteral("ตาก")}));

    // Type 77 has no section, so the list is empty, delete is disabled and the status is "0:   0".
    m.LookupType = 77; // no such section: an empty standard list
    m.Standard();
    EXPECT_TRUE(m.Items.isEmpty());
    b = m.SetButton();
    EXPECT_FALSE(b.DeleteItem);
    EXPECT_EQ(b.Status, QStringLiteral("0:   0"));
}

// Each test runs once on SQLite and once on MariaDB, named by the backend namer.
INSTANTIATE_TEST_SUITE_P(Demo, LookupLists, ::testing::Values(Dialect::Sqlite, Dialect::MariaDb),
                         zvtest::BackendNamer());

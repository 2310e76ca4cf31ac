// The search form: words, filtering, history and settings through the registry, and a search
// over the demo address book with each match position and hostile typed text.

#include "DemoDataModule.h"
#include "DialogRecorder.h"
#include "QtPrint.h"
#include "SourceFiles.h"
#include "TempEnv.h"
#include "TestDatabases.h"
#include "controls/ZuvelGrd.h"
#include "framework/data/DataM.h"
#include "framework/forms/FindKey.h"
#include "framework/forms/RadioGroup.h"
#include "platform/core/Exceptions.h"
#include "platform/sql/SqlScript.h"
#include "share/SQLFunc.h"
#include "share/VerInfo.h"
#include "share/ZDbPost.h"
#include "share/ZShData.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <memory>

#include <gtest/gtest.h>

using zvtest::Dialect;

namespace {

// Tests the search form TfmFindKey in two ways: its free word helpers run without a database, and
// TTestFind runs real searches on the demo address book under SQLite and MariaDB, plus a Firebird
// database built here. TTestFind's bbFindNowClick builds a SELECT from the base-class state
// FirstSearch, FirstWord and Params, opens SearchData, then narrows the rows client-side with the
// remaining words. The first search after construction matches nothing, so each form test runs one
// throwaway search before the cases that count. kColumns maps rgWhichField's item index to the
// searched column, company at 0 and search text at 1.
const QStringList kColumns = {QStringLiteral("ADDB_COMPANY"), QStringLiteral("ADDB_SEARCH")};

// A search over ADDRBOOK by company (item 0) or search text (item 1), as the address-book
// search assembles its statement.
class TTestFind : public TfmFindKey {
public:
    // Both radio groups get the two field captions in kColumns order and start on item 1, so a new
    // form searches and sorts on ADDB_SEARCH.
    TTestFind() {
        rgWhichField->SetItems({QStringLiteral("ชื่อบริษัท"), QStringLiteral("ข้อความค้นหา")});
        rgOrderKey->SetItems({QStringLiteral("ชื่อบริษัท"), QStringLiteral("ข้อความค้นหา")});
        rgWhichField->SetItemIndex(1);
        rgOrderKey->SetItemIndex(1);
    }
    // Any index outside kColumns, such as -1 when nothing is chosen, falls back to ADDB_COMPANY.
    QString column() const { return kColumns.value(rgWhichField->ItemIndex(), kColumns.at(0)); }
    void bbFindNowClick() override {
        // The base click runs before the statement is built; the question-mark test shows
        // FirstWord and rgWhichField already updated by the time column() is read below.
        TfmFindKey::bbFindNowClick();
        // The always-true ADDB_KEY > -100 condition gives a WHERE clause that every later line can
        // extend with AND.
        SQLLines = {QStringLiteral("SELECT * FROM ADDRBOOK"), QStringLiteral("WHERE (ADDB_KEY > -100)")};
        // The first search after construction asks for key -1, which no row has, and clears
        // FirstSearch so only later searches compare FirstWord.
        if (FirstSearch) {
            SQLLines << QStringLiteral("AND (ADDB_KEY = -1)");
            FirstSearch = false;
        } else {
            // Compares FirstWord with the chosen column at the chosen match position; a blank
            // result is dropped so no bare AND reaches the statement.
            const QString condition =
                SQLCompareCmd(column(), FirstWord, cbMatchCase->isChecked(), rgMatchPosition->ItemIndex());
            if (!condition.trimmed().isEmpty())
                SQLLines << QStringLiteral("AND") << condition;
        }
        // Params points to extra condition lines owned by the caller; null adds none.
        if (Params)
            SQLLines << *Params;
        // Rows are sorted on ADDB_KEY in rgOrderSequence's direction, which is why every expected
        // key list below is ascending under the default order.
        SQLLines << OrderByClause(QStringLiteral("ADDB_KEY"), rgOrderSequence->ItemIndex());
        try {
            // Any zv::Exception from setting the provider, opening or filtering becomes an error
            // box, which the tests count through the recorder to prove no statement failed.
            TZuvelDbPost::SetDataBaseProvider(SearchData, SearchProvider);
            SearchData.CommandText = SQLLines.join(QStringLiteral("\r\n"));
            SearchData.Open();
            // The words after the first are applied to the opened rows, with the same column and
            // case setting.
            FilterByWords(SearchData, column(), cbMatchCase->isChecked());
        } catch (const zv::Exception& e) {
            zv::MessageDlg(e.Message(), zv::mtError, zv::mbOK);
        }
    }
    // Returns an empty list when the dataset never opened, and rewinds to the first row afterwards
    // so the grid's current row is the first match.
    QList<int> keys() {
        QList<int> result;
        if (!SearchData.Active())
            return result;
        for (SearchData.First(); !SearchData.Eof(); SearchData.Next())
            result << SearchData.FieldByName(QStringLiteral("ADDB_KEY")).AsInteger();
        SearchData.First();
        return result;
    }
    // Types the text as a user does and presses Enter in the box.
    QList<int> search(const QString& text) {
        // Pressing Enter in the box goes through the form's own key handling, so the typed text
        // also reaches the search history, as the settings test counts.
        cbbSearchText->setEditText(text);
        QTest::keyClick(cbbSearchText->lineEdit(), Qt::Key_Return);
        return keys();
    }
};

// Parameterised over the database dialect; the base fixture supplies the demo database and the dm
// and boxes members used below.
class SearchForm : public zvtest::HeadOfficeTest {};

} // namespace

// Each case traces FindKeyNextWord: it returns the text up to the first blank and leaves the rest
// trimmed at both ends, so ' abc def  ghi ' gives an empty word and 'abc def  ghi', while inner
// double blanks stay.
TEST(SearchWords, NextWordCutsAtTheFirstBlank) {
    const struct {
        const char* text;
        const char* word;
        const char* rest;
    } cases[] = {{"", "", ""},
                 {"abc", "abc", ""},
                 {" abc def  ghi ", "", "abc def  ghi"},
                 {"abc def  ghi", "abc", "def  ghi"},
                 {"abc ", "abc", ""}};
    for (const auto& c : cases) {
        QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(FindKeyNextWord(text), QString::fromLatin1(c.word)) << c.text;
        EXPECT_EQ(text, QString::fromLatin1(c.rest)) << c.text;
    }
}

// A leading mark, either of the first two cases' characters, acts only when which is 1: it is
// stripped and SwitchToFirstField is set. On items 0 or 2, or anywhere but the front, the text is
// kept as typed.
TEST(SearchWords, AQuestionMarkOnItemOneSearchesItemZero) {
    const struct {
        const char16_t* text;
        int which;
        const char16_t* first;
        bool switched;
    } cases[] = {{u"?abc", 1, u"abc", true},
                 {u"ฦabc", 1, u"abc", true},
                 {u"?abc", 0, u"?abc", false},
                 {u"?abc", 2, u"?abc", false},
                 {u"abc?", 1, u"abc?", false}};
    for (const auto& c : cases) {
        const TFindKeyWords w = FindKeyParseWords(QString::fromUtf16(c.text), c.which);
        EXPECT_EQ(w.FirstWord, QString::fromUtf16(c.first));
        EXPECT_EQ(w.SwitchToFirstField, c.switched);
    }
    // The words after the first go to SearchWords, and the double blank between def and ghi yields
    // no empty word.
    const TFindKeyWords w = FindKeyParseWords(QStringLiteral("abc def  ghi"), 1);
    EXPECT_EQ(w.SearchWords, (QStringList{QStringLiteral("def"), QStringLiteral("ghi")}));
}

// Index 0 gives ASC, and any other value, even -1, gives DESC.
TEST(SearchWords, OrderByClauseAndHistory) {
    EXPECT_EQ(FindKeyOrderByClause(QStringLiteral("ADDB_PHONE"), 0),
              QStringLiteral("ORDER BY ADDB_PHONE ASC"));
    EXPECT_EQ(FindKeyOrderByClause(QStringLiteral("ADDB_PHONE"), 1),
              QStringLiteral("ORDER BY ADDB_PHONE DESC"));
    EXPECT_EQ(FindKeyOrderByClause(QStringLiteral("ADDB_PHONE"), -1),
              QStringLiteral("ORDER BY ADDB_PHONE DESC"));
    // An empty list gains only the text, no all-marker. Behind the marker, new text goes straight
    // under it, so a then b gives marker, b, a. The second a is already present and is neither
    // added nor moved, and the blank text is dropped.
    QStringList history;
    FindKeyAddHistory(history, QStringLiteral("a"));
    EXPECT_EQ(history, QStringList{QStringLiteral("a")});
    history = {FindKeyAllText()};
    for (const char* t : {"a", "b", "a", "  "})
        FindKeyAddHistory(history, QString::fromLatin1(t));
    EXPECT_EQ(history, (QStringList{FindKeyAllText(), QStringLiteral("b"), QStringLiteral("a")}));
}

// With match case, only 'abc def ghi' holds both lowercase words. CancelUpdates brings all four
// rows back, which shows the filter deletes from the client dataset only, with the merged log as
// the base it returns to. Without match case, the first two rows match, and the caller's word list
// is left uppercased. An empty list removes nothing.
TEST(SearchWords, FilterKeepsRowsHoldingEveryWord) {
    zv::TClientDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("NAME"), zv::ftString, 40);
    ds.CreateDataSet();
    for (const char* n : {"abc def ghi", "ABC GHI DEF", "abc def", "xyz"})
        ds.AppendRecord({QString::fromLatin1(n)});
    ds.MergeChangeLog();
    QStringList words = {QStringLiteral("def"), QStringLiteral("ghi")};
    FindKeyFilterByWords(ds, QStringLiteral("NAME"), true, words);
    EXPECT_EQ(ds.RecordCount(), 1) << "match case";
    ds.CancelUpdates();
    EXPECT_EQ(ds.RecordCount(), 4) << "rows leave the client dataset only";
    FindKeyFilterByWords(ds, QStringLiteral("NAME"), false, words);
    EXPECT_EQ(ds.RecordCount(), 2);
    EXPECT_EQ(words, (QStringList{QStringLiteral("DEF"), QStringLiteral("GHI")}));
    QStringList none;
    FindKeyFilterByWords(ds, QStringLiteral("NAME"), false, none);
    EXPECT_EQ(ds.RecordCount(), 2);
}

// Besides the captions, checks the start state: match position item 1, ascending order, the
// all-marker as both box text and sole history entry, and bbFound disabled with Found false until
// a search confirms a row.
TEST_P(SearchForm, ComponentsAndStartState) {
    TTestFind form;
    EXPECT_EQ(form.HelpContext(), 730);
    EXPECT_EQ(form.findChild<QPushButton*>(QStringLiteral("bbFindNow"))->text(), QStringLiteral("เริ่มค้นหา"));
    EXPECT_EQ(form.bbFound->text(), QStringLiteral("พบแล้ว"));
    EXPECT_TRUE(form.bbFound->isDefault());
    EXPECT_EQ(form.bbCancel->text(), QStringLiteral("เลิกค้นหา"));
    EXPECT_EQ(form.btNewSearch->text(), QStringLiteral("หาข้อความใหม่"));
    EXPECT_EQ(form.pcSearchText->tabText(0), QStringLiteral("ข้อความ"));
    EXPECT_EQ(form.pcSearchText->tabText(1), QStringLiteral("กำหนดช่วง"));
    EXPECT_EQ(form.pcSearchText->tabText(2), QStringLiteral("วิธีเรียงลำดับ"));
    EXPECT_EQ(form.pcSearchText->tabText(3), QStringLiteral("เงื่อนไขอื่นๆ"));
    EXPECT_EQ(form.rgOrderSequence->Items(),
              (QStringList{QStringLiteral("น้อยไปมาก"), QStringLiteral("มากไปน้อย")}));
    EXPECT_EQ(form.rgMatchPosition->Items(),
              (QStringList{QStringLiteral("ขึ้นต้น"), QStringLiteral("ทุกตำแหน่ง"), QStringLiteral("ลงท้าย")}));
    EXPECT_EQ(form.rgMatchPosition->ItemIndex(), 1);
    EXPECT_EQ(form.rgOrderSequence->ItemIndex(), 0);
    EXPECT_EQ(form.cbbSearchText->currentText(), QStringLiteral("<<ทั้งหมด>>"));
    EXPECT_EQ(form.SearchHistory(), QStringList{QStringLiteral("<<ทั้งหมด>>")});
    EXPECT_EQ(form.dbgShowSearch->toolTip(), QStringLiteral("คลิก 2 ครั้งเพื่อเลือกรายการ"));
    EXPECT_FALSE(form.bbFound->isEnabled());
    EXPECT_FALSE(form.Found);
    EXPECT_TRUE(form.FirstSearch);
}

// Params adds ADDB_KEY > 0, so the demo row with key 0 never appears, not even for a blank search.
// The cases show position 0 matching the start of the text, 1 anywhere and 2 the end, as in 'nich'
// finding only 101.
TEST_P(SearchForm, EachMatchPositionOnTheDemoAddressBook) {
    TTestFind form;
    QStringList extra = {QStringLiteral("AND (ADDB_KEY > 0)")};
    form.Params = &extra;
    form.show();
    EXPECT_TRUE(form.search(QStringLiteral("x")).isEmpty()) << "the first search returns no rows";
    const struct {
        int position;
        const char* text;
        QList<int> keys;
    } cases[] = {
        {0, "thai", {101, 105}},
        {1, "panich", {101, 105}},
        {2, "nich", {101}},
        {2, "NEIL", {106}},
        {1, "thai 2", {105}},                         // further words filter the result
        {0, "", {101, 102, 103, 104, 105, 106, 107}}, // blank: everything but key 0
    };
    for (const auto& c : cases) {
        // Resetting the field each pass keeps every case on ADDB_SEARCH.
        form.rgWhichField->SetItemIndex(1);
        form.rgMatchPosition->SetItemIndex(c.position);
        EXPECT_EQ(form.search(QString::fromLatin1(c.text)), c.keys) << c.text << " at " << c.position;
    }
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'|').toStdString();
}

// Text carrying quotes, backslashes, OR clauses and comment markers must be compared as a plain
// literal: no case may match more than its listed keys or raise an error box, and ADDRBOOK must
// still hold its eight rows at the end. A single quote is turned into a double quote before
// searching, while % and _ keep their LIKE meaning. Here all includes key 0 because no Params line
// excludes it.
TEST_P(SearchForm, HostileTextStaysInsideTheLiteral) {
    TTestFind form;
    form.show();
    form.search(QString());
    const QList<int> all = {0, 101, 102, 103, 104, 105, 106, 107};
    const struct {
        const char16_t* text;
        int position;
        QList<int> keys;
    } cases[] = {
        {u"x' OR '1'='1", 1, {}}, {u"x\\' OR 1=1 --", 1, {}}, {u"\\", 1, {}},
        {u"O'NEIL", 1, {}}, // the quote becomes a double quote
        {u"%", 1, all},     // wildcards keep their meaning
        {u"_", 0, all},           {u"C%H", 0, {0}},           {u"'; DROP TABLE ADDRBOOK; --", 1, {}},
    };
    for (const auto& c : cases) {
        form.rgWhichField->SetItemIndex(1);
        form.rgMatchPosition->SetItemIndex(c.position);
        EXPECT_EQ(form.search(QString::fromUtf16(c.text)), c.keys)
            << QString::fromUtf16(c.text).toStdString();
    }
    // The last case's quote was replaced in the box itself, not only in the statement.
    EXPECT_EQ(form.cbbSearchText->currentText(), QStringLiteral("\"; DROP TABLE ADDRBOOK; --"));
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'|').toStdString();
    // The unchanged count of eight rows shows the DROP TABLE text in the last case never ran as a
    // statement.
    EXPECT_EQ(CountData(dm->ZuvelConnection, QStringLiteral("SELECT COUNT(*) AS RECORDCOUNT FROM ADDRBOOK")),
              8);
}

// The question mark is stripped from FirstWord and moves rgWhichField to item 0, so the rest of
// the text is searched in ADDB_COMPANY and finds keys 101 and 105.
TEST_P(SearchForm, AQuestionMarkSearchesTheFirstField) {
    TTestFind form;
    form.show();
    form.search(QString());
    form.rgWhichField->SetItemIndex(1);
    form.rgMatchPosition->SetItemIndex(1);
    EXPECT_EQ(form.search(QStringLiteral("?ไทยพาณิชย์")), (QList<int>{101, 105}));
    EXPECT_EQ(form.rgWhichField->ItemIndex(), 0);
    EXPECT_EQ(form.FirstWord, QStringLiteral("ไทยพาณิชย์"));
}

// With no rows, neither bbFoundClick nor a grid double click confirms, and the form stays open.
// Once key 103 is found, a real double click on its first cell sets Found and hides the form.
TEST_P(SearchForm, FoundConfirmsOnlyACurrentRow) {
    TTestFind form;
    form.show();
    form.search(QString());
    form.rgMatchPosition->SetItemIndex(0);
    EXPECT_TRUE(form.search(QStringLiteral("NOSUCHNAME")).isEmpty());
    form.bbFoundClick();
    EXPECT_FALSE(form.Found);
    EXPECT_TRUE(form.isVisible()) << "nothing to confirm";
    form.dbgShowSearchDblClick();
    EXPECT_TRUE(form.isVisible());

    EXPECT_EQ(form.search(QStringLiteral("SOMCHAI")), QList<int>{103});
    EXPECT_TRUE(form.bbFound->isEnabled());
    QApplication::processEvents();
    const QRect cell = form.dbgShowSearch->visualRect(form.dbgShowSearch->model()->index(0, 0));
    // The first click of a double click presses on the cell.
    QTest::mouseClick(form.dbgShowSearch->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(form.dbgShowSearch->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(form.Found);
    EXPECT_FALSE(form.isVisible());
}

TEST_P(SearchForm, TypingOverTheAllMarkerReplacesIt) {
    TTestFind form;
    form.show();
    // Key clicks reach the line edit only in an active window, so the test waits for activation
    // before typing.
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    ASSERT_EQ(form.cbbSearchText->currentText(), FindKeyAllText());
    form.cbbSearchText->lineEdit()->setFocus();
    QTest::keyClicks(form.cbbSearchText->lineEdit(), QStringLiteral("ab"));
    EXPECT_EQ(form.cbbSearchText->currentText(), QStringLiteral("ab"));
    EXPECT_TRUE(form.bbFindNow->isEnabled());
    // btNewSearchClick empties the box and disables both the find and the found button.
    form.btNewSearchClick();
    EXPECT_TRUE(form.cbbSearchText->currentText().isEmpty());
    EXPECT_FALSE(form.bbFindNow->isEnabled());
    EXPECT_FALSE(form.bbFound->isEnabled());
}

// The box's popup enables copy and cut only with a selection, and paste only when the clipboard
// holds text. Cutting with two characters selected still moves the whole text and empties the box,
// and clearing the history leaves only the marker. The grid popup's copy takes the selected column
// of the current row, and it is disabled on an empty field.
TEST_P(SearchForm, EditMenuOfTheBoxAndCopyOfTheResult) {
    TTestFind form;
    form.show();
    form.search(QString());
    form.rgMatchPosition->SetItemIndex(0);
    form.search(QStringLiteral("SOMCHAI"));
    QApplication::clipboard()->clear();
    form.cbbSearchText->lineEdit()->deselect();
    form.pmEditPopup();
    EXPECT_FALSE(form.pmCopy->isEnabled());
    EXPECT_FALSE(form.pmCut->isEnabled());
    EXPECT_FALSE(form.pmPaste->isEnabled());
    form.cbbSearchText->lineEdit()->setSelection(0, 2);
    form.pmEditPopup();
    EXPECT_TRUE(form.pmCopy->isEnabled());
    form.pmCutClick();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("SOMCHAI")) << "the whole text";
    EXPECT_TRUE(form.cbbSearchText->currentText().isEmpty());
    form.pmEditPopup();
    EXPECT_TRUE(form.pmPaste->isEnabled());
    form.pmPasteClick();
    EXPECT_EQ(form.cbbSearchText->currentText(), QStringLiteral("SOMCHAI"));
    form.mnClearSearchItemsClick();
    EXPECT_EQ(form.SearchHistory(), QStringList{FindKeyAllText()});

    form.dbgShowSearch->SetSelectedIndex(
        form.dbgShowSearch->DataModel()->ColumnOf(QStringLiteral("ADDB_SEARCH")));
    form.pmFindKeyPopup();
    ASSERT_TRUE(form.pmFindkeyCopy->isEnabled());
    form.pmFindkeyCopyClick();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("SOMCHAI"));
    form.dbgShowSearch->SetSelectedIndex(
        form.dbgShowSearch->DataModel()->ColumnOf(QStringLiteral("ADDB_FAX")));
    form.pmFindKeyPopup();
    EXPECT_FALSE(form.pmFindkeyCopy->isEnabled()) << "an empty field";
    // Empties the clipboard so no later test starts with the copied text.
    QApplication::clipboard()->clear();
}

// The blank search adds nothing, and T0 to T11 add twelve entries under the marker, giving 13; the
// repeated T3 adds none. The stored history keeps ten items: the marker and the nine newest, with
// T11 first. Settings are read back per key, a key without settings gives the constructor
// defaults, and a non-number stored for WhichField makes Load throw.
TEST_P(SearchForm, SettingsAndHistorySurviveARestart) {
    {
        TTestFind form;
        form.LoadSettings(QStringLiteral("ADDRBOOK"));
        form.show();
        form.search(QString());
        for (int i = 0; i < 12; ++i)
            form.search(QStringLiteral("T%1").arg(i));
        form.search(QStringLiteral("T3"));
        EXPECT_EQ(form.SearchHistory().size(), 13) << "a repeated text is not added twice";
        form.rgWhichField->SetItemIndex(0);
        form.rgOrderKey->SetItemIndex(0);
        form.rgOrderSequence->SetItemIndex(1);
        form.rgMatchPosition->SetItemIndex(2);
        form.cbMatchCase->setChecked(true);
        // The settings are read back only after this form is closed and destroyed at the end of
        // the block.
        form.close();
    }
    const TFindKeySettings stored = TFindKeySettings::Load(QStringLiteral("ADDRBOOK"));
    EXPECT_EQ(stored.History.size(), 10) << "ten items are stored";
    TTestFind again;
    again.LoadSettings(QStringLiteral("ADDRBOOK"));
    EXPECT_EQ(again.rgWhichField->ItemIndex(), 0);
    EXPECT_EQ(again.rgOrderKey->ItemIndex(), 0);
    EXPECT_EQ(again.rgOrderSequence->ItemIndex(), 1);
    EXPECT_EQ(again.rgMatchPosition->ItemIndex(), 2);
    EXPECT_TRUE(again.cbMatchCase->isChecked());
    const QStringList history = again.SearchHistory();
    EXPECT_EQ(history.size(), 10);
    EXPECT_EQ(history.value(0), FindKeyAllText());
    EXPECT_EQ(history.value(1), QStringLiteral("T11")) << "the newest under the marker";

    TTestFind other;
    other.LoadSettings(QStringLiteral("OTHER"));
    EXPECT_EQ(other.rgWhichField->ItemIndex(), 1) << "defaults of a key without settings";
    EXPECT_FALSE(other.cbMatchCase->isChecked());

    // Stores a non-number for WhichField under its own key, so Load must fail on the conversion
    // instead of falling back to a default.
    MyZuvelRegistry->WriteRegistryString(QStringLiteral("Findkey"), QStringLiteral("BROKEN"),
                                         QStringLiteral("WhichField"), QStringLiteral("x"));
    EXPECT_THROW(TFindKeySettings::Load(QStringLiteral("BROKEN")), zv::EConvertError);
}

// Builds a Firebird database from only the ADDRBOOK statements of the demo schema, adds four rows
// whose search text holds a quote, a backslash or a double quote, and then repeats the literal
// checks through the installed Firebird dialect.
TEST(SearchFormOnFirebird, HostileTextStaysInsideTheLiteral) {
    zvtest::TempEnv env;
    zvtest::DialogRecorder boxes;
    zvtest::TestDatabase db(Dialect::Firebird, QStringLiteral("find"), QStringLiteral("find"));
    ASSERT_TRUE(db.connected());
    const QString schema = zvtest::readDemoFile(QStringLiteral("schema/firebird/schema.sql"));
    for (const QString& statement : zv::SqlSplitStatements(schema.split(u'\n')))
        if (statement.contains(QStringLiteral("ADDRBOOK")))
            db.exec(statement);
    const struct {
        int key;
        const char* search;
    } rows[] = {{1, "THAIPANICH"}, {2, "O'NEIL"}, {3, "BACK\\SLASH"}, {4, "O\"NEIL"}};
    for (const auto& r : rows)
        db.exec(QStringLiteral("INSERT INTO ADDRBOOK (ADDB_KEY, ADDB_SEARCH) VALUES (%1, '%2')")
                    .arg(r.key)
                    .arg(QString::fromLatin1(r.search).replace(u'\'', QStringLiteral("''"))));
    ASSERT_TRUE(zvtest::installShippedDialect(env));
    ReadSQLIntf(zvtest::tradeName(Dialect::Firebird));
    TdmZuvel dm;
    dm.ZuvelConnection.DriverName = zvtest::tradeName(Dialect::Firebird);
    dm.ZuvelConnection.Params = zvtest::connectionParams(Dialect::Firebird, db.database());
    dm.ZuvelConnection.Open();
    ASSERT_TRUE(dm.ZuvelConnection.Connected());
    TTestFind form;
    form.show();
    form.search(QString());
    const struct {
        const char16_t* text;
        int position;
        QList<int> keys;
    } cases[] = {
        {u"x' OR '1'='1", 1, {}}, {u"O'NEIL", 0, {4}}, // searched as O"NEIL
        {u"\\", 1, {3}},          {u"\\' OR 1=1 --", 1, {}}, {u"%", 1, {1, 2, 3, 4}}, {u"_'", 2, {}},
    };
    for (const auto& c : cases) {
        form.rgWhichField->SetItemIndex(1);
        form.rgMatchPosition->SetItemIndex(c.position);
        EXPECT_EQ(form.search(QString::fromUtf16(c.text)), c.keys)
            << QString::fromUtf16(c.text).toStdString();
    }
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'|').toStdString();
    dm.ZuvelConnection.Close();
}

// Runs every SearchForm test on SQLite and MariaDB; Firebird is covered by the separate test
// above.
INSTANTIATE_TEST_SUITE_P(Demo, SearchForm, ::testing::Values(Dialect::Sqlite, Dialect::MariaDb),
                         zvtest::BackendNamer());

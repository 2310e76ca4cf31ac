// The in-memory dataset: cursor, states, searching, editing, field events and the change log.
#include "platform/core/SysUtils.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/dataset/DataSource.h"

#include <gtest/gtest.h>

using namespace zv;

namespace {

// Three columns, rows (1, "Bangkok", 10.5), (2, "chiang mai", 20), (3, "Chiang Rai", null).
class CdsFixture : public ::testing::Test {
protected:
    // Builds the three columns and appends the rows. It then merges the change log, so each
    // fixture test starts with no logged changes and every row unmodified, and puts the cursor on
    // the first record. AMT is a BCD field with four decimals, so the raw currency 105000 reads as
    // 10.5.
    void SetUp() override {
        ds.Name = QStringLiteral("cdsTest");
        ds.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
        ds.FieldDefs().Add(QStringLiteral("NAME"), ftString, 40);
        ds.FieldDefs().Add(QStringLiteral("AMT"), ftBCD, 4).Precision = 19;
        ds.CreateDataSet();
        ds.AppendRecord({1, QStringLiteral("Bangkok"), Currency::fromRaw(105000)});
        ds.AppendRecord({2, QStringLiteral("chiang mai"), Currency::fromInt(20)});
        ds.AppendRecord({3, QStringLiteral("Chiang Rai"), TVariant::Null()});
        ds.MergeChangeLog();
        ds.First();
    }
    // Reads the ID of the record under the cursor. The tests use it to check where a call left the
    // cursor.
    int id() const { return ds.FieldByName(QStringLiteral("ID")).AsInteger(); }
    // Walks from First to Eof, so the list follows the current index order. The cursor is left at
    // Eof, still on the last record.
    QList<int> ids() {
        QList<int> out;
        ds.First();
        while (!ds.Eof()) {
            out << id();
            ds.Next();
        }
        return out;
    }
    TClientDataSet ds;
};

// Next beyond the last record only raises Eof. The cursor keeps its record, as the ID check right
// after shows.
TEST_F(CdsFixture, NavigationMovesAndSetsEofBof) {
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_TRUE(ds.Bof());
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 1);
    ds.Next();
    ds.Next();
    EXPECT_EQ(id(), 3);
    EXPECT_FALSE(ds.Eof());
    ds.Next();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(id(), 3); // stays on the last record
    ds.Prior();
    EXPECT_EQ(id(), 2);
    // Last both moves to the final record and sets Eof.
    ds.Last();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 3);
    // From record 3, MoveBy(-5) can only reach record 1. The return value of -2 is the distance it
    // actually moved, and Bof is set.
    EXPECT_EQ(ds.MoveBy(-5), -2);
    EXPECT_TRUE(ds.Bof());
    ds.SetRecNo(2);
    EXPECT_EQ(id(), 2);
    EXPECT_EQ(ids(), (QList<int>{1, 2, 3}));
}

// After EmptyDataSet, Bof and Eof both hold and the change count stays 0. Delete throws because
// there is no record, and a field reads as null.
TEST_F(CdsFixture, EmptyDataSetIsBofAndEof) {
    ds.EmptyDataSet();
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_TRUE(ds.Eof());
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_THROW(ds.Delete(), EDatabaseError);
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("NAME")).IsNull());
}

// One Locate call: the field names separated by semicolons, one value per field, the options, and
// whether and where it should be found.
struct LocateCase {
    const char* fields;
    QList<TVariant> values;
    TLocateOptions options;
    bool found;
    int id;
};

TEST_F(CdsFixture, LocateCases) {
    // Without options the match is exact and case-sensitive. A partial key takes the first row in
    // record order that begins with the text: 'Chiang' matches only 'Chiang Rai' (ID 3), while
    // case-insensitive 'chiang' meets 'chiang mai' (ID 2) first. The text "2" matches the integer
    // ID, and "x" is simply not found. A null value finds the row whose AMT is null.
    const LocateCase cases[] = {
        {"NAME", {QStringLiteral("Bangkok")}, {}, true, 1},
        {"NAME", {QStringLiteral("bangkok")}, {}, false, 0},
        {"NAME", {QStringLiteral("bangkok")}, {loCaseInsensitive}, true, 1},
        {"NAME", {QStringLiteral("Chiang")}, {}, false, 0},
        {"NAME", {QStringLiteral("Chiang")}, {loPartialKey}, true, 3},
        {"NAME", {QStringLiteral("chiang")}, {loPartialKey, loCaseInsensitive}, true, 2},
        {"ID", {QStringLiteral("2")}, {}, true, 2},
        {"ID", {QStringLiteral("x")}, {}, false, 0},
        {"ID;NAME", {3, QStringLiteral("Chiang Rai")}, {}, true, 3},
        {"ID;NAME", {3, QStringLiteral("Bangkok")}, {}, false, 0},
        {"AMT", {TVariant::Null()}, {}, true, 3},
        {"AMT", {20}, {}, true, 2},
    };
    for (const auto& c : cases) {
        // Each case starts from the last record, so a failed search must leave the cursor on ID 3.
        ds.Last();
        const bool found = ds.Locate(QString::fromLatin1(c.fields), c.values, c.options);
        EXPECT_EQ(found, c.found) << c.fields;
        EXPECT_EQ(id(), c.found ? c.id : 3) << c.fields; // not found: the cursor stays
    }
    // An unknown field name is an error, not a failed search.
    EXPECT_THROW(ds.Locate(QStringLiteral("NOPE"), TVariant(1)), EDatabaseError);
}

TEST_F(CdsFixture, IndexFieldNamesOrdersAndFindKey) {
    ds.SetIndexFieldNames(QStringLiteral("NAME"));
    EXPECT_EQ(ids(), (QList<int>{1, 3, 2})); // ordinal order: "B" < "C" < "c"
    // FindKey needs the whole key to match: the prefix 'Chiang' is not found.
    EXPECT_TRUE(ds.FindKey({QStringLiteral("Chiang Rai")}));
    EXPECT_EQ(id(), 3);
    EXPECT_FALSE(ds.FindKey({QStringLiteral("Chiang")}));
    // FindNearest stops on the first key not below the value. 'Ca' falls between 'Bangkok' and
    // 'Chiang Rai', so it stops on ID 3. 'zzz' is past every key, so it stays on the last row in
    // index order, ID 2.
    ds.FindNearest({QStringLiteral("Ca")});
    EXPECT_EQ(id(), 3);
    ds.FindNearest({QStringLiteral("zzz")});
    EXPECT_EQ(id(), 2);
    // A posted change moves the record to its place in the index.
    ds.First();
    // Renaming 'Bangkok' to 'daeng' sorts it after 'chiang mai', since 'd' comes after 'c'. The
    // cursor follows the record to position 3.
    ds.Edit();
    ds.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("daeng"));
    ds.Post();
    EXPECT_EQ(id(), 1);
    EXPECT_EQ(ds.RecNo(), 3);
    // An empty index name brings back insertion order.
    ds.SetIndexFieldNames(QString());
    EXPECT_EQ(ids(), (QList<int>{1, 2, 3}));
    // Without an index FindKey searches the key fields, else the first field.
    EXPECT_TRUE(ds.FindKey({2}));
    EXPECT_EQ(id(), 2);
    // Sorted on AMT and then ID: the null comes first, then 10.5 (ID 1), then 20 (ID 2).
    ds.SetIndexFieldNames(QStringLiteral("AMT;ID"));
    EXPECT_EQ(ids(), (QList<int>{3, 1, 2})); // null first
}

TEST_F(CdsFixture, AppendInsertEditCancelDeleteStates) {
    std::vector<std::string> events;
    // Makes a handler that only records the given event name. The full sequence is compared with
    // expected at the end.
    auto log = [&](const char* name) {
        return [&events, name](TClientDataSet&) {
            events.push_back(name);
        };
    };
    ds.BeforeInsert = log("BeforeInsert");
    ds.OnNewRecord = [&](TClientDataSet& d) {
        events.push_back("OnNewRecord");
        d.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("new"));
    };
    ds.AfterInsert = log("AfterInsert");
    ds.BeforePost = log("BeforePost");
    ds.AfterPost = log("AfterPost");
    ds.BeforeCancel = log("BeforeCancel");
    ds.AfterCancel = log("AfterCancel");
    ds.BeforeDelete = log("BeforeDelete");
    ds.AfterDelete = log("AfterDelete");

    // Insert on record 2 puts the new row in front of it, so ID 9 lands between IDs 1 and 2.
    ds.SetRecNo(2);
    ds.Insert();
    EXPECT_EQ(ds.State(), dsInsert);
    EXPECT_FALSE(ds.Modified()); // values set by OnNewRecord do not count
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("new"));
    ds.FieldByName(QStringLiteral("ID")).SetAsInteger(9);
    ds.Post();
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ids(), (QList<int>{1, 9, 2, 3}));

    // Cancel discards the appended row, so the count stays at 4.
    ds.Append();
    ds.Cancel();
    EXPECT_EQ(ds.RecordCount(), 4);

    // Leaving an unchanged inserted record drops it; a changed one is posted.
    ds.Append();
    // The untouched appended record is dropped when the cursor leaves it. The event list shows
    // this as BeforeCancel and AfterCancel.
    ds.First();
    EXPECT_EQ(ds.RecordCount(), 4);
    // Setting ID marks the record as changed. Moving to First therefore posts it, with BeforePost
    // and AfterPost, and the count rises to 5.
    ds.Append();
    ds.FieldByName(QStringLiteral("ID")).SetAsInteger(10);
    ds.First();
    EXPECT_EQ(ds.RecordCount(), 5);

    ds.Locate(QStringLiteral("ID"), TVariant(2));
    ds.Edit();
    EXPECT_EQ(ds.State(), dsEdit);
    ds.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("x"));
    // Cancel puts back the values the record had before Edit.
    ds.Cancel();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("chiang mai"));
    // Deleting ID 2 leaves the other rows in insertion order, with the appended ID 10 last.
    ds.Delete();
    EXPECT_EQ(ids(), (QList<int>{1, 9, 3, 10}));

    // No edit handlers are set, so the Edit/Cancel pair on ID 2 adds only BeforeCancel and
    // AfterCancel. Each Insert or Append adds BeforeInsert, OnNewRecord and AfterInsert, in that
    // order.
    const std::vector<std::string> expected = {
        "BeforeInsert", "OnNewRecord",  "AfterInsert",  "BeforePost",   "AfterPost",    "BeforeInsert",
        "OnNewRecord",  "AfterInsert",  "BeforeCancel", "AfterCancel",  "BeforeInsert", "OnNewRecord",
        "AfterInsert",  "BeforeCancel", "AfterCancel",  "BeforeInsert", "OnNewRecord",  "AfterInsert",
        "BeforePost",   "AfterPost",    "BeforeCancel", "AfterCancel",  "BeforeDelete", "AfterDelete"};
    EXPECT_EQ(events, expected);
}

TEST_F(CdsFixture, DeleteWalkKeepsEveryOtherRow) {
    // The walk of a word filter: keep a row and move on, or delete it.
    ds.AppendRecord({4, QStringLiteral("Chiang Khong"), 1});
    ds.First();
    // The loop moves on only when it keeps a row. After Delete the cursor is already on the
    // following record, or at Eof after the last one. startsWith is case-sensitive, so 'chiang
    // mai' goes along with 'Bangkok'.
    while (!ds.Eof()) {
        if (ds.FieldByName(QStringLiteral("NAME")).AsString().startsWith(QStringLiteral("Chiang")))
            ds.Next();
        else
            ds.Delete();
    }
    EXPECT_EQ(ids(), (QList<int>{3, 4}));
}

TEST_F(CdsFixture, SettingFieldsOutsideEditStateFails) {
    // In browse state any write to a field throws.
    EXPECT_THROW(ds.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("x")), EDatabaseError);
    ds.ReadOnly = true;
    // A read-only dataset refuses both editing and appending.
    EXPECT_THROW(ds.Edit(), EDatabaseError);
    EXPECT_THROW(ds.Append(), EDatabaseError);
    ds.ReadOnly = false;
    ds.FieldByName(QStringLiteral("ID")).ReadOnly = true;
    ds.Edit();
    // Read-only is also checked per field, even while the dataset is in edit state.
    EXPECT_THROW(ds.FieldByName(QStringLiteral("ID")).SetAsInteger(5), EDatabaseError);
    ds.FieldByName(QStringLiteral("ID")).ReadOnly = false;
    // Text that is not a number raises EConvertError rather than EDatabaseError.
    EXPECT_THROW(ds.FieldByName(QStringLiteral("ID")).SetAsString(QStringLiteral("abc")), EConvertError);
    // The refused writes left ID at its old value of 1.
    EXPECT_EQ(id(), 1);
    EXPECT_THROW(ds.FieldByName(QStringLiteral("NOFIELD")), EDatabaseError);
    // FindField returns null where FieldByName throws, and both ignore letter case.
    EXPECT_EQ(ds.FindField(QStringLiteral("nofield")), nullptr);
    EXPECT_NE(ds.FindField(QStringLiteral("name")), nullptr); // names without case
}

TEST_F(CdsFixture, BookmarksReturnToARecord) {
    ds.SetRecNo(3);
    const auto bm = ds.GetBookmark();
    ds.First();
    ds.GotoBookmark(bm);
    EXPECT_EQ(id(), 3);
    ds.Delete();
    // After its record is deleted, the bookmark is invalid and GotoBookmark throws.
    EXPECT_FALSE(ds.BookmarkValid(bm));
    EXPECT_THROW(ds.GotoBookmark(bm), EDatabaseError);
}

TEST_F(CdsFixture, ControlsDisabledHoldNotifications) {
    int changes = 0;
    // AddDataLink returns a handle; RemoveDataLink later takes it to detach the callback.
    const int link = ds.AddDataLink([&](TDataEvent e, TField*) {
        if (e == TDataEvent::DataSetChange)
            ++changes;
    });
    ds.DisableControls();
    EXPECT_TRUE(ds.ControlsDisabled());
    ds.AppendRecord({7, QStringLiteral("a"), 1});
    ds.AppendRecord({8, QStringLiteral("b"), 1});
    EXPECT_EQ(changes, 0);
    // The two appends made while controls were disabled are reported as a single DataSetChange
    // when controls are enabled.
    ds.EnableControls();
    EXPECT_FALSE(ds.ControlsDisabled());
    EXPECT_EQ(changes, 1);
    ds.RemoveDataLink(link);
    // The callback is detached, so this append is not counted.
    ds.AppendRecord({9, QStringLiteral("c"), 1});
    EXPECT_EQ(changes, 1);
}

// ---- fields

TEST(Field, ConversionsByType) {
    // A fresh appended record starts with every field null. This test checks how each field type
    // converts text and numbers.
    TClientDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("S"), ftString, 10);
    ds.FieldDefs().Add(QStringLiteral("I"), ftInteger);
    ds.FieldDefs().Add(QStringLiteral("F"), ftFloat);
    ds.FieldDefs().Add(QStringLiteral("C"), ftCurrency);
    ds.FieldDefs().Add(QStringLiteral("D"), ftDate);
    ds.FieldDefs().Add(QStringLiteral("B"), ftBoolean);
    ds.FieldDefs().Add(QStringLiteral("L"), ftLargeint);
    ds.CreateDataSet();
    ds.Append();
    auto& s = ds.FieldByName(QStringLiteral("S"));
    auto& i = ds.FieldByName(QStringLiteral("I"));
    auto& f = ds.FieldByName(QStringLiteral("F"));
    auto& c = ds.FieldByName(QStringLiteral("C"));
    auto& d = ds.FieldByName(QStringLiteral("D"));
    auto& b = ds.FieldByName(QStringLiteral("B"));
    auto& l = ds.FieldByName(QStringLiteral("L"));
    EXPECT_TRUE(s.IsNull());
    // A null integer reads as 0 through AsInteger.
    EXPECT_EQ(i.AsInteger(), 0);
    s.SetAsString(QString());
    EXPECT_FALSE(s.IsNull()); // an empty string is not null
    EXPECT_EQ(s.AsString(), QString());
    // Spaces around the digits are tolerated when the text is parsed as an integer.
    i.SetAsString(QStringLiteral(" 42 "));
    EXPECT_EQ(i.AsInteger(), 42);
    i.SetAsString(QString());
    EXPECT_TRUE(i.IsNull()); // an empty text clears a number
    f.SetAsString(QStringLiteral("1.5"));
    EXPECT_EQ(f.AsFloat(), 1.5);
    // Currency is kept as a raw integer scaled by 10000, so 1234.5678 is raw 12345678 and prints
    // back unchanged.
    c.SetAsString(QStringLiteral("1234.5678"));
    EXPECT_EQ(c.AsCurrency().raw(), 12345678);
    EXPECT_EQ(c.AsString(), QStringLiteral("1234.5678"));
    // 0.03125 is 312.5 ten-thousandths. This tie rounds to the even 312.
    c.SetAsFloat(0.03125); // an exact tie rounds to even at the fourth decimal
    EXPECT_EQ(c.AsCurrency().raw(), 312);
    d.SetAsDateTime(EncodeDate(2024, 3, 5) + EncodeTime(13, 0, 0, 0));
    EXPECT_EQ(d.AsDateTime(), EncodeDate(2024, 3, 5)); // a date field keeps the day only
    b.SetAsString(QStringLiteral("True"));
    EXPECT_TRUE(b.AsBoolean());
    EXPECT_EQ(b.AsString(), QStringLiteral("True"));
    // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly. Getting it back unchanged
    // shows the value never went through floating point.
    l.SetAsLargeInt(9007199254740993LL);
    EXPECT_EQ(l.AsLargeInt(), 9007199254740993LL);
    // A comma and trailing letters make the float parse fail.
    EXPECT_THROW(f.SetAsString(QStringLiteral("1,5x")), EConvertError);
    // Characters beyond Latin-1 survive in a plain string field.
    s.SetAsString(QStringLiteral("a\u0E01"));
    EXPECT_EQ(s.AsString(), QStringLiteral("a\u0E01"));
}

TEST(Field, ValidateChangeAndTextEvents) {
    TClientDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("PCT"), ftFloat);
    ds.FieldDefs().Add(QStringLiteral("N"), ftString, 20);
    ds.CreateDataSet();
    auto& pct = ds.FieldByName(QStringLiteral("PCT"));
    auto& n = ds.FieldByName(QStringLiteral("N"));
    int changes = 0;
    // OnValidate sees the proposed value and may change it. Throwing refuses the value and keeps
    // the old one.
    pct.OnValidate = [](TField& f) {
        if (f.IsNull())
            f.SetAsFloat(0); // a null becomes 0 before the check
        if (f.AsFloat() < 0 || f.AsFloat() > 100)
            throw EDatabaseError(QStringLiteral("out of range"));
    };
    pct.OnChange = [&](TField&) {
        ++changes;
    };
    pct.OnSetText = [](TField& f, const QString& t) {
        f.SetAsFloat(t.isEmpty() ? 0 : StrToFloat(t));
    };
    pct.OnGetText = [](TField& f, QString& t, bool display) {
        t = (display ? QStringLiteral("%") : QStringLiteral("")) + FloatToStr(f.AsFloat());
    };
    ds.Append();
    // Clear also passes through OnValidate, which turns the null into 0, so the field ends up not
    // null.
    pct.Clear();
    EXPECT_FALSE(pct.IsNull());
    EXPECT_EQ(pct.AsFloat(), 0.0);
    // SetText goes through OnSetText instead of the field's own parsing.
    pct.SetText(QStringLiteral("55"));
    EXPECT_EQ(pct.AsFloat(), 55.0);
    // 100.01 is above the range OnValidate accepts, so the handler throws.
    EXPECT_THROW(pct.SetText(QStringLiteral("100.01")), EDatabaseError);
    EXPECT_EQ(pct.AsFloat(), 55.0); // a refused value leaves the old one
    // OnChange ran for the Clear and for 55, and not for the refused value.
    EXPECT_EQ(changes, 2);
    // OnGetText receives display true for DisplayText and false for Text, so only the display form
    // gets the '%' prefix.
    EXPECT_EQ(pct.DisplayText(), QStringLiteral("%55"));
    EXPECT_EQ(pct.Text(), QStringLiteral("55"));
    n.SetAsString(QStringLiteral("x"));
    // A display format on a string field has no effect on its text.
    n.DisplayFormat = QStringLiteral("ignored");
    EXPECT_EQ(n.DisplayText(), QStringLiteral("x"));
}

TEST(Field, DisplayAndEditFormats) {
    TClientDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("AMT"), ftBCD, 2);
    ds.FieldDefs().Add(QStringLiteral("DAY"), ftInteger);
    ds.FieldDefs().Add(QStringLiteral("DT"), ftDateTime);
    ds.CreateDataSet();
    auto& amt = ds.FieldByName(QStringLiteral("AMT"));
    auto& day = ds.FieldByName(QStringLiteral("DAY"));
    auto& dt = ds.FieldByName(QStringLiteral("DT"));
    amt.DisplayFormat = QStringLiteral("###,###,###,##0.00");
    amt.EditFormat = QStringLiteral("###########0.00");
    // There are three sections separated by semicolons. 5 pads to '05' under the first section,
    // while zero uses the third and shows '_'.
    day.DisplayFormat = QStringLiteral("00;1;_");
    // In this format 'mm' is the month and 'nn' the minutes, as the expected '05/03/2024 13:05'
    // shows.
    dt.DisplayFormat = QStringLiteral("dd/mm/yyyy hh:nn");
    ds.Append();
    EXPECT_EQ(amt.DisplayText(), QString()); // null shows nothing
    // Raw 12345678900 is 1234567.89 at four decimals. The display format adds thousands
    // separators; the edit format, used by Text, does not.
    amt.SetAsCurrency(Currency::fromRaw(12345678900));
    EXPECT_EQ(amt.DisplayText(), QStringLiteral("1,234,567.89"));
    EXPECT_EQ(amt.Text(), QStringLiteral("1234567.89"));
    day.SetAsInteger(5);
    EXPECT_EQ(day.DisplayText(), QStringLiteral("05"));
    day.SetAsInteger(0);
    EXPECT_EQ(day.DisplayText(), QStringLiteral("_"));
    dt.SetAsDateTime(EncodeDate(2024, 3, 5) + EncodeTime(13, 5, 0, 0));
    EXPECT_EQ(dt.DisplayText(), QStringLiteral("05/03/2024 13:05"));
}

TEST(Field, RequiredFieldAndPostErrorActions) {
    TClientDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("ADDB_KEY"), ftInteger);
    // The fourth argument makes ADDB_NAME required.
    ds.FieldDefs().Add(QStringLiteral("ADDB_NAME"), ftString, 40, true);
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName(QStringLiteral("ADDB_KEY")).SetAsInteger(1);
    // The record was appended without a name, so Post throws for the missing required value and
    // the record stays in insert state for fixing.
    EXPECT_THROW(ds.Post(), EDatabaseError);
    EXPECT_EQ(ds.State(), dsInsert);

    // Retry after the handler fixed the record; abort is silent; a handler's own error wins.
    int calls = 0;
    // With daRetry, Post runs again after the handler. The handler has filled in the name, so the
    // second attempt succeeds and the handler is called once.
    ds.OnPostError = [&](TClientDataSet& d, EDatabaseError& e, TDataAction& action) {
        ++calls;
        EXPECT_EQ(e.Message(), QStringLiteral("Field 'ADDB_NAME' must have a value"));
        d.FieldByName(QStringLiteral("ADDB_NAME")).SetAsString(QStringLiteral("fixed"));
        action = daRetry;
    };
    ds.Post();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ADDB_NAME")).AsString(), QStringLiteral("fixed"));
    ds.Append();
    // daAbort replaces the error with a silent EAbort.
    ds.OnPostError = [](TClientDataSet&, EDatabaseError&, TDataAction& action) {
        action = daAbort;
    };
    EXPECT_THROW(ds.Post(), EAbort);
    // An exception thrown from the handler replaces the original error, as the message with its
    // prefix shows.
    ds.OnPostError = [](TClientDataSet&, EDatabaseError& e, TDataAction&) {
        throw EDatabaseError(QStringLiteral("Thai: ") + e.Message());
    };
    try {
        ds.Post();
        ADD_FAILURE() << "post should fail";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Thai: Field 'ADDB_NAME' must have a value"));
    }
    // Cancel drops the unposted second record, leaving only the first.
    ds.Cancel();
    EXPECT_EQ(ds.RecordCount(), 1);
}

TEST(Field, CalculatedAndInternalCalcFields) {
    TClientDataSet ds;
    ds.AddField(QStringLiteral("QTY"), ftInteger);
    ds.AddField(QStringLiteral("PRICE"), ftCurrency);
    // TOTAL is calculated and STORED is an internal calculation. Both are filled only from
    // OnCalcFields, which runs in the dsCalcFields state where writing the data field QTY throws.
    ds.AddField(QStringLiteral("TOTAL"), ftCurrency, 0, fkCalculated);
    ds.AddField(QStringLiteral("STORED"), ftString, 20, fkInternalCalc);
    int calcs = 0;
    ds.OnCalcFields = [&](TClientDataSet& d) {
        ++calcs;
        EXPECT_EQ(d.State(), dsCalcFields);
        d.FieldByName(QStringLiteral("TOTAL"))
            .SetAsCurrency(d.FieldByName(QStringLiteral("PRICE")).AsCurrency() *
                           d.FieldByName(QStringLiteral("QTY")).AsInteger());
        d.FieldByName(QStringLiteral("STORED"))
            .SetAsString(QStringLiteral("q=") + d.FieldByName(QStringLiteral("QTY")).AsString());
        EXPECT_THROW(d.FieldByName(QStringLiteral("QTY")).SetAsInteger(1), EDatabaseError);
    };
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName(QStringLiteral("QTY")).SetAsInteger(3);
    // Raw 12500 is 1.25. Times a quantity of 3 that gives raw 37500, which prints as '3.75'.
    ds.FieldByName(QStringLiteral("PRICE")).SetAsCurrency(Currency::fromRaw(12500));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("TOTAL")).AsCurrency().raw(), 37500); // recomputed while editing
    // Outside OnCalcFields a calculated field cannot be written.
    EXPECT_THROW(ds.FieldByName(QStringLiteral("TOTAL")).SetAsInteger(1), EDatabaseError);
    ds.Post();
    EXPECT_GT(calcs, 0);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("STORED")).AsString(), QStringLiteral("q=3"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("TOTAL")).AsString(), QStringLiteral("3.75"));
    // A calculated field carries no provider flags.
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("TOTAL")).ProviderFlags.empty());
}

TEST(Field, LookupField) {
    TClientDataSet types;
    types.FieldDefs().Add(QStringLiteral("BT_KEY"), ftInteger);
    types.FieldDefs().Add(QStringLiteral("BT_NAME"), ftString, 30);
    types.CreateDataSet();
    types.AppendRecord({1, QStringLiteral("ค้าปลีก")});
    types.AppendRecord({2, QStringLiteral("ค้าส่ง")});
    TClientDataSet ds;
    ds.AddField(QStringLiteral("ADDB_BT"), ftInteger);
    // BT_DESC takes ADDB_BT, finds the matching BT_KEY in types, and shows that row's BT_NAME.
    TField& lk = ds.AddField(QStringLiteral("BT_DESC"), ftString, 30, fkLookup);
    lk.LookupDataSet = &types;
    lk.KeyFields = QStringLiteral("ADDB_BT");
    lk.LookupKeyFields = QStringLiteral("BT_KEY");
    lk.LookupResultField = QStringLiteral("BT_NAME");
    ds.CreateDataSet();
    ds.AppendRecord({2});
    EXPECT_EQ(ds.FieldByName(QStringLiteral("BT_DESC")).AsString(), QStringLiteral("ค้าส่ง"));
    // Key 7 has no match in types, so the lookup reads as null.
    ds.AppendRecord({7});
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("BT_DESC")).IsNull());
}

// ---- change log

TEST_F(CdsFixture, ChangeLogKeepsOldValuesAndStatus) {
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(ds.UpdateStatus(), usUnmodified);
    ds.Edit();
    ds.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("BKK"));
    // OldValue already shows the stored value while the edit is pending.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NAME")).OldValue().toString(), QStringLiteral("Bangkok"));
    ds.Post();
    EXPECT_EQ(ds.UpdateStatus(), usModified);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NAME")).OldValue().toString(), QStringLiteral("Bangkok"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NAME")).NewValue().toString(), QStringLiteral("BKK"));
    // A second edit keeps the first old value; an edit that changes nothing logs nothing.
    ds.Edit();
    ds.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("BK"));
    ds.Post();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NAME")).OldValue().toString(), QStringLiteral("Bangkok"));
    ds.Next();
    ds.Edit();
    // Writing the name it already had logs nothing, so the status stays unmodified.
    ds.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("chiang mai"));
    ds.Post();
    EXPECT_EQ(ds.UpdateStatus(), usUnmodified);
    // This deletes ID 2, which is logged as the second change.
    ds.Delete();
    ds.AppendRecord({4, QStringLiteral("Phuket"), 1});
    EXPECT_EQ(ds.UpdateStatus(), usInserted);
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("NAME")).OldValue().isNull());
    EXPECT_EQ(ds.ChangeCount(), 3); // modified, deleted, inserted
    ds.AppendRecord({5, QStringLiteral("gone"), 1});
    ds.Delete(); // an inserted record deleted leaves no trace
    EXPECT_EQ(ds.ChangeCount(), 3);

    // CancelUpdates undoes the modification, the deletion and the insertion, bringing back the
    // rows as they were loaded.
    ds.CancelUpdates();
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(ids(), (QList<int>{1, 2, 3}));
    ds.First();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("Bangkok"));
}

TEST_F(CdsFixture, MergeChangeLogAndRevertRecord) {
    ds.Edit();
    // 1.0001 is raw 10001.
    ds.FieldByName(QStringLiteral("AMT")).SetAsString(QStringLiteral("1.0001"));
    ds.Post();
    ds.Next();
    ds.Edit();
    ds.FieldByName(QStringLiteral("AMT")).Clear();
    ds.Post();
    // RevertRecord undoes only the current record's change, bringing AMT back to 20 (raw 200000).
    // A second call finds nothing to undo and returns false, so record 1's edit is the only change
    // left.
    EXPECT_TRUE(ds.RevertRecord());
    EXPECT_EQ(ds.FieldByName(QStringLiteral("AMT")).AsCurrency().raw(), 200000);
    EXPECT_FALSE(ds.RevertRecord());
    EXPECT_EQ(ds.ChangeCount(), 1);
    // Merging makes the current values the new base. That is why CancelUpdates afterwards leaves
    // 1.0001 in place.
    ds.MergeChangeLog();
    EXPECT_EQ(ds.ChangeCount(), 0);
    ds.First();
    EXPECT_EQ(ds.UpdateStatus(), usUnmodified);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("AMT")).AsString(), QStringLiteral("1.0001"));
    ds.CancelUpdates(); // nothing left to undo
    EXPECT_EQ(ds.FieldByName(QStringLiteral("AMT")).AsString(), QStringLiteral("1.0001"));
}

TEST_F(CdsFixture, LogChangesOffWritesWithoutLog) {
    // With logging off, the append and the deletion of ID 1 go straight into the data.
    ds.LogChanges = false;
    ds.AppendRecord({4, QStringLiteral("x"), 1});
    ds.First();
    ds.Delete();
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(ids(), (QList<int>{2, 3, 4}));
}

TEST(NestedDataSet, DetailFollowsMasterAndCountsChanges) {
    TClientDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("DI_KEY"), ftInteger);
    // A ftDataSet field takes child definitions. After CreateDataSet it owns a detail dataset that
    // shows only the current master record's rows.
    TFieldDef& lines = ds.FieldDefs().Add(QStringLiteral("qyLines"), ftDataSet);
    lines.ChildDefs().Add(QStringLiteral("LN_KEY"), ftInteger);
    lines.ChildDefs().Add(QStringLiteral("LN_TEXT"), ftString, 20);
    ds.CreateDataSet();
    TClientDataSet* det = ds.FieldByName(QStringLiteral("qyLines")).NestedDataSet();
    ASSERT_NE(det, nullptr);
    EXPECT_EQ(det->DataSetField(), &ds.FieldByName(QStringLiteral("qyLines")));
    ds.Append();
    ds.FieldByName(QStringLiteral("DI_KEY")).SetAsInteger(1);
    det->AppendRecord({10, QStringLiteral("a")});
    det->AppendRecord({11, QStringLiteral("b")});
    ds.Post();
    ds.Append();
    ds.FieldByName(QStringLiteral("DI_KEY")).SetAsInteger(2);
    // A new master record starts with an empty detail.
    EXPECT_EQ(det->RecordCount(), 0);
    det->AppendRecord({20, QStringLiteral("c")});
    ds.Post();
    ds.First();
    EXPECT_EQ(det->RecordCount(), 2);
    EXPECT_EQ(det->FieldByName(QStringLiteral("LN_TEXT")).AsString(), QStringLiteral("a"));
    ds.Next();
    EXPECT_EQ(det->RecordCount(), 1);
    // Nothing has been merged yet: two master inserts and three detail inserts make 5.
    EXPECT_EQ(ds.ChangeCount(), 5);
    ds.MergeChangeLog();
    det->Edit();
    det->FieldByName(QStringLiteral("LN_TEXT")).SetAsString(QStringLiteral("z"));
    det->Post();
    EXPECT_EQ(ds.ChangeCount(), 1); // a detail change is a change of the master
    // CancelUpdates on the master also undoes the pending detail edit.
    ds.CancelUpdates();
    EXPECT_EQ(det->FieldByName(QStringLiteral("LN_TEXT")).AsString(), QStringLiteral("c"));
    // Closing the master closes its detail too.
    ds.Close();
    EXPECT_FALSE(det->Active());
}

TEST(DataSetModel, FollowsTheDataSet) {
    TClientDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    ds.FieldDefs().Add(QStringLiteral("NAME"), ftString, 20);
    ds.CreateDataSet();
    // headerData shows the field's display label.
    ds.FieldByName(QStringLiteral("NAME")).SetDisplayLabel(QStringLiteral("ชื่อ"));
    TDataSetModel model(&ds);
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QList<int> current;
    QObject::connect(&model, &TDataSetModel::currentRowChanged, [&](int row) { current << row; });
    ds.AppendRecord({1, QStringLiteral("one")});
    ds.AppendRecord({2, QStringLiteral("two")});
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_GT(resets, 0);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("ชื่อ"));
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("one"));
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("two"));
    ds.First();
    EXPECT_EQ(model.CurrentRow(), 0);
    current.clear();
    // Moving the cursor emits currentRowChanged with the new row index.
    ds.Next();
    EXPECT_EQ(current, (QList<int>{1}));
    // setData edits and posts on the dataset, so the state is back to browse and the cursor stands
    // on the edited row.
    EXPECT_TRUE(model.setData(model.index(0, 1), QStringLiteral("uno")));
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(ds.RecNo(), 1); // the edit moved the cursor
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("uno"));
    // Text that is not an integer makes setData return false and leaves the message in lastError
    // instead of throwing.
    EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("abc")));
    EXPECT_FALSE(model.lastError().isEmpty());
    ds.FieldByName(QStringLiteral("ID")).Visible = false;
    // After Close the model reports no rows.
    ds.Close();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(DataSource, RelaysChangesAndAutoEdit) {
    TClientDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    ds.CreateDataSet();
    ds.AppendRecord({1});
    TDataSource src(&ds);
    int data = 0, state = 0;
    TField* changed = nullptr;
    src.OnDataChange = [&](TDataSource&, TField* f) {
        ++data;
        if (f)
            changed = f;
    };
    src.OnStateChange = [&](TDataSource&) {
        ++state;
    };
    // Edit through the data source is allowed while AutoEdit is on and puts the dataset in edit
    // state.
    EXPECT_TRUE(src.Edit());
    EXPECT_EQ(src.State(), dsEdit);
    ds.FieldByName(QStringLiteral("ID")).SetAsInteger(2);
    // OnDataChange gets the field that changed. The lambda keeps only non-null fields, since
    // notices for the whole record carry none.
    EXPECT_EQ(changed, &ds.FieldByName(QStringLiteral("ID")));
    ds.Post();
    EXPECT_GT(data, 0);
    // State changes come at least when entering edit and when returning to browse.
    EXPECT_GE(state, 2);
    src.AutoEdit = false;
    // With AutoEdit off, Edit through the source is refused and returns false.
    EXPECT_FALSE(src.Edit());
}

} // namespace

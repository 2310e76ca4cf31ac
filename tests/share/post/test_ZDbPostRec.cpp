// Record copying, comparing, emptying and key stamping on in-memory datasets.
#include "share/ZDbPost.h"

#include <gtest/gtest.h>

using namespace zv;

namespace {

// A dataset of integer fields F0..F(n-1) holding one row base, base+1, ...
void makeInts(TClientDataSet& ds, int count, int base) {
    // For example, count 3 and base 10 give fields F0, F1, F2 holding the row 10, 11, 12.
    for (int i = 0; i < count; ++i)
        ds.FieldDefs().Add(QStringLiteral("F%1").arg(i), ftInteger);
    ds.CreateDataSet();
    QList<TVariant> values;
    for (int i = 0; i < count; ++i)
        values << TVariant(base + i);
    // The row is appended, so it is the current row when the helper returns.
    ds.AppendRecord(values);
}

// Values of the current row only, in field order.
QList<TVariant> rowOf(TClientDataSet& ds) {
    QList<TVariant> values;
    for (int i = 0; i < ds.FieldCount(); ++i)
        values << ds.Field(i).Value();
    return values;
}

QList<TVariant> ints(std::initializer_list<int> list) {
    QList<TVariant> values;
    for (int v : list)
        values << TVariant(v);
    return values;
}

TEST(ZDbPostCopy, ByPositionUpToTheSmallerFieldCount) {
    struct Case {
        int countA;
        int countB;
        QList<TVariant> expected;
    };
    // With 5 fields into 7, positions 0 to 4 take 10 to 14 and the last two keep their own 25 and
    // 26. With 7 into 5, the two extra source fields are dropped.
    const Case cases[] = {
        {5, 7, ints({10, 11, 12, 13, 14, 25, 26})},
        {7, 5, ints({10, 11, 12, 13, 14})},
        {3, 3, ints({10, 11, 12})},
    };
    for (const Case& c : cases) {
        TClientDataSet a, b;
        makeInts(a, c.countA, 10);
        makeInts(b, c.countB, 20);
        b.Edit();
        // EditDupRec writes into the row already in edit state and does not post it.
        TZuvelDbPost::EditDupRec(a, b);
        b.Post();
        EXPECT_EQ(rowOf(b), c.expected) << c.countA << " into " << c.countB;

        // DupRec appends a new row and leaves it unposted, so the test posts it. That makes
        // RecordCount 2, with the shared positions equal to a's row.
        TZuvelDbPost::DupRec(a, b);
        b.Post();
        EXPECT_EQ(b.RecordCount(), 2);
        EXPECT_EQ(rowOf(b).mid(0, std::min(c.countA, c.countB)),
                  rowOf(a).mid(0, std::min(c.countA, c.countB)));
    }
}

TEST(ZDbPostCopy, ByPositionSkipsNestedDatasetsAndKeepsNulls) {
    TClientDataSet a, b;
    for (TClientDataSet* ds : {&a, &b}) {
        ds->FieldDefs().Add(QStringLiteral("KEY"), ftInteger);
        ds->FieldDefs()
            .Add(QStringLiteral("LINES"), ftDataSet)
            .ChildDefs()
            .Add(QStringLiteral("X"), ftInteger);
        ds->FieldDefs().Add(QStringLiteral("NAME"), ftString, 20);
        ds->CreateDataSet();
    }
    // The nested dataset field is left as an empty TVariant and NAME is an explicit null. After
    // the copy, KEY is 1 and NAME is null rather than "old", so nulls are copied over values while
    // the nested field is passed over.
    a.AppendRecord({1, TVariant(), TVariant::Null()});
    b.AppendRecord({2, TVariant(), QStringLiteral("old")});
    b.Edit();
    TZuvelDbPost::EditDupRec(a, b);
    b.Post();
    EXPECT_EQ(b.FieldByName(QStringLiteral("KEY")).AsInteger(), 1);
    EXPECT_TRUE(b.FieldByName(QStringLiteral("NAME")).IsNull());
}

TEST(ZDbPostCopy, ByFieldName) {
    TClientDataSet a, b;
    a.FieldDefs().Add(QStringLiteral("NAME"), ftString, 20);
    a.FieldDefs().Add(QStringLiteral("KEY"), ftInteger);
    a.FieldDefs().Add(QStringLiteral("NOTE"), ftString, 20);
    a.CreateDataSet();
    a.AppendRecord({QStringLiteral("Somchai"), 7, QStringLiteral("n")});
    b.FieldDefs().Add(QStringLiteral("KEY"), ftInteger);
    b.FieldDefs().Add(QStringLiteral("NAME"), ftString, 20);
    b.CreateDataSet();
    // b is empty and not in edit state, so DupRecByFieldName appends the row itself. KEY and NAME
    // are found by name despite the different order, and a's NOTE, which b lacks, is ignored.
    TZuvelDbPost::DupRecByFieldName(a, b);
    b.Post();
    EXPECT_EQ(b.FieldByName(QStringLiteral("KEY")).AsInteger(), 7);
    EXPECT_EQ(b.FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("Somchai"));

    // A source without one of the destination's names raises the missing-field error.
    TClientDataSet c;
    c.FieldDefs().Add(QStringLiteral("KEY"), ftInteger);
    c.FieldDefs().Add(QStringLiteral("OTHER"), ftString, 20);
    c.CreateDataSet();
    c.AppendRecord({1, QStringLiteral("x")});
    b.Edit();
    // Every destination field is looked up by name in the source; c has no NAME, so the copy
    // throws. Cancel then drops b's half-made edit.
    EXPECT_THROW(TZuvelDbPost::EditDupRecByFieldName(c, b), EDatabaseError);
    b.Cancel();
}

TEST(ZDbPostCopy, ShiftedPositions) {
    struct Case {
        int firstA;
        int firstB;
        bool fits;
        QList<TVariant> expected;
    };
    // a holds 10, 11 and b holds 20 to 24. Starting a's values at b position 3 fills positions 3
    // and 4. Starting at 4 would need a position 5, which b lacks, so it throws. An offset of 1
    // into a throws as well.
    const Case cases[] = {
        {0, 0, true, ints({10, 11, 22, 23, 24})},
        {0, 3, true, ints({20, 21, 22, 10, 11})},
        {0, 4, false, {}},
        {1, 0, false, {}},
    };
    for (const Case& c : cases) {
        TClientDataSet a, b;
        makeInts(a, 2, 10);
        makeInts(b, 5, 20);
        b.Edit();
        if (c.fits) {
            TZuvelDbPost::DupRec(a, b, c.firstA, c.firstB);
            b.Post();
            EXPECT_EQ(rowOf(b), c.expected) << c.firstA << "," << c.firstB;
        } else {
            EXPECT_THROW(TZuvelDbPost::DupRec(a, b, c.firstA, c.firstB), EDatabaseError);
            // Cancel drops the edit left open after the throw.
            b.Cancel();
        }
    }
}

TEST(ZDbPostCopy, IsSameRecord) {
    struct Case {
        const char* name;
        QList<TVariant> a;
        QList<TVariant> b;
        bool same;
    };
    // A null and an empty string count as different values, while two nulls count as the same.
    const Case cases[] = {
        {"equal", {1, QStringLiteral("x")}, {1, QStringLiteral("x")}, true},
        {"different text", {1, QStringLiteral("x")}, {1, QStringLiteral("y")}, false},
        {"null against empty", {1, TVariant::Null()}, {1, QString()}, false},
        {"both null", {1, TVariant::Null()}, {1, TVariant::Null()}, true},
        {"different key", {1, QStringLiteral("x")}, {2, QStringLiteral("x")}, false},
    };
    for (const Case& c : cases) {
        TClientDataSet a, b;
        for (TClientDataSet* ds : {&a, &b}) {
            ds->FieldDefs().Add(QStringLiteral("KEY"), ftInteger);
            ds->FieldDefs().Add(QStringLiteral("NAME"), ftString, 20);
            ds->CreateDataSet();
        }
        a.AppendRecord(c.a);
        b.AppendRecord(c.b);
        EXPECT_EQ(TZuvelDbPost::IsSameRecord(a, b), c.same) << c.name;
    }
}

// KEY, MST, NAME, STAMP; rows 5 and 7 loaded unchanged.
void makeStampData(TClientDataSet& cds) {
    cds.FieldDefs().Add(QStringLiteral("KEY"), ftInteger);
    cds.FieldDefs().Add(QStringLiteral("MST"), ftInteger);
    cds.FieldDefs().Add(QStringLiteral("NAME"), ftString, 20);
    cds.FieldDefs().Add(QStringLiteral("STAMP"), ftString, 17);
    cds.CreateDataSet();
    cds.AppendRecord({5, 1, QStringLiteral("five"), QStringLiteral("old")});
    cds.AppendRecord({7, 1, QStringLiteral("seven"), QStringLiteral("old")});
    // Merging the change log makes rows 5 and 7 count as loaded and unchanged, so the stamping
    // calls below leave them alone until they are edited.
    cds.MergeChangeLog();
}

// One text per row in natural order: "KEY MST NAME STAMP".
QStringList stampRows(TClientDataSet& cds) {
    const QString index = cds.IndexFieldNames();
    // The index is dropped so rows come out in natural order, then put back so the caller's
    // ordering is unchanged.
    cds.SetIndexFieldNames(QString());
    QStringList out;
    for (cds.First(); !cds.Eof(); cds.Next())
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(cds.FieldByName(QStringLiteral("KEY")).AsString(),
                        cds.FieldByName(QStringLiteral("MST")).AsString(),
                        cds.FieldByName(QStringLiteral("NAME")).AsString(),
                        cds.FieldByName(QStringLiteral("STAMP")).AsString());
    cds.SetIndexFieldNames(index);
    return out;
}

class StampFixture : public ::testing::Test {
protected:
    void SetUp() override { makeStampData(cds); }
    void locate(int key) { ASSERT_TRUE(cds.Locate(QStringLiteral("KEY"), TVariant(key))); }
    QStringList rows() { return stampRows(cds); }
    TClientDataSet cds;
};

TEST_F(StampFixture, NeedLastUpd) {
    // An unchanged row in browse state needs no stamp.
    locate(5);
    EXPECT_FALSE(TZuvelDbPost::NeedLastUpd(cds));
    cds.Edit();
    cds.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("FIVE"));
    // A pending edit needs a stamp, and the check posts it: the state is back to browse
    // afterwards.
    EXPECT_TRUE(TZuvelDbPost::NeedLastUpd(cds));
    EXPECT_EQ(cds.State(), dsBrowse);
    cds.Append();
    cds.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("new"));
    // A row being appended also needs one. A closed dataset does not.
    EXPECT_TRUE(TZuvelDbPost::NeedLastUpd(cds));
    cds.Close();
    EXPECT_FALSE(TZuvelDbPost::NeedLastUpd(cds));
}

TEST(ZDbPostStamp, SetSingleFileKeysNewRowsAndStampsChangedOnesInAnyOrder) {
    // With an index on the key or the stamp, stamping moves rows; every row is still visited once.
    for (const char* index : {"", "KEY", "STAMP", "NAME"}) {
        SCOPED_TRACE(index);
        TClientDataSet cds;
        makeStampData(cds);
        cds.SetIndexFieldNames(QString::fromLatin1(index));
        // Key 0 and a null stamp mark these two rows as new.
        cds.AppendRecord({0, 1, QStringLiteral("a-new"), TVariant::Null()});
        cds.AppendRecord({0, 1, QStringLiteral("b-new"), TVariant::Null()});
        ASSERT_TRUE(cds.Locate(QStringLiteral("KEY"), TVariant(7)));
        cds.Edit();
        cds.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("SEVEN"));
        cds.Post();
        std::int32_t nextKey = 40;
        // From counter 40, the new rows get 41 and 42 in the order they were appended. Both new
        // rows and the edited row 7 get the stamp, and unchanged row 5 keeps "old".
        TZuvelDbPost::SetSingleFile(cds, QStringLiteral("KEY"), nextKey, QStringLiteral("STAMP"),
                                    QStringLiteral("00000000000000009"));
        EXPECT_EQ(nextKey, 42);
        EXPECT_EQ(stampRows(cds),
                  (QStringList{QStringLiteral("5 1 five old"), QStringLiteral("7 1 SEVEN 00000000000000009"),
                               QStringLiteral("41 1 a-new 00000000000000009"),
                               QStringLiteral("42 1 b-new 00000000000000009")}));
        // The index in use before the call is restored, and controls are enabled again when it
        // returns.
        EXPECT_EQ(cds.IndexFieldNames(), QString::fromLatin1(index));
        EXPECT_FALSE(cds.ControlsDisabled());
    }
}

TEST_F(StampFixture, DetailRowsAreLinkedToTheirMaster) {
    std::int32_t nextKey = 100;
    // Without changes nothing happens.
    TZuvelDbPost::SetMultiLinkToMaster(cds, QStringLiteral("KEY"), nextKey, QStringLiteral("MST"), 9,
                                       QStringLiteral("STAMP"), QStringLiteral("S1"));
    EXPECT_EQ(nextKey, 100);
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("5 1 five old"), QStringLiteral("7 1 seven old")}));

    cds.SetIndexFieldNames(QStringLiteral("KEY"));
    // A new row with key 0 and master 0; the edit to row 5 below is left pending when the call is
    // made.
    cds.AppendRecord({0, 0, QStringLiteral("line")});
    locate(5);
    cds.Edit();
    cds.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("FIVE"));
    TZuvelDbPost::SetMultiLinkToMaster(cds, QStringLiteral("KEY"), nextKey, QStringLiteral("MST"), 9,
                                       QStringLiteral("STAMP"), QStringLiteral("S2"));
    // Only the new row takes a key (101) and the master 9. The edited row 5 is stamped "S2" but
    // keeps master 1.
    EXPECT_EQ(nextKey, 101);
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("5 1 FIVE S2"), QStringLiteral("7 1 seven old"),
                                   QStringLiteral("101 9 line S2")}));
    EXPECT_EQ(cds.IndexFieldNames(), QStringLiteral("KEY"));

    // The single form works on the current row only.
    cds.AppendRecord({0, 0, QStringLiteral("another")});
    // The current row is the one just appended, so it gets key 102 and master 9.
    TZuvelDbPost::SetSingleLinkToMaster(cds, QStringLiteral("KEY"), nextKey, QStringLiteral("MST"), 9,
                                        QStringLiteral("STAMP"), QStringLiteral("S3"));
    EXPECT_EQ(nextKey, 102);
    EXPECT_EQ(cds.FieldByName(QStringLiteral("KEY")).AsInteger(), 102);
    EXPECT_EQ(cds.FieldByName(QStringLiteral("MST")).AsInteger(), 9);
    locate(7);
    // Row 7 is unchanged, so the single form stamps nothing and leaves the counter at 102.
    TZuvelDbPost::SetSingleLinkToMaster(cds, QStringLiteral("KEY"), nextKey, QStringLiteral("MST"), 9,
                                        QStringLiteral("STAMP"), QStringLiteral("S3"));
    EXPECT_EQ(cds.FieldByName(QStringLiteral("STAMP")).AsString(), QStringLiteral("old"));
    EXPECT_EQ(nextKey, 102);
}

TEST_F(StampFixture, ZapEmptiesEvenWhileEditing) {
    locate(7);
    cds.Edit();
    cds.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("x"));
    // The pending edit is dropped along with all rows, and the dataset ends in browse state.
    TZuvelDbPost::Zap(cds);
    EXPECT_EQ(cds.RecordCount(), 0);
    EXPECT_EQ(cds.State(), dsBrowse);
    // Emptying an already empty dataset must not throw.
    EXPECT_NO_THROW(TZuvelDbPost::Zap(cds));
}

TEST(ZDbPostCopy, RefreshInternalCalcRecomputesEveryRow) {
    TClientDataSet cds;
    cds.AddField(QStringLiteral("QTY"), ftInteger);
    // TOTAL is an internal-calculation field, so its value is stored with each row and only
    // changes when recomputed.
    TZuvelDbPost::CreateIntegerICalcField(cds, QStringLiteral("TOTAL"));
    int factor = 2;
    cds.OnCalcFields = [&factor](TClientDataSet& ds) {
        ds.FieldByName(QStringLiteral("TOTAL"))
            .SetAsInteger(ds.FieldByName(QStringLiteral("QTY")).AsInteger() * factor);
    };
    cds.CreateDataSet();
    // With the index on TOTAL, rows are ordered by stored totals: 2, 4, 6 for quantities 1, 2, 3.
    cds.SetIndexFieldNames(QStringLiteral("TOTAL"));
    for (int q : {3, 1, 2})
        cds.AppendRecord({q});
    factor = -10; // reverses the index order as rows are refreshed
    // Each row is recomputed once even though rows move as the order flips. Quantities 3, 1, 2
    // give -30, -10, -20, which in ascending order reads -30, -20, -10. Controls are enabled again
    // afterwards.
    TZuvelDbPost::RefreshInternalCalc(cds);
    QList<int> totals;
    for (cds.First(); !cds.Eof(); cds.Next())
        totals << cds.FieldByName(QStringLiteral("TOTAL")).AsInteger();
    EXPECT_EQ(totals, (QList<int>{-30, -20, -10}));
    EXPECT_FALSE(cds.ControlsDisabled());
}

} // namespace

// Dataset and provider set-up: field definitions, fields, type names, DataBase.ini retyping.
#include "TempEnv.h"
#include "share/ZDbPost.h"

#include <gtest/gtest.h>

using namespace zv;

namespace {

struct TypeNameCase {
    TFieldType type;
    const char16_t* name;
};

// The names follow the order of TFieldType. The expected names for ftGraphic and ftReference start
// with a space.
TEST(ZDbPostSetup, TypeNamesInThePlatformOrder) {
    const TypeNameCase cases[] = {
        {ftUnknown, u"Unknown"},
        {ftString, u"String"},
        {ftSmallint, u"Smallint"},
        {ftWord, u"Word"},
        {ftCurrency, u"Currency"},
        {ftDateTime, u"DateTime"},
        {ftAutoInc, u"AutoInc"},
        {ftMemo, u"Memo"},
        {ftGraphic, u" Graphic"},
        {ftFmtMemo, u"FmtMemo"},
        {ftCursor, u"Cursor"},
        {ftFixedChar, u"FixedChar"},
        {ftWideString, u"WideString"},
        {ftLargeint, u"Largeint"},
        {ftReference, u" Reference"},
        {ftDataSet, u"DataSet"},
        {ftOraClob, u"OraClob"},
        {ftIDispatch, u"IDispatch"},
        {ftGuid, u"Guid"},
        {ftTimeStamp, u"TimeStamp"},
        {ftFMTBcd, u"FMTBcd"},
    };
    for (const TypeNameCase& c : cases)
        EXPECT_EQ(TZuvelDbPost::GetDataType(c.type), QString::fromUtf16(c.name)) << int(c.type);

    TClientDataSet cds;
    // The size 0 is passed for the graphic field; GetDataType on a field returns the same text as
    // on that field's type.
    TZuvelDbPost::AddFieldDef(cds, QStringLiteral("LOGO"), ftGraphic, 0);
    TZuvelDbPost::AddFieldDef(cds, QStringLiteral("NAME"), ftString, 20);
    cds.CreateDataSet();
    EXPECT_EQ(TZuvelDbPost::GetDataType(cds.FieldByName(QStringLiteral("LOGO"))), QStringLiteral(" Graphic"));
    // Calling through the ZuvelDbPost pointer gives the same result as the static call.
    EXPECT_EQ(ZuvelDbPost->GetDataType(cds.FieldByName(QStringLiteral("NAME"))), QStringLiteral("String"));
}

TEST(ZDbPostSetup, AddFieldDefKeepsTheSizeOfStringsOnly) {
    struct Case {
        TFieldType type;
        int size;
        int expected;
    };
    // Only ftString keeps the size it was given. Integer, currency, date and memo definitions are
    // stored with size 0.
    const Case cases[] = {
        {ftString, 30, 30}, {ftInteger, 30, 0}, {ftCurrency, 4, 0}, {ftDate, 8, 0}, {ftMemo, 9, 0}};
    TClientDataSet cds;
    int i = 0;
    for (const Case& c : cases) {
        TZuvelDbPost::AddFieldDef(cds, QStringLiteral("F%1").arg(i), c.type, c.size);
        // Indexing by i relies on each AddFieldDef appending exactly one definition.
        const TFieldDef& def = cds.FieldDefs()[i++];
        EXPECT_EQ(def.DataType, c.type);
        EXPECT_EQ(def.Size, c.expected) << int(c.type);
    }
}

TEST(ZDbPostSetup, CreateAllFieldSkipsUnknownAndNestedDefinitions) {
    for (const bool withDataSets : {false, true}) {
        SCOPED_TRACE(withDataSets ? "with nested datasets" : "without nested datasets");
        TClientDataSet cds;
        cds.FieldDefs().Add(QStringLiteral("NAME"), ftString, 12);
        cds.FieldDefs().Add(QStringLiteral("QTY"), ftInteger);
        cds.FieldDefs().Add(QStringLiteral("ODD"), ftUnknown);
        TFieldDef& lines = cds.FieldDefs().Add(QStringLiteral("LINES"), ftDataSet);
        lines.ChildDefs().Add(QStringLiteral("LINE_NO"), ftInteger);
        // A field that exists already is kept, not doubled.
        TField& qty = cds.AddField(QStringLiteral("QTY"), ftInteger);
        qty.DisplayWidth = 7;
        if (withDataSets)
            TZuvelDbPost::CreateAllFieldWDataSet(cds);
        else
            TZuvelDbPost::CreateAllField(cds);
        QStringList names;
        cds.GetFieldNames(names);
        const QStringList expected =
            withDataSets ? QStringList{QStringLiteral("QTY"), QStringLiteral("NAME"), QStringLiteral("LINES")}
                         : QStringList{QStringLiteral("QTY"), QStringLiteral("NAME")};
        // ODD (ftUnknown) never becomes a field. LINES only does with the WDataSet form, and its
        // child LINE_NO never becomes a top-level field.
        EXPECT_EQ(names, expected);
        EXPECT_EQ(cds.FieldByName(QStringLiteral("QTY")).DisplayWidth, 7);
        EXPECT_EQ(cds.FieldByName(QStringLiteral("NAME")).Size(), 12);
        EXPECT_FALSE(cds.Active());
    }
}

TEST(ZDbPostSetup, CreatedFieldsHaveTheirKindTypeAndSize) {
    struct Case {
        const char* name;
        TFieldType type;
        TFieldKind kind;
        int size;
    };
    TClientDataSet cds;
    TZuvelDbPost::CreateStringDataField(cds, QStringLiteral("S"), 25);
    TZuvelDbPost::CreateIntegerDataField(cds, QStringLiteral("I"));
    TZuvelDbPost::CreateStringICalcField(cds, QStringLiteral("SC"), 40);
    TZuvelDbPost::CreateCurrencyICalcField(cds, QStringLiteral("CC"));
    TZuvelDbPost::CreateIntegerICalcField(cds, QStringLiteral("IC"));
    TZuvelDbPost::CreateDateICalcField(cds, QStringLiteral("DC"));
    // Only the string fields carry a size (25 and 40). Every field is attached to cds, six in all.
    const Case cases[] = {{"S", ftString, fkData, 25},          {"I", ftInteger, fkData, 0},
                          {"SC", ftString, fkInternalCalc, 40}, {"CC", ftCurrency, fkInternalCalc, 0},
                          {"IC", ftInteger, fkInternalCalc, 0}, {"DC", ftDate, fkInternalCalc, 0}};
    ASSERT_EQ(cds.FieldCount(), 6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TField& f = cds.FieldByName(QString::fromLatin1(c.name));
        EXPECT_EQ(f.DataType(), c.type);
        EXPECT_EQ(f.FieldKind(), c.kind);
        EXPECT_EQ(f.Size(), c.size);
        EXPECT_EQ(f.DataSet(), &cds);
    }
    // Internal-calculation fields are stored with the records.
    cds.CreateDataSet();
    cds.Append();
    cds.FieldByName(QStringLiteral("SC")).SetAsString(QStringLiteral("kept"));
    cds.Post();
    // A value set in an internal-calculation field is still there after Post.
    EXPECT_EQ(cds.FieldByName(QStringLiteral("SC")).AsString(), QStringLiteral("kept"));
}

TEST(ZDbPostSetup, SetNullProviderFlags) {
    TClientDataSet cds;
    cds.AddField(QStringLiteral("KEY"), ftInteger);
    cds.AddField(QStringLiteral("NAME"), ftString, 10);
    // "name" matches NAME regardless of case, and that field's provider flags are emptied.
    TZuvelDbPost::SetNullProviderFlags(cds, QStringLiteral("name"));
    EXPECT_TRUE(cds.FieldByName(QStringLiteral("NAME")).ProviderFlags.empty());
    // KEY keeps pfInUpdate and pfInWhere. An unknown name is ignored without throwing and changes
    // no field.
    EXPECT_EQ(cds.FieldByName(QStringLiteral("KEY")).ProviderFlags, (TProviderFlags{pfInUpdate, pfInWhere}));
    EXPECT_NO_THROW(TZuvelDbPost::SetNullProviderFlags(cds, QStringLiteral("MISSING")));
    EXPECT_EQ(cds.FieldByName(QStringLiteral("KEY")).ProviderFlags, (TProviderFlags{pfInUpdate, pfInWhere}));
}

TEST(ZDbPostSetup, AddAllFieldDefCopiesAllButNestedDefinitions) {
    TClientDataSet source;
    source.FieldDefs().Add(QStringLiteral("KEY"), ftInteger);
    source.FieldDefs().Add(QStringLiteral("NAME"), ftString, 33);
    source.FieldDefs()
        .Add(QStringLiteral("LINES"), ftDataSet)
        .ChildDefs()
        .Add(QStringLiteral("X"), ftInteger);
    source.FieldDefs().Add(QStringLiteral("AMT"), ftBCD, 4);
    TClientDataSet dest;
    dest.FieldDefs().Add(QStringLiteral("EXTRA"), ftDate);
    // dest's own EXTRA stays at index 0. KEY, NAME and AMT follow it, keeping NAME's size 33 and
    // AMT's BCD type, while LINES is not copied.
    EXPECT_EQ(TZuvelDbPost::AddAllFieldDef(source, dest), 4);
    EXPECT_EQ(dest.FieldDefs()[2].Name, QStringLiteral("NAME"));
    EXPECT_EQ(dest.FieldDefs()[2].Size, 33);
    EXPECT_EQ(dest.FieldDefs()[3].DataType, ftBCD);
    EXPECT_EQ(dest.FieldDefs().IndexOf(QStringLiteral("LINES")), -1);
}

TEST(ZDbPostSetup, SetDataBaseProviderBindsForOnePacket) {
    TDataSetProvider provider;
    TClientDataSet cds;
    cds.ParamByName(QStringLiteral("P")).SetAsInteger(3);
    cds.PacketRecords = 10;
    cds.FetchOnDemand = false;
    cds.BeforeGetRecords = [](TClientDataSet&, TVariant&) {
    };
    cds.FieldDefs().Add(QStringLiteral("KEEP"), ftInteger);
    cds.CreateDataSet();
    // The call closes cds and clears its params. It binds the provider, sets PacketRecords to -1
    // and FetchOnDemand back on, and drops BeforeGetRecords, but keeps the field definitions.
    TZuvelDbPost::SetDataBaseProvider(cds, provider);
    EXPECT_FALSE(cds.Active());
    EXPECT_TRUE(cds.Params().isEmpty());
    EXPECT_EQ(cds.Provider(), &provider);
    EXPECT_EQ(cds.PacketRecords, -1);
    EXPECT_TRUE(cds.FetchOnDemand);
    EXPECT_FALSE(bool(cds.BeforeGetRecords));
    EXPECT_EQ(cds.FieldDefs().Count(), 1);
}

TEST(ZDbPostSetup, DataSetPropertiesAttachTheSharedHandlers) {
    using PostFn = void (*)(TClientDataSet&, EDatabaseError&, TDataAction&);
    using ReconcileFn = void (*)(TClientDataSet&, EReconcileError&, TUpdateKind, TReconcileAction&);
    TClientDataSet cds;
    TZuvelDbPost::SetSimpleDataSetProperties(cds);
    // target<> only finds the handler if it is stored as a plain function pointer of exactly that
    // signature.
    ASSERT_NE(cds.OnPostError.target<PostFn>(), nullptr);
    EXPECT_EQ(*cds.OnPostError.target<PostFn>(), &TZuvelDbPost::qyPostError);
    ASSERT_NE(cds.OnReconcileError.target<ReconcileFn>(), nullptr);
    EXPECT_EQ(*cds.OnReconcileError.target<ReconcileFn>(), &TZuvelDbPost::ClientDataSetReconcileError);
    // The user form swaps only the reconcile handler; the post-error handler stays the same.
    TZuvelDbPost::SetUserDataSetProperties(cds);
    EXPECT_EQ(*cds.OnPostError.target<PostFn>(), &TZuvelDbPost::qyPostError);
    EXPECT_EQ(*cds.OnReconcileError.target<ReconcileFn>(), &TZuvelDbPost::ClientDataSetUserReconcileError);
}

TEST(ZDbPostSetup, ChangeFieldDefForCRRetypesByDataBaseIni) {
    zvtest::TempEnv env;
    TClientDataSet cds;
    for (const char* name : {"D1", "T1", "DT1", "LOWER", "OTHER", "ABSENT"})
        cds.FieldDefs().Add(QString::fromLatin1(name), ftString, 20);

    // Without the file nothing changes.
    TZuvelDbPost::ChangeFieldDefForCR(cds);
    for (const TFieldDef& def : cds.FieldDefs())
        EXPECT_EQ(def.DataType, ftString) << def.Name.toStdString();

    env.writeFile(QStringLiteral("program/Structure/DataBase.ini"),
                  "[ZFieldType]\r\nD1=DATE\r\nT1=TIME\r\nDT1=DATETIME\r\nLOWER=date\r\nOTHER=STRING\r\n");
    EXPECT_EQ(TZuvelDbPost::DataBaseIniFileName(),
              env.programDir() + QStringLiteral("/Structure/DataBase.ini"));
    TZuvelDbPost::ChangeFieldDefForCR(cds);
    const TFieldType expected[] = {ftDate, ftTime, ftDateTime, ftString, ftString, ftString};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(cds.FieldDefs()[i].DataType, expected[i]) << cds.FieldDefs()[i].Name.toStdString();
    // The dataset can be created from the retyped definitions, and DT1 becomes a date-time field.
    cds.CreateDataSet();
    EXPECT_EQ(cds.FieldByName(QStringLiteral("DT1")).DataType(), ftDateTime);
}

} // namespace

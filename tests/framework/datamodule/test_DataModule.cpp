// The main data module: the global instance, the digit settings, linking datasets to providers,
// the delete log lines and the contact-state checks, on the demo head office (SQLite, MariaDB).

#include "DemoDataModule.h"
#include "DialogRecorder.h"
#include "TempEnv.h"
#include "framework/data/DataM.h"
#include "share/SQLFunc.h"
#include "share/ZShData.h"
#include "share/ZuvelSys.h"

#include "QtPrint.h"
#include <QApplication>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>
#include <memory>

using zvtest::DemoConnect;
using zvtest::Dialect;

TEST(MainDataModuleInstance, IsFoundByNameWhileItExists) {
    zvtest::TempEnv env;
    zvtest::DialogRecorder boxes;
    // The global must be unset before construction, or the checks below could pass on an instance
    // left over from another test.
    ASSERT_EQ(dmZuvel, nullptr);
    {
        // Created with qApp as parent, so findChild on the application can reach it by its object
        // name.
        auto* dm = new TdmZuvel(qApp);
        EXPECT_EQ(dmZuvel, dm);
        EXPECT_EQ(qApp->findChild<TdmZuvel*>(QStringLiteral("dmZuvel")), dm);
        EXPECT_EQ(dm->ZuvelImageList->objectName(), QStringLiteral("ZuvelImageList"));
        EXPECT_EQ(dm->findChild<TActionList*>(QStringLiteral("ZuvelActionList")), dm->ZuvelActionList);
        // A second instance on the stack must not take over the global pointer.
        TdmZuvel second;
        EXPECT_EQ(dmZuvel, dm) << "the first instance stays the global one";
        // dm is deleted here and second only at the closing brace, so the null check after the
        // block shows the global ends up empty once both are gone.
        delete dm;
    }
    EXPECT_EQ(dmZuvel, nullptr);
    // Neither construction nor destruction may raise a message box.
    EXPECT_EQ(boxes.count(), 0);
}

TEST(MainDataModuleInstance, CreationFixesTheDigitSettings) {
    zvtest::TempEnv env;
    zvtest::DialogRecorder boxes;
    // The digit globals are zeroed and the quantity format cleared first, so the values asserted
    // below can only come from the constructor.
    QtyDigit = 0;
    UPrcDigit = 0;
    BahtDigit = 0;
    WeightDigit = 0;
    dsplQtyFmtStr.clear();
    TdmZuvel dm;
    EXPECT_EQ(QtyDigit, 4);
    EXPECT_EQ(UPrcDigit, 2);
    EXPECT_EQ(BahtDigit, 2);
    EXPECT_EQ(WeightDigit, 3);
    // Each format string has width 12 and the matching digit count as decimals: 4 for quantity, 2
    // for baht and 3 for weight.
    EXPECT_EQ(dsplQtyFmtStr, QStringLiteral("%12.4n"));
    EXPECT_EQ(dsplBahtFmtStr, QStringLiteral("%12.2n"));
    EXPECT_EQ(dsplWeightFmtStr, QStringLiteral("%12.3n"));
    EXPECT_EQ(boxes.count(), 0);
}

namespace {

// Fixture with a query on the module's connection, a provider over that query and a client
// dataset. SetUp also points the log globals at a temporary folder so the delete log file can be
// read back.
class DataModuleOnDemo : public zvtest::HeadOfficeTest {
protected:
    void SetUp() override {
        HeadOfficeTest::SetUp();
        // Nothing below runs when the base setup has already failed fatally.
        if (HasFatalFailure())
            return;
        query = std::make_unique<zv::TSQLQuery>(&dm->ZuvelConnection);
        provider.SetDataSet(query.get());
        // poAllowCommandText lets the SQL that the client puts in CommandText be the statement the
        // provider runs, which open() relies on.
        provider.Options = {zv::poAllowCommandText};
        // logLines joins the folder and file name with nothing between them, so the folder value
        // ends with a slash.
        ZuvelLogDatabaseName = env.path(QStringLiteral("log/"));
        ZuvelLogTableName = QStringLiteral("Zuvel.log");
        // These names end up in every log line, and the delete test builds its expected tail from
        // them.
        ZuvelDataBaseName = QStringLiteral("HeadDb");
        ZuvelAliasName = QStringLiteral("HeadOffice");
        ZuvelUserName = QStringLiteral("tester");
    }

    void TearDown() override {
        // The client dataset is closed before the query it reads from is freed, and both go before
        // the base fixture tears down the module.
        cds.Close();
        query.reset();
        HeadOfficeTest::TearDown();
    }

    void open(const QString& sql) {
        // Linking comes first because it resets the client's provider settings and closes it, as
        // the link test shows. Only then are the statement set and the dataset opened.
        dm->LinkClientToProvider(cds, provider);
        cds.CommandText = sql;
        cds.Open();
    }

    QStringList logLines() {
        QFile f(ZuvelLogDatabaseName + ZuvelLogTableName);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // Lines are split on CRLF with empty pieces dropped, so a trailing line end adds no entry.
        // A missing file gives an empty list.
        QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        return lines;
    }

    std::unique_ptr<zv::TSQLQuery> query;
    zv::TDataSetProvider provider;
    zv::TClientDataSet cds;
};

} // namespace

TEST_P(DataModuleOnDemo, LinkClientToProviderResetsTheFetchSettings) {
    // Every fetch setting is set to a non-default value first, so each reset done by the link is
    // visible.
    zv::TDataSetProvider other;
    cds.SetProvider(&other);
    cds.ProviderName = QStringLiteral("OtherProvider");
    cds.PacketRecords = 5;
    cds.FetchOnDemand = false;
    bool called = false;
    cds.BeforeGetRecords = [&called](zv::TClientDataSet&, zv::TVariant&) {
        called = true;
    };

    open(QStringLiteral("SELECT ADDB_KEY, ADDB_COMPANY FROM ADDRBOOK ORDER BY ADDB_KEY"));
    EXPECT_EQ(cds.Provider(), &provider);
    EXPECT_TRUE(cds.ProviderName.isEmpty());
    // A PacketRecords of -1 fetches everything in one packet, which the record count of 8 below
    // depends on.
    EXPECT_EQ(cds.PacketRecords, -1);
    EXPECT_TRUE(cds.FetchOnDemand);
    EXPECT_FALSE(cds.BeforeGetRecords);
    EXPECT_FALSE(called);
    EXPECT_EQ(cds.RecordCount(), 8) << "all records in one packet";

    // Linking again while the dataset is open closes it.
    dm->LinkClientToProvider(cds, provider);
    EXPECT_FALSE(cds.Active()) << "linking closes the dataset";
}

TEST_P(DataModuleOnDemo, DeletesWriteTheirLogLineAndGoOn) {
    // Each case gives a one-row select, the hook setter for that table, two fields with values
    // written before the delete, and the message expected at the end of the log line.
    struct Case {
        const char* select;
        void (TdmZuvel::*hooks)(zv::TClientDataSet&);
        const char* field1;
        const char* value1;
        const char* field2;
        const char* value2;
        const char16_t* message;
    };
    const Case cases[] = {
        {"SELECT * FROM ADDRBOOK WHERE ADDB_KEY = 101", &TdmZuvel::SetAddrBookEvents, "ADDB_COMPANY", "ABC",
         "ADDB_BRANCH", "01", u"ทำการลบแฟ้มที่อยู่กิจการ   ABC 01"},
        {"SELECT * FROM CONTACTSTATUS WHERE STA_KEY = 102", &TdmZuvel::SetContactEvents, "STA_CODE", "NEW",
         "STA_NAME", "ลูกค้าใหม่", u"ทำการลบสถานภาพการติดต่อ NEW ลูกค้าใหม่"},
        {"SELECT * FROM BUSINESSTYPE WHERE BT_KEY = 104", &TdmZuvel::SetBusinessTypeEvents, "BT_CODE", "SRV",
         "BT_NAME", "บริการ", u"ทำการลบประเภทธุรกิจ SRV บริการ"},
    };
    int expectedLines = 0;
    for (const Case& c : cases) {
        open(QString::fromUtf8(c.select));
        (dm.get()->*c.hooks)(cds);
        ASSERT_EQ(cds.RecordCount(), 1) << c.select;
        // The two fields are overwritten and posted first, so the logged message is built from
        // known values and not from the demo row.
        cds.Edit();
        cds.FieldByName(QString::fromLatin1(c.field1)).SetAsString(QString::fromUtf8(c.value1));
        cds.FieldByName(QString::fromLatin1(c.field2)).SetAsString(QString::fromUtf8(c.value2));
        cds.Post();
        cds.Delete();
        // Writing the log line does not stop the delete itself.
        EXPECT_EQ(cds.RecordCount(), 0) << "the delete goes on: " << c.select;
        const QStringList lines = logLines();
        // The log file keeps growing across cases, so after the n-th delete it holds exactly n
        // lines.
        ASSERT_EQ(lines.size(), ++expectedLines) << c.select;
        // The tail is the database, alias, computer name, login name, user name and message, each
        // joined by a single space.
        const QString expectedTail = QStringLiteral(" HeadDb HeadOffice ") + TZuvelWin32::MyComputerName() +
                                     u' ' + TZuvelWin32::MyLoginName() + QStringLiteral(" tester ") +
                                     QString::fromUtf16(c.message);
        EXPECT_TRUE(lines.last().endsWith(expectedTail)) << lines.last().toStdString();
        // "dd/mm/yyyy hh:nn" is 10 + 1 + 5 = 16 characters, and the tail's leading space follows
        // it directly.
        EXPECT_EQ(lines.last().size(), expectedTail.size() + 16) << "time stamp dd/mm/yyyy hh:nn first";
        cds.Close();
    }
    // No case may show a dialog.
    EXPECT_EQ(boxes.texts(), QStringList());
}

TEST_P(DataModuleOnDemo, HooksSetThePostingAndReconcileHandlers) {
    struct Case {
        void (TdmZuvel::*hooks)(zv::TClientDataSet&);
        bool checksPost;
    };
    // Only the contact-state hooks keep a BeforePost check.
    const Case cases[] = {{&TdmZuvel::SetAddrBookEvents, false},
                          {&TdmZuvel::SetContactEvents, true},
                          {&TdmZuvel::SetBusinessTypeEvents, false}};
    for (const Case& c : cases) {
        zv::TClientDataSet ds;
        // A dummy BeforePost is set first, so a hook that does no post check has to clear it for
        // checksPost false to hold.
        ds.BeforePost = [](zv::TClientDataSet&) {
        };
        (dm.get()->*c.hooks)(ds);
        // Every hook sets the delete, post-error and reconcile-error handlers.
        EXPECT_TRUE(ds.BeforeDelete);
        EXPECT_EQ(static_cast<bool>(ds.BeforePost), c.checksPost);
        EXPECT_TRUE(ds.OnPostError);
        EXPECT_TRUE(ds.OnReconcileError);
    }
}

TEST_P(DataModuleOnDemo, ContactStatesAreCheckedBeforePosting) {
    // A code with a quote is stored first, so the quote case must find it.
    ASSERT_TRUE(
        RunExecSQL(dm->ZuvelConnection,
                   QStringLiteral("INSERT INTO CONTACTSTATUS (STA_KEY, STA_CODE, STA_NAME, STA_LASTUPD) "
                                  "VALUES (201, 'O''K', 'ลูกค้า''พิเศษ', '')"),
                   true));
    // Key 900 marks a new appended row. Any other key is an existing row that is edited.
    struct Case {
        int key; // an existing row (edited) or a new one
        const char* code;
        const char* name;
        const char16_t* error; // nullptr: the post passes
    };
    // The cases cover an empty code, a blank code, a blank name, a duplicate code, a duplicate
    // name, and quoted values matched against row 201 above. They also cover a new quoted pair
    // that passes, rows keeping their own values, and row 102 taking row 101's code ACT.
    const Case cases[] = {
        {900, "", "ชื่อใหม่", u"โปรดระบุรหัสสถานภาพการติดต่อ"},
        {900, "   ", "ชื่อใหม่", u"โปรดระบุรหัสสถานภาพการติดต่อ"},
        {900, "X1", " ", u"โปรดระบุชื่อสถานภาพการติดต่อ"},
        {900, "ACT", "ชื่อใหม่", u"รหัสสถานภาพการติดต่อซ้ำ"},
        {900, "X1", "ติดต่อประจำ", u"ชื่อสถานภาพการติดต่อซ้ำ"},
        {900, "O'K", "ชื่อใหม่", u"รหัสสถานภาพการติดต่อซ้ำ"},
        {900, "X1", "ลูกค้า'พิเศษ", u"ชื่อสถานภาพการติดต่อซ้ำ"},
        {900, "A'B", "ชื่อ'ใหม่", nullptr},
        {101, "ACT", "ติดต่อประจำ", nullptr}, // its own code and name
        {201, "O'K", "ลูกค้า'พิเศษ", nullptr},
        {102, "ACT", "ลูกค้าใหม่", u"รหัสสถานภาพการติดต่อซ้ำ"},
    };
    for (const Case& c : cases) {
        const bool existing = c.key != 900;
        // Selecting STA_KEY = -1 opens an empty dataset that still has the table's columns for the
        // append.
        open(existing ? QStringLiteral("SELECT * FROM CONTACTSTATUS WHERE STA_KEY = %1").arg(c.key)
                      : QStringLiteral("SELECT * FROM CONTACTSTATUS WHERE STA_KEY = -1"));
        // The hooks are set again after each open, on the freshly linked dataset.
        dm->SetContactEvents(cds);
        if (existing) {
            ASSERT_EQ(cds.RecordCount(), 1);
            cds.Edit();
        } else {
            cds.Append();
            cds.FieldByName(QStringLiteral("STA_KEY")).SetAsInteger(c.key);
        }
        cds.FieldByName(QStringLiteral("STA_CODE")).SetAsString(QString::fromUtf8(c.code));
        cds.FieldByName(QStringLiteral("STA_NAME")).SetAsString(QString::fromUtf8(c.name));
        QString error;
        try {
            // A failed check raises zv::Exception, and its message is compared with the expected
            // text. An empty string means the post passed.
            cds.Post();
        } catch (const zv::Exception& e) {
            error = e.Message();
        }
        EXPECT_EQ(error, c.error ? QString::fromUtf16(c.error) : QString())
            << c.key << " " << c.code << " " << c.name;
        if (c.error) {
            // A rejected post leaves the dataset in edit or insert state, not in browse.
            EXPECT_NE(cds.State(), zv::dsBrowse) << "the record stays in edit";
        }
        // Cancel drops a rejected edit before Close, so each case starts from a fresh open.
        cds.Cancel();
        cds.Close();
    }
    // The duplicate checks run queries. A failing query would show up here as a dialog.
    EXPECT_EQ(boxes.texts(), QStringList()) << "no query failed";
}

TEST_P(DataModuleOnDemo, NextRplHandsOutRisingStamps) {
    const QString first = dm->NextRpl();
    const QString second = dm->NextRpl();
    // Both stamps are 17 characters long, and the later one sorts higher when compared as a
    // string.
    EXPECT_EQ(first.size(), 17);
    EXPECT_EQ(second.size(), 17);
    EXPECT_LT(first, second);
}

// Every fixture test runs once on SQLite and once on MariaDB.
INSTANTIATE_TEST_SUITE_P(Demo, DataModuleOnDemo, ::testing::Values(Dialect::Sqlite, Dialect::MariaDb),
                         zvtest::BackendNamer());

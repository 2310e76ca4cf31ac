// The document data modules on the demo head office: every provider opens with its nested
// details, keys are marked for key-only updates, joined columns are never written and beginning
// balances are never deleted.

#include "DemoDataModule.h"
#include "framework/data/DATAM07.h"
#include "framework/data/DataM.h"
#include "framework/data/DataM03.h"
#include "framework/data/DataM09.h"
#include "framework/data/Datam08.h"
#include "platform/core/Exceptions.h"
#include "platform/dataset/DataSetErrors.h"
#include "platform/sql/SqlScript.h"
#include "share/SQLFunc.h"

#include <functional>

#include <gtest/gtest.h>

using zvtest::DemoConnect;
using zvtest::Dialect;

// The key is the link column's prefix up to its first underscore plus "_KEY", so VAT_DI gives
// VAT_KEY and CQBK_REFER_DI gives CQBK_KEY. The statement filters the table on the link column
// against the parameter, on lines joined by "\n". TRANPAYD and TRANSTKJ also order by their SEQ
// column.
TEST(DocDetail, KeyAndStatementFollowTheLinkColumn) {
    struct Case {
        const char* table;
        const char* link;
        const char* param;
        const char* key;
        const char* sql;
    } const cases[] = {
        {"VATTABLE", "VAT_DI", "DI_KEY", "VAT_KEY", "SELECT * FROM VATTABLE\nWHERE VAT_DI=:DI_KEY"},
        {"CHEQUEBOOK", "CQBK_REFER_DI", "DI_KEY", "CQBK_KEY",
         "SELECT * FROM CHEQUEBOOK\nWHERE CQBK_REFER_DI=:DI_KEY"},
        {"TRANPAYD", "TPD_TPH", "TPH_KEY", "TPD_KEY",
         "SELECT * FROM TRANPAYD\nWHERE TPD_TPH=:TPH_KEY\nORDER BY TPD_SEQ"},
        {"TRANSTKJ", "TRJ_DI", "DI_KEY", "TRJ_KEY",
         "SELECT * FROM TRANSTKJ\nWHERE TRJ_DI=:DI_KEY\nORDER BY TRJ_SEQ"},
        {"FXREPAIR", "FR_FX", "FX_KEY", "FR_KEY", "SELECT * FROM FXREPAIR\nWHERE FR_FX=:FX_KEY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(DocDetailKey(QLatin1String(c.link)), QLatin1String(c.key));
        EXPECT_EQ(DocDetailSql(QLatin1String(c.table), QLatin1String(c.link), QLatin1String(c.param)),
                  QLatin1String(c.sql));
    }
}

TEST(DocModules, HoldTheirProvidersAndBecomeTheGlobals) {
    // The main module is created before the document modules.
    TdmZuvel dm;
    {
        TdmZuvel08 m08;
        TdmZuvel03 m03;
        TdmZuvel07 m07;
        TdmZuvel09 m09;
        // Each document module becomes its global while it exists.
        EXPECT_EQ(dmZuvel08, &m08);
        EXPECT_EQ(dmZuvel03, &m03);
        EXPECT_EQ(dmZuvel07, &m07);
        EXPECT_EQ(dmZuvel09, &m09);
        EXPECT_EQ(m08.objectName(), QStringLiteral("dmZuvel08"));
        // The modules hold 6, 5, 3 and 7 providers.
        EXPECT_EQ(m08.ProviderNames().size(), 6);
        EXPECT_EQ(m03.ProviderNames(),
                  QStringList({QStringLiteral("pvPurchase"), QStringLiteral("pvInvoice"),
                               QStringLiteral("pvIcmove"), QStringLiteral("pvPo"), QStringLiteral("pvOE")}));
        EXPECT_EQ(m09.ProviderNames().size(), 3);
        EXPECT_EQ(m07.ProviderNames().size(), 7);
        ASSERT_NE(m08.Voucher, nullptr);
        // The voucher provider's detail names in order. The journal is nested under the voucher,
        // as the voucher test shows.
        EXPECT_EQ(m08.Voucher->DetailNames(),
                  QStringList({QStringLiteral("qyvcAccountVoucher"), QStringLiteral("qyVcAccountJournal"),
                               QStringLiteral("qyvcVatTable"), QStringLiteral("qyvcWhtTable")}));
        const zv::TDataSetProvider& pv = m08.Voucher->Provider;
        EXPECT_EQ(pv.Name, QStringLiteral("pvVoucher"));
        // Key-only updates find rows by their key columns alone.
        EXPECT_EQ(pv.UpdateMode, zv::upWhereKeyOnly);
        EXPECT_TRUE(pv.Options.contains(zv::poAllowCommandText));
        EXPECT_TRUE(pv.Constraints);
        // Looking up the upper-case name finds the CqBkBegin provider.
        EXPECT_EQ(m07.FindProvider(QStringLiteral("PVCQBKBEGIN")), m07.CqBkBegin);
    }
    // Leaving the block clears the globals again.
    EXPECT_EQ(dmZuvel08, nullptr);
    EXPECT_EQ(dmZuvel07, nullptr);
}

TEST(DocModules, FieldSetUpAppliesTheHooksToItsFields) {
    zv::TClientDataSet cds;
    for (const char* name : {"TPF_VAT_R", "TPF_V", "TPF_QTY", "TPF_Q_FREE"})
        cds.FieldDefs().Add(QLatin1String(name), zv::ftCurrency);
    cds.CreateDataSet();
    TdmZuvel09::SetupTranPayFProperties(cds);
    EXPECT_TRUE(static_cast<bool>(cds.OnPostError));
    EXPECT_TRUE(static_cast<bool>(cds.OnReconcileError));
    struct Case {
        const char* field;
        double value;
        bool accepted;
    } const cases[] = {
        {"TPF_VAT_R", 100, true}, {"TPF_VAT_R", 100.5, false}, {"TPF_V", 0, true},
        {"TPF_V", -0.01, false},  {"TPF_QTY", 1, true},        {"TPF_QTY", 0, false},
        {"TPF_Q_FREE", 0, true},  {"TPF_Q_FREE", -1, false},
    };
    // Every value goes into one appended record. A rejected value throws from SetAsFloat, and
    // Cancel drops the record at the end.
    cds.Append();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + std::to_string(c.value));
        bool accepted = true;
        try {
            cds.FieldByName(QLatin1String(c.field)).SetAsFloat(c.value);
        } catch (const std::exception&) {
            accepted = false;
        }
        EXPECT_EQ(accepted, c.accepted);
    }
    cds.Cancel();
}

namespace {

// Opens every provider of the modules on its master table and checks that each detail query
// became a nested dataset.
void openEveryProvider(TdmZuvel& dm, std::initializer_list<TZuvelDocModule*> modules) {
    for (TZuvelDocModule* m : modules) {
        for (const QString& name : m->ProviderNames()) {
            SCOPED_TRACE(name.toStdString());
            TZuvelDocProvider* p = m->FindProvider(name);
            ASSERT_NE(p, nullptr);
            // The master table comes from the provider's master key: DI_KEY gives DOCINFO, FX_KEY
            // gives FIXASSET, BSTMP_KEY gives BSTMPERIOD and any other key gives CASHPERIOD.
            const QString master = p->MasterKey == QLatin1String("DI_KEY")   ? QStringLiteral("DOCINFO")
                                   : p->MasterKey == QLatin1String("FX_KEY") ? QStringLiteral("FIXASSET")
                                   : p->MasterKey == QLatin1String("BSTMP_KEY")
                                       ? QStringLiteral("BSTMPERIOD")
                                       : QStringLiteral("CASHPERIOD");
            zv::TClientDataSet cds;
            dm.LinkClientToProvider(cds, p->Provider);
            cds.CommandText = QStringLiteral("SELECT * FROM ") + master;
            ASSERT_NO_THROW(cds.Open());
            int found = 0;
            // walk descends into nested datasets, so sub-details are counted too. Each nested
            // field must carry one of the provider's detail names, ignoring case, and the total
            // must equal the number of details.
            std::function<void(zv::TClientDataSet&)> walk = [&](zv::TClientDataSet& ds) {
                for (int i = 0; i < ds.FieldCount(); ++i)
                    if (zv::TClientDataSet* n = ds.Fields()[i].NestedDataSet()) {
                        EXPECT_TRUE(
                            p->DetailNames().contains(ds.Fields()[i].FieldName(), Qt::CaseInsensitive));
                        ++found;
                        walk(*n);
                    }
            };
            walk(cds);
            EXPECT_EQ(found, p->DetailNames().size());
        }
    }
}

class DocModulesOnDemo : public zvtest::HeadOfficeTest {
protected:
    void SetUp() override {
        HeadOfficeTest::SetUp();
        if (HasFatalFailure())
            return;
        // The document modules are created after the base setup and freed before the base
        // teardown.
        m08 = std::make_unique<TdmZuvel08>();
        m03 = std::make_unique<TdmZuvel03>();
        m07 = std::make_unique<TdmZuvel07>();
        m09 = std::make_unique<TdmZuvel09>();
    }

    void TearDown() override {
        cds.Close();
        m08.reset();
        m03.reset();
        m07.reset();
        m09.reset();
        HeadOfficeTest::TearDown();
    }

    void open(TZuvelDocProvider& p, const QString& sql) {
        dm->LinkClientToProvider(cds, p.Provider);
        cds.CommandText = sql;
        cds.Open();
    }

    // Throws instead of returning null, so a missing detail ends the test with its name instead of
    // dereferencing null.
    zv::TClientDataSet& nested(zv::TClientDataSet& ds, const char* name) {
        zv::TClientDataSet* n = ds.FieldByName(QLatin1String(name)).NestedDataSet();
        if (!n)
            throw std::runtime_error(std::string("no nested dataset ") + name);
        return *n;
    }

    std::unique_ptr<TdmZuvel08> m08;
    std::unique_ptr<TdmZuvel03> m03;
    std::unique_ptr<TdmZuvel07> m07;
    std::unique_ptr<TdmZuvel09> m09;
    zv::TClientDataSet cds;
};

} // namespace

TEST_P(DocModulesOnDemo, EveryProviderOpensWithItsNestedDetails) {
    openEveryProvider(*dm, {m08.get(), m03.get(), m07.get(), m09.get()});
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'\n').toStdString();
}

TEST(DocModulesOnFirebird, EveryProviderOpensWithItsNestedDetails) {
    zvtest::TempEnv env;
    zvtest::DialogRecorder boxes;
    // Firebird gets its own database, built from the demo schema and document scripts split into
    // single statements.
    zvtest::TestDatabase db(zvtest::Backend::Firebird, QStringLiteral("docs"), QStringLiteral("docs"));
    ASSERT_TRUE(db.connected());
    const QString schema = zvtest::readDemoFile(QStringLiteral("schema/firebird/schema.sql")) +
                           zvtest::readDemoFile(QStringLiteral("schema/firebird/documents.sql"));
    for (const QString& statement : zv::SqlSplitStatements(schema.split(u'\n')))
        db.exec(statement);
    TdmZuvel dm;
    // The connection is switched to Firebird and opened before the document modules are created.
    dm.ZuvelConnection.DriverName = zvtest::tradeName(zvtest::Backend::Firebird);
    dm.ZuvelConnection.Params = zvtest::connectionParams(zvtest::Backend::Firebird, db.database());
    dm.ZuvelConnection.Open();
    TdmZuvel08 m08;
    TdmZuvel03 m03;
    TdmZuvel07 m07;
    TdmZuvel09 m09;
    openEveryProvider(dm, {&m08, &m03, &m07, &m09});
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'\n').toStdString();
}

TEST_P(DocModulesOnDemo, VoucherAppliesMasterDetailAndSubDetailByKey) {
    // No document 9001 exists yet, so the master opens empty but still carries its nested
    // datasets.
    open(*m08->Voucher, QStringLiteral("SELECT * FROM DOCINFO WHERE DI_KEY = 9001"));
    EXPECT_EQ(cds.RecordCount(), 0);
    zv::TClientDataSet& vc = nested(cds, "qyvcAccountVoucher");
    zv::TClientDataSet& jr = nested(vc, "qyVcAccountJournal");
    zv::TClientDataSet& vat = nested(cds, "qyvcVatTable");
    cds.Append();
    cds.FieldByName(QStringLiteral("DI_KEY")).SetAsInteger(9001);
    cds.FieldByName(QStringLiteral("DI_DT")).SetAsInteger(1);
    cds.FieldByName(QStringLiteral("DI_REF")).SetAsString(QStringLiteral("JV-9001"));
    cds.FieldByName(QStringLiteral("DI_ACTIVE")).SetAsInteger(0);
    // The master is posted before its details. Each detail's link fields are set by hand to 9001
    // or 77.
    cds.Post();
    vc.Append();
    vc.FieldByName(QStringLiteral("VC_KEY")).SetAsInteger(77);
    vc.FieldByName(QStringLiteral("VC_DI")).SetAsInteger(9001);
    vc.FieldByName(QStringLiteral("VC_REMARK")).SetAsString(QStringLiteral("ค่าเช่า"));
    vc.Post();
    for (int seq : {1, 2}) {
        jr.Append();
        jr.FieldByName(QStringLiteral("JR_KEY")).SetAsInteger(700 + seq);
        jr.FieldByName(QStringLiteral("JR_VC")).SetAsInteger(77);
        jr.FieldByName(QStringLiteral("JR_SEQ")).SetAsInteger(seq);
        jr.Post();
    }
    vat.Append();
    vat.FieldByName(QStringLiteral("VAT_KEY")).SetAsInteger(55);
    vat.FieldByName(QStringLiteral("VAT_DI")).SetAsInteger(9001);
    vat.Post();
    // ApplyUpdates(0) returns the number of errors, so 0 means every change was applied.
    ASSERT_EQ(cds.ApplyUpdates(0), 0) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ACCOUNTJOURNAL WHERE JR_VC = 77")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM VATTABLE WHERE VAT_DI = 9001")), 1);

    // Reopened: a journal line changes by its key alone.
    open(*m08->Voucher, QStringLiteral("SELECT * FROM DOCINFO WHERE DI_KEY = 9001"));
    zv::TClientDataSet& jr2 = nested(nested(cds, "qyvcAccountVoucher"), "qyVcAccountJournal");
    ASSERT_EQ(jr2.RecordCount(), 2);
    jr2.Last();
    EXPECT_EQ(jr2.FieldByName(QStringLiteral("JR_SEQ")).AsInteger(), 2);
    jr2.Edit();
    jr2.FieldByName(QStringLiteral("JR_DEBIT")).SetAsFloat(150.25);
    jr2.Post();
    ASSERT_EQ(cds.ApplyUpdates(0), 0) << boxes.texts().join(u'\n').toStdString();
    // Only JR_DEBIT changed, and the row is found by JR_KEY 702 alone.
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM ACCOUNTJOURNAL WHERE JR_KEY = 702 AND JR_DEBIT = 150.25")),
        1);
}

TEST_P(DocModulesOnDemo, BeginningBalanceDeletesLeaveTheRows) {
    exec(QStringLiteral(
        "INSERT INTO DOCINFO (DI_KEY, DI_DT, DI_REF, DI_ACTIVE) VALUES (9100, 1, 'AR-B1', 0)"));
    // The beginning-balance detail row is inserted straight into the table.
    exec(QStringLiteral("INSERT INTO ARDETAIL (ARD_KEY, ARD_DI, ARD_AMOUNT) VALUES (9101, 9100, 500)"));
    open(*m07->Arbegin, QStringLiteral("SELECT * FROM DOCINFO WHERE DI_KEY = 9100"));
    zv::TClientDataSet& ard = nested(cds, "qyArbeginARDETAIL");
    ASSERT_EQ(ard.RecordCount(), 1);
    // The delete goes through Arbegin. The apply reports no error, yet the row must still be in
    // the table.
    ard.Delete();
    EXPECT_EQ(cds.ApplyUpdates(0), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ARDETAIL WHERE ARD_KEY = 9101")), 1);
    // The same packet through a provider without the handler deletes the row.
    open(*m03->Invoice, QStringLiteral("SELECT * FROM DOCINFO WHERE DI_KEY = 9100"));
    // The Invoice provider opens the same document, and its delete does remove the row.
    nested(cds, "qyInvoiceARDETAIL").Delete();
    EXPECT_EQ(cds.ApplyUpdates(0), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ARDETAIL WHERE ARD_KEY = 9101")), 0);
}

TEST_P(DocModulesOnDemo, BankReconciliationNeverWritesTheDocumentColumns) {
    exec(QStringLiteral("INSERT INTO BSTMPERIOD (BSTMP_KEY, BSTMP_REMARK) VALUES (31, 'Dec')"));
    // The document takes the lowest DOCTYPE key, so DI_DT refers to an existing type.
    exec(QStringLiteral(
        "INSERT INTO DOCINFO (DI_KEY, DI_DT, DI_REF, DI_ACTIVE) "
        "SELECT 9200, DT_KEY, 'BS-1', 0 FROM DOCTYPE WHERE DT_KEY = (SELECT MIN(DT_KEY) FROM DOCTYPE)"));
    exec(QStringLiteral(
        "INSERT INTO BANKSTATEMENT (BSTM_KEY, BSTM_DI, BSTM_RECNL_BSTMP, BSTM_RECNL_SEQ, BSTM_REMARK) "
        "VALUES (9201, 9200, 31, 1, 'old')"));
    open(*m08->BankReconcile, QStringLiteral("SELECT * FROM BSTMPERIOD WHERE BSTMP_KEY = 31"));
    zv::TClientDataSet& bs = nested(cds, "qyBankStatement");
    ASSERT_EQ(bs.RecordCount(), 1);
    bs.Edit();
    bs.FieldByName(QStringLiteral("BSTM_REMARK")).SetAsString(QStringLiteral("matched"));
    // DI_REF belongs to the joined document columns. It changes in the dataset but must stay
    // 'BS-1' in DOCINFO.
    bs.FieldByName(QStringLiteral("DI_REF")).SetAsString(QStringLiteral("CHANGED"));
    bs.Post();
    EXPECT_EQ(cds.ApplyUpdates(0), 0) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT COUNT(*) FROM BANKSTATEMENT WHERE BSTM_KEY = 9201 AND BSTM_REMARK = 'matched'")),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM DOCINFO WHERE DI_KEY = 9200 AND DI_REF = 'BS-1'")),
              1);
}

TEST_P(DocModulesOnDemo, PaymentVatTypeOfTheMasterIsNotWritten) {
    exec(
        QStringLiteral("INSERT INTO DOCINFO (DI_KEY, DI_DT, DI_REF, DI_ACTIVE) VALUES (9300, 1, 'PV-1', 0)"));
    // VAT_TYPE comes from a join in the real statement; DOCINFO has no such column.
    const QString sql = QStringLiteral("SELECT D.*, 1 AS VAT_TYPE FROM DOCINFO D WHERE D.DI_KEY = 9300");
    // VAT_TYPE is a constant in the select and DOCINFO has no such column, so the apply succeeds
    // only if the column is left out of the update.
    open(*m07->PaymentP, sql);
    ASSERT_EQ(cds.RecordCount(), 1);
    cds.Edit();
    cds.FieldByName(QStringLiteral("DI_REF")).SetAsString(QStringLiteral("PV-1A"));
    cds.FieldByName(QStringLiteral("VAT_TYPE")).SetAsInteger(2);
    cds.Post();
    EXPECT_EQ(cds.ApplyUpdates(0), 0) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM DOCINFO WHERE DI_REF = 'PV-1A'")), 1);
}

// Only the master's VAT_TYPE loses its flags: the VAT lines keep theirs, new and changed alike.
TEST_P(DocModulesOnDemo, VatLinesKeepTheirVatType) {
    struct Case {
        const char* provider;
        const char* vatDetail;
        int docKey;
    };
    // Each provider uses its own document key. The existing VAT row has key docKey+1 and the new
    // one docKey+2.
    const Case cases[] = {
        {"pvPaymentP", "qyPaymentPVATTABLE", 9400},
        {"pvApBegin", "qyApBeginVATTABLE", 9500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.provider);
        const QString key = QString::number(c.docKey);
        exec(
            QStringLiteral("INSERT INTO DOCINFO (DI_KEY, DI_DT, DI_REF, DI_ACTIVE) VALUES (%1, 1, 'V-%1', 0)")
                .arg(key));
        exec(QStringLiteral("INSERT INTO VATTABLE (VAT_KEY, VAT_DI, VAT_TYPE) VALUES (%1, %2, 0)")
                 .arg(c.docKey + 1)
                 .arg(key));
        TZuvelDocProvider* p = m07->FindProvider(QLatin1String(c.provider));
        ASSERT_NE(p, nullptr);
        open(*p, QStringLiteral("SELECT D.*, 1 AS VAT_TYPE FROM DOCINFO D WHERE D.DI_KEY = ") + key);
        ASSERT_EQ(cds.RecordCount(), 1);
        zv::TClientDataSet& vat = nested(cds, c.vatDetail);
        ASSERT_EQ(vat.RecordCount(), 1);
        vat.Edit();
        // The existing VAT line changes from 0 to 3, a new line is added with 2, and the master's
        // VAT_TYPE is changed as well, all in one apply.
        vat.FieldByName(QStringLiteral("VAT_TYPE")).SetAsInteger(3);
        vat.Post();
        vat.Append();
        vat.FieldByName(QStringLiteral("VAT_KEY")).SetAsInteger(c.docKey + 2);
        vat.FieldByName(QStringLiteral("VAT_DI")).SetAsInteger(c.docKey);
        vat.FieldByName(QStringLiteral("VAT_TYPE")).SetAsInteger(2);
        vat.Post();
        cds.Edit();
        cds.FieldByName(QStringLiteral("VAT_TYPE")).SetAsInteger(2);
        cds.Post();
        EXPECT_EQ(cds.ApplyUpdates(0), 0) << boxes.texts().join(u'\n').toStdString();
        // Each row reads "key|type", so for document 9400 the expected rows are "9401|3" and
        // "9402|2".
        EXPECT_EQ(
            rows(QStringLiteral("SELECT VAT_KEY, VAT_TYPE FROM VATTABLE WHERE VAT_DI = %1 ORDER BY VAT_KEY")
                     .arg(key)),
            (QStringList{QStringLiteral("%1|3").arg(c.docKey + 1),
                         QStringLiteral("%1|2").arg(c.docKey + 2)}));
        cds.Close();
    }
}

// Every fixture test runs on SQLite and MariaDB. Firebird has its own test above.
INSTANTIATE_TEST_SUITE_P(Demo, DocModulesOnDemo, ::testing::Values(Dialect::Sqlite, Dialect::MariaDb),
                         zvtest::BackendNamer());

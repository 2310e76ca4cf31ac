/*
 * Builds the voucher, payment, receipt, fixed-asset, and bank and cash reconciliation providers,
 * registers the instance as dmZuvel08, and offers field set-up for three payment line tables. Most
 * details use the default statement from DocDetailSql, but Voucher and the two reconciliation
 * providers give their own statements and query names. The reconciliation providers list DI_REF
 * and DI_DATE in NullFlagFields. The update-data handler therefore strips their provider flags in
 * the master and in every nested dataset. Providers take dmZuvel's connection at construction, so
 * dmZuvel must exist first.
 */
#include "framework/data/Datam08.h"

TdmZuvel08* dmZuvel08 = nullptr;

namespace {
using D = TDocDetailDef;
} // namespace

TdmZuvel08::TdmZuvel08(QObject* owner) : TZuvelDocModule(QStringLiteral("dmZuvel08"), owner) {
    // Only the first instance becomes dmZuvel08.
    if (!dmZuvel08)
        dmZuvel08 = this;
    // The explicit statements use the parameters the defaults would. ACCOUNTVOUCHER's key is
    // VC_KEY (from VC_DI), which the journal statement filters on, and its own statement filters
    // on DI_KEY. The journal carries ORDER BY JR_SEQ itself, because the default ordering is only
    // built into generated statements.
    Voucher =
        &add(QStringLiteral("Voucher"), QStringLiteral("DI_KEY"),
             {D{QStringLiteral("ACCOUNTVOUCHER"),
                QStringLiteral("VC_DI"),
                {D{QStringLiteral("ACCOUNTJOURNAL"),
                   QStringLiteral("JR_VC"),
                   {},
                   QStringLiteral("SELECT * FROM ACCOUNTJOURNAL\nWHERE JR_VC = :VC_KEY\nORDER BY JR_SEQ"),
                   QStringLiteral("qyVcAccountJournal")}},
                QStringLiteral("SELECT * FROM ACCOUNTVOUCHER\nWHERE VC_DI=:DI_KEY"),
                QStringLiteral("qyvcAccountVoucher")},
              D{QStringLiteral("VATTABLE"),
                QStringLiteral("VAT_DI"),
                {},
                QStringLiteral("SELECT * FROM VATTABLE\nWHERE VAT_DI=:DI_KEY"),
                QStringLiteral("qyvcVatTable")},
              D{QStringLiteral("WHTTABLE"),
                QStringLiteral("WHT_DI"),
                {},
                QStringLiteral("SELECT * FROM WHTTABLE\nWHERE WHT_DI=:DI_KEY"),
                QStringLiteral("qyvcWhtTable")}});
    PaymentV = &add(QStringLiteral("PaymentV"), QStringLiteral("DI_KEY"),
                    {{QStringLiteral("TRANPAYJ"), QStringLiteral("TPJ_DI")},
                     {QStringLiteral("WHTTABLE"), QStringLiteral("WHT_DI")},
                     {QStringLiteral("BANKSTATEMENT"), QStringLiteral("BSTM_DI")},
                     {QStringLiteral("CASHBOOK"), QStringLiteral("CASHB_DI")},
                     {QStringLiteral("TRANPAYH"),
                      QStringLiteral("TPH_DI"),
                      {{QStringLiteral("TRANPAYO"), QStringLiteral("TPO_TPH")},
                       {QStringLiteral("TRANPAYD"), QStringLiteral("TPD_TPH")}}},
                     {QStringLiteral("VATTABLE"), QStringLiteral("VAT_DI")}});
    ReceiptV = &add(QStringLiteral("ReceiptV"), QStringLiteral("DI_KEY"),
                    {{QStringLiteral("TRANPAYJ"), QStringLiteral("TPJ_DI")},
                     {QStringLiteral("WHTTABLE"), QStringLiteral("WHT_DI")},
                     {QStringLiteral("BANKSTATEMENT"), QStringLiteral("BSTM_DI")},
                     {QStringLiteral("CASHBOOK"), QStringLiteral("CASHB_DI")},
                     {QStringLiteral("TRANPAYH"),
                      QStringLiteral("TPH_DI"),
                      {{QStringLiteral("TRANPAYD"), QStringLiteral("TPD_TPH")},
                       {QStringLiteral("TRANPAYI"), QStringLiteral("TPI_TPH")}}},
                     {QStringLiteral("VATTABLE"), QStringLiteral("VAT_DI")},
                     {QStringLiteral("CHEQUEIN"), QStringLiteral("CQIN_DI")}});
    // The master is keyed by FX_KEY. The repair detail reads WHERE FR_FX=:FX_KEY with no ordering,
    // and its key column is FR_KEY.
    FixAsset = &add(QStringLiteral("FixAsset"), QStringLiteral("FX_KEY"),
                    {{QStringLiteral("FXREPAIR"), QStringLiteral("FR_FX")}});
    // The reconciliation details are joins: the document columns are never written.
    BankReconcile =
        &add(QStringLiteral("BankReconcile"), QStringLiteral("BSTMP_KEY"),
             {D{QStringLiteral("BANKSTATEMENT"),
                QStringLiteral("BSTM_RECNL_BSTMP"),
                {},
                QStringLiteral("SELECT BSTM_KEY, BSTM_RECNL_BSTMP,\nBSTM_RECNL_DD, BSTM_RECNL_SEQ,\n"
                               "BSTM_TYPE, BSTM_CHEQUE_NO, BSTM_CHEQUE_DD,\nDI_REF, DI_DATE, BSTM_DEBIT, "
                               "BSTM_CREDIT, \nBSTM_LASTUPD, BSTM_REMARK\nFROM BANKSTATEMENT, DOCINFO, "
                               "DOCTYPE\nWHERE (DI_KEY=BSTM_DI)\nAND (DI_DT=DT_KEY)\nAND (DI_ACTIVE=0)\n"
                               "AND (BSTM_RECNL_BSTMP=:BSTMP_KEY)\nORDER BY  BSTM_RECNL_DD, BSTM_RECNL_SEQ"),
                QStringLiteral("qyBankStatement")}});
    // The detail's key for marking is BSTM_KEY, taken from the link BSTM_RECNL_BSTMP up to its
    // first underscore, and the join selects it. DI_REF and DI_DATE come from DOCINFO, so their
    // flags are cleared at every level of the packet.
    BankReconcile->NullFlagFields = {QStringLiteral("DI_REF"), QStringLiteral("DI_DATE")};
    // Same pattern for the cash book: the detail key is CASHB_KEY, and ordering is by
    // CASHB_RECNL_SEQ only.
    CashReconcile =
        &add(QStringLiteral("CashReconcile"), QStringLiteral("CASHP_KEY"),
             {D{QStringLiteral("CASHBOOK"),
                QStringLiteral("CASHB_RECNL_CASHP"),
                {},
                QStringLiteral("SELECT CASHB_KEY, CASHB_RECNL_CASHP,\nCASHB_RECNL_SEQ,\nCASHB_TYPE, "
                               "CASHB_REMARK,\nDI_REF, DI_DATE, CASHB_DEBIT, CASHB_CREDIT, \n"
                               "CASHB_LASTUPD\nFROM CASHBOOK, DOCINFO, DOCTYPE\nWHERE (DI_KEY=CASHB_DI)\n"
                               "AND (DI_DT=DT_KEY)\nAND (DI_ACTIVE=0)\nAND (CASHB_RECNL_CASHP=:CASHP_KEY)\n"
                               "ORDER BY CASHB_RECNL_SEQ"),
                QStringLiteral("qyCashBook")}});
    CashReconcile->NullFlagFields = {QStringLiteral("DI_REF"), QStringLiteral("DI_DATE")};
}

TdmZuvel08::~TdmZuvel08() {
    // Only the registered instance clears the global.
    if (dmZuvel08 == this)
        dmZuvel08 = nullptr;
}

void TdmZuvel08::SetupTranpayoProperties(zv::TClientDataSet& DataSet) {
    // TPO_QTY must be above 0 and the two reference dates get the null-date hook. The rates must
    // lie in 0..100 and the five money columns must be 0 or more.
    SetupDocFields(DataSet, {QStringLiteral("TPO_VAT_R"), QStringLiteral("TPO_WHT_R")},
                   {QStringLiteral("TPO_V"), QStringLiteral("TPO_VAT_A"), QStringLiteral("TPO_WHT_A"),
                    QStringLiteral("TPO_K_U_PRC"), QStringLiteral("TPO_U_PRC")},
                   {QStringLiteral("TPO_QTY")}, {},
                   {QStringLiteral("TPO_REFER_DATE"), QStringLiteral("TPO_RFR_V_DATE")});
}

void TdmZuvel08::SetupTranPayIProperties(zv::TClientDataSet& DataSet) {
    SetupDocFields(DataSet, {QStringLiteral("TPI_VAT_R"), QStringLiteral("TPI_WHT_R")},
                   {QStringLiteral("TPI_V"), QStringLiteral("TPI_VAT_A"), QStringLiteral("TPI_WHT_A")}, {},
                   {}, {QStringLiteral("TPI_REFER_DATE"), QStringLiteral("TPI_RFR_V_DATE")});
}

void TdmZuvel08::SetupTranPayJProperties(zv::TClientDataSet& DataSet) {
    // There are no rate or count fields: only debit and credit get the non-negative check and baht
    // formats, after the dataset handlers.
    SetupDocFields(DataSet, {}, {QStringLiteral("TPJ_DEBIT"), QStringLiteral("TPJ_CREDIT")}, {}, {}, {});
}

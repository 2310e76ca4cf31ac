/*
 * Declares the document providers for payments, receipts, beginning balances and commission
 * payments. Each add call names a provider, keys it by DI_KEY and lists its detail tables with
 * their link fields, nesting TRANPAYA and TRANPAYD under TRANPAYH by its key. Once all the
 * providers exist, the constructor adjusts some of them. The static Setup functions give client
 * datasets of related documents their fields.
 */
#include "framework/data/DATAM07.h"

// This holds the first module made; later modules leave it unchanged, and the destructor clears it
// only for that first module.
TdmZuvel07* dmZuvel07 = nullptr;

namespace {
using D = TDocDetailDef;
} // namespace

TdmZuvel07::TdmZuvel07(QObject* owner) : TZuvelDocModule(QStringLiteral("dmZuvel07"), owner) {
    if (!dmZuvel07)
        dmZuvel07 = this;
    // add returns a reference to the stored provider, and its address is kept in the field.
    // Payments use APPAYMENT and APDETAIL, plus CHEQUEBOOK linked by CQBK_REFER_DI.
    PaymentP = &add(QStringLiteral("PaymentP"), QStringLiteral("DI_KEY"),
                    {{QStringLiteral("TRANPAYH"),
                      QStringLiteral("TPH_DI"),
                      {{QStringLiteral("TRANPAYA"), QStringLiteral("TPA_TPH")},
                       {QStringLiteral("TRANPAYD"), QStringLiteral("TPD_TPH")}}},
                     {QStringLiteral("TRANPAYJ"), QStringLiteral("TPJ_DI")},
                     {QStringLiteral("APPAYMENT"), QStringLiteral("APP_DI")},
                     {QStringLiteral("WHTTABLE"), QStringLiteral("WHT_DI")},
                     {QStringLiteral("BANKSTATEMENT"), QStringLiteral("BSTM_DI")},
                     {QStringLiteral("CASHBOOK"), QStringLiteral("CASHB_DI")},
                     {QStringLiteral("APDETAIL"), QStringLiteral("APD_DI")},
                     {QStringLiteral("VATTABLE"), QStringLiteral("VAT_DI")},
                     {QStringLiteral("TRANSTKH"), QStringLiteral("TRH_DI")},
                     {QStringLiteral("CHEQUEBOOK"), QStringLiteral("CQBK_REFER_DI")}});
    // This has the same shape as PaymentP, but with ARPAYMENT, ARDETAIL and CHEQUEIN in place of
    // APPAYMENT, APDETAIL and CHEQUEBOOK.
    PaymentR = &add(QStringLiteral("PaymentR"), QStringLiteral("DI_KEY"),
                    {{QStringLiteral("TRANPAYH"),
                      QStringLiteral("TPH_DI"),
                      {{QStringLiteral("TRANPAYA"), QStringLiteral("TPA_TPH")},
                       {QStringLiteral("TRANPAYD"), QStringLiteral("TPD_TPH")}}},
                     {QStringLiteral("TRANPAYJ"), QStringLiteral("TPJ_DI")},
                     {QStringLiteral("ARPAYMENT"), QStringLiteral("ARP_DI")},
                     {QStringLiteral("WHTTABLE"), QStringLiteral("WHT_DI")},
                     {QStringLiteral("BANKSTATEMENT"), QStringLiteral("BSTM_DI")},
                     {QStringLiteral("CASHBOOK"), QStringLiteral("CASHB_DI")},
                     {QStringLiteral("ARDETAIL"), QStringLiteral("ARD_DI")},
                     {QStringLiteral("VATTABLE"), QStringLiteral("VAT_DI")},
                     {QStringLiteral("TRANSTKH"), QStringLiteral("TRH_DI")},
                     {QStringLiteral("CHEQUEIN"), QStringLiteral("CQIN_DI")}});
    // Beginning balances carry one or two detail tables and no TRANPAYH tree.
    Arbegin = &add(QStringLiteral("Arbegin"), QStringLiteral("DI_KEY"),
                   {{QStringLiteral("ARDETAIL"), QStringLiteral("ARD_DI")},
                    {QStringLiteral("VATTABLE"), QStringLiteral("VAT_DI")}});
    ApBegin = &add(QStringLiteral("ApBegin"), QStringLiteral("DI_KEY"),
                   {{QStringLiteral("APDETAIL"), QStringLiteral("APD_DI")},
                    {QStringLiteral("VATTABLE"), QStringLiteral("VAT_DI")}});
    CqinBegin = &add(QStringLiteral("CqinBegin"), QStringLiteral("DI_KEY"),
                     {{QStringLiteral("CHEQUEIN"), QStringLiteral("CQIN_DI")}});
    CqBkBegin = &add(QStringLiteral("CqBkBegin"), QStringLiteral("DI_KEY"),
                     {{QStringLiteral("CHEQUEBOOK"), QStringLiteral("CQBK_REFER_DI")}});
    // Commission payments use SLPAYMENT and SLDETAIL, together with the journal, bank, cash,
    // TRANPAYH and cheque-book details.
    CommPayment = &add(QStringLiteral("CommPayment"), QStringLiteral("DI_KEY"),
                       {{QStringLiteral("SLPAYMENT"), QStringLiteral("SLP_DI")},
                        {QStringLiteral("TRANPAYJ"), QStringLiteral("TPJ_DI")},
                        {QStringLiteral("BANKSTATEMENT"), QStringLiteral("BSTM_DI")},
                        {QStringLiteral("CASHBOOK"), QStringLiteral("CASHB_DI")},
                        {QStringLiteral("SLDETAIL"), QStringLiteral("SLD_DI")},
                        {QStringLiteral("TRANPAYH"),
                         QStringLiteral("TPH_DI"),
                         {{QStringLiteral("TRANPAYD"), QStringLiteral("TPD_TPH")},
                          {QStringLiteral("TRANPAYA"), QStringLiteral("TPA_TPH")}}},
                        {QStringLiteral("CHEQUEBOOK"), QStringLiteral("CQBK_REFER_DI")}});
    // The master's VAT_TYPE is not a DOCINFO column; VATTABLE's own VAT_TYPE is written.
    PaymentP->MasterNullFlagFields = {QStringLiteral("VAT_TYPE")};
    // Only PaymentP and ApBegin get this list; PaymentR and the others keep what add gave them.
    ApBegin->MasterNullFlagFields = {QStringLiteral("VAT_TYPE")};
    // CqBkBegin alone turns off MarkDetailKeys; every other provider keeps the value it got from
    // add.
    CqBkBegin->MarkDetailKeys = false;
    // Beginning balances are never deleted through these providers.
    for (TZuvelDocProvider* p : {Arbegin, ApBegin, CqinBegin, CqBkBegin})
        p->Provider.BeforeUpdateRecord = &TZuvelDocProvider::SkipDeletes;
}

// The global pointer is cleared only when it refers to this module, so destroying a second module
// leaves the first one registered.
TdmZuvel07::~TdmZuvel07() {
    if (dmZuvel07 == this)
        dmZuvel07 = nullptr;
}

// Each of the three Setup functions passes its document's _WH_RATE field as the first list and its
// _VAT field as the second, and leaves the other three lists empty.
void TdmZuvel07::SetupPosPaidInProperties(zv::TClientDataSet& DataSet) {
    SetupDocFields(DataSet, {QStringLiteral("PPI_WH_RATE")}, {QStringLiteral("PPI_VAT")}, {}, {}, {});
}

void TdmZuvel07::SetupArDepositProperties(zv::TClientDataSet& DataSet) {
    SetupDocFields(DataSet, {QStringLiteral("RDP_WH_RATE")}, {QStringLiteral("RDP_VAT")}, {}, {}, {});
}

void TdmZuvel07::SetupApDepositProperties(zv::TClientDataSet& DataSet) {
    SetupDocFields(DataSet, {QStringLiteral("PDP_WH_RATE")}, {QStringLiteral("PDP_VAT")}, {}, {}, {});
}

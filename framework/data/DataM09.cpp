/*
 * Builds the deposit and payable-order providers, registers the instance as dmZuvel09, and offers
 * field set-up for the client datasets of three payment line tables. The providers are created
 * through add on dmZuvel's connection, so dmZuvel must exist before this module. The Setup
 * functions are static and only hand field-name lists to SetupDocFields. That function installs
 * the dataset handlers first and then the per-field validation and formats; a name absent from the
 * dataset is skipped.
 */
#include "framework/data/DataM09.h"

TdmZuvel09* dmZuvel09 = nullptr;

namespace {
using D = TDocDetailDef;
} // namespace

TdmZuvel09::TdmZuvel09(QObject* owner) : TZuvelDocModule(QStringLiteral("dmZuvel09"), owner) {
    // The first instance wins; later ones do not replace it.
    if (!dmZuvel09)
        dmZuvel09 = this;
    // TRANPAYH's four children link by their _TPH column to TPH_KEY, the key derived from TPH_DI.
    // Only TRANPAYD is a sequenced table, so its query alone gets ORDER BY TPD_SEQ.
    ApDps = &add(QStringLiteral("ApDps"), QStringLiteral("DI_KEY"),
                 {{QStringLiteral("TRANPAYJ"), QStringLiteral("TPJ_DI")},
                  {QStringLiteral("WHTTABLE"), QStringLiteral("WHT_DI")},
                  {QStringLiteral("BANKSTATEMENT"), QStringLiteral("BSTM_DI")},
                  {QStringLiteral("CASHBOOK"), QStringLiteral("CASHB_DI")},
                  {QStringLiteral("APDETAIL"), QStringLiteral("APD_DI")},
                  {QStringLiteral("TRANPAYH"),
                   QStringLiteral("TPH_DI"),
                   {{QStringLiteral("TRANPAYD"), QStringLiteral("TPD_TPH")},
                    {QStringLiteral("TRANPAYP"), QStringLiteral("TPP_TPH")},
                    {QStringLiteral("TRANPAYO"), QStringLiteral("TPO_TPH")},
                    {QStringLiteral("TRANPAYF"), QStringLiteral("TPF_TPH")}}},
                  {QStringLiteral("VATTABLE"), QStringLiteral("VAT_DI")},
                  {QStringLiteral("CHEQUEIN"), QStringLiteral("CQIN_DI")},
                  {QStringLiteral("APPAYMENT"), QStringLiteral("APP_DI")}});
    ArDps = &add(QStringLiteral("ArDps"), QStringLiteral("DI_KEY"),
                 {{QStringLiteral("TRANPAYJ"), QStringLiteral("TPJ_DI")},
                  {QStringLiteral("WHTTABLE"), QStringLiteral("WHT_DI")},
                  {QStringLiteral("BANKSTATEMENT"), QStringLiteral("BSTM_DI")},
                  {QStringLiteral("CASHBOOK"), QStringLiteral("CASHB_DI")},
                  {QStringLiteral("TRANPAYH"),
                   QStringLiteral("TPH_DI"),
                   {{QStringLiteral("TRANPAYD"), QStringLiteral("TPD_TPH")},
                    {QStringLiteral("TRANPAYR"), QStringLiteral("TPR_TPH")},
                    {QStringLiteral("TRANPAYI"), QStringLiteral("TPI_TPH")},
                    {QStringLiteral("TRANPAYF"), QStringLiteral("TPF_TPH")}}},
                  {QStringLiteral("VATTABLE"), QStringLiteral("VAT_DI")},
                  {QStringLiteral("CHEQUEIN"), QStringLiteral("CQIN_DI")},
                  {QStringLiteral("ARDETAIL"), QStringLiteral("ARD_DI")},
                  {QStringLiteral("ARPAYMENT"), QStringLiteral("ARP_DI")}});
    // Only TRANPAYH has children here; its detail queries become qyApOrderTRANPAYF and
    // qyApOrderTRANPAYO.
    ApOrder = &add(QStringLiteral("ApOrder"), QStringLiteral("DI_KEY"),
                   {{QStringLiteral("APPO"), QStringLiteral("APPO_DI")},
                    {QStringLiteral("TRANPAYH"),
                     QStringLiteral("TPH_DI"),
                     {{QStringLiteral("TRANPAYF"), QStringLiteral("TPF_TPH")},
                      {QStringLiteral("TRANPAYO"), QStringLiteral("TPO_TPH")}}}});
}

TdmZuvel09::~TdmZuvel09() {
    // Only the registered instance clears the global.
    if (dmZuvel09 == this)
        dmZuvel09 = nullptr;
}

void TdmZuvel09::SetupTranPaypProperties(zv::TClientDataSet& DataSet) {
    // Both rate columns must lie in 0..100 and the three amounts must be 0 or more; a null value
    // is set to 0 before the check.
    SetupDocFields(DataSet, {QStringLiteral("TPP_VAT_R"), QStringLiteral("TPP_WHT_R")},
                   {QStringLiteral("TPP_V"), QStringLiteral("TPP_VAT_A"), QStringLiteral("TPP_WHT_A")}, {},
                   {}, {});
}

void TdmZuvel09::SetupTranPayrProperties(zv::TClientDataSet& DataSet) {
    SetupDocFields(DataSet, {QStringLiteral("TPR_VAT_R"), QStringLiteral("TPR_WHT_R")},
                   {QStringLiteral("TPR_V"), QStringLiteral("TPR_VAT_A"), QStringLiteral("TPR_WHT_A")}, {},
                   {}, {});
}

void TdmZuvel09::SetupTranPayFProperties(zv::TClientDataSet& DataSet) {
    // TPF_QTY must be above 0, while TPF_Q_FREE may be 0. The eight money columns, cumulative
    // depreciation included, are checked for 0 or more.
    SetupDocFields(DataSet, {QStringLiteral("TPF_VAT_R"), QStringLiteral("TPF_WHT_R")},
                   {QStringLiteral("TPF_V"), QStringLiteral("TPF_PUR_A"), QStringLiteral("TPF_CUM_DEPR"),
                    QStringLiteral("TPF_LOST"), QStringLiteral("TPF_VAT_A"), QStringLiteral("TPF_WHT_A"),
                    QStringLiteral("TPF_K_U_PRC"), QStringLiteral("TPF_U_PRC")},
                   {QStringLiteral("TPF_QTY")}, {QStringLiteral("TPF_Q_FREE")}, {});
}

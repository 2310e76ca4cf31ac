/*
 * Builds five master/detail document providers and registers the instance as dmZuvel03. Each add
 * call creates one provider on the connection of dmZuvel, so dmZuvel must exist first, or every
 * provider here gets a null connection. Every master is keyed by DI_KEY. Each detail's default
 * statement filters its link column by the master key, and a nested detail filters by its parent's
 * key, so TRANSTKD under TRANSTKH reads WHERE TRD_TRH=:TRH_KEY ORDER BY TRD_SEQ. Nothing here
 * opens a query: clients set the master statement and link a client dataset.
 */
#include "framework/data/DataM03.h"

TdmZuvel03* dmZuvel03 = nullptr;

namespace {
using D = TDocDetailDef;
} // namespace

TdmZuvel03::TdmZuvel03(QObject* owner) : TZuvelDocModule(QStringLiteral("dmZuvel03"), owner) {
    // Only the first instance takes the global; a later one still builds its providers but cannot
    // be reached through dmZuvel03.
    if (!dmZuvel03)
        dmZuvel03 = this;
    // No names or statements are given, so detail queries are named qy + document + table, e.g.
    // qyPurchaseAPDETAIL. APDETAIL reads WHERE APD_DI=:DI_KEY with no ordering, since it is not a
    // sequenced table.
    Purchase = &add(QStringLiteral("Purchase"), QStringLiteral("DI_KEY"),
                    {{QStringLiteral("APDETAIL"), QStringLiteral("APD_DI")},
                     {QStringLiteral("VATTABLE"), QStringLiteral("VAT_DI")},
                     {QStringLiteral("SKUMOVE"), QStringLiteral("SKM_DI")},
                     {QStringLiteral("TRANSTKH"),
                      QStringLiteral("TRH_DI"),
                      {{QStringLiteral("TRANSTKD"), QStringLiteral("TRD_TRH")}}},
                     {QStringLiteral("TRANSTKJ"), QStringLiteral("TRJ_DI")},
                     {QStringLiteral("APPAYMENT"), QStringLiteral("APP_DI")},
                     {QStringLiteral("WHTTABLE"), QStringLiteral("WHT_DI")},
                     {QStringLiteral("BANKSTATEMENT"), QStringLiteral("BSTM_DI")},
                     {QStringLiteral("CASHBOOK"), QStringLiteral("CASHB_DI")},
                     {QStringLiteral("TRANPAYH"),
                      QStringLiteral("TPH_DI"),
                      {{QStringLiteral("TRANPAYD"), QStringLiteral("TPD_TPH")}}},
                     {QStringLiteral("SKUALTMOVE"), QStringLiteral("SKLTM_DI")}});
    // The same tables recur across documents, but each provider gets its own query objects, so
    // qyInvoiceVATTABLE and qyPurchaseVATTABLE share no state.
    Invoice = &add(QStringLiteral("Invoice"), QStringLiteral("DI_KEY"),
                   {{QStringLiteral("ARDETAIL"), QStringLiteral("ARD_DI")},
                    {QStringLiteral("VATTABLE"), QStringLiteral("VAT_DI")},
                    {QStringLiteral("SLDETAIL"), QStringLiteral("SLD_DI")},
                    {QStringLiteral("SKUMOVE"), QStringLiteral("SKM_DI")},
                    {QStringLiteral("TRANSTKH"),
                     QStringLiteral("TRH_DI"),
                     {{QStringLiteral("TRANSTKD"), QStringLiteral("TRD_TRH")}}},
                    {QStringLiteral("TRANSTKJ"), QStringLiteral("TRJ_DI")},
                    {QStringLiteral("ARPAYMENT"), QStringLiteral("ARP_DI")},
                    {QStringLiteral("TRANPAYH"),
                     QStringLiteral("TPH_DI"),
                     {{QStringLiteral("TRANPAYD"), QStringLiteral("TPD_TPH")}}},
                    {QStringLiteral("CHEQUEIN"), QStringLiteral("CQIN_DI")},
                    {QStringLiteral("CASHBOOK"), QStringLiteral("CASHB_DI")},
                    {QStringLiteral("BANKSTATEMENT"), QStringLiteral("BSTM_DI")},
                    {QStringLiteral("WHTTABLE"), QStringLiteral("WHT_DI")},
                    {QStringLiteral("SKUALTMOVE"), QStringLiteral("SKLTM_DI")}});
    Icmove = &add(QStringLiteral("Icmove"), QStringLiteral("DI_KEY"),
                  {{QStringLiteral("TRANSTKH"),
                    QStringLiteral("TRH_DI"),
                    {{QStringLiteral("TRANSTKD"), QStringLiteral("TRD_TRH")}}},
                   {QStringLiteral("SKUMOVE"), QStringLiteral("SKM_DI")},
                   {QStringLiteral("TRANSTKJ"), QStringLiteral("TRJ_DI")},
                   {QStringLiteral("SKUALTMOVE"), QStringLiteral("SKLTM_DI")}});
    Po = &add(QStringLiteral("Po"), QStringLiteral("DI_KEY"),
              {{QStringLiteral("TRANSTKH"),
                QStringLiteral("TRH_DI"),
                {{QStringLiteral("TRANSTKD"), QStringLiteral("TRD_TRH")}}},
               {QStringLiteral("APPO"), QStringLiteral("APPO_DI")}});
    OE = &add(QStringLiteral("OE"), QStringLiteral("DI_KEY"),
              {{QStringLiteral("TRANSTKH"),
                QStringLiteral("TRH_DI"),
                {{QStringLiteral("TRANSTKD"), QStringLiteral("TRD_TRH")}}},
               {QStringLiteral("AROE"), QStringLiteral("AROE_DI")},
               {QStringLiteral("SKUMOVE"), QStringLiteral("SKM_DI")}});
}

TdmZuvel03::~TdmZuvel03() {
    // Clears the global only when it points here, so destroying a second instance leaves the first
    // one registered.
    if (dmZuvel03 == this)
        dmZuvel03 = nullptr;
}

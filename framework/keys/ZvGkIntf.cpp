/*
 * Keeps one process-wide key-generator client and exports its key and lock functions with C
 * linkage. CreateGenKey builds a TZuvelGenKeyIntf from the caller's UTF-16 strings and connection.
 * The constructor installs the fixed table registry and then seeds every table. Each export after
 * that checks that an instance exists, converts its strings, and calls the matching method through
 * guarded, so errors become an error box and a 0 or false result. Calls must come after
 * CreateGenKey; after FreeGenKey every export returns 0 or false again.
 */
#include "framework/keys/ZvGkIntf.h"

#include "platform/core/Exceptions.h"
#include "platform/dataset/DataSetErrors.h"
#include "platform/dialogs/Dialogs.h"

#include <array>
#include <exception>

namespace {

// One row per table, giving the table name, the key column text and a number. The rows are kept in
// this listed order, because Registry() hands out this very array and the header calls it the
// seeding order. An added table needs a row here, and the declared count must be raised with it.
constexpr std::array<TKeyTableRow, 226> kRegistry{{
    {"ACCOUNTCHART", "AC_KEY", 1000},
    {"ACCOUNTJOURNAL", "JR_KEY", 0},
    {"ACCOUNTVOUCHER", "VC_KEY", 0},
    {"ACLEVEL", "ACL_KEY", 1000},
    {"ADDRBOOK", "ADDB_KEY", 100},
    {"ADVPLUD", "APLUD_KEY", 0},
    {"ADVPLUH", "APLUH_KEY", 0},
    {"APADDRESS", "APA_KEY", 100},
    {"APBALANCE", "APBAL_KEY", 0},
    {"APCAT", "APCAT_KEY", 100},
    {"APCONDITION", "APCD_KEY", 100},
    {"APCONTACT", "APC_KEY", 100},
    {"APDEPOSIT", "PDP_KEY", 100},
    {"APDETAIL", "APD_KEY", 0},
    {"APDUETAB", "APDUE_KEY", 10000},
    {"APDUETABNAME", "APDTAB_KEY", 100},
    {"APFILE", "AP_KEY", 100},
    {"APGL", "APGL_KEY", 100},
    {"APPAYMENT", "APP_KEY", 0},
    {"APPLU", "APPLU_KEY", 0},
    {"APPO", "APPO_KEY", 0},
    {"APPRICETAB", "APPRB_KEY", 0},
    {"APSUMMARY", "APS_AP", 100},
    {"APTARGET", "APTG_KEY", 0},
    {"APVPERIOD", "AVP_KEY", 0},
    {"ARADDRESS", "ARA_KEY", 0},
    {"ARAREA", "ARR_KEY", 100},
    {"ARBALANCE", "ARBAL_KEY", 0},
    {"ARCALT", "ARCALT_KEY", 0},
    {"ARCAMPAIGN", "ARCPGN_KEY", 100},
    {"ARCAT", "ARCAT_KEY", 100},
    {"ARCBUY", "ARCBUY_KEY", 0},
    {"ARCCOMMENT", "ARCCMNT_KEY", 0},
    {"ARCFREE", "ARCFREE_KEY", 0},
    {"ARCONDITION", "ARCD_KEY", 100},
    {"ARCONTACT", "ARC_KEY", 0},
    {"ARCSCOPE", "ARCS_KEY", 0},
    {"ARCSKU", "ARCSKU_KEY", 0},
    {"ARCXCHG", "ARCXCHG_KEY", 0},
    {"ARDEPOSIT", "RDP_KEY", 100},
    {"ARDETAIL", "ARD_KEY", 0},
    {"ARDUETAB", "ARDUE_KEY", 10000},
    {"ARDUETABNAME", "ARDTAB_KEY", 100},
    {"ARFILE", "AR_KEY", 100},
    {"ARGL", "ARGL_KEY", 100},
    {"ARGROUP", "ARG_KEY", 100},
    {"ARLINE", "ARL_KEY", 100},
    {"AROE", "AROE_KEY", 0},
    {"ARPAYMENT", "ARP_KEY", 0},
    {"ARPLU", "ARPLU_KEY", 0},
    {"ARPRICETAB", "ARPRB_KEY", 1000},
    {"ARSUMMARY", "ARS_AR", 100},
    {"ARTARGET", "ARTG_KEY", 0},
    {"ARTYPE", "ARTY_KEY", 100},
    {"ARUDSC", "ARUDSC_KEY", 0},
    {"ARUFREE", "ARUFREE_KEY", 0},
    {"ARUPRC", "ARUPRC_KEY", 0},
    {"ASSORTD", "ASRTD_KEY", 1000},
    {"ASSORTH", "ASRTH_KEY", 100},
    {"AUTOREPORTD", "ATRPTD_KEY", 0},
    {"AUTOREPORTH", "ATRPTH_KEY", 0},
    {"AUTORUNCODE", "ATR_KEY", 0},
    {"AUTOUPDARPRB", "ATUPRB_KEY", 0},
    {"BANKACCOUNT", "BNKAC_KEY", 100},
    {"BANKFILE", "BANK_KEY", 0},
    {"BANKSTATEMENT", "BSTM_KEY", 0},
    {"ZUVELCURRENTUSER", "ZCU_KEY", 0},
    {"ZUVELDELETELOG", "DEL_KEY", 0},
    {"ZUVELSYNC", "SYN_KEY", 0},
    {"ZUVELVERSION", "VER_KEY", 0},
    {"BRANCH", "BR_KEY", 100},
    {"BRAND", "BRN_KEY", 100},
    {"BRNLEVEL", "BRNL_KEY", 1000},
    {"BSTMPERIOD", "BSTMP_KEY", 0},
    {"BUSINESSTYPE", "BT_KEY", 100},
    {"BYDATANAME", "BDN_KEY", 0},
    {"CASHACCOUNT", "CASHAC_KEY", 100},
    {"CASHBOOK", "CASHB_KEY", 0},
    {"CASHPERIOD", "CASHP_KEY", 0},
    {"CHEQUEBOOK", "CQBK_KEY", 100},
    {"CHEQUEIN", "CQIN_KEY", 1000},
    {"CLOSINGENTRIESA", "CEA_KEY", 100},
    {"CLOSINGENTRIESD", "CED_KEY", 0},
    {"CLOSINGENTRIESH", "CEH_KEY", 100},
    {"CLOSINGENTRIESS", "CES_KEY", 0},
    {"COMMRATED", "CMRD_KEY", 1000},
    {"COMMRATEH", "CMRH_KEY", 100},
    {"COMPANYINFO", "CMPNY_CODE", 0},
    {"CONTACT", "CT_KEY", 100},
    {"CONTACTSTATUS", "STA_KEY", 100},
    {"COSTCHANGE", "COSTCHNG_KEY", 0},
    {"CREDITCARDIN", "CRIN_KEY", 0},
    {"CREDITCARDOUT", "CROUT_KEY", 0},
    {"CUMTAG", "CUMTG_KEY", 0},
    {"DBLTAG", "DBLTG_KEY", 0},
    {"DBLTAGSCOPE", "DBLTGS_KEY", 0},
    {"DELDILOG", "DELG_KEY", 0},
    {"DEPTTAB", "DEPT_KEY", 100},
    {"DFREASON", "DFRS_KEY", 0},
    {"DISCOUNTD", "DSCD_KEY", 1000},
    {"DISCOUNTH", "DSCH_KEY", 100},
    {"DOCINFO", "DI_KEY", 100},
    {"DOCRUN", "DR_KEY", 100},
    {"DOCSWITCH", "DSW_KEY", 0},
    {"DOCTYPE", "DT_KEY", 1000},
    {"ENCRYPTCOST", "ENC_KEY", 0},
    {"EXCHANGERATE", "CRNCY_KEY", 100},
    {"FIXASSET", "FX_KEY", 100},
    {"FXREPAIR", "FR_KEY", 0},
    {"FXTYPE", "FT_KEY", 100},
    {"GLANALYSISD", "GLAND_KEY", 10000},
    {"GLANALYSISH", "GLANH_KEY", 1000},
    {"GLANALYSISS", "GLANS_KEY", 10000},
    {"GLANALYSISX", "GLANX_KEY", 10000},
    {"GLBALANCE", "GLB_KEY", 0},
    {"GLPERIOD", "GLP_KEY", 100},
    {"GOODSMASTER", "GOODS_KEY", 0},
    {"HOTPRICE", "HOT_KEY", 0},
    {"HOTSCOPE", "HOTS_KEY", 0},
    {"HOTTAG", "HTG_KEY", 0},
    {"HOTTAGSCOPE", "HTGS_KEY", 0},
    {"ICCAT", "ICCAT_KEY", 100},
    {"ICCMLOG", "ICCL_KEY", 100},
    {"ICCOLOR", "ICCOLOR_KEY", 100},
    {"ICCOMMIT", "ICCM_KEY", 100},
    {"ICDEPT", "ICDEPT_KEY", 100},
    {"ICDLEVEL", "ICDL_KEY", 1000},
    {"ICGL", "ICGL_KEY", 100},
    {"ICPRT", "ICPRT_KEY", 100},
    {"ICSIZE", "ICSIZE_KEY", 100},
    {"LOOKUPVISIT", "LKUPVST_KEY", 0},
    {"MBPOINT", "MBP_KEY, MBP_MB, MBP_REF, MBP_", 0},
    {"MBPTRATE", "MBPR_KEY", 0},
    {"MBPTRATESCOPE", "MBPRS_KEY", 0},
    {"MBTYPE", "MT_KEY", 100},
    {"MEMBER", "MB_KEY", 0},
    {"MISCLAYOUT", "ML_KEY", 0},
    {"MISCLOOKUP", "LOOKUP_AUTOKEY", 0},
    {"MISCPARAM", "MP_KEY", 0},
    {"MKTPLAN", "MKTP_KEY", 0},
    {"NEWS", "NEWS_KEY", 0},
    {"PACKINFO", "PKI_KEY", 0},
    {"PAYMENTTYPE", "PMT_KEY", 3000},
    {"PDACONFIG", "PDA_KEY", 0},
    {"PDADATA", "PDAD_KEY", 0},
    {"PDAHEAD", "PDAH_KEY", 0},
    {"PMTGL", "PGL_KEY", 0},
    {"POCKETD", "PKD_KEY", 100},
    {"POCKETH", "PKH_KEY", 100},
    {"POSCONFIG1", "POS1_KEY", 100},
    {"POSCONFIG2", "POS2_KEY", 100},
    {"POSCONFIG3", "POS3_KEY", 100},
    {"POSCONFIG4", "POS4_KEY", 100},
    {"POSCONFIG5", "POS5_KEY", 100},
    {"POSCONFIG6", "POS6_KEY", 100},
    {"POSCONTROL", "POSC_KEY", 0},
    {"POSNDEF", "POSN_KEY", 0},
    {"POSPAIDIN", "PPI_KEY", 100},
    {"POSPAIDOUT", "PPO_KEY", 100},
    {"POSRUNNING", "PSR_KEY", 0},
    {"POSSERVTABLE", "PTB_KEY", 0},
    {"POSSUMMARY", "PSMRY_KEY", 0},
    {"POSTICKETLAYOUT", "PTL_KEY", 100},
    {"PRICECHANGE", "PRCHNG_KEY", 0},
    {"PRICETAG", "TAG_KEY", 100},
    {"PRJTAB", "PRJ_KEY", 100},
    {"PRMTPLAN", "PRMT_KEY", 100},
    {"PURCQUOTATION", "PURCQ_KEY", 0},
    {"REPORTFILE", "RPF_KEY", 10000},
    {"REPORTGROUP", "RPG_KEY", 1000},
    {"REPORTSUBREPORT", "RPB_KEY", 10000},
    {"SALESMAN", "SLMN_KEY", 100},
    {"SCTYTAB", "SEC_KEY", 0},
    {"SELLANALYSISD", "SAND_KEY", 10000},
    {"SELLANALYSISG", "SANG_KEY", 10000},
    {"SELLANALYSISH", "SANH_KEY", 1000},
    {"SELLANALYSISS", "SANS_KEY", 10000},
    {"SELLANALYSISX", "SANX_KEY", 10000},
    {"SELLTARGET", "SLTG_KEY", 0},
    {"SHIPBY", "SB_KEY", 100},
    {"SHOWSINCE", "SS_KEY", 0},
    {"SKUALT", "SKUALT_KEY", 100},
    {"SKUALTAR", "SKLR_KEY", 0},
    {"SKUALTASRT", "ALTASRT_KEY", 0},
    {"SKUALTMOVE", "SKLTM_KEY", 0},
    {"SKUAP", "SKP_KEY", 0},
    {"SKUBALANCE", "SKB_KEY", 0},
    {"SKUDOCUMENT", "SKUD_KEY", 0},
    {"SKUMASTER", "SKU_KEY", 100},
    {"SKUMOVE", "SKM_KEY", 0},
    {"SKUWARELOCATION", "SKUWL_KEY", 100},
    {"SLAREA", "SLR_KEY", 100},
    {"SLCAT", "SLCAT_KEY", 1000},
    {"SLDETAIL", "SLD_KEY", 0},
    {"SLLINE", "SLL_KEY", 100},
    {"SLPAYMENT", "SLP_KEY", 0},
    {"SLTEAM", "SLT_KEY", 100},
    {"SLUNIT", "SLU_KEY", 100},
    {"SQLFIELDHELPER", "SQF_KEY", 0},
    {"SYSLOOKUP", "SYSLKUP_AUTOKEY", 0},
    {"TEMPLATEJOURNAL", "TJ_KEY", 1000},
    {"TEMPLATEVOUCHER", "TV_KEY", 100},
    {"TMPLDEF", "TEMPDEF_KEY", 0},
    {"TODOLIST", "TDL_KEY", 0},
    {"TRANPAYA", "TPA_KEY", 0},
    {"TRANPAYD", "TPD_KEY", 0},
    {"TRANPAYF", "TPF_KEY", 0},
    {"TRANPAYH", "TPH_KEY", 0},
    {"TRANPAYI", "TPI_KEY", 0},
    {"TRANPAYJ", "TPJ_KEY", 0},
    {"TRANPAYO", "TPO_KEY", 0},
    {"TRANPAYP", "TPP_KEY", 0},
    {"TRANPAYR", "TPR_KEY", 0},
    {"TRANSTKD", "TRD_KEY", 0},
    {"TRANSTKH", "TRH_KEY", 0},
    {"TRANSTKJ", "TRJ_KEY", 0},
    {"TRAPPROVE", "TAP_KEY", 0},
    {"UOFQTY", "UTQ_KEY", 100},
    {"USERTAB", "USER_KEY", 100},
    {"VATPERIOD", "VTP_KEY", 0},
    {"VATRATE", "VAR_KEY", 0},
    {"VATTABLE", "VAT_KEY", 0},
    {"WAREHOUSE", "WH_KEY", 100},
    {"WARELOCATION", "WL_KEY", 100},
    {"WHTPERIOD", "WTP_KEY", 0},
    {"WHTTABLE", "WHT_KEY", 0},
}};

// A null pointer gives a null QString instead of a crash, so every export accepts a null name;
// what the key methods then do with that empty name is up to them.
QString text(const char16_t* s) {
    return s ? QString::fromUtf16(s) : QString();
}

// Runs a key function, turning an escaping error into an error box and the fallback value.
template <class F, class R> R guarded(F&& f, R fallback) {
    // f's result is returned untouched on success; the fallback is used only when one of the
    // caught exception types escapes.
    try {
        return f();
    } catch (const zv::EAbort&) {
        return fallback;
    } catch (const zv::Exception& e) {
        // The message box is modal, so the exported call returns only after the user closes it,
        // and then falls through to the fallback.
        zv::MessageDlg(e.Message(), zv::mtError, zv::mbOK);
    } catch (const std::exception& e) {
        // what() is read as local 8-bit text. Exceptions of any other type are not caught here and
        // leave the exported function.
        zv::MessageDlg(QString::fromLocal8Bit(e.what()), zv::mtError, zv::mbOK);
    }
    return fallback;
}

} // namespace

// Owned here and replaced or reset only by CreateGenKey and FreeGenKey; every other export reads
// it and treats empty as "no generator".
std::unique_ptr<TZuvelGenKeyIntf> ZuvelGenKeyIntf;

// The base constructor runs first with the same arguments, so the header's login happens before
// the registry exists.
TZuvelGenKeyIntf::TZuvelGenKeyIntf(bool useServer, const QString& appKey, const QString& section,
                                   zv::TSQLConnection* connection)
    : TTcpGenKeyIntf(useServer, appKey, section, connection) {
    // Installed before SeedAllKeys, which runs after it on the same connection; keep this order
    // when adding steps.
    SetRegistry(kRegistry);
    // Any throw from here escapes the constructor, so CreateGenKey's make_unique fails and leaves
    // the global empty.
    SeedAllKeys(connection);
}

// The span points at the static array, so it stays valid for the whole run and never needs
// freeing.
std::span<const TKeyTableRow> TZuvelGenKeyIntf::Registry() {
    return kRegistry;
}

extern "C" {

// The only way to create the instance. A repeated call replaces the previous generator.
void CreateGenKey(bool useServer, const char16_t* appKey, const char16_t* section,
                  zv::TSQLConnection* connection) {
    guarded(
        [&] {
            // The old instance is destroyed before the new one is built, so two clients never
            // coexist. If construction then throws, the global stays empty, and later exports
            // return 0 or false instead of using a stale client.
            ZuvelGenKeyIntf.reset();
            ZuvelGenKeyIntf =
                std::make_unique<TZuvelGenKeyIntf>(useServer, text(appKey), text(section), connection);
            // The 0 only gives guarded a result type; CreateGenKey itself returns nothing.
            return 0;
        },
        0);
}

// Safe to call without an instance; resetting an empty pointer does nothing.
void FreeGenKey() {
    guarded(
        [] {
            // Destroying the instance is the header's logout; an exception from its destructor is
            // caught by guarded.
            ZuvelGenKeyIntf.reset();
            return 0;
        },
        0);
}

// The presence check sits outside guarded, so a missing instance gives 0 with no error box, while
// a failing call shows one and also gives 0. Callers therefore cannot tell these two cases apart
// from the result.
std::int32_t Lastkey(const char16_t* table) {
    if (!ZuvelGenKeyIntf)
        return 0;
    return guarded([&] { return ZuvelGenKeyIntf->LastKey(text(table)); }, std::int32_t{0});
}

// count is passed through unchanged; a zero, negative or very large count is left entirely to the
// method.
std::int32_t NextKey(const char16_t* table, std::int32_t count) {
    if (!ZuvelGenKeyIntf)
        return 0;
    return guarded([&] { return ZuvelGenKeyIntf->NextKey(text(table), count); }, std::int32_t{0});
}

// Same pattern as Lastkey: 0 both without an instance and on any caught error.
std::int32_t SetKey(const char16_t* table, std::int32_t key) {
    if (!ZuvelGenKeyIntf)
        return 0;
    return guarded([&] { return ZuvelGenKeyIntf->SetKey(text(table), key); }, std::int32_t{0});
}

// Same guarded pattern; a failed refresh reads as 0.
std::int32_t RefreshKey(const char16_t* table) {
    if (!ZuvelGenKeyIntf)
        return 0;
    return guarded([&] { return ZuvelGenKeyIntf->RefreshKey(text(table)); }, std::int32_t{0});
}

// Not wrapped in guarded, so an exception from UseGenKeyServer would leave this C function.
// Without an instance it answers false.
bool UseGenKeyServer() {
    return ZuvelGenKeyIntf && ZuvelGenKeyIntf->UseGenKeyServer();
}

// false means no instance, a failed call, or the method's own false; text() turns a null recId
// into an empty string.
bool LockRec(const char16_t* table, const char16_t* recId) {
    if (!ZuvelGenKeyIntf)
        return false;
    return guarded([&] { return ZuvelGenKeyIntf->LockRec(text(table), text(recId)); }, false);
}

// Same result rules as LockRec.
bool UnLockRec(const char16_t* table, const char16_t* recId) {
    if (!ZuvelGenKeyIntf)
        return false;
    return guarded([&] { return ZuvelGenKeyIntf->UnLockRec(text(table), text(recId)); }, false);
}

// Same result rules as LockRec, for every lock of one table.
bool UnLockTable(const char16_t* table) {
    if (!ZuvelGenKeyIntf)
        return false;
    return guarded([&] { return ZuvelGenKeyIntf->UnLockTable(text(table)); }, false);
}

// Same result rules as LockRec, and it takes no table name.
bool UnLockDataBase() {
    if (!ZuvelGenKeyIntf)
        return false;
    return guarded([&] { return ZuvelGenKeyIntf->UnLockDataBase(); }, false);
}

} // extern "C"

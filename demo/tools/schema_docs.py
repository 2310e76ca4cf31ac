# The accounting document tables of the head office that the document data modules read: each
# detail carries its key, the link to its master and a few value columns.


def _detail(table, prefix, link, *extra):
    cols = [(prefix + "_KEY", "int"), (link, "int")] + list(extra) + [(prefix + "_LASTUPD", "stamp")]
    return (table, cols, [("LINK", [link])])


def _amount(prefix):
    return (prefix + "_AMOUNT", "money")


def _rates(prefix, *more):
    cols = [(prefix + "_VAT_R", "money"), (prefix + "_WHT_R", "money"), (prefix + "_V", "money"),
            (prefix + "_VAT_A", "money"), (prefix + "_WHT_A", "money")]
    return cols + [(c, "money") for c in more]


DOCUMENTS = [
    _detail("ACCOUNTVOUCHER", "VC", "VC_DI", ("VC_REMARK", "str:60")),
    _detail("ACCOUNTJOURNAL", "JR", "JR_VC", ("JR_SEQ", "int"), ("JR_DEBIT", "money"), ("JR_CREDIT", "money")),
    _detail("VATTABLE", "VAT", "VAT_DI", ("VAT_TYPE", "int"), _amount("VAT")),
    _detail("WHTTABLE", "WHT", "WHT_DI", _amount("WHT")),
    _detail("TRANPAYJ", "TPJ", "TPJ_DI", ("TPJ_SEQ", "int"), ("TPJ_DEBIT", "money"), ("TPJ_CREDIT", "money")),
    _detail("BANKSTATEMENT", "BSTM", "BSTM_DI", ("BSTM_RECNL_BSTMP", "int"), ("BSTM_RECNL_DD", "date"),
            ("BSTM_RECNL_SEQ", "int"), ("BSTM_TYPE", "int"), ("BSTM_CHEQUE_NO", "str:20"),
            ("BSTM_CHEQUE_DD", "date"), ("BSTM_DEBIT", "money"), ("BSTM_CREDIT", "money"),
            ("BSTM_REMARK", "str:60")),
    _detail("CASHBOOK", "CASHB", "CASHB_DI", ("CASHB_RECNL_CASHP", "int"), ("CASHB_RECNL_SEQ", "int"),
            ("CASHB_TYPE", "int"), ("CASHB_REMARK", "str:60"), ("CASHB_DEBIT", "money"), ("CASHB_CREDIT", "money")),
    ("BSTMPERIOD", [("BSTMP_KEY", "int"), ("BSTMP_DATE", "date"), ("BSTMP_REMARK", "str:60"),
                    ("BSTMP_LASTUPD", "stamp")], []),
    ("CASHPERIOD", [("CASHP_KEY", "int"), ("CASHP_DATE", "date"), ("CASHP_REMARK", "str:60"),
                    ("CASHP_LASTUPD", "stamp")], []),
    ("FIXASSET", [("FX_KEY", "int"), ("FX_CODE", "str:20"), ("FX_NAME", "str:100"), ("FX_LASTUPD", "stamp")],
     [("CODE", ["FX_CODE"])]),
    _detail("FXREPAIR", "FR", "FR_FX", _amount("FR")),
    _detail("TRANPAYH", "TPH", "TPH_DI", _amount("TPH")),
    _detail("TRANPAYO", "TPO", "TPO_TPH", *_rates("TPO", "TPO_K_U_PRC", "TPO_U_PRC", "TPO_QTY"),
            ("TPO_REFER_DATE", "date"), ("TPO_RFR_V_DATE", "date")),
    _detail("TRANPAYD", "TPD", "TPD_TPH", ("TPD_SEQ", "int"), _amount("TPD")),
    _detail("TRANPAYI", "TPI", "TPI_TPH", *_rates("TPI"), ("TPI_REFER_DATE", "date"), ("TPI_RFR_V_DATE", "date")),
    _detail("TRANPAYP", "TPP", "TPP_TPH", *_rates("TPP")),
    _detail("TRANPAYR", "TPR", "TPR_TPH", *_rates("TPR")),
    _detail("TRANPAYF", "TPF", "TPF_TPH",
            *_rates("TPF", "TPF_PUR_A", "TPF_CUM_DEPR", "TPF_LOST", "TPF_K_U_PRC", "TPF_U_PRC", "TPF_QTY",
                    "TPF_Q_FREE")),
    _detail("TRANPAYA", "TPA", "TPA_TPH", _amount("TPA")),
    _detail("CHEQUEIN", "CQIN", "CQIN_DI", ("CQIN_NO", "str:20"), _amount("CQIN")),
    _detail("CHEQUEBOOK", "CQBK", "CQBK_REFER_DI", ("CQBK_NO", "str:20"), _amount("CQBK")),
    _detail("APDETAIL", "APD", "APD_DI", _amount("APD")),
    _detail("ARDETAIL", "ARD", "ARD_DI", _amount("ARD")),
    _detail("SLDETAIL", "SLD", "SLD_DI", _amount("SLD")),
    _detail("SKUMOVE", "SKM", "SKM_DI", ("SKM_QTY", "money")),
    _detail("TRANSTKH", "TRH", "TRH_DI", ("TRH_REMARK", "str:60")),
    _detail("TRANSTKD", "TRD", "TRD_TRH", ("TRD_SEQ", "int"), ("TRD_QTY", "money")),
    _detail("TRANSTKJ", "TRJ", "TRJ_DI", ("TRJ_SEQ", "int"), _amount("TRJ")),
    _detail("APPAYMENT", "APP", "APP_DI", _amount("APP")),
    _detail("ARPAYMENT", "ARP", "ARP_DI", _amount("ARP")),
    _detail("SKUALTMOVE", "SKLTM", "SKLTM_DI", ("SKLTM_QTY", "money")),
    _detail("APPO", "APPO", "APPO_DI", _amount("APPO")),
    _detail("AROE", "AROE", "AROE_DI", _amount("AROE")),
    _detail("SLPAYMENT", "SLP", "SLP_DI", _amount("SLP")),
]

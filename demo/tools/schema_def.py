# The one table description of the demo databases. generate.py writes the DDL of every dialect
# from it. Types: int, str:N, money (amounts and quantities), date, time, datetime, stamp
# (replication stamp text). The first column of a table is its primary key.

SYSTEM_AND_OFFICE = [
    ("ZUVELSYNC", [
        ("SYN_KEY", "int"), ("SYN_TABLENAME", "str:30"), ("SYN_LASTSEND", "stamp"),
        ("SYN_LASTUPD", "stamp")], []),
    ("ZUVELVERSION", [
        ("VER_KEY", "int"), ("VER_GUID", "str:38"), ("VER_DATA_ID", "str:38"), ("VER_DESC", "str:60"),
        ("VER_LASTUPD", "stamp")], []),
    ("ZUVELDELETELOG", [
        ("DEL_KEY", "int"), ("DEL_TABLENAME", "str:30"), ("DEL_FIELDNAME", "str:30"),
        ("DEL_FIELDDATA", "int"), ("DEL_LASTUPD", "stamp")], []),
    ("ZUVELCURRENTUSER", [
        ("ZCU_KEY", "int"), ("ZCU_GUID", "str:38"), ("ZCU_CMPTR_NAME", "str:60"),
        ("ZCU_WINUR_NAME", "str:60"), ("ZCU_ZVUSR_NAME", "str:60"), ("ZCU_LOGIN_TIME", "datetime"),
        ("ZCU_LASTUPD", "stamp")], [("GUID", ["ZCU_GUID"])]),
    ("SCTYTAB", [
        ("SEC_KEY", "int"), ("SEC_TEMPDEF", "int"), ("SEC_POSN", "int"), ("SEC_READ", "str:1"),
        ("SEC_WRITE", "str:1"), ("SEC_INSERT", "str:1"), ("SEC_DELETE", "str:1"), ("SEC_EXECUTE", "str:1"),
        ("SEC_LASTUPD", "stamp")], [("TMPL", ["SEC_TEMPDEF", "SEC_POSN"])]),
    ("USERTAB", [
        ("USER_KEY", "int"), ("USER_CODE", "str:15"), ("USER_NAME", "str:60"), ("USER_POSITION", "int"),
        ("USER_LASTUPD", "stamp")], []),
    ("COMPANYINFO", [
        ("CMPNY_CODE", "int"), ("CMPNY_TCOMPANYNAME", "str:100"), ("CMPNY_TADDRESS_1", "str:100"),
        ("CMPNY_TADDRESS_2", "str:100"), ("CMPNY_TADDRESS_3", "str:100"), ("CMPNY_ECOMPANYNAME", "str:100"),
        ("CMPNY_EADDRESS_1", "str:100"), ("CMPNY_EADDRESS_2", "str:100"), ("CMPNY_EADDRESS_3", "str:100"),
        ("CMPNY_TELNO", "str:60"), ("CMPNY_FAX", "str:30"), ("CMPNY_POST", "str:5"), ("CMPNY_TAXID", "str:13"),
        ("CMPNY_BRANCH", "str:60"), ("CMPNY_REG_NO", "str:20"), ("CMPNY_LASTUPD", "stamp")], []),
    ("BUSINESSTYPE", [
        ("BT_KEY", "int"), ("BT_CODE", "str:10"), ("BT_NAME", "str:60"), ("BT_LASTUPD", "stamp")],
     [("CODE", ["BT_CODE"]), ("NAME", ["BT_NAME"])]),
    ("CONTACTSTATUS", [
        ("STA_KEY", "int"), ("STA_CODE", "str:10"), ("STA_NAME", "str:60"), ("STA_LASTUPD", "stamp")],
     [("CODE", ["STA_CODE"]), ("NAME", ["STA_NAME"])]),
    ("ADDRBOOK", [
        ("ADDB_KEY", "int"), ("ADDB_COMPANY", "str:100"), ("ADDB_BRANCH", "str:60"), ("ADDB_TAX_ID", "str:13"),
        ("ADDB_ADDB_1", "str:60"), ("ADDB_ADDB_2", "str:60"), ("ADDB_ADDB_3", "str:60"),
        ("ADDB_PROVINCE", "str:60"), ("ADDB_POST", "str:5"), ("ADDB_PHONE", "str:60"), ("ADDB_FAX", "str:30"),
        ("ADDB_WEBSITE", "str:60"), ("ADDB_EMAIL", "str:60"), ("ADDB_REMARK", "str:200"), ("ADDB_BT", "int"),
        ("ADDB_STA", "int"), ("ADDB_SEARCH", "str:60"), ("ADDB_CONNECT", "int"), ("ADDB_LASTUPD", "stamp")],
     [("SEARCH", ["ADDB_SEARCH"]), ("COMPANY", ["ADDB_COMPANY", "ADDB_BRANCH"]), ("PHONE", ["ADDB_PHONE"])]),
    ("MISCLOOKUP", [
        ("LOOKUP_AUTOKEY", "int"), ("LOOKUP_TYPE", "int"), ("LOOKUP_KEY", "int"), ("LOOKUP_DESC", "str:100"),
        ("LOOKUP_LASTUPD", "stamp")], [("TYPE", ["LOOKUP_TYPE", "LOOKUP_KEY"])]),
    ("DOCTYPE", [
        ("DT_KEY", "int"), ("DT_DOCCODE", "str:10"), ("DT_THAIDESC", "str:100"), ("DT_PROPERTIES", "int"),
        ("DT_RUNTYPE", "int"), ("DT_PREFIX", "str:10"), ("DT_DIGIT", "int"), ("DT_BOOKSIZE", "int"),
        ("DT_LASTUPD", "stamp")], [("CODE", ["DT_DOCCODE"])]),
    ("DOCRUN", [
        ("DR_KEY", "int"), ("DR_DT", "int"), ("DR_YEAR", "int"), ("DR_MONTH", "int"), ("DR_SEQ", "int"),
        ("DR_LASTUPD", "stamp")], [("PERIOD", ["DR_DT", "DR_YEAR", "DR_MONTH"], "unique")]),
    ("DOCINFO", [
        ("DI_KEY", "int"), ("DI_DT", "int"), ("DI_REF", "str:20"), ("DI_DATE", "date"), ("DI_AMOUNT", "money"),
        ("DI_ACTIVE", "int"), ("DI_LASTUPD", "stamp")], [("REF", ["DI_REF", "DI_DT"])]),
]

STATION = [
    ("POSCONFIG1", [
        ("POS1_KEY", "int"), ("POS1_STATION", "str:4"), ("POS1_POS_ID", "str:20"), ("POS1_NAME", "str:60"),
        ("POS1_LASTUPD", "stamp")], [("STATION", ["POS1_STATION"])]),
    ("POSCONTROL", [
        ("POSC_KEY", "int"), ("POSC_POS", "int"), ("POSC_FM_DATE", "date"), ("POSC_TO_DATE", "date"),
        ("POSC_TABLE", "str:10"), ("POSC_LASTUPD", "stamp")], [("POS", ["POSC_POS", "POSC_FM_DATE"])]),
    ("PRICETAG", [
        ("TAG_KEY", "int"), ("TAG_CODE", "str:4"), ("TAG_NAME", "str:60"), ("TAG_LASTUPD", "stamp")], []),
    ("UOFQTY", [
        ("UTQ_KEY", "int"), ("UTQ_NAME", "str:30"), ("UTQ_QTY", "money"), ("UTQ_LASTUPD", "stamp")], []),
    ("SKUMASTER", [
        ("SKU_KEY", "int"), ("SKU_CODE", "str:20"), ("SKU_NAME", "str:100"), ("SKU_E_NAME", "str:100"),
        ("SKU_VAT_TY", "int"), ("SKU_LASTUPD", "stamp")], [("CODE", ["SKU_CODE"])]),
    ("GOODSMASTER", [
        ("GOODS_KEY", "int"), ("GOODS_CODE", "str:24"), ("GOODS_ALIAS", "str:60"), ("GOODS_WEIGHT", "money"),
        ("GOODS_VOLUME", "money"), ("GOODS_SKU", "int"), ("GOODS_UTQ", "int"), ("GOODS_LASTUPD", "stamp")],
     [("CODE", ["GOODS_CODE"])]),
    ("VATRATE", [
        ("VAR_KEY", "int"), ("VAR_RATE", "money"), ("VAR_ST_DATE", "date"), ("VAR_EN_DATE", "date"),
        ("VAR_LASTUPD", "stamp")], []),
    ("PAYMENTTYPE", [
        ("PMT_KEY", "int"), ("PMT_CODE", "str:10"), ("PMT_NAME", "str:60"), ("PMT_CAT", "int"),
        ("PMT_LASTUPD", "stamp")], []),
    ("MBTYPE", [
        ("MT_KEY", "int"), ("MT_CODE", "str:10"), ("MT_NAME", "str:60"), ("MT_LASTUPD", "stamp")], []),
    ("MEMBER", [
        ("MB_KEY", "int"), ("MB_CODE", "str:20"), ("MB_CARD", "str:20"), ("MB_INTL", "str:20"),
        ("MB_NAME", "str:60"), ("MB_SURNME", "str:60"), ("MB_MT", "int"), ("MB_EXPIRE", "date"),
        ("MB_BIRTH", "date"), ("MB_SH_POINT", "money"), ("MB_SH_DATE", "date"), ("MB_LASTUPD", "stamp")],
     [("CODE", ["MB_CODE"])]),
    ("SALESMAN", [
        ("SLMN_KEY", "int"), ("SLMN_CODE", "str:12"), ("SLMN_NAME", "str:60"), ("SLMN_LASTUPD", "stamp")],
     [("CODE", ["SLMN_CODE"])]),
    ("ARCAMPAIGN", [
        ("ARCPGN_KEY", "int"), ("ARCPGN_CODE", "str:12"), ("ARCPGN_NAME", "str:60"), ("ARCPGN_FM_DATE", "date"),
        ("ARCPGN_TO_DATE", "date"), ("ARCPGN_LASTUPD", "stamp")], [("CODE", ["ARCPGN_CODE"])]),
]

# The table set of one period of a station: the letter and the suffix name each table.
SALES = [
    ("H", [
        ("PSH_KEY", "int"), ("PSH_NO", "str:16"), ("PSH_TYPE", "int"), ("PSH_POS", "int"), ("PSH_DATE", "date"),
        ("PSH_STOP", "time"), ("PSH_CASHIER", "str:15"), ("PSH_MBCODE", "str:20"), ("PSH_MBCARD", "str:20"),
        ("PSH_SLMNCODE", "str:12"), ("PSH_PASSPORT", "str:20"), ("PSH_FLIGHT", "str:10"),
        ("PSH_BOARDING", "str:20"), ("PSH_TAX_INV", "str:16"), ("PSH_CNT_INV", "int"), ("PSH_ADDB", "int"),
        ("PSH_B4_MKT", "money"), ("PSH_D_REPACK", "money"), ("PSH_D_QTYUPRC", "money"),
        ("PSH_D_QTYUDSC", "money"), ("PSH_D_QTYUFREE", "money"), ("PSH_D_QFREE", "money"),
        ("PSH_D_VFREE", "money"), ("PSH_D_QXCHG", "money"), ("PSH_D_VXCHG", "money"), ("PSH_B4_TDSC", "money"),
        ("PSH_DSC_KEYIN", "str:20"), ("PSH_DSC_PCNTV", "money"), ("PSH_DSC_BAHTV", "money"),
        ("PSH_CPN_PCNTV", "money"), ("PSH_CPN_BAHTV", "money"), ("PSH_B4_MEMBER", "money"),
        ("PSH_DSC_MBK", "str:20"), ("PSH_DSC_MBV", "money"), ("PSH_B4_SERVICE", "money"),
        ("PSH_SERV_CHG", "money"), ("PSH_SERV_VAT", "money"), ("PSH_B4_PAYMENT", "money"),
        ("PSH_CHG_RND", "money"), ("PSH_PMT_RND", "money"), ("PSH_B4_CHARGE", "money"), ("PSH_CHARGE", "money"),
        ("PSH_N_NV", "money"), ("PSH_LASTUPD", "stamp")],
     [("NO", ["PSH_NO"]), ("DATE", ["PSH_DATE"])]),
    ("D", [
        ("PSD_KEY", "int"), ("PSD_PSH", "int"), ("PSD_STATUS", "int"), ("PSD_CREATOR", "int"),
        ("PSD_SKIPPRO", "int"), ("PSD_TAG", "int"), ("PSD_GOODS", "int"), ("PSD_KEYIN", "str:24"),
        ("PSD_SERIAL", "str:30"), ("PSD_U_CAT", "int"), ("PSD_U_PRC", "money"), ("PSD_U_PRCK", "str:16"),
        ("PSD_QTY", "money"), ("PSD_G_AMT", "money"), ("PSD_DSC_KEYIN", "str:20"), ("PSD_DSC_PCNTV", "money"),
        ("PSD_DSC_BAHTV", "money"), ("PSD_CPN_PCNTV", "money"), ("PSD_CPN_BAHTV", "money"),
        ("PSD_N_SELL", "money"), ("PSD_N_VAT", "money"), ("PSD_N_AMT", "money"), ("PSD_ARCPGNCODE", "str:12"),
        ("PSD_LASTUPD", "stamp")],
     [("PSH", ["PSD_PSH"]), ("KEYIN", ["PSD_PSH", "PSD_KEYIN"])]),
    ("P", [
        ("PSP_KEY", "int"), ("PSP_PSH", "int"), ("PSP_STATUS", "int"), ("PSP_PMT", "int"), ("PSP_BAHT", "money"),
        ("PSP_CARD_NO", "str:16"), ("PSP_EXPIRE", "str:10"), ("PSP_APPROV", "str:20"),
        ("PSP_CHEQUE_NO", "str:20"), ("PSP_CHEQUE_DD", "date"), ("PSP_CHEQUE_OWNER", "str:60"),
        ("PSP_CHEQUE_INFO", "str:60"), ("PSP_AR_CODE", "str:12"), ("PSP_LASTUPD", "stamp")],
     [("PSH", ["PSP_PSH"])]),
    ("L", [
        ("PSL_KEY", "int"), ("PSL_PSH", "int"), ("PSL_STATION", "int"), ("PSL_FUNC", "int"),
        ("PSL_COL_1", "str:60"), ("PSL_COL_2", "str:60"), ("PSL_LASTUPD", "stamp")],
     [("PSH", ["PSL_PSH"])]),
]

SUFFIX_TOKEN = "{SFX}"

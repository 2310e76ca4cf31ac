# Rows of the demo databases. Sale amounts are computed here so that every total agrees with
# its lines and payments; generate.py writes them out as INSERT statements.

from decimal import ROUND_FLOOR, ROUND_HALF_UP, Decimal

D = Decimal
CENT = D("0.01")
VAT = D(7)


def r2(x):
    return D(x).quantize(CENT, rounding=ROUND_HALF_UP)


def tax_id(first12):
    s = sum(int(d) * (13 - i) for i, d in enumerate(first12))
    return first12 + str((11 - s % 11) % 10)


class Stamps:
    def __init__(self):
        self.n = 0

    def next(self):
        self.n += 1
        return "0%016d" % self.n

    def last(self):
        return "0%016d" % self.n


class Database:
    def __init__(self, name, file, title, suffixes=()):
        self.name, self.file, self.title, self.suffixes = name, file, title, list(suffixes)
        self.tables = []
        self.stamps = Stamps()

    def add(self, table, rows, prefix):
        out = []
        for row in rows:
            row = dict(row)
            row.setdefault(prefix + "_LASTUPD", self.stamps.next())
            out.append(row)
        self.tables.append((table, out))

    def finish(self, guid, data_id):
        self.tables.insert(0, ("ZUVELVERSION", [{
            "VER_KEY": 1, "VER_GUID": guid, "VER_DATA_ID": data_id, "VER_DESC": "ZUVEL 2.9",
            "VER_LASTUPD": self.stamps.last()}]))
        self.tables.insert(0, ("ZUVELSYNC", [{
            "SYN_KEY": 1, "SYN_TABLENAME": "ZSYNCKCONTROL", "SYN_LASTSEND": self.stamps.last(),
            "SYN_LASTUPD": "20240401083000000"}]))


# ---------------------------------------------------------------- office data

PROVINCES = """กรุงเทพมหานคร กระบี่ กาญจนบุรี กาฬสินธุ์ กำแพงเพชร ขอนแก่น จันทบุรี ฉะเชิงเทรา ชลบุรี ชัยนาท
ชัยภูมิ ชุมพร เชียงราย เชียงใหม่ ตรัง ตราด ตาก นครนายก นครปฐม นครพนม นครราชสีมา นครศรีธรรมราช นครสวรรค์
นนทบุรี นราธิวาส น่าน บึงกาฬ บุรีรัมย์ ปทุมธานี ประจวบคีรีขันธ์ ปราจีนบุรี ปัตตานี พระนครศรีอยุธยา พะเยา พังงา
พัทลุง พิจิตร พิษณุโลก เพชรบุรี เพชรบูรณ์ แพร่ ภูเก็ต มหาสารคาม มุกดาหาร แม่ฮ่องสอน ยโสธร ยะลา ร้อยเอ็ด ระนอง
ระยอง ราชบุรี ลพบุรี ลำปาง ลำพูน เลย ศรีสะเกษ สกลนคร สงขลา สตูล สมุทรปราการ สมุทรสงคราม สมุทรสาคร สระแก้ว
สระบุรี สิงห์บุรี สุโขทัย สุพรรณบุรี สุราษฎร์ธานี สุรินทร์ หนองคาย หนองบัวลำภู อ่างทอง อำนาจเจริญ อุดรธานี
อุตรดิตถ์ อุทัยธานี อุบลราชธานี""".split()
assert len(PROVINCES) == 77 and len(set(PROVINCES)) == 77

COMPANY_TAX_ID = tax_id("010555612345")


def company(branch):
    return {
        "CMPNY_CODE": 1, "CMPNY_TCOMPANYNAME": "บริษัท สยามสุขใจ ค้าปลีก จำกัด",
        "CMPNY_TADDRESS_1": "เลขที่ 99/9 ถนนพระราม 4", "CMPNY_TADDRESS_2": "แขวงคลองเตย เขตคลองเตย",
        "CMPNY_TADDRESS_3": "กรุงเทพมหานคร", "CMPNY_ECOMPANYNAME": "Siam Sukjai Retail Co., Ltd.",
        "CMPNY_EADDRESS_1": "99/9 Rama IV Road", "CMPNY_EADDRESS_2": "Khlong Toei, Khlong Toei",
        "CMPNY_EADDRESS_3": "Bangkok", "CMPNY_TELNO": "02-249-9999", "CMPNY_FAX": "02-249-9900",
        "CMPNY_POST": "10110", "CMPNY_TAXID": COMPANY_TAX_ID, "CMPNY_BRANCH": branch,
        "CMPNY_REG_NO": "0105556123456"}


BUSINESS_TYPES = [(0, "000", "ไม่ระบุ"), (101, "RET", "ค้าปลีก"), (102, "WHS", "ค้าส่ง"),
                  (103, "MFG", "อุตสาหกรรมการผลิต"), (104, "SRV", "บริการ"), (105, "GOV", "หน่วยงานราชการ")]
CONTACT_STATES = [(0, "000", "ไม่ระบุ"), (101, "ACT", "ติดต่อประจำ"), (102, "NEW", "ลูกค้าใหม่"),
                  (103, "STP", "หยุดติดต่อ")]


def addr(key, company_name, branch, taxid, a1, a2, a3, prov, post, phone, fax="", web="", email="", remark="",
         bt=0, sta=0, search="", connect=0):
    return {"ADDB_KEY": key, "ADDB_COMPANY": company_name, "ADDB_BRANCH": branch, "ADDB_TAX_ID": taxid,
            "ADDB_ADDB_1": a1, "ADDB_ADDB_2": a2, "ADDB_ADDB_3": a3, "ADDB_PROVINCE": prov, "ADDB_POST": post,
            "ADDB_PHONE": phone, "ADDB_FAX": fax, "ADDB_WEBSITE": web, "ADDB_EMAIL": email,
            "ADDB_REMARK": remark, "ADDB_BT": bt, "ADDB_STA": sta, "ADDB_SEARCH": search,
            "ADDB_CONNECT": connect}


ADDRESSES = [
    addr(0, "ลูกค้าทั่วไป", "", "", "", "", "", "กรุงเทพมหานคร", "", "", search="CASH"),
    addr(101, "บริษัท ไทยพาณิชย์การค้า จำกัด", "สำนักงานใหญ่", tax_id("010554801234"),
         "เลขที่ 120 ถนนสีลม", "แขวงสุริยวงศ์", "เขตบางรัก", "กรุงเทพมหานคร", "10500", "02-234-5678",
         "02-234-5679", "www.thaipanich.co.th", "account@thaipanich.co.th", "เครดิต 30 วัน", 102, 101,
         "THAIPANICH", 1),
    addr(102, "ห้างหุ้นส่วนจำกัด เชียงใหม่วัสดุภัณฑ์", "สาขาที่ 00001", tax_id("050355900456"),
         "เลขที่ 45 ถนนช้างคลาน", "ตำบลช้างคลาน", "อำเภอเมืองเชียงใหม่", "เชียงใหม่", "50100", "053-274-111",
         "053-274-112", "", "cmw@example.co.th", "", 101, 101, "CMWASADU", 3),
    addr(103, "นายสมชาย ใจงาม", "", tax_id("340990012345"), "เลขที่ 8 หมู่ 5", "ตำบลในเมือง",
         "อำเภอเมืองขอนแก่น", "ขอนแก่น", "40000", "081-234-5678", search="SOMCHAI", bt=0, sta=102, connect=1),
    addr(104, "บริษัท ภูเก็ตทัวร์แอนด์ทราเวล จำกัด", "สำนักงานใหญ่", tax_id("083554400789"),
         "เลขที่ 77 ถนนเทพกระษัตรี", "ตำบลรัษฎา", "อำเภอเมืองภูเก็ต", "ภูเก็ต", "83000", "076-212-345",
         "076-212-346", "www.phukettour.example", "", "", 104, 101, "PHUKETTOUR", 2),
    addr(105, "บริษัท ไทยพาณิชย์การค้า จำกัด", "สาขาที่ 00002", tax_id("010554801234"),
         "เลขที่ 9 ถนนมิตรภาพ", "ตำบลในเมือง", "อำเภอเมืองนครราชสีมา", "นครราชสีมา", "30000",
         "044-255-100", "", "", "", "", 102, 101, "THAIPANICH2"),
    addr(106, "บริษัท โอ'นีล เทรดดิ้ง (ประเทศไทย) จำกัด", "สำนักงานใหญ่", tax_id("010556200999"),
         "เลขที่ 1 อาคารเอ็มไพร์ ชั้น 20", "แขวงยานนาวา", "เขตสาทร", "กรุงเทพมหานคร", "10120",
         "02-670-1000", "", "", "info@oneil.example", "", 102, 102, "O'NEIL", 3),
    addr(107, "โรงเรียนบ้านหนองบัว", "", tax_id("099400012345"), "หมู่ 3", "ตำบลหนองบัว",
         "อำเภอเมืองอุดรธานี", "อุดรธานี", "41000", "042-111-222", search="NONGBUA", bt=105, sta=101),
]


def office_tables(db, branch_name, addresses):
    db.add("COMPANYINFO", [company(branch_name)], "CMPNY")
    db.add("USERTAB", [{"USER_KEY": 101, "USER_CODE": "ADMIN", "USER_NAME": "ผู้ดูแลระบบ", "USER_POSITION": 1},
                       {"USER_KEY": 102, "USER_CODE": "SOMSRI", "USER_NAME": "สมศรี ใจดี", "USER_POSITION": 2}],
           "USER")
    rights = []
    key = 1
    for tmpl in (16101, 16102, 16103, 16104):
        rights.append({"SEC_KEY": key, "SEC_TEMPDEF": tmpl, "SEC_POSN": 1, "SEC_READ": "Y", "SEC_WRITE": "Y",
                       "SEC_INSERT": "Y", "SEC_DELETE": "Y", "SEC_EXECUTE": "Y"})
        rights.append({"SEC_KEY": key + 1, "SEC_TEMPDEF": tmpl, "SEC_POSN": 2, "SEC_READ": "Y", "SEC_WRITE": "N",
                       "SEC_INSERT": "Y" if tmpl == 16102 else "N", "SEC_DELETE": "N", "SEC_EXECUTE": "N"})
        key += 2
    db.add("SCTYTAB", rights, "SEC")
    db.add("BUSINESSTYPE", [{"BT_KEY": k, "BT_CODE": c, "BT_NAME": n} for k, c, n in BUSINESS_TYPES], "BT")
    db.add("CONTACTSTATUS", [{"STA_KEY": k, "STA_CODE": c, "STA_NAME": n} for k, c, n in CONTACT_STATES], "STA")
    db.add("ADDRBOOK", addresses, "ADDB")
    db.add("MISCLOOKUP", [{"LOOKUP_AUTOKEY": i + 1, "LOOKUP_TYPE": 9, "LOOKUP_KEY": i + 1, "LOOKUP_DESC": p}
                          for i, p in enumerate(PROVINCES)], "LOOKUP")


def doc_types(db):
    db.add("DOCTYPE", [
        {"DT_KEY": 1001, "DT_DOCCODE": "FTI", "DT_THAIDESC": "ใบกำกับภาษีเต็มรูป", "DT_PROPERTIES": 103,
         "DT_RUNTYPE": 4, "DT_PREFIX": "IV", "DT_DIGIT": 12, "DT_BOOKSIZE": 0},
        {"DT_KEY": 1002, "DT_DOCCODE": "FTB", "DT_THAIDESC": "ใบกำกับภาษีเต็มรูป (เล่ม)", "DT_PROPERTIES": 103,
         "DT_RUNTYPE": 2, "DT_PREFIX": "TB", "DT_DIGIT": 12, "DT_BOOKSIZE": 50},
        {"DT_KEY": 1003, "DT_DOCCODE": "RCP", "DT_THAIDESC": "ใบเสร็จรับเงิน", "DT_PROPERTIES": 104,
         "DT_RUNTYPE": 3, "DT_PREFIX": "RC", "DT_DIGIT": 12, "DT_BOOKSIZE": 0}], "DT")


def head_office():
    db = Database("headoffice", "headoffice.sql", "Head office: company, address book, document numbers")
    office_tables(db, "สำนักงานใหญ่", ADDRESSES)
    doc_types(db)
    db.add("DOCRUN", [
        {"DR_KEY": 101, "DR_DT": 1001, "DR_YEAR": 2024, "DR_MONTH": 3, "DR_SEQ": 5},
        {"DR_KEY": 102, "DR_DT": 1003, "DR_YEAR": 2024, "DR_MONTH": 0, "DR_SEQ": 12}], "DR")
    db.add("DOCINFO", [
        {"DI_KEY": 101, "DI_DT": 1001, "DI_REF": "IV256703/006", "DI_DATE": "2024-03-21",
         "DI_AMOUNT": D("1284.00"), "DI_ACTIVE": 0},
        {"DI_KEY": 102, "DI_DT": 1003, "DI_REF": "RC2567/00012", "DI_DATE": "2024-03-22",
         "DI_AMOUNT": D("535.00"), "DI_ACTIVE": 0}], "DI")
    db.add("ZUVELDELETELOG", [{"DEL_KEY": 1, "DEL_TABLENAME": "MISCLOOKUP", "DEL_FIELDNAME": "LOOKUP_TYPE",
                               "DEL_FIELDDATA": 9}], "DEL")
    db.add("ZUVELCURRENTUSER", [], "ZCU")
    db.finish("{6B1F2C3A-0D4E-4F51-9A62-7C83D94EA5B1}", "{0F1E2D3C-4B5A-4968-8776-A5B4C3D2E1F0}")
    return db


def branch():
    db = Database("branch", "branch.sql", "Branch: its own address book, filled from the head office")
    old = dict(ADDRESSES[1])
    old["ADDB_PHONE"] = "02-234-0000"  # an older copy; the picker brings the head office's row
    office_tables(db, "สาขาที่ 00001", [ADDRESSES[0], old])
    doc_types(db)
    db.add("DOCRUN", [{"DR_KEY": 101, "DR_DT": 1001, "DR_YEAR": 2024, "DR_MONTH": 4, "DR_SEQ": 2}], "DR")
    db.finish("{9C2D7E10-5A3B-4C8D-B1E2-3F4A5B6C7D8E}", "{1A2B3C4D-5E6F-4A7B-8C9D-0E1F2A3B4C5D}")
    return db


# ---------------------------------------------------------------- station masters

UNITS = [(101, "ชิ้น", 1), (102, "แพ็ค", 6), (103, "ขวด", 1), (104, "กิโลกรัม", 1), (105, "แก้ว", 1),
         (106, "ถุง", 1), (107, "จาน", 1), (108, "ผืน", 1), (109, "เครื่อง", 1), (110, "ลัง", 12)]

# key, code, Thai name, English name, VAT type (1 taxable, 3 exempt)
SKUS = [
    (101, "SK0001", "น้ำดื่มช้างน้อย 600 มล.", "Chang Noi Drinking Water 600 ml", 1),
    (102, "SK0002", "นมสดพาสเจอร์ไรส์ รสจืด 830 มล.", "Pasteurized Fresh Milk Plain 830 ml", 1),
    (103, "SK0003", "บะหมี่กึ่งสำเร็จรูป รสต้มยำกุ้ง", "Instant Noodles Tom Yum Kung", 1),
    (104, "SK0004", "ไข่ไก่สด เบอร์ 2 (10 ฟอง)", "Fresh Eggs Size 2 (10 pcs)", 3),
    (105, "SK0005", "ผักกาดขาว", "Chinese Cabbage", 3),
    (106, "SK0006", "กาแฟเย็น", "Iced Coffee", 1),
    (107, "SK0007", "ขนมปังโฮลวีท", "Whole Wheat Bread", 1),
    (108, "SK0008", "สบู่เหลว 500 มล.", "Liquid Soap 500 ml", 1),
    (109, "SK0009", "กาต้มน้ำไฟฟ้า 1.7 ลิตร", "Electric Kettle 1.7 L", 1),
    (110, "SK0010", "น้ำมันพืช 1 ลิตร", "Vegetable Oil 1 L", 1),
    (111, "SK0011", "ผงซักฟอก 900 ก.", "Detergent Powder 900 g", 1),
    (112, "SK0012", "ชาเขียวพร้อมดื่ม 500 มล.", "Ready-to-drink Green Tea 500 ml", 1),
    (113, "SK0013", "ข้าวผัดกุ้ง", "Shrimp Fried Rice", 1),
    (114, "SK0014", "ต้มยำกุ้งน้ำข้น", "Creamy Tom Yum Kung", 1),
    (115, "SK0015", "ผ้าพันคอไหมไทย", "Thai Silk Scarf", 1),
    (116, "SK0016", "ข้าวหอมมะลิ 5 กก.", "Jasmine Rice 5 kg", 3),
]
SKU_VAT = {k: v for k, _, _, _, v in SKUS}

# key, barcode, alias, weight, volume, sku, unit
GOODS = [
    (1, "8851234000017", "", "0.62", "0.6", 101, 103),
    (2, "8851234000024", "น้ำดื่มช้างน้อย แพ็ค 6", "3.72", "3.6", 101, 102),
    (3, "8851234000031", "", "0.86", "0.83", 102, 103),
    (4, "8851234000048", "มาม่าต้มยำกุ้ง", "0.06", "0", 103, 106),
    (5, "8851234000055", "", "0.65", "0", 104, 106),
    (6, "2000000000053", "", "1", "0", 105, 104),
    (7, "2000000000060", "", "0.4", "0.4", 106, 105),
    (8, "8851234000086", "", "0.45", "0", 107, 106),
    (9, "8851234000093", "", "0.52", "0.5", 108, 103),
    (10, "8851234000109", "", "1.2", "1.7", 109, 109),
    (11, "8851234000116", "", "0.95", "1", 110, 103),
    (12, "8851234000123", "", "0.9", "0", 111, 106),
    (13, "8851234000130", "", "0.53", "0.5", 112, 103),
    (14, "2000000000145", "", "0.35", "0", 113, 107),
    (15, "2000000000152", "", "0.5", "0", 114, 107),
    (16, "8851234000161", "", "0.1", "0", 115, 108),
    (17, "8851234000178", "", "5", "0", 116, 106),
    (18, "8851234000185", "น้ำดื่มช้างน้อย ลัง 12", "7.44", "7.2", 101, 110),
]
GOODS_BY_KEY = {g[0]: g for g in GOODS}

PAYMENT_TYPES = [  # key, code, name, category (1 cash, 2 change, 3 card, 4 cheque, 5 debtor, 6 voucher, 7 transfer)
    (1, "CASH", "เงินสด", 1), (2, "CHANGE", "เงินทอน", 2), (11, "VISA", "บัตรเครดิต VISA", 3),
    (12, "MASTER", "บัตรเครดิต MasterCard", 3), (19, "CHEQUE", "เช็ค", 4), (20, "AR", "ลูกหนี้การค้า", 5),
    (22, "ARCARD", "บัตรลูกหนี้", 5), (23, "ARINST", "บัตรลูกหนี้ผ่อนชำระ", 5), (30, "VOUCHER", "บัตรกำนัล", 6),
    (31, "PROMPTPAY", "พร้อมเพย์", 7)]

TAG_NORMAL, TAG_MEMBER, TAG_PROMO = 101, 102, 103


def station_masters(db, pos_key, station, pos_id, periods):
    db.add("POSCONFIG1", [{"POS1_KEY": pos_key, "POS1_STATION": station, "POS1_POS_ID": pos_id,
                           "POS1_NAME": "เครื่องขาย %s" % station}], "POS1")
    db.add("POSCONTROL", [{"POSC_KEY": i + 1, "POSC_POS": pos_key, "POSC_FM_DATE": f, "POSC_TO_DATE": t,
                           "POSC_TABLE": s} for i, (s, f, t) in enumerate(periods)], "POSC")
    db.add("PRICETAG", [{"TAG_KEY": TAG_NORMAL, "TAG_CODE": "01", "TAG_NAME": "ราคาปกติ"},
                        {"TAG_KEY": TAG_MEMBER, "TAG_CODE": "02", "TAG_NAME": "ราคาสมาชิก"},
                        {"TAG_KEY": TAG_PROMO, "TAG_CODE": "03", "TAG_NAME": "ราคาโปรโมชั่น"}], "TAG")
    db.add("UOFQTY", [{"UTQ_KEY": k, "UTQ_NAME": n, "UTQ_QTY": D(q)} for k, n, q in UNITS], "UTQ")
    db.add("SKUMASTER", [{"SKU_KEY": k, "SKU_CODE": c, "SKU_NAME": n, "SKU_E_NAME": e, "SKU_VAT_TY": v}
                         for k, c, n, e, v in SKUS], "SKU")
    db.add("GOODSMASTER", [{"GOODS_KEY": k, "GOODS_CODE": c, "GOODS_ALIAS": a, "GOODS_WEIGHT": D(w),
                            "GOODS_VOLUME": D(v), "GOODS_SKU": s, "GOODS_UTQ": u} for k, c, a, w, v, s, u in GOODS],
           "GOODS")
    db.add("VATRATE", [
        {"VAR_KEY": 1, "VAR_RATE": D(7), "VAR_ST_DATE": "1992-01-01", "VAR_EN_DATE": "1997-08-15"},
        {"VAR_KEY": 2, "VAR_RATE": D(10), "VAR_ST_DATE": "1997-08-16", "VAR_EN_DATE": "1999-03-31"},
        {"VAR_KEY": 3, "VAR_RATE": D(7), "VAR_ST_DATE": "1999-04-01", "VAR_EN_DATE": "2099-12-31"}], "VAR")
    db.add("PAYMENTTYPE", [{"PMT_KEY": k, "PMT_CODE": c, "PMT_NAME": n, "PMT_CAT": cat}
                           for k, c, n, cat in PAYMENT_TYPES], "PMT")
    db.add("MBTYPE", [{"MT_KEY": 101, "MT_CODE": "GOLD", "MT_NAME": "สมาชิกทอง"},
                      {"MT_KEY": 102, "MT_CODE": "SILVER", "MT_NAME": "สมาชิกเงิน"}], "MT")
    db.add("MEMBER", [
        {"MB_KEY": 1, "MB_CODE": "M000123", "MB_CARD": "6001000123", "MB_INTL": "คุณ", "MB_NAME": "มาลี",
         "MB_SURNME": "ศรีสุข", "MB_MT": 101, "MB_EXPIRE": "2025-12-31", "MB_BIRTH": "1985-07-14",
         "MB_SH_POINT": D(1250), "MB_SH_DATE": "2024-03-10"},
        {"MB_KEY": 2, "MB_CODE": "M000456", "MB_CARD": "6001000456", "MB_INTL": "นาย", "MB_NAME": "ประเสริฐ",
         "MB_SURNME": "มั่นคง", "MB_MT": 102, "MB_EXPIRE": "2024-12-31", "MB_BIRTH": "1979-11-02",
         "MB_SH_POINT": D(380), "MB_SH_DATE": "2024-04-28"}], "MB")
    db.add("SALESMAN", [{"SLMN_KEY": 101, "SLMN_CODE": "S01", "SLMN_NAME": "วิชัย ขยันขาย"},
                        {"SLMN_KEY": 102, "SLMN_CODE": "S02", "SLMN_NAME": "ปราณี ยิ้มแย้ม"}], "SLMN")
    db.add("ARCAMPAIGN", [
        {"ARCPGN_KEY": 101, "ARCPGN_CODE": "CP2404", "ARCPGN_NAME": "โปรโมชั่นสงกรานต์ ลด 10%",
         "ARCPGN_FM_DATE": "2024-04-01", "ARCPGN_TO_DATE": "2024-04-30"},
        {"ARCPGN_KEY": 102, "ARCPGN_CODE": "CP2405", "ARCPGN_NAME": "ซื้อครบ 2 ชิ้น ลด 20 บาท",
         "ARCPGN_FM_DATE": "2024-05-01", "ARCPGN_TO_DATE": "2024-05-31"}], "ARCPGN")
    db.add("ADDRBOOK", [a for a in ADDRESSES if a["ADDB_KEY"] in (0, 101, 102, 104)], "ADDB")
    db.add("BUSINESSTYPE", [{"BT_KEY": k, "BT_CODE": c, "BT_NAME": n} for k, c, n in BUSINESS_TYPES], "BT")
    db.add("CONTACTSTATUS", [{"STA_KEY": k, "STA_CODE": c, "STA_NAME": n} for k, c, n in CONTACT_STATES], "STA")


# ---------------------------------------------------------------- sales

# Promotion kinds written into PSD_SKIPPRO/PSD_CREATOR, and the header column of their discount.
KIND_FIELD = {160: "PSH_D_QTYUPRC", 161: "PSH_D_QTYUPRC", 162: "PSH_D_QTYUDSC", 163: "PSH_D_QTYUFREE",
              164: "PSH_D_QTYUPRC", 165: "PSH_D_QTYUDSC", 166: "PSH_D_QTYUFREE", 167: "PSH_D_QTYUPRC",
              168: "PSH_D_QTYUPRC", 171: "PSH_D_VFREE"}
CAMPAIGN_KIND = 171
CANCELLED = 9


class Line:
    def __init__(self, goods, qty, price, tag=TAG_NORMAL, status=0, dsc_keyin="", dsc_pcnt=None, dsc_baht=0,
                 cpn_baht=0, u_cat=0, serial="", keyed_price="", campaign=""):
        self.goods, self.qty, self.price = goods, D(qty), D(price)
        self.tag, self.status, self.serial, self.keyed_price, self.campaign = tag, status, serial, keyed_price, campaign
        self.creator = self.skippro = 0
        self.g_amt = r2(self.qty * self.price)
        self.dsc_keyin, self.u_cat = dsc_keyin, u_cat
        self.dsc_pcntv = r2(self.g_amt * D(dsc_pcnt) / 100) if dsc_pcnt is not None else D(0)
        self.dsc_bahtv, self.cpn_pcntv, self.cpn_bahtv = D(dsc_baht), D(0), D(cpn_baht)
        self.n_amt = self.n_vat = D(0)

    def net0(self):
        return self.g_amt - self.dsc_pcntv - self.dsc_bahtv - self.cpn_pcntv - self.cpn_bahtv

    def exempt(self):
        return SKU_VAT[GOODS_BY_KEY[self.goods][5]] == 3

    def set_net(self, amount):
        self.n_amt = amount
        self.n_vat = D(0) if self.exempt() else r2(amount * VAT / (100 + VAT))


def promote(line, kind, new_price=None, extra_baht=None, campaign=""):
    """Supersedes a till line by a promotion: the line gets PSD_SKIPPRO = kind and a new line with
    PSD_CREATOR = kind carries the price or the discount after the promotion."""
    line.skippro = kind
    line.campaign = campaign or line.campaign
    new = Line(line.goods, line.qty, new_price if new_price is not None else line.price, tag=TAG_PROMO,
               status=line.status, campaign=line.campaign)
    if extra_baht is not None:
        new.dsc_bahtv, new.u_cat, new.dsc_keyin = D(extra_baht), 3, str(extra_baht)
    new.creator = kind
    return [line, new]


def promote_split(line, kind, parts):
    """Supersedes a till line by several promotion lines at different prices, (quantity, price)
    each, together as many units as the till line."""
    line.skippro = kind
    out = [line]
    for qty, price in parts:
        new = Line(line.goods, qty, price, tag=TAG_PROMO, status=line.status, campaign=line.campaign)
        new.creator = kind
        out.append(new)
    assert sum(x.qty for x in out[1:]) == line.qty
    return out


def promote_together(lines, kind, new_price):
    """Supersedes till lines of one goods, whatever their counted status, by one promotion line
    for all their units."""
    for line in lines:
        line.skippro = kind
    new = Line(lines[0].goods, sum(x.qty for x in lines), new_price, tag=TAG_PROMO)
    new.creator = kind
    return lines + [new]


class Sale:
    def __init__(self, no, date, time, lines, payments, cashier="สมศรี ใจดี", sale_type=1, **kw):
        self.no, self.date, self.time, self.type, self.cashier = no, date, time, sale_type, cashier
        self.lines = [x for item in lines for x in (item if isinstance(item, list) else [item])]
        self.payments = payments
        self.kw = kw
        self.cancelled = kw.get("cancelled", False)
        if self.cancelled:
            for line in self.lines:
                line.status = CANCELLED

    def counted(self, line):
        return line.status in ((0, 6) if not self.cancelled else (CANCELLED,))

    def compute(self):
        kw = self.kw
        h = {}
        originals = [l for l in self.lines if self.counted(l) and l.creator == 0]
        in_force = [l for l in self.lines if self.counted(l) and l.skippro == 0]
        h["PSH_B4_MKT"] = sum((l.net0() for l in originals), D(0))
        h["PSH_B4_TDSC"] = sum((l.net0() for l in in_force), D(0))
        for f in set(KIND_FIELD.values()) | {"PSH_D_REPACK", "PSH_D_QFREE", "PSH_D_QXCHG", "PSH_D_VXCHG"}:
            h[f] = D(0)
        for kind, field in KIND_FIELD.items():
            before = sum((l.net0() for l in originals if l.skippro == kind), D(0))
            after = sum((l.net0() for l in in_force if l.creator == kind), D(0))
            h[field] += before - after
        mkt = sum((h[f] for f in h if f.startswith("PSH_D_")), D(0))
        assert h["PSH_B4_MKT"] - mkt == h["PSH_B4_TDSC"], self.no
        base = h["PSH_B4_TDSC"]
        h["PSH_DSC_KEYIN"] = kw.get("bill_keyin", "")
        h["PSH_DSC_PCNTV"] = r2(base * D(kw.get("bill_pcnt", 0)) / 100)
        h["PSH_DSC_BAHTV"] = D(kw.get("bill_baht", 0))
        h["PSH_CPN_PCNTV"] = r2(base * D(kw.get("coupon_pcnt", 0)) / 100)
        h["PSH_CPN_BAHTV"] = D(kw.get("coupon_baht", 0))
        h["PSH_B4_MEMBER"] = base - h["PSH_DSC_PCNTV"] - h["PSH_DSC_BAHTV"] - h["PSH_CPN_PCNTV"] - h["PSH_CPN_BAHTV"]
        h["PSH_DSC_MBK"] = kw.get("member_keyin", "")
        h["PSH_DSC_MBV"] = r2(h["PSH_B4_MEMBER"] * D(kw.get("member_pcnt", 0)) / 100)
        h["PSH_B4_SERVICE"] = h["PSH_B4_MEMBER"] - h["PSH_DSC_MBV"]
        h["PSH_SERV_CHG"] = r2(h["PSH_B4_SERVICE"] * D(kw.get("service_pcnt", 0)) / 100)
        h["PSH_SERV_VAT"] = r2(h["PSH_SERV_CHG"] * VAT / 100)
        h["PSH_B4_PAYMENT"] = h["PSH_B4_SERVICE"] + h["PSH_SERV_CHG"] + h["PSH_SERV_VAT"]
        h["PSH_CHG_RND"] = D(0)
        h["PSH_PMT_RND"] = r2(h["PSH_B4_PAYMENT"] * D(kw.get("fee_pcnt", 0)) / 100)
        h["PSH_B4_CHARGE"] = h["PSH_B4_PAYMENT"] + h["PSH_CHG_RND"] + h["PSH_PMT_RND"]
        charge = h["PSH_B4_CHARGE"]
        if kw.get("rounding"):  # down to the quarter baht
            charge = (charge * 4).to_integral_value(rounding=ROUND_FLOOR) / 4
            charge = charge.quantize(CENT)
        h["PSH_CHARGE"] = charge
        # Bill and member discounts spread over the lines in force; the last line takes the rest.
        total, left = h["PSH_B4_TDSC"], h["PSH_B4_SERVICE"]
        for i, l in enumerate(in_force):
            share = left if i == len(in_force) - 1 else r2(l.net0() * h["PSH_B4_SERVICE"] / total)
            l.set_net(share)
            left -= share
        for l in self.lines:
            if l not in in_force:
                l.set_net(l.net0())
        h["PSH_N_NV"] = sum((l.n_amt for l in in_force if l.exempt()), D(0))
        self.header = h
        return h

    def payment_rows(self):
        charge = self.header["PSH_CHARGE"]
        rows, paid = [], D(0)
        for p in self.payments:
            p = dict(p)
            kind = p.pop("kind")
            if "tendered" in p:  # cash: what was handed over, then the change
                tendered = D(p.pop("tendered"))
                rows.append(dict(p, PSP_PMT=kind, PSP_BAHT=tendered))
                change = charge - paid - tendered
                if change:
                    rows.append({"PSP_PMT": 2, "PSP_BAHT": change})
                paid = charge
            else:
                amount = D(p.pop("amount")) if "amount" in p else charge - paid
                rows.append(dict(p, PSP_PMT=kind, PSP_BAHT=amount))
                paid += amount
        assert paid == charge, self.no
        return rows


def sale_rows(sales, pos_key, first_keys):
    hk, dk, pk, lk = first_keys
    h_rows, d_rows, p_rows, l_rows = [], [], [], []
    for s in sales:
        h = s.compute()
        kw = s.kw
        row = {"PSH_KEY": hk, "PSH_NO": s.no, "PSH_TYPE": s.type, "PSH_POS": pos_key, "PSH_DATE": s.date,
               "PSH_STOP": s.time, "PSH_CASHIER": s.cashier, "PSH_MBCODE": kw.get("member", ""),
               "PSH_MBCARD": kw.get("member_card", ""), "PSH_SLMNCODE": kw.get("salesman", ""),
               "PSH_PASSPORT": kw.get("passport", ""), "PSH_FLIGHT": kw.get("flight", ""),
               "PSH_BOARDING": kw.get("boarding", ""), "PSH_TAX_INV": kw.get("tax_inv", ""),
               "PSH_CNT_INV": kw.get("cnt_inv", 0), "PSH_ADDB": kw.get("addb", 0)}
        row.update(h)
        h_rows.append(row)
        for l in s.lines:
            g = GOODS_BY_KEY[l.goods]
            d_rows.append({
                "PSD_KEY": dk, "PSD_PSH": hk, "PSD_STATUS": l.status, "PSD_CREATOR": l.creator,
                "PSD_SKIPPRO": l.skippro, "PSD_TAG": l.tag, "PSD_GOODS": l.goods, "PSD_KEYIN": g[1],
                "PSD_SERIAL": l.serial, "PSD_U_CAT": l.u_cat, "PSD_U_PRC": l.price, "PSD_U_PRCK": l.keyed_price,
                "PSD_QTY": l.qty, "PSD_G_AMT": l.g_amt, "PSD_DSC_KEYIN": l.dsc_keyin,
                "PSD_DSC_PCNTV": l.dsc_pcntv, "PSD_DSC_BAHTV": l.dsc_bahtv, "PSD_CPN_PCNTV": l.cpn_pcntv,
                "PSD_CPN_BAHTV": l.cpn_bahtv, "PSD_N_SELL": l.n_amt - l.n_vat, "PSD_N_VAT": l.n_vat,
                "PSD_N_AMT": l.n_amt, "PSD_ARCPGNCODE": l.campaign})
            dk += 1
        for p in s.payment_rows():
            p_rows.append(dict(p, PSP_KEY=pk, PSP_PSH=hk, PSP_STATUS=CANCELLED if s.cancelled else 0))
            pk += 1
        for station, func, col1, col2 in kw.get("texts", []):
            l_rows.append({"PSL_KEY": lk, "PSL_PSH": hk, "PSL_STATION": station, "PSL_FUNC": func,
                           "PSL_COL_1": col1, "PSL_COL_2": col2})
            lk += 1
        hk += 1
    return h_rows, d_rows, p_rows, l_rows, (hk, dk, pk, lk)


def add_period(db, suffix, sales, pos_key, keys):
    h, d, p, l, keys = sale_rows(sales, pos_key, keys)
    db.add("H" + suffix, h, "PSH")
    db.add("D" + suffix, d, "PSD")
    db.add("P" + suffix, p, "PSP")
    db.add("L" + suffix, l, "PSL")
    return keys


Q = '"'  # the mark that tells a till text line to go onto the invoice
VISA = {"PSP_CARD_NO": "4512XXXXXXXX3456", "PSP_EXPIRE": "08/27", "PSP_APPROV": "604512"}
MASTER = {"PSP_CARD_NO": "5411XXXXXXXX7788", "PSP_EXPIRE": "11/26", "PSP_APPROV": "A39921"}


def pos_0001():
    db = Database("pos-0001", "pos-0001.sql", "POS station 0001: March and April 2024", ["2403", "2404"])
    station_masters(db, 101, "0001", "E0105556123450001",
                    [("2403", "2024-03-01", "2024-03-31"), ("2404", "2024-04-01", "2024-04-30")])
    march = [
        Sale("000100000001", "2024-03-04", "09:12:40",
             [Line(1, 2, "7.00"), Line(3, 1, "49.50"), Line(4, 5, "6.00")],
             [{"kind": 1, "tendered": "100"}]),
        Sale("000100000002", "2024-03-05", "10:31:05",
             [promote(Line(2, 3, "55.00"), 164, new_price="50.00"),
              promote(Line(12, 2, "89.00"), 165, extra_baht="10.00"),
              promote(Line(4, 8, "6.00"), 166, new_price="4.50"),
              Line(13, 1, "20.00")],
             [{"kind": 11, **VISA}]),
        Sale("000100000003", "2024-03-08", "18:45:10",
             [promote(Line(8, 2, "35.00"), 160, new_price="25.00"),
              promote(Line(11, 12, "52.00"), 167, new_price="48.00"),
              Line(3, 2, "49.50")],
             [{"kind": 1, "amount": "300.00"}, {"kind": 31, "PSP_APPROV": "PP240308184512"}]),
        Sale("000100000004", "2024-03-12", "11:02:33",
             [Line(9, 3, "79.00", dsc_keyin="10%", dsc_pcnt=10, u_cat=1),
              Line(10, 1, "890.00", cpn_baht="50.00", u_cat=2, serial="KT17-240312-0007"),
              Line(12, 1, "89.00")],
             [{"kind": 19, "PSP_CHEQUE_NO": "0012345", "PSP_CHEQUE_DD": "2024-03-25",
               "PSP_CHEQUE_OWNER": "บริษัท ไทยพาณิชย์การค้า จำกัด", "PSP_CHEQUE_INFO": "ธนาคารกรุงเทพ สาขาสีลม"}],
             bill_keyin="5%", bill_pcnt=5, coupon_baht="20.00", rounding=True),
        Sale("000100000005", "2024-03-15", "16:20:00",
             [Line(3, 2, "46.00", tag=TAG_MEMBER), Line(5, 1, "52.00"), Line(7, 2, "35.00"),
              Line(13, 3, "18.00", tag=TAG_MEMBER)],
             [{"kind": 1, "tendered": "300"}],
             member="M000123", member_card="6001000123", member_keyin="3%", member_pcnt=3, salesman="S01",
             rounding=True,
             texts=[(2, 1, "+สะสมแต้มครบ 1,500 แต้ม รับส่วนลด 100 บาท", Q),
                    (2, 1, "+ขอบคุณที่ใช้บริการ", Q), (2, 1, "ไม่พิมพ์: ไม่มีเครื่องหมายบวก", Q),
                    (1, 1, "+ข้อความหน้าจอลูกค้า", Q), (2, 2, "+ข้อความสำหรับลิ้นชัก", Q),
                    (2, 1, "+ไม่มีเครื่องหมายคำพูด", "")]),
        Sale("000100000006", "2024-03-18", "12:00:41",
             [Line(11, 2, "52.00"), Line(1, 6, "7.00")],
             [{"kind": 1, "tendered": "200"}], cancelled=True),
        Sale("000100000007", "2024-03-20", "14:15:22",
             [Line(18, 10, "75.00"), Line(11, 6, "52.00")],
             [{"kind": 20, "PSP_AR_CODE": "AR0101"}],
             tax_inv="IV256703/005", cnt_inv=1, addb=101),
        Sale("000100000008", "2024-03-29", "15:40:09",
             [Line(17, 4, "185.00"), Line(11, 4, "52.00")],
             [{"kind": 22, "PSP_AR_CODE": "AR0102", "PSP_CARD_NO": "7001000000000102", "PSP_EXPIRE": "12/25",
               "PSP_APPROV": "CR0329"}],
             sale_type=2, addb=102),
    ]
    april = [
        Sale("000100000009", "2024-04-11", "10:05:55",
             [promote(Line(13, 2, "20.00", campaign="CP2404"), CAMPAIGN_KIND, new_price="18.00"),
              promote(Line(9, 1, "79.00", campaign="CP2404"), CAMPAIGN_KIND, new_price="71.10"),
              promote(Line(4, 4, "6.00"), 166, new_price="4.50"),
              Line(5, 2, "52.00"), Line(6, "1.35", "28.00")],
             [{"kind": 12, **MASTER}]),
        Sale("000100000010", "2024-04-12", "12:48:30",
             [Line(14, 2, "80.00"), Line(15, 1, "150.00"), Line(7, 3, "45.00"),
              Line(15, 1, "150.00", status=1), Line(1, 2, "10.00", status=6),
              Line(8, 1, "25.50", keyed_price="25.50")],
             [{"kind": 1, "amount": "300.00"}, {"kind": 11, **VISA}],
             service_pcnt=10, rounding=True,
             texts=[(2, 1, "+โต๊ะ 5 จำนวน 3 ท่าน", Q)]),
        Sale("000100000011", "2024-04-13", "19:30:12",
             [Line(16, 2, "650.00"), Line(10, 1, "890.00", serial="KT17-240413-0021")],
             [{"kind": 30, "amount": "500.00", "PSP_APPROV": "GV-000981"}, {"kind": 12, **MASTER}],
             fee_pcnt=2, passport="AA1234567", flight="TG 628", boarding="TG628-23A"),
        Sale("000100000012", "2024-04-13", "20:01:00",
             [Line(1, 1, "7.00")], [{"kind": 1, "tendered": "10"}], sale_type=9, cashier="ฝึกหัด"),
        Sale("000100000013", "2024-04-14", "09:40:18",
             [promote_split(Line(1, 12, "7.00"), 164, [(10, "5.00"), (2, "7.00")]),
              Line(3, 1, "49.50")],
             [{"kind": 1, "tendered": "200"}]),
        Sale("000100000014", "2024-04-15", "17:22:51",
             [promote_together([Line(4, 4, "6.00"), Line(4, 4, "6.00", status=6)], 166, "4.50"),
              Line(13, 1, "20.00")],
             [{"kind": 1, "tendered": "100"}]),
    ]
    keys = add_period(db, "2403", march, 101, (1, 1, 1, 1))
    add_period(db, "2404", april, 101, keys)
    db.finish("{3E4F5A6B-7C8D-4E9F-A0B1-C2D3E4F5A6B7}", "{4F5A6B7C-8D9E-4F0A-B1C2-D3E4F5A6B7C8}")
    return db


def pos_0002():
    db = Database("pos-0002", "pos-0002.sql", "POS station 0002: April and May 2024", ["2404", "2405"])
    station_masters(db, 102, "0002", "E0105556123450002",
                    [("2404", "2024-04-01", "2024-04-30"), ("2405", "2024-05-01", "2024-05-31")])
    april = [
        Sale("000200000001", "2024-04-30", "21:55:48",
             [Line(17, 1, "185.00"), Line(3, 1, "49.50"), Line(8, 1, "35.00")],
             [{"kind": 1, "tendered": "500"}], cashier="บุญมี รักงาน"),
    ]
    may = [
        Sale("000200000002", "2024-05-02", "08:35:17",
             [promote(Line(1, 12, "7.00"), 161, new_price="6.00"),
              promote(Line(12, 2, "89.00"), 162, extra_baht="15.00"),
              promote(Line(4, 6, "6.00"), 163, new_price="5.00"),
              promote(Line(11, 2, "52.00", campaign="CP2405"), CAMPAIGN_KIND, new_price="42.00")],
             [{"kind": 1, "amount": "100.00"}, {"kind": 23, "PSP_AR_CODE": "AR0456",
                                                 "PSP_CARD_NO": "7001000000000456", "PSP_EXPIRE": "06/26",
                                                 "PSP_APPROV": "IN0502"}],
             cashier="บุญมี รักงาน", member="M000456", member_card="6001000456", member_keyin="2%",
             member_pcnt=2, salesman="S02", rounding=True),
        Sale("000200000003", "2024-05-03", "13:10:02",
             [Line(10, 2, "890.00"), Line(16, 1, "650.00")],
             [{"kind": 19, "PSP_CHEQUE_NO": "8800123", "PSP_CHEQUE_DD": "2024-05-10",
               "PSP_CHEQUE_OWNER": "บริษัท ภูเก็ตทัวร์แอนด์ทราเวล จำกัด",
               "PSP_CHEQUE_INFO": "ธนาคารกสิกรไทย สาขาภูเก็ต"}],
             cashier="บุญมี รักงาน", bill_keyin="50", bill_baht="50.00", coupon_pcnt=5,
             tax_inv="000200000003", cnt_inv=2, addb=104),
    ]
    keys = add_period(db, "2404", april, 102, (1, 1, 1, 1))
    add_period(db, "2405", may, 102, keys)
    db.finish("{5A6B7C8D-9E0F-4A1B-82C3-D4E5F6A7B8C9}", "{6B7C8D9E-0F1A-4B2C-93D4-E5F6A7B8C9D0}")
    return db


def databases():
    return [head_office(), pos_0001(), pos_0002(), branch()]

[Control]
DsplBahtFmt=%12.2n
MaxRow=20
MaxCol=80
FirstDetail=15
FirstFooter=44
DetailPerPage=28
Feature=Epson LX-300
Thai=TIS
ThaiBaht=PSH_CHARGE
GroupName=PSH_NO
ReportFormat=1
Driver=0
FontName=Loma
FontSize=10

[TotalField]
SUBTOTAL=@PSD_SHOW_UNET

[PageHeader]
1,1,@CMPNY_TCOMPANYNAME,52
1,56,'ใบกำกับภาษี/ใบเสร็จรับเงิน
2,1,@CMPNY_TADDRESS_1,52
2,56,'TAX INVOICE / RECEIPT
3,1,@CMPNY_TADDRESS_2,52
3,56,'หน้า
3,64,?PAGE
4,1,@CMPNY_TADDRESS_3,52
5,1,'เลขประจำตัวผู้เสียภาษีอากร
5,29,@CMPNY_TAXID,13
5,44,@CMPNY_BRANCH,30
7,1,'ชื่อผู้ซื้อ
7,14,@ADDB_COMPANY,40
7,56,'เลขที่
7,66,@PSH_TAX_INV,15
8,1,'ที่อยู่
8,14,@ADDB_ADDB_1,40
8,56,'วันที่
8,66,@PSH_DATE
9,14,@ADDB_ADDB_2,40
9,56,'อ้างอิง
9,66,@PSH_NO
10,14,@ADDB_ADDB_3,40
10,56,'แคชเชียร์
10,67,@PSH_CASHIER,14
11,14,@ADDB_PROVINCE,30
11,45,@ADDB_POST,5
12,1,'เลขประจำตัวผู้เสียภาษีอากร
12,29,@ADDB_TAX_ID,13
12,44,@ADDB_BRANCH,30
13,1,'ลำดับ
13,8,'รายการ
13,43,'จำนวน
13,50,'หน่วย
13,59,'ราคา/หน่วย
13,72,'จำนวนเงิน

[Detail]
1,1,@SEQ,3,R
1,6,@PSD_SHOW_SKUNAME,32
1,38,@PSD_QTY,10,R
1,50,@UTQ_NAME,8
1,58,@PSD_SHOW_UPRC,11,R
1,69,@PSD_SHOW_UNET,12,R

[ReportFooter]
1,36,'---------------------------------------------
2,36,'รวมเป็นเงิน
2,69,SUBTOTAL,12,R
3,36,'ส่วนลดท้ายบิล
3,56,@PSH_DSC_KEYIN,8
3,69,0-@PSH_DSC_PCNTV-@PSH_DSC_BAHTV,12,R,EQZERO
4,36,'คูปองส่วนลด
4,69,0-@PSH_CPN_PCNTV-@PSH_CPN_BAHTV,12,R,EQZERO
5,36,'ส่วนลดสมาชิก
5,56,@PSH_DSC_MBK,8
5,69,0-@PSH_DSC_MBV,12,R,EQZERO
6,36,'ค่าบริการ
6,69,@PSH_SERV_CHG+@PSH_SERV_VAT,12,R,EQZERO
7,36,'ค่าธรรมเนียมบัตร
7,69,@PSH_CHG_RND+@PSH_PMT_RND,12,R,EQZERO
8,36,'ปัดเศษ
8,69,@PSH_CHARGE-@PSH_B4_CHARGE,12,R,EQZERO

[LastPageFooter]
1,36,'มูลค่าสินค้าที่ต้องเสียภาษี
1,69,@PSH_VAT_GOODS,12,R
2,36,'มูลค่าสินค้าที่ได้รับยกเว้นภาษี
2,69,@PSH_N_NV,12,R,LEZERO
3,36,'ภาษีมูลค่าเพิ่ม
3,59,@PSH_VAT_RATE,6,R
3,65,'%
3,69,@PSH_VAT_APX,12,R
4,36,'จำนวนเงินรวมทั้งสิ้น
4,69,@PSH_CHARGE,12,R
5,1,?THAIBAHT,80
7,1,'ผู้รับสินค้า ____________________
7,41,'ผู้รับเงิน ____________________

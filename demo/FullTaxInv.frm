[Control]
DsplBahtFmt=%12.2n
MaxRow=20
MaxCol=80
FirstDetail=12
FirstFooter=31
DetailPerPage=14
Feature=Epson LX-300
Thai=TIS
GroupName=PSH_NO
ReportFormat=1
Driver=0
FontName=Loma
FontSize=10

[TotalField]
NETTOTAL=IF(@PSD_TYPE-6,0,@PSD_VALUES,0)
VATTOTAL=@PSD_NET_VAT
SELLTOTAL=@PSD_NET_SELL

[PageHeader]
1,1,@CMPNY_TCOMPANYNAME,50
1,56,'ใบกำกับภาษี/ใบเสร็จรับเงิน
2,1,@CMPNY_TADDRESS_1,50
2,56,'TAX INVOICE
3,1,@CMPNY_TADDRESS_2,30
3,32,@CMPNY_TADDRESS_3,22
3,56,'หน้า
3,64,?PAGE
4,1,'เลขประจำตัวผู้เสียภาษี
4,25,@CMPNY_TAXID,13
4,40,@CMPNY_BRANCH,15
5,1,'ชื่อลูกค้า
5,13,@ADDB_COMPANY,42
5,56,'เลขที่
5,64,@PSH_TAX_INV
6,1,'ที่อยู่
6,13,@ADDB_ADDB_1,42
6,56,'วันที่
6,64,@PSH_DATE
7,13,@ADDB_ADDB_2,42
7,56,'อ้างอิง
7,64,@PSH_NO
8,13,@ADDB_ADDB_3,28
8,42,@ADDB_PROVINCE,13
8,56,'แคชเชียร์
8,66,@PSH_CASHIER,15
9,1,'เลขประจำตัวผู้เสียภาษี
9,25,@ADDB_TAX_ID
9,42,'สาขา
9,48,@ADDB_BRANCH,8
10,1,'ลำดับ
10,8,'รายการ
10,48,'จำนวน
10,58,'ราคา/หน่วย
10,71,'จำนวนเงิน

[Detail]
1,1,@SEQ,4,R
1,8,@PSD_NAME,38
1,47,@PSD_QTY,9,R,,EQZERO
1,57,@PSD_U_PRC,11,R,,EQZERO
1,69,@PSD_VALUES,12,R,,EQZERO

[ReportFooter]
1,47,'----------------------------------

[LastPageFooter]
1,47,'มูลค่าสินค้า
1,69,SELLTOTAL,12,R
2,47,'ภาษีมูลค่าเพิ่ม
2,69,VATTOTAL,12,R
3,47,'รวมทั้งสิ้น
3,69,NETTOTAL,12,R
4,1,'ผู้รับเงิน ____________________
4,47,'ผู้รับสินค้า ____________________

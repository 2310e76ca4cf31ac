[Control]
DsplBahtFmt=%12.2n
MaxRow=5
MaxCol=80
FirstDetail=5
FirstFooter=62
DetailPerPage=56
Feature=Epson LX-300
Thai=TIS
GroupName=PSH_NO
ReportFormat=2
Driver=0
FontName=Loma
FontSize=9

[GroupField]
SALENET=IF(@PSD_TYPE-6,0,@PSD_VALUES,0)

[TotalField]
DAYNET=IF(@PSD_TYPE-6,0,@PSD_VALUES,0)

[PageHeader]
1,1,'รายงานการขายประจำวัน
1,40,?PRINTDATE
1,52,?PRINTTIME
1,68,'หน้า
1,75,?PAGE
2,1,?THAICOMPANYNAME,60
3,1,'ลำดับ
3,8,'รหัสสินค้า
3,24,'รายการ
3,59,'จำนวน
3,71,'จำนวนเงิน

[GroupHeader]
1,1,'บิลเลขที่
1,12,@PSH_NO
1,30,@PSH_DATE
1,44,'แคชเชียร์
1,55,@PSH_CASHIER,15

[Detail]
1,1,@SEQ,4,R
1,8,@PSD_KEYIN,15
1,24,@PSD_NAME,32
1,57,@PSD_QTY,10,R,,EQZERO
1,69,@PSD_VALUES,12,R,,EQZERO

[GroupFooter]
1,44,'ยอดสุทธิของบิล
1,69,SALENET,12,R

[ReportFooter]
1,44,'ยอดขายสุทธิทั้งวัน
1,69,DAYNET,12,R

[LastPageFooter]
1,1,'ผู้จัดทำรายงาน
1,20,?REPORTBY

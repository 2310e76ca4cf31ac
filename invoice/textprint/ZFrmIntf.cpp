#include "invoice/textprint/ZFrmIntf.h"

#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Folders.h"
#include "platform/core/SysUtils.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ini/IniFile.h"
#include "platform/sql/FieldType.h"
#include "share/ZDate.h"
#include "share/ZDbPost.h"
#include "share/ZMoney.h"
#include "share/ZShData.h"
#include "share/ZStrList.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

const char* const TZFrmIntf::SectionNames[6] = {"PageHeader",     "Detail",      "ReportFooter",
                                                "LastPageFooter", "GroupHeader", "GroupFooter"};

namespace {

const QString kControl = u"Control"_s;

void ErrorBox(const QString& text) {
    zv::MessageDlg(text, zv::mtError, zv::mbOK);
}

zv::Currency Round4(double v) {
    return zv::Currency::fromDouble(v);
}

} // namespace

TZFrmIntf::TZFrmIntf()
    : FParams(std::make_unique<zv::TClientDataSet>(u"ParamData"_s)), FForm(std::make_unique<TZPrintForm>()),
      FParser(std::make_unique<TZuvelFParser>()) {
    CreateParams();
    FForm->FormulaCheck = [this](const QString& formula) {
        FParser->SetFormula(formula);
        if (FParser->ErrorCode() == 0)
            return QString();
        return u"สูตรคำนวณผิดพลาด %1"_s.arg(FParser->ErrorMessage());
    };
    JobCount = 0;
    PrtParamPath = zv::Format(u"%sPrtParam.ini"_s, {ExePath});
    if (!QFileInfo::exists(zv::FindFileNoCase(PrtParamPath)))
        ErrorBox(zv::Format(u"ไม่พบแฟ้ม %s"_s, {PrtParamPath}));
}

TZFrmIntf::~TZFrmIntf() = default;

void TZFrmIntf::CreateParams() {
    zv::TClientDataSet& p = *FParams;
    TZuvelDbPost::AddFieldDef(p, u"PARAM_NAME"_s, zv::ftString, 30);
    TZuvelDbPost::AddFieldDef(p, u"PARAM_PROMPT"_s, zv::ftString, 60);
    TZuvelDbPost::AddFieldDef(p, u"PARAM_TYPE"_s, zv::ftString, 1);
    TZuvelDbPost::AddFieldDef(p, u"PARAM_KIND"_s, zv::ftInteger, 0);
    TZuvelDbPost::AddFieldDef(p, u"PARAM_VALUE"_s, zv::ftString, 80);
    TZuvelDbPost::AddFieldDef(p, u"PARAM_SHOW"_s, zv::ftBoolean, 0);
    TZuvelDbPost::AddFieldDef(p, u"PARAM_SAVE"_s, zv::ftBoolean, 0);
    p.CreateDataSet();
    p.SetIndexFieldNames(u"PARAM_NAME"_s);
    const zv::TDateTime now = zv::Now();
    const QString rows[][3] = {
        {u"THAICOMPANYNAME"_s, u"ชื่อบริษัทไทย"_s, u"บริษัท ตัวอย่าง จำกัด"_s},
        {u"THAIADDRESS1"_s, u"ที่อยู่.1"_s, u"ที่อยู่บรรทัดที่ 1"_s},
        {u"THAIADDRESS2"_s, u"ที่อยู่.2"_s, u"ที่อยู่บรรทัดที่ 2"_s},
        {u"THAIADDRESS3"_s, u"ที่อยู่.3"_s, u"ที่อยู่บรรทัดที่ 3"_s},
        {u"ENGLISHCOMPANYNAME"_s, u"Company Name"_s, u"Sample Company Limited"_s},
        {u"ENGLISHADDRESS1"_s, u"Address.1"_s, u"Address.1"_s},
        {u"ENGLISHADDRESS2"_s, u"Address.2"_s, u"Address.2"_s},
        {u"ENGLISHADDRESS3"_s, u"Address.3"_s, u"Address.3"_s},
        {u"REPORTBY"_s, u"Report By"_s, u"Admin"_s},
        {u"COMPANYTELNO"_s, u"Phone no."_s, u"0-0000-0000"_s},
        {u"COMPANYFAX"_s, u"Fax no."_s, u"0-0000-0000"_s},
        {u"COMPANYPOST"_s, u"PO.Box"_s, u"00000"_s},
        {u"COMPANYTAXID"_s, u"Company TaxID"_s, u"0000000000000"_s},
        {u"COMPANYREGNO"_s, u"Company RegNo"_s, u"0000000000000"_s},
        {u"BRANCHNO"_s, u"Branch No"_s, u"0000"_s},
        {u"PRINTDATE"_s, u"วันที่พิมพ์"_s, ZuvelDate->ShowDate(now, std::uint16_t(YearBase))},
        {u"PRINTTIME"_s, u"เวลาที่พิมพ์"_s, ZuvelDate->ShowTime(now)},
        {u"REPORTFILE"_s, u"ชื่อแฟ้มรายงาน"_s, u"Undefine"_s},
        {u"REPORTTITLE"_s, u"ชื่อรายงาน"_s, u"Undefine"_s},
        {u"QTYDIGIT"_s, u"จุดทศนิยมสินค้า"_s, QString::number(QtyDigit)},
        {u"UPRCDIGIT"_s, u"จุดทศนิยมต่อหน่วย"_s, QString::number(UPrcDigit)},
        {u"BAHTDIGIT"_s, u"จุดทศิยมมูลค่า"_s, QString::number(BahtDigit)},
    };
    for (const auto& r : rows)
        p.AppendRecord({r[0], r[1], u"C"_s, 0, r[2], false, false});
}

void TZFrmIntf::SetPrintDateTime() {
    const zv::TDateTime now = zv::Now();
    zv::TClientDataSet& p = *FParams;
    const std::pair<QString, QString> values[] = {
        {u"PRINTDATE"_s, ZuvelDate->ShowDate(now, std::uint16_t(YearBase))},
        {u"PRINTTIME"_s, ZuvelDate->ShowTime(now)},
    };
    for (const auto& [name, value] : values) {
        if (p.Locate(u"PARAM_NAME"_s, zv::TVariant(name))) {
            p.Edit();
            p.FieldByName(u"PARAM_VALUE"_s).SetAsString(value);
            p.Post();
        }
    }
}

void TZFrmIntf::Clear() {
    FForm->Clear();
}

bool TZFrmIntf::LoadForm(const QString& formPath) {
    FLoaded = false;
    FLoadError.clear();
    const QString path = zv::FindFileNoCase(formPath);
    const zv::TMemIniFile ini(path);
    TZPrintForm& form = *FForm;
    form.BahtFormat = ini.ReadString(kControl, u"DsplBahtFmt"_s, u"%12.2n"_s);
    form.MaxRow = ini.ReadInteger(kControl, u"MaxRow"_s, 30);
    form.SetMaxCol(ini.ReadInteger(kControl, u"MaxCol"_s, 180));
    FirstDetail = ini.ReadInteger(kControl, u"FirstDetail"_s, 17);
    FirstFooter = ini.ReadInteger(kControl, u"FirstFooter"_s, 30);
    DetailPerPage = ini.ReadInteger(kControl, u"DetailPerPage"_s, 10);
    Feature = ini.ReadString(kControl, u"Feature"_s, u"Epson TM-9xx"_s);
    ThaiBaht = ini.ReadString(kControl, u"ThaiBaht"_s, u"DI_AMOUNT"_s);
    ThaiCodePage = TThaiPosPrt::CodePageOf(ini.ReadString(kControl, u"Thai"_s, u"TIS"_s));
    GroupName = ini.ReadString(kControl, u"GroupName"_s, u"DI_REF"_s);
    if (GroupName.startsWith(u'@'))
        GroupName.remove(0, 1);
    ReportFormat = ini.ReadInteger(kControl, u"ReportFormat"_s, 1);
    Driver = ini.ReadInteger(kControl, u"Driver"_s, 0);
    Printer = ini.ReadString(kControl, u"Printer"_s, QString());
    form.LeftMargin = ini.ReadInteger(kControl, u"LeftMargin"_s, 10);
    form.RightMargin = ini.ReadInteger(kControl, u"RightMargin"_s, 3900);
    form.SetFontName(ini.ReadString(kControl, u"FontName"_s, u"Tahoma"_s));
    form.SetFontSize(ini.ReadInteger(kControl, u"FontSize"_s, 8));
    form.PageHeight = ini.ReadInteger(kControl, u"PageHeight"_s, 7010);
    form.LineSpacing = ini.ReadInteger(kControl, u"LineSpacing"_s, 12);

    auto refuse = [&](const QString& why) {
        FLoadError = why;
        form.Clear();
        for (int& r : RowCounts)
            r = -1;
        ErrorBox(why);
        return false;
    };
    // Refused before anything is numbered or printed: such a form would print nothing.
    if (ReportFormat != 1 && ReportFormat != 2)
        return refuse(u"ReportFormat = %1 ใช้ไม่ได้ (ต้องเป็น 1 หรือ 2) ในแฟ้ม %2"_s.arg(ReportFormat).arg(path));
    try {
        form.FormatBaht(zv::Currency());
    } catch (const zv::Exception& e) {
        return refuse(u"DsplBahtFmt = %1 ใช้ไม่ได้ในแฟ้ม %2: %3"_s.arg(form.BahtFormat, path, e.Message()));
    }
    // Sizes that would make a job of millions of rows.
    const std::pair<const char*, int> sizes[] = {{"MaxRow", form.MaxRow},
                                                 {"MaxCol", form.MaxCol},
                                                 {"FirstDetail", FirstDetail},
                                                 {"FirstFooter", FirstFooter},
                                                 {"DetailPerPage", DetailPerPage}};
    for (const auto& [key, value] : sizes) {
        if (value < 0 || value > MaxFormSize)
            return refuse(u"%1 = %2 ใช้ไม่ได้ (ต้องอยู่ระหว่าง 0 ถึง %3) ในแฟ้ม %4"_s.arg(QLatin1String(key))
                              .arg(value)
                              .arg(MaxFormSize)
                              .arg(path));
    }

    // Sums: their sources are formulas, checked like the items'.
    const std::pair<QString, std::uint8_t> sumSections[] = {{u"GroupField"_s, 0}, {u"TotalField"_s, 1}};
    for (const auto& [section, kind] : sumSections) {
        for (const QString& key : ini.ReadSection(section)) {
            const QString source = ini.ReadString(section, key, QString());
            if (const QString why = form.FormulaCheck(source.toUpper()); !why.isEmpty())
                return refuse(u"คำสั่งพิมพ์ผิดพลาด [%1]\n%2=%3\n%4"_s.arg(section, key, source, why));
            form.AddCalcItem(key, source.toUpper(), kind);
        }
    }
    if (ThaiBaht.contains(u'@')) {
        if (const QString why = form.FormulaCheck(ThaiBaht.toUpper()); !why.isEmpty())
            return refuse(u"คำสั่งพิมพ์ผิดพลาด [%1]\nThaiBaht=%2\n%3"_s.arg(kControl, ThaiBaht, why));
    }

    // The printer profile.
    const QString section = PrinterSection(Feature);
    const zv::TMemIniFile prtParam(PrtParamPath);
    if (!prtParam.SectionExists(section))
        ErrorBox(zv::Format(u"ไม่พบวิธีการพิมพ์ที่กำหนดใน Feature = %s ในแฟ้ม %s"_s, {section, path}));
    QString profileError;
    TPrinterProfile profile;
    if (!ReadPrinterProfile(PrtParamPath, section, profile, profileError))
        return refuse(u"คำสั่งเครื่องพิมพ์ไม่ถูกต้องในแฟ้ม %1\n%2"_s.arg(PrtParamPath, profileError));
    FProfile = profile;

    LoadSections(path);
    HeaderGap = FirstDetail - Rows(srPageHeader) - 1;
    if (HeaderGap < 0) {
        zv::MessageDlg(zv::Format(u"จำนวนบรรทัดของ [%s] คือ %d"_s, {u"PageHeader"_s, Rows(srPageHeader)}) +
                           u'\n' + zv::Format(u"แต่บรรทัดแรกของ DetailStart คือ %d"_s, {FirstDetail}) + u'\n' +
                           u"ดังนั้นส่วนหัวจะล้นเกินส่วนรายละเอียด"_s,
                       zv::mtWarning, zv::mbOK);
        HeaderGap = 0;
    }
    LoadParamFields(path);
    FLoaded = true;
    return true;
}

void TZFrmIntf::LoadSections(const QString& path) {
    static const SectionRow order[] = {srPageHeader,     srReportFooter, srDetail,
                                       srLastPageFooter, srGroupHeader,  srGroupFooter};
    for (const SectionRow s : order) {
        const QString name = QLatin1String(SectionNames[s]);
        QStringList lines;
        TZuvelStrList::ReadContentInSection(path, name, lines);
        for (const QString& line : std::as_const(lines)) {
            if (FForm->AddItemLine(name, line) < 0)
                ErrorBox(zv::Format(u"คำสั่งพิมพ์ผิดพลาด [%s]"_s, {name}) + u'\n' + line + u'\n' +
                         FForm->LastError);
        }
        RowCounts[s] = FForm->SectionRows(name);
    }
}

void TZFrmIntf::LoadParamFields(const QString& path) {
    QStringList lines;
    TZuvelStrList::ReadContentInSection(path, u"ParamField"_s, lines);
    zv::TClientDataSet& p = *FParams;
    for (const QString& line : std::as_const(lines)) {
        const qsizetype eq = line.indexOf(u'=');
        QString name = eq < 0 ? line : line.left(eq);
        const QString prompt = eq < 0 ? line : line.mid(eq + 1);
        if (name.startsWith(u'?'))
            name.remove(0, 1);
        name = name.toUpper();
        if (zv::Trim(name).isEmpty())
            continue;
        if (p.Locate(u"PARAM_NAME"_s, zv::TVariant(name)))
            continue;
        p.AppendRecord({name, prompt, u"C"_s, 4, QString(), true, false});
    }
}

void TZFrmIntf::FillSection(const QString& sectionName, zv::TClientDataSet& dataSet) {
    TZPrintForm& form = *FForm;
    const TPrintSection* s = form.FindSection(sectionName);
    if (!s)
        return;
    FParser->DataSet = &dataSet;
    for (int i = s->FirstItem; i <= s->LastItem; ++i) {
        const TPrintItem& item = form.Items.at(i);
        if (item.Kind == TPrintItem::ckField) {
            if (zv::TField* field = dataSet.FindField(item.Content.mid(1, 20))) {
                switch (field->DataType()) {
                case zv::ftInteger:
                    form.SetValueInt(i, field->AsInteger());
                    break;
                case zv::ftFloat:
                case zv::ftCurrency:
                case zv::ftFMTBcd:
                    form.SetValueCurr(i, field->AsCurrency());
                    break;
                case zv::ftDate:
                case zv::ftDateTime:
                    form.SetValue(i, field->IsNull() ? QString()
                                                     : ZuvelDate->ShowDate(field->AsDateTime(), 543));
                    break;
                default:
                    form.SetValue(i, field->AsString());
                    break;
                }
            }
        } else if (item.Kind == TPrintItem::ckFormula) {
            FParser->SetFormula(item.Formula);
            if (FParser->Calculate())
                form.SetValueCurr(i, Round4(FParser->Result));
            else
                form.SetValue(i, item.Formula);
        }
        if (form.HasCondExpr(i)) {
            FParser->SetFormula(item.ConditionExpr);
            if (FParser->Calculate())
                form.SetCondValueCurr(i, Round4(FParser->Result));
            else
                form.SetCondValue(i, item.ConditionExpr);
        }
    }
}

void TZFrmIntf::AddSums(zv::TClientDataSet& dataSet) {
    TZPrintForm& form = *FForm;
    if (form.CalcCount() == 0)
        return;
    FParser->DataSet = &dataSet;
    for (int i = 0; i < form.CalcCount(); ++i) {
        FParser->SetFormula(form.CalcSource(i));
        if (FParser->Calculate())
            form.AddToSum(i, FParser->Result);
    }
}

void TZFrmIntf::SetParameters(const QStringList& sections) {
    zv::TClientDataSet& p = *FParams;
    for (p.First(); !p.Eof(); p.Next()) {
        const QString content = u'?' + p.FieldByName(u"PARAM_NAME"_s).AsString();
        const QString value = p.FieldByName(u"PARAM_VALUE"_s).AsString();
        for (const QString& s : sections)
            FForm->SetItemValue(s, content, value);
    }
}

void TZFrmIntf::SetBahtTexts(zv::TClientDataSet& dataSet) {
    zv::Currency amount;
    if (ThaiBaht.contains(u'@')) {
        FParser->DataSet = &dataSet;
        FParser->SetFormula(ThaiBaht.toUpper());
        amount = FParser->Calculate() ? Round4(FParser->Result) : zv::Currency();
    } else if (zv::TField* field = dataSet.FindField(ThaiBaht)) {
        try {
            amount = field->IsNull() ? zv::Currency() : field->AsCurrency();
        } catch (const zv::Exception&) {
            amount = zv::Currency(); // a text that is not an amount
        }
    }
    const QString thai = TZuvelMoney::ThaiNote(amount);
    const QString english = TZuvelMoney::EngNote(amount);
    for (const SectionRow s : {srPageHeader, srReportFooter, srLastPageFooter}) {
        FForm->SetItemValue(QLatin1String(SectionNames[s]), u"?THAIBAHT"_s, thai);
        FForm->SetItemValue(QLatin1String(SectionNames[s]), u"?ENGLISHBAHT"_s, english);
    }
}

/*
 * Connects a text print form to the data being printed. The constructor builds an in-memory
 * parameter dataset with built-in company and print settings, and hooks the form's formula check
 * to a shared formula parser. LoadForm reads the form file's Control settings, sums, sections and
 * parameter fields, and refuses the form at the first bad value. Only after a successful load do
 * MissingFieldItem, FillSection, AddSums, SetParameters and SetBahtTexts make sense. The fill
 * methods point the shared parser at the dataset they are given and evaluate formulas against its
 * current record.
 */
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

// Indexed by SectionRow values throughout, so this order must match that enumeration.
const char* const TZFrmIntf::SectionNames[6] = {"PageHeader",     "Detail",      "ReportFooter",
                                                "LastPageFooter", "GroupHeader", "GroupFooter"};

namespace {

const QString kControl = QStringLiteral("Control");

void ErrorBox(const QString& text) {
    zv::MessageDlg(text, zv::mtError, zv::mbOK);
}

// Converts the parser's double into a currency amount. Used for the formula and condition results
// shown on the form.
zv::Currency Round4(double v) {
    return zv::Currency::fromDouble(v);
}

} // namespace

TZFrmIntf::TZFrmIntf()
    : FParams(std::make_unique<zv::TClientDataSet>(QStringLiteral("ParamData"))),
      FForm(std::make_unique<TZPrintForm>()), FParser(std::make_unique<TZuvelFParser>()) {
    // FParams exists at this point because it is created in the initializer list, and CreateParams
    // fills it. A missing PrtParam.ini only shows a message; construction goes on.
    CreateParams();
    // The check only parses the formula. A nonempty return is the message to show; an empty one
    // means the formula parsed.
    FForm->FormulaCheck = [this](const QString& formula) {
        FParser->SetFormula(formula);
        if (FParser->ErrorCode() == 0)
            return QString();
        return QStringLiteral("สูตรคำนวณผิดพลาด %1").arg(FParser->ErrorMessage());
    };
    JobCount = 0;
    PrtParamPath = zv::Format(QStringLiteral("%sPrtParam.ini"), {ExePath});
    if (!QFileInfo::exists(zv::FindFileNoCase(PrtParamPath)))
        ErrorBox(zv::Format(QStringLiteral("ไม่พบแฟ้ม %s"), {PrtParamPath}));
}

TZFrmIntf::~TZFrmIntf() = default;

// Defines the parameter columns, creates the dataset and appends built-in rows of type "C" and
// kind 0 that are neither shown nor saved. The print date and time are taken once, here.
void TZFrmIntf::CreateParams() {
    zv::TClientDataSet& p = *FParams;
    TZuvelDbPost::AddFieldDef(p, QStringLiteral("PARAM_NAME"), zv::ftString, 30);
    TZuvelDbPost::AddFieldDef(p, QStringLiteral("PARAM_PROMPT"), zv::ftString, 60);
    TZuvelDbPost::AddFieldDef(p, QStringLiteral("PARAM_TYPE"), zv::ftString, 1);
    TZuvelDbPost::AddFieldDef(p, QStringLiteral("PARAM_KIND"), zv::ftInteger, 0);
    TZuvelDbPost::AddFieldDef(p, QStringLiteral("PARAM_VALUE"), zv::ftString, 80);
    TZuvelDbPost::AddFieldDef(p, QStringLiteral("PARAM_SHOW"), zv::ftBoolean, 0);
    TZuvelDbPost::AddFieldDef(p, QStringLiteral("PARAM_SAVE"), zv::ftBoolean, 0);
    p.CreateDataSet();
    p.SetIndexFieldNames(QStringLiteral("PARAM_NAME"));
    const zv::TDateTime now = zv::Now();
    const QString rows[][3] = {
        {QStringLiteral("THAICOMPANYNAME"), QStringLiteral("ชื่อบริษัทไทย"), QStringLiteral("บริษัท ตัวอย่าง จำกัด")},
        {QStringLiteral("THAIADDRESS1"), QStringLiteral("ที่อยู่.1"), QStringLiteral("ที่อยู่บรรทัดที่ 1")},
        {QStringLiteral("THAIADDRESS2"), QStringLiteral("ที่อยู่.2"), QStringLiteral("ที่อยู่บรรทัดที่ 2")},
        {QStringLiteral("THAIADDRESS3"), QStringLiteral("ที่อยู่.3"), QStringLiteral("ที่อยู่บรรทัดที่ 3")},
        {QStringLiteral("ENGLISHCOMPANYNAME"), QStringLiteral("Company Name"),
         QStringLiteral("Sample Company Limited")},
        {QStringLiteral("ENGLISHADDRESS1"), QStringLiteral("Address.1"), QStringLiteral("Address.1")},
        {QStringLiteral("ENGLISHADDRESS2"), QStringLiteral("Address.2"), QStringLiteral("Address.2")},
        {QStringLiteral("ENGLISHADDRESS3"), QStringLiteral("Address.3"), QStringLiteral("Address.3")},
        {QStringLiteral("REPORTBY"), QStringLiteral("Report By"), QStringLiteral("Admin")},
        {QStringLiteral("COMPANYTELNO"), QStringLiteral("Phone no."), QStringLiteral("0-0000-0000")},
        {QStringLiteral("COMPANYFAX"), QStringLiteral("Fax no."), QStringLiteral("0-0000-0000")},
        {QStringLiteral("COMPANYPOST"), QStringLiteral("PO.Box"), QStringLiteral("00000")},
        {QStringLiteral("COMPANYTAXID"), QStringLiteral("Company TaxID"), QStringLiteral("0000000000000")},
        {QStringLiteral("COMPANYREGNO"), QStringLiteral("Company RegNo"), QStringLiteral("0000000000000")},
        {QStringLiteral("BRANCHNO"), QStringLiteral("Branch No"), QStringLiteral("0000")},
        {QStringLiteral("PRINTDATE"), QStringLiteral("วันที่พิมพ์"),
         ZuvelDate->ShowDate(now, std::uint16_t(YearBase))},
        {QStringLiteral("PRINTTIME"), QStringLiteral("เวลาที่พิมพ์"), ZuvelDate->ShowTime(now)},
        {QStringLiteral("REPORTFILE"), QStringLiteral("ชื่อแฟ้มรายงาน"), QStringLiteral("Undefine")},
        {QStringLiteral("REPORTTITLE"), QStringLiteral("ชื่อรายงาน"), QStringLiteral("Undefine")},
        {QStringLiteral("QTYDIGIT"), QStringLiteral("จุดทศนิยมสินค้า"), QString::number(QtyDigit)},
        {QStringLiteral("UPRCDIGIT"), QStringLiteral("จุดทศนิยมต่อหน่วย"), QString::number(UPrcDigit)},
        {QStringLiteral("BAHTDIGIT"), QStringLiteral("จุดทศิยมมูลค่า"), QString::number(BahtDigit)},
    };
    for (const auto& r : rows)
        p.AppendRecord({r[0], r[1], QStringLiteral("C"), 0, r[2], false, false});
}

// Refreshes the date and time rows if they are present. A row that is missing is not created.
void TZFrmIntf::SetPrintDateTime() {
    const zv::TDateTime now = zv::Now();
    zv::TClientDataSet& p = *FParams;
    const std::pair<QString, QString> values[] = {
        {QStringLiteral("PRINTDATE"), ZuvelDate->ShowDate(now, std::uint16_t(YearBase))},
        {QStringLiteral("PRINTTIME"), ZuvelDate->ShowTime(now)},
    };
    for (const auto& [name, value] : values) {
        if (p.Locate(QStringLiteral("PARAM_NAME"), zv::TVariant(name))) {
            p.Edit();
            p.FieldByName(QStringLiteral("PARAM_VALUE")).SetAsString(value);
            p.Post();
        }
    }
}

void TZFrmIntf::Clear() {
    FForm->Clear();
}

// Keys that are absent fall back to the defaults given here. On refusal the form is cleared, every
// RowCounts entry becomes -1, the message is shown and false is returned with FLoaded false;
// FLoadError keeps the text.
bool TZFrmIntf::LoadForm(const QString& formPath) {
    FLoaded = false;
    FLoadError.clear();
    const QString path = zv::FindFileNoCase(formPath);
    const zv::TMemIniFile ini(path);
    TZPrintForm& form = *FForm;
    form.BahtFormat = ini.ReadString(kControl, QStringLiteral("DsplBahtFmt"), QStringLiteral("%12.2n"));
    form.MaxRow = ini.ReadInteger(kControl, QStringLiteral("MaxRow"), 30);
    form.SetMaxCol(ini.ReadInteger(kControl, QStringLiteral("MaxCol"), 180));
    FirstDetail = ini.ReadInteger(kControl, QStringLiteral("FirstDetail"), 17);
    FirstFooter = ini.ReadInteger(kControl, QStringLiteral("FirstFooter"), 30);
    DetailPerPage = ini.ReadInteger(kControl, QStringLiteral("DetailPerPage"), 10);
    Feature = ini.ReadString(kControl, QStringLiteral("Feature"), QStringLiteral("Epson TM-9xx"));
    ThaiBaht = ini.ReadString(kControl, QStringLiteral("ThaiBaht"), QStringLiteral("DI_AMOUNT"));
    ThaiCodePage =
        TThaiPosPrt::CodePageOf(ini.ReadString(kControl, QStringLiteral("Thai"), QStringLiteral("TIS")));
    GroupName = ini.ReadString(kControl, QStringLiteral("GroupName"), QStringLiteral("DI_REF"));
    // A group name written as @FIELD is kept as the bare field name.
    if (GroupName.startsWith(u'@'))
        GroupName.remove(0, 1);
    ReportFormat = ini.ReadInteger(kControl, QStringLiteral("ReportFormat"), 1);
    Driver = ini.ReadInteger(kControl, QStringLiteral("Driver"), 0);
    Printer = ini.ReadString(kControl, QStringLiteral("Printer"), QString());
    form.LeftMargin = ini.ReadInteger(kControl, QStringLiteral("LeftMargin"), 10);
    form.RightMargin = ini.ReadInteger(kControl, QStringLiteral("RightMargin"), 3900);
    form.SetFontName(ini.ReadString(kControl, QStringLiteral("FontName"), QStringLiteral("Tahoma")));
    form.SetFontSize(ini.ReadInteger(kControl, QStringLiteral("FontSize"), 8));
    form.PageHeight = ini.ReadInteger(kControl, QStringLiteral("PageHeight"), 7010);
    form.LineSpacing = ini.ReadInteger(kControl, QStringLiteral("LineSpacing"), 12);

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
        return refuse(
            QStringLiteral("ReportFormat = %1 ใช้ไม่ได้ (ต้องเป็น 1 หรือ 2) ในแฟ้ม %2").arg(ReportFormat).arg(path));
    try {
        // Formatting a zero amount tests BahtFormat. A format that throws here is refused before
        // any amount is printed with it.
        form.FormatBaht(zv::Currency());
    } catch (const zv::Exception& e) {
        return refuse(
            QStringLiteral("DsplBahtFmt = %1 ใช้ไม่ได้ในแฟ้ม %2: %3").arg(form.BahtFormat, path, e.Message()));
    }
    // Sizes that would make a job of millions of rows.
    const std::pair<const char*, int> sizes[] = {{"MaxRow", form.MaxRow},
                                                 {"MaxCol", form.MaxCol},
                                                 {"FirstDetail", FirstDetail},
                                                 {"FirstFooter", FirstFooter},
                                                 {"DetailPerPage", DetailPerPage}};
    // Each size must lie in 0..MaxFormSize.
    for (const auto& [key, value] : sizes) {
        if (value < 0 || value > MaxFormSize)
            return refuse(QStringLiteral("%1 = %2 ใช้ไม่ได้ (ต้องอยู่ระหว่าง 0 ถึง %3) ในแฟ้ม %4")
                              .arg(QLatin1String(key))
                              .arg(value)
                              .arg(MaxFormSize)
                              .arg(path));
    }

    // Sums: their sources are formulas, checked like the items'.
    const std::pair<QString, std::uint8_t> sumSections[] = {{QStringLiteral("GroupField"), 0},
                                                            {QStringLiteral("TotalField"), 1}};
    // Group sums get kind 0 and totals get kind 1. Each key is the sum's target and each value its
    // source formula, which is checked upper-cased but stored as written.
    for (const auto& [section, kind] : sumSections) {
        for (const QString& key : ini.ReadSection(section)) {
            const QString source = ini.ReadString(section, key, QString());
            if (const QString why = form.FormulaCheck(source.toUpper()); !why.isEmpty())
                return refuse(QStringLiteral("คำสั่งพิมพ์ผิดพลาด [%1]\n%2=%3\n%4").arg(section, key, source, why));
            form.AddCalcItem(key, source, kind);
        }
    }
    // ThaiBaht is a formula only when it contains "@". Otherwise it names a field, which
    // SetBahtTexts looks up.
    if (ThaiBaht.contains(u'@')) {
        if (const QString why = form.FormulaCheck(ThaiBaht.toUpper()); !why.isEmpty())
            return refuse(QStringLiteral("คำสั่งพิมพ์ผิดพลาด [%1]\nThaiBaht=%2\n%3").arg(kControl, ThaiBaht, why));
    }

    // The printer profile.
    const QString section = PrinterSection(Feature);
    const zv::TMemIniFile prtParam(PrtParamPath);
    // A missing profile section only warns. Whether the form is refused depends on
    // ReadPrinterProfile.
    if (!prtParam.SectionExists(section))
        ErrorBox(zv::Format(QStringLiteral("ไม่พบวิธีการพิมพ์ที่กำหนดใน Feature = %s ในแฟ้ม %s"), {section, path}));
    QString profileError;
    TPrinterProfile profile;
    if (!ReadPrinterProfile(PrtParamPath, section, profile, profileError))
        return refuse(QStringLiteral("คำสั่งเครื่องพิมพ์ไม่ถูกต้องในแฟ้ม %1\n%2").arg(PrtParamPath, profileError));
    // The profile is kept only after it was read without error.
    FProfile = profile;

    // A rejected item line would leave its value out of every invoice printed with the form.
    if (const QString why = LoadSections(path); !why.isEmpty())
        return refuse(why);
    // Example: FirstDetail 17 with a 12-row page header gives 4. A 20-row header gives -4, which
    // shows a warning and is then set to 0.
    HeaderGap = FirstDetail - Rows(srPageHeader) - 1;
    if (HeaderGap < 0) {
        zv::MessageDlg(zv::Format(QStringLiteral("จำนวนบรรทัดของ [%s] คือ %d"),
                                  {QStringLiteral("PageHeader"), Rows(srPageHeader)}) +
                           u'\n' +
                           zv::Format(QStringLiteral("แต่บรรทัดแรกของ DetailStart คือ %d"), {FirstDetail}) +
                           u'\n' + QStringLiteral("ดังนั้นส่วนหัวจะล้นเกินส่วนรายละเอียด"),
                       zv::mtWarning, zv::mbOK);
        HeaderGap = 0;
    }
    // Parameter fields are read last, once nothing else has refused the form.
    LoadParamFields(path);
    FLoaded = true;
    return true;
}

// Reads the sections in this fixed order and adds their lines to the form. The first line the form
// rejects ends the load with a message holding the section, the line and the form's LastError.
// RowCounts is set for each section that was read in full.
QString TZFrmIntf::LoadSections(const QString& path) {
    static const SectionRow order[] = {srPageHeader,     srReportFooter, srDetail,
                                       srLastPageFooter, srGroupHeader,  srGroupFooter};
    for (const SectionRow s : order) {
        const QString name = QLatin1String(SectionNames[s]);
        QStringList lines;
        TZuvelStrList::ReadContentInSection(path, name, lines);
        for (const QString& line : std::as_const(lines)) {
            if (FForm->AddItemLine(name, line) < 0)
                return zv::Format(QStringLiteral("คำสั่งพิมพ์ผิดพลาด [%s]"), {name}) + u'\n' + line + u'\n' +
                       FForm->LastError;
        }
        RowCounts[s] = FForm->SectionRows(name);
    }
    return QString();
}

namespace {

// The first variable of the formula that the dataset has no field for (the run takes it as 0);
// empty when every one has its field.
QString MissingVariable(const QString& formula, const zv::TClientDataSet& dataSet) {
    // A separate parser is used, so the shared FParser's formula and result stay untouched.
    TZuvelFParser parser;
    parser.SetFormula(formula);
    for (const QString& name : parser.VariableNames()) {
        if (!dataSet.FindField(name))
            return name;
    }
    return QString();
}

QString NoFieldText(const QString& name) {
    return zv::Format(QStringLiteral("ไม่พบช่อง %s ในข้อมูลที่พิมพ์"), {name});
}

} // namespace

// A field item whose content is a sum's target needs no dataset field in a section where that sum
// applies: totals in ReportFooter and LastPageFooter, group sums in GroupFooter.
bool TZFrmIntf::ShowsSum(SectionRow section, const QString& content) const {
    for (const TCalcItem& sum : std::as_const(FForm->Sums)) {
        if (sum.Target != content)
            continue;
        if (sum.SumKind == 1 && (section == srReportFooter || section == srLastPageFooter))
            return true;
        if (sum.SumKind == 0 && section == srGroupFooter)
            return true;
    }
    return false;
}

// Checks every section in SectionRow order, then the sums, then a ThaiBaht formula. Returns the
// message for the first item that names a field the dataset lacks, or an empty string when all are
// found. @SEQ and sum targets are not looked up.
QString TZFrmIntf::MissingFieldItem(const zv::TClientDataSet& dataSet) const {
    const TZPrintForm& form = *FForm;
    for (int s = srPageHeader; s <= srGroupFooter; ++s) {
        const TPrintSection* section = form.FindSection(QLatin1String(SectionNames[s]));
        if (!section)
            continue;
        for (int i = section->FirstItem; i <= section->LastItem; ++i) {
            const TPrintItem& item = form.Items.at(i);
            QString missing;
            if (item.Kind == TPrintItem::ckField && item.Content != QStringLiteral("@SEQ") &&
                !ShowsSum(SectionRow(s), item.Content)) {
                // The field name is the content after "@", up to 20 characters, the same way
                // FillSection looks it up.
                const QString field = item.Content.mid(1, 20);
                if (!dataSet.FindField(field))
                    missing = field;
            } else if (item.Kind == TPrintItem::ckFormula) {
                missing = MissingVariable(item.Formula, dataSet);
            }
            // The condition is checked only when the item itself found nothing missing.
            if (missing.isEmpty() && form.HasCondExpr(i))
                missing = MissingVariable(item.ConditionExpr, dataSet);
            if (!missing.isEmpty())
                return zv::Format(QStringLiteral("คำสั่งพิมพ์ผิดพลาด [%s] %d,%d,%s"),
                                  {QString::fromLatin1(SectionNames[s]), item.Row, item.Col,
                                   item.Kind == TPrintItem::ckFormula ? item.Formula : item.Content}) +
                       u'\n' + NoFieldText(missing);
        }
    }
    for (const TCalcItem& sum : std::as_const(form.Sums)) {
        if (const QString missing = MissingVariable(sum.Source, dataSet); !missing.isEmpty())
            return QStringLiteral("คำสั่งพิมพ์ผิดพลาด [%1]\n%2=%3\n%4")
                .arg(sum.SumKind == 0 ? QStringLiteral("GroupField") : QStringLiteral("TotalField"),
                     sum.Target, sum.Source, NoFieldText(missing));
    }
    if (ThaiBaht.contains(u'@')) {
        if (const QString missing = MissingVariable(ThaiBaht.toUpper(), dataSet); !missing.isEmpty())
            return QStringLiteral("คำสั่งพิมพ์ผิดพลาด [%1]\nThaiBaht=%2\n%3")
                .arg(kControl, ThaiBaht, NoFieldText(missing));
    }
    return QString();
}

// Each line is "NAME=prompt", or a bare name that also serves as its prompt. A leading "?" is
// dropped and the name is upper-cased. Blank names and names already present, built-ins included,
// are skipped. New rows get kind 4 and are shown.
void TZFrmIntf::LoadParamFields(const QString& path) {
    QStringList lines;
    TZuvelStrList::ReadContentInSection(path, QStringLiteral("ParamField"), lines);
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
        if (p.Locate(QStringLiteral("PARAM_NAME"), zv::TVariant(name)))
            continue;
        p.AppendRecord({name, prompt, QStringLiteral("C"), 4, QString(), true, false});
    }
}

// Sets the values of one section's items from the dataset's current record; an unknown section
// does nothing. A field item whose field is absent keeps its previous value.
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
                    // Dates here use the year base 543, while PRINTDATE uses YearBase. A null date
                    // prints empty.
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
            // A formula that fails to calculate is given its own text as its value. Condition
            // expressions below follow the same rule.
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

// For the current record, adds each sum formula's unrounded result to its sum. A formula that
// fails adds nothing.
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

// Sets the items "?NAME" in each given section to the value of every parameter row with that name.
void TZFrmIntf::SetParameters(const QStringList& sections) {
    zv::TClientDataSet& p = *FParams;
    for (p.First(); !p.Eof(); p.Next()) {
        const QString content = u'?' + p.FieldByName(QStringLiteral("PARAM_NAME")).AsString();
        const QString value = p.FieldByName(QStringLiteral("PARAM_VALUE")).AsString();
        for (const QString& s : sections)
            FForm->SetItemValue(s, content, value);
    }
}

// The amount comes from a formula when ThaiBaht holds "@", and from the named field otherwise. A
// failed formula, a missing or null field, or a value that cannot convert gives 0. The Thai and
// English words then go to ?THAIBAHT and ?ENGLISHBAHT in three sections.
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
        FForm->SetItemValue(QLatin1String(SectionNames[s]), QStringLiteral("?THAIBAHT"), thai);
        FForm->SetItemValue(QLatin1String(SectionNames[s]), QStringLiteral("?ENGLISHBAHT"), english);
    }
}

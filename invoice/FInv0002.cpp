/*
 * Implements the settings dialog. The constructor runs FormCreate, which opens ZFullInv.ini into
 * m_ini and fills every list. It then has LoadConfig select the stored values, and after that
 * FillDocTypes lists the document types of the chosen head office. Changing the head office
 * refills the document types. OK gathers the controls into a TFullInvConfig and writes it through
 * m_ini, which lives until FormDestroy. m_docTypeKey carries the stored document type across list
 * refills, so a type can be selected whenever the list is rebuilt.
 */
#include "invoice/FInv0002.h"

#include "ui_FInv0002.h"

#include "framework/data/DataM.h"
#include "framework/data/ZuvelImL.h"
#include "invoice/FInvDocTypes.h"
#include "invoice/FInvIni.h"
#include "platform/core/SysUtils.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ini/IniFile.h"
#include "platform/print/RawPrint.h"
#include "share/SQLFunc.h"
#include "share/dbxConf.h"

#include <QFileInfo>
#include <algorithm>

namespace {

const QString kPictureFilter =
    QStringLiteral("All (*.jpg;*.jpeg;*.bmp;*.png;*.gif)|*.jpg;*.jpeg;*.bmp;*.png;*.gif|"
                   "JPEG Image File (*.jpg;*.jpeg)|*.jpg;*.jpeg|Bitmaps (*.bmp)|*.bmp|All files|*.*");

// Only an exact, case-sensitive match changes the selection. A stored text that is not listed
// leaves whatever FormCreate selected.
void selectText(QComboBox& box, const QString& text) {
    const int index = box.findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index >= 0)
        box.setCurrentIndex(index);
}

} // namespace

TfmFInv0002::TfmFInv0002(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::TfmFInv0002>()) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("fmFInv0002"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    FormCreate();
    connect(ui->bbOk, &QPushButton::clicked, this, &TfmFInv0002::bbOkClick);
    connect(ui->bbCancel, &QPushButton::clicked, this, &TfmFInv0002::bbCancelClick);
    connect(ui->sbFindLogoFile, &QToolButton::clicked, this, &TfmFInv0002::sbFindLogoFileClick);
    // The signals are connected after FormCreate, so the selections made while loading do not
    // trigger cbHODataBaseNameChange. FormCreate calls FillDocTypes once itself.
    connect(ui->cbHODataBaseName, &QComboBox::currentIndexChanged, this,
            &TfmFInv0002::cbHODataBaseNameChange);
}

TfmFInv0002::~TfmFInv0002() {
    FormDestroy();
}

void TfmFInv0002::FormCreate() {
    m_ini = std::make_unique<zv::TIniFile>(FullInvIniFileName());

    QStringList names;
    GetConnectNames(names);
    // The sort ignores case, so "alpha" comes before "Beta".
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    ui->cbHODataBaseName->addItems(names);
    // The first name is selected when there is one; -1 leaves nothing selected for an empty list.
    ui->cbHODataBaseName->setCurrentIndex(names.isEmpty() ? -1 : 0);

    const QStringList reports = ReadReportNames(*m_ini);
    ui->cbDefaultReport->addItems(reports);
    ui->cbDefaultReport->setCurrentIndex(reports.isEmpty() ? -1 : 0);

    ui->cbFullInvNo->addItems(
        {QStringLiteral("บันทึกเอง"), QStringLiteral("เลขเดียวกับใบกำกับย่อ"), QStringLiteral("อัตโนมัติตามกลุ่มบิล")});
    ui->cbFullInvNo->setCurrentIndex(1);
    if (dmZuvel) {
        QPixmap glyph;
        if (dmZuvel->ZuvelImageList->GetGlyph(ZuvelImage::FindFile, glyph))
            ui->sbFindLogoFile->setIcon(QIcon(glyph));
    }
    ui->cbPrinter->addItems(zv::PrinterNames());
    ui->cbPosDataType->addItems({QStringLiteral("ใบกำกับภาษีที่วไป"),
                                 QStringLiteral("ใบกำกับภาษีพร้อมรายละเอียดชำระ"),
                                 QStringLiteral("ใบกำกับภาษีที่วไปชื่อสินค้าภาษาอังกฤษ")});
    ui->cbPosDataType->setCurrentIndex(0);
    ui->cbDoctype->ClearItemsValues();

    // LoadConfig must come first. It selects the head office and sets m_docTypeKey, and
    // FillDocTypes uses both of them.
    LoadConfig();
    FillDocTypes();
}

void TfmFInv0002::FormDestroy() {
    m_ini.reset();
}

void TfmFInv0002::LoadConfig() {
    const TFullInvConfig c = ReadFullInvConfig(*m_ini, DialogConfigDefaults());
    selectText(*ui->cbHODataBaseName, c.HeadOffice);
    selectText(*ui->cbDefaultReport, c.Report);
    ui->edLogoFileName->setText(c.Logo);
    // A stored index outside the list clears the selection instead of failing. For example,
    // FullInvNo 5 with three items gives -1, and OK would write -1 back.
    ui->cbFullInvNo->setCurrentIndex(c.FullInvNo >= 0 && c.FullInvNo < ui->cbFullInvNo->count() ? c.FullInvNo
                                                                                                : -1);
    const int printer = ui->cbPrinter->findText(c.Printer, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    // An unknown printer falls back to the first listed one, and to -1 when no printer is
    // installed.
    ui->cbPrinter->setCurrentIndex(printer >= 0 ? printer : (ui->cbPrinter->count() > 0 ? 0 : -1));
    ui->edPrefix->setText(c.PosPrefix);
    // The key is only held here, because the document-type list is filled afterwards by
    // FillDocTypes.
    m_docTypeKey = c.DtFullTInv;
    ui->cbPosDataType->setCurrentIndex(
        c.PosDateType >= 0 && c.PosDateType < ui->cbPosDataType->count() ? c.PosDateType : -1);
}

bool TfmFInv0002::ConnectSelectedHeadOffice() {
    return dmZuvel && ConnectListedDBMS(dmZuvel->ZuvelConnection, ui->cbHODataBaseName->currentText());
}

void TfmFInv0002::FillDocTypes() {
    // A list of another head office must not stay: its keys mean nothing here.
    ui->cbDoctype->ClearItemsValues();
    if (ConnectSelectedHeadOffice()) {
        TFullInvDocTypes types;
        QString error;
        if (!types.Read(dmZuvel->ZuvelConnection, error))
            zv::MessageDlg(error, zv::mtError, zv::mbOK);
        for (const TDocTypeItem& item : types.Items)
            ui->cbDoctype->AddItemValue(item.Text, item.Key);
        // A held key that is not among the read types depends on SetSelectNumValue's handling.
        ui->cbDoctype->SetSelectNumValue(m_docTypeKey);
    }
    // The connection is closed even when connecting failed, so each call ends without an open
    // shared connection.
    if (dmZuvel)
        DisConnectDBMS(dmZuvel->ZuvelConnection);
}

void TfmFInv0002::cbHODataBaseNameChange() {
    FillDocTypes();
}

void TfmFInv0002::sbFindLogoFileClick() {
    const QFileInfo current(ui->edLogoFileName->text());
    zv::DialogRequest request;
    request.kind = zv::DialogKind::OpenFile;
    request.parent = this;
    request.initialDir = current.absolutePath();
    request.fileName = current.fileName();
    request.filter = kPictureFilter;
    const zv::DialogAnswer answer = zv::ExecDialog(request);
    // When the dialog is cancelled, the logo text stays unchanged.
    if (answer.confirmed())
        ui->edLogoFileName->setText(answer.fileName);
}

void TfmFInv0002::bbOkClick() {
    // The key is taken first, so DocTypeKey() reports the selection even when the write below
    // fails.
    m_docTypeKey = ui->cbDoctype->GetSelectNumValue();
    TFullInvConfig c;
    c.Logo = ui->edLogoFileName->text();
    c.HeadOffice = ui->cbHODataBaseName->currentText();
    c.Report = ui->cbDefaultReport->currentText();
    c.FullInvNo = ui->cbFullInvNo->currentIndex();
    c.Printer = ui->cbPrinter->currentText();
    c.PosPrefix = ui->edPrefix->text();
    c.DtFullTInv = m_docTypeKey;
    c.PosDateType = ui->cbPosDataType->currentIndex();
    // On a write error the dialog stays open with its edits, and nothing is accepted.
    try {
        WriteFullInvConfig(*m_ini, c);
    } catch (const zv::Exception& e) {
        zv::MessageDlg(e.Message(), zv::mtError, zv::mbOK);
        return;
    }
    accept();
}

void TfmFInv0002::bbCancelClick() {
    reject();
}

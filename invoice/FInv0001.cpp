/*
 * The full tax invoice window. The operator reads a POS sale by its number and date through
 * m_reader into FullTInv and m_lines, picks a customer from the head-office address book, then
 * numbers, stamps and prints the invoice. The customer row goes through m_addressFile into
 * AddrBook, which the address edits show through dsAddrBook. All steps share
 * dmZuvel->ZuvelConnection: each one connects to the head office or to the sale's station and
 * disconnects again when it is done. m_requirementMet (customer) and m_reader.State.SaleLoaded
 * (sale) together decide whether the print buttons are enabled. After each print the window resets
 * for the next sale.
 */
#include "invoice/FInv0001.h"

#include "ui_FInv0001.h"

#include "framework/addressbook/AddrSearch.h"
#include "framework/addressbook/LinkProg.h"
#include "framework/data/DataM.h"
#include "framework/data/ZLView.h"
#include "framework/data/ZuvelImL.h"
#include "framework/forms/Standard.h"
#include "framework/keys/ZvGkIntf.h"
#include "invoice/Customer.h"
#include "invoice/FInv0002.h"
#include "invoice/FInvCmpny.h"
#include "invoice/FInvIni.h"
#include "invoice/FieldDefFile.h"
#include "platform/core/Clock.h"
#include "platform/core/SysUtils.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ini/IniFile.h"
#include "platform/print/RawPrint.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/ZuvelEditDate.h"
#include "share/SQLFunc.h"
#include "share/ZShData.h"
#include "share/ZString.h"
#include "share/dbxConf.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <exception>

using namespace zv;

// Points to the first window constructed; the destructor clears it only while it still points to
// that window.
TfmFInv0001* fmFInv0001 = nullptr;

namespace {

// Messages shown through MessageDlg; kReadError takes the exception text through its %s.
const QString kNoHeadOffice = QStringLiteral("โปรดตั้งค่าฐานข้อมูลเครื่องแม่ก่อนใช้งาน");
const QString kPrintedBefore = QStringLiteral("ใบกำกับภาษีนี้เคยถูกพิมพ์ไปแล้ว");
const QString kNoAddressDatabase = QStringLiteral("ไม่สามารถติดต่อฐานข้อมูลที่อยู่ได้");
const QString kNoSearchText = QStringLiteral("โปรดระบุข้อความสำหรับค้นหา");
const QString kAddressNotFound = QStringLiteral("ไม่พบที่อยู่ตามข้อความที่ค้นหา");
const QString kNoDocType = QStringLiteral("โปรดทำการตั้งค่าปรเภทเอกสารสำหรับเรียงเลขที่ใบกำกับภาษีเต็มรูปก่อนพิมพ์");
const QString kReadError = QStringLiteral("พบข้อผิดพลาด %s ขณะอ่านรายละเอียดบิลขายที่ต้องการ");

// One list-view column: a UTF-8 header caption, a width in design pixels scaled by ColumnWidth,
// and the alignment used for the header and for every row cell.
struct TColumn {
    const char* caption;
    int width;
    Qt::Alignment alignment;
};
// The position in this array is the column's tag, and rows fill it in this order: Caption first,
// then SubItems.
const TColumn kColumns[] = {
    {"ลำดับ", 50, Qt::AlignHCenter},  {"รหัสซื้อขาย", 120, Qt::AlignLeft}, {"รายการ", 200, Qt::AlignLeft},
    {"จำนวน", 70, Qt::AlignRight},   {"@ราคา", 70, Qt::AlignRight},    {"ส่วนลด(บาท)", 70, Qt::AlignRight},
    {"ยอดเงิน", 140, Qt::AlignRight},
};

// kAddressEdits and kAddressFields are parallel arrays. FormCreate binds the i-th edit to the i-th
// field, so they must keep the same length and order.
const char* const kAddressEdits[] = {"dbeCompanyName", "dbeBranch", "dbeAddr1", "dbeAddr2", "dbeAddr3",
                                     "dbeProvince",    "dbePost",   "dbePhone", "dbeFax",   "dbeWebSite"};
const char* const kAddressFields[] = {"ADDB_COMPANY", "ADDB_BRANCH",   "ADDB_ADDB_1", "ADDB_ADDB_2",
                                      "ADDB_ADDB_3",  "ADDB_PROVINCE", "ADDB_POST",   "ADDB_PHONE",
                                      "ADDB_FAX",     "ADDB_WEBSITE"};

// Only key presses count. Any other event type returns false before the cast to QKeyEvent.
bool isEnter(QEvent* e) {
    if (e->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// m_reader gets the shared connection and m_pos. The constructor builds the File menu, wires every
// button and edit, and filters the four edits whose keys eventFilter handles.
TfmFInv0001::TfmFInv0001(QWidget* owner, int ScreenWidth)
    : QWidget(owner), ui(std::make_unique<Ui::TfmFInv0001>()), m_pos(this),
      m_reader(dmZuvel->ZuvelConnection, m_pos) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("fmFInv0001"));
    // Only the first window registers itself in the global pointer.
    if (!fmFInv0001)
        fmFInv0001 = this;

    pmFileAsmnFile = new QMenu(this);
    pmFileAsmnFile->setObjectName(QStringLiteral("pmFileAsmnFile"));
    // Each action gets an object name so it can be looked up by name, as the designer's widgets
    // are.
    const auto addItem = [this](const char* name, const QString& text) {
        QAction* a = pmFileAsmnFile->addAction(text);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    Config1 = addItem("Config1", QStringLiteral("ตั้งค่า"));
    pmBuildttx = addItem("pmBuildttx", QStringLiteral("สร้างแฟ้ม ttx"));
    // Left blank here; FormCreate sets the text.
    pmShowPrtName = addItem("pmShowPrtName", QString());
    mnClose = addItem("mnClose", QStringLiteral("ปิด"));
    ui->tbFile->setMenu(pmFileAsmnFile);
    connect(pmFileAsmnFile, &QMenu::aboutToShow, this, &TfmFInv0001::pmFileAsmnFilePopup);
    connect(Config1, &QAction::triggered, this, &TfmFInv0001::Config1Click);
    connect(pmBuildttx, &QAction::triggered, this, &TfmFInv0001::pmBuildttxClick);
    connect(pmShowPrtName, &QAction::triggered, this, &TfmFInv0001::pmShowPrtNameClick);
    connect(mnClose, &QAction::triggered, this, &TfmFInv0001::mnCloseClick);

    connect(ui->bbCancel, &QPushButton::clicked, this, &TfmFInv0001::bbCancelClick);
    connect(ui->bbPrint, &QPushButton::clicked, this, &TfmFInv0001::bbPrintClick);
    connect(ui->bbSetB4Print, &QPushButton::clicked, this, &TfmFInv0001::bbSetB4PrintClick);
    connect(ui->bbHelp, &QPushButton::clicked, this, &TfmFInv0001::bbHelpClick);
    connect(ui->sbReadAbbInv, &QToolButton::clicked, this, &TfmFInv0001::sbReadAbbInvClick);
    connect(ui->sbSearch, &QToolButton::clicked, this, &TfmFInv0001::sbSearchClick);
    connect(ui->sbExtraSearch, &QToolButton::clicked, this, &TfmFInv0001::sbExtraSearchClick);
    connect(ui->sbNewAddress, &QToolButton::clicked, this, &TfmFInv0001::sbNewAddressClick);
    connect(ui->sbEditAddress, &QToolButton::clicked, this, &TfmFInv0001::sbEditAddressClick);
    connect(ui->edPshNo, &QLineEdit::textChanged, this, &TfmFInv0001::edPshNoChange);
    connect(ui->cbReport, &QComboBox::currentIndexChanged, this, &TfmFInv0001::cbReportChange);
    for (QWidget* w : {static_cast<QWidget*>(ui->edPshNo), static_cast<QWidget*>(ui->edPosDate),
                       static_cast<QWidget*>(ui->edFullInvNo), static_cast<QWidget*>(ui->edSearch)})
        w->installEventFilter(this);

    // The address-book search and entry forms of the framework (tests put their own in).
    FindAddressBook = [this](int Mode, QStringList& Args) {
        return ExecFindAddressBook(this, Args, static_cast<std::uint8_t>(Mode));
    };
    EditAddressBook = [this](int Mode, QStringList& Args) {
        ExecAddressBook(this, Args, static_cast<std::uint8_t>(Mode));
    };
    // The interface is cleared first, so nothing from a previously loaded form carries into the
    // new one.
    Report.LoadPrintForm = [this](const QString& CmdFile) {
        ZFrmIntf.Clear();
        return ZFrmIntf.LoadForm(CmdFile);
    };
    // FormCreate runs last, after the menu, signals and hooks exist.
    FormCreate(ScreenWidth);
}

// FormDestroy is guarded by m_destroyed, so a window that was already closed is not cleaned up
// twice.
TfmFInv0001::~TfmFInv0001() {
    FormDestroy();
    if (fmFInv0001 == this)
        fmFInv0001 = nullptr;
}

// Scales a width designed for an 800-pixel screen. The product is taken in 64 bits before the
// division, and the division truncates: 120 at 1920 gives 288, and 70 at 1366 gives 95620/800 =
// 119.
int TfmFInv0001::ColumnWidth(int DesignWidth, int ScreenWidth) {
    return static_cast<int>(static_cast<long long>(DesignWidth) * ScreenWidth / 800);
}

// Removes the rows and the view's key and ordering lists, then rebuilds every header.
void TfmFInv0001::BuildColumns(TZuvelListView& ListView, int ScreenWidth) {
    ListView.clear();
    ListView.KeyList.clear();
    ListView.OrderKeyList.clear();
    ListView.OrderType.clear();
    ListView.Orderkey.clear();
    ListView.setColumnCount(static_cast<int>(std::size(kColumns)));
    QTreeWidgetItem* header = ListView.headerItem();
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i) {
        header->setText(i, QString::fromUtf8(kColumns[i].caption));
        header->setTextAlignment(i, kColumns[i].alignment | Qt::AlignVCenter);
        header->setData(i, Qt::UserRole, i); // the column's tag
        ListView.setColumnWidth(i, ColumnWidth(kColumns[i].width, ScreenWidth));
    }
}

// The base handler runs first. FormActivate then follows every WindowActivate, not just the first
// one.
bool TfmFInv0001::event(QEvent* e) {
    const bool result = QWidget::event(e);
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return result;
}

// Cleanup happens at close, so the temporary files go even while the widget object lives on.
void TfmFInv0001::closeEvent(QCloseEvent* e) {
    FormDestroy();
    QWidget::closeEvent(e);
}

// edSearch sees every key press: edSearchKeyPress is told whether it was Enter, and only Enter is
// consumed, so typed characters still reach the edit. The other three edits consume only Enter and
// dispatch it; all other events go to the base filter.
bool TfmFInv0001::eventFilter(QObject* watched, QEvent* e) {
    if (watched == ui->edSearch && e->type() == QEvent::KeyPress) {
        edSearchKeyPress(isEnter(e));
        return isEnter(e);
    }
    if (!isEnter(e))
        return QWidget::eventFilter(watched, e);
    if (watched == ui->edPshNo)
        edPshNoKeyPress();
    else if (watched == ui->edPosDate)
        edPosDateKeyPress();
    else if (watched == ui->edFullInvNo)
        edFullInvNoKeyPress();
    return true;
}

// ---- start, settings, connections

void TfmFInv0001::FormCreate(int ScreenWidth) {
    // Makes FormActivate connect and check the reports only once.
    m_firstActivation = true;
    // A width of zero or less means the primary screen's width is used. With no screen it falls
    // back to 800, which leaves the design widths unchanged.
    if (ScreenWidth <= 0) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        ScreenWidth = screen ? screen->geometry().width() : 800;
    }
    BuildColumns(*ui->lvPosD, ScreenWidth);

    m_programFolder = FullInvProgramPath();
    // The files of this process live in its own folder, removed with it.
    m_tempFolder = m_tempDir.isValid() ? m_tempDir.path() + u'/' : QDir::tempPath() + u'/';
    m_addressFile = Format(QStringLiteral("%s%s"), {m_tempFolder, QStringLiteral("AddrBook.cds")});
    m_saleFile = Format(QStringLiteral("%s%s"), {m_tempFolder, QStringLiteral("PosData.cds")});
    m_printFile = Format(QStringLiteral("%s%s"), {m_tempFolder, QStringLiteral("FullTInv.cds")});

    // An icon is set only when the data module, its image list and the glyph all exist; otherwise
    // the designer's icon stays.
    if (dmZuvel && dmZuvel->ZuvelImageList) {
        QPixmap glyph;
        if (dmZuvel->ZuvelImageList->GetGlyph(37, glyph))
            ui->bbPrint->setIcon(glyph);
        if (dmZuvel->ZuvelImageList->GetGlyph(38, glyph))
            ui->bbSetB4Print->setIcon(glyph);
    }
    // -1 means no customer; m_lastCustomerKey is the one kept from the last print.
    m_customerKey = -1;
    m_lastCustomerKey = -1;
    dsAddrBook.Name = QStringLiteral("dsAddrBook");
    dsAddrBook.SetDataSet(&AddrBook);
    for (std::size_t i = 0; i < std::size(kAddressEdits); ++i) {
        // Binds each edit to its field in the parallel array.
        auto* edit = findChild<TDBEdit*>(QLatin1String(kAddressEdits[i]));
        edit->SetDataSource(&dsAddrBook);
        edit->SetDataField(QLatin1String(kAddressFields[i]));
    }

    ui->edSearch->clear();
    ui->edPshNo->clear();
    // Stays disabled until edPshNoChange sees 12 characters.
    ui->sbReadAbbInv->setEnabled(false);
    ui->edPosDate->SetZuvelDate(Date());
    pmShowPrtName->setText(QStringLiteral("แสดงชื่อเครื่องพิมพ์"));
    // The system's default printer is asked for when it is first used: the spooler is not
    // reached at start, and a [Config] Printer makes it unneeded.
    m_defaultPrinter.clear();
    m_defaultPrinterAsked = false;
    ReadSettings();
}

// Asks the spooler once and caches the answer, even an empty one. ReadSettings may mark the
// printer as already asked, so the spooler is then never reached.
const QString& TfmFInv0001::DefaultPrinter() const {
    if (!m_defaultPrinterAsked) {
        m_defaultPrinter = DefaultPrinterName();
        m_defaultPrinterAsked = true;
    }
    return m_defaultPrinter;
}

// Address and sale are cleared before the settings change. The printer default is passed only if
// the system printer was already asked, so reading settings never queries the spooler.
void TfmFInv0001::ReadSettings() {
    ResetAddress();
    ResetSale();
    TIniFile ini(FullInvIniFileName());
    TFullInvConfig defaults;
    defaults.PosPrefix = QStringLiteral("Pos-");
    defaults.Printer = m_defaultPrinterAsked ? m_defaultPrinter : QString();
    defaults.Logo = m_programFolder + QStringLiteral("QZVLogo.Jpg");
    const TFullInvConfig config = ReadFullInvConfig(ini, defaults);
    m_headOffice = config.HeadOffice;
    m_posPrefix = config.PosPrefix;
    // Any [Config] Printer entry, even an empty one, replaces the system default and stops
    // DefaultPrinter from asking.
    if (ini.ValueExists(QStringLiteral("Config"), QStringLiteral("Printer"))) {
        m_defaultPrinter = config.Printer;
        m_defaultPrinterAsked = true;
    }
    m_logoFile = config.Logo;
    m_fullInvNoMode = config.FullInvNo;
    m_dtFullTInv = config.DtFullTInv;
    m_posDateType = config.PosDateType;

    {
        // The blocker keeps cbReportChange from rereading report settings for every index the
        // refill passes through; Report.ReportName is set once afterwards.
        const QSignalBlocker block(ui->cbReport);
        ui->cbReport->clear();
        ui->cbReport->addItems(ReadReportNames(ini));
        if (ui->cbReport->count() > 0)
            ui->cbReport->setCurrentIndex(0);
        // The configured report is matched exactly and case-sensitively. If it is not found the
        // first item stays selected, and an empty list selects nothing.
        const int index =
            ui->cbReport->findText(config.Report, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        if (index >= 0)
            ui->cbReport->setCurrentIndex(index);
    }
    ui->edPosDate->setEnabled(ini.ReadBool(QStringLiteral("Option"), QStringLiteral("ChangeDate"), false));
    ui->cbReport->setEnabled(ini.ReadBool(QStringLiteral("Option"), QStringLiteral("ChangeForm"), false));
    // The number is typed by hand only in mode 0; other modes produce it in NumberAndStamp.
    ui->edFullInvNo->setEnabled(m_fullInvNoMode == 0);
    Report.ReportName = ui->cbReport->currentText();
    if (m_defaultPrinterAsked)
        Report.DefaultPrinter = m_defaultPrinter;
    // An empty head-office name only warns here; every later connect to it then fails.
    if (TZuvelString::Empty(TVariant(m_headOffice)))
        MessageDlg(kNoHeadOffice, mtError, mbOK);
    ShowLogo();
}

// Changing the report reloads its settings, which decide NeedAddress, NeedFullInvNo and the print
// mode.
void TfmFInv0001::cbReportChange() {
    Report.ReportName = ui->cbReport->currentText();
    Report.ReadReportSettings();
}

// Returns the connection's state, not whether this call connected. Company values and connection
// info are read only when the listed connect succeeds.
bool TfmFInv0001::connectNamed(const QString& name, bool companyValues) {
    TSQLConnection& conn = dmZuvel->ZuvelConnection;
    if (ConnectListedDBMS(conn, name)) {
        if (companyValues)
            ReadCompanyValues(conn);
        ReadDbmsConnectInfo(name);
    }
    return conn.Connected();
}

bool TfmFInv0001::ConnectHeadOffice() {
    return connectNamed(m_headOffice, true);
}

bool TfmFInv0001::ConnectStation() {
    return connectNamed(m_reader.State.StationConnection, false);
}

// Clears the typed number, the reader's state and the totals, and disables printing. The list is
// cleared with repaints suspended.
void TfmFInv0001::ResetSale() {
    ui->edFullInvNo->clear();
    m_reader.Reset();
    ui->lbPshCharge->clear();
    ui->lbThaiBaht->clear();
    EnablePrint(false);
    ui->lvPosD->setUpdatesEnabled(false);
    ui->lvPosD->clear();
    ui->lvPosD->setUpdatesEnabled(true);
}

// Closing AddrBook makes the bound edits show empty. The customer is then unchosen, so printing
// waits for a new one.
void TfmFInv0001::ResetAddress() {
    AddrBook.Close();
    showAddress();
    m_customerKey = -1;
    ui->sbEditAddress->setEnabled(false);
    m_requirementMet = false;
    EnablePrint(false);
}

// Both print buttons follow together, and focus moves to Print only when they are enabled.
void TfmFInv0001::EnablePrint(bool On) {
    ui->bbPrint->setEnabled(On);
    ui->bbSetB4Print->setEnabled(On);
    if (On)
        ui->bbPrint->setFocus();
}

void TfmFInv0001::EnableHeadOfficeButtons(bool On) {
    for (QWidget* w : {static_cast<QWidget*>(ui->sbSearch), static_cast<QWidget*>(ui->sbExtraSearch),
                       static_cast<QWidget*>(ui->sbNewAddress), static_cast<QWidget*>(ui->sbEditAddress),
                       static_cast<QWidget*>(ui->sbReadAbbInv)})
        w->setEnabled(On);
}

// On first activation the head-office connection is tried only as a test: it is closed again at
// once, and the five address and sale buttons are enabled only if the test succeeded. On every
// activation, focus goes to the step still missing.
void TfmFInv0001::FormActivate() {
    if (m_firstActivation) {
        m_firstActivation = false;
        setWindowState(windowState() | Qt::WindowMaximized);
        EnableHeadOfficeButtons(false);
        if (ConnectHeadOffice()) {
            DisConnectDBMS(dmZuvel->ZuvelConnection);
            EnableHeadOfficeButtons(true);
        }
        Report.ReportName = ui->cbReport->currentText();
        if (m_defaultPrinterAsked)
            Report.DefaultPrinter = m_defaultPrinter;
        Report.CheckReportList();
    }
    if (!m_requirementMet)
        ui->edSearch->setFocus();
    else if (m_reader.State.SaleLoaded)
        ui->bbPrint->setFocus();
    else
        ui->edPshNo->setFocus();
}

// Putting CurrentCustomerText back into edSearch lets the next ReadSale reuse m_lastCustomerKey.
void TfmFInv0001::bbCancelClick() {
    ui->edPshNo->clear();
    ui->edSearch->setText(CurrentCustomerText);
    ResetSale();
    ResetAddress();
    ui->edSearch->setFocus();
}

// A missing or unreadable logo file clears the image.
void TfmFInv0001::ShowLogo() {
    QPixmap logo;
    if (QFile::exists(m_logoFile) && logo.load(m_logoFile))
        ui->imgLogo->setPixmap(logo);
    else
        ui->imgLogo->clear();
}

// Lists installed printers only when the InstalledPrinters hook is set; otherwise just the heading
// line shows.
void TfmFInv0001::pmShowPrtNameClick() {
    QStringList lines{QStringLiteral("รายชื่อเครื่องพิมพ์ที่ติดตั้ง :-")};
    if (Report.InstalledPrinters)
        lines += Report.InstalledPrinters();
    MessageDlg(lines.join(QStringLiteral("\r\n")), mtInformation, mbOK);
}

// Writing a ttx file needs an open FullTInv, so the item follows its state each time the menu
// opens.
void TfmFInv0001::pmFileAsmnFilePopup() {
    pmBuildttx->setEnabled(FullTInv.Active());
}

void TfmFInv0001::mnCloseClick() {
    close();
}

// Runs at most once, from whichever of closeEvent or the destructor comes first. It closes the
// datasets before their files are removed, then removes the directory.
void TfmFInv0001::FormDestroy() {
    if (m_destroyed)
        return;
    m_destroyed = true;
    AddrBook.Close();
    FullTInv.Close();
    for (const QString& file : {m_addressFile, m_saleFile, m_printFile})
        if (!file.isEmpty())
            QFile::remove(file);
    ArgList.clear();
    SqlList.clear();
    m_tempDir.remove();
}

// Writes FullTInv's field definitions to the file chosen in the dialog; a cancel or an empty name
// does nothing.
void TfmFInv0001::pmBuildttxClick() {
    if (!FullTInv.Active())
        return;
    DialogRequest request;
    request.kind = DialogKind::SaveFile;
    request.parent = this;
    request.fileName = SaveDialog1.FileName;
    request.filter = SaveDialog1.Filter;
    request.defaultExt = SaveDialog1.DefaultExt;
    const DialogAnswer answer = ExecDialog(request);
    if (!answer.confirmed() || answer.fileName.isEmpty())
        return;
    if (!WriteFieldDefFile(FullTInv, answer.fileName))
        MessageDlg(Format(QStringLiteral("ไม่สามารถบันทึกแฟ้ม %s"), {answer.fileName}), mtError, mbOK);
}

// The connection is closed before the settings dialog opens.
void TfmFInv0001::Config1Click() {
    DisConnectDBMS(dmZuvel->ZuvelConnection);
    {
        // The scope destroys the dialog before ReadSettings, and the head-office test is then
        // repeated with the new settings.
        TfmFInv0002 dialog(this);
        ShowModalDialog(dialog);
    }
    ReadSettings();
    EnableHeadOfficeButtons(false);
    if (ConnectHeadOffice()) {
        DisConnectDBMS(dmZuvel->ZuvelConnection);
        EnableHeadOfficeButtons(true);
    }
}

// ---- reading a sale

QString TfmFInv0001::PshNoDigits() const {
    // Strips '-' and '*' and surrounding spaces: "1234-5678-9012" gives the 12 characters
    // "123456789012".
    QString text = ui->edPshNo->text();
    text.remove(u'-');
    text.remove(u'*');
    return text.trimmed();
}

void TfmFInv0001::sbReadAbbInvClick() {
    ReadSale();
}

void TfmFInv0001::edPshNoChange() {
    // Reacts only to the change from disabled to enabled. Typing the 12th character reads the
    // sale, or moves to the date when the date is editable, while edits that keep 12 characters do
    // not read again.
    const bool complete = PshNoDigits().size() == 12;
    const bool wasEnabled = ui->sbReadAbbInv->isEnabled();
    ui->sbReadAbbInv->setEnabled(complete);
    if (complete && !wasEnabled) {
        if (ui->edPosDate->isEnabled())
            ui->edPosDate->setFocus();
        else
            ReadSale();
    }
}

void TfmFInv0001::edPshNoKeyPress() {
    // A needed invoice number that can be typed and is still empty takes focus first; otherwise
    // the sale is read.
    if (ui->edFullInvNo->isEnabled() && ui->edFullInvNo->text().isEmpty() && Report.Settings.NeedFullInvNo)
        ui->edFullInvNo->setFocus();
    else
        ReadSale();
}

void TfmFInv0001::edPosDateKeyPress() {
    // Enter in the date behaves as Enter in the sale number.
    edPshNoKeyPress();
}

void TfmFInv0001::edFullInvNoKeyPress() {
    ReadSale();
}

// Rows are built first and added in one call with repaints off. Caption fills the first column and
// SubItems the rest.
void TfmFInv0001::showSale() {
    ui->lvPosD->setUpdatesEnabled(false);
    ui->lvPosD->clear();
    QList<QTreeWidgetItem*> items;
    for (const TSaleListItem& line : m_lines.Items) {
        auto* item = new QTreeWidgetItem(QStringList{line.Caption} + line.SubItems);
        for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i)
            item->setTextAlignment(i, kColumns[i].alignment | Qt::AlignVCenter);
        items.append(item);
    }
    ui->lvPosD->addTopLevelItems(items);
    ui->lvPosD->setUpdatesEnabled(true);
    ui->lbThaiBaht->setText(m_lines.ThaiBaht);
    ui->lbPshCharge->setText(m_lines.Charge);
}

void TfmFInv0001::ReadSale() {
    // An invalid date stops the read before anything is reset.
    if (!ui->edPosDate->CheckZuvelDate())
        return;
    try {
        // The typed number and the previously stored one are kept before ResetSale clears them, so
        // FullInvNoToRestore can choose what edFullInvNo shows afterwards.
        const QString remembered = ui->edFullInvNo->text();
        const QString previousStored = m_reader.State.StoredFullInvNo;
        ResetSale();
        TSaleReader::TSettings settings;
        settings.PosPrefix = m_posPrefix;
        settings.PosDateType = m_posDateType;
        settings.DataFilter = Report.Settings.Data;
        const TSaleReader::TFiles files{m_saleFile, m_printFile};
        m_reader.Read(PshNoDigits(), ui->edPosDate->GetZuvelDate(), settings, files, FullTInv, m_lines);
        if (m_reader.State.SaleKey < 0) { // stopped before the lines: the reader showed why
            ui->edPshNo->setFocus();
            return;
        }
        showSale();
        // The sale's own customer, unless the operator has one on the window already.
        if (m_reader.State.CustomerKey > 0 && !AddrBook.Active())
            m_customerKey = m_reader.State.CustomerKey;
        if (!m_reader.State.StoredFullInvNo.isEmpty())
            ui->edFullInvNo->setText(m_reader.State.StoredFullInvNo);
        ui->edFullInvNo->setText(
            TSaleReader::FullInvNoToRestore(remembered, previousStored, ui->edFullInvNo->text()));

        // A sale that already has a stored invoice number was printed before. Its customer is
        // reloaded and a warning shown, and SaleLoaded stays true only when the report allows a
        // reprint, which keeps Print disabled otherwise.
        if (!m_reader.State.StoredFullInvNo.isEmpty()) {
            // The key is taken before ResetAddress sets m_customerKey to -1.
            const std::int32_t key =
                m_reader.State.CustomerKey > 0 ? m_reader.State.CustomerKey : m_customerKey;
            ResetAddress();
            m_customerKey = key;
            if (ConnectHeadOffice()) {
                m_requirementMet = LoadAddress() || !Report.Settings.NeedAddress;
                MessageDlg(kPrintedBefore, mtWarning, mbOK);
                m_reader.State.SaleLoaded = m_reader.State.SaleLoaded && Report.Settings.Reprint;
                if (!Report.Settings.Reprint)
                    ui->edPshNo->setFocus();
            } else {
                MessageDlg(kNoAddressDatabase, mtError, mbOK);
                m_requirementMet = false;
            }
        } else if (m_requirementMet) {
            // a customer chosen before the sale was read stays
        } else if (ui->edSearch->text() == CurrentCustomerText && m_lastCustomerKey > 0) {
            // The search box still shows CurrentCustomerText, so the customer of the last print is
            // loaded again.
            ResetAddress();
            m_customerKey = m_lastCustomerKey;
            if (ConnectHeadOffice()) {
                m_requirementMet = LoadAddress() || !Report.Settings.NeedAddress;
            } else {
                MessageDlg(kNoAddressDatabase, mtError, mbOK);
                m_requirementMet = false;
            }
        } else {
            // With no customer, the requirement is met only when the report does not need an
            // address.
            m_requirementMet = !Report.Settings.NeedAddress;
        }
        // Closes any connection the branches above opened, whichever branch ran.
        DisConnectDBMS(dmZuvel->ZuvelConnection);

        if (!m_requirementMet) {
            ui->edSearch->setFocus();
            return;
        }
        // Even with both sale and customer present, a needed and typeable invoice number must be
        // entered before Print is enabled.
        if (ui->edFullInvNo->isEnabled() && ui->edFullInvNo->text().isEmpty() &&
            Report.Settings.NeedFullInvNo) {
            ui->edFullInvNo->setFocus();
            return;
        }
        EnablePrint(m_requirementMet && m_reader.State.SaleLoaded);
    } catch (const std::exception& e) {
        // The exception text fills kReadError. The sale is cleared and the connection closed, so
        // no half-read sale can be printed.
        MessageDlg(Format(kReadError, {QString::fromUtf8(e.what())}), mtError, mbOK);
        ResetSale();
        DisConnectDBMS(dmZuvel->ZuvelConnection);
    }
}

// ---- customer

void TfmFInv0001::showAddress() {
    // Each edit rereads its field from AddrBook, which shows empty when the dataset is closed.
    // Cursor 0 keeps the start of long text visible.
    for (const char* name : kAddressEdits) {
        auto* edit = findChild<TDBEdit*>(QLatin1String(name));
        edit->RefreshField();
        edit->setCursorPosition(0);
    }
}

void TfmFInv0001::customerChosen(bool loaded) {
    // Print is enabled only once the sale is loaded; otherwise focus moves on to the sale number.
    m_requirementMet = loaded || !Report.Settings.NeedAddress;
    if (m_reader.State.SaleLoaded)
        EnablePrint(m_requirementMet && m_reader.State.SaleLoaded);
    else
        ui->edPshNo->setFocus();
}

void TfmFInv0001::sbSearchClick() {
    SearchAddrBook();
}

void TfmFInv0001::edSearchKeyPress(bool Enter) {
    // Any key press removes the CurrentCustomerText marker, so typed text replaces it and the last
    // customer is no longer reused.
    if (ui->edSearch->text() == CurrentCustomerText)
        ui->edSearch->clear();
    if (Enter)
        SearchAddrBook();
}

void TfmFInv0001::SearchAddrBook() {
    const QString text = ui->edSearch->text();
    // Blank text is refused before the current customer is dropped.
    if (TZuvelString::Empty(TVariant(text))) {
        ui->edSearch->setFocus();
        MessageDlg(kNoSearchText, mtError, mbOK);
        return;
    }
    ResetAddress();
    if (!ConnectHeadOffice())
        return;
    TSQLConnection& conn = dmZuvel->ZuvelConnection;
    try {
        std::int32_t key = -1;
        // Only a single match loads a customer. No match or several matches leave none chosen, and
        // the connection is closed in every case, even after an exception.
        if (SearchAddrBookKey(conn, text, key) == TAddrSearchResult::One) {
            m_customerKey = key;
            customerChosen(LoadAddress());
        }
    } catch (const std::exception& e) {
        MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
    }
    DisConnectDBMS(conn);
}

bool TfmFInv0001::LoadAddress() {
    // Needs an open head-office connection. On an error or a missing row it shows a message and
    // returns false without touching AddrBook.
    bool found = false;
    try {
        found = SaveAddressFile(dmZuvel->ZuvelConnection, m_customerKey, m_addressFile);
    } catch (const std::exception& e) {
        MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
        return false;
    }
    if (!found) {
        MessageDlg(kAddressNotFound, mtError, mbOK);
        return false;
    }
    // The dataset is reloaded from the file that was just written and made read-only; editing goes
    // through the entry form.
    AddrBook.Close();
    AddrBook.LoadFromFile(m_addressFile);
    AddrBook.ReadOnly = true;
    showAddress();
    ui->sbEditAddress->setEnabled(true);
    return true;
}

bool TfmFInv0001::loadCustomer(std::int32_t key) {
    m_customerKey = key;
    return LoadAddress();
}

void TfmFInv0001::sbExtraSearchClick() {
    ResetAddress();
    if (!ConnectHeadOffice())
        return;
    // Mode 1 with this filter argument. On confirmation, the search form leaves the chosen key as
    // the first argument.
    ArgList = QStringList{QStringLiteral("AND (ADDB_KEY > 0)")};
    if (FindAddressBook && FindAddressBook(1, ArgList) && !ArgList.isEmpty())
        customerChosen(loadCustomer(ArgList.first().trimmed().toInt()));
    DisConnectDBMS(dmZuvel->ZuvelConnection);
}

void TfmFInv0001::openEntryForm(const QString& argument) {
    ResetAddress();
    if (!ConnectHeadOffice())
        return;
    TSQLConnection& conn = dmZuvel->ZuvelConnection;
    // The key generator exists only while the entry form is open. It is released and the
    // connection closed on both the normal and the exception path, and the exception is passed on.
    ZuvelGenKeyIntf = std::make_unique<TZuvelGenKeyIntf>(false, QStringLiteral("ZInvoice"),
                                                         QStringLiteral("FConnectionName"), &conn);
    try {
        ArgList = QStringList{argument};
        if (EditAddressBook)
            EditAddressBook(1, ArgList);
        // The form returns the saved key as the first argument, and only a positive key loads a
        // customer.
        const int key = ArgList.isEmpty() ? -1 : ArgList.first().trimmed().toInt();
        if (key > 0)
            customerChosen(loadCustomer(key));
    } catch (...) {
        ZuvelGenKeyIntf.reset();
        DisConnectDBMS(conn);
        throw;
    }
    ZuvelGenKeyIntf.reset();
    DisConnectDBMS(conn);
}

void TfmFInv0001::sbNewAddressClick() {
    // "-1" opens the form for a new entry.
    openEntryForm(QStringLiteral("-1"));
}

void TfmFInv0001::sbEditAddressClick() {
    // ResetAddress disables this button, so it runs only while a customer is loaded.
    const std::int32_t key = m_customerKey;
    openEntryForm(QString::number(key));
}

// ---- numbering, stamping, printing

void TfmFInv0001::bbPrintClick() {
    PrintInvoice(false);
}

void TfmFInv0001::bbSetB4PrintClick() {
    PrintInvoice(true);
}

// "?" marks failure, whether the connection could not be made or drawing threw.
QString TfmFInv0001::DrawFullInvNo() {
    if (!ConnectHeadOffice())
        return QStringLiteral("?");
    TSQLConnection& conn = dmZuvel->ZuvelConnection;
    QString result = QStringLiteral("?");
    try {
        result = DrawDocumentNumber(conn, m_dtFullTInv, ui->edPosDate->GetZuvelDate());
    } catch (const std::exception& e) {
        MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
    }
    DisConnectDBMS(conn);
    return result;
}

bool TfmFInv0001::NumberAndStamp() {
    QString number = ui->edFullInvNo->text();
    bool ok = false;
    // Mode 2 draws a number from the document type, unless one was already typed or restored.
    // Other modes go through NumberWithoutDrawing, which may explain a refusal in its message.
    if (m_fullInvNoMode == 2) {
        if (m_dtFullTInv < 0) {
            MessageDlg(kNoDocType, mtError, mbOK);
            return false;
        }
        if (number.isEmpty()) {
            const QString drawn = DrawFullInvNo();
            if (drawn == QStringLiteral("?")) {
                MessageDlg(kNoDocType, mtError, mbOK);
                return false;
            }
            number = drawn;
        }
        ok = true;
    } else {
        QString message;
        ok = NumberWithoutDrawing(m_fullInvNoMode, Report.Settings.NeedFullInvNo, PshNoDigits(), number,
                                  message);
        if (!message.isEmpty())
            MessageDlg(message, mtError, mbOK);
    }
    if (!ok)
        return false;
    ui->edFullInvNo->setText(number);

    // Stamping happens only when the report asks for it and the station connects; if the connect
    // fails, ok stays true and printing goes on.
    if (Report.Settings.UpdatePosData && ConnectStation()) {
        TSQLConnection& conn = dmZuvel->ZuvelConnection;
        // The count rises before the stamp and stays raised even if stamping fails.
        m_reader.State.PrintCount += 1;
        QString error;
        ok = m_pos.StampSale(conn, m_reader.State.TableSuffix, m_reader.State.SaleKey, number,
                             m_reader.State.PrintCount, m_customerKey, error);
        DisConnectDBMS(conn);
        if (!ok)
            MessageDlg(error, mtError, mbOK);
    }
    return ok;
}

// Shows any failure from printTextForm.
void TfmFInv0001::PrintTextForm() {
    const TPrintOutcome outcome = printTextForm();
    if (!outcome.ok)
        MessageDlg(outcome.error, mtError, mbOK);
}

TPrintOutcome TfmFInv0001::printTextForm() {
    TPrintLines lines;
    // Fills the lines for the form. Printing follows only when ZFrmIntf.Driver is 0; otherwise the
    // fill outcome is returned as it is.
    TPrintOutcome outcome = ZFrmIntf.Fill(FullTInv, lines, 2, Report.Settings.Printer);
    if (outcome.ok && ZFrmIntf.Driver == 0)
        outcome = ZFrmIntf.Print(lines, Report.Settings.Printer, QString());
    return outcome;
}

// Mode 1 asks the report engine, and modes other than 0 and 1 pass. Mode 0 checks in order the
// fill, the form's field items, then the printer, and reports the first problem under the report's
// section name.
bool TfmFInv0001::CheckPrintPath() {
    if (Report.Settings.PrintMode == 1)
        return Report.CheckReportEngine(FullTInv);
    if (Report.Settings.PrintMode != 0)
        return true;
    QString problem = ZFrmIntf.TryFill(FullTInv).error;
    // A form written for another sale-line kind would print its field names, or take them as 0
    // in its formulas and sums.
    if (problem.isEmpty())
        problem = ZFrmIntf.MissingFieldItem(FullTInv);
    if (problem.isEmpty() && !ZFrmIntf.CanPrintOn(Report.Settings.Printer))
        problem = Format(QStringLiteral("ไม่พบเครื่องพิมพ์ %s"), {Report.Settings.Printer});
    if (problem.isEmpty())
        return true;
    MessageDlg(Format(QStringLiteral("%s : %s"), {Report.SectionName, problem}), mtError, mbOK);
    return false;
}

void TfmFInv0001::bbHelpClick() {
    ShowControlHelp(focusWidget(), 0);
}

void TfmFInv0001::PrintInvoice(bool PrinterSetup) {
    // Settings are reread for the selected report each time, with the system default printer asked
    // for now if no setting gave one.
    Report.ReportName = ui->cbReport->currentText();
    Report.DefaultPrinter = DefaultPrinter();
    if (!Report.ReadReportSettings())
        return;
    // Everything that can refuse the print is asked before a number is used up.
    if (!CheckPrintPath())
        return;
    if (!NumberAndStamp())
        return;
    const QString number = ui->edFullInvNo->text();
    QString failure;
    TPrintOutcome queued; // a job left waiting on the printer's queue
    try {
        CompletePrintData(FullTInv, AddrBook, m_posDateType, number, m_reader.State.PrintCount,
                          m_customerKey);
        // When the PrintPath hook is set, it replaces the built-in printing for modes 0 and 1.
        if ((Report.Settings.PrintMode == 0 || Report.Settings.PrintMode == 1) && PrintPath) {
            failure = PrintPath(FullTInv, PrinterSetup);
        } else if (Report.Settings.PrintMode == 0) {
            queued = printTextForm();
            failure = queued.ok ? QString() : queued.error;
        } else if (Report.Settings.PrintMode == 1) {
            failure = Report.PrintReport(FullTInv, PrinterSetup);
            // A nonzero job id means the report engine left the job waiting on the queue.
            queued.queued = Report.QueuedJob.JobId != 0;
            queued.jobId = Report.QueuedJob.JobId;
            queued.printer = Report.QueuedJob.Printer;
        }
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // A failure message takes precedence over the queued warning.
    if (!failure.isEmpty())
        MessageDlg(PrintFailedText(number, failure), mtError, mbOK);
    else if (queued.queued)
        MessageDlg(PrintQueuedText(number, queued.printer, queued.jobId), mtWarning, mbOK);
    // Whatever the outcome, the window resets. The customer is remembered, and CurrentCustomerText
    // in edSearch lets ReadSale reuse that customer for the next sale.
    m_lastCustomerKey = m_customerKey;
    ui->edPshNo->clear();
    ui->edSearch->setText(CurrentCustomerText);
    ResetSale();
    ResetAddress();
    ui->edSearch->setFocus();
}

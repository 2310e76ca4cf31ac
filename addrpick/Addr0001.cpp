/*
 * The picker's main window. A quick search, a detailed search and an entry form each end in a
 * customer key, which TAddrPicker loads from the head office into AddrBook and copies to the
 * branch. showAddress then refreshes the read-only data-aware edits, which are bound to AddrBook
 * through dsAddrBook. Each action that reaches a database opens the shared connection only for its
 * own work. The first show tries both configured connections once. After the settings dialog,
 * ReadSettings clears the shown customer and rereads both names.
 */
#include "addrpick/Addr0001.h"

#include "addrpick/Addr0002.h"
#include "framework/addressbook/LinkProg.h"
#include "framework/data/DataM.h"
#include "framework/keys/ZvGkIntf.h"
#include "platform/dialogs/Dialogs.h"
#include "ui_Addr0001.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>

// Set by the first window constructed and cleared only by that window's destructor, so a second
// window leaves it pointing at the first.
TfmAddr0001* fmAddr0001 = nullptr;

namespace {
// Placeholder text that may stand in the search field; both the search and any key press clear it
// first, so it is never searched for.
const QString kCurrentCustomer = QStringLiteral("< ลูกค้าปัจจุบัน >");
// Window rectangle in an 800 × 600 design space, scaled to the primary screen in FormCreate.
const QRect kDesign(0, 0, 605, 264);
} // namespace

TfmAddr0001::TfmAddr0001(QWidget* owner)
    : QWidget(owner), Picker(dmZuvel->ZuvelConnection), ui(std::make_unique<Ui::TfmAddr0001>()) {
    ui->setupUi(this);
    if (!fmAddr0001)
        fmAddr0001 = this;
    // The File button's menu is parented to the button, so Qt deletes it with the button.
    auto* menu = new QMenu(ui->tbFile);
    menu->setObjectName(QStringLiteral("pmFileAsmnFile"));
    QAction* config = menu->addAction(QStringLiteral("ตั้งค่า"));
    config->setObjectName(QStringLiteral("Config1"));
    QAction* close = menu->addAction(QStringLiteral("ปิด"));
    close->setObjectName(QStringLiteral("mnClose"));
    ui->tbFile->setMenu(menu);
    ui->tbFile->setPopupMode(QToolButton::InstantPopup);
    connect(config, &QAction::triggered, this, &TfmAddr0001::Config1Click);
    connect(close, &QAction::triggered, this, &TfmAddr0001::mnCloseClick);
    connect(ui->sbSearch, &QToolButton::clicked, this, &TfmAddr0001::sbSearchClick);
    connect(ui->sbExtraSearch, &QToolButton::clicked, this, &TfmAddr0001::sbExtraSearchClick);
    connect(ui->sbNewAddress, &QToolButton::clicked, this, &TfmAddr0001::sbNewAddressClick);
    connect(ui->sbEditAddress, &QToolButton::clicked, this, &TfmAddr0001::sbEditAddressClick);
    // The default launchers call the framework's forms with Mode narrowed to std::uint8_t; every
    // caller in this window passes 1.
    FindAddressBook = [this](int Mode, QStringList& Args) {
        return ExecFindAddressBook(this, Args, static_cast<std::uint8_t>(Mode));
    };
    EditAddressBook = [this](int Mode, QStringList& Args) {
        ExecAddressBook(this, Args, static_cast<std::uint8_t>(Mode));
    };
    // Key presses in the search field pass through eventFilter, so that Return or Enter starts a
    // search.
    ui->edSearch->installEventFilter(this);
    const std::pair<TDBEdit*, const char*> fields[] = {{ui->dbeCompanyName, "ADDB_COMPANY"},
                                                       {ui->dbeBranch, "ADDB_BRANCH"},
                                                       {ui->dbeAddr1, "ADDB_ADDB_1"},
                                                       {ui->dbeAddr2, "ADDB_ADDB_2"},
                                                       {ui->dbeAddr3, "ADDB_ADDB_3"},
                                                       {ui->dbeProvince, "ADDB_PROVINCE"},
                                                       {ui->dbePost, "ADDB_POST"},
                                                       {ui->dbePhone, "ADDB_PHONE"},
                                                       {ui->dbeFax, "ADDB_FAX"},
                                                       {ui->dbeWebSite, "ADDB_WEBSITE"}};
    // Every address edit is read-only and bound by field name to AddrBook through dsAddrBook; an
    // address changes only through the entry form.
    for (const auto& [edit, field] : fields) {
        edit->setReadOnly(true);
        edit->SetDataField(QLatin1String(field));
        edit->SetDataSource(&dsAddrBook);
    }
    // FormCreate runs last, so the edits are already bound when ReadSettings refreshes them.
    FormCreate();
}

TfmAddr0001::~TfmAddr0001() {
    AddrBook.Close();
    // Clears the global only when it points at this window.
    if (fmAddr0001 == this)
        fmAddr0001 = nullptr;
}

// Each coordinate is multiplied in 64 bits before dividing, so large screen sizes cannot overflow
// int. Example: kDesign 605 × 264 on a 1920 × 1080 screen gives a width of 1920·605/800 = 1452 and
// a height of 1080·264/600 = 475 (475.2 truncated).
QRect TfmAddr0001::ScaleToScreen(const QRect& design, int screenWidth, int screenHeight) {
    return QRect(static_cast<int>(static_cast<qint64>(screenWidth) * design.left() / 800),
                 static_cast<int>(static_cast<qint64>(screenHeight) * design.top() / 600),
                 static_cast<int>(static_cast<qint64>(screenWidth) * design.width() / 800),
                 static_cast<int>(static_cast<qint64>(screenHeight) * design.height() / 600));
}

void TfmAddr0001::FormCreate() {
    // Without a primary screen the geometry from the form file stays.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(ScaleToScreen(kDesign, screen->geometry().width(), screen->geometry().height()));
    // Re-arms the one-time connection check in FormActivate.
    m_firstActivation = true;
    Picker.CustomerKey = -1;
    dsAddrBook.SetDataSet(&AddrBook);
    ui->edSearch->clear();
    // ReadSettings closes AddrBook, resets the key and rereads ZAddress.ini, with a message for
    // each unset name.
    ReadSettings();
}

void TfmAddr0001::ReadSettings() {
    ResetAddress();
    Picker.ReadSettings();
}

void TfmAddr0001::ResetAddress() {
    AddrBook.Close();
    Picker.CustomerKey = -1;
    showAddress();
}

void TfmAddr0001::showAddress() {
    // Editing needs a loaded customer, so the button follows AddrBook being open.
    ui->sbEditAddress->setEnabled(AddrBook.Active());
    // Every TDBEdit child rereads its field, so the edits empty when AddrBook is closed.
    for (TDBEdit* e : findChildren<TDBEdit*>())
        e->RefreshField();
}

void TfmAddr0001::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormActivate();
}

// Acts on the first show only: each configured connection is opened once and closed again, so a
// connection problem shows when the window first appears rather than at the first search.
void TfmAddr0001::FormActivate() {
    if (!m_firstActivation)
        return;
    if (Picker.ConnectHeadOffice())
        Picker.Disconnect();
    if (Picker.ConnectBranch())
        Picker.Disconnect();
    m_firstActivation = false;
    ui->edSearch->setFocus();
}

void TfmAddr0001::SearchAddrBook() {
    // The placeholder is cleared before searching so it is never sent as search text.
    if (ui->edSearch->text() == kCurrentCustomer)
        ui->edSearch->clear();
    // A NoText result puts focus back in the field. showAddress runs on every result to follow
    // whatever Search left in AddrBook.
    if (Picker.Search(ui->edSearch->text(), AddrBook) == TAddrSearchResult::NoText)
        ui->edSearch->setFocus();
    showAddress();
}

void TfmAddr0001::sbSearchClick() {
    SearchAddrBook();
}

bool TfmAddr0001::eventFilter(QObject* watched, QEvent* event) {
    // Any key press first clears the placeholder. Return and Enter are consumed after searching,
    // so the edit does not handle them as well; other keys go on to the edit.
    if (watched == ui->edSearch && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (ui->edSearch->text() == kCurrentCustomer)
            ui->edSearch->clear();
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            SearchAddrBook();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfmAddr0001::chosen(std::int32_t key) {
    Picker.CustomerKey = key;
    // LoadAddress needs the head-office connection already open. CopyToBranch then switches the
    // connection to the branch, unless both names are the same connection.
    if (Picker.LoadAddress(AddrBook))
        Picker.CopyToBranch(AddrBook);
    showAddress();
}

void TfmAddr0001::sbExtraSearchClick() {
    // Clearing first means a cancelled or failed search leaves no customer shown.
    ResetAddress();
    if (!Picker.ConnectHeadOffice())
        return;
    try {
        // The search form gets one filter clause limiting it to positive keys; on success the
        // first element holds the chosen key as text.
        ArgList = QStringList{QStringLiteral("AND (ADDB_KEY > 0)")};
        // The launcher must return true and leave a non-empty list; text that does not parse
        // becomes key 0.
        if (FindAddressBook && FindAddressBook(1, ArgList) && !ArgList.isEmpty())
            chosen(ArgList.first().trimmed().toInt());
    } catch (const std::exception& e) {
        zv::MessageDlg(QString::fromUtf8(e.what()), zv::mtError, zv::mbOK);
    }
    Picker.Disconnect();
}

void TfmAddr0001::openEntryForm(const QString& argument) {
    ResetAddress();
    if (!Picker.ConnectHeadOffice())
        return;
    // The entry form draws a new ADDB_KEY from the process's key client: one around the form,
    // key server off, on the head office's connection and its DConnect.ini section.
    ZuvelGenKeyIntf = std::make_unique<TZuvelGenKeyIntf>(false, QStringLiteral("ZAddress"),
                                                         Picker.Config.HeadOffice, &dmZuvel->ZuvelConnection);
    try {
        // The argument is "-1" for a new customer, or the shown key; afterwards the first element
        // is read back as the saved key.
        ArgList = QStringList{argument};
        if (EditAddressBook)
            EditAddressBook(1, ArgList);
        const int key = ArgList.isEmpty() ? -1 : ArgList.first().trimmed().toInt();
        // Only a positive key is loaded, so an empty list (-1), a returned -1 or unparsable text
        // (0) shows nothing.
        if (key > 0)
            chosen(key);
    } catch (const std::exception& e) {
        zv::MessageDlg(QString::fromUtf8(e.what()), zv::mtError, zv::mbOK);
    }
    // The key client is released before the connection closes; the catch above does not leave the
    // method, so this also runs after an error.
    ZuvelGenKeyIntf.reset();
    Picker.Disconnect();
}

void TfmAddr0001::sbNewAddressClick() {
    openEntryForm(QStringLiteral("-1"));
}

void TfmAddr0001::sbEditAddressClick() {
    // The key is read here because openEntryForm's ResetAddress sets CustomerKey to -1 before the
    // form opens. The button is enabled only while AddrBook is open.
    const std::int32_t key = Picker.CustomerKey;
    openEntryForm(QString::number(key));
}

void TfmAddr0001::Config1Click() {
    // The connection is closed before the dialog. Afterwards ReadSettings clears the shown
    // customer and rereads both names, whether the dialog was accepted or cancelled.
    Picker.Disconnect();
    {
        // The block ends the dialog before ReadSettings reads ZAddress.ini again.
        TfmAddr0002 dialog(this);
        zv::ShowModalDialog(dialog);
    }
    ReadSettings();
}

void TfmAddr0001::mnCloseClick() {
    close();
}

/*
 * Settings dialog that fills two non-editable combo boxes with the sorted connection names from
 * GetConnectNames and selects the names stored in ZAddress.ini. On OK it writes the two current
 * texts back through WriteZAddressConfig. The ini object opened in FormCreate lives as long as the
 * dialog and serves both LoadConfig and bbOkClick.
 */
#include "addrpick/Addr0002.h"

#include "addrpick/AddrPick.h"
#include "framework/forms/Standard.h"
#include "platform/core/Exceptions.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ini/IniFile.h"
#include "share/dbxConf.h"
#include "ui_Addr0002.h"

#include <QKeyEvent>

TfmAddr0002::TfmAddr0002(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::TfmAddr0002>()) {
    ui->setupUi(this);
    connect(ui->bbOk, &QPushButton::clicked, this, &TfmAddr0002::bbOkClick);
    connect(ui->bbCancel, &QPushButton::clicked, this, &TfmAddr0002::bbCancelClick);
    connect(ui->bbHelp, &QPushButton::clicked, this, &TfmAddr0002::bbHelpClick);
    for (QComboBox* box : {ui->cbHODataBaseName, ui->cbBrDataBaseName}) {
        // Printable key presses are discarded by eventFilter, so typing cannot change the
        // selection; only the list and navigation keys can.
        box->installEventFilter(this);
        box->setEditable(false);
    }
    FormCreate();
}

TfmAddr0002::~TfmAddr0002() = default;

void TfmAddr0002::FormCreate() {
    m_ini = std::make_unique<zv::TIniFile>(ZAddressIniFileName());
    QStringList names;
    GetConnectNames(names);
    names.sort(Qt::CaseInsensitive);
    ui->cbHODataBaseName->clear();
    ui->cbHODataBaseName->addItems(names);
    // Until LoadConfig runs, the head office defaults to the first sorted name and the branch has
    // no selection.
    ui->cbHODataBaseName->setCurrentIndex(names.isEmpty() ? -1 : 0);
    ui->cbBrDataBaseName->clear();
    ui->cbBrDataBaseName->addItems(names);
    ui->cbBrDataBaseName->setCurrentIndex(-1);
    LoadConfig();
}

void TfmAddr0002::LoadConfig() {
    const TZAddressConfig c = ReadZAddressConfig(*m_ini);
    // A stored name missing from the list leaves that box's default. OK then writes the default,
    // or an empty branch, since currentText is empty at index -1.
    if (const int i = ui->cbHODataBaseName->findText(c.HeadOffice); i >= 0)
        ui->cbHODataBaseName->setCurrentIndex(i);
    if (const int i = ui->cbBrDataBaseName->findText(c.Branch); i >= 0)
        ui->cbBrDataBaseName->setCurrentIndex(i);
}

void TfmAddr0002::bbOkClick() {
    try {
        WriteZAddressConfig(*m_ini,
                            {ui->cbHODataBaseName->currentText(), ui->cbBrDataBaseName->currentText()});
    } catch (const zv::Exception& e) {
        zv::MessageDlg(e.Message(), zv::mtError, zv::mbOK);
        return;
    }
    accept();
}

void TfmAddr0002::bbCancelClick() {
    reject();
}

void TfmAddr0002::bbHelpClick() {
    ShowHelpContext(0);
}

bool TfmAddr0002::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        (watched == ui->cbHODataBaseName || watched == ui->cbBrDataBaseName)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keys with printable text are consumed. Arrows, Tab and Escape carry no printable text,
        // so they pass on and keep navigation working.
        if (!key->text().isEmpty() && key->text().at(0).isPrint())
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

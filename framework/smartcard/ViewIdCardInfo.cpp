/*
 * A dialog that lists the PC/SC readers and lets the user connect, send raw hex commands, and read
 * a Thai ID card into its fields. The widgets are built lazily by Widgets(), and every method
 * reaches the UI through it. The form owns a TPCSC manager whose callbacks log reader and card
 * events. Each open form registers in a shared list, and the application's idle handler is routed
 * to the newest form so that the manager's events get processed. Reading goes through
 * TIdCardReading, whose send function is SendCommand on the selected reader.
 */
#include "framework/smartcard/ViewIdCardInfo.h"

#include "framework/smartcard/AppIdle.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/ZuvelApplication.h"
#include "platform/pcsc/YK_Tools.h"
#include "ui_ViewIdCardInfo.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <algorithm>
#include <vector>

using namespace zv::pcsc;

namespace {

// The live forms, oldest first: the newest one gets the application's idle calls; when the last
// one goes, the handler that was there before the first is put back.
std::vector<TfmViewIdCardInfo*>& LiveForms() {
    // Forms add themselves in the constructor and remove themselves in the destructor; only the
    // last entry receives idle calls.
    static std::vector<TfmViewIdCardInfo*> forms;
    return forms;
}

// The handler that was installed before the first form replaced it. It is put back when the last
// form is destroyed.
TIdleEvent& HandlerBeforeForms() {
    static TIdleEvent handler;
    return handler;
}

// The code is shown as its unsigned 32-bit pattern, uppercase and padded to 8 digits, so negative
// LONG codes print as full hex words.
QString CodeHex(LONG code) {
    return QString::number(static_cast<std::uint32_t>(code), 16).toUpper().rightJustified(8, u'0');
}

QString StateText(std::uint8_t state) {
    switch (state) {
    case CARD_STATE_EXCLUSIVE:
        return QStringLiteral("exclusive");
    case CARD_STATE_SHARED:
        return QStringLiteral("shared");
    case CARD_STATE_AVAILABLE:
        return QStringLiteral("available");
    case CARD_STATE_BAD:
        return QStringLiteral("bad card");
    case CARD_STATE_NONE:
        return QStringLiteral("no card");
    default:
        return QStringLiteral("unknown");
    }
}

// Draws a reader: its name, and for a known reader the card state under it.
class TReaderItemDelegate : public QStyledItemDelegate {
public:
    explicit TReaderItemDelegate(TfmViewIdCardInfo* form) : QStyledItemDelegate(form), m_form(form) {}

    // A fixed row height of 30 pixels leaves room for the name line and the state line below it.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), 30};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        painter->save();
        const QRect r = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        // Colours are hard-coded instead of taken from the palette.
        painter->fillRect(r, selected ? QColor(255, 206, 0) : QColor(Qt::white));
        const QString name = index.data().toString();
        QFont font = option.font;
        font.setPixelSize(11);
        painter->setFont(font);
        const int ascent = QFontMetrics(font).ascent();
        painter->setPen(Qt::black);
        painter->drawText(r.left() + 4, r.top() + 2 + ascent, name);
        // Rows whose name the manager does not know show only the name, with no state line.
        const TPCSC* manager = m_form->Manager();
        if (const TPCSCReader* reader = manager ? manager->FindReader(name) : nullptr) {
            QString text;
            QColor colour = Qt::gray;
            switch (reader->State) {
            case CARD_STATE_EXCLUSIVE:
            case CARD_STATE_SHARED:
            case CARD_STATE_AVAILABLE:
                text = QStringLiteral("Card state = ") + StateText(reader->State) +
                       QStringLiteral(", ATR = ") + reader->AtrHex();
                // Only the three card-present states are drawn green with the ATR; the others stay
                // gray.
                colour = Qt::darkGreen;
                break;
            case CARD_STATE_BAD:
                text = QStringLiteral("Card state = bad card");
                break;
            case CARD_STATE_NONE:
                text = QStringLiteral("Card state = no card");
                break;
            default:
                text = QStringLiteral("Card state = unknown");
                break;
            }
            painter->setPen(colour);
            // The second line is indented 20 pixels and sits 13 pixels below the name's baseline
            // offset.
            painter->drawText(r.left() + 20, r.top() + 15 + ascent, text);
        }
        painter->restore();
    }

private:
    TfmViewIdCardInfo* m_form;
};

} // namespace

// The first live form installs a handler that forwards to whichever form is newest, and saves the
// previous handler; later forms only join the list.
TfmViewIdCardInfo::TfmViewIdCardInfo(QWidget* owner, TWidgets widgets) : QDialog(owner) {
    setProperty("helpContext", HelpContext);
    // FormCreate
    if (LiveForms().empty())
        HandlerBeforeForms() = SetApplicationOnIdle([](bool& done) {
            // The forwarder checks the list again, because it can run after the last form is gone
            // and before the old handler has been restored.
            if (!LiveForms().empty())
                LiveForms().back()->AppIdle(done);
        });
    LiveForms().push_back(this);
    m_pcsc = std::make_unique<TPCSC>();
    // Otherwise the UI is built on first use or when the form is first shown.
    if (widgets == TWidgets::Now)
        Widgets();
}

// Built once. Every method reaches the UI through here, so a form created without widgets still
// works when first touched.
Ui::TfmViewIdCardInfo& TfmViewIdCardInfo::Widgets() {
    if (m_widgets)
        return *m_widgets;
    // m_widgets is set before ClearCardFields and UpdateButtons run below. Their own Widgets()
    // calls therefore return early instead of recursing.
    m_widgets = std::make_unique<Ui::TfmViewIdCardInfo>();
    Ui::TfmViewIdCardInfo& ui = *m_widgets;
    ui.setupUi(this);
    ui.PageControl1->setTabVisible(ui.PageControl1->indexOf(ui.tsSmartCardReader), false);
    ui.ReaderListBox->setItemDelegate(new TReaderItemDelegate(this));
    ui.CommandComboBox->lineEdit()->setMaxLength(260);
    // The filter goes on both the combo and its line edit, because key and focus events arrive at
    // the editor.
    ui.CommandComboBox->installEventFilter(this);
    ui.CommandComboBox->lineEdit()->installEventFilter(this);
    ui.ImageProgressBar->setVisible(false);

    connect(ui.btConnect, &QPushButton::clicked, this, &TfmViewIdCardInfo::btConnectClick);
    connect(ui.btRead, &QPushButton::clicked, this, &TfmViewIdCardInfo::btReadClick);
    connect(ui.btSave, &QPushButton::clicked, this, &TfmViewIdCardInfo::btSaveClick);
    connect(ui.ConnectSharedButton, &QPushButton::clicked, this,
            &TfmViewIdCardInfo::ConnectSharedButtonClick);
    connect(ui.ConnectExclusiveButton, &QPushButton::clicked, this,
            &TfmViewIdCardInfo::ConnectExclusiveButtonClick);
    connect(ui.ConnectDirectButton, &QPushButton::clicked, this,
            &TfmViewIdCardInfo::ConnectDirectButtonClick);
    connect(ui.DisconnectButton, &QPushButton::clicked, this, &TfmViewIdCardInfo::DisconnectButtonClick);
    connect(ui.TransmitButton, &QPushButton::clicked, this, &TfmViewIdCardInfo::TransmitButtonClick);
    connect(ui.ReaderListBox, &QListWidget::itemSelectionChanged, this, &TfmViewIdCardInfo::UpdateButtons);
    connect(ui.CommandComboBox, &QComboBox::editTextChanged, this, &TfmViewIdCardInfo::CommandChanged);

    ui.LogMemo->clear();
    ClearCardFields();
    UpdateButtons();
    return ui;
}

void TfmViewIdCardInfo::setVisible(bool visible) {
    if (visible)
        Widgets();
    QDialog::setVisible(visible);
}

TfmViewIdCardInfo::~TfmViewIdCardInfo() {
    // FormDestroy: the manager first (it stops its watcher), then the idle handler.
    m_pcsc.reset();
    auto& forms = LiveForms();
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    // Only the last form's exit restores the earlier handler; a form closing while others remain
    // leaves the forwarder in place.
    if (forms.empty())
        SetApplicationOnIdle(std::move(HandlerBeforeForms()));
}

void TfmViewIdCardInfo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TfmViewIdCardInfo::FormActivate() {
    // Runs only on the first show; later shows keep the callbacks and watcher already set up.
    if (m_activated)
        return;
    m_activated = true;
    // Without a valid context no callbacks are installed and Start is never called, so the reader
    // list stays empty.
    if (!m_pcsc->Valid()) {
        AddLog(QStringLiteral("SCardEstablishContext failed."));
        return;
    }
    AddLog(QStringLiteral("SCardEstablishContext succeeded."));
    m_pcsc->OnReaderFound = [this](TPCSC*, const QString& name) {
        AddLog(QStringLiteral("New reader found: ") + name);
        RefreshReaderList();
    };
    m_pcsc->OnReaderRemoved = [this](TPCSC*, const QString& name) {
        AddLog(QStringLiteral("Reader removed: ") + name);
        RefreshReaderList();
    };
    m_pcsc->OnCardStateChanged = [this](TPCSC*, const QString& name) {
        if (const TPCSCReader* reader = m_pcsc->FindReader(name)) {
            AddLog(QStringLiteral("Card State changed in ") + name + QStringLiteral(" to ") +
                   StateText(reader->State));
            Widgets().ReaderListBox->viewport()->update();
            UpdateButtons();
        }
    };
    m_pcsc->OnCardInserted = [this](TPCSC*, const QString& name, const QByteArray& atr) {
        AddLog(QStringLiteral("Card inserted in ") + name);
        if (m_pcsc->FindReader(name) && !atr.isEmpty())
            AddLog(QStringLiteral("ATR = ") + BytesToHexStr(atr));
    };
    m_pcsc->OnCardRemoved = [this](TPCSC*, const QString& name) {
        AddLog(QStringLiteral("Card removed from ") + name);
    };
    m_pcsc->OnCardError = [this](TPCSC*, const QString& name) {
        AddLog(QStringLiteral("Card error in ") + name);
    };
    // Start comes after all callbacks are set, so no event is reported before a handler exists for
    // it.
    m_pcsc->Start();
}

void TfmViewIdCardInfo::AppIdle(bool& done) {
    // Called on every idle tick while this is the newest form, which keeps the manager's events
    // moving.
    if (m_pcsc && m_pcsc->Valid())
        m_pcsc->ProcessEvents();
    done = true;
}

void TfmViewIdCardInfo::AddLog(const QString& line) {
    Widgets().LogMemo->appendPlainText(line);
}

QString TfmViewIdCardInfo::ErrorText(LONG code) {
    const auto c = static_cast<std::uint32_t>(code);
    // Codes below 0x80000000 are treated as system errors; the rest get smart-card error texts.
    return c < 0x80000000u ? SysErrorText(static_cast<int>(c)) : SCardErrorText(static_cast<std::int32_t>(c));
}

// The first selected item's text is looked up in the manager. No selection, or a name the manager
// no longer knows, gives null.
TPCSCReader* TfmViewIdCardInfo::SelectedReader() {
    const QList<QListWidgetItem*> selected = Widgets().ReaderListBox->selectedItems();
    if (selected.isEmpty())
        return nullptr;
    return m_pcsc->FindReader(selected.first()->text());
}

QByteArray TfmViewIdCardInfo::SendBytes(TPCSCReader* reader, const QByteArray& bytes) {
    QByteArray response;
    // In direct mode the command goes to the reader as a control call. Its output is only logged,
    // and the function returns an empty array even on success.
    if (reader->Protocol == PROTOCOL_RAW_DIRECT) {
        AddLog(QStringLiteral("Sending Escape command to reader: ") + BytesToHexStr(bytes));
        QByteArray output;
        const LONG rv = reader->Control(3500, bytes, output);
        if (rv != SCARD_S_OK) {
            AddLog(QStringLiteral("SCardControl failed with error code %1 (%2)")
                       .arg(CodeHex(rv), ErrorText(rv)));
        } else {
            AddLog(QStringLiteral("SCardControl succeeded."));
            if (!output.isEmpty())
                AddLog(QStringLiteral("Response data: ") + BytesToHexStr(output));
        }
        return response;
    }
    AddLog(QStringLiteral("Sending APDU to card: ") + BytesToHexStr(bytes));
    std::uint16_t sw = 0;
    QByteArray received;
    const LONG rv = reader->Transmit(bytes, received, sw);
    if (rv != SCARD_S_OK) {
        AddLog(
            QStringLiteral("SCardTransmit failed with error code %1 (%2)").arg(CodeHex(rv), ErrorText(rv)));
        // A failed transmit returns empty data. For the identity block, ReadCard then finds an
        // empty number and throws EIdNumberError.
        return response;
    }
    AddLog(QStringLiteral("SCardTransmit succeeded."));
    AddLog(QStringLiteral("Card response status word: ") +
           QString::number(sw, 16).toUpper().rightJustified(4, u'0') + QStringLiteral(" (") +
           StatusWordText(sw) + QStringLiteral(")"));
    if (!received.isEmpty())
        AddLog(QStringLiteral("Card response data: ") + BytesToHexStr(received));
    // Only the data bytes are returned; the status word is logged and never checked here.
    return received;
}

QByteArray TfmViewIdCardInfo::SendCommand(const QString& hex) {
    QByteArray response;
    // With no selected reader nothing is sent and an empty array comes back.
    if (TPCSCReader* reader = SelectedReader())
        response = SendBytes(reader, HexStrToBytes(hex));
    // Button states are recomputed after every command, including each of the many sent during a
    // card reading.
    UpdateButtons();
    return response;
}

void TfmViewIdCardInfo::ReadCard() {
    Ui::TfmViewIdCardInfo& ui = Widgets();
    const auto progress = [&ui](int position) {
        if (position == 0) {
            // Positions 1–21 arrive next. User input is excluded while events are processed, so
            // the bar repaints but clicks cannot start another action mid-read.
            ui.ImageProgressBar->setRange(0, 20);
            ui.ImageProgressBar->setValue(0);
            ui.ImageProgressBar->setVisible(true);
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        } else {
            ui.ImageProgressBar->setValue(position);
        }
    };
    m_card.ReadCard([this](const QString& hex) { return SendCommand(hex); },
                    [this](const QString& line) { AddLog(line); }, progress);
    // Reached only when the reading succeeded; on a throw the fields keep their cleared or earlier
    // contents.
    ShowCardFields();
}

void TfmViewIdCardInfo::ShowCardFields() {
    Ui::TfmViewIdCardInfo& ui = Widgets();
    ui.edIdNumber->setText(m_card.IdNumber);
    ui.edThaiInitial->setText(m_card.ThaiInitial);
    ui.edThaiName->setText(m_card.ThaiName);
    ui.edThaiSurName->setText(m_card.ThaiSurName);
    ui.edEngInitial->setText(m_card.EngInitial);
    ui.edEngName->setText(m_card.EngName);
    ui.edEngSurName->setText(m_card.EngSurName);
    ui.edAddrNo->setText(m_card.AddrNo);
    ui.edTork->setText(m_card.Tork);
    ui.edRoad->setText(m_card.Road);
    ui.edTambol->setText(m_card.Tambol);
    ui.edAmphor->setText(m_card.Amphor);
    // The raw Province is shown, with any leading keyword kept, not GetProvince().
    ui.edProvince->setText(m_card.Province);
    ui.edBirthDate->setText(m_card.BirthDate.Text);
    ui.edIssueDate->setText(m_card.IssueDate.Text);
    ui.edExpiryDate->setText(m_card.ExpiryDate.Text);
    // Stretched to the picture box, keeping the photo's proportions.
    if (!m_card.Photo.isNull())
        ui.Image1->setPixmap(
            QPixmap::fromImage(m_card.Photo)
                .scaled(ui.Image1->maximumSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TfmViewIdCardInfo::ClearCardFields() {
    Ui::TfmViewIdCardInfo& ui = Widgets();
    for (QLineEdit* edit : {ui.edIdNumber, ui.edThaiInitial, ui.edThaiName, ui.edThaiSurName, ui.edEngInitial,
                            ui.edEngName, ui.edEngSurName, ui.edAddrNo, ui.edTork, ui.edRoad, ui.edTambol,
                            ui.edAmphor, ui.edProvince, ui.edBirthDate, ui.edIssueDate, ui.edExpiryDate})
        edit->clear();
    ui.Image1->clear();
}

// Everything is disabled first and then enabled from the selected reader's state. btRead and
// btSave are enabled only by their click handlers, so each call here disables them again.
void TfmViewIdCardInfo::UpdateButtons() {
    Ui::TfmViewIdCardInfo& ui = Widgets();
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui.ConnectSharedButton, ui.ConnectExclusiveButton, ui.ConnectDirectButton, ui.DisconnectButton,
             ui.CommandComboBox, ui.TransmitButton, ui.btConnect, ui.btRead, ui.btSave})
        w->setEnabled(false);
    const TPCSCReader* reader = SelectedReader();
    if (!reader)
        return;
    const bool connected = reader->Connected();
    // Relies on the three card-present states lying between CARD_STATE_EXCLUSIVE and
    // CARD_STATE_AVAILABLE.
    if (reader->State >= CARD_STATE_EXCLUSIVE && reader->State <= CARD_STATE_AVAILABLE && !connected) {
        ui.ConnectSharedButton->setEnabled(true);
        ui.ConnectExclusiveButton->setEnabled(true);
        ui.btConnect->setEnabled(true);
    }
    // A direct connection needs no card, so it is offered whenever the reader is not connected.
    if (!connected) {
        ui.ConnectDirectButton->setEnabled(true);
    } else {
        ui.DisconnectButton->setEnabled(true);
        ui.CommandComboBox->setEnabled(true);
        // At least two characters after trimming are needed before Transmit can be used.
        ui.TransmitButton->setEnabled(ui.CommandComboBox->currentText().trimmed().size() > 1);
    }
}

void TfmViewIdCardInfo::RefreshReaderList() {
    Ui::TfmViewIdCardInfo& ui = Widgets();
    const QStringList names = m_pcsc->ReaderNames();
    // Stale items are removed from the end backwards, so takeItem does not shift indices still to
    // be visited. Items that remain keep their selection.
    for (int i = ui.ReaderListBox->count() - 1; i >= 0; --i) {
        if (!names.contains(ui.ReaderListBox->item(i)->text()))
            delete ui.ReaderListBox->takeItem(i);
    }
    for (const QString& name : names) {
        if (ui.ReaderListBox->findItems(name, Qt::MatchExactly).isEmpty())
            ui.ReaderListBox->addItem(name);
    }
}

void TfmViewIdCardInfo::btConnectClick() {
    Ui::TfmViewIdCardInfo& ui = Widgets();
    ClearCardFields();
    ConnectSharedButtonClick();
    // btRead follows DisconnectButton, which UpdateButtons enables only for a connected reader, so
    // it is enabled only when the shared connect succeeded.
    ui.btRead->setEnabled(ui.DisconnectButton->isEnabled());
}

void TfmViewIdCardInfo::btReadClick() {
    Ui::TfmViewIdCardInfo& ui = Widgets();
    // Save stays disabled until a reading completes without throwing.
    ui.btSave->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        ReadCard();
    } catch (const std::exception& e) {
        // The cursor is restored before the error is shown, so the message does not appear under a
        // wait cursor.
        QApplication::restoreOverrideCursor();
        zv::TZuvelApplication::ShowException(e);
        return;
    }
    QApplication::restoreOverrideCursor();
    ui.btSave->setEnabled(true);
}

void TfmViewIdCardInfo::btSaveClick() {
    // Closes the dialog with the OK result; the caller reads the card data afterwards.
    done(zv::mrOk);
}

void TfmViewIdCardInfo::ConnectAction(DWORD shareMode, const QString& modeName) {
    TPCSCReader* reader = SelectedReader();
    if (reader) {
        const LONG rv = reader->Connect(shareMode);
        if (rv == SCARD_S_OK)
            AddLog(QStringLiteral("SCardConnect (%1) succeeded.").arg(modeName));
        else
            AddLog(QStringLiteral("SCardConnect (%1) failed with error code %2 (%3)")
                       .arg(modeName, CodeHex(rv), ErrorText(rv)));
    }
    // Runs even with no selection, so the buttons always match the current state.
    UpdateButtons();
}

void TfmViewIdCardInfo::ConnectSharedButtonClick() {
    ConnectAction(SCARD_SHARE_SHARED, QStringLiteral("shared"));
}
void TfmViewIdCardInfo::ConnectExclusiveButtonClick() {
    ConnectAction(SCARD_SHARE_EXCLUSIVE, QStringLiteral("exclusive"));
}
void TfmViewIdCardInfo::ConnectDirectButtonClick() {
    ConnectAction(SCARD_SHARE_DIRECT, QStringLiteral("direct"));
}

void TfmViewIdCardInfo::DisconnectButtonClick() {
    if (TPCSCReader* reader = SelectedReader()) {
        // Disconnecting also unpowers the card.
        const LONG rv = reader->Disconnect(SCARD_UNPOWER_CARD);
        if (rv == SCARD_S_OK)
            AddLog(QStringLiteral("SCardDisconnect succeeded."));
        else
            AddLog(QStringLiteral("SCardDisconnect failed with error code %1 (%2)")
                       .arg(CodeHex(rv), ErrorText(rv)));
    }
    UpdateButtons();
}

void TfmViewIdCardInfo::TransmitButtonClick() {
    if (TPCSCReader* reader = SelectedReader()) {
        QComboBox* box = Widgets().CommandComboBox;
        const QString text = box->currentText();
        // The history lookup uses the trimmed text and is case-insensitive, but the untrimmed text
        // is what gets inserted, at the top of the list.
        if (box->findText(text.trimmed(), Qt::MatchFixedString) < 0)
            box->insertItem(0, text);
        // The edit text is set back to the command after the history change, so the typed command
        // stays in the box.
        box->setEditText(text);
        // The response is ignored here; SendBytes has already logged it.
        SendBytes(reader, HexStrToBytes(text));
    }
    UpdateButtons();
}

void TfmViewIdCardInfo::CommandChanged(const QString& text) {
    Ui::TfmViewIdCardInfo& ui = Widgets();
    QLineEdit* edit = ui.CommandComboBox->lineEdit();
    QString kept;
    int caret = edit->cursorPosition();
    // Keeps spaces and hex digits, uppercased. The caret moves back once for each dropped
    // character before it. Example: "0a g1" with the caret at 5 becomes "0A 1" with the caret at
    // 4.
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i].toUpper();
        if (c == u' ' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))
            kept += c;
        else if (i < edit->cursorPosition())
            --caret;
    }
    if (kept != text) {
        // Signals are blocked so that setText does not call this function again.
        const QSignalBlocker block(ui.CommandComboBox);
        edit->setText(kept);
        edit->setCursorPosition(std::max(0, caret));
    }
    ui.TransmitButton->setEnabled(ui.CommandComboBox->isEnabled() && kept.trimmed().size() > 1);
}

bool TfmViewIdCardInfo::eventFilter(QObject* watched, QEvent* event) {
    // Before the widgets exist there is no combo to filter.
    if (!m_widgets)
        return QDialog::eventFilter(watched, event);
    Ui::TfmViewIdCardInfo& ui = *m_widgets;
    QLineEdit* edit = ui.CommandComboBox->lineEdit();
    if (watched == edit || watched == ui.CommandComboBox) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // Enter sends the command when allowed and is always consumed, so it never reaches the
            // combo.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                if (ui.TransmitButton->isEnabled())
                    ui.TransmitButton->click();
                return true;
            }
            const QString text = key->text();
            // Control keys, space and multi-character text pass through unchanged.
            if (text.size() != 1 || text[0].unicode() <= u' ')
                return false;
            const QChar c = text[0].toUpper();
            if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')) {
                // A lowercase hex digit is inserted as uppercase and the original key is
                // swallowed. Any other printable character is dropped.
                if (c != text[0]) {
                    edit->insert(QString(c));
                    return true;
                }
                return false;
            }
            return true;
        }
        case QEvent::FocusIn:
            if (watched == edit)
                edit->end(false);
            break;
        case QEvent::FocusOut:
            if (watched == edit)
                edit->setText(BytesToHexStr(HexStrToBytes(edit->text())));
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

#pragma once
// The Thai national ID card form: lists the card readers, connects to a card, reads and shows
// its identity, names, address and dates, and hands them to the caller after "บันทึก".

#include "framework/smartcard/IdCardReading.h"
#include "framework/smartcard/YK_PCSC.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TfmViewIdCardInfo;
}

// Derives from the plain form class, as the programs' main forms do (not from the framework's base form).
class TfmViewIdCardInfo : public QDialog {
    Q_OBJECT
public:
    static constexpr int HelpContext = 290;

    // TWidgets::OnUse: the widgets are built when first needed (shown or used), as for the
    // instance the programs create at start, which prepares the reader manager and is never shown.
    enum class TWidgets { Now, OnUse };

    explicit TfmViewIdCardInfo(QWidget* owner = nullptr, TWidgets widgets = TWidgets::Now);
    ~TfmViewIdCardInfo() override;

    // What a confirmed reading hands to the caller.
    const TIdCardReading& Card() const { return m_card; }
    TIdCardReading& Card() { return m_card; }
    QString IdNumber() const { return m_card.IdNumber; }
    QString ThaiInitial() const { return m_card.ThaiInitial; }
    QString ThaiName() const { return m_card.ThaiName; }
    QString ThaiSurName() const { return m_card.ThaiSurName; }
    QString EngInitial() const { return m_card.EngInitial; }
    QString EngName() const { return m_card.EngName; }
    QString EngSurName() const { return m_card.EngSurName; }
    QString AddrNo() const { return m_card.AddrNo; }
    QString Tork() const { return m_card.Tork; }
    QString Road() const { return m_card.Road; }
    QString Tambol() const { return m_card.Tambol; }
    QString Amphor() const { return m_card.Amphor; }
    QString Province() const { return m_card.Province; }
    QDate BirthDate() const { return m_card.BirthDate.Date; }
    QDate IssueDate() const { return m_card.IssueDate.Date; }
    QDate ExpiryDate() const { return m_card.ExpiryDate.Date; }
    QString GetProvince() const { return m_card.GetProvince(); }

    TPCSC& PCSC() { return *m_pcsc; }
    // The manager, or nullptr while the form is being destroyed.
    const TPCSC* Manager() const { return m_pcsc.get(); }

    // First activation: starts the reader manager (once).
    void FormActivate();
    void AppIdle(bool& done);
    // Sends a hex command to the selected reader (an escape command on a direct connection,
    // else an APDU) and answers the response data.
    QByteArray SendCommand(const QString& hex);
    // Reads the card; bad card data throws (see TIdCardReading::ReadCard) and leaves the edits.
    void ReadCard();
    void UpdateButtons();
    void RefreshReaderList();
    void ClearCardFields();
    void AddLog(const QString& line);
    // ErrorText of the log lines: system codes below 0x80000000, smart-card codes above.
    static QString ErrorText(LONG code);

    void btConnectClick();
    void btReadClick();
    void btSaveClick();
    void ConnectSharedButtonClick();
    void ConnectExclusiveButtonClick();
    void ConnectDirectButtonClick();
    void DisconnectButtonClick();
    void TransmitButtonClick();

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Ui::TfmViewIdCardInfo& Widgets();
    TPCSCReader* SelectedReader();
    void ConnectAction(DWORD shareMode, const QString& modeName);
    QByteArray SendBytes(TPCSCReader* reader, const QByteArray& bytes);
    void ShowCardFields();
    void CommandChanged(const QString& text);

    std::unique_ptr<Ui::TfmViewIdCardInfo> m_widgets;
    std::unique_ptr<TPCSC> m_pcsc;
    bool m_activated = false;
    TIdCardReading m_card;
};

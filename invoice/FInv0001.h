#pragma once
// TfmFInv0001: the main window of the invoice program. One invoice runs on it: the customer is
// chosen from the head office's address book, the sale is read from its station by the
// abbreviated number, the invoice is numbered, stamped onto the sale and printed.

#include "invoice/InvoicePrint.h"
#include "invoice/report/FInvReport.h"
#include "invoice/sale/PosDataI.h"
#include "invoice/sale/SaleLines.h"
#include "invoice/sale/SaleReader.h"
#include "invoice/textprint/ZFrmIntf.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class TZuvelListView;
namespace Ui {
class TfmFInv0001;
}

class TfmFInv0001 : public QWidget {
    Q_OBJECT
public:
    // Runs FormCreate; ScreenWidth scales the sale-line columns (0: the primary screen's width).
    explicit TfmFInv0001(QWidget* owner = nullptr, int ScreenWidth = 0);
    ~TfmFInv0001() override;

    static inline const QString CurrentCustomerText = QStringLiteral("< ลูกค้าปัจจุบัน >");

    // Design width × screen width ÷ 800, truncated.
    static int ColumnWidth(int DesignWidth, int ScreenWidth);
    // The seven sale-line columns; also clears the items, key lists, order type and order key.
    static void BuildColumns(TZuvelListView& ListView, int ScreenWidth);

    // ---- events of the form
    void FormCreate(int ScreenWidth);
    void FormActivate();
    void FormDestroy();
    void bbCancelClick();
    void mnCloseClick();
    void pmShowPrtNameClick();
    void pmFileAsmnFilePopup();
    void pmBuildttxClick();
    void Config1Click();

    // ---- operations
    void ReadSettings();
    bool ConnectHeadOffice();
    bool ConnectStation();
    void ResetSale();
    void ResetAddress();
    void EnablePrint(bool On);
    void EnableHeadOfficeButtons(bool On);
    void ShowLogo();

    // ---- reading a sale
    void sbReadAbbInvClick();
    void edPshNoChange();
    void edPshNoKeyPress();
    void edPosDateKeyPress();
    void edFullInvNoKeyPress();
    void ReadSale();

    // ---- customer
    void sbSearchClick();
    void edSearchKeyPress(bool Enter);
    void sbExtraSearchClick();
    void sbNewAddressClick();
    void sbEditAddressClick();
    void SearchAddrBook();
    bool LoadAddress();

    // ---- numbering, stamping, printing
    void bbPrintClick();
    void bbSetB4PrintClick();
    void PrintInvoice(bool PrinterSetup);
    bool NumberAndStamp();
    QString DrawFullInvNo();
    void PrintTextForm();
    // Before numbering: the selected print path can print the print dataset (the text form's run
    // and printer, or the report engine's file, printer and layout); its refusal is shown.
    bool CheckPrintPath();
    void bbHelpClick();

    // The twelve digits of the number field, without its hyphens.
    QString PshNoDigits() const;
    // cbReport changed: the selected report's settings, read and checked.
    void cbReportChange();

    // ---- state of the window
    const QString& AddressFile() const { return m_addressFile; }
    const QString& SaleFile() const { return m_saleFile; }
    const QString& PrintFile() const { return m_printFile; }
    // [Config] Printer, else the system's default printer, asked for at the first use.
    const QString& DefaultPrinter() const;
    std::int32_t CustomerKey() const { return m_customerKey; }
    std::int32_t LastCustomerKey() const { return m_lastCustomerKey; }
    bool CustomerRequirementMet() const { return m_requirementMet; }
    bool SaleLoaded() const { return m_reader.State.SaleLoaded; }
    bool PrintStructureBuilt() const { return m_reader.StructureKind() >= 0; }
    const TSaleState& SaleState() const { return m_reader.State; }
    bool FirstActivation() const { return m_firstActivation; }

    // Report selection and the report engine (MyCrpe, CrpeDS1), and the text-mode print forms.
    TFInvReport Report;
    TZFrmIntf ZFrmIntf;
    zv::TClientDataSet AddrBook{QStringLiteral("cdsAddrBook")};
    zv::TClientDataSet FullTInv{QStringLiteral("FullTInv")};
    zv::TDataSource dsAddrBook;
    QStringList ArgList; // arguments of the address-book forms
    QStringList SqlList;

    QMenu* pmFileAsmnFile = nullptr;
    QAction* Config1 = nullptr;
    QAction* pmBuildttx = nullptr;
    QAction* pmShowPrtName = nullptr;
    QAction* mnClose = nullptr;

    struct TSaveDialog {
        QString DefaultExt = QStringLiteral("ttx");
        QString FileName = QStringLiteral("FullTInv");
        QString Filter = QStringLiteral("Crystal ttx files|*.ttx|All files|*.*");
    } SaveDialog1;

    // Replaces both print paths when set: prints the completed print dataset and returns the
    // reason when it failed (empty on success).
    std::function<QString(zv::TClientDataSet& FullTInv, bool PrinterSetup)> PrintPath;
    // The address-book launchers: the detailed search (its mode and argument list) and the entry
    // form; True when the search chose a row.
    std::function<bool(int Mode, QStringList& Args)> FindAddressBook;
    std::function<void(int Mode, QStringList& Args)> EditAddressBook;

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool connectNamed(const QString& name, bool companyValues);
    void showAddress();
    void showSale();
    void customerChosen(bool loaded);
    bool loadCustomer(std::int32_t key);
    TPrintOutcome printTextForm();
    void openEntryForm(const QString& argument);

    std::unique_ptr<Ui::TfmFInv0001> ui;
    QTemporaryDir m_tempDir;
    QString m_programFolder, m_tempFolder;
    QString m_addressFile, m_saleFile, m_printFile;
    QString m_logoFile, m_headOffice, m_posPrefix;
    mutable QString m_defaultPrinter;
    mutable bool m_defaultPrinterAsked = false; // m_defaultPrinter holds the settings or the system default
    int m_fullInvNoMode = 1;
    int m_dtFullTInv = -1;
    int m_posDateType = 0;
    std::int32_t m_customerKey = -1;
    std::int32_t m_lastCustomerKey = -1;
    bool m_requirementMet = false;
    bool m_firstActivation = true;
    bool m_destroyed = false;
    TPosDataIntf m_pos;
    TSaleReader m_reader;
    TSaleLines m_lines;
};

// The main form; nullptr until it is created and after it is destroyed.
extern TfmFInv0001* fmFInv0001;

#pragma once
// TfmFInv0002: the settings dialog of the invoice program. It edits [Config] of ZFullInv.ini:
// the head office, the logo, the full-number mode with its document type, the default report,
// the printer, the station prefix and the sale-line kind.

#include <QDialog>
#include <memory>

namespace Ui {
class TfmFInv0002;
}
namespace zv {
class TIniFile;
}

class TfmFInv0002 : public QDialog {
    Q_OBJECT
public:
    // Runs FormCreate: fills the lists, loads the settings and the document types.
    explicit TfmFInv0002(QWidget* owner = nullptr);
    ~TfmFInv0002() override;

    void FormCreate();
    void FormDestroy();
    // Shows the [Config] values of the file in the controls.
    void LoadConfig();
    // Lists the full-tax-invoice document types of the chosen head office and selects the held
    // key; the shared connection is closed at the end. The list is emptied when the head office
    // cannot be reached.
    void FillDocTypes();
    // Opens the shared connection on the chosen head office; a name not in DConnect.ini is
    // reported in an error box.
    bool ConnectSelectedHeadOffice();

    // Writes [Config] and closes; a file that cannot be written is reported and the dialog stays.
    void bbOkClick();
    void bbCancelClick();
    void sbFindLogoFileClick();
    void cbHODataBaseNameChange();

    // The document type key the dialog holds (-1 = none).
    int DocTypeKey() const { return m_docTypeKey; }

private:
    std::unique_ptr<Ui::TfmFInv0002> ui;
    std::unique_ptr<zv::TIniFile> m_ini;
    int m_docTypeKey = -1;
};

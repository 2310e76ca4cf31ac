#pragma once
// TfmAddr0002: the picker's settings dialog (the two connection names of ZAddress.ini).

#include <QDialog>
#include <memory>

namespace Ui {
class TfmAddr0002;
}
namespace zv {
class TIniFile;
}

class TfmAddr0002 : public QDialog {
    Q_OBJECT
public:
    // Runs FormCreate: opens the settings file, lists the connection names, loads the settings.
    explicit TfmAddr0002(QWidget* owner = nullptr);
    ~TfmAddr0002() override;

    void FormCreate();
    // Selects the stored names, each only when it is listed.
    void LoadConfig();
    // Writes [Config] and closes; a file that cannot be written is shown and the dialog stays.
    void bbOkClick();
    void bbCancelClick();
    // The dialog has no help topic of its own: the help shows that the topic is not found.
    void bbHelpClick();

protected:
    // cbHODataBaseNameKeyPress of both boxes: typed characters are discarded.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::TfmAddr0002> ui;
    std::unique_ptr<zv::TIniFile> m_ini;
};

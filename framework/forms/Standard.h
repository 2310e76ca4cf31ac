#pragma once
// TfmStandard: the base form of the framework's forms: menu tool bars (file, edit, window,
// help), a status bar of five panels, the stored window position, help topics, the screen
// recording of the form's help topic, a window menu of the open forms and a printed screen dump.
// TUserForms (one global instance, UserForms) serves the window menu.
//
// A descendant puts its controls into pnMain with AddContent (pnMain has a vertical layout); its
// constructor is its creation step (it runs after the base form's); for its own steps of show,
// resize and close it overrides FormShow, FormResize, FormClose (or FormActivate) and calls the
// inherited one first. Closing by any way (close(), accept(), reject(), done()) runs FormClose.

#include <QColor>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QStatusBar;
class QTabWidget;
class QToolButton;

namespace Ui {
class TfmStandard;
}

class TUserForm {
public:
    QPointer<QWidget> Form;
};

// The forms listed in the window menu (entries live from one pop-up of the menu to the next).
class TUserForms {
public:
    // Appends an entry; returns its index.
    int Add(QWidget* form);
    void Clear();
    int Count() const { return static_cast<int>(m_items.size()); }
    QWidget* Form(int index) const;
    // A minimised form is restored; a normal or maximised one is brought to the front.
    void ShowForm(int index);

private:
    std::vector<std::unique_ptr<TUserForm>> m_items;
};

extern TUserForms* UserForms;

// One line of the window menu: a form's caption, with a check mark on the active form.
struct TWindowMenuEntry {
    QWidget* Form = nullptr; // nullptr: the separator
    QString Caption;
    bool Checked = false;
};
// The window menu for the visible forms in screen order: forms without an owner (the
// application's) above the separator, in order; all other forms after it.
QList<TWindowMenuEntry> WindowMenuEntries(const QList<QWidget*>& forms, const QWidget* active);

// Screen-recording information of a help context from <program folder>Structure/Scrncam.ini:
// the title (empty when there is none) and the file name "Sc" + six digits + ".scm".
struct TScreencamInfo {
    QString Title;
    QString File;
};
TScreencamInfo ReadScreencamInfo(const QString& exePath, int helpContext);

// The caption of a page-control tab: the active tab's red and bold, the others' black.
struct TTabCaptionStyle {
    QColor Color;
    bool Bold = false;
};
TTabCaptionStyle ZuvelTabCaptionStyle(bool active);

// Where help topics are shown: by context number or by topic name; false when the help is not
// available. None is installed by default.
using THelpViewer = std::function<bool(int context, const QString& topic)>;
THelpViewer SetHelpViewer(THelpViewer viewer);
// The help of a help button or menu: the topic of the context number; context 0, or a topic the
// help cannot show, gives the error box "ไม่พบวิธีใช้ที่ต้องการ".
void ShowHelpContext(int context);
// The help of a control: its "HelpContext" property, else the form's context, as ShowHelpContext shows it.
void ShowControlHelp(const QWidget* control, int formContext);

// The program's main form (the programs set it at start-up); nullptr when there is none.
QWidget* ApplicationMainForm();
void SetApplicationMainForm(QWidget* form);

class TfmStandard : public QDialog {
    Q_OBJECT
public:
    // Runs FormCreate (the destructor runs FormDestroy). helpContext is the form's help context (recording
    // and help topic).
    explicit TfmStandard(QWidget* owner = nullptr, int helpContext = 0);
    ~TfmStandard() override;

    // Components (the form resource's names).
    QFrame* pnMain = nullptr;
    QStatusBar* StatusBar = nullptr;
    QFrame* ControlBar1 = nullptr;
    QFrame* tbarMenu = nullptr;
    QToolButton* tbFile = nullptr;
    QToolButton* tbEdit = nullptr;
    QFrame* tbarMenuHelp = nullptr;
    QToolButton* tbWindows = nullptr;
    QToolButton* tbHelp = nullptr;
    QMenu* pmFileAsmnFile = nullptr;
    QAction* mnClose = nullptr;
    QAction* mnCloseAll = nullptr;
    QMenu* pmEditAsMnEdit = nullptr;
    QMenu* pmHelpAsmnHelp = nullptr;
    QAction* mnShowHelp = nullptr;
    QAction* mnShowScreencam = nullptr;
    QAction* mnHelpTopics = nullptr;
    QAction* mnWhatYouShouldKnow = nullptr;
    QAction* mnFrequentlyAskedQuestion = nullptr;
    QAction* mnHowToContactSupport = nullptr;
    QAction* mnEmail = nullptr;
    QAction* mnDumpScreen = nullptr;
    QMenu* pmCoolbar = nullptr;
    QAction* pmResetCoolBar = nullptr;
    QAction* pmResetFormSize = nullptr;
    QMenu* pmWindows = nullptr;

    // State.
    bool ReadyToShow = true;
    bool FirstShow = true;
    QString ScreencamTitle;
    QString ScreencamFile;
    int DefaultTop = 0;
    int DefaultLeft = 0;
    int DefaultWidth = 0;
    int DefaultHeight = 0;
    Qt::WindowStates DefaultWindowState;
    int HelpContext() const { return m_helpContext; }

    // Puts a descendant's widget into pnMain, below the ones added before and above what the
    // base forms place at its bottom (the edit form's buttons).
    void AddContent(QWidget* content);

    // Status panel 0..4.
    QLabel* StatusPanel(int index) const;
    // Panel 1: "แสดง", "เพิ่มเติม" or "แก้ไข".
    void ShowEditMode(bool editing, bool inserting);

    // Stores the locations of the two menu bars (the framework never calls it).
    virtual void SaveToolBars();
    // Lays the tool bars out.
    virtual void ArrangeToolBars();
    // Places the bar's visible buttons side by side from 0; the bar gets x + 4 wide; returns x.
    int PackToolBar(QWidget* bar);
    // A menu item that follows a shared action (text, icon, enabled state) and triggers it.
    static QAction* BindAction(QMenu* menu, const QString& name, QAction* shared);

    // Handlers.
    virtual void FormShow();
    virtual void FormResize();
    virtual void FormClose();
    virtual void FormActivate();
    // Drops stored tool-bar locations when the new size differs from the stored one.
    void FormCanResize(int newWidth, int newHeight);
    void mnCloseClick();
    void mnCloseAllClick();
    void sbHelpClick();
    void mnShowScreencamClick();
    void mnHelpTopicsClick();
    void mnWhatYouShouldKnowClick();
    void mnFrequentlyAskedQuestionClick();
    void mnHowToContactSupportClick();
    void mnDumpScreenClick();
    void pmResetCoolBarClick();
    void pmResetFormSizeClick();
    void pmWindowsPopup();
    void pmShowChildFormClick(QAction* sender);

    // Draws the tabs of the page control as the framework's forms show them: each tab filled with
    // the button face, its caption centred, red and bold on the active tab.
    static void ZuvelPageControlDrawTab(QTabWidget* control);

    // The player program's command line and its parameter (both in double quotes).
    QString ScreencamCommand() const;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void createMenus();
    void placePanels();
    std::unique_ptr<Ui::TfmStandard> ui;
    QList<QLabel*> m_panels;
    int m_helpContext = 0;
    int m_contentCount = 0;
    bool m_closing = false;
};

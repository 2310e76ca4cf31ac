/*
 * Supplies TfmStandard, the base window of the application's forms: a main panel that descendants
 * add content to, a status bar of five hand-placed panels, and tool bars carrying File, Edit,
 * Windows and Help menus. Window position and tool bar layout go through the registry, with the
 * geometry from construction kept for the reset commands. Help goes through a replaceable viewer
 * callback and shows an error message when no help is found. The Windows menu is rebuilt from the
 * visible top-level forms each time it opens, and the global UserForms list maps its entries back
 * to the forms.
 */
#include "framework/forms/Standard.h"

#include "framework/data/DataM.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ini/IniFile.h"
#include "share/PrintBmp.h"
#include "share/VerInfo.h"
#include "share/ZShConst.h"
#include "share/ZShData.h"
#include "share/ZString.h"
#include "share/ZuvelSys.h"
#include "ui_Standard.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QResizeEvent>
#include <QStatusBar>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shared by every form: the forms listed in the last opened Windows menu, the installed help
// viewer, and the program's main form, tracked by a QPointer that becomes null once the form is
// deleted.
TUserForms g_userForms;
THelpViewer g_helpViewer;
QPointer<QWidget> g_mainForm;

const char16_t* const kNoHelp = u"ไม่พบวิธีใช้ที่ต้องการ";

QIcon imageOf(int index) {
    return dmZuvel && dmZuvel->ZuvelImageList ? dmZuvel->ZuvelImageList->GetIcon(index) : QIcon();
}

// Screen forms in their order: the application's top-level windows that are forms.
QList<QWidget*> screenForms() {
    QList<QWidget*> forms;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isWindow() && !qobject_cast<QMenu*>(w) && w->windowType() != Qt::Popup &&
            w->windowType() != Qt::ToolTip && w->windowType() != Qt::Desktop)
            forms << w;
    return forms;
}

bool showHelp(int context, const QString& topic) {
    // The installed viewer is asked first; an error message appears when none is installed or the
    // viewer reports no help.
    if (g_helpViewer && g_helpViewer(context, topic))
        return true;
    zv::MessageDlg(QString::fromUtf16(kNoHelp), zv::mtError, zv::mbOK);
    return false;
}

// Tab captions drawn by the framework instead of the style.
class TZuvelTabStyle : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
        if (element != CE_TabBarTabLabel || !tab) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        // Only tab captions are drawn here, filled with the button colour and centred in the
        // chosen colour and weight; every other element is left to the base style.
        const QRect rect = tab->rect.adjusted(1, 3, -2, 0);
        painter->save();
        painter->fillRect(rect, tab->palette.color(QPalette::Button));
        const TTabCaptionStyle caption = ZuvelTabCaptionStyle(tab->state.testFlag(State_Selected));
        QFont font = painter->font();
        font.setBold(caption.Bold);
        painter->setFont(font);
        painter->setPen(caption.Color);
        painter->drawText(rect, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextShowMnemonic, tab->text);
        painter->restore();
    }
};

} // namespace

TUserForms* UserForms = &g_userForms;

QWidget* ApplicationMainForm() {
    return g_mainForm.data();
}

void SetApplicationMainForm(QWidget* form) {
    g_mainForm = form;
}

TTabCaptionStyle ZuvelTabCaptionStyle(bool active) {
    // The selected tab is red and bold; the others are black and plain.
    return active ? TTabCaptionStyle{QColor(Qt::red), true} : TTabCaptionStyle{QColor(Qt::black), false};
}

void TfmStandard::ZuvelPageControlDrawTab(QTabWidget* control) {
    if (!control)
        return;
    auto* style = new TZuvelTabStyle;
    // A widget does not take ownership of a style set on it, so the style is parented to the tab
    // bar and is deleted with it.
    style->setParent(control->tabBar());
    control->tabBar()->setStyle(style);
}

THelpViewer SetHelpViewer(THelpViewer viewer) {
    // Returns the viewer that was installed before, so a caller can put it back.
    std::swap(g_helpViewer, viewer);
    return viewer;
}

void ShowHelpContext(int context) {
    // Context 0 means no help was assigned, so the viewer is not even asked.
    if (context == 0) {
        zv::MessageDlg(QString::fromUtf16(kNoHelp), zv::mtError, zv::mbOK);
        return;
    }
    showHelp(context, QString());
}

// ---- TUserForms

int TUserForms::Add(QWidget* form) {
    auto item = std::make_unique<TUserForm>();
    item->Form = form;
    m_items.push_back(std::move(item));
    // The returned index is what a Windows menu action stores to find its form again.
    return Count() - 1;
}

void TUserForms::Clear() {
    m_items.clear();
}

QWidget* TUserForms::Form(int index) const {
    // nullptr is returned for an index out of range.
    return index >= 0 && index < Count() ? m_items[index]->Form.data() : nullptr;
}

void TUserForms::ShowForm(int index) {
    QWidget* form = Form(index);
    if (!form)
        return;
    // A minimized form is restored and shown; any other form is brought to the front and
    // activated.
    if (form->windowState().testFlag(Qt::WindowMinimized)) {
        form->setWindowState(form->windowState() & ~Qt::WindowMinimized);
        form->show();
    } else {
        form->raise();
        form->activateWindow();
    }
}

QList<TWindowMenuEntry> WindowMenuEntries(const QList<QWidget*>& forms, const QWidget* active) {
    QList<TWindowMenuEntry> entries;
    // The empty first entry is the separator between forms without a parent and forms with one.
    // Trace with visible forms A (no parent), B (parent) and C (no parent): A goes in before the
    // separator, B after it, then C before the separator, giving A, C, separator, B.
    entries.append(TWindowMenuEntry{});
    qsizetype separator = 0;
    for (QWidget* form : forms) {
        if (!form->isVisible())
            continue;
        TWindowMenuEntry e{form, form->windowTitle(), form == active};
        if (!form->parentWidget())
            entries.insert(separator++, e);
        else
            entries.append(e);
    }
    return entries;
}

TScreencamInfo ReadScreencamInfo(const QString& exePath, int helpContext) {
    const QString fileName = zv::Format(QStringLiteral("%s%s%s"), {exePath, u"Structure/", u"Scrncam.ini"});
    TScreencamInfo info;
    // The file name is "Sc" and the help context padded with zeros to six digits, for example 730
    // gives "Sc000730". The title is looked up under that key before ".scm" is appended.
    info.File = zv::Format(QStringLiteral("Sc%6.6d"), {helpContext});
    zv::TIniFile ini(fileName);
    info.Title = ini.ReadString(QStringLiteral("ScreenCam"), info.File, QString());
    info.File += QStringLiteral(".scm");
    return info;
}

// ---- TfmStandard

TfmStandard::TfmStandard(QWidget* owner, int helpContext)
    : QDialog(owner), ui(std::make_unique<Ui::TfmStandard>()), m_helpContext(helpContext) {
    ui->setupUi(this);
    // A sizeable window (not the dialog border style), modal or modeless.
    setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Window | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    QFont f = font();
    f.setFamily(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    setFont(f);
    pnMain = ui->pnMain;
    StatusBar = ui->StatusBar;
    ControlBar1 = ui->ControlBar1;
    tbarMenu = ui->tbarMenu;
    tbFile = ui->tbFile;
    tbEdit = ui->tbEdit;
    tbarMenuHelp = ui->tbarMenuHelp;
    tbWindows = ui->tbWindows;
    tbHelp = ui->tbHelp;
    // Five panels with fixed widths; the first four centre their text, and FormResize later
    // recomputes the width of panel 3.
    for (int width : {90, 100, 100, 100, 200}) {
        auto* panel = new QLabel(StatusBar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(m_panels.size()));
        // Placed by hand so that panel widths never widen the form.
        panel->setGeometry(0, 0, width, 20);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        if (m_panels.size() < 4)
            panel->setAlignment(Qt::AlignCenter);
        m_panels << panel;
    }
    StatusBar->setMinimumHeight(22);
    placePanels();
    for (QToolButton* b : {tbFile, tbEdit, tbWindows, tbHelp})
        b->resize(b->sizeHint().width(), 21);
    createMenus();

    // FormCreate.
    ReadyToShow = true;
    FirstShow = true;
    // The geometry and state from construction are kept for the reset commands of the tool bar
    // menu.
    DefaultTop = y();
    DefaultLeft = x();
    DefaultWidth = width();
    DefaultHeight = height();
    DefaultWindowState = windowState();
    mnShowHelp->setIcon(imageOf(ZuvelImage::Help));
    mnHelpTopics->setIcon(imageOf(ZuvelImage::HelpTopics));
    mnEmail->setIcon(imageOf(ZuvelImage::Email));
    mnShowScreencam->setIcon(imageOf(ZuvelImage::Screencam));
    const TScreencamInfo info = ReadScreencamInfo(ExePath, m_helpContext);
    ScreencamTitle = info.Title;
    ScreencamFile = info.File;
    // The screencam entry appears only when the ini file gives a title for this form's help
    // context.
    mnShowScreencam->setVisible(!TZuvelString::Empty(ScreencamTitle));
}

TfmStandard::~TfmStandard() {
    // FormDestroy: with this form and one other left, the program's main form comes back.
    QList<QWidget*> forms = screenForms();
    int owned = 0;
    for (QWidget* f : std::as_const(forms))
        if (!f->parentWidget())
            ++owned;
    QWidget* main = ApplicationMainForm();
    // The main form is shown again only when it exists and is not this form, either exactly two
    // screen forms or two parentless ones are left, and the first listed form is not the active
    // window.
    if (main && main != this && (forms.size() == 2 || owned == 2) &&
        forms.constFirst() != QApplication::activeWindow())
        main->show();
}

void TfmStandard::createMenus() {
    auto item = [this](QMenu* menu, const char* name, const char16_t* caption,
                       void (TfmStandard::*handler)()) {
        QAction* a = menu->addAction(QString::fromUtf16(caption));
        a->setObjectName(QString::fromLatin1(name));
        // A null handler leaves the item without an action of its own, as with mnEmail.
        if (handler)
            connect(a, &QAction::triggered, this, handler);
        return a;
    };
    auto menu = [this](const char* name) {
        auto* m = new QMenu(this);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    pmFileAsmnFile = menu("pmFileAsmnFile");
    mnClose = item(pmFileAsmnFile, "mnClose", u"ปิด", &TfmStandard::mnCloseClick);
    mnCloseAll = item(pmFileAsmnFile, "mnCloseAll", u"จบการทำงาน", &TfmStandard::mnCloseAllClick);
    tbFile->setMenu(pmFileAsmnFile);

    pmEditAsMnEdit = menu("pmEditAsMnEdit");
    // The edit menu mirrors the shared actions of the data module, and stays empty when that
    // module does not exist.
    if (dmZuvel) {
        BindAction(pmEditAsMnEdit, QString(), dmZuvel->alEditCut);
        BindAction(pmEditAsMnEdit, QString(), dmZuvel->alEditCopy);
        BindAction(pmEditAsMnEdit, QString(), dmZuvel->alEditPaste);
        BindAction(pmEditAsMnEdit, QString(), dmZuvel->alEditView);
        pmEditAsMnEdit->addSeparator();
        BindAction(pmEditAsMnEdit, QString(), dmZuvel->alEditDelete);
        BindAction(pmEditAsMnEdit, QString(), dmZuvel->alEditClear);
        BindAction(pmEditAsMnEdit, QString(), dmZuvel->alEditSelectAll);
        pmEditAsMnEdit->addSeparator();
        BindAction(pmEditAsMnEdit, QString(), dmZuvel->alEditToggle);
    }
    tbEdit->setMenu(pmEditAsMnEdit);

    pmWindows = menu("pmWindows");
    connect(pmWindows, &QMenu::aboutToShow, this, &TfmStandard::pmWindowsPopup);
    tbWindows->setMenu(pmWindows);

    pmHelpAsmnHelp = menu("pmHelpAsmnHelp");
    mnShowHelp = item(pmHelpAsmnHelp, "mnShowHelp", u"แสดงวิธีใช้", &TfmStandard::sbHelpClick);
    mnShowScreencam =
        item(pmHelpAsmnHelp, "mnShowScreencam", u"บรรยายวิธีการใช้", &TfmStandard::mnShowScreencamClick);
    pmHelpAsmnHelp->addSeparator();
    mnHelpTopics = item(pmHelpAsmnHelp, "mnHelpTopics", u"หัวเรื่องวิธีใช้", &TfmStandard::mnHelpTopicsClick);
    mnWhatYouShouldKnow =
        item(pmHelpAsmnHelp, "mnWhatYouShouldKnow", u"สิ่งควรรู้ต่างๆ", &TfmStandard::mnWhatYouShouldKnowClick);
    mnFrequentlyAskedQuestion = item(pmHelpAsmnHelp, "mnFrequentlyAskedQuestion", u"ถามตอบน่าสนใจ",
                                     &TfmStandard::mnFrequentlyAskedQuestionClick);
    mnHowToContactSupport = item(pmHelpAsmnHelp, "mnHowToContactSupport", u"ฝ่ายบริการหลังการขาย",
                                 &TfmStandard::mnHowToContactSupportClick);
    pmHelpAsmnHelp->addSeparator();
    mnEmail = item(pmHelpAsmnHelp, "mnEmail", u"สอบถามทางไปรษณีย์อิเลคทรอนิคส์", nullptr);
    mnDumpScreen = item(pmHelpAsmnHelp, "mnDumpScreen", u"พิมพ์จอภาพ", &TfmStandard::mnDumpScreenClick);
    tbHelp->setMenu(pmHelpAsmnHelp);

    pmCoolbar = menu("pmCoolbar");
    pmResetCoolBar =
        item(pmCoolbar, "pmResetCoolBar", u"จัดตำแหน่งเมนูตามค่าเริ่มต้น", &TfmStandard::pmResetCoolBarClick);
    pmResetFormSize =
        item(pmCoolbar, "pmResetFormSize", u"จัดขนาดจอตามค่าเริ่มต้น", &TfmStandard::pmResetFormSizeClick);
    connect(ControlBar1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmCoolbar->popup(ControlBar1->mapToGlobal(pos)); });
}

QAction* TfmStandard::BindAction(QMenu* menu, const QString& name, QAction* shared) {
    auto* a = new QAction(menu);
    // The copy takes the shared action's object name unless a name is given.
    a->setObjectName(name.isEmpty() ? shared->objectName() : name);
    auto follow = [a, shared] {
        a->setText(shared->text());
        a->setIcon(shared->icon());
        a->setEnabled(shared->isEnabled());
        a->setShortcut(shared->shortcut());
        a->setStatusTip(shared->statusTip());
    };
    follow();
    // The copy follows every later change of the shared action, and triggering it triggers the
    // shared action.
    QObject::connect(shared, &QAction::changed, a, follow);
    QObject::connect(a, &QAction::triggered, shared, [shared] { shared->trigger(); });
    // A shared action that is not itself refreshed by focus changes is refreshed when its menu
    // opens.
    QObject::connect(menu, &QMenu::aboutToShow, a, [shared] {
        if (auto* edit = qobject_cast<TEditAction*>(shared))
            edit->UpdateAction();
        else if (auto* dup = qobject_cast<TDupRecAction*>(shared))
            dup->Update();
        else if (auto* all = qobject_cast<TZuvelDbgridSelectAll*>(shared))
            all->Update();
    });
    menu->addAction(a);
    return a;
}

void TfmStandard::AddContent(QWidget* content) {
    // Contents go in order at the top of the main panel, ahead of whatever the panel's layout held
    // before the first call; the layout must be a QVBoxLayout.
    static_cast<QVBoxLayout*>(pnMain->layout())->insertWidget(m_contentCount++, content);
}

void TfmStandard::placePanels() {
    int x = 0;
    for (QLabel* panel : std::as_const(m_panels)) {
        // Panels are laid side by side from x 0 in list order, one pixel from the top.
        panel->move(x, 1);
        x += panel->width();
    }
}

QLabel* TfmStandard::StatusPanel(int index) const {
    return index >= 0 && index < m_panels.size() ? m_panels.at(index) : nullptr;
}

void TfmStandard::ShowEditMode(bool editing, bool inserting) {
    QString text;
    if (!editing)
        text = QStringLiteral("แสดง");
    else if (inserting)
        text = QStringLiteral("เพิ่มเติม");
    else
        text = QStringLiteral("แก้ไข");
    // Panel 1 shows one word for browsing, another for inserting and a third for editing.
    m_panels.at(1)->setText(text);
}

void TfmStandard::SaveToolBars() {
    MyZuvelRegistry->SaveLocation(tbarMenu);
    MyZuvelRegistry->SaveLocation(tbarMenuHelp);
}

int TfmStandard::PackToolBar(QWidget* bar) {
    int x = 0;
    // Visible tool buttons are packed left to right in child order. The bar gets 4 extra pixels
    // and the packed width is returned.
    for (QObject* child : bar->children()) {
        auto* button = qobject_cast<QToolButton*>(child);
        if (!button || button->isHidden())
            continue;
        button->move(x, button->y());
        x += button->width();
    }
    bar->resize(x + 4, bar->height());
    return x;
}

void TfmStandard::ArrangeToolBars() {
    setUpdatesEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PackToolBar(tbarMenu);
    PackToolBar(tbarMenuHelp);
    // The help bar is placed directly to the right of the menu bar.
    tbarMenuHelp->move(tbarMenu->x() + tbarMenu->width(), tbarMenuHelp->y());
    QApplication::restoreOverrideCursor();
    setUpdatesEnabled(true);
}

void TfmStandard::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show reaches FormShow; later shows of the same form do nothing here.
    if (FirstShow)
        FormShow();
}

void TfmStandard::FormShow() {
    if (!FirstShow)
        return;
    FirstShow = false;
    // A modal form shows no Windows button.
    tbWindows->setVisible(!isModal());
    MyZuvelRegistry->SetFormPosition(this);
    // A form whose minimum and maximum sizes match arranges its tool bars here; other forms do so
    // in FormResize.
    if (minimumSize() == maximumSize())
        ArrangeToolBars();
}

void TfmStandard::resizeEvent(QResizeEvent* event) {
    // The size the window is created with is no resize by the user.
    if (!FirstShow)
        FormCanResize(event->size().width(), event->size().height());
    QDialog::resizeEvent(event);
    FormResize();
}

void TfmStandard::FormCanResize(int newWidth, int newHeight) {
    // The stored location is dropped when the registry judges that the new size changes the window
    // state.
    if (MyZuvelRegistry->IsChangeWindowsState(this, newWidth, newHeight))
        MyZuvelRegistry->ClearLocation(objectName());
}

void TfmStandard::FormResize() {
    int w = width();
    for (int i = 0; i < 3; ++i)
        w -= m_panels.at(i)->width();
    // Panel 3 takes the width left over after panels 0 to 2, less 70, and never less than 0.
    // Example: a width of 600 leaves 600 - 290 - 70 = 240.
    m_panels.at(3)->resize(std::max(0, w - 70), m_panels.at(3)->height());
    placePanels();
    ArrangeToolBars();
}

void TfmStandard::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // FormActivate runs only when the change makes this window the active one.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TfmStandard::FormActivate() {}

void TfmStandard::done(int result) {
    // The flag keeps FormClose from running again if it closes the form itself; the dialog then
    // finishes with the given result.
    if (!m_closing) {
        m_closing = true;
        FormClose();
        m_closing = false;
    }
    QDialog::done(result);
}

void TfmStandard::FormClose() {
    MyZuvelRegistry->SaveFormPosition(this);
}

void TfmStandard::mnCloseClick() {
    close();
}

void TfmStandard::mnCloseAllClick() {
    const QList<QWidget*> forms = screenForms();
    // Every visible screen form is closed, this one included.
    for (int i = 0; i < forms.size(); ++i)
        if (forms.at(i)->isVisible())
            forms.at(i)->close();
}

void ShowControlHelp(const QWidget* control, int formContext) {
    const QVariant context = control ? control->property("HelpContext") : QVariant();
    // A control's non-zero HelpContext property takes precedence over the form's context; when
    // both are 0 the no-help message appears.
    ShowHelpContext(context.isValid() && context.toInt() != 0 ? context.toInt() : formContext);
}

void TfmStandard::sbHelpClick() {
    QWidget* control = focusWidget();
    // Nothing happens when no widget of the form has focus.
    if (!control)
        return;
    ShowControlHelp(control, m_helpContext);
}

void TfmStandard::mnHelpTopicsClick() {
    showHelp(0, QString());
}

void TfmStandard::mnWhatYouShouldKnowClick() {
    showHelp(0, QStringLiteral("WhatYouShouldKnow"));
}

void TfmStandard::mnFrequentlyAskedQuestionClick() {
    showHelp(0, QStringLiteral("Faq"));
}

void TfmStandard::mnHowToContactSupportClick() {
    showHelp(0, QStringLiteral("AfterSalesService"));
}

QString TfmStandard::ScreencamCommand() const {
    return zv::Format(QStringLiteral("\"%s%s\""), {ExePath, u"zidirezu.exe"});
}

void TfmStandard::mnShowScreencamClick() {
    const QString command = ScreencamCommand();
    if (TZuvelString::Empty(ScreencamTitle))
        return;
    QString path = ScreencamPath + ScreencamFile;
    for (;;) {
        // The user is asked to provide the file, and the loop ends once it exists. Each miss
        // offers a file dialog, and a chosen file with a different name brings the prompt back.
        zv::MessageDlg(zv::Format(QStringLiteral("โปรดใส่แผ่นเก็บแฟ้ม %s"), {path}) + QStringLiteral("\r\n") +
                           zv::Format(QStringLiteral("(%s)"), {ScreencamTitle}),
                       zv::mtInformation, zv::mbOK);
        if (QFileInfo::exists(path))
            break;
        if (zv::MessageDlg(zv::Format(rstrFileNotFoundInfo, {path}) + QStringLiteral("\r\n") +
                               QStringLiteral("ต้องการกำหนดตำแหน่งเก็บแฟ้มใหม่?"),
                           zv::mtInformation, zv::mbYesNo) != zv::mrYes)
            return;
        zv::DialogRequest request;
        request.kind = zv::DialogKind::OpenFile;
        request.parent = this;
        request.fileName = path;
        request.filter = QStringLiteral("Screencam Files (*.scm)|*.scm|All Files (*.*)|*.*");
        const zv::DialogAnswer answer = zv::ExecDialog(request);
        if (!answer.confirmed())
            return;
        if (QFileInfo(answer.fileName).fileName() != ScreencamFile)
            continue;
        path = answer.fileName;
    }
    const QString folder = QFileInfo(path).absolutePath() + u'/';
    // A new folder is stored as the default screencam path for later use.
    if (folder != ScreencamPath) {
        ScreencamPath = folder;
        MyZuvelRegistry->WriteRegistryString(QString(), QStringLiteral("Default"),
                                             QStringLiteral("ScreencamPath"), ScreencamPath);
    }
    const QString player = ExePath + QStringLiteral("zidirezu.exe");
    if (!QFileInfo::exists(player)) {
        // The player program is not part of this system.
        zv::MessageDlg(zv::Format(rstrEFileNotFound, {player}), zv::mtError, zv::mbOK);
        return;
    }
    // The player is started without waiting for it, with the quoted path of the file.
    MyZuvelRegistry->RunNoWait(player,
                               zv::Format(QStringLiteral("\"%s%s\""), {ScreencamPath, ScreencamFile}));
}

void TfmStandard::mnDumpScreenClick() {
    // The temporary image is removed after printing or after a zv::Exception has been shown.
    const QString file = TZuvelWin32::GetWindowsTempName(QStringLiteral("Bmp"));
    try {
        TZuvelWin32::SaveScreenImageToFile(file);
        TPrintBitmap printer;
        printer.PrintBmpFile(file, objectName());
    } catch (const zv::Exception& e) {
        // Shown as the application shows an error that reaches it.
        zv::MessageDlg(e.Message(), zv::mtError, zv::mbOK);
    }
    QFile::remove(file);
}

void TfmStandard::pmResetCoolBarClick() {
    // Besides restoring the size, the stored location of this form is cleared and the tool bars
    // are arranged again.
    MyZuvelRegistry->ClearLocation(objectName());
    setWindowState(DefaultWindowState);
    setGeometry(DefaultLeft, DefaultTop, DefaultWidth, DefaultHeight);
    ArrangeToolBars();
}

void TfmStandard::pmResetFormSizeClick() {
    // A normal state gets the original geometry back and a maximized one is maximized again; any
    // other state leaves the window unchanged.
    if (DefaultWindowState == Qt::WindowNoState) {
        setWindowState(Qt::WindowNoState);
        setGeometry(DefaultLeft, DefaultTop, DefaultWidth, DefaultHeight);
    } else if (DefaultWindowState.testFlag(Qt::WindowMaximized)) {
        setWindowState(Qt::WindowMaximized);
    }
}

void TfmStandard::pmWindowsPopup() {
    // The form list and the menu are rebuilt together, so each action's stored index matches
    // UserForms.
    UserForms->Clear();
    pmWindows->clear();
    for (const TWindowMenuEntry& e : WindowMenuEntries(screenForms(), QApplication::activeWindow())) {
        if (!e.Form) {
            QAction* separator = pmWindows->addSeparator();
            separator->setText(QStringLiteral("-"));
            // Data -1 marks the separator, which has no form.
            separator->setData(-1);
            continue;
        }
        QAction* a = pmWindows->addAction(zv::Format(QStringLiteral("%s"), {e.Caption}));
        a->setData(UserForms->Add(e.Form));
        // Only the entry of the active window is checkable and checked.
        a->setCheckable(e.Checked);
        a->setChecked(e.Checked);
        connect(a, &QAction::triggered, this, [this, a] { pmShowChildFormClick(a); });
    }
}

void TfmStandard::pmShowChildFormClick(QAction* sender) {
    if (sender)
        UserForms->ShowForm(sender->data().toInt());
}

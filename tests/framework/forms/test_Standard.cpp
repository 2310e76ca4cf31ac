// The base form: its components and texts, the screen-recording entry, stored positions, the
// window menu, help and the tool-bar layout.

#include "DialogRecorder.h"
#include "QtPrint.h"
#include "TempEnv.h"
#include "framework/data/DataM.h"
#include "framework/forms/Standard.h"
#include "platform/registry/Registry.h"
#include "share/PrintBmp.h"
#include "share/VerInfo.h"
#include "share/ZShData.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <memory>

#include <gtest/gtest.h>

namespace {

// Tests TfmStandard, the base form, and the free helpers around it. Covered are named components
// and captions, the edit mode in the status bar, and the screen-recording entry driven by
// Scrncam.ini, together with stored geometry and tool-bar positions, the window menu, help, tab
// captions and the printed screen dump. SetUp points the globals ExePath and ScreencamPath into
// the temporary environment, and TearDown restores the saved values so a moved ScreencamPath does
// not leak into the next test. The DialogRecorder answers and records message boxes, and
// DialogAnswerer does the same for file dialogs, so no test waits for a user.
class StandardForm : public ::testing::Test {
protected:
    void SetUp() override {
        savedExePath = ExePath;
        savedScreencamPath = ScreencamPath;
        ExePath = env.programDir() + u'/';
        ScreencamPath = env.path(QStringLiteral("cam/"));
    }
    void TearDown() override {
        ExePath = savedExePath;
        ScreencamPath = savedScreencamPath;
    }
    // Writes the list of recording titles into the Structure folder under the program directory
    // that ExePath points to.
    void writeScrncam(const QByteArray& content) {
        env.writeFile(QStringLiteral("program/Structure/Scrncam.ini"), content);
    }

    zvtest::TempEnv env;
    zvtest::DialogRecorder boxes;
    zvtest::DialogAnswerer dialogs;
    TdmZuvel dm;
    QString savedExePath;
    QString savedScreencamPath;
};

// Records a failure when the named child is missing but still returns null, so the caller can skip
// its checks instead of dereferencing it.
template <typename T> T* child(QWidget& form, const char* name) {
    T* w = form.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

} // namespace

TEST_F(StandardForm, ComponentsCarryTheirNamesAndTexts) {
    TfmStandard form;
    const struct {
        const char* name;
        const char16_t* text;
    } buttons[] = {{"tbFile", u"แฟ้ม"}, {"tbEdit", u"แก้ไข"}, {"tbWindows", u"หน้าต่าง"}, {"tbHelp", u"วิธีใช้"}};
    for (const auto& b : buttons) {
        if (auto* w = child<QToolButton>(form, b.name)) {
            EXPECT_EQ(w->text(), QString::fromUtf16(b.text)) << b.name;
        }
    }
    const struct {
        const char* name;
        const char16_t* text;
    } items[] = {
        {"mnClose", u"ปิด"},
        {"mnCloseAll", u"จบการทำงาน"},
        {"mnShowHelp", u"แสดงวิธีใช้"},
        {"mnShowScreencam", u"บรรยายวิธีการใช้"},
        {"mnHelpTopics", u"หัวเรื่องวิธีใช้"},
        {"mnWhatYouShouldKnow", u"สิ่งควรรู้ต่างๆ"},
        {"mnFrequentlyAskedQuestion", u"ถามตอบน่าสนใจ"},
        {"mnHowToContactSupport", u"ฝ่ายบริการหลังการขาย"},
        {"mnEmail", u"สอบถามทางไปรษณีย์อิเลคทรอนิคส์"},
        {"mnDumpScreen", u"พิมพ์จอภาพ"},
        {"pmResetCoolBar", u"จัดตำแหน่งเมนูตามค่าเริ่มต้น"},
        {"pmResetFormSize", u"จัดขนาดจอตามค่าเริ่มต้น"},
    };
    for (const auto& i : items) {
        auto* a = form.findChild<QAction*>(QString::fromLatin1(i.name));
        ASSERT_NE(a, nullptr) << i.name;
        EXPECT_EQ(a->text(), QString::fromUtf16(i.text)) << i.name;
    }
    // The edit menu's order, with separators written as '-', is compared whole, so a moved or
    // missing item fails the test.
    QStringList editItems;
    for (QAction* a : form.pmEditAsMnEdit->actions())
        editItems << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    EXPECT_EQ(editItems,
              (QStringList{"alEditCut", "alEditCopy", "alEditPaste", "alEditView", "-", "alEditDelete",
                           "alEditClear", "alEditSelectAll", "-", "alEditToggle"}));
    for (const char* name : {"pnMain", "StatusBar", "ControlBar1", "tbarMenu", "tbarMenuHelp"})
        child<QWidget>(form, name);
    EXPECT_EQ(form.StatusPanel(4)->width(), 200);
    EXPECT_TRUE(form.ReadyToShow);
    EXPECT_TRUE(form.FirstShow);
}

// Panel 1 shows the display text whenever editing is false, even with inserting true; inserting
// only counts while editing.
TEST_F(StandardForm, ShowEditModeWritesTheModeIntoPanelOne) {
    TfmStandard form;
    const struct {
        bool editing;
        bool inserting;
        const char16_t* text;
    } cases[] = {
        {false, false, u"แสดง"}, {false, true, u"แสดง"}, {true, true, u"เพิ่มเติม"}, {true, false, u"แก้ไข"}};
    for (const auto& c : cases) {
        form.ShowEditMode(c.editing, c.inserting);
        EXPECT_EQ(form.StatusPanel(1)->text(), QString::fromUtf16(c.text));
    }
}

// Context 42 becomes Sc000042.scm, the number padded to six digits. The entry is visible only when
// Scrncam.ini has a key for the context with a non-blank title, so it stays hidden with no file,
// with a title of blanks (43) or with no key (7).
TEST_F(StandardForm, ScreenRecordingEntryNeedsATitleForTheHelpContext) {
    {
        TfmStandard form(nullptr, 42);
        EXPECT_EQ(form.ScreencamFile, QStringLiteral("Sc000042.scm"));
        EXPECT_TRUE(form.ScreencamTitle.isEmpty());
        EXPECT_FALSE(form.mnShowScreencam->isVisible()) << "no Scrncam.ini";
    }
    writeScrncam("[ScreenCam]\r\nSc000042=How to search\r\nSc000043=   \r\n");
    const TScreencamInfo info = ReadScreencamInfo(ExePath, 42);
    EXPECT_EQ(info.Title, QStringLiteral("How to search"));
    EXPECT_EQ(info.File, QStringLiteral("Sc000042.scm"));
    TfmStandard with(nullptr, 42);
    EXPECT_TRUE(with.mnShowScreencam->isVisible());
    TfmStandard blank(nullptr, 43);
    EXPECT_FALSE(blank.mnShowScreencam->isVisible()) << "a blank title";
    TfmStandard other(nullptr, 7);
    EXPECT_FALSE(other.mnShowScreencam->isVisible()) << "no key for the context";
}

// The boxes are answered OK to the insert-disk box, Yes to choosing a new location and OK to the
// repeated insert box, and the fourth box is answered No. The file dialog returns Other.scm, a
// different name, so the insert box comes back with the old path rather than the chosen one. That
// gives four boxes and one file dialog in all.
TEST_F(StandardForm, AnotherRecordingNameBringsTheBoxBackWithTheOldPath) {
    writeScrncam("[ScreenCam]\r\nSc000042=How to search\r\n");
    TfmStandard form(nullptr, 42);
    const QString oldPath = ScreencamPath + QStringLiteral("Sc000042.scm");
    zv::DialogAnswer other;
    other.result = zv::mrOk;
    other.fileName = env.writeFile(QStringLiteral("elsewhere/Other.scm"), "x");
    dialogs.answer(other);
    boxes.answers({zv::mrOk, zv::mrYes, zv::mrOk, zv::mrNo});
    form.mnShowScreencamClick();
    const QStringList texts = boxes.texts();
    ASSERT_EQ(texts.size(), 4);
    const QString insert = QStringLiteral("โปรดใส่แผ่นเก็บแฟ้ม %1\r\n(How to search)").arg(oldPath);
    EXPECT_EQ(texts.at(0), insert);
    EXPECT_EQ(texts.at(1),
              QStringLiteral("ไม่พบแฟ้มเอกสารที่ต้องการ %1\r\nต้องการกำหนดตำแหน่งเก็บแฟ้มใหม่?").arg(oldPath));
    EXPECT_EQ(boxes.messages().at(1).buttons, zv::mbYesNo);
    EXPECT_EQ(texts.at(2), insert) << "the old path again";
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.requests().at(0).filter,
              QStringLiteral("Screencam Files (*.scm)|*.scm|All Files (*.*)|*.*"));
}

// When the chosen file has the expected name, its folder becomes ScreencamPath and is stored in
// the registry. The player program is then not found under ExePath, which gives the fourth box, an
// error.
TEST_F(StandardForm, AChosenRecordingMovesTheRecordingFolderAndTheMissingPlayerIsReported) {
    writeScrncam("[ScreenCam]\r\nSc000042=How to search\r\n");
    TfmStandard form(nullptr, 42);
    zv::DialogAnswer chosen;
    chosen.result = zv::mrOk;
    chosen.fileName = env.writeFile(QStringLiteral("cd/Sc000042.scm"), "x");
    dialogs.answer(chosen);
    boxes.answers({zv::mrOk, zv::mrYes, zv::mrOk});
    form.mnShowScreencamClick();
    EXPECT_EQ(ScreencamPath, env.path(QStringLiteral("cd/")));
    EXPECT_EQ(MyZuvelRegistry->ReadRegistryString(QString(), QStringLiteral("Default"),
                                                  QStringLiteral("ScreencamPath"), QString()),
              env.path(QStringLiteral("cd/")));
    // The player path is quoted, so a program folder containing blanks stays one argument.
    EXPECT_EQ(form.ScreencamCommand(), QStringLiteral("\"%1zidirezu.exe\"").arg(ExePath));
    ASSERT_EQ(boxes.count(), 4);
    EXPECT_EQ(boxes.last().kind, zv::mtError);
    EXPECT_EQ(boxes.last().text, QStringLiteral("ไม่พบแฟ้ม %1zidirezu.exe").arg(ExePath));
}

TEST_F(StandardForm, AModalFormHasNoWindowButton) {
    TfmStandard modal;
    modal.setModal(true);
    modal.show();
    // isVisibleTo checks the button relative to the form itself, so the result depends on the
    // form's modality, not on the screen.
    EXPECT_FALSE(modal.tbWindows->isVisibleTo(&modal));
    modal.close();
    TfmStandard modeless;
    modeless.show();
    EXPECT_TRUE(modeless.tbWindows->isVisibleTo(&modeless));
    modeless.close();
}

// The first form stores its geometry under its object name when closed; a second form with the
// same name reads that back on show.
TEST_F(StandardForm, PositionSurvivesARestartThroughTheRegistryFile) {
    {
        TfmStandard form;
        form.setObjectName(QStringLiteral("fmPlace"));
        form.show();
        form.setGeometry(40, 50, 700, 460);
        QApplication::processEvents();
        form.close();
    }
    TfmStandard again;
    again.setObjectName(QStringLiteral("fmPlace"));
    again.show();
    QApplication::processEvents();
    EXPECT_EQ(again.size(), QSize(700, 460));
    again.close();
}

// Stores a tool-bar location under the form's TBARX key by hand. FormCanResize keeps it for the
// stored size of 500 by 360 and deletes the key when the width differs, even by one pixel.
TEST_F(StandardForm, ResizingToAnotherSizeDropsStoredToolBarLocations) {
    TfmStandard form;
    form.setObjectName(QStringLiteral("fmBars"));
    form.resize(500, 360);
    form.show();
    QApplication::processEvents();
    form.close();
    zv::TRegistry reg;
    const QString bars = MyZuvelRegistry->RootKey() + QStringLiteral("\\FormPosition\\fmBars\\TBARX");
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\") + bars, true));
    reg.WriteInteger(QStringLiteral("Top"), 2);
    reg.CloseKey();
    form.FormCanResize(500, 360);
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("\\") + bars)) << "the stored size";
    form.FormCanResize(501, 360);
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\") + bars));
}

// PackToolBar lays the visible buttons side by side from x 0 and returns their total width, 40 +
// 30 = 70, leaving the bar 74 wide. With tbFile hidden it drops out, tbEdit moves to 0 and the
// total is 30. ArrangeToolBars then places the help bar right after the menu bar.
TEST_F(StandardForm, PackToolBarSkipsHiddenButtons) {
    TfmStandard form;
    form.tbFile->resize(40, 21);
    form.tbEdit->resize(30, 21);
    EXPECT_EQ(form.PackToolBar(form.tbarMenu), 70);
    EXPECT_EQ(form.tbEdit->x(), 40);
    EXPECT_EQ(form.tbarMenu->width(), 74);
    form.tbFile->hide();
    EXPECT_EQ(form.PackToolBar(form.tbarMenu), 30);
    EXPECT_EQ(form.tbEdit->x(), 0);
    form.ArrangeToolBars();
    EXPECT_EQ(form.tbarMenuHelp->x(), form.tbarMenu->x() + form.tbarMenu->width());
}

TEST_F(StandardForm, WindowMenuListsApplicationFormsAboveTheSeparator) {
    QWidget appA;
    appA.setWindowTitle(QStringLiteral("A"));
    QWidget appB;
    appB.setWindowTitle(QStringLiteral("B"));
    QWidget child1(&appA, Qt::Window);
    child1.setWindowTitle(QStringLiteral("c1"));
    QWidget child2(&appA, Qt::Window);
    child2.setWindowTitle(QStringLiteral("c2"));
    QWidget hidden;
    for (QWidget* w : {&appA, &appB, &child1, &child2})
        w->show();
    // Top-level forms keep their input order above the separator entry, which has a null Form, and
    // child windows follow in input order. The hidden widget is dropped and only the current form,
    // child2, is checked.
    const QList<TWindowMenuEntry> entries =
        WindowMenuEntries({&child1, &appA, &hidden, &child2, &appB}, &child2);
    QStringList shown;
    for (const TWindowMenuEntry& e : entries)
        shown << (e.Form ? e.Caption + (e.Checked ? QStringLiteral("*") : QString()) : QStringLiteral("-"));
    EXPECT_EQ(shown, (QStringList{"A", "B", "-", "c1", "c2*"}));
}

// Add returns the new index, 0 in the emptied list. ShowForm clears a minimised state but leaves a
// maximised form maximised.
TEST_F(StandardForm, ShowFormRestoresAMinimisedFormOnly) {
    QWidget a;
    a.show();
    a.setWindowState(Qt::WindowMinimized);
    UserForms->Clear();
    EXPECT_EQ(UserForms->Add(&a), 0);
    UserForms->ShowForm(0);
    EXPECT_FALSE(a.windowState().testFlag(Qt::WindowMinimized));
    a.setWindowState(Qt::WindowMaximized);
    UserForms->ShowForm(0);
    EXPECT_TRUE(a.windowState().testFlag(Qt::WindowMaximized)) << "only brought to the front";
    UserForms->Clear();
    EXPECT_EQ(UserForms->Count(), 0);
}

// A default-built form with no viewer installed shows the missing-help error. Once SetHelpViewer
// installs a callback, help for context 730 and the FAQ item reach it as context 730 and topic
// 'Faq' with no new box. The viewer is reset to null so later tests have none.
TEST_F(StandardForm, HelpWithoutContextOrViewerShowsTheMissingHelpBox) {
    TfmStandard none;
    none.show();
    none.tbFile->setFocus();
    none.sbHelpClick();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("ไม่พบวิธีใช้ที่ต้องการ"));
    EXPECT_EQ(boxes.last().kind, zv::mtError);

    QList<std::pair<int, QString>> asked;
    SetHelpViewer([&](int context, const QString& topic) {
        asked.append({context, topic});
        return true;
    });
    TfmStandard form(nullptr, 730);
    form.show();
    form.tbFile->setFocus();
    form.sbHelpClick();
    form.mnFrequentlyAskedQuestionClick();
    SetHelpViewer(nullptr);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked.at(0).first, 730);
    EXPECT_EQ(asked.at(1).second, QStringLiteral("Faq"));
    EXPECT_EQ(boxes.count(), 1);
}

TEST_F(StandardForm, WindowMenuOfAChildFormListsTheOpenForms) {
    TfmStandard main;
    main.setWindowTitle(QStringLiteral("หลัก"));
    TfmStandard child(&main);
    child.setWindowTitle(QStringLiteral("ลูก"));
    main.show();
    child.show();
    // Building the popup lists the main form above the separator and the child below, one action
    // per form in UserForms plus the separator; triggering the main form's entry restores it from
    // minimised.
    child.pmWindowsPopup();
    QStringList captions;
    for (QAction* a : child.pmWindows->actions())
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    ASSERT_TRUE(captions.contains(QStringLiteral("-")));
    EXPECT_LT(captions.indexOf(QStringLiteral("หลัก")), captions.indexOf(QStringLiteral("-")));
    EXPECT_GT(captions.indexOf(QStringLiteral("ลูก")), captions.indexOf(QStringLiteral("-")));
    EXPECT_EQ(UserForms->Count(), captions.size() - 1);
    main.setWindowState(Qt::WindowMinimized);
    for (QAction* a : child.pmWindows->actions())
        if (a->text() == QStringLiteral("หลัก"))
            a->trigger();
    EXPECT_FALSE(main.windowState().testFlag(Qt::WindowMinimized));
    child.close();
    main.close();
}

TEST_F(StandardForm, ContentGoesIntoTheMainPanelInOrder) {
    TfmStandard form;
    auto* first = new QLabel(QStringLiteral("1"));
    auto* second = new QLabel(QStringLiteral("2"));
    // AddContent parents each widget to pnMain and appends it to pnMain's layout in call order.
    form.AddContent(first);
    form.AddContent(second);
    EXPECT_EQ(first->parentWidget(), form.pnMain);
    EXPECT_EQ(form.pnMain->layout()->indexOf(first), 0);
    EXPECT_EQ(form.pnMain->layout()->indexOf(second), 1);
}

// Points the current printer at a PDF file, triggers the dump and restores the previous printer
// before checking. pdftotext must be on the path to read the PDF back, and the form's object name
// must appear in the text; the wait is bounded at 20 seconds.
TEST_F(StandardForm, ScreenDumpPrintsTheScreenUnderTheFormName) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString out = env.path(QStringLiteral("dump.pdf"));
    printer.setOutputFileName(out);
    QPrinter* previous = SetCurrentPrinter(&printer);
    TfmStandard form;
    form.setObjectName(QStringLiteral("fmDump"));
    form.show();
    QApplication::processEvents();
    form.mnDumpScreen->trigger();
    SetCurrentPrinter(previous);
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'|').toStdString();
    ASSERT_TRUE(QFile::exists(out));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {out, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(20000));
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("fmDump")));
}

// The active tab caption is red and bold, the others black and normal. Both tabs share one
// caption, so red pixels in tab 0 and none in tab 1 come from the style. The tab rectangles are
// scaled by the image's device pixel ratio because the grabbed image is in device pixels.
TEST_F(StandardForm, PageControlTabsShowTheActiveCaptionInRed) {
    EXPECT_EQ(ZuvelTabCaptionStyle(true).Color, QColor(Qt::red));
    EXPECT_TRUE(ZuvelTabCaptionStyle(true).Bold);
    EXPECT_EQ(ZuvelTabCaptionStyle(false).Color, QColor(Qt::black));
    EXPECT_FALSE(ZuvelTabCaptionStyle(false).Bold);

    QTabWidget pages;
    pages.addTab(new QWidget, QStringLiteral("WWWW"));
    pages.addTab(new QWidget, QStringLiteral("WWWW"));
    TfmStandard::ZuvelPageControlDrawTab(&pages);
    pages.resize(300, 200);
    pages.show();
    QApplication::processEvents();
    const QImage image = pages.tabBar()->grab().toImage();
    auto redIn = [&](const QRect& r) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                    return true;
            }
        return false;
    };
    const qreal ratio = image.devicePixelRatio();
    auto scaled = [&](QRect r) {
        return QRect(int(r.x() * ratio), int(r.y() * ratio), int(r.width() * ratio), int(r.height() * ratio));
    };
    EXPECT_TRUE(redIn(scaled(pages.tabBar()->tabRect(0))));
    EXPECT_FALSE(redIn(scaled(pages.tabBar()->tabRect(1))));
}

// The registered main form stays hidden while a TfmStandard is open and is shown once that form is
// destroyed; it is unregistered afterwards so other tests are unaffected.
TEST_F(StandardForm, ClosingTheLastOtherFormShowsTheMainForm) {
    QWidget main;
    SetApplicationMainForm(&main);
    {
        auto form = std::make_unique<TfmStandard>();
        form->show();
        EXPECT_FALSE(main.isVisible());
    }
    EXPECT_TRUE(main.isVisible());
    SetApplicationMainForm(nullptr);
}

// The design geometry is 640 by 420. SaveToolBars stores the menu bar location under the form's
// name; pmResetCoolBarClick deletes that key and also puts back the design size, and
// pmResetFormSizeClick restores the size after a later resize.
TEST_F(StandardForm, ResetsPutTheDesignGeometryBack) {
    TfmStandard form;
    form.setObjectName(QStringLiteral("fmReset"));
    const QRect design(form.DefaultLeft, form.DefaultTop, form.DefaultWidth, form.DefaultHeight);
    EXPECT_EQ(design.size(), QSize(640, 420));
    form.show();
    form.setGeometry(30, 40, 700, 500);
    QApplication::processEvents();
    form.SaveToolBars();
    zv::TRegistry reg;
    const QString bar = QStringLiteral("\\") + MyZuvelRegistry->RootKey() +
                        QStringLiteral("\\FormPosition\\fmReset\\tbarMenu");
    ASSERT_TRUE(reg.KeyExists(bar)) << "the menu bar's location was stored";
    form.pmResetCoolBarClick();
    QApplication::processEvents();
    EXPECT_FALSE(reg.KeyExists(bar));
    EXPECT_EQ(form.size(), design.size());
    form.resize(720, 510);
    form.pmResetFormSizeClick();
    QApplication::processEvents();
    EXPECT_EQ(form.size(), design.size());
    form.close();
}

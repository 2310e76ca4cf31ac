// The dialog library bridge with and without the library in the program folder.

#include "DialogRecorder.h"
#include "QtPrint.h"
#include "TempEnv.h"
#include "share/UZuvelFRM.h"
#include "share/ZShData.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Fixture that points ExePath at the temporary program folder, with a trailing '/', which is where
// installLibrary puts the test library. DialogRecorder collects the message boxes the bridge
// shows.
class Bridge : public ::testing::Test {
protected:
    void SetUp() override {
        // The old path is kept so TearDown can restore it and later tests see the usual folder.
        saved = ExePath;
        ExePath = env.programDir() + u'/';
    }
    void TearDown() override { ExePath = saved; }
    void installLibrary() {
        // ZuvelWinFileName() names the file the bridge loads, so copying the test library there
        // makes every entry point available. ASSERT_TRUE fits a void helper, and a failed copy is
        // reported and ends the helper.
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZUVELWIN_TEST_LIBRARY), ZuvelWinFileName()));
    }
    // Box texts without the load error.
    QStringList missingTexts() const {
        // Drops the load-error boxes, which end in ".Cannot find ZuvelWin.DLL", leaving one "Not
        // Found" box per wrapper.
        QStringList texts = boxes.texts();
        texts.removeIf(
            [](const QString& t) { return t.endsWith(QLatin1String(".Cannot find ZuvelWin.DLL")); });
        return texts;
    }

    zvtest::TempEnv env;
    zvtest::DialogRecorder boxes;
    QString saved;
};

} // namespace

// Without the library each call shows two boxes, the load error with the loader's own reason and
// then a "Program ... Not Found" box. Each call also answers a default: ExecCalendar returns the
// date it got, ExecCalculator 0, ExecReadSQLCmd its command, and the Boolean wrappers false. The
// checked in-out arguments keep their values, except second, which comes back empty.
TEST_F(Bridge, WithoutTheLibraryEachWrapperShowsWhyAndReturnsItsDefault) {
    zv::TDateTime date = 45000;
    EXPECT_EQ(ExecCalendar(1, date), 45000.0);
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_TRUE(boxes.messages().at(0).text.startsWith(QStringLiteral("Error: ")));
    EXPECT_TRUE(boxes.messages().at(0).text.endsWith(QStringLiteral(".Cannot find ZuvelWin.DLL")));
    EXPECT_TRUE(boxes.messages().at(0).text.contains(QStringLiteral("libZuvelWin.so")))
        << "the loader's reason";
    EXPECT_EQ(boxes.messages().at(0).kind, zv::mtError);
    EXPECT_EQ(boxes.messages().at(1).text, QStringLiteral("Program Calendar Not Found in ZuvelWin.DLL"));
    EXPECT_EQ(boxes.messages().at(1).buttons, zv::TMsgDlgButtons(zv::mbOK));
    boxes.clear();

    QString user = QStringLiteral("somchai");
    QString second = QStringLiteral("x");
    QString group = QStringLiteral("g");
    QString name = QStringLiteral("n");
    std::int32_t year = 2567;
    zv::TDateTime from = 1;
    zv::TDateTime to = 2;
    EXPECT_EQ(ExecCalculator(1, 2.5), 0.0);
    EXPECT_EQ(ExecReadSQLCmd(1, QStringLiteral("SELECT 1")), QStringLiteral("SELECT 1"));
    ExecAboutBox(1);
    EXPECT_FALSE(ExecGetUserName(1, user, second));
    EXPECT_FALSE(ExecGetGroupName(1, QStringLiteral("c"), group, name));
    EXPECT_FALSE(ExecGetDate(1, QStringLiteral("c"), date));
    EXPECT_FALSE(ExecPickDate(1, QStringLiteral("c"), date));
    EXPECT_FALSE(ExecGetDateRange(1, QStringLiteral("a"), QStringLiteral("b"), from, to));
    EXPECT_FALSE(ExecGetYear(1, QStringLiteral("c"), year));
    EXPECT_EQ(user, QStringLiteral("somchai"));
    EXPECT_EQ(second, QString());
    EXPECT_EQ(group, QStringLiteral("g"));
    EXPECT_EQ(year, 2567);
    EXPECT_EQ(date, 45000.0);
    EXPECT_EQ(missingTexts(), (QStringList{
                                  "Program ExecCalculator Not Found in ZuvelWin.DLL",
                                  "Program ReadSQLCmd Not Found in ZuvelWin.DLL",
                                  "Program AboutBox Not Found in ZuvelWin.DLL",
                                  "Program GetUserName Not Found in ZuvelWin.DLL",
                                  "Program GetGroupName Not Found in ZuvelWin.DLL",
                                  "Program GetDate Not Found in ZuvelWin.DLL",
                                  "Program PickDate Not Found in ZuvelWin.DLL",
                                  "Program GetDateRange Not Found in ZuvelWin.DLL",
                                  "Program GetYear Not Found in ZuvelWin.DLL",
                              }));
    // A failed load leaves the library handle null.
    EXPECT_EQ(hZuvelWin, nullptr);
}

// Unlike the other wrappers, ExecReadZuvelSysInfo shows only the load error, with no second box,
// and adds nothing to the list.
TEST_F(Bridge, SysInfoWithoutTheLibraryShowsOnlyTheLoadError) {
    QStringList list;
    ExecReadZuvelSysInfo(list);
    EXPECT_TRUE(list.isEmpty());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.endsWith(QStringLiteral(".Cannot find ZuvelWin.DLL")));
}

// A file with the library's name that is not a library gives a different load error, ending in
// ".On Load Library ZuvelWin.DLL", and then the usual Not Found box.
TEST_F(Bridge, AFileThatIsNoLibraryIsALoadError) {
    env.writeFile(QStringLiteral("program/libZuvelWin.so"), "not a library");
    ExecAboutBox(3);
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_TRUE(boxes.messages().at(0).text.endsWith(QStringLiteral(".On Load Library ZuvelWin.DLL")));
    EXPECT_EQ(boxes.messages().at(1).text, QStringLiteral("Program AboutBox Not Found in ZuvelWin.DLL"));
}

TEST_F(Bridge, EachEntryPointGetsItsArgumentsAndAnswers) {
    installLibrary();
    EXPECT_EQ(ExecCalculator(3, 2.5), 8.0);
    EXPECT_EQ(hZuvelWin, nullptr) << "unloaded after the call";
    EXPECT_EQ(ExecCalculator(1, 1.0), 3.0) << "a second call loads it again";
    EXPECT_EQ(ExecCalendar(2, 45000), 45002.0);
    EXPECT_EQ(ExecReadSQLCmd(7, QStringLiteral("SELECT 'ก'")), QStringLiteral("7:SELECT 'ก';"))
        << "the library's text is copied before it is unloaded";

    ::unsetenv("ZUVELWIN_ABOUT");
    // AboutBox has no result, so the test library writes n into ZUVELWIN_ABOUT. The unsetenv above
    // clears any earlier value first.
    ExecAboutBox(5);
    EXPECT_EQ(qgetenv("ZUVELWIN_ABOUT"), QByteArray("5"));

    QString user(80, u'u');
    QString second = QStringLiteral("ignored");
    // The test library writes n and the length of the user text it received into second, then
    // points user at its own text, which the wrapper copies back.
    EXPECT_TRUE(ExecGetUserName(4, user, second));
    EXPECT_EQ(second, QStringLiteral("4:63")) << "80 characters cut to fit the 64-byte buffer";
    EXPECT_EQ(user, QStringLiteral("own text of the library"));

    QString group = QStringLiteral("old");
    QString name;
    // The test entry fills group from the caption and name with "n" plus n, yet answers false.
    // Both outputs still arrive, so the wrapper copies them back on a false answer as well.
    EXPECT_FALSE(ExecGetGroupName(9, QStringLiteral("กลุ่ม"), group, name));
    EXPECT_EQ(group, QStringLiteral("กลุ่ม"));
    EXPECT_EQ(name, QStringLiteral("n9"));

    zv::TDateTime date = 100;
    // ExecGetDate adds n and answers true only for the caption "ok". The false call still adds 5
    // (date 110), and ExecPickDate then subtracts 10, giving 100.
    EXPECT_TRUE(ExecGetDate(5, QStringLiteral("ok"), date));
    EXPECT_EQ(date, 105.0);
    EXPECT_FALSE(ExecGetDate(5, QStringLiteral("no"), date));
    EXPECT_TRUE(ExecPickDate(10, QStringLiteral("x"), date));
    EXPECT_EQ(date, 100.0);
    zv::TDateTime from = 1;
    zv::TDateTime to = 2;
    // from gains n (1 + 3 = 4), and to gains the lengths of both captions (2 + 2 + 3 = 7).
    EXPECT_TRUE(ExecGetDateRange(3, QStringLiteral("ab"), QStringLiteral("cde"), from, to));
    EXPECT_EQ(from, 4.0);
    EXPECT_EQ(to, 7.0);
    std::int32_t year = 2567;
    // year gains n, here -1, giving 2566.
    EXPECT_TRUE(ExecGetYear(-1, QStringLiteral("y"), year));
    EXPECT_EQ(year, 2566);

    QStringList info = {QStringLiteral("first")};
    // The library's text is appended after the existing item, and no box appeared across all these
    // calls.
    ExecReadZuvelSysInfo(info);
    EXPECT_EQ(info, (QStringList{QStringLiteral("first"), QStringLiteral("system information")}));
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(hZuvelWin, nullptr);
}

// DoProcedure does not load the library, so before LoadZuvelWin it finds nothing and shows the Not
// Found box. After LoadZuvelWin the handle stays loaded, DoProcedure reaches its entry point, and
// pExecuteProcedure is set. An unknown name gives a Not Found box naming it, and FreeZuvelWin
// clears both the handle and the pointer.
TEST_F(Bridge, ExecuteProcedureUsesTheLibraryAlreadyLoaded) {
    installLibrary();
    DoProcedure();
    ASSERT_EQ(boxes.count(), 1) << "not loaded: nothing to call";
    EXPECT_EQ(boxes.last().text, QStringLiteral("Program DoProcedure Not Found in ZuvelWin.DLL"));

    ::unsetenv("ZUVELWIN_DOPROCEDURE");
    // Cleared just before, so the value checked below can only come from this call.
    LoadZuvelWin();
    ASSERT_NE(hZuvelWin, nullptr);
    DoProcedure();
    EXPECT_NE(pExecuteProcedure, nullptr);
    EXPECT_EQ(qgetenv("ZUVELWIN_DOPROCEDURE"), QByteArray("1"));
    ExecuteProcedure(QStringLiteral("NoSuchProcedure"));
    EXPECT_EQ(boxes.last().text, QStringLiteral("Program NoSuchProcedure Not Found in ZuvelWin.DLL"));
    FreeZuvelWin();
    EXPECT_EQ(hZuvelWin, nullptr);
    EXPECT_EQ(pExecuteProcedure, nullptr);
}

/*
 * Exercises TZuvelRegistry through MyZuvelRegistry, inside a fresh TempEnv for each test. It
 * covers the root key built from the version block, strings and lists in the user and machine-wide
 * trees, form and toolbar geometry, machine-wide folders, file-stamp checks, string helpers,
 * process launching and database driver settings. The fixture's helpers open the backing registry
 * directly with zv::TRegistry, so each test can compare what a high-level call stored with what it
 * reads back. Most keys are built below Root, which comes from the test program's version block.
 */
#include "share/VerInfo.h"

#include "QtPrint.h"
#include "TempEnv.h"
#include "platform/registry/Registry.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The test program's block has an empty company, so the default company name is used. "Zuvel
// Tests" and version 2.9 become "Zuvel Tests v2.9".
const QString Root = QStringLiteral("Software\\Undefined CompanyName\\Zuvel Tests v2.9");

class RegistryTest : public ::testing::Test {
protected:
    // A value straight from the registry files; "<missing>" when the key or value is not there.
    static QString stored(zv::HKEY hive, const QString& key, const QString& name) {
        zv::TRegistry reg(hive);
        if (!reg.OpenKeyReadOnly(key) || !reg.ValueExists(name))
            return QStringLiteral("<missing>");
        return reg.GetDataType(name) == zv::TRegDataType::rdInteger ? QString::number(reg.ReadInteger(name))
                                                                    : reg.ReadString(name);
    }
    // The key is opened with create set to true, so the whole path is built if needed. An ASSERT
    // failure here only returns from this helper; the calling test goes on.
    static void store(const QString& key, const QString& name, int value) {
        zv::TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(key, true));
        reg.WriteInteger(name, value);
    }
    static QStringList valueNames(const QString& key) {
        zv::TRegistry reg;
        return reg.OpenKeyReadOnly(key) ? reg.GetValueNames() : QStringList{QStringLiteral("<missing>")};
    }
    static QByteArray userFile() {
        // Returns empty bytes when the file cannot be opened. It is used to compare the whole user
        // file before and after a save.
        QFile file(zv::TRegistry::FileNameOf(zv::HKEY_CURRENT_USER));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A form with a name, shown offscreen.
    static std::unique_ptr<QWidget> form(const QString& name) {
        auto w = std::make_unique<QWidget>();
        w->setObjectName(name);
        return w;
    }

    // The folder expectations below are built from this environment's paths (commonAppData,
    // programFiles, programDir).
    zvtest::TempEnv env;
};

} // namespace

TEST_F(RegistryTest, RootAndVersionValues) {
    EXPECT_EQ(MyZuvelRegistry->RootKey(), Root);
    struct Case {
        const char* name;
        const char* def;
        const char* expected;
    };
    // Values present in the block win over the caller's default. CompanyName is empty in the
    // block, so its default passes through, and Comments and unknown names fall back to the
    // default too.
    const Case cases[] = {
        {"ProductName", "Illegal Product", "Zuvel Tests"},
        {"ProductVersion", "0.0", "2.9"},
        {"CompanyName", "Undefined CompanyName", "Undefined CompanyName"},
        {"Comments", "none", "none"},
        {"NoSuchValue", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MyZuvelRegistry->ReadVersionInfo(QString::fromLatin1(c.name), QString::fromLatin1(c.def)),
                  QString::fromLatin1(c.expected))
            << c.name;
    // A second object builds the same root.
    EXPECT_EQ(TZuvelRegistry().RootKey(), Root);
}

TEST_F(RegistryTest, StringsRoundTripBelowTheRightKeys) {
    struct Case {
        QString key;
        QString subKey;
        QString value;
        QString storedKey;
        QString readBack;
    };
    // Each case gives the key, the sub-key, the value written, the key where it must be stored,
    // and what a read with default "default" returns. The blank and empty values are stored as
    // written, yet read back as the default, while " a b " keeps its spaces.
    const Case cases[] = {
        {QString(), QString(), QStringLiteral("root value"), Root, QStringLiteral("root value")},
        {QString(), QStringLiteral("Default"), QStringLiteral("{8A4B}"), Root + QStringLiteral("\\Default"),
         QStringLiteral("{8A4B}")},
        {QString(), QStringLiteral("LogFile\\ZInvoice"), QStringLiteral("202405"),
         Root + QStringLiteral("\\LogFile\\ZInvoice"), QStringLiteral("202405")},
        {QStringLiteral("Software\\Other"), QStringLiteral("Sub"), QStringLiteral("ภาษาไทย ๑๒๓"),
         QStringLiteral("Software\\Other\\Sub"), QStringLiteral("ภาษาไทย ๑๒๓")},
        {QString(), QStringLiteral("Blank"), QStringLiteral("   "), Root + QStringLiteral("\\Blank"),
         QStringLiteral("default")},
        {QString(), QStringLiteral("Empty"), QString(), Root + QStringLiteral("\\Empty"),
         QStringLiteral("default")},
        {QString(), QStringLiteral("Spaced"), QStringLiteral(" a b "), Root + QStringLiteral("\\Spaced"),
         QStringLiteral(" a b ")},
    };
    for (const Case& c : cases) {
        // An empty key means Root. A non-empty key such as "Software\\Other" replaces Root instead
        // of being nested under it.
        MyZuvelRegistry->WriteRegistryString(c.key, c.subKey, QStringLiteral("Name"), c.value);
        EXPECT_EQ(stored(zv::HKEY_CURRENT_USER, c.storedKey, QStringLiteral("Name")), c.value)
            << c.storedKey.toStdString();
        EXPECT_EQ(MyZuvelRegistry->ReadRegistryString(c.key, c.subKey, QStringLiteral("Name"),
                                                      QStringLiteral("default")),
                  c.readBack)
            << c.storedKey.toStdString();
        // The machine-wide side is a tree of its own.
        EXPECT_EQ(MyZuvelRegistry->ReadShareRegistryString(c.key, c.subKey, QStringLiteral("Name"),
                                                           QStringLiteral("default")),
                  QStringLiteral("default"));
    }
    // A sub-key that was never written gives the default.
    EXPECT_EQ(MyZuvelRegistry->ReadRegistryString(QString(), QStringLiteral("Nowhere"),
                                                  QStringLiteral("Name"), QStringLiteral("4")),
              QStringLiteral("4"));

    MyZuvelRegistry->WriteShareRegistryString(QString(), QString(), QStringLiteral("AliasPath"),
                                              QStringLiteral("/srv/alias"));
    EXPECT_EQ(MyZuvelRegistry->ReadShareRegistryString(QString(), QString(), QStringLiteral("AliasPath"),
                                                       QString()),
              QStringLiteral("/srv/alias"));
    // Share writes land directly in the machine-wide hive under the same Root path.
    EXPECT_EQ(stored(zv::HKEY_LOCAL_MACHINE, Root, QStringLiteral("AliasPath")),
              QStringLiteral("/srv/alias"));
    // The machine-wide hive is backed by QZV/registry.ini under commonAppData.
    EXPECT_TRUE(QFileInfo::exists(env.commonAppData() + QStringLiteral("/QZV/registry.ini")));
}

TEST_F(RegistryTest, SearchTextListsKeepTenAndSkipDuplicates) {
    QStringList texts;
    for (int i = 0; i < 12; ++i)
        texts << QStringLiteral("text%1").arg(i);
    // The list gets a key of its own named after it (SearchText), with one value per entry named
    // Value_N.
    MyZuvelRegistry->WriteRegistryStringList(QString(), QStringLiteral("Findkey\\ADDRBOOK"),
                                             QStringLiteral("SearchText"), texts);
    const QString key = Root + QStringLiteral("\\Findkey\\ADDRBOOK\\SearchText");
    // Twelve texts were written but only the first ten are kept, as Value_0 to Value_9.
    EXPECT_EQ(valueNames(key).size(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(stored(zv::HKEY_CURRENT_USER, key, QStringLiteral("Value_%1").arg(i)), texts.at(i));

    // The read appends to the list passed in and skips any entry equal to one already there,
    // ignoring case. So TEXT2 stays first, text2 is dropped, and the other nine follow in stored
    // order.
    QStringList list{QStringLiteral("TEXT2")};
    MyZuvelRegistry->ReadRegistryStringList(QString(), QStringLiteral("Findkey\\ADDRBOOK"),
                                            QStringLiteral("SearchText"), list);
    EXPECT_EQ(list, (QStringList{QStringLiteral("TEXT2"), QStringLiteral("text0"), QStringLiteral("text1"),
                                 QStringLiteral("text3"), QStringLiteral("text4"), QStringLiteral("text5"),
                                 QStringLiteral("text6"), QStringLiteral("text7"), QStringLiteral("text8"),
                                 QStringLiteral("text9")}));

    // A shorter list replaces the whole key; an empty sub-key means "Findkey"; duplicates stay.
    MyZuvelRegistry->WriteRegistryStringList(QString(), QString(), QStringLiteral("SearchText"),
                                             {QStringLiteral("x"), QString(), QStringLiteral("x")});
    MyZuvelRegistry->WriteRegistryStringList(QString(), QStringLiteral("Findkey\\ADDRBOOK"),
                                             QStringLiteral("SearchText"), {QStringLiteral("only")});
    EXPECT_EQ(valueNames(key), QStringList{QStringLiteral("Value_0")});
    // The list written with an empty sub-key landed under Findkey\SearchText, with all three
    // entries, the empty one included.
    EXPECT_EQ(valueNames(Root + QStringLiteral("\\Findkey\\SearchText")).size(), 3);
    list.clear();
    // On read, both the empty entry and the second "x" are skipped.
    MyZuvelRegistry->ReadRegistryStringList(QString(), QString(), QStringLiteral("SearchText"), list);
    EXPECT_EQ(list, QStringList{QStringLiteral("x")});
}

TEST_F(RegistryTest, NameValueListsRoundTrip) {
    // "Path=C:=D" is split at the first "=" only, so its value keeps the second "=".
    const QStringList lines{QStringLiteral("Top=10"), QStringLiteral("Caption=ใบกำกับภาษี"),
                            QStringLiteral("Path=C:=D")};
    MyZuvelRegistry->WriteRegistryStringListWKey(QString(), QStringLiteral("Report"), QStringLiteral("Last"),
                                                 lines);
    // Each line becomes a value of its own: the part before the first "=" is the name, and the
    // rest is the data.
    EXPECT_EQ(stored(zv::HKEY_CURRENT_USER, Root + QStringLiteral("\\Report\\Last"), QStringLiteral("Path")),
              QStringLiteral("C:=D"));
    // The read replaces the list's contents, so "cleared" is gone afterwards.
    QStringList read{QStringLiteral("cleared")};
    MyZuvelRegistry->ReadRegistryStringListWKey(QString(), QStringLiteral("Report"), QStringLiteral("Last"),
                                                read);
    EXPECT_EQ(read, lines);

    MyZuvelRegistry->WriteRegistryStringListWKey(QString(), QStringLiteral("Report"), QStringLiteral("Last"),
                                                 {QStringLiteral("Only=1")});
    // After a one-line rewrite, Top and Caption no longer come back; only the new line is read.
    MyZuvelRegistry->ReadRegistryStringListWKey(QString(), QStringLiteral("Report"), QStringLiteral("Last"),
                                                read);
    EXPECT_EQ(read, QStringList{QStringLiteral("Only=1")});
}

TEST_F(RegistryTest, FormPositionRoundTrip) {
    const QString key = Root + QStringLiteral("\\FormPosition\\fmTest");
    auto saved = form(QStringLiteral("fmTest"));
    saved->setGeometry(40, 60, 320, 240);
    saved->show();
    MyZuvelRegistry->SaveFormPosition(saved.get());
    // A shown normal form stores these five values in this order, with WindowState 0.
    EXPECT_EQ(valueNames(key),
              (QStringList{QStringLiteral("Top"), QStringLiteral("Left"), QStringLiteral("Height"),
                           QStringLiteral("Width"), QStringLiteral("WindowState")}));
    EXPECT_EQ(stored(zv::HKEY_CURRENT_USER, key, QStringLiteral("Width")), QString::number(saved->width()));
    EXPECT_EQ(stored(zv::HKEY_CURRENT_USER, key, QStringLiteral("WindowState")), QStringLiteral("0"));

    auto restored = form(QStringLiteral("fmTest"));
    restored->setGeometry(0, 0, 100, 100);
    // The stored values are found through the object name alone, so a second widget with the same
    // name receives the saved position and size.
    MyZuvelRegistry->SetFormPosition(restored.get());
    EXPECT_EQ(restored->pos(), saved->pos());
    EXPECT_EQ(restored->size(), saved->size());

    // A normal form always rewrites its values.
    store(key, QStringLiteral("Top"), 999);
    // The 999 that was planted is replaced by the widget's real y.
    MyZuvelRegistry->SaveFormPosition(saved.get());
    EXPECT_EQ(stored(zv::HKEY_CURRENT_USER, key, QStringLiteral("Top")), QString::number(saved->y()));
}

TEST_F(RegistryTest, MaximisedFormWithUnchangedBoundsWritesNothing) {
    const QString key = Root + QStringLiteral("\\FormPosition\\fmMax");
    auto w = form(QStringLiteral("fmMax"));
    w->showMaximized();
    MyZuvelRegistry->SaveFormPosition(w.get());
    // A maximised form stores WindowState 2, while a normal form stores 0.
    EXPECT_EQ(stored(zv::HKEY_CURRENT_USER, key, QStringLiteral("WindowState")), QStringLiteral("2"));
    const QByteArray before = userFile();
    MyZuvelRegistry->SaveFormPosition(w.get());
    EXPECT_EQ(userFile(), before);

    // Restoring state 2 maximises.
    auto restored = form(QStringLiteral("fmMax"));
    // With state 2 stored, SetFormPosition maximises the widget.
    MyZuvelRegistry->SetFormPosition(restored.get());
    EXPECT_TRUE(restored->windowState().testFlag(Qt::WindowMaximized));
}

TEST_F(RegistryTest, SetFormPositionByStoredState) {
    struct Case {
        const char* name;
        bool dialog;
        int state; // -1: no WindowState stored
        QPoint pos;
        QSize size;
    };
    // Stored Left 11 and Top 22 give position (11, 22). Only state 0 applies the stored geometry,
    // and a dialog keeps its own size. State 1, or no stored state, leaves the widget's own (1, 2)
    // and 200x100. No case ends maximised.
    const Case cases[] = {
        {"fmNormal", false, 0, {11, 22}, {333, 222}},
        {"fmDialog", true, 0, {11, 22}, {200, 100}}, // a dialog keeps its designed size
        {"fmMinimised", false, 1, {1, 2}, {200, 100}},
        {"fmNoState", false, -1, {1, 2}, {200, 100}},
    };
    for (const Case& c : cases) {
        const QString key = Root + QStringLiteral("\\FormPosition\\") + QString::fromLatin1(c.name);
        store(key, QStringLiteral("Top"), 22);
        store(key, QStringLiteral("Left"), 11);
        store(key, QStringLiteral("Height"), 222);
        store(key, QStringLiteral("Width"), 333);
        if (c.state >= 0)
            store(key, QStringLiteral("WindowState"), c.state);
        // SetFormPosition receives a QWidget pointer either way, so it must tell a dialog apart
        // from a plain widget at run time.
        std::unique_ptr<QWidget> w = c.dialog ? std::make_unique<QDialog>() : std::make_unique<QWidget>();
        w->setObjectName(QString::fromLatin1(c.name));
        w->setGeometry(1, 2, 200, 100);
        MyZuvelRegistry->SetFormPosition(w.get());
        EXPECT_EQ(w->pos(), c.pos) << c.name;
        EXPECT_EQ(w->size(), c.size) << c.name;
        EXPECT_FALSE(w->windowState().testFlag(Qt::WindowMaximized)) << c.name;
    }
}

TEST_F(RegistryTest, IsChangeWindowsState) {
    const QString key = Root + QStringLiteral("\\FormPosition\\fmSize");
    auto w = form(QStringLiteral("fmSize"));
    // The result is true when a dimension is missing or differs, and false only on an exact match
    // of width and height.
    EXPECT_TRUE(MyZuvelRegistry->IsChangeWindowsState(w.get(), 300, 200)); // nothing stored
    store(key, QStringLiteral("Width"), 300);
    EXPECT_TRUE(MyZuvelRegistry->IsChangeWindowsState(w.get(), 300, 200)); // height missing
    store(key, QStringLiteral("Height"), 200);
    struct Case {
        int width, height;
        bool changed;
    };
    const Case cases[] = {{300, 200, false}, {301, 200, true}, {300, 199, true}};
    for (const Case& c : cases)
        EXPECT_EQ(MyZuvelRegistry->IsChangeWindowsState(w.get(), c.width, c.height), c.changed)
            << c.width << "x" << c.height;
}

TEST_F(RegistryTest, ToolBarLocations) {
    auto owner = form(QStringLiteral("fmOwner"));
    owner->resize(800, 600);
    auto* bar = new QWidget(owner.get());
    bar->setObjectName(QStringLiteral("tbarMenu"));
    bar->setGeometry(0, 0, 200, 24);
    auto* hidden = new QWidget(owner.get());
    hidden->setObjectName(QStringLiteral("tbarHidden"));
    hidden->hide();
    owner->show();

    const QString key = Root + QStringLiteral("\\FormPosition\\fmOwner\\tbarMenu");
    // The second argument becomes the top and the third the default left, so the bar moves to (5,
    // 2). The toolbar's key is Root\FormPosition\<owner name>\<bar name>.
    EXPECT_EQ(MyZuvelRegistry->SetLocation(bar, 2, 5), 207); // defaults: left 5 + 200 + 2
    EXPECT_EQ(bar->pos(), QPoint(5, 2));
    store(key, QStringLiteral("Left"), 10);
    store(key, QStringLiteral("Top"), 30);
    // Stored Left 10 and Top 30 override both arguments. The result grows by the same 5 as the
    // left, from 207 to 212.
    EXPECT_EQ(MyZuvelRegistry->SetLocation(bar, 2, 5), 212);
    EXPECT_EQ(bar->pos(), QPoint(10, 30));

    bar->move(44, 3);
    MyZuvelRegistry->SaveLocation(bar);
    EXPECT_EQ(stored(zv::HKEY_CURRENT_USER, key, QStringLiteral("Left")), QStringLiteral("44"));
    EXPECT_EQ(stored(zv::HKEY_CURRENT_USER, key, QStringLiteral("Top")), QStringLiteral("3"));

    // A hidden control stores nothing and gets the default left back.
    MyZuvelRegistry->SaveLocation(hidden);
    EXPECT_EQ(valueNames(Root + QStringLiteral("\\FormPosition\\fmOwner\\tbarHidden")),
              QStringList{QStringLiteral("<missing>")});
    // For a hidden bar, the default left comes back as is, with no width added.
    EXPECT_EQ(MyZuvelRegistry->SetLocation(hidden, 2, 77), 77);
}

TEST_F(RegistryTest, ClearLocationDropsOnlyToolBars) {
    const QString key = Root + QStringLiteral("\\FormPosition\\fmClear");
    // Sub-keys whose names start with "TBAR", in any case, are removed. "xTBAR" does not start
    // with it, so it stays, as do "Panel1" and the form's own values.
    for (const char* sub : {"TBAR1", "tbarMain", "Panel1", "xTBAR"})
        store(key + u'\\' + QString::fromLatin1(sub), QStringLiteral("Left"), 1);
    store(key, QStringLiteral("Width"), 640);
    MyZuvelRegistry->ClearLocation(QStringLiteral("fmClear"));
    zv::TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(key));
    EXPECT_EQ(reg.GetKeyNames(), (QStringList{QStringLiteral("Panel1"), QStringLiteral("xTBAR")}));
    EXPECT_EQ(stored(zv::HKEY_CURRENT_USER, key, QStringLiteral("Width")), QStringLiteral("640"));
    // A form without stored positions gets no key.
    MyZuvelRegistry->ClearLocation(QStringLiteral("fmNever"));
    // The path starts with a backslash so that it is looked up from the hive root, not from the
    // key opened above.
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\") + Root + QStringLiteral("\\FormPosition\\fmNever")));
}

TEST_F(RegistryTest, OtherKeysSurviveEveryWrite) {
    // Every kind of write runs here before any check, so a call that rewrote more than its own key
    // would wipe out a value stored earlier.
    MyZuvelRegistry->WriteRegistryString(QString(), QStringLiteral("Default"), QStringLiteral("UserGuid"),
                                         QStringLiteral("{GUID}"));
    MyZuvelRegistry->WriteRegistryString(QString(), QStringLiteral("SaveConfig"),
                                         QStringLiteral("BackupDirectory"), QStringLiteral("/backup/"));
    MyZuvelRegistry->WriteShareRegistryString(QString(), QString(), QStringLiteral("ReportPath"),
                                              QStringLiteral("/reports"));
    auto w = form(QStringLiteral("fmKeep"));
    w->show();
    MyZuvelRegistry->SaveFormPosition(w.get());
    MyZuvelRegistry->WriteRegistryStringList(QString(), QString(), QStringLiteral("SearchText"),
                                             {QStringLiteral("a")});
    MyZuvelRegistry->WriteRegistryStringList(QString(), QString(), QStringLiteral("SearchText"),
                                             {QStringLiteral("b")});
    MyZuvelRegistry->ClearLocation(QStringLiteral("fmKeep"));
    MyZuvelRegistry->WriteRegistryString(QString(), QStringLiteral("Default"), QStringLiteral("QtyDigit"),
                                         QStringLiteral("3"));

    EXPECT_EQ(stored(zv::HKEY_CURRENT_USER, Root + QStringLiteral("\\Default"), QStringLiteral("UserGuid")),
              QStringLiteral("{GUID}"));
    EXPECT_EQ(stored(zv::HKEY_CURRENT_USER, Root + QStringLiteral("\\Default"), QStringLiteral("QtyDigit")),
              QStringLiteral("3"));
    EXPECT_EQ(stored(zv::HKEY_CURRENT_USER, Root + QStringLiteral("\\SaveConfig"),
                     QStringLiteral("BackupDirectory")),
              QStringLiteral("/backup/"));
    // ClearLocation left the form's own values in place; it removes only toolbar sub-keys.
    EXPECT_EQ(stored(zv::HKEY_CURRENT_USER, Root + QStringLiteral("\\FormPosition\\fmKeep"),
                     QStringLiteral("WindowState")),
              QStringLiteral("0"));
    EXPECT_EQ(stored(zv::HKEY_LOCAL_MACHINE, Root, QStringLiteral("ReportPath")), QStringLiteral("/reports"));
    // The second list write replaced "a" with "b" in the same key.
    EXPECT_EQ(stored(zv::HKEY_CURRENT_USER, Root + QStringLiteral("\\Findkey\\SearchText"),
                     QStringLiteral("Value_0")),
              QStringLiteral("b"));
}

TEST_F(RegistryTest, UnwritableRegistryGivesDefaults) {
    // The registry files' parents are regular files: nothing can be written.
    env.setEnv("XDG_CONFIG_HOME", env.writeFile(QStringLiteral("config-file"), "x"));
    env.setEnv("ZUVEL_COMMON_APPDATA", env.writeFile(QStringLiteral("common-file"), "x"));

    // The write reports nothing. The read right after it still gives the caller's default, because
    // nothing was stored.
    MyZuvelRegistry->WriteRegistryString(QString(), QStringLiteral("Default"), QStringLiteral("QtyDigit"),
                                         QStringLiteral("3"));
    EXPECT_EQ(MyZuvelRegistry->ReadRegistryString(QString(), QStringLiteral("Default"),
                                                  QStringLiteral("QtyDigit"), QStringLiteral("4")),
              QStringLiteral("4"));
    MyZuvelRegistry->WriteShareRegistryString(QString(), QString(), QStringLiteral("AliasPath"),
                                              QStringLiteral("/x"));
    EXPECT_EQ(MyZuvelRegistry->ReadShareRegistryString(QString(), QString(), QStringLiteral("AliasPath"),
                                                       QStringLiteral("none")),
              QStringLiteral("none"));

    // When nothing can be read, the list passed in keeps its contents.
    QStringList list{QStringLiteral("kept")};
    MyZuvelRegistry->WriteRegistryStringList(QString(), QString(), QStringLiteral("SearchText"),
                                             {QStringLiteral("lost")});
    MyZuvelRegistry->ReadRegistryStringList(QString(), QString(), QStringLiteral("SearchText"), list);
    EXPECT_EQ(list, QStringList{QStringLiteral("kept")});

    auto owner = form(QStringLiteral("fmNoRegistry"));
    auto* bar = new QWidget(owner.get());
    bar->setObjectName(QStringLiteral("tbarMenu"));
    bar->setGeometry(3, 4, 200, 24);
    owner->setGeometry(5, 6, 300, 200);
    owner->show();
    const QRect before = owner->geometry();
    MyZuvelRegistry->SaveFormPosition(owner.get());
    // With nothing stored, restoring leaves the geometry exactly as it was.
    MyZuvelRegistry->SetFormPosition(owner.get());
    EXPECT_EQ(owner->geometry(), before);
    MyZuvelRegistry->SaveLocation(bar);
    // The default left 9 comes back with no width added, the same as for a hidden bar.
    EXPECT_EQ(MyZuvelRegistry->SetLocation(bar, 2, 9), 9);
    // With no readable registry the answer is false, while a working registry with nothing stored
    // answers true.
    EXPECT_FALSE(MyZuvelRegistry->IsChangeWindowsState(owner.get(), 1, 1));
    EXPECT_FALSE(MyZuvelRegistry->NeedAutoUpdate(QStringLiteral("T"), QStringLiteral("/no/such/file")));

    // Machine-wide folders still come back built.
    EXPECT_EQ(MyZuvelRegistry->GetReportPath(), env.programDir() + QStringLiteral("/Report/"));
    EXPECT_TRUE(QDir(env.programDir() + QStringLiteral("/Report")).exists());
}

TEST_F(RegistryTest, MachineWideFolders) {
    const QString alias = env.programFiles() + QStringLiteral("/Undefined CompanyName/Zuvel Tests v2.9");
    // The alias path is programFiles/company/product-version. It is returned with a trailing
    // slash, stored without one, and created on disk.
    EXPECT_EQ(MyZuvelRegistry->GetAliasPath(), alias + u'/');
    EXPECT_TRUE(QDir(alias).exists());
    EXPECT_EQ(stored(zv::HKEY_LOCAL_MACHINE, Root, QStringLiteral("AliasPath")), alias);

    struct Case {
        QString (TZuvelRegistry::*get)() const;
        const char* value;
        const char* folder;
    };
    // Each getter calls up its default folder under programDir, stores it under its value name in
    // the machine-wide root, and creates it.
    const Case cases[] = {{&TZuvelRegistry::GetReportPath, "ReportPath", "Report"},
                          {&TZuvelRegistry::GetDocumentPath, "DocumentPath", "Document"}};
    for (const Case& c : cases) {
        const QString expected = env.programDir() + u'/' + QString::fromLatin1(c.folder);
        EXPECT_EQ((MyZuvelRegistry->*c.get)(), expected + u'/');
        EXPECT_EQ(stored(zv::HKEY_LOCAL_MACHINE, Root, QString::fromLatin1(c.value)), expected);
        EXPECT_TRUE(QDir(expected).exists());
        // A stored folder wins and is created when missing.
        const QString other = env.path(QStringLiteral("elsewhere/") + QString::fromLatin1(c.folder));
        // A stored folder replaces the default on the next call, and that folder is created as
        // well.
        MyZuvelRegistry->WriteShareRegistryString(QString(), QString(), QString::fromLatin1(c.value), other);
        EXPECT_EQ((MyZuvelRegistry->*c.get)(), other + u'/');
        EXPECT_TRUE(QDir(other).exists());
    }

    EXPECT_EQ(MyZuvelRegistry->GetZuvelAppDataPath(),
              env.commonAppData() + QStringLiteral("/QZV/Zuvel Tests v2.9/"));
    // Unlike the alias, report and document getters, this one only builds the path and does not
    // create the folder.
    EXPECT_FALSE(QFileInfo::exists(env.commonAppData() + QStringLiteral("/QZV/Zuvel Tests v2.9")));
}

TEST_F(RegistryTest, NeedAutoUpdateFollowsTheFileStamp) {
    const QString file = env.writeFile(QStringLiteral("Structure/DataBase.ini"), "x");
    auto setTime = [&](const QDateTime& when) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    };
    setTime(QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6)));
    // A missing file never needs an update.
    EXPECT_FALSE(
        MyZuvelRegistry->NeedAutoUpdate(QStringLiteral("ADDRBOOK"), env.path(QStringLiteral("none.ini"))));
    EXPECT_TRUE(MyZuvelRegistry->NeedAutoUpdate(QStringLiteral("ADDRBOOK"), file));
    // The stamp is stored under SYSTEMTABLE\<name>, with the full file path as the value name, as
    // dd/MM/yyyy hh:mm:ss text: 3 Feb 2024 04:05:06 becomes "03/02/2024 04:05:06".
    EXPECT_EQ(stored(zv::HKEY_CURRENT_USER, Root + QStringLiteral("\\SYSTEMTABLE\\ADDRBOOK"), file),
              QStringLiteral("03/02/2024 04:05:06"));
    // The stamp is unchanged since the last call, so false. For another name nothing has been
    // stored yet, so it is true.
    EXPECT_FALSE(MyZuvelRegistry->NeedAutoUpdate(QStringLiteral("ADDRBOOK"), file));
    EXPECT_TRUE(MyZuvelRegistry->NeedAutoUpdate(QStringLiteral("OTHER"), file)); // per name
    setTime(QDateTime(QDate(2024, 2, 3), QTime(4, 5, 7)));
    // Moving the stamp on by just one second is enough to make the update needed again.
    EXPECT_TRUE(MyZuvelRegistry->NeedAutoUpdate(QStringLiteral("ADDRBOOK"), file));
}

TEST_F(RegistryTest, CaseAllTrimsAndChangesAsciiOnly) {
    struct Case {
        const char* line;
        const char* upper;
        const char* lower;
    };
    // Both calls trim surrounding spaces and tabs before changing case. Thai text has no case and
    // stays as it is, and an empty line stays empty.
    const Case cases[] = {
        {" addrBook ", "ADDRBOOK", "addrbook"},
        {"Doc-Run\t", "DOC-RUN", "doc-run"},
        {"ไทย abc", "ไทย ABC", "ไทย abc"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        QStringList upper{QString::fromUtf8(c.line)};
        QStringList lower = upper;
        MyZuvelRegistry->UpperCaseAll(upper);
        MyZuvelRegistry->LowerCaseAll(lower);
        EXPECT_EQ(upper, QStringList{QString::fromUtf8(c.upper)}) << c.line;
        EXPECT_EQ(lower, QStringList{QString::fromUtf8(c.lower)}) << c.line;
    }
}

TEST_F(RegistryTest, EmptyVariants) {
    struct Case {
        zv::TVariant value;
        bool empty;
    };
    // Null, default-constructed and all-blank strings count as empty. The text "0", the integer 0,
    // and text with any non-blank character do not.
    const Case cases[] = {{zv::TVariant::Null(), true}, {zv::TVariant(), true},
                          {zv::TVariant(u"   "), true}, {zv::TVariant(u"0"), false},
                          {zv::TVariant(0), false},     {zv::TVariant(u" x "), false}};
    for (const Case& c : cases)
        EXPECT_EQ(TZuvelRegistry::Empty(c.value), c.empty) << c.value.toString().toStdString();
}

TEST_F(RegistryTest, RunningPrograms) {
    struct Case {
        const char* program;
        const char* parameters;
        std::uint32_t exitCode;
    };
    // The parameters are a single string, and double quotes group words, so "exit 7" reaches sh as
    // one argument. A program that cannot be started gives 259.
    const Case cases[] = {
        {"/bin/sh", "-c \"exit 7\"", 7},
        {"/bin/sh", "-c true", 0},
        {"/no/such/program", "", 259},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            MyZuvelRegistry->RunAndWait(QString::fromLatin1(c.program), QString::fromLatin1(c.parameters)),
            c.exitCode)
            << c.program << " " << c.parameters;

    // Started without waiting: the file appears later.
    const QString marker = env.path(QStringLiteral("started marker"));
    // The quotes keep the space in "started marker" inside one argument.
    MyZuvelRegistry->RunNoWait(QStringLiteral("/usr/bin/touch"), QStringLiteral("\"") + marker + u'"');
    // RunNoWait returns before touch has finished, so the test polls up to 1000 times at 10 ms
    // each, about 10 seconds.
    for (int i = 0; i < 1000 && !QFileInfo::exists(marker); ++i)
        QThread::msleep(10);
    EXPECT_TRUE(QFileInfo::exists(marker));
}

TEST_F(RegistryTest, BdeSetupWritesTheThaiDrivers) {
    // BdeSetup writes LANGDRIVER under three keys of the machine-wide hive, and each key gets the
    // driver name listed below.
    MyZuvelRegistry->BdeSetup();
    struct Case {
        const char* key;
        const char* driver;
    };
    const Case cases[] = {
        {"SOFTWARE\\Borland\\Database Engine\\Settings\\DRIVERS\\PARADOX\\INIT", "thai"},
        {"SOFTWARE\\Borland\\Database Engine\\Settings\\DRIVERS\\DBASE\\INIT", "DB874TH0"},
        {"SOFTWARE\\Borland\\Database Engine\\Settings\\SYSTEM\\INIT", "thai"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stored(zv::HKEY_LOCAL_MACHINE, QString::fromLatin1(c.key), QStringLiteral("LANGDRIVER")),
                  QString::fromLatin1(c.driver))
            << c.key;
}

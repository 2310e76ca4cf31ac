/*
 * Tests a registry kept in text files. TRegistry opens keys by backslash paths in a user or
 * machine file and reads and writes typed string and integer values; registry::Store parses and
 * writes the file text. The tests fix how keys and values are found without case while their
 * stored case is kept, relative and absolute paths, read-only opens, deletion of whole subtrees,
 * and errors raised as ERegistryException. Others check that separate objects, threads and other
 * processes writing one file see each other's changes, and that damaged, over-deep or escaped
 * input reads what it can. The last tests fix the written file form, where keys below the root's
 * children are written as depth lines.
 */
#include "TempEnv.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <thread>

using zv::ERegistryException;
using zv::TRegistry;

namespace {

// A leading backslash makes the path start at the root whatever key is open.
const QString kRoot = QStringLiteral("\\Software\\Undefined CompanyName\\Zuvel Full Tax Invoice v2.9");

// Returns empty bytes when the file cannot be opened.
QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// HKEY_CURRENT_USER maps to config/QZV/registry.ini under the TempEnv root and HKEY_LOCAL_MACHINE
// to QZV/registry.ini under commonAppData. The same key and value name written through each keep
// separate values.
TEST(Registry, FilesFollowTheFolders) {
    zvtest::TempEnv env;
    EXPECT_EQ(TRegistry::FileNameOf(zv::HKEY_CURRENT_USER),
              env.path(QStringLiteral("config/QZV/registry.ini")));
    EXPECT_EQ(TRegistry::FileNameOf(zv::HKEY_LOCAL_MACHINE),
              env.commonAppData() + QStringLiteral("/QZV/registry.ini"));

    // A default-built TRegistry uses the user file.
    TRegistry user;
    ASSERT_TRUE(user.OpenKey(kRoot, true));
    user.WriteString(QStringLiteral("AliasPath"), QStringLiteral("user"));
    TRegistry machine(zv::HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(machine.OpenKey(kRoot, true));
    machine.WriteString(QStringLiteral("AliasPath"), QStringLiteral("machine"));

    EXPECT_EQ(user.ReadString(QStringLiteral("AliasPath")), QStringLiteral("user"));
    EXPECT_EQ(machine.ReadString(QStringLiteral("AliasPath")), QStringLiteral("machine"));
    EXPECT_TRUE(QFileInfo::exists(machine.FileName()));
}

struct StringCase {
    const char* name;
    QString valueName;
    QString value;
};

// The cases cover Thai text, names holding backslashes and slashes, the characters = [ ] % ; and
// line breaks, text made only of blanks, an empty value and an empty name. Each must come back
// unchanged.
const StringCase kStrings[] = {
    {"plain", "UserGuid", "{6F9619FF-8B86-D011-B42D-00C04FC964FF}"},
    {"thai", "ชื่อ", "ภาษาไทย ๑๒๓"},
    {"backslash_name", "C:\\Program Files\\QZV\\Structure\\DataBase.ini", "01/02/2024 10:11:12"},
    {"slash_name", "/opt/QZV/Program/ZInvoice29", "EN"},
    {"special_characters", "a=b [c] %41 ;d", "x=y\n[z]\r\n%20 tail "},
    {"blank_text_kept", "Blanks", "   "},
    {"empty_text", "Empty", ""},
    {"empty_name", "", "default value"},
};

TEST(Registry, StringsRoundTrip) {
    zvtest::TempEnv env;
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kRoot + QStringLiteral("\\Default"), true));
        for (const StringCase& c : kStrings)
            reg.WriteString(c.valueName, c.value);
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(kRoot + QStringLiteral("\\Default")));
    for (const StringCase& c : kStrings) {
        EXPECT_TRUE(reg.ValueExists(c.valueName)) << c.name;
        EXPECT_EQ(reg.ReadString(c.valueName), c.value) << c.name;
    }
    QStringList expectedNames;
    for (const StringCase& c : kStrings)
        expectedNames << c.valueName;
    // GetValueNames gives the names in the order they were written, the empty name included.
    EXPECT_EQ(reg.GetValueNames(), expectedNames);
}

TEST(Registry, IntegersAndTypes) {
    zvtest::TempEnv env;
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kRoot + QStringLiteral("\\FormPosition\\fmFInv0001"), true));
    // Both 32-bit ends round-trip, from -2147483648 up to 2147483647.
    for (int v : {0, -1, 2147483647, -2147483647 - 1, 120}) {
        reg.WriteInteger(QStringLiteral("Top"), v);
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("Top")), v);
    }
    reg.WriteString(QStringLiteral("Caption"), QStringLiteral("12"));

    // GetDataType finds names without case and gives rdUnknown for a name that is not there.
    EXPECT_EQ(reg.GetDataType(QStringLiteral("top")), zv::TRegDataType::rdInteger);
    EXPECT_EQ(reg.GetDataType(QStringLiteral("caption")), zv::TRegDataType::rdString);
    EXPECT_EQ(reg.GetDataType(QStringLiteral("Left")), zv::TRegDataType::rdUnknown);

    // Reads are typed. An integer read as text, text read as an integer and a missing integer all
    // throw; a missing string reads as empty.
    EXPECT_THROW(reg.ReadString(QStringLiteral("Top")), ERegistryException) << "an integer read as text";
    EXPECT_THROW(reg.ReadInteger(QStringLiteral("Caption")), ERegistryException) << "a text read as integer";
    EXPECT_THROW(reg.ReadInteger(QStringLiteral("Left")), ERegistryException) << "a missing integer";
    EXPECT_EQ(reg.ReadString(QStringLiteral("Left")), QString()) << "a missing text reads empty";

    // Writing a string over an integer value changes its type instead of throwing.
    reg.WriteString(QStringLiteral("Top"), QStringLiteral("now text"));
    EXPECT_EQ(reg.ReadString(QStringLiteral("Top")), QStringLiteral("now text"));
}

TEST(Registry, NamesWithoutCaseKeepStoredCase) {
    zvtest::TempEnv env;
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\MixedCase\\FindKey"), true));
    reg.WriteString(QStringLiteral("WhichField"), QStringLiteral("1"));
    reg.CloseKey();

    // An open by a path in another case succeeds, and CurrentPath gives the stored case without a
    // leading backslash.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("SOFTWARE\\mixedcase\\FINDKEY"), false));
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software\\MixedCase\\FindKey"));
    EXPECT_EQ(reg.ReadString(QStringLiteral("whichfield")), QStringLiteral("1"));
    // A write by a name in another case replaces the value but keeps its stored name, so one name
    // is listed and it reads "2".
    reg.WriteString(QStringLiteral("WHICHFIELD"), QStringLiteral("2"));
    EXPECT_EQ(reg.GetValueNames(), QStringList{QStringLiteral("WhichField")});
    EXPECT_EQ(reg.ReadString(QStringLiteral("WhichField")), QStringLiteral("2"));

    reg.CloseKey();
    // GetKeyNames gives children in their stored case, and KeyExists matches a relative path
    // without case.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("software"), false));
    EXPECT_EQ(reg.GetKeyNames(), QStringList{QStringLiteral("MixedCase")});
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("MIXEDCASE\\findkey")));
}

TEST(Registry, RelativeAndAbsolutePaths) {
    zvtest::TempEnv env;
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\A"), true));
    // A path without a leading backslash is taken from the open key and one with it from the root.
    // KeyExists keeps the same rule, so "B" below is looked for under Software\C.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("B"), true)) << "relative to the open key";
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software\\A\\B"));
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\C"), true)) << "absolute from the root";
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software\\C"));
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("\\Software\\A\\B")));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("B"))) << "no B below Software\\C";

    // A failed open, writable or read-only, leaves the key that was open before.
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("\\Software\\Missing"), false));
    EXPECT_FALSE(reg.OpenKeyReadOnly(QStringLiteral("\\Software\\Missing")));
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software\\C")) << "a failed open keeps the open key";
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\Software\\Missing")));

    // After CloseKey, CurrentPath is empty and relative paths start at the root.
    reg.CloseKey();
    EXPECT_EQ(reg.CurrentPath(), QString());
    // CreateKey makes every missing level and also returns true for a key that already exists.
    EXPECT_TRUE(reg.CreateKey(QStringLiteral("Software\\D\\E")));
    EXPECT_TRUE(reg.CreateKey(QStringLiteral("Software\\D\\E"))) << "an existing key";
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software"), false));
    EXPECT_EQ(reg.GetKeyNames(), (QStringList{"A", "C", "D"}));
}

TEST(Registry, ReadOnlyKeyRefusesWrites) {
    zvtest::TempEnv env;
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\RO"), true));
    reg.WriteString(QStringLiteral("v"), QStringLiteral("1"));
    reg.CloseKey();
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("Software\\RO")));
    // On a key opened read-only, writes throw while DeleteValue returns false, and the stored
    // value stays.
    EXPECT_THROW(reg.WriteString(QStringLiteral("v"), QStringLiteral("2")), ERegistryException);
    EXPECT_THROW(reg.WriteInteger(QStringLiteral("i"), 2), ERegistryException);
    EXPECT_FALSE(reg.DeleteValue(QStringLiteral("v")));
    EXPECT_EQ(reg.ReadString(QStringLiteral("v")), QStringLiteral("1"));
}

TEST(Registry, DeleteKeysAndValues) {
    zvtest::TempEnv env;
    TRegistry reg;
    // Each pass opens an absolute path, writes Top, then opens Deeper relative to it and writes
    // Left there.
    for (const char* k : {"TBAR1", "tbarMain", "Panel1"}) {
        ASSERT_TRUE(
            reg.OpenKey(kRoot + QStringLiteral("\\FormPosition\\fmMain\\") + QString::fromLatin1(k), true));
        reg.WriteInteger(QStringLiteral("Top"), 1);
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("Deeper"), true));
        reg.WriteInteger(QStringLiteral("Left"), 2);
    }
    ASSERT_TRUE(reg.OpenKey(kRoot + QStringLiteral("\\FormPosition\\fmMain"), false));
    // DeleteKey matches names without case, removes the key's subtree, and returns false when the
    // key is already gone.
    EXPECT_TRUE(reg.DeleteKey(QStringLiteral("tbar1")));
    EXPECT_TRUE(reg.DeleteKey(QStringLiteral("TBARMAIN")));
    EXPECT_FALSE(reg.DeleteKey(QStringLiteral("TBAR1"))) << "already gone";
    EXPECT_EQ(reg.GetKeyNames(), QStringList{QStringLiteral("Panel1")});
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("TBAR1\\Deeper"))) << "sub-keys go with their key";

    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Panel1"), false));
    // DeleteValue also matches without case; the second call fails because the value is gone, and
    // the Deeper child key stays.
    EXPECT_TRUE(reg.DeleteValue(QStringLiteral("TOP")));
    EXPECT_FALSE(reg.DeleteValue(QStringLiteral("Top")));
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("Top")));
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("Deeper")));
}

TEST(Registry, WritersOfOneFileLoseNothing) {
    zvtest::TempEnv env;
    TRegistry first;
    TRegistry second;
    ASSERT_TRUE(first.OpenKey(kRoot + QStringLiteral("\\Default"), true));
    ASSERT_TRUE(second.OpenKey(kRoot + QStringLiteral("\\Default"), true));
    first.WriteString(QStringLiteral("A"), QStringLiteral("1"));
    second.WriteString(QStringLiteral("B"), QStringLiteral("2"));
    first.WriteString(QStringLiteral("C"), QStringLiteral("3"));
    // Two objects open on one key each see the other's writes: after A, B and C are written
    // alternately, the second object lists all three in order.
    EXPECT_EQ(second.GetValueNames(), (QStringList{"A", "B", "C"}));

    // Two writers at the same time, each with its own values.
    constexpr int kCount = 40;
    // Each thread writes 40 values through its own object. All 80 must be there afterwards, so no
    // write may replace the file with a copy that lacks the other thread's values.
    auto writer = [](const QString& prefix) {
        TRegistry reg;
        // If the open fails the thread writes nothing, and the checks below then report the lost
        // names.
        if (!reg.OpenKey(kRoot + QStringLiteral("\\Concurrent"), true))
            return;
        for (int i = 0; i < kCount; ++i)
            reg.WriteInteger(prefix + QString::number(i), i);
    };
    std::thread a(writer, QStringLiteral("a"));
    std::thread b(writer, QStringLiteral("b"));
    a.join();
    b.join();
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(kRoot + QStringLiteral("\\Concurrent")));
    for (int i = 0; i < kCount; ++i) {
        for (const QString& prefix : {QStringLiteral("a"), QStringLiteral("b")}) {
            const QString name = prefix + QString::number(i);
            ASSERT_TRUE(reg.ValueExists(name)) << "lost " << name.toStdString();
            EXPECT_EQ(reg.ReadInteger(name), i);
        }
    }
}

TEST(Registry, AValueAnotherProcessWritesBetweenTwoReadsIsSeen) {
    // Each change lands between two reads of the same open key, made by a shell; the second read
    // sees it. A file of the same size and modification time is still another file.
    struct Case {
        const char* name;
        const char* command; // run with the file's name as $1
        const char* second;  // what the second read gives
    } const cases[] = {
        {"replaced by another file of the same size and time",
         "sed 's/string Value=first/string Value=other/' \"$1\" > \"$1.new\" && touch -r \"$1\" \"$1.new\" "
         "&& "
         "mv \"$1.new\" \"$1\"",
         "other"},
        {"rewritten in place, longer", "sed -i.bak 's/string Value=first/string Value=longer text/' \"$1\"",
         "longer text"},
        {"overwritten in place through the same file",
         "sed 's/first/again/' \"$1\" > \"$1.new\" && cat \"$1.new\" > \"$1\"", "again"},
        {"removed", "rm \"$1\"", ""},
        {"replaced by a file without the value",
         "printf '[Software]\\n' > \"$1.new\" && mv \"$1.new\" \"$1\"", ""},
    };
    // Each case gets a fresh TempEnv, so its file starts empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zvtest::TempEnv env;
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kRoot, true));
        reg.WriteString(QStringLiteral("Value"), QStringLiteral("first"));
        EXPECT_EQ(reg.ReadString(QStringLiteral("Value")), QStringLiteral("first"));
        QProcess shell;
        // With sh -c, "sh" fills $0 and the registry file's name becomes $1 for the command.
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromUtf8(c.command),
                                                QStringLiteral("sh"), reg.FileName()});
        ASSERT_TRUE(shell.waitForFinished(30000));
        ASSERT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
        // "first" and "other" have five letters each, so the replacing file has the same size. The
        // cases that remove the file, or remove the value from it, must read back an empty string.
        EXPECT_EQ(reg.ReadString(QStringLiteral("Value")), QString::fromUtf8(c.second));
        // And a write after it lands on what the other process left.
        TRegistry again;
        // If this open fails, the case checks nothing more.
        if (again.OpenKey(kRoot, true)) {
            again.WriteString(QStringLiteral("Next"), QStringLiteral("n"));
            EXPECT_EQ(reg.ReadString(QStringLiteral("Next")), QStringLiteral("n"));
            EXPECT_EQ(reg.ReadString(QStringLiteral("Value")), QString::fromUtf8(c.second));
        }
    }
}

TEST(Registry, UnwritableFileRaisesAndDamagesNothing) {
    zvtest::TempEnv env;
    // The machine-wide file cannot be written: its QZV folder is a regular file.
    env.writeFile(QStringLiteral("common/QZV"), "blocker");
    TRegistry machine(zv::HKEY_LOCAL_MACHINE);
    // Opening with create fails, CreateKey and writes throw, a read gives an empty string, and
    // DeleteKey returns false.
    EXPECT_FALSE(machine.OpenKey(kRoot, true));
    EXPECT_THROW(machine.CreateKey(kRoot), ERegistryException);
    EXPECT_THROW(machine.WriteString(QStringLiteral("AliasPath"), QStringLiteral("x")), ERegistryException);
    EXPECT_EQ(machine.ReadString(QStringLiteral("AliasPath")), QString());
    EXPECT_FALSE(machine.DeleteKey(QStringLiteral("Software")));

    // A user file that exists, then becomes unwritable: its content stays.
    TRegistry user;
    ASSERT_TRUE(user.OpenKey(kRoot, true));
    user.WriteString(QStringLiteral("Kept"), QStringLiteral("yes"));
    const QString file = user.FileName();
    const QByteArray before = ReadBytes(file);
    // The lock file's name is the registry file's name plus ".lock"; a folder there blocks it.
    ASSERT_TRUE(QDir().mkdir(file + QStringLiteral(".lock"))) << "a folder where the lock file goes";
    // The refused write throws and leaves the file's bytes as they were; the object still reads
    // Kept and does not see New.
    EXPECT_THROW(user.WriteString(QStringLiteral("New"), QStringLiteral("no")), ERegistryException);
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_EQ(user.ReadString(QStringLiteral("Kept")), QStringLiteral("yes"));
    EXPECT_FALSE(user.ValueExists(QStringLiteral("New")));
}

TEST(Registry, DamagedFileReadsWhatItCan) {
    zvtest::TempEnv env;
    QByteArray junk;
    // 2048 bytes of (i * 97 + 3) % 256, e.g. i = 1 gives 100, placed before and after one valid
    // section.
    for (int i = 0; i < 2048; ++i)
        junk += char((i * 97 + 3) % 256);
    env.writeFile(QStringLiteral("config/QZV/registry.ini"),
                  junk +
                      "\n[Software\\Good]\nstring Name=value\ninteger Bad=notanumber\ninteger N=5\nstring "
                      "Name=second\nnonsense line\n" +
                      junk);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Good"), false));
    // Lines that do not parse are skipped and an integer whose text is not a number is dropped.
    // For a name given twice, the first wins, "value" and not "second".
    EXPECT_EQ(reg.ReadString(QStringLiteral("Name")), QStringLiteral("value"));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("N")), 5);
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("Bad")));
    reg.WriteString(QStringLiteral("Added"), QStringLiteral("ok"));
    EXPECT_EQ(reg.ReadString(QStringLiteral("Added")), QStringLiteral("ok"));
    // After the write rewrites the file, Name still reads "value", so the later duplicate did not
    // take over.
    EXPECT_EQ(reg.ReadString(QStringLiteral("Name")), QStringLiteral("value"));
}

TEST(Registry, KeysDeeperThanTheRegistryAllowsAreIgnored) {
    zvtest::TempEnv env;
    // Joins depth copies of "k" with backslashes, e.g. depth 3 gives k\k\k.
    const auto path = [](int depth) {
        QStringList parts;
        for (int i = 0; i < depth; ++i)
            parts << QStringLiteral("k");
        return parts.join(u'\\');
    };
    env.writeFile(QStringLiteral("config/QZV/registry.ini"), "[" + path(100000).toUtf8() +
                                                                 "]\nstring Deep=1\n"
                                                                 "[" +
                                                                 path(512).toUtf8() +
                                                                 "]\nstring Deepest=2\n"
                                                                 "[Software\\Good]\nstring Name=value\n");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Good"), false));
    EXPECT_EQ(reg.ReadString(QStringLiteral("Name")), QStringLiteral("value"));
    reg.CloseKey();
    // The section 100000 levels deep is dropped with its value while 512 levels is read, and a
    // 513-level path does not exist.
    ASSERT_TRUE(reg.OpenKey(path(512), false));
    EXPECT_EQ(reg.ReadString(QStringLiteral("Deepest")), QStringLiteral("2"));
    reg.CloseKey();
    EXPECT_FALSE(reg.KeyExists(path(513)));
    // A write keeps what could be read.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Good"), false));
    reg.WriteString(QStringLiteral("Added"), QStringLiteral("ok"));
    reg.CloseKey();
    ASSERT_TRUE(reg.OpenKey(path(512), false));
    EXPECT_EQ(reg.ReadString(QStringLiteral("Deepest")), QStringLiteral("2"));
}

TEST(Registry, AKeyNameHoldingABackslashStaysOneKey) {
    zvtest::TempEnv env;
    // "%5C" in a key name is a backslash inside the name, not a separator.
    env.writeFile(QStringLiteral("config/QZV/registry.ini"), "[Software\\A%5Cb]\nstring Name=value\n");
    TRegistry reg;
    // The file holds one key named A\b under Software, so no key b exists under A.
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("Software\\A\\b")));
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Other"), true));
    reg.WriteString(QStringLiteral("N"), QStringLiteral("1")); // the file is written again
    reg.CloseKey();
    const QByteArray text = ReadBytes(env.path(QStringLiteral("config/QZV/registry.ini")));
    // The rewritten file keeps the escape and writes that key as a depth-2 line under its
    // [Software] parent.
    EXPECT_TRUE(text.contains("[Software]\n[=2=A%5Cb]\nstring Name=value\n")) << text.constData();
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("Software\\A\\b")));
}

TEST(Registry, WrittenFileGrowsWithTheTreeNotWithItsDepth) {
    zvtest::TempEnv env;
    // A chain of 200 keys with long names: every line naming its full path would make the written
    // file about a hundred times the size of this one.
    QStringList parts;
    for (int i = 0; i < 200; ++i)
        parts << QStringLiteral("%1%2").arg(QString(50, u'k')).arg(i);
    const QByteArray input = "[" + parts.join(u'\\').toUtf8() + "]\nstring Deepest=yes\n";
    const QString file = env.writeFile(QStringLiteral("config/QZV/registry.ini"), input);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Other"), true));
    reg.WriteString(QStringLiteral("N"), QStringLiteral("1"));
    reg.CloseKey();
    const QByteArray written = ReadBytes(file);
    // A bound of twice the input size can hold only if each key line carries its own name and
    // depth, not the whole path.
    EXPECT_LT(written.size(), 2 * input.size()) << "written " << written.size() << " bytes";
    ASSERT_TRUE(reg.OpenKey(parts.join(u'\\'), false));
    EXPECT_EQ(reg.ReadString(QStringLiteral("Deepest")), QStringLiteral("yes"));
}

TEST(Registry, FileFormDocumented) {
    // Full paths (as older files hold them) and depth lines read alike; the writer names the
    // root's children by path and deeper keys by depth.
    const QString old = QStringLiteral(
        "[Software\\Undefined CompanyName\\Zuvel Full Tax Invoice v2.9\\Default]\n"
        "string UserGuid={8A4B}\n"
        "[Software\\Undefined CompanyName\\Zuvel Full Tax Invoice v2.9\\FormPosition\\fmMain]\n"
        "integer Top=120\n"
        "[Software\\Undefined CompanyName\\Zuvel Full Tax Invoice v2.9\\Default]\n"
        "string QtyDigit=4\n");
    const QString written = QStringLiteral("[]\n"
                                           "[Software]\n"
                                           "[=2=Undefined CompanyName]\n"
                                           "[=3=Zuvel Full Tax Invoice v2.9]\n"
                                           "[=4=Default]\n"
                                           "string UserGuid={8A4B}\n"
                                           "string QtyDigit=4\n"
                                           "[=4=FormPosition]\n"
                                           "[=5=fmMain]\n"
                                           "integer Top=120\n");
    // The file starts with "[]" for the root. Depth counts the root's child Software as 1, so the
    // next level is =2=. The two Default sections merge, with their values in the order read.
    // Writing the written form again gives it back unchanged.
    EXPECT_EQ(zv::registry::Store::FromText(old).ToText(), written);
    EXPECT_EQ(zv::registry::Store::FromText(written).ToText(), written);
}

TEST(Registry, DepthLinesThatFitNoKeyAreIgnoredWithTheirValues) {
    const struct {
        const char* name;
        QString text;
        QString written;
    } cases[] = {
        {"depth beyond the last key", "[A]\n[=3=Gap]\nstring V=1\n[=2=B]\nstring W=2\n",
         "[]\n[A]\n[=2=B]\nstring W=2\n"},
        {"children of an ignored key", "[A]\n[=3=Gap]\n[=4=Below]\nstring V=1\n", "[]\n[A]\n"},
        {"depth zero", "[A]\n[=0=Zero]\nstring V=1\n", "[]\n[A]\n"},
        {"no number", "[A]\n[=x=Bad]\nstring V=1\n[=2=Lost]\n", "[]\n[A]\n"},
        {"no name", "[A]\n[=2=]\nstring V=1\n", "[]\n[A]\n"},
        {"deeper than the registry allows", "[A]\n[=513=Deep]\nstring V=1\n", "[]\n[A]\n"},
        {"back up a level", "[A]\n[=2=B]\n[=3=C]\n[=2=D]\nstring V=1\n",
         "[]\n[A]\n[=2=B]\n[=3=C]\n[=2=D]\nstring V=1\n"},
        {"full path after depth lines", "[A]\n[=2=B]\n[X\\Y]\n[=3=Z]\nstring V=1\n",
         "[]\n[A]\n[=2=B]\n[X]\n[=2=Y]\n[=3=Z]\nstring V=1\n"},
        {"one key named twice", "[A]\n[=2=B]\nstring V=1\n[A\\b]\nstring W=2\n",
         "[]\n[A]\n[=2=B]\nstring V=1\nstring W=2\n"},
        {"escaped names", "[A%3D1]\n[=2=%3D2=x%5Cy]\nstring V=1\n",
         "[]\n[A%3D1]\n[=2=%3D2%3Dx%5Cy]\nstring V=1\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zv::registry::Store::FromText(c.text).ToText(), c.written) << c.name;
}

TEST(Registry, ManyKeysAndValuesFoundWithoutCase) {
    zvtest::TempEnv env;
    TRegistry reg;
    // Forty values and forty child keys on one key, each then looked up by a name in another case.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Many"), true));
    for (int i = 0; i < 40; ++i) {
        reg.WriteString(QStringLiteral("Value%1").arg(i), QString::number(i));
        ASSERT_TRUE(reg.CreateKey(QStringLiteral("Key%1").arg(i)));
    }
    EXPECT_TRUE(reg.DeleteValue(QStringLiteral("VALUE20")));
    EXPECT_TRUE(reg.DeleteKey(QStringLiteral("key20")));
    // Writing "value39" replaces Value39 in place, so after the deletes it keeps its stored case
    // and is still last among the 39 names.
    reg.WriteString(QStringLiteral("value39"), QStringLiteral("again"));
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reg.ValueExists(QStringLiteral("VALUE%1").arg(i)), i != 20);
        EXPECT_EQ(reg.KeyExists(QStringLiteral("KEY%1").arg(i)), i != 20);
    }
    EXPECT_EQ(reg.ReadString(QStringLiteral("Value39")), QStringLiteral("again"));
    EXPECT_EQ(reg.ReadString(QStringLiteral("Value21")), QStringLiteral("21"));
    const QStringList names = reg.GetValueNames();
    ASSERT_EQ(names.size(), 39);
    EXPECT_EQ(names.last(), QStringLiteral("Value39")) << "stored case and order kept";

    // Read back from the file: the first of names that differ only in case counts.
    QString text = QStringLiteral("[A]\n");
    for (int i = 0; i < 30; ++i)
        text += QStringLiteral("string V%1=%1\n").arg(i);
    // The later "v7" differs from V7 only in case, so it is dropped and V7 keeps "7", leaving 30
    // values. K and k become one child.
    text += QStringLiteral("string v7=late\n[=2=K]\n[=2=k]\nstring X=1\n");
    const zv::registry::Store store = zv::registry::Store::FromText(text);
    // Store::Find takes a list of path parts and matches without case, so "a" finds A.
    const zv::registry::Key* a = store.Find({QStringLiteral("a")});
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->values.size(), 30u);
    ASSERT_NE(a->FindValue(QStringLiteral("V7")), nullptr);
    EXPECT_EQ(a->FindValue(QStringLiteral("V7"))->text, QStringLiteral("7"));
    EXPECT_EQ(a->children.size(), 1u);
}

} // namespace

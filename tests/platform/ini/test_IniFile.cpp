/*
 * Tests the two INI classes against the same text rules: section and key names without regard to
 * case, trimmed names and values, one matching pair of quotes taken off, the first of any
 * duplicate winning, and UTF-8 or CP874 input. `TIniFile` goes to the file on each call, so it
 * sees outside changes, and it rewrites the file at once, keeping other lines and line ends as
 * they stood. `TMemIniFile` changes only its own copy until `UpdateFile`. Writes that would change
 * the layout, and failed writes, throw `EIniFileException`. The last tests check a parse kept
 * while the file is unchanged, judged by size, times and identity, and by content for a file
 * changed in the last seconds.
 */
#include "TempEnv.h"
#include "platform/ini/IniFile.h"

#include <QFile>
#include <atomic>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <thread>

using zv::TCustomIniFile;
using zv::TIniFile;
using zv::TMemIniFile;

namespace {

// `"<missing>"` tells a file that could not be opened apart from an empty one.
QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Both classes read the same way; every reading case runs on each.
std::vector<std::unique_ptr<TCustomIniFile>> BothKinds(const QString& path) {
    std::vector<std::unique_ptr<TCustomIniFile>> files;
    files.push_back(std::make_unique<TIniFile>(path));
    files.push_back(std::make_unique<TMemIniFile>(path));
    return files;
}

// `content` is the raw file bytes. The section and key are looked up as Latin-1 text.
struct ReadCase {
    const char* name;
    QByteArray content;
    const char* section;
    const char* key;
    QString expected; // default is "<def>"
};

const QString kDef = QStringLiteral("<def>");

// Rules shown case by case: a lone CR ends a line, so `"one` keeps its unpaired quote. Keys before
// the first section, comments and lines without `=` are not keys. A later section with the same
// name, in any letter case, is never read. The explicit length 15 keeps the embedded zero bytes
// that the `char*` constructor would cut off.
const ReadCase kReadCases[] = {
    {"plain", "[Config]\nHeadOffice=HQ\n", "Config", "HeadOffice", QStringLiteral("HQ")},
    {"section_and_key_without_case", "[Config]\nHeadOffice=HQ\n", "CONFIG", "headoffice",
     QStringLiteral("HQ")},
    {"value_trimmed", "[S]\nk =   spaced value \t\n", "S", "k", QStringLiteral("spaced value")},
    {"key_trimmed", "[S]\n   k   =v\n", "S", "K", QStringLiteral("v")},
    {"double_quotes_stripped", "[S]\nk=\" padded \"\n", "S", "k", QStringLiteral(" padded ")},
    {"single_quotes_stripped", "[S]\nk='x'\n", "S", "k", QStringLiteral("x")},
    {"one_pair_only", "[S]\nk=\"\"x\"\"\n", "S", "k", QStringLiteral("\"x\"")},
    {"mismatched_quotes_kept", "[S]\nk=\"x'\n", "S", "k", QStringLiteral("\"x'")},
    {"lone_quote_kept", "[S]\nk=\"\n", "S", "k", QStringLiteral("\"")},
    {"no_escapes", "[S]\nk=C:\\new\\t%d\n", "S", "k", QStringLiteral("C:\\new\\t%d")},
    {"no_comma_lists", "[S]\nk=a, b\n", "S", "k", QStringLiteral("a, b")},
    {"equals_in_value", "[S]\nk=a=b=c\n", "S", "k", QStringLiteral("a=b=c")},
    {"empty_value_is_not_missing", "[S]\nk=\n", "S", "k", QString()},
    {"missing_key", "[S]\nk=1\n", "S", "other", kDef},
    {"missing_section", "[S]\nk=1\n", "T", "k", kDef},
    {"first_duplicate_key_wins", "[S]\nk=first\nK=second\n", "S", "k", QStringLiteral("first")},
    {"first_duplicate_section_wins", "[S]\nk=first\n[s]\nk=second\nonly=2\n", "S", "k",
     QStringLiteral("first")},
    {"key_of_later_duplicate_section_unseen", "[S]\nk=first\n[s]\nonly=2\n", "S", "only", kDef},
    {"key_before_any_section_ignored", "k=loose\n[S]\n", "S", "k", kDef},
    {"comment_is_not_a_key", "[S]\n;k=commented\n", "S", ";k", kDef},
    {"line_without_equals_is_not_a_key", "[S]\njust text\n", "S", "just text", kDef},
    {"blanks_inside_brackets", "[ Spaced ]\nk=v\n", "Spaced", "k", QStringLiteral("v")},
    {"crlf_line_ends", "[S]\r\nk=v\r\nj=w\r\n", "S", "j", QStringLiteral("w")},
    {"no_final_line_end", "[S]\nk=v", "S", "k", QStringLiteral("v")},
    {"lone_cr_ends_a_line", "[S]\r\nk=\"one\rtwo\"\r\n", "S", "k", QStringLiteral("\"one")},
    {"key_after_lone_cr", "[S]\rk=one\rj=two\r", "S", "j", QStringLiteral("two")},
    {"utf8_thai", "[S]\nname=\xE0\xB9\x84\xE0\xB8\x97\xE0\xB8\xA2\n", "S", "name", QStringLiteral("ไทย")},
    {"cp874_thai", "[S]\nname=\xE4\xB7\xC2\n", "S", "name", QStringLiteral("ไทย")},
    {"utf8_bom", "\xEF\xBB\xBF[S]\nk=v\n", "S", "k", QStringLiteral("v")},
    {"junk_before_section", QByteArray("\x00\xFF\xFE\x01garbage\x00=\x80\n", 15) + "[S]\nk=v\n", "S", "k",
     QStringLiteral("v")},
};

class IniRead : public ::testing::TestWithParam<ReadCase> {};

// Every case is written to a fresh temporary file, and both kinds must give the same value.
TEST_P(IniRead, ReadsValue) {
    zvtest::TempEnv env;
    const ReadCase& c = GetParam();
    const QString path = env.writeFile(QStringLiteral("case.ini"), c.content);
    for (const auto& ini : BothKinds(path))
        EXPECT_EQ(ini->ReadString(QString::fromLatin1(c.section), QString::fromLatin1(c.key), kDef),
                  c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, IniRead, ::testing::ValuesIn(kReadCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

// Even the folder is absent: reads give their defaults, no sections are found, and nothing is
// thrown.
TEST(IniFile, MissingFileReadsEmpty) {
    zvtest::TempEnv env;
    for (const auto& ini : BothKinds(env.path(QStringLiteral("none/absent.ini")))) {
        EXPECT_EQ(ini->ReadString(QStringLiteral("S"), QStringLiteral("k"), kDef), kDef);
        EXPECT_EQ(ini->ReadInteger(QStringLiteral("S"), QStringLiteral("k"), 7), 7);
        EXPECT_TRUE(ini->ReadSections().isEmpty());
        EXPECT_FALSE(ini->SectionExists(QStringLiteral("S")));
    }
}

// `text` is written both as a key suffix and as the value, so each case has its own key.
struct NumberCase {
    const char* text;
    int integer;  // ReadInteger with default -5
    bool boolean; // ReadBool with default false
};

// `$10` reads as hex 16 and `0x1F` as 31. Text that is not a whole integer, including "True",
// "1.5" and the 11-digit number, gives the default. `ReadBool` follows the integer: any nonzero
// number is true, and an unreadable one is false.
const NumberCase kNumberCases[] = {
    {"0", 0, false},  {"1", 1, true},      {"2", 2, true},     {"-1", -1, true},
    {" 7 ", 7, true}, {"$10", 16, true},   {"0x1F", 31, true}, {"abc", -5, false},
    {"", -5, false},  {"True", -5, false}, {"1.5", -5, false}, {"99999999999", -5, false},
};

TEST(IniFile, IntegersAndBooleans) {
    zvtest::TempEnv env;
    QByteArray content = "[N]\n";
    for (const NumberCase& c : kNumberCases)
        content += QByteArray("k") + c.text + "=" + c.text + "\n";
    const QString path = env.writeFile(QStringLiteral("n.ini"), content);
    for (const auto& ini : BothKinds(path)) {
        for (const NumberCase& c : kNumberCases) {
            const QString key = QStringLiteral("k") + QString::fromLatin1(c.text);
            EXPECT_EQ(ini->ReadInteger(QStringLiteral("N"), key, -5), c.integer) << c.text;
            EXPECT_EQ(ini->ReadBool(QStringLiteral("N"), key, false), c.boolean) << c.text;
        }
        // A missing key returns the default given, here true.
        EXPECT_TRUE(ini->ReadBool(QStringLiteral("N"), QStringLiteral("missing"), true));
    }
}

// [Report] holds a duplicate key 1, comment lines and a blank line. The later [report] is a
// duplicate section in other letter case, and [Last] ends with a line that has no `=`.
const QByteArray kListing = "; settings\n"
                            "[Report]\n"
                            "1 = A4\n"
                            "2=\"B5\"\n"
                            "; old one\n"
                            "1=dup\n"
                            "\n"
                            "[Config]\n"
                            "PosPrefix=Pos-\n"
                            "[report]\n"
                            "3=C\n"
                            "[Last]\n"
                            "x=1\n"
                            "plain line\n";

// `ReadSections` lists each section once, in the case of its first header. The keys of [Report]
// are 1 and 2 only, because the duplicate 1 and the key 3 of the later [report] are hidden. Values
// come with their quotes taken off.
TEST(IniFile, ListsSectionsKeysAndValues) {
    zvtest::TempEnv env;
    const QString path = env.writeFile(QStringLiteral("list.ini"), kListing);
    for (const auto& ini : BothKinds(path)) {
        EXPECT_EQ(ini->ReadSections(), (QStringList{"Report", "Config", "Last"}));
        EXPECT_EQ(ini->ReadSection(QStringLiteral("REPORT")), (QStringList{"1", "2"}));
        EXPECT_EQ(ini->ReadSectionValues(QStringLiteral("Report")), (QStringList{"1=A4", "2=B5"}));
        EXPECT_TRUE(ini->ReadSection(QStringLiteral("Nothing")).isEmpty());

        QStringList list{"stale"};
        ini->ReadSection(QStringLiteral("Config"), list);
        EXPECT_EQ(list, QStringList{"PosPrefix"}) << "the list is emptied first";

        // Unlike `ReadSection`, `ReadSectionLines` appends to the list. It gives the raw lines of
        // the first matching section up to the next header, with comments, the blank line and
        // untrimmed text.
        QStringList raw{"kept"};
        ini->ReadSectionLines(QStringLiteral("report"), raw);
        EXPECT_EQ(raw, (QStringList{"kept", "1 = A4", "2=\"B5\"", "; old one", "1=dup", ""}));
        raw.clear();
        ini->ReadSectionLines(QStringLiteral("Last"), raw);
        EXPECT_EQ(raw, (QStringList{"x=1", "plain line"})) << "the last section runs to the end of the file";

        EXPECT_TRUE(ini->SectionExists(QStringLiteral("CONFIG")));
        EXPECT_FALSE(ini->SectionExists(QStringLiteral("Option")));
        EXPECT_TRUE(ini->ValueExists(QStringLiteral("config"), QStringLiteral("posprefix")));
        EXPECT_FALSE(ini->ValueExists(QStringLiteral("Config"), QStringLiteral("Logo")));
    }
}

// ---- writing ----

const QByteArray kSettings = "; invoice settings\n"
                             "[Config]\n"
                             "HeadOffice = HQ\n"
                             "; the station prefix\n"
                             "PosPrefix=Pos-\n"
                             "\n"
                             "; reports follow\n"
                             "[Report]\n"
                             "1=A4\n";

// `change` makes one edit through the common base. `expected` is the whole file afterwards.
struct WriteCase {
    const char* name;
    std::function<void(TCustomIniFile&)> change;
    QByteArray expected;
};

// Replacing a value rewrites its line as key=value in the stored key's case, so `HeadOffice = HQ`
// becomes `HeadOffice=BR`. A new key goes after the section's last key line, before the blank line
// and the comment that lead to the next header. Erasing a section takes every line up to the next
// header. `WriteBool` writes 1 or 0.
const WriteCase kWriteCases[] = {
    {"replace_value_in_place", [](TCustomIniFile& ini) { ini.WriteString("config", "headoffice", "BR"); },
     "; invoice settings\n[Config]\nHeadOffice=BR\n; the station prefix\nPosPrefix=Pos-\n\n; reports "
     "follow\n[Report]\n1=A4\n"},
    {"new_key_after_last_key_of_section",
     [](TCustomIniFile& ini) { ini.WriteInteger("Config", "FullInvNo", 2); },
     "; invoice settings\n[Config]\nHeadOffice = HQ\n; the station prefix\nPosPrefix=Pos-\nFullInvNo=2\n\n; "
     "reports follow\n[Report]\n1=A4\n"},
    {"new_key_in_last_section", [](TCustomIniFile& ini) { ini.WriteBool("Report", "2", true); },
     "; invoice settings\n[Config]\nHeadOffice = HQ\n; the station prefix\nPosPrefix=Pos-\n\n; reports "
     "follow\n[Report]\n1=A4\n2=1\n"},
    {"new_section_at_end", [](TCustomIniFile& ini) { ini.WriteBool("Option", "ChangeDate", false); },
     "; invoice settings\n[Config]\nHeadOffice = HQ\n; the station prefix\nPosPrefix=Pos-\n\n; reports "
     "follow\n[Report]\n1=A4\n[Option]\nChangeDate=0\n"},
    {"erase_section", [](TCustomIniFile& ini) { ini.EraseSection("CONFIG"); },
     "; invoice settings\n[Report]\n1=A4\n"},
    {"delete_key", [](TCustomIniFile& ini) { ini.DeleteKey("Config", "HEADOFFICE"); },
     "; invoice settings\n[Config]\n; the station prefix\nPosPrefix=Pos-\n\n; reports "
     "follow\n[Report]\n1=A4\n"},
    {"delete_missing_key_changes_nothing", [](TCustomIniFile& ini) { ini.DeleteKey("Config", "Nothing"); },
     kSettings},
};

class IniWrite : public ::testing::TestWithParam<WriteCase> {};

// The file already holds the change when the call returns.
TEST_P(IniWrite, TIniFileWritesAtOnce) {
    zvtest::TempEnv env;
    const QString path = env.writeFile(QStringLiteral("s.ini"), kSettings);
    TIniFile ini(path);
    GetParam().change(ini);
    EXPECT_EQ(ReadBytes(path), GetParam().expected);
}

// The file stays untouched until `UpdateFile`, which then writes the same bytes that `TIniFile`
// writes.
TEST_P(IniWrite, TMemIniFileWritesOnUpdateFile) {
    zvtest::TempEnv env;
    const QString path = env.writeFile(QStringLiteral("s.ini"), kSettings);
    TMemIniFile ini(path);
    GetParam().change(ini);
    EXPECT_EQ(ReadBytes(path), kSettings);
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(path), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, IniWrite, ::testing::ValuesIn(kWriteCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

// The missing "program" folder and the file are both made. Sections appear in the order they were
// first written, and the Thai text is written as UTF-8.
TEST(IniFile, WriteRoundTripsAndCreatesFile) {
    zvtest::TempEnv env;
    const QString path = env.path(QStringLiteral("program/ZFullInv.ini"));
    TIniFile ini(path);
    ini.WriteString(QStringLiteral("Config"), QStringLiteral("Logo"), QStringLiteral("/opt/logo ไทย.jpg"));
    ini.WriteInteger(QStringLiteral("Config"), QStringLiteral("DtFullTInv"), -1);
    ini.WriteBool(QStringLiteral("Option"), QStringLiteral("ChangeForm"), true);
    EXPECT_EQ(ReadBytes(path), QStringLiteral("[Config]\nLogo=/opt/logo ไทย.jpg\nDtFullTInv=-1\n[Option]\n"
                                              "ChangeForm=1\n")
                                   .toUtf8());
    TMemIniFile again(path);
    EXPECT_EQ(again.ReadString(QStringLiteral("config"), QStringLiteral("logo"), QString()),
              QStringLiteral("/opt/logo ไทย.jpg"));
    EXPECT_EQ(again.ReadInteger(QStringLiteral("Config"), QStringLiteral("DtFullTInv"), 0), -1);
    EXPECT_TRUE(again.ReadBool(QStringLiteral("Option"), QStringLiteral("ChangeForm"), false));
}

// The new line takes the CR LF ends the file already uses. A file read as CP874 is written back
// whole as UTF-8, including the line that was not changed.
TEST(IniFile, KeepsCrlfAndWritesCp874AsUtf8) {
    zvtest::TempEnv env;
    const QString crlf = env.writeFile(QStringLiteral("crlf.ini"), "[S]\r\nk=1\r\n\r\n[T]\r\n");
    TIniFile(crlf).WriteString(QStringLiteral("S"), QStringLiteral("j"), QStringLiteral("2"));
    EXPECT_EQ(ReadBytes(crlf), QByteArray("[S]\r\nk=1\r\nj=2\r\n\r\n[T]\r\n"));

    const QString thai = env.writeFile(QStringLiteral("thai.ini"), "[S]\nname=\xE4\xB7\xC2\n");
    TIniFile(thai).WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("1"));
    EXPECT_EQ(ReadBytes(thai), QStringLiteral("[S]\nname=ไทย\nk=1\n").toUtf8());
}

// The second read sees the outside rewrite, and the later write keeps the key `other` that was
// added outside.
TEST(IniFile, TIniFileSeesChangesMadeByOthers) {
    zvtest::TempEnv env;
    const QString path = env.writeFile(QStringLiteral("shared.ini"), "[S]\nk=1\n");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("k"), QString()), QStringLiteral("1"));
    env.writeFile(QStringLiteral("shared.ini"), "[S]\nk=2\nother=x\n");
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("k"), QString()), QStringLiteral("2"));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("3"));
    EXPECT_EQ(ReadBytes(path), QByteArray("[S]\nk=3\nother=x\n")) << "the outside change is kept";
}

// The name asked for differs from the file on disk only in letter case. Reads and writes use the
// existing file, and no second file is made under the asked name.
TEST(IniFile, NameInOtherLetterCase) {
    zvtest::TempEnv env;
    const QString actual = env.writeFile(QStringLiteral("common/dconnect.INI"), "[dbConnect]\nHQ=1\n");
    const QString asked = env.commonAppData() + QStringLiteral("/DConnect.ini");
    TIniFile ini(asked);
    EXPECT_EQ(ini.ReadSection(QStringLiteral("dbConnect")), QStringList{"HQ"});
    ini.WriteString(QStringLiteral("dbConnect"), QStringLiteral("BR"), QStringLiteral("1"));
    EXPECT_EQ(ReadBytes(actual), QByteArray("[dbConnect]\nHQ=1\nBR=1\n"));
    EXPECT_EQ(ReadBytes(asked), QByteArray("<missing>")) << "no second file";
}

// The parent path is a plain file, so the write must fail. `TIniFile` throws with the path in the
// message, and its next read still gives the default. `TMemIniFile` accepts the write in memory
// and throws only from `UpdateFile`, leaving the blocking file as it was.
TEST(IniFile, FailedWriteIsReported) {
    zvtest::TempEnv env;
    const QString blocker = env.writeFile(QStringLiteral("plainfile"), "not a folder");
    const QString path = blocker + QStringLiteral("/settings.ini");

    TIniFile ini(path);
    try {
        ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
        ADD_FAILURE() << "the write claimed success";
    } catch (const zv::EIniFileException& e) {
        EXPECT_TRUE(e.Message().contains(path)) << e.Message().toStdString();
    }
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("k"), kDef), kDef);

    TMemIniFile mem(path);
    mem.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_THROW(mem.UpdateFile(), zv::EIniFileException);
    EXPECT_EQ(ReadBytes(blocker), QByteArray("not a folder"));
}

struct BadWrite {
    const char* name;
    QString section, key, value;
};

// Each would make a line read back as something else: the first value would add an [Injected]
// section. `"  "` is empty once trimmed.
const BadWrite kBadWrites[] = {
    {"line_break_in_value", "S", "k", "a\n[Injected]\nx=1"},
    {"carriage_return_in_value", "S", "k", "a\rb"},
    {"equals_in_key", "S", "a=b", "v"},
    {"bracket_key", "S", "[T]", "v"},
    {"comment_key", "S", ";k", "v"},
    {"empty_key", "S", "  ", "v"},
    {"bracket_in_section", "S]x", "k", "v"},
    {"line_break_in_section", "S\nx", "k", "v"},
};

// After every refused write, `UpdateFile` writes the file back byte for byte, showing the refusals
// left nothing in the memory copy.
TEST(IniFile, RefusesWritesThatWouldChangeTheFileLayout) {
    zvtest::TempEnv env;
    const QString path = env.writeFile(QStringLiteral("s.ini"), kSettings);
    TIniFile ini(path);
    TMemIniFile mem(path);
    for (const BadWrite& c : kBadWrites) {
        EXPECT_THROW(ini.WriteString(c.section, c.key, c.value), zv::EIniFileException) << c.name;
        EXPECT_THROW(mem.WriteString(c.section, c.key, c.value), zv::EIniFileException) << c.name;
    }
    mem.UpdateFile();
    EXPECT_EQ(ReadBytes(path), kSettings);
}

// 4096 bytes of a fixed pattern sit on both ends. In between come a 2 MiB value and 2000 [Dup]
// sections. The long value must come back whole, the first [Dup] wins with 0 and is listed once,
// and [End] after all of it is still found.
TEST(IniFile, HostileContent) {
    zvtest::TempEnv env;
    QByteArray junk;
    for (int i = 0; i < 4096; ++i)
        junk += char((i * 131 + 7) % 256);
    const QByteArray longLine = "[Long]\nk=" + QByteArray(2 * 1024 * 1024, 'x') + "\n";
    QByteArray dupes;
    for (int i = 0; i < 2000; ++i)
        dupes += "[Dup]\nk=" + QByteArray::number(i) + "\n";
    const QString path =
        env.writeFile(QStringLiteral("junk.ini"), junk + "\n" + longLine + dupes + "[End]\nk=end\n" + junk);

    for (const auto& ini : BothKinds(path)) {
        EXPECT_EQ(ini->ReadString(QStringLiteral("Long"), QStringLiteral("k"), QString()).size(),
                  2 * 1024 * 1024);
        EXPECT_EQ(ini->ReadString(QStringLiteral("Dup"), QStringLiteral("k"), QString()),
                  QStringLiteral("0"));
        EXPECT_EQ(ini->ReadString(QStringLiteral("End"), QStringLiteral("k"), QString()),
                  QStringLiteral("end"));
        const QStringList sections = ini->ReadSections();
        EXPECT_EQ(sections.count(QStringLiteral("Dup")), 1);
        EXPECT_TRUE(sections.contains(QStringLiteral("End")));
    }
    // A write into [End] reads back, and [Dup] still gives its first value.
    TIniFile ini(path);
    ini.WriteString(QStringLiteral("End"), QStringLiteral("k"), QStringLiteral("changed"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("End"), QStringLiteral("k"), QString()),
              QStringLiteral("changed"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Dup"), QStringLiteral("k"), QString()), QStringLiteral("0"));
}

} // namespace

// ---- a parse kept while the file is unchanged

namespace {

// Rewrites the file in place (same inode) and gives it the given modification time.
void rewriteInPlace(const QString& path, const QByteArray& content, const timespec* mtime) {
    // Truncating rather than replacing keeps the same file. `times` sets access and modification
    // time together; with `nullptr` the write's own times stay. The change time always moves.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
    ASSERT_EQ(f.write(content), content.size());
    f.close();
    if (mtime) {
        const timespec times[2] = {*mtime, *mtime};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }
}

// The nanosecond modification time, used by the rapid-rewrite test to set the same time back.
timespec mtimeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    return st.st_mtim;
}

// Real-time clock less 3600 s.
timespec hourAgo() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    t.tv_sec -= 3600;
    return t;
}

struct ChangeCase {
    const char* name;
    const char* expected; // k after the change ("gone": the default)
    // Changes the file "[S]\nk=1\n" whose times were set an hour back.
    void (*change)(const QString& path, const timespec& old);
};

// "[S]\nk=1\n" is 8 bytes and "[S]\nk=22\n" is 9, so the size alone tells this change. The other
// cases keep 8 bytes. The in-place case sets both times back; the replaced case renames a new file
// with the old times over the path. A removed file reads as the default "gone".
const ChangeCase kChangeCases[] = {
    {"OtherSize", "22",
     [](const QString& path, const timespec&) {
         rewriteInPlace(path, "[S]\nk=22\n", nullptr);
     }},
    {"SameSizeSameTimeInPlace", "2",
     // Only the change time moves (it cannot be set back).
     [](const QString& path, const timespec& old) {
         rewriteInPlace(path, "[S]\nk=2\n", &old);
     }},
    {"SameSizeSameTimesReplaced", "2",
     [](const QString& path, const timespec& old) {
         const QString other = path + QStringLiteral(".new");
         QFile::remove(other);
         QFile f(other);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         f.write("[S]\nk=2\n");
         f.close();
         const timespec times[2] = {old, old};
         ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(other).constData(), times, 0), 0);
         ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
     }},
    {"Removed", "gone",
     [](const QString& path, const timespec&) {
         ASSERT_TRUE(QFile::remove(path));
     }},
};

// Waits until the file's times are older than the seconds within which a change is compared
// by content, so that only its stamp can tell a change.
void waitUntilSettled() {
    // Sleeps 3.1 s.
    std::this_thread::sleep_for(std::chrono::milliseconds(3100));
}

} // namespace

// All files are made first with times an hour back, and one wait covers them all. The first reads
// can then keep a parse. After each change, the same `TIniFile` and a new `TMemIniFile` must both
// see the new value.
TEST(IniFile, ChangedFileIsSeenByBothClasses) {
    zvtest::TempEnv env;
    const timespec old = hourAgo();
    std::vector<QString> paths;
    for (const ChangeCase& c : kChangeCases) {
        paths.push_back(env.writeFile(QString::fromLatin1(c.name) + QStringLiteral(".ini"), "[S]\nk=1\n"));
        rewriteInPlace(paths.back(), "[S]\nk=1\n", &old);
    }
    waitUntilSettled();
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const QString& path = paths[i];
        SCOPED_TRACE(kChangeCases[i].name);
        const TIniFile ini(path);
        EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("k"), QString()), QStringLiteral("1"));
        EXPECT_EQ(TMemIniFile(path).ReadString(QStringLiteral("S"), QStringLiteral("k"), QString()),
                  QStringLiteral("1"));
        kChangeCases[i].change(path, old);
        const QString k = ini.ReadString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("gone"));
        EXPECT_EQ(k, QString::fromLatin1(kChangeCases[i].expected));
        EXPECT_EQ(
            TMemIniFile(path).ReadString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("gone")),
            k);
    }
}

// Each rewrite keeps the size (8 bytes) and sets back the time it found, so only a content
// comparison shows the change. `i % 10` still changes the value every step: i = 10 writes 0 after
// 9.
TEST(IniFile, FileRewrittenWithinOneClockTickIsSeen) {
    // Two writes of the same size so close together that the file's times do not move: a file
    // changed in the last seconds is compared by content.
    zvtest::TempEnv env;
    const QString path = env.writeFile(QStringLiteral("busy.ini"), "[S]\nk=0\n");
    const TIniFile ini(path);
    for (int i = 1; i <= 30; ++i) {
        const timespec before = mtimeOf(path);
        rewriteInPlace(path, QStringLiteral("[S]\nk=%1\n").arg(i % 10).toUtf8(), &before);
        ASSERT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("k"), QString()),
                  QString::number(i % 10));
    }
}

// With times an hour back, later objects may use a kept parse. The first object's changes must
// stay in that object: new objects and the file still hold k=1.
TEST(IniFile, ChangesOfAKeptCopyStayInTheCopy) {
    zvtest::TempEnv env;
    const QString path = env.writeFile(QStringLiteral("copy.ini"), "[S]\nk=1\n");
    const timespec old = hourAgo();
    rewriteInPlace(path, "[S]\nk=1\n", &old);
    TMemIniFile first(path);
    first.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("9"));
    first.EraseSection(QStringLiteral("Other"));
    EXPECT_EQ(first.ReadString(QStringLiteral("S"), QStringLiteral("k"), QString()), QStringLiteral("9"));
    EXPECT_EQ(TMemIniFile(path).ReadString(QStringLiteral("S"), QStringLiteral("k"), QString()),
              QStringLiteral("1"));
    EXPECT_EQ(TIniFile(path).ReadString(QStringLiteral("S"), QStringLiteral("k"), QString()),
              QStringLiteral("1"));
    EXPECT_EQ(ReadBytes(path), QByteArray("[S]\nk=1\n"));
}

// Four threads read both keys nonstop while 200 new versions are saved through `UpdateFile`.
// `mid(2)` drops "a=" and "b=" so only the numbers are compared. `writer` is only used for the
// final read.
TEST(IniFile, ReadersInThreadsSeeWholeVersions) {
    zvtest::TempEnv env;
    const QString path = env.writeFile(QStringLiteral("threads.ini"), "[S]\na=0\nb=0\n");
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            const TIniFile ini(path);
            while (!stop) {
                const QStringList values = ini.ReadSectionValues(QStringLiteral("S"));
                // Each version is written whole (by rename): a and b always agree.
                if (values.size() == 2 && values[0].mid(2) != values[1].mid(2))
                    ++torn;
            }
        });
    TIniFile writer(path);
    for (int i = 1; i <= 200; ++i) {
        TMemIniFile next(path);
        next.WriteString(QStringLiteral("S"), QStringLiteral("a"), QString::number(i));
        next.WriteString(QStringLiteral("S"), QStringLiteral("b"), QString::number(i));
        next.UpdateFile();
    }
    stop = true;
    for (std::thread& r : readers)
        r.join();
    EXPECT_EQ(torn, 0);
    // The last version saved, 200, is what a reader sees once the writes are done.
    EXPECT_EQ(writer.ReadString(QStringLiteral("S"), QStringLiteral("b"), QString()), QStringLiteral("200"));
}

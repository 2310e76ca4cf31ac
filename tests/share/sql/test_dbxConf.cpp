/*
 * Checks the connection-settings lookups against a DConnect.ini that each test starts with,
 * written into a temporary environment: the [dbConnect] section maps a connection name to a trade
 * name, and a section of the same name holds that connection's parameters. Every lookup takes a
 * connection name, matched without regard to case, and gives a fixed default when the file, the
 * name or the key is absent. Table-driven cases pair a label with a lambda and the expected text
 * or flag, so a failure names its case. Later tests rewrite, rename or replace the file to show
 * that each call reads the file again instead of keeping an earlier copy.
 */
#include "TempEnv.h"
#include "share/UGuid.h"
#include "share/dbxConf.h"

#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

namespace {

// CRLF-separated INI text in which each name tests one rule. SHOP's own TradeName overrides its
// [dbConnect] value. FB and NAMED have no section. EMPTYTRADE is listed with an empty value. BOTH
// holds both DBQ and DATA SOURCE. NOMDB has a section but is not listed in [dbConnect]. From [ACC]
// on there are no blank lines between sections, and they must still be read apart.
const char* const kConnectIni =
    "[dbConnect]\r\n"
    "HEAD=mysql\r\n"
    "SHOP=SQLITE\r\n"
    "FB=INTERBASE\r\n"
    "ACC=ACCESS\r\n"
    "ODBC1=MSSQL\r\n"
    "BOTH=ACCESS\r\n"
    "LONG=ACCESS\r\n"
    "NAMED=UNDEFINE\r\n"
    "EMPTYTRADE=\r\n"
    "\r\n"
    "[HEAD]\r\n"
    "DriverName=MySQL\r\n"
    "Database=zuvel\r\n"
    "User_Name=zv\r\n"
    "Password=secret\r\n"
    "KeyGenEnable=true\r\n"
    "KeyGenServer=\r\n"
    "KeyGenPort=10500\r\n"
    "EncryptPwd=abc\r\n"
    "\r\n"
    "[SHOP]\r\n"
    "TradeName=firebird\r\n"
    "DriverName=INTERBASE\r\n"
    "Database=c:\\shop\\data.fdb\r\n"
    "KeyGenEnable=1\r\n"
    "KeyGenServer=10.0.0.5\r\n"
    "\r\n"
    "[ACC]\r\n"
    "DriverName=ADO\r\n"
    "Database=Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\Shop\\Data.mdb;\r\n"
    "[ODBC1]\r\n"
    "DriverName=OpenOdbcAccess\r\n"
    "Database=DBQ=c:\\x\\y.mdb\r\n"
    "[BOTH]\r\n"
    "DriverName=DBXMSJETACCESS\r\n"
    "Database=DBQ=c:\\dbq.mdb;DATA SOURCE = c:\\ds.mdb\r\n"
    "[LONG]\r\n"
    "DriverName=ADO\r\n"
    "Database=Data Source=C:\\A Very Long Folder Name For The Shop\\Another Long Folder "
    "Name Of The Branch\\And One More Level\\Data.mdb;Persist=1\r\n"
    "[NOMDB]\r\n"
    "DriverName=ADO\r\n"
    "Database=DATA SOURCE=C:\\x.accdb\r\n";

// Before every test, the fixture writes kConnectIni under the TempEnv's common folder, which is
// the path the lookups read.
class DbxConfTest : public ::testing::Test {
protected:
    void SetUp() override {
        env.writeFile(QStringLiteral("common/QZV/Share/DConnect.ini"), QByteArray(kConnectIni));
    }
    // Constructing a TempEnv points the shared data folder at its own temporary tree, and the last
    // test shows that destroying a nested one brings the outer tree back.
    zvtest::TempEnv env;
};

// One text-lookup case: a label printed on failure, the call to make and the exact text expected.
struct TextCase {
    const char* what;
    std::function<QString()> call;
    QString expected;
};

// The cases cover several fallbacks. Trade names come back upper-cased, and a section's TradeName
// wins over the [dbConnect] value. An unknown name gives the default trade, but a listed empty
// value gives empty text. An empty KeyGenServer counts as missing. GetdbxFileName takes the text
// after DATA SOURCE or DBQ up to the next semicolon and upper-cases it. For BOTH, the space after
// the equals sign stays in the result.
TEST_F(DbxConfTest, SettingsAndTheirDefaults) {
    const TextCase cases[] = {
        {"trade name from dbConnect, upper-cased", [] { return GetdbxTradeName(QStringLiteral("HEAD")); },
         QStringLiteral("MYSQL")},
        {"TradeName of the section wins", [] { return GetdbxTradeName(QStringLiteral("SHOP")); },
         QStringLiteral("FIREBIRD")},
        {"no section", [] { return GetdbxTradeName(QStringLiteral("FB")); }, QStringLiteral("INTERBASE")},
        {"name matched without case", [] { return GetdbxTradeName(QStringLiteral("shop")); },
         QStringLiteral("FIREBIRD")},
        {"unknown name", [] { return GetdbxTradeName(QStringLiteral("NOPE")); }, QStringLiteral("MYSQL")},
        {"present but empty", [] { return GetdbxTradeName(QStringLiteral("EMPTYTRADE")); }, QString()},
        {"driver name as stored", [] { return GetdbxDriverName(QStringLiteral("HEAD")); },
         QStringLiteral("MySQL")},
        {"driver function default", [] { return GetdbxDriverFunc(QStringLiteral("HEAD")); },
         QStringLiteral("getSQLDriverMYSQL")},
        {"library default", [] { return GetdbxLibraryName(QStringLiteral("HEAD")); },
         QStringLiteral("dbexpmys.dll")},
        {"vendor library default", [] { return GetdbxVendorLib(QStringLiteral("HEAD")); },
         QStringLiteral("LIBMYSQL.dll")},
        {"user", [] { return GetdbxUserName(QStringLiteral("HEAD")); }, QStringLiteral("zv")},
        {"password", [] { return GetdbxPassword(QStringLiteral("HEAD")); }, QStringLiteral("secret")},
        {"no user", [] { return GetdbxUserName(QStringLiteral("SHOP")); }, QString()},
        {"key server present but empty", [] { return GetGenKeyServer(QStringLiteral("HEAD")); },
         QStringLiteral("127.0.0.1")},
        {"key server", [] { return GetGenKeyServer(QStringLiteral("SHOP")); }, QStringLiteral("10.0.0.5")},
        {"key server missing", [] { return GetGenKeyServer(QStringLiteral("ACC")); },
         QStringLiteral("127.0.0.1")},
        {"key port", [] { return QString::number(GetGenKeyPort(QStringLiteral("HEAD"))); },
         QStringLiteral("10500")},
        {"key port default", [] { return QString::number(GetGenKeyPort(QStringLiteral("SHOP"))); },
         QStringLiteral("10023")},
        {"Access data source", [] { return GetdbxFileName(QStringLiteral("ACC")); },
         QStringLiteral("C:\\SHOP\\DATA.MDB")},
        {"ODBC DBQ", [] { return GetdbxFileName(QStringLiteral("ODBC1")); }, QStringLiteral("C:\\X\\Y.MDB")},
        {"DATA SOURCE wins over DBQ, blanks kept", [] { return GetdbxFileName(QStringLiteral("BOTH")); },
         QStringLiteral(" C:\\DS.MDB")},
        {"a long path is kept whole", [] { return GetdbxFileName(QStringLiteral("LONG")); },
         QStringLiteral(
             "C:\\A VERY LONG FOLDER NAME FOR THE SHOP\\ANOTHER LONG FOLDER NAME OF THE BRANCH\\AND ONE "
             "MORE LEVEL\\DATA.MDB")},
        {"no .MDB: no file", [] { return GetdbxFileName(QStringLiteral("NOMDB")); }, QString()},
        {"Firebird database", [] { return GetdbxFileName(QStringLiteral("SHOP")); },
         QStringLiteral("C:\\SHOP\\DATA.FDB")},
        {"MySQL has no file", [] { return GetdbxFileName(QStringLiteral("HEAD")); }, QString()},
        {"empty name", [] { return GetdbxFileName(QString()); }, QString()},
    };
    // Converting to std::string lets gtest print both texts when they differ, and the label names
    // the failing case.
    for (const TextCase& c : cases)
        EXPECT_EQ(c.call().toStdString(), c.expected.toStdString()) << c.what;
}

// The same shape as TextCase, for lookups that answer yes or no.
struct BoolCase {
    const char* what;
    std::function<bool()> call;
    bool expected;
};

// Isdbx is true for a name listed in [dbConnect] unless its value is UNDEFINE, even when the value
// is empty. NeedGenKey accepts "true" but not "1". IsdbxAccess is decided by the three
// Access-style driver names.
TEST_F(DbxConfTest, Switches) {
    const BoolCase cases[] = {
        {"listed", [] { return Isdbx(QStringLiteral("HEAD")); }, true},
        {"listed, other case", [] { return Isdbx(QStringLiteral("head")); }, true},
        {"empty name", [] { return Isdbx(QString()); }, false},
        {"blank name", [] { return Isdbx(QStringLiteral("   ")); }, false},
        {"not listed", [] { return Isdbx(QStringLiteral("NOPE")); }, false},
        {"listed as UNDEFINE", [] { return Isdbx(QStringLiteral("NAMED")); }, false},
        {"listed with an empty value", [] { return Isdbx(QStringLiteral("EMPTYTRADE")); }, true},
        {"key server on with true", [] { return NeedGenKey(QStringLiteral("HEAD")); }, true},
        {"key server not on with 1", [] { return NeedGenKey(QStringLiteral("SHOP")); }, false},
        {"ADO is Access", [] { return IsdbxAccess(QStringLiteral("ACC")); }, true},
        {"OpenOdbcAccess is Access", [] { return IsdbxAccess(QStringLiteral("ODBC1")); }, true},
        {"DBXMSJETACCESS is Access", [] { return IsdbxAccess(QStringLiteral("BOTH")); }, true},
        {"MySQL is not Access", [] { return IsdbxAccess(QStringLiteral("HEAD")); }, false},
    };
    for (const BoolCase& c : cases)
        EXPECT_EQ(c.call(), c.expected) << c.what;
}

// Each list-filling routine empties the list it is given, so the seeded "stale" entry must vanish.
// Names come back in file order, and parameters are the section's lines as written, including the
// empty KeyGenServer=.
TEST_F(DbxConfTest, NamesAndParameters) {
    QStringList names{QStringLiteral("stale")};
    GetConnectNames(names);
    EXPECT_EQ(names.join(u','), QStringLiteral("HEAD,SHOP,FB,ACC,ODBC1,BOTH,LONG,NAMED,EMPTYTRADE"));
    QStringList params{QStringLiteral("stale")};
    GetdbxParams(QStringLiteral("head"), params);
    EXPECT_EQ(params.join(u'|'),
              QStringLiteral("DriverName=MySQL|Database=zuvel|User_Name=zv|Password=secret|"
                             "KeyGenEnable=true|KeyGenServer=|KeyGenPort=10500|EncryptPwd=abc"));
    // The same list is reused here, so an unknown section must clear the previous result rather
    // than leave it in place.
    GetdbxParams(QStringLiteral("NOPE"), params);
    EXPECT_TRUE(params.isEmpty());
}

// Both folders end with a slash. The data folder lies under common app data and the program folder
// under program files.
TEST_F(DbxConfTest, FoldersAndTheFileName) {
    EXPECT_EQ(GetZuvelShareDataPath(), env.commonAppData() + QStringLiteral("/QZV/Share/"));
    EXPECT_EQ(GetZuvelProgramPath(), env.programFiles() + QStringLiteral("/QZV/Share/"));
    EXPECT_EQ(GetDbxConnectFileName(), env.commonAppData() + QStringLiteral("/QZV/Share/DConnect.ini"));
}

// Deleting the fixture file and writing one whose name differs only in case shows that the file is
// found without regard to case. It also shows that lookups reread the file, because HEAD
// disappears and NEW answers.
TEST_F(DbxConfTest, TheFileIsReadAfreshAndFoundWithoutCase) {
    QFile::remove(env.commonAppData() + QStringLiteral("/QZV/Share/DConnect.ini"));
    env.writeFile(QStringLiteral("common/QZV/Share/dconnect.INI"),
                  QByteArray("[dbConnect]\nNEW=SQLITE\n[NEW]\nKeyGenPort=99\n"));
    EXPECT_TRUE(Isdbx(QStringLiteral("NEW")));
    EXPECT_FALSE(Isdbx(QStringLiteral("HEAD")));
    EXPECT_EQ(GetGenKeyPort(QStringLiteral("NEW")), 99);
    // Rewriting the same file changes the answer on the next call, from SQLITE to MYSQL.
    env.writeFile(QStringLiteral("common/QZV/Share/dconnect.INI"), QByteArray("[dbConnect]\nNEW=MYSQL\n"));
    EXPECT_EQ(GetdbxTradeName(QStringLiteral("NEW")), QStringLiteral("MYSQL"));
}

// GetdbxSettings must give, field by field, what the single lookups give, for every kind of name
// and after every change to the file.
TEST_F(DbxConfTest, SettingsForOpeningAreTheRoutinesValuesAndFollowTheFile) {
    const auto expectRoutinesValues = [](const QString& name) {
        SCOPED_TRACE(name.toStdString());
        for (int call = 0; call < 2; ++call) { // twice: the same both times
            const TdbxSettings s = GetdbxSettings(name);
            QStringList params;
            GetdbxParams(name, params);
            EXPECT_EQ(s.TradeName, GetdbxTradeName(name));
            EXPECT_EQ(s.DriverFunc, GetdbxDriverFunc(name));
            EXPECT_EQ(s.LibraryName, GetdbxLibraryName(name));
            EXPECT_EQ(s.VendorLib, GetdbxVendorLib(name));
            EXPECT_EQ(s.Params, params);
            // Settings.FileName is the connection file's own path, not the database file that
            // GetdbxFileName extracts.
            EXPECT_EQ(s.FileName, GetDbxConnectFileName());
        }
    };
    // HEAD is checked again at the end, after the other names, to show that those earlier calls
    // leave its answer unchanged.
    for (const char* name : {"HEAD", "shop", "FB", "EMPTYTRADE", "NOPE", "HEAD"})
        expectRoutinesValues(QString::fromLatin1(name));
    env.writeFile(QStringLiteral("common/QZV/Share/DConnect.ini"),
                  QByteArray("[dbConnect]\nHEAD=SQLITE\n[HEAD]\nDatabase=new.db\nLibraryName=x.so\n"));
    EXPECT_EQ(GetdbxSettings(QStringLiteral("HEAD")).TradeName, QStringLiteral("SQLITE"));
    // Params holds only the section's lines in file order, so LibraryName here is an ordinary
    // parameter line.
    EXPECT_EQ(GetdbxSettings(QStringLiteral("HEAD")).Params,
              (QStringList{QStringLiteral("Database=new.db"), QStringLiteral("LibraryName=x.so")}));
    expectRoutinesValues(QStringLiteral("HEAD"));
    {
        zvtest::TempEnv other; // another shared folder with a file of its own
        other.writeFile(QStringLiteral("common/QZV/Share/DConnect.ini"),
                        QByteArray("[dbConnect]\nHEAD=mysql\n[HEAD]\nDatabase=other\n"));
        EXPECT_EQ(GetdbxSettings(QStringLiteral("HEAD")).Params,
                  QStringList{QStringLiteral("Database=other")});
        expectRoutinesValues(QStringLiteral("HEAD"));
    }
    // Once the nested environment is gone, the outer rewritten file is read again.
    EXPECT_EQ(GetdbxSettings(QStringLiteral("HEAD")).TradeName, QStringLiteral("SQLITE"));
}

// With no connection file at all, every lookup falls back to its default, and both lists are
// emptied.
TEST(DbxConfMissing, AMissingFileGivesTheDefaults) {
    zvtest::TempEnv env;
    QStringList list{QStringLiteral("stale")};
    GetConnectNames(list);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_FALSE(Isdbx(QStringLiteral("HEAD")));
    EXPECT_EQ(GetdbxTradeName(QStringLiteral("HEAD")), QStringLiteral("MYSQL"));
    EXPECT_EQ(GetdbxDriverFunc(QStringLiteral("HEAD")), QStringLiteral("getSQLDriverMYSQL"));
    EXPECT_EQ(GetGenKeyServer(QStringLiteral("HEAD")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(GetGenKeyPort(QStringLiteral("HEAD")), 10023);
    EXPECT_FALSE(NeedGenKey(QStringLiteral("HEAD")));
    GetdbxParams(QStringLiteral("HEAD"), list);
    EXPECT_TRUE(list.isEmpty());
}

// Each call must give a new value in braced, upper-case hexadecimal 8-4-4-4-12 form, which is 38
// characters long.
TEST(UGuid, NewGuidsInTheirTextForm) {
    const QRegularExpression form(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    const QString a = GetGuid();
    const QString b = GetGuid();
    EXPECT_TRUE(form.match(a).hasMatch()) << a.toStdString();
    EXPECT_TRUE(form.match(b).hasMatch()) << b.toStdString();
    EXPECT_EQ(a.size(), 38);
    EXPECT_NE(a, b);
}

} // namespace

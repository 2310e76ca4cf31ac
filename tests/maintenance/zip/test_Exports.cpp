// The plain exports of the maintenance library, found by their C names in the built library.

#include "DialogRecorder.h"
#include "TempEnv.h"
#include "ZipTestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <dlfcn.h>
#include <gtest/gtest.h>

using namespace zvtest;

namespace {

// Owns one dlopen handle for the length of a test. The handle stays null when the library cannot
// be loaded, and the destructor closes only a non-null handle. RTLD_NOW resolves every symbol at
// load time, so a library with an unresolved dependency fails here rather than at its first call.
struct Library {
    void* handle = nullptr;
    explicit Library(const QString& path) { handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW); }
    ~Library() {
        if (handle)
            dlclose(handle);
    }
};

// Each entry must resolve through dlsym under its plain C name, so an export whose name was
// C++-mangled would not be found and would fail its expectation.
TEST(Exports, EveryEntryHasItsCName) {
    const QString dir = QCoreApplication::applicationDirPath() + u'/';
    Library main(dir + QStringLiteral("libZvBkupRest22.so"));
    // ASSERT ends the test when loading fails, so no lookup below runs against a null handle;
    // dlerror supplies the loader's reason.
    ASSERT_NE(main.handle, nullptr) << dlerror();
    for (const char* name :
         {"ExecZuvelBackup", "ExecZuvelRestore", "ExecMDBName", "ExecCompactMDB", "ExecRepairMDB",
          "ExecCreateMDB", "ExecBackupMDBByAliasName", "ExecBackupMDBByMDBName"})
        EXPECT_NE(dlsym(main.handle, name), nullptr) << name;
    Library zip(dir + QStringLiteral("libZvzcds20.so"));
    ASSERT_NE(zip.handle, nullptr) << dlerror();
    for (const char* name :
         {"ExecSaveToCdsZip", "ExecRestoreFromCdsZip", "ExecUnZip", "ExecZipFileListWComment"})
        EXPECT_NE(dlsym(zip.handle, name), nullptr) << name;
}

TEST(Exports, BackupByFileNameCutsTheZipNameTo128) {
    TempEnv env;
    DialogRecorder boxes;
    ProgramFolder program;
    const QString dir = QCoreApplication::applicationDirPath() + u'/';
    Library main(dir + QStringLiteral("libZvBkupRest22.so"));
    ASSERT_NE(main.handle, nullptr);
    using F = bool (*)(const QString&, const QString&, char16_t*);
    const auto backup = reinterpret_cast<F>(dlsym(main.handle, "ExecBackupMDBByMDBName"));
    ASSERT_NE(backup, nullptr);
    // Three folder levels of 45 characters each make the path far longer than 128 UTF-16 units, so
    // the returned name has to be cut.
    const QString deep = QStringLiteral("data/%1/%1/%1/shop.mdb").arg(QString(45, u'ข'));
    const QString mdb = env.writeFile(deep, "DATA");
    char16_t buffer[200];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    ASSERT_TRUE(backup(QStringLiteral("บริษัท ก"), mdb, buffer));
    const QString name = QString::fromUtf16(buffer);
    // fromUtf16 stops at the first zero, so a size of 128 puts the terminator at buffer[128]. The
    // '#' still at buffer[129] shows that nothing was written beyond it.
    EXPECT_EQ(name.size(), 128);
    EXPECT_EQ(buffer[129], u'#') << "nothing written after the terminating zero";
    EXPECT_TRUE(mdb.startsWith(name.left(100)));
    EXPECT_EQ(boxes.count(), 0);

    using G = const char16_t* (*)(const QString&);
    const auto mdbName = reinterpret_cast<G>(dlsym(main.handle, "ExecMDBName"));
    // An unknown alias yields no name: the returned text converts to an empty QString.
    EXPECT_EQ(QString::fromUtf16(mdbName(QStringLiteral("NONE"))), QString());
}

} // namespace

/*
 * Wraps each extern "C" entry of the zip package. Each wrapper names a function pointer type for
 * the entry's signature. call then loads the library from ExePath, looks the symbol up, calls it
 * with pointer arguments, and unloads the library when its TPackage goes out of scope. Load and
 * lookup failures are shown in a message box and give false.
 */
#include "maintenance/zip/LinkZip.h"

#include "maintenance/zip/ZipEntryNames.h"

#include "platform/core/SysUtils.h"
#include "platform/dialogs/Dialogs.h"
#include "share/ZShData.h"

#include <QFile>
#include <dlfcn.h>

using namespace zv;

namespace {

class TPackage {
public:
    TPackage() {
        const QString path = ExePath + ZipPackageName();
        // RTLD_NOW resolves every symbol at load time, so a missing dependency fails here rather
        // than partway through a call.
        m_handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!m_handle) {
            const char* error = dlerror();
            MessageDlg(error ? QString::fromLocal8Bit(error) : path, mtError, mbOK);
        }
    }
    ~TPackage() {
        if (m_handle)
            dlclose(m_handle);
    }
    // Copying is deleted so the handle is closed exactly once.
    TPackage(const TPackage&) = delete;
    TPackage& operator=(const TPackage&) = delete;

    bool loaded() const { return m_handle != nullptr; }
    // Returns null after its message when the symbol is missing.
    template <typename F> F entry(const char* name) const {
        void* p = dlsym(m_handle, name);
        if (!p)
            MessageDlg(Format(QStringLiteral("ไม่พบ %s ใน %s"), {QString::fromLatin1(name), ZipPackageName()}),
                       mtError, mbOK);
        return reinterpret_cast<F>(p);
    }

private:
    void* m_handle = nullptr;
};

// F must match the library's signature exactly, since reinterpret_cast checks nothing. The
// arguments are pointers and plain values, copied into the call.
template <typename F, typename... Args> bool call(const char* name, Args... args) {
    try {
        TPackage package;
        if (!package.loaded())
            return false;
        const F f = package.template entry<F>(name);
        // The call happens while package is still alive, so the library stays loaded until the
        // entry returns.
        return f ? f(args...) : false;
    } catch (const std::exception& e) {
        MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
        return false;
    }
}

} // namespace

QString ZipPackageName() {
    return QStringLiteral("libZvzcds20.so");
}

bool ExecSaveToCdsZip(TSQLConnection& Conn, const QStringList& Tables, const QStringList& EntryNames,
                      const QString& ArchiveName) {
    using F = bool (*)(TSQLConnection*, const QStringList*, const QStringList*, const QString*, bool);
    // SkipMissing is false, so a table the database lacks makes the save fail.
    return call<F>("ExecSaveToCdsZip", &Conn, &Tables, &EntryNames, &ArchiveName, false);
}

bool ExecRestoreFromCdsZip(TSQLConnection& Conn, const QStringList& Tables, const QString& ArchiveName) {
    using F = bool (*)(TSQLConnection*, const QStringList*, const QString*);
    return call<F>("ExecRestoreFromCdsZip", &Conn, &Tables, &ArchiveName);
}

bool ExecUnZip(const QString& ArchiveName, const QString& TargetFolder) {
    using F = bool (*)(const QString*, const QString*);
    return call<F>("ExecUnZip", &ArchiveName, &TargetFolder);
}

bool ExecZipFileListWComment(const QStringList& Files, const QString& ArchiveName, const QString& Comment) {
    // The package refuses a list whose entry names collide; say which file it was.
    const qsizetype duplicate = zvzcds::FirstDuplicateEntry(Files);
    if (duplicate >= 0) {
        const QString name = zvzcds::FileEntryName(Files.at(duplicate));
        // The first holder of the name is found by a linear scan. It always comes before
        // duplicate, so the loop ends. With "a/x.txt", "b/y.txt", "c/x.txt", duplicate is 2 and
        // first is 0.
        qsizetype first = 0;
        while (zvzcds::FileEntryName(Files.at(first)) != name)
            ++first;
        MessageDlg(Format(QStringLiteral("แฟ้ม %s และ %s มีชื่อ %s ซ้ำกัน ไม่สามารถสร้างแฟ้ม %s"),
                          {Files.at(first), Files.at(duplicate), name, ArchiveName}),
                   mtError, mbOK);
        return false;
    }
    using F = bool (*)(const QStringList*, const QString*, const QString*);
    return call<F>("ExecZipFileListWComment", &Files, &ArchiveName, &Comment);
}

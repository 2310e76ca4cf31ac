/*
 * Wraps the entry points of a dynamically loaded dialog library so that callers can use Qt strings
 * and date values. Each wrapper opens a Session, which loads the library into the shared hZuvelWin
 * handle and closes it when the wrapper returns. The wrapper looks its entry up by name and passes
 * the active window's handle first. Texts the library may change travel in TextBuffer objects,
 * which are read back before the Session ends. ExecuteProcedure opens no Session and depends on a
 * library that LoadZuvelWin loaded earlier.
 */
#include "share/UZuvelFRM.h"

#include "platform/core/Cp874.h"
#include "platform/dialogs/Dialogs.h"
#include "share/ZShData.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <array>
#include <cstring>
#include <dlfcn.h>
#include <memory>

void* hZuvelWin = nullptr;
void* pExecuteProcedure = nullptr;

namespace {

using Wnd = std::intptr_t;

// A 64-byte text buffer the library may fill or replace by a text of its own.
class TextBuffer {
public:
    // The text is encoded to code page 874 and at most ZuvelWinBufferSize - 1 bytes are copied
    // into the zero-filled array, so the library always gets a NUL-terminated text. An input of 70
    // encoded bytes keeps its first 63.
    explicit TextBuffer(const QString& text) {
        m_data.fill('\0');
        const QByteArray bytes = zv::cp874::encode(text);
        std::memcpy(m_data.data(), bytes.constData(),
                    std::min<qsizetype>(bytes.size(), ZuvelWinBufferSize - 1));
        m_ptr = m_data.data();
    }
    // The library receives this address, so it can overwrite the array or redirect m_ptr to memory
    // of its own; text() tells the two cases apart.
    char** address() { return &m_ptr; }
    // The text the pointer shows after the call (cut at the buffer's end when it is ours).
    QString text() const {
        if (!m_ptr)
            return {};
        // While m_ptr is still the array, strnlen caps the scan at ZuvelWinBufferSize bytes. A
        // text the library points at is measured with strlen and must end in NUL.
        const std::size_t length =
            m_ptr == m_data.data() ? ::strnlen(m_ptr, ZuvelWinBufferSize) : std::strlen(m_ptr);
        return zv::cp874::decode(QByteArray(m_ptr, static_cast<qsizetype>(length)));
    }

private:
    // The byte beyond ZuvelWinBufferSize stays NUL from fill, so a full 64-byte answer still ends.
    std::array<char, ZuvelWinBufferSize + 1> m_data{};
    char* m_ptr = nullptr;
};

// The top-level handle of the active window, or 0 when there is no QApplication or no active
// window.
Wnd mainWindowHandle() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        if (QWidget* w = app->activeWindow())
            return static_cast<Wnd>(w->window()->winId());
    return 0;
}

// Gives nullptr while the library is not loaded, so a failed load ends in the wrapper's not-found
// message after LoadZuvelWin's own error.
void* lookUp(const char* name) {
    return hZuvelWin ? ::dlsym(hZuvelWin, name) : nullptr;
}

void missing(const QString& text) {
    zv::MessageDlg(text, zv::mtError, zv::mbOK);
}

QString textOf(const char* p) {
    return p ? zv::cp874::decode(QByteArray(p)) : QString();
}

// Loads the library for one call and unloads it when the call is over.
struct Session {
    Session() { LoadZuvelWin(); }
    ~Session() { FreeZuvelWin(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
};

// The date wrappers share their steps.
using DateFn = bool (*)(Wnd, std::int32_t, char**, double*);
// Shared by ExecGetDate and ExecPickDate. The date is written back even without the entry point,
// where it comes back unchanged and the result is false.
bool dateCall(const char* entry, const char16_t* missingText, std::int32_t n, const QString& caption,
              zv::TDateTime& date) {
    Session session;
    TextBuffer captionBuffer(caption);
    double value = date;
    bool result = false;
    if (auto fn = reinterpret_cast<DateFn>(lookUp(entry)))
        result = fn(mainWindowHandle(), n, captionBuffer.address(), &value);
    else
        missing(QString::fromUtf16(missingText));
    date = value;
    return result;
}

} // namespace

// ExePath is joined without a separator, so it must already end with one.
QString ZuvelWinFileName() {
    return ExePath + QStringLiteral("libZuvelWin.so");
}

// RTLD_NOW resolves every symbol while loading, so a missing dependency fails here and not during
// a call. RTLD_LOCAL keeps the library's symbols out of the lookups of other libraries.
void LoadZuvelWin() {
    const QString file = ZuvelWinFileName();
    hZuvelWin = ::dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
    if (hZuvelWin)
        return;
    // dlerror is read at once, because the next dl call replaces its message. The file check then
    // picks which of the two messages is shown.
    const char* error = ::dlerror();
    const QString reason = error ? QString::fromLocal8Bit(error) : QString();
    if (!QFileInfo::exists(file))
        zv::MessageDlg(QStringLiteral("Error: ") + reason + QStringLiteral(".Cannot find ZuvelWin.DLL"),
                       zv::mtError, zv::mbOK);
    else
        zv::MessageDlg(QStringLiteral("Error: ") + reason + QStringLiteral(".On Load Library ZuvelWin.DLL"),
                       zv::mtError, zv::mbOK);
}

void FreeZuvelWin() {
    if (hZuvelWin)
        ::dlclose(hZuvelWin);
    // A later call loads the library again instead of calling into unloaded code.
    hZuvelWin = nullptr;
    pExecuteProcedure = nullptr;
}

// Without the entry point the result is 0, not value.
double ExecCalculator(std::int32_t n, double value) {
    Session session;
    if (auto fn = reinterpret_cast<double (*)(Wnd, std::int32_t, double)>(lookUp("ExecCalculator")))
        return fn(mainWindowHandle(), n, value);
    missing(QStringLiteral("Program ExecCalculator Not Found in ZuvelWin.DLL"));
    return 0;
}

zv::TDateTime ExecCalendar(std::int32_t n, zv::TDateTime date) {
    Session session;
    if (auto fn = reinterpret_cast<double (*)(Wnd, std::int32_t, double)>(lookUp("ExecCalendar")))
        return fn(mainWindowHandle(), n, date);
    missing(QStringLiteral("Program Calendar Not Found in ZuvelWin.DLL"));
    return date;
}

// Without the entry point the command comes back unchanged; a null answer gives an empty string.
QString ExecReadSQLCmd(std::int32_t n, const QString& command) {
    Session session;
    if (auto fn =
            reinterpret_cast<const char* (*)(Wnd, std::int32_t, const char*)>(lookUp("ExecReadSQLCmd"))) {
        const QByteArray bytes = zv::cp874::encode(command);
        // Copied while the library that owns the text is still loaded.
        return textOf(fn(mainWindowHandle(), n, bytes.constData()));
    }
    missing(QStringLiteral("Program ReadSQLCmd Not Found in ZuvelWin.DLL"));
    return command;
}

void ExecAboutBox(std::int32_t n) {
    Session session;
    if (auto fn = reinterpret_cast<void (*)(Wnd, std::int32_t)>(lookUp("ExecAboutBox")))
        fn(mainWindowHandle(), n);
    else
        missing(QStringLiteral("Program AboutBox Not Found in ZuvelWin.DLL"));
}

// secondText always goes in empty. Both out texts are replaced by what the buffers hold
// afterwards, even when the entry point is missing.
bool ExecGetUserName(std::int32_t n, QString& userName, QString& secondText) {
    // Declared before the buffers, so it is destroyed after them, and a text the library points at
    // is still loaded when text() copies it.
    Session session;
    TextBuffer user(userName);
    TextBuffer second(QString{});
    bool result = false;
    if (auto fn = reinterpret_cast<bool (*)(Wnd, std::int32_t, char**, char**)>(lookUp("ExecGetUserName")))
        result = fn(mainWindowHandle(), n, user.address(), second.address());
    else
        missing(QStringLiteral("Program GetUserName Not Found in ZuvelWin.DLL"));
    userName = user.text();
    secondText = second.text();
    return result;
}

// The caption goes in as a constant text; only group and name can be replaced by the library.
bool ExecGetGroupName(std::int32_t n, const QString& caption, QString& group, QString& name) {
    Session session;
    const QByteArray captionBytes = zv::cp874::encode(caption);
    TextBuffer groupBuffer(group);
    TextBuffer nameBuffer(name);
    bool result = false;
    if (auto fn = reinterpret_cast<bool (*)(Wnd, std::int32_t, const char*, char**, char**)>(
            lookUp("ExecGetGroupName")))
        result =
            fn(mainWindowHandle(), n, captionBytes.constData(), groupBuffer.address(), nameBuffer.address());
    else
        missing(QStringLiteral("Program GetGroupName Not Found in ZuvelWin.DLL"));
    group = groupBuffer.text();
    name = nameBuffer.text();
    return result;
}

bool ExecGetDate(std::int32_t n, const QString& caption, zv::TDateTime& date) {
    return dateCall("ExecGetDate", u"Program GetDate Not Found in ZuvelWin.DLL", n, caption, date);
}

bool ExecPickDate(std::int32_t n, const QString& caption, zv::TDateTime& date) {
    return dateCall("ExecPickDate", u"Program PickDate Not Found in ZuvelWin.DLL", n, caption, date);
}

bool ExecGetDateRange(std::int32_t n, const QString& caption1, const QString& caption2,
                      zv::TDateTime& fromDate, zv::TDateTime& toDate) {
    Session session;
    TextBuffer first(caption1);
    TextBuffer second(caption2);
    double from = fromDate;
    double to = toDate;
    bool result = false;
    if (auto fn = reinterpret_cast<bool (*)(Wnd, std::int32_t, char**, char**, double*, double*)>(
            lookUp("ExecGetDateRange")))
        result = fn(mainWindowHandle(), n, first.address(), second.address(), &from, &to);
    else
        missing(QStringLiteral("Program GetDateRange Not Found in ZuvelWin.DLL"));
    fromDate = from;
    toDate = to;
    return result;
}

bool ExecGetYear(std::int32_t n, const QString& caption, std::int32_t& year) {
    Session session;
    TextBuffer captionBuffer(caption);
    std::int32_t value = year;
    bool result = false;
    if (auto fn = reinterpret_cast<bool (*)(Wnd, std::int32_t, char**, std::int32_t*)>(lookUp("ExecGetYear")))
        result = fn(mainWindowHandle(), n, captionBuffer.address(), &value);
    else
        missing(QStringLiteral("Program GetYear Not Found in ZuvelWin.DLL"));
    year = value;
    return result;
}

// Unlike the other wrappers, this one shows no message when the entry point is missing.
void ExecReadZuvelSysInfo(QStringList& list) {
    Session session;
    if (auto fn = reinterpret_cast<const char* (*)()>(lookUp("ExecReadZuvelSysInfo")))
        list.append(textOf(fn()));
}

// The found address is kept in pExecuteProcedure. Without a Session, lookUp finds nothing unless
// LoadZuvelWin ran earlier and FreeZuvelWin has not run since, and then the not-found message is
// shown.
void ExecuteProcedure(const QString& name) {
    pExecuteProcedure = lookUp(name.toLatin1().constData());
    if (auto fn = reinterpret_cast<void (*)(Wnd)>(pExecuteProcedure))
        fn(mainWindowHandle());
    else
        missing(QStringLiteral("Program ") + name + QStringLiteral(" Not Found in ZuvelWin.DLL"));
}

void DoProcedure() {
    ExecuteProcedure(QStringLiteral("DoProcedure"));
}

/*
 * Keeps a program's settings under a root key built from its version information,
 * "Software\<company>\<product> v<version>". Per-user values (form geometry, tool bar locations,
 * search lists, file stamps) go to the current-user hive. Shared folders and driver settings go to
 * the local-machine hive. Each access opens its own zv::TRegistry and catches std::exception, so a
 * registry failure only yields a default or a lost write. One instance, reached through
 * MyZuvelRegistry, is made at start-up; it also starts external programs.
 */
#include "share/VerInfo.h"

#include "platform/core/Folders.h"
#include "platform/core/SysUtils.h"
#include "platform/registry/Registry.h"
#include "share/FileInfo.h"
#include "share/ZString.h"
#include "share/ZuvelSys.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>

namespace {

// Subkey under the root that holds one key per form, named as formName gives it.
const QString FormPositionKey = QStringLiteral("FormPosition");
// Value names under a form's key: position, size and the code from windowStateOf.
const QString ValueTop = QStringLiteral("Top");
const QString ValueLeft = QStringLiteral("Left");
const QString ValueHeight = QStringLiteral("Height");
const QString ValueWidth = QStringLiteral("Width");
const QString ValueWindowState = QStringLiteral("WindowState");

// WriteRegistryStringList keeps at most this many items, as Value_0 to Value_9.
constexpr int MaxSearchTexts = 10;
// Returned by RunAndWait instead of an exit code when the program did not start, could not be
// waited for, or did not exit normally.
constexpr std::uint32_t StillActive = 259;

QString withSlash(const QString& path) {
    return path.endsWith(u'/') ? path : path + u'/';
}

// Falls back to the class name, so unnamed forms of one class share a stored position.
QString formName(const QWidget* form) {
    const QString name = form->objectName();
    return name.isEmpty() ? QString::fromLatin1(form->metaObject()->className()) : name;
}

// The key of the form's saved position.
QString formPositionKey(const QString& rootKey, const QWidget* form) {
    // The key is "<root>\FormPosition\<form name>"; SaveLocation and SetLocation add the control's
    // name beneath it.
    return zv::Format(QStringLiteral("%s\\%s\\%s"), {rootKey, FormPositionKey, formName(form)});
}

// 0 normal, 1 minimised, 2 maximised.
int windowStateOf(const QWidget* form) {
    // Maximised is tested first. SetFormPosition acts on 0 and 2 only, so a stored 1 restores
    // nothing.
    if (form->isMaximized())
        return 2;
    if (form->isMinimized())
        return 1;
    return 0;
}

// Dialog and sheet windows are only moved on restore; their stored size is not applied.
bool isDialogStyle(const QWidget* form) {
    const Qt::WindowType type = form->windowType();
    return type == Qt::Dialog || type == Qt::Sheet;
}

// What a tool bar's Visible meant: shown, or shown together with its window.
bool isVisibleControl(const QWidget* control) {
    // A child counts as visible when it would be shown with its window, even while that window is
    // hidden.
    const QWidget* window = control->window();
    return window == control ? control->isVisible() : control->isVisibleTo(window);
}

// A value stored with another data type counts as different, so SaveFormPosition rewrites it.
bool sameValue(const zv::TRegistry& reg, const QString& name, int value) {
    return reg.GetDataType(name) == zv::TRegDataType::rdInteger && reg.ReadInteger(name) == value;
}

// Defined before MyZuvelRegistry in this file, so the instance exists when the pointer is
// initialised.
std::unique_ptr<TZuvelRegistry> g_registry = std::make_unique<TZuvelRegistry>();

} // namespace

TZuvelRegistry* MyZuvelRegistry = g_registry.get();

// Blank version entries are replaced by fixed fallback texts, so the root key always has its three
// parts.
TZuvelRegistry::TZuvelRegistry() {
    m_rootKey =
        zv::Format(QStringLiteral("Software\\%s\\%s v%s"),
                   {ReadVersionInfo(QStringLiteral("CompanyName"), QStringLiteral("Undefined CompanyName")),
                    ReadVersionInfo(QStringLiteral("ProductName"), QStringLiteral("Illegal Product")),
                    ReadVersionInfo(QStringLiteral("ProductVersion"), QStringLiteral("0.0"))});
}

TZuvelRegistry::~TZuvelRegistry() = default;

// The default applies only when the entry is blank after trimming; otherwise the untrimmed entry
// is returned.
QString TZuvelRegistry::ReadVersionInfo(const QString& name, const QString& def) const {
    const QString value = GetNamedInfo(name);
    return zv::Trim(value).isEmpty() ? def : value;
}

namespace {

// An empty key means the root, while a non-empty key replaces the root. For example, key "" and
// subKey "SYSTEMTABLE\X" give "<root>\SYSTEMTABLE\X".
QString keyOf(const QString& root, const QString& key, const QString& subKey) {
    QString path = key.isEmpty() ? root : key;
    if (!subKey.isEmpty())
        path += u'\\' + subKey;
    return path;
}

// The key is opened read-only, so a read never creates it; a missing or blank value gives def.
QString readString(zv::HKEY hive, const QString& path, const QString& valueName, const QString& def) {
    QString value;
    try {
        zv::TRegistry reg(hive);
        if (reg.OpenKeyReadOnly(path))
            value = reg.ReadString(valueName);
    } catch (const std::exception&) {
        // Registry errors give the default.
    }
    return zv::Trim(value).isEmpty() ? def : value;
}

// The key and its parents are created when missing.
void writeString(zv::HKEY hive, const QString& path, const QString& valueName, const QString& value) {
    try {
        zv::TRegistry reg(hive);
        if (reg.OpenKey(path, true))
            reg.WriteString(valueName, value);
    } catch (const std::exception&) {
        // A failed write is lost.
    }
}

// Deletes the key and writes the values anew.
void replaceValues(const QString& path, const QList<std::pair<QString, QString>>& values) {
    try {
        zv::TRegistry reg(zv::HKEY_CURRENT_USER);
        reg.DeleteKey(path);
        if (!reg.OpenKey(path, true))
            return;
        for (const auto& [name, value] : values)
            reg.WriteString(name, value);
    } catch (const std::exception&) {
    }
}

} // namespace

// The Read/Write pairs and their Share variants differ only in hive: the current user here, the
// local machine for the Share ones.
QString TZuvelRegistry::ReadRegistryString(const QString& key, const QString& subKey,
                                           const QString& valueName, const QString& def) const {
    return readString(zv::HKEY_CURRENT_USER, keyOf(m_rootKey, key, subKey), valueName, def);
}

void TZuvelRegistry::WriteRegistryString(const QString& key, const QString& subKey, const QString& valueName,
                                         const QString& value) const {
    writeString(zv::HKEY_CURRENT_USER, keyOf(m_rootKey, key, subKey), valueName, value);
}

QString TZuvelRegistry::ReadShareRegistryString(const QString& key, const QString& subKey,
                                                const QString& valueName, const QString& def) const {
    return readString(zv::HKEY_LOCAL_MACHINE, keyOf(m_rootKey, key, subKey), valueName, def);
}

void TZuvelRegistry::WriteShareRegistryString(const QString& key, const QString& subKey,
                                              const QString& valueName, const QString& value) const {
    writeString(zv::HKEY_LOCAL_MACHINE, keyOf(m_rootKey, key, subKey), valueName, value);
}

// An empty subKey means "Findkey". The list is not cleared: texts are appended, and empty ones and
// those already present (ignoring case) are skipped.
void TZuvelRegistry::ReadRegistryStringList(const QString& key, const QString& subKey,
                                            const QString& listName, QStringList& list) const {
    const QString path =
        keyOf(m_rootKey, key, subKey.isEmpty() ? QStringLiteral("Findkey") : subKey) + u'\\' + listName;
    try {
        zv::TRegistry reg(zv::HKEY_CURRENT_USER);
        if (!reg.OpenKeyReadOnly(path))
            return;
        for (const QString& name : reg.GetValueNames()) {
            const QString text = reg.ReadString(name);
            if (!text.isEmpty() && !list.contains(text, Qt::CaseInsensitive))
                list << text;
        }
    } catch (const std::exception&) {
    }
}

// A list of 12 items is stored as Value_0 to Value_9; the last two are dropped.
void TZuvelRegistry::WriteRegistryStringList(const QString& key, const QString& subKey,
                                             const QString& listName, const QStringList& list) const {
    const QString path =
        keyOf(m_rootKey, key, subKey.isEmpty() ? QStringLiteral("Findkey") : subKey) + u'\\' + listName;
    QList<std::pair<QString, QString>> values;
    for (int i = 0; i < list.size() && i < MaxSearchTexts; ++i)
        values.append({QStringLiteral("Value_") + QString::number(i), list.at(i)});
    replaceValues(path, values);
}

// Each value comes back as "name=value", in the order GetValueNames returns.
void TZuvelRegistry::ReadRegistryStringListWKey(const QString& key, const QString& subKey,
                                                const QString& listName, QStringList& list) const {
    list.clear();
    const QString path = keyOf(m_rootKey, key, subKey) + u'\\' + listName;
    try {
        zv::TRegistry reg(zv::HKEY_CURRENT_USER);
        if (!reg.OpenKeyReadOnly(path))
            return;
        for (const QString& name : reg.GetValueNames())
            list << name + u'=' + reg.ReadString(name);
    } catch (const std::exception&) {
    }
}

// Lines without "=" or starting with it are skipped. "a=b=c" is stored as name "a" with value
// "b=c".
void TZuvelRegistry::WriteRegistryStringListWKey(const QString& key, const QString& subKey,
                                                 const QString& listName, const QStringList& list) const {
    const QString path = keyOf(m_rootKey, key, subKey) + u'\\' + listName;
    QList<std::pair<QString, QString>> values;
    for (const QString& line : list) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0)
            values.append({line.left(eq), line.mid(eq + 1)});
    }
    replaceValues(path, values);
}

// Writes the geometry and the windowStateOf code under the form's key.
void TZuvelRegistry::SaveFormPosition(QWidget* form) const {
    if (!form)
        return;
    const QString path = formPositionKey(m_rootKey, form);
    try {
        zv::TRegistry reg(zv::HKEY_CURRENT_USER);
        if (!reg.OpenKey(path, true))
            return;
        // When the stored entry is a maximised state whose geometry equals the form's current one,
        // nothing is rewritten.
        const bool unchangedMaximised =
            reg.ValueExists(ValueWindowState) && reg.ValueExists(ValueWidth) &&
            reg.ValueExists(ValueHeight) && reg.ValueExists(ValueTop) &&
            sameValue(reg, ValueWidth, form->width()) && sameValue(reg, ValueHeight, form->height()) &&
            sameValue(reg, ValueTop, form->y()) && sameValue(reg, ValueLeft, form->x()) &&
            sameValue(reg, ValueWindowState, 2);
        if (unchangedMaximised)
            return;
        reg.WriteInteger(ValueTop, form->y());
        reg.WriteInteger(ValueLeft, form->x());
        reg.WriteInteger(ValueHeight, form->height());
        reg.WriteInteger(ValueWidth, form->width());
        reg.WriteInteger(ValueWindowState, windowStateOf(form));
    } catch (const std::exception&) {
    }
}

// Does nothing until a WindowState was saved. Each stored coordinate and size is applied on its
// own, and a missing one keeps the form's current value.
void TZuvelRegistry::SetFormPosition(QWidget* form) const {
    if (!form)
        return;
    const QString path = formPositionKey(m_rootKey, form);
    try {
        zv::TRegistry reg(zv::HKEY_CURRENT_USER);
        if (!reg.OpenKey(path, true) || !reg.ValueExists(ValueWindowState))
            return;
        switch (reg.ReadInteger(ValueWindowState)) {
        case 0: {
            QPoint pos = form->pos();
            if (reg.ValueExists(ValueTop))
                pos.setY(reg.ReadInteger(ValueTop));
            if (reg.ValueExists(ValueLeft))
                pos.setX(reg.ReadInteger(ValueLeft));
            form->move(pos);
            if (!isDialogStyle(form)) {
                QSize size = form->size();
                if (reg.ValueExists(ValueHeight))
                    size.setHeight(reg.ReadInteger(ValueHeight));
                if (reg.ValueExists(ValueWidth))
                    size.setWidth(reg.ReadInteger(ValueWidth));
                form->resize(size);
            }
            break;
        }
        case 2:
            // Clears a minimised flag and sets maximised, keeping the other state flags.
            form->setWindowState((form->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
            break;
        default:
            break;
        }
    } catch (const std::exception&) {
    }
}

// True when no size is stored or the stored one differs from width by height. False for a null
// form, a key that cannot be opened, or a registry error.
bool TZuvelRegistry::IsChangeWindowsState(QWidget* form, std::int32_t width, std::int32_t height) const {
    if (!form)
        return false;
    const QString path = formPositionKey(m_rootKey, form);
    try {
        zv::TRegistry reg(zv::HKEY_CURRENT_USER);
        if (!reg.OpenKey(path, true))
            return false;
        if (!reg.ValueExists(ValueWidth) || !reg.ValueExists(ValueHeight))
            return true;
        return reg.ReadInteger(ValueWidth) != width || reg.ReadInteger(ValueHeight) != height;
    } catch (const std::exception&) {
        return false;
    }
}

// Hidden controls are not saved, so their last stored place stays.
void TZuvelRegistry::SaveLocation(QWidget* control) const {
    if (!control || !isVisibleControl(control))
        return;
    const QString path = formPositionKey(m_rootKey, control->window()) + u'\\' + formName(control);
    try {
        zv::TRegistry reg(zv::HKEY_CURRENT_USER);
        if (!reg.OpenKey(path, true))
            return;
        reg.WriteInteger(ValueTop, control->y());
        reg.WriteInteger(ValueLeft, control->x());
    } catch (const std::exception&) {
    }
}

// Moves the control to its stored place, or to the defaults for missing values. It returns the x
// just right of it plus a gap of 2: a control at left 10 and width 100 gives 112, the left for a
// following control. Without a move the result is defaultLeft.
std::int32_t TZuvelRegistry::SetLocation(QWidget* control, std::int32_t defaultTop,
                                         std::int32_t defaultLeft) const {
    if (!control || !isVisibleControl(control))
        return defaultLeft;
    const QString path = formPositionKey(m_rootKey, control->window()) + u'\\' + formName(control);
    try {
        zv::TRegistry reg(zv::HKEY_CURRENT_USER);
        if (!reg.OpenKey(path, true))
            return defaultLeft;
        const int top = reg.ValueExists(ValueTop) ? reg.ReadInteger(ValueTop) : defaultTop;
        const int left = reg.ValueExists(ValueLeft) ? reg.ReadInteger(ValueLeft) : defaultLeft;
        control->move(left, top);
        return control->x() + control->width() + 2;
    } catch (const std::exception&) {
        return defaultLeft;
    }
}

// Takes the form's name as text and deletes only subkeys whose trimmed, upper-cased name starts
// with "TBAR", so the form's own values stay.
void TZuvelRegistry::ClearLocation(const QString& formName) const {
    const QString path = zv::Format(QStringLiteral("%s\\FormPosition\\%s"), {m_rootKey, formName});
    try {
        zv::TRegistry reg(zv::HKEY_CURRENT_USER);
        if (!reg.OpenKey(path, false))
            return;
        for (const QString& name : reg.GetKeyNames()) {
            if (zv::UpperCase(zv::Trim(name)).startsWith(QStringLiteral("TBAR")))
                reg.DeleteKey(name);
        }
    } catch (const std::exception&) {
    }
}

// Without a common data folder the program folder is used. Unlike the shared folders below, this
// folder is not created here.
QString TZuvelRegistry::GetZuvelAppDataPath() const {
    const QString common = ZuvelWin32->GetAllUserAppDataPath();
    if (common.isEmpty())
        return withSlash(zv::ProgramDir());
    return zv::Format(QStringLiteral("%s/QZV/%s v%s/"),
                      {common,
                       ReadVersionInfo(QStringLiteral("ProductName"), QStringLiteral("Illegal Product")),
                       ReadVersionInfo(QStringLiteral("ProductVersion"), QStringLiteral("0.0"))});
}

namespace {

// The folder kept under valueName in the shared settings (the default made when none is kept),
// created when missing, with its slash.
QString sharedFolder(const TZuvelRegistry& reg, const QString& valueName,
                     const std::function<QString()>& makeDefault) {
    // With an empty key and subKey the value is read straight under the root in the local-machine
    // hive. makeDefault runs only when nothing is stored. mkpath creates missing parent folders as
    // well.
    QString path = reg.ReadShareRegistryString(QString(), QString(), valueName, QString());
    if (zv::Trim(path).isEmpty())
        path = makeDefault();
    if (!QFileInfo(path).isDir())
        QDir().mkpath(path);
    return withSlash(path);
}

QString keepSharedFolder(const TZuvelRegistry& reg, const QString& valueName, const QString& path) {
    reg.WriteShareRegistryString(QString(), QString(), valueName, path);
    return path;
}

} // namespace

// The default, "<program files>/<company>/<product> v<version>", is stored under AliasPath, so
// later calls read it back.
QString TZuvelRegistry::GetAliasPath() const {
    return sharedFolder(*this, QStringLiteral("AliasPath"), [this] {
        return keepSharedFolder(
            *this, QStringLiteral("AliasPath"),
            zv::Format(
                QStringLiteral("%s/%s/%s v%s"),
                {zv::ProgramFilesDir(),
                 ReadVersionInfo(QStringLiteral("CompanyName"), QStringLiteral("Undefined CompanyName")),
                 ReadVersionInfo(QStringLiteral("ProductName"), QStringLiteral("Illegal Product")),
                 ReadVersionInfo(QStringLiteral("ProductVersion"), QStringLiteral("0.0"))}));
    });
}

QString TZuvelRegistry::GetReportPath() const {
    return sharedFolder(*this, QStringLiteral("ReportPath"), [this] { return SetReportPath(); });
}

QString TZuvelRegistry::GetDocumentPath() const {
    return sharedFolder(*this, QStringLiteral("DocumentPath"), [this] { return SetDocumentPath(); });
}

// Overwrites the stored value without checking it, returns it without a trailing slash, and does
// not create the folder.
QString TZuvelRegistry::SetReportPath() const {
    return keepSharedFolder(*this, QStringLiteral("ReportPath"),
                            withSlash(zv::ProgramDir()) + QStringLiteral("Report"));
}

QString TZuvelRegistry::SetDocumentPath() const {
    return keepSharedFolder(*this, QStringLiteral("DocumentPath"),
                            withSlash(zv::ProgramDir()) + QStringLiteral("Document"));
}

// The stamp is kept under SYSTEMTABLE\<name>, in a value named by the file's path. The first call
// for a file, or a call after it changed, stores the new stamp and returns true; a repeat call
// returns false. A missing file gives false and leaves the registry as it was.
bool TZuvelRegistry::NeedAutoUpdate(const QString& name, const QString& filePath) const {
    const QFileInfo info(filePath);
    if (!info.exists())
        return false;
    const QString stamp =
        zv::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), zv::fromQDateTime(info.lastModified()));
    const QString subKey = zv::Format(QStringLiteral("SYSTEMTABLE\\%s"), {name});
    if (ReadRegistryString(QString(), subKey, filePath, QString()) == stamp)
        return false;
    WriteRegistryString(QString(), subKey, filePath, stamp);
    return true;
}

// Each line is converted before trimming, in place.
void TZuvelRegistry::UpperCaseAll(QStringList& list) const {
    for (QString& line : list)
        line = zv::Trim(zv::UpperCase(line));
}

void TZuvelRegistry::LowerCaseAll(QStringList& list) const {
    for (QString& line : list)
        line = zv::Trim(zv::LowerCase(line));
}

// Blocks with no time limit, and the child's output goes to this process's own channels. "-a \"b
// c\"" splits into -a and b c.
std::uint32_t TZuvelRegistry::RunAndWait(const QString& program, const QString& parameters) const {
    // The program stays one word (no shell); the parameters split as a command line does.
    QProcess process;
    process.setProgram(program);
    process.setArguments(QProcess::splitCommand(parameters));
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted(-1) || !process.waitForFinished(-1) ||
        process.exitStatus() != QProcess::NormalExit)
        return StillActive;
    return static_cast<std::uint32_t>(process.exitCode());
}

// The result of startDetached is ignored, so a failed start goes unnoticed.
void TZuvelRegistry::RunNoWait(const QString& program, const QString& parameters) const {
    QProcess::startDetached(program, QProcess::splitCommand(parameters));
}

// There is no COM class registry here, so no spreadsheet server is ever found.
bool TZuvelRegistry::IsExcelInstall() const {
    return false;
}

// Writes LANGDRIVER into three keys of the local-machine hive through writeString, so each failure
// is dropped.
void TZuvelRegistry::BdeSetup() const {
    const QString base = QStringLiteral("\\SOFTWARE\\Borland\\Database Engine\\Settings\\");
    const std::pair<QString, QString> drivers[] = {
        {QStringLiteral("DRIVERS\\PARADOX\\INIT"), QStringLiteral("thai")},
        {QStringLiteral("DRIVERS\\DBASE\\INIT"), QStringLiteral("DB874TH0")},
        {QStringLiteral("SYSTEM\\INIT"), QStringLiteral("thai")},
    };
    for (const auto& [key, driver] : drivers)
        writeString(zv::HKEY_LOCAL_MACHINE, base + key, QStringLiteral("LANGDRIVER"), driver);
}

bool TZuvelRegistry::Empty(const zv::TVariant& value) {
    return TZuvelString::Empty(value);
}

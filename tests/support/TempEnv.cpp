/*
 * Builds a throwaway folder tree and points the program's and XDG variables into it. setEnv
 * records each variable's value from before its first change, so the destructor can put it back or
 * unset it.
 */
#include "TempEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>

namespace zvtest {

TempEnv::TempEnv() {
    for (const char* sub : {"program", "common", "programfiles", "data", "config", "tmp"})
        QDir(m_dir.path()).mkpath(QString::fromLatin1(sub));
    setEnv("ZUVEL_PROGRAM_DIR", programDir());
    setEnv("ZUVEL_COMMON_APPDATA", commonAppData());
    setEnv("ZUVEL_PROGRAM_FILES", programFiles());
    setEnv("XDG_DATA_HOME", path(QStringLiteral("data")));
    setEnv("XDG_CONFIG_HOME", path(QStringLiteral("config")));
    setEnv("TMPDIR", path(QStringLiteral("tmp")));
}

TempEnv::~TempEnv() {
    for (auto& [name, value] : m_saved) {
        if (value)
            qputenv(name.c_str(), *value);
        else
            qunsetenv(name.c_str());
    }
}

QString TempEnv::path(const QString& rel) const {
    return m_dir.path() + u'/' + rel;
}

QString TempEnv::writeFile(const QString& rel, const QByteArray& content) const {
    const QString full = path(rel);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    // A file that cannot be fully written aborts the whole test process rather than returning a
    // path to a missing or short file.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
        std::abort();
    return full;
}

void TempEnv::setEnv(const char* name, const QString& value) {
    // Only the first save of a name counts, so setting a variable twice still restores the value
    // from before this TempEnv.
    if (!m_saved.count(name))
        m_saved[name] =
            qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt;
    qputenv(name, value.toUtf8());
}

} // namespace zvtest

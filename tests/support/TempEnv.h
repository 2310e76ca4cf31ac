#pragma once
// A private temporary folder with the program's folders and the XDG variables pointed inside it.
// Restores the environment when it goes.

#include <QString>
#include <QTemporaryDir>
#include <map>
#include <optional>

namespace zvtest {

class TempEnv {
public:
    TempEnv();
    ~TempEnv();
    TempEnv(const TempEnv&) = delete;
    TempEnv& operator=(const TempEnv&) = delete;

    QString root() const { return m_dir.path(); }
    QString path(const QString& rel) const; // root()/rel
    QString programDir() const { return path(QStringLiteral("program")); }
    QString commonAppData() const { return path(QStringLiteral("common")); }
    QString programFiles() const { return path(QStringLiteral("programfiles")); }
    // Writes a UTF-8 file under root(), creating its folders; returns the full path.
    QString writeFile(const QString& rel, const QByteArray& content) const;
    // Sets a variable for the life of this object.
    void setEnv(const char* name, const QString& value);

private:
    QTemporaryDir m_dir;
    std::map<std::string, std::optional<QByteArray>> m_saved;
};

} // namespace zvtest

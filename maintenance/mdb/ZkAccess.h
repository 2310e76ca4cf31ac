#pragma once
// Access database files: finding a connection's file, zipping it, and compacting, repairing and
// creating it through a database engine. No Access engine exists on Linux: an engine is made
// only by an installed engine factory (tests install one), so without it the operations take
// the path of an engine that cannot be created.

#include "platform/registry/Registry.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

// The engine operations the housekeeping uses; each throws zv::Exception on failure.
class TDbEngine {
public:
    virtual ~TDbEngine() = default;
    virtual void CompactDatabase(const QString& Source, const QString& Target) = 0;
    virtual void RepairDatabase(const QString& FileName) = 0;
    // Workspace 0's CreateDatabase.
    virtual void CreateDatabase(const QString& FileName, const QString& Locale, std::int32_t Options) = 0;
};

// Makes an engine of a class name ("DAO.DBEngine.36"...), or nullptr when there is none.
using TDbEngineFactory = std::function<std::unique_ptr<TDbEngine>(const QString& ClassName)>;
// Installs the factory (empty: none) and returns the one replaced.
TDbEngineFactory SetDbEngineFactory(TDbEngineFactory factory);

class TZuvelAccess {
public:
    QString ReadShareRegistryString(zv::HKEY Root, const QString& Key, const QString& SubKey,
                                    const QString& ValueName, const QString& Default);
    // DBQ of the alias's ODBC entry, machine-wide first, then the user's; empty when none.
    QString GetMDBName(const QString& Alias);
    // Zips the file into "<path without extension>/<yyyymmddhhmmss>.Zip" with the comment.
    bool Backup(const QString& DatabaseFile, QString& ZipName, const QString& Comment);
    // Throws EInOutError when the file cannot be read.
    std::int64_t GetFileSize(const QString& FileName);
    bool SetupDbEngine(const QString& ClassName, std::unique_ptr<TDbEngine>& Engine);
    bool OpenDbEngine(std::unique_ptr<TDbEngine>& Engine, QString& ClassName);
    // Compacts into a uniquely named file beside the database and puts it in the database's
    // place with one rename; the original stays until then.
    bool CompactAccess(const QString& DatabaseFile);
    bool RepairAccess(const QString& DatabaseFile);
    bool CreateAccess(const QString& DatabaseFile);

private:
    bool enoughSpace(const QString& file, const QString& message);
};

#pragma once
// Per-user and machine-wide settings in the registry, form and tool-bar positions, the product's
// data folder and a few process operations. Reached through MyZuvelRegistry.

#include "platform/core/Variant.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class QWidget;

class TZuvelRegistry {
public:
    // Builds the root key "Software\<company>\<product> v<version>" from the version block.
    TZuvelRegistry();
    ~TZuvelRegistry();
    TZuvelRegistry(const TZuvelRegistry&) = delete;
    TZuvelRegistry& operator=(const TZuvelRegistry&) = delete;

    // The root key path below the hive, fixed at creation.
    const QString& RootKey() const { return m_rootKey; }

    // The named value of the running program's version block; def when it is blank.
    QString ReadVersionInfo(const QString& name, const QString& def) const;

    // Strings below HKEY_CURRENT_USER. An empty key means the root; a non-empty sub-key is
    // appended. Reads give def when the value is missing or blank; errors are swallowed.
    QString ReadRegistryString(const QString& key, const QString& subKey, const QString& valueName,
                               const QString& def) const;
    void WriteRegistryString(const QString& key, const QString& subKey, const QString& valueName,
                             const QString& value) const;
    // The same below HKEY_LOCAL_MACHINE.
    QString ReadShareRegistryString(const QString& key, const QString& subKey, const QString& valueName,
                                    const QString& def) const;
    void WriteShareRegistryString(const QString& key, const QString& subKey, const QString& valueName,
                                  const QString& value) const;

    // Search-text lists under key\(subKey or "Findkey")\listName, values "Value_0".."Value_9".
    // Reading appends texts the list does not hold yet (without case); writing keeps ten.
    void ReadRegistryStringList(const QString& key, const QString& subKey, const QString& listName,
                                QStringList& list) const;
    void WriteRegistryStringList(const QString& key, const QString& subKey, const QString& listName,
                                 const QStringList& list) const;
    // name=value lists under key\subKey\listName; reading clears the list first.
    void ReadRegistryStringListWKey(const QString& key, const QString& subKey, const QString& listName,
                                    QStringList& list) const;
    void WriteRegistryStringListWKey(const QString& key, const QString& subKey, const QString& listName,
                                     const QStringList& list) const;

    // Form bounds and window state (0 normal, 1 minimised, 2 maximised) under
    // <root>\FormPosition\<form's objectName>.
    void SaveFormPosition(QWidget* form) const;
    void SetFormPosition(QWidget* form) const;
    // True when the stored width and height are missing or differ from the given ones.
    bool IsChangeWindowsState(QWidget* form, std::int32_t width, std::int32_t height) const;

    // Tool-bar positions under <root>\FormPosition\<owner form>\<control>; visible controls only.
    void SaveLocation(QWidget* control) const;
    // Restores Top and Left; returns Left + Width + 2 (the default left when the control is
    // hidden or the registry fails).
    std::int32_t SetLocation(QWidget* control, std::int32_t defaultTop, std::int32_t defaultLeft) const;
    // Deletes the stored positions of the form's sub-keys whose names begin with "TBAR".
    void ClearLocation(const QString& formName) const;

    // <common application data>/QZV/<product> v<version>/ (not created here).
    QString GetZuvelAppDataPath() const;
    // Machine-wide folders, created when missing, with a trailing "/".
    QString GetAliasPath() const;
    QString GetReportPath() const;
    QString GetDocumentPath() const;
    QString SetReportPath() const;
    QString SetDocumentPath() const;

    // True (and the new stamp stored) when the file's time stamp differs from the stored one.
    bool NeedAutoUpdate(const QString& name, const QString& filePath) const;

    // Each line upper- or lower-cased and trimmed, in place.
    void UpperCaseAll(QStringList& list) const;
    void LowerCaseAll(QStringList& list) const;

    // Starts "program parameters"; waits and returns the exit code, 259 when it fails.
    std::uint32_t RunAndWait(const QString& program, const QString& parameters) const;
    void RunNoWait(const QString& program, const QString& parameters) const;

    // No spreadsheet automation server exists here: always false.
    bool IsExcelInstall() const;
    // Sets the database-engine language drivers to Thai (machine-wide values).
    void BdeSetup() const;

    // Null, unassigned, or a text that is empty after trimming.
    static bool Empty(const zv::TVariant& value);

private:
    QString m_rootKey;
};

// The process-wide instance, created when the library loads.
extern TZuvelRegistry* MyZuvelRegistry;

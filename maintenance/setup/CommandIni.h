#pragma once
// The command ini of a product: its tables, the tables that identify it, the tables a backup may
// leave out, the key column of each table and the numbered steps of each setup command.

#include "platform/ini/IniDocument.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// One "STEPnnn" entry: comma-separated fields.
struct TSetupStep {
    QString ThaiLabel; // field 1
    QString EngLabel;  // field 2
    QString FileName;  // field 3, relative to the command ini's folder
    QString Field4;    // .SQL: translation ini; .CDS: target table
    QString Field5;    // .SQL: repeat ini; .CDS: key column
};

class TCommandIni {
public:
    // Reads the file (a missing file reads as empty).
    explicit TCommandIni(const QString& fileName);
    // Parses text as the file's content (folder: the folder steps are taken from).
    static TCommandIni FromText(const QString& text, const QString& folder = {});

    const QString& FileName() const { return m_fileName; }
    // The command ini's folder with a trailing "/".
    const QString& Folder() const { return m_folder; }

    // Values of a list section, trimmed and upper-cased, in file order; empty values left out.
    QStringList TableList(const QString& section) const;
    QStringList UserTables(const QString& prefix) const;    // "<prefix>.UserTable"
    QStringList PreventTables(const QString& prefix) const; // "<prefix>.PreventTable"
    QStringList SkipNoBlob(const QString& prefix) const;    // "<prefix>.SKIPNOBLOB"
    // Entry of section KeyName named by the table; empty: no key column.
    QString KeyName(const QString& table) const;
    // "MaxStep" of "<prefix>.<command>" (0 when missing or not a number; never below 0).
    int MaxStep(const QString& prefix, const QString& command) const;
    // "STEP%3.3d" of the command; a missing entry gives an empty step.
    TSetupStep Step(const QString& prefix, const QString& command, int n) const;

    // A name relative to the folder that stays inside it: not empty, not absolute, no ".."
    // part. Names failing this are not looked for.
    static bool IsSafeRelativeName(const QString& name);
    // The step file: "<folder><trade name>/<name>" when that file exists, else "<folder><name>";
    // empty when the name is not safe.
    QString StepFile(const QString& tradeName, const QString& name) const;
    // "<folder><name>", empty for an empty or unsafe name.
    QString RelativeFile(const QString& name) const;

private:
    TCommandIni() = default;
    QString value(const QString& section, const QString& key) const;

    QString m_fileName;
    QString m_folder;
    std::shared_ptr<zv::IniDocument> m_doc;
};

/*
 * Reads a product's command ini through a shared IniDocument, loaded from a file or parsed from
 * text, and answers lookups by section and key. List sections come back trimmed and upper-cased.
 * MaxStep and Step read a command's step count and its numbered comma-separated entries. Step file
 * names are resolved against the ini's folder only after IsSafeRelativeName accepts them, and
 * StepFile prefers a copy in a trade-name subfolder when one exists.
 */
#include "maintenance/setup/CommandIni.h"

#include "platform/core/SysUtils.h"
#include "share/UZuvelMsc.h"
#include "share/ZStrList.h"

#include <QFileInfo>

using namespace zv;

TCommandIni::TCommandIni(const QString& fileName)
    : m_fileName(fileName), m_doc(std::make_shared<IniDocument>(IniDocument::Load(fileName))) {
    // The folder keeps its trailing slash so that names can be appended directly; a bare name such
    // as "cmd.ini" gives an empty folder, so its files resolve against the working folder.
    const qsizetype slash = fileName.lastIndexOf(u'/');
    m_folder = slash >= 0 ? fileName.left(slash + 1) : QString();
}

TCommandIni TCommandIni::FromText(const QString& text, const QString& folder) {
    TCommandIni ini;
    ini.m_folder = folder;
    ini.m_doc = std::make_shared<IniDocument>(IniDocument::FromText(text));
    return ini;
}

QString TCommandIni::value(const QString& section, const QString& key) const {
    QString v;
    // A missing section or key gives an empty string, which callers treat the same as an empty
    // value.
    return m_doc->Find(section, key, v) ? v : QString();
}

QStringList TCommandIni::TableList(const QString& section) const {
    QStringList list = m_doc->NameValues(section);
    TZuvelStrList::RemoveNameKey(list);
    QStringList result;
    for (const QString& t : list) {
        const QString name = Trim(t).toUpper();
        if (!name.isEmpty())
            result.append(name);
    }
    return result;
}

QStringList TCommandIni::UserTables(const QString& prefix) const {
    return TableList(prefix + QStringLiteral(".UserTable"));
}

QStringList TCommandIni::PreventTables(const QString& prefix) const {
    return TableList(prefix + QStringLiteral(".PreventTable"));
}

QStringList TCommandIni::SkipNoBlob(const QString& prefix) const {
    return TableList(prefix + QStringLiteral(".SKIPNOBLOB"));
}

QString TCommandIni::KeyName(const QString& table) const {
    return Trim(value(QStringLiteral("KeyName"), table));
}

int TCommandIni::MaxStep(const QString& prefix, const QString& command) const {
    bool ok = false;
    // Empty or non-numeric text fails toInt, and "0" or "-3" are also clamped to 0, so a caller
    // looping over steps runs none.
    const int n = Trim(value(prefix + u'.' + command, QStringLiteral("MaxStep"))).toInt(&ok);
    return ok && n > 0 ? n : 0;
}

TSetupStep TCommandIni::Step(const QString& prefix, const QString& command, int n) const {
    // With n = 7 the key is "STEP007"; n = 12 gives "STEP012".
    const QString text = value(prefix + u'.' + command, Format(QStringLiteral("STEP%3.3d"), {n}));
    TSetupStep step;
    step.ThaiLabel = Trim(GetParameters(text, 1));
    step.EngLabel = Trim(GetParameters(text, 2));
    step.FileName = Trim(GetParameters(text, 3));
    step.Field4 = Trim(GetParameters(text, 4));
    step.Field5 = Trim(GetParameters(text, 5));
    return step;
}

bool TCommandIni::IsSafeRelativeName(const QString& name) {
    // The ':' test rejects drive letters such as "C:x", and an embedded NUL is rejected as well.
    if (name.isEmpty() || name.startsWith(u'/') || name.startsWith(u'\\') || name.contains(u':') ||
        name.contains(QChar(0)))
        return false;
    // Backslashes count as separators here, so "a\..\b" is refused just like "a/../b".
    const QStringList parts = QString(name).replace(u'\\', u'/').split(u'/');
    for (const QString& p : parts)
        if (p == QStringLiteral(".."))
            return false;
    return true;
}

QString TCommandIni::RelativeFile(const QString& name) const {
    if (!IsSafeRelativeName(name))
        return {};
    return m_folder + QString(name).replace(u'\\', u'/');
}

QString TCommandIni::StepFile(const QString& tradeName, const QString& name) const {
    const QString plain = RelativeFile(name);
    if (plain.isEmpty())
        return {};
    // The trade name must itself pass the same check before it becomes a subfolder. Otherwise, or
    // when no file exists there, the plain path is returned even if that file is missing too.
    if (IsSafeRelativeName(tradeName)) {
        const QString sub = m_folder + tradeName + u'/' + QString(name).replace(u'\\', u'/');
        if (QFileInfo(sub).isFile())
            return sub;
    }
    return plain;
}

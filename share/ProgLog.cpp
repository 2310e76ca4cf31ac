/*
 * Appends time-stamped lines to a trace log whose path logFileName resolves once, at construction.
 * The free functions build a temporary logger per call. Each line therefore opens, appends to and
 * closes the file, and no handle is held between calls. ShowTraceLog resolves the same path and
 * hands it to the desktop.
 */
#include "share/ProgLog.h"

#include "platform/core/Clock.h"
#include "platform/core/SysUtils.h"
#include "share/VerInfo.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <exception>

namespace {

QString programFileName() {
    const QString path = QCoreApplication::instance()
                             ? QCoreApplication::applicationFilePath()
                             : QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return QFileInfo(path).fileName();
}

// The name with its extension replaced (or, without one, extended) by ext.
QString changeFileExt(const QString& name, const QString& ext) {
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot at position 0 is not an extension: ".cfg" with ".log" gives ".cfg.log", while "a.b.c"
    // gives "a.b.log".
    return (dot > 0 ? name.left(dot) : name) + ext;
}

QString logFileName(const QString& fileName) {
    // The data folder path is prefixed as it is; no separator is added here.
    if (fileName.isEmpty())
        return MyZuvelRegistry->GetZuvelAppDataPath() +
               changeFileExt(programFileName(), QStringLiteral(".log"));
    if (fileName.contains(u'/'))
        return fileName;
    return zv::Format(QStringLiteral("%s%s"), {MyZuvelRegistry->GetZuvelAppDataPath(), fileName});
}

} // namespace

TZuvelProgLog::TZuvelProgLog(const QString& fileName) : m_fileName(logFileName(fileName)) {}

void TZuvelProgLog::WriteLogFile(const QString& text) {
    try {
        const QString line =
            zv::Format(QStringLiteral("%s %s"),
                       {zv::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), zv::Now()), text});
        QFile file(m_fileName);
        // The folder is created only when the file is missing; if opening then fails, the line is
        // dropped.
        if (!file.exists())
            QDir().mkpath(QFileInfo(m_fileName).absolutePath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        // Written as UTF-8 with CR LF line ends on every platform.
        file.write((line + QStringLiteral("\r\n")).toUtf8());
        file.close();
    } catch (const std::exception&) {
        // A trace line is never worth an error of its own.
    }
}

void TZuvelProgLog::Clear() {
    QFile::remove(m_fileName);
}

void TraceLog(const QString& text, const QString& fileName) {
    TZuvelProgLog(fileName).WriteLogFile(text);
}

void DeleteTraceLog(const QString& fileName) {
    TZuvelProgLog(fileName).Clear();
}

void ShowTraceLog(const QString& fileName) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(logFileName(fileName)));
}

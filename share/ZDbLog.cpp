#include "share/ZDbLog.h"

#include "platform/core/Clock.h"
#include "platform/core/Folders.h"
#include "platform/core/SysUtils.h"
#include "platform/dialogs/Dialogs.h"
#include "share/VerInfo.h"
#include "share/ZShData.h"
#include "share/ZString.h"
#include "share/ZuvelSys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace zv;

namespace {

TZuvelDbLog theLog;

const QString kNoMonth = QStringLiteral("000000");

// Line breaks, paired or alone, as blanks: the length stays and the entry stays on one line.
QString oneLine(const QString& text) {
    QString s = TZuvelString::ChangeCRLFToSpace(text);
    for (QChar& c : s)
        if (c == u'\r' || c == u'\n')
            c = u' ';
    return s;
}

QString timeStamp() {
    return FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), Now());
}

QString monthOf(TDateTime at) {
    return FormatDateTime(QStringLiteral("yyyymm"), at);
}

QString markerKey(const QString& alias) {
    return QStringLiteral("LogFile\\") + alias;
}

// Moves last month's file aside at the first write of a month. A file last written in the
// current month stays where it is (another user or program already began this month's log).
// The archive is named after the month the file was last written in, not after this user's
// marker: other users may have written to it since.
void rollOver(const QString& folder, const QString& alias, const QString& file) {
    const QString current = monthOf(Now());
    const QString stored = MyZuvelRegistry
                               ? MyZuvelRegistry->ReadRegistryString(QString(), markerKey(alias),
                                                                     QStringLiteral("CurrentLog"), kNoMonth)
                               : kNoMonth;
    if (current == stored)
        return;
    const QFileInfo info(file);
    if (info.exists()) {
        const QString fileMonth = monthOf(fromQDateTime(info.lastModified()));
        if (fileMonth != current) {
            QFile::rename(file, TZuvelDbLog::ArchiveFileName(folder, fileMonth)); // a failure is not reported
        }
    }
    if (MyZuvelRegistry)
        MyZuvelRegistry->WriteRegistryString(QString(), markerKey(alias), QStringLiteral("CurrentLog"),
                                             current);
}

// Appends the lines (CR LF each, UTF-8); a failure is shown and the lines are lost.
void appendLines(const QString& file, const QStringList& lines) {
    QString error;
    const QFileInfo info(file);
    if (!QDir().mkpath(info.absolutePath())) {
        error = QStringLiteral("Cannot create the folder %1").arg(info.absolutePath());
    } else {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
            error = f.errorString();
        } else {
            QByteArray bytes;
            for (const QString& line : lines)
                bytes += line.toUtf8() + "\r\n";
            if (f.write(bytes) != bytes.size() || !f.flush())
                error = f.errorString();
            f.close();
            if (error.isEmpty() && f.error() != QFileDevice::NoError)
                error = f.errorString();
        }
    }
    if (!error.isEmpty())
        MessageDlg(QStringLiteral("ไม่สามารถสร้างแฟ้มสำหรับบันทึกเหตุการณ์") + QStringLiteral("\r\n") + file +
                       QStringLiteral("\r\n") + error,
                   mtError, mbOK);
}

QString logLine(const QString& f1, const QString& f2, const QString& f3, const QString& msg) {
    return Format(QStringLiteral("%s %s %s %s %s %s %s"), {timeStamp(), f1, f2, TZuvelWin32::MyComputerName(),
                                                           TZuvelWin32::MyLoginName(), f3, oneLine(msg)});
}

void writeLog(const QString& f1, const QString& f2, const QString& f3, const QStringList& messages) {
    const QString folder = ZuvelLogDatabaseName;
    const QString file = folder + ZuvelLogTableName;
    if (Trim(file).isEmpty())
        return;
    rollOver(folder, ZuvelAliasName, file);
    QStringList lines;
    for (const QString& msg : messages)
        lines.append(logLine(f1, f2, f3, msg));
    appendLines(file, lines);
}

} // namespace

TZuvelDbLog* ZuvelDbLog = &theLog;

void TZuvelDbLog::WriteLogFile(QObject*, const QString& Field1, const QString& Field2, const QString& Field3,
                               const QString& Msg) {
    writeLog(Field1, Field2, Field3, QStringList{Msg});
}

void TZuvelDbLog::WriteLogFile(QObject*, const QString& Field1, const QString& Field2, const QString& Field3,
                               const QStringList& Msg) {
    if (!Msg.isEmpty())
        writeLog(Field1, Field2, Field3, Msg);
}

void TZuvelDbLog::WriteTraceFile(const QString& FileName, const QString& Field, const QString& Msg) {
    // ExePath once the start-up set it; the program folder it names otherwise.
    const QString file = (ExePath.isEmpty() ? ProgramDir() + u'/' : ExePath) + FileName;
    appendLines(
        file, {Format(QStringLiteral("%s %s %s %s %s"), {timeStamp(), TZuvelWin32::MyComputerName(),
                                                         TZuvelWin32::MyLoginName(), Field, oneLine(Msg)})});
}

QString TZuvelDbLog::ArchiveFileName(const QString& folder, const QString& month) {
    for (int serial = 0;; ++serial) {
        const QString name = Format(QStringLiteral("%s%s%2.2d.log"), {folder, month, serial});
        if (!QFileInfo::exists(name))
            return name;
    }
}

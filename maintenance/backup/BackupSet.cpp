/*
 * Names and checks the files of a backup set before anything is restored. IndexBackupFiles sorts a
 * folder's file names by pattern into markers and per-table counters. CheckBackupSet lists the
 * folder, indexes it, reads the counts from the information file, and walks each listed table's
 * counters in ascending order. The rows each table must have come back in TBackupSetCheck for the
 * reader of the files to compare, with BackupRowsDiffer giving the text when they differ.
 */
#include "maintenance/backup/BackupSet.h"

#include "platform/core/SysUtils.h"
#include "platform/ini/IniDocument.h"

#include <QDir>
#include <QRegularExpression>

using namespace zv;

QString BackupDiskMarker(int diskNo) {
    // Three-digit zero padding: disk 7 gives "Backup.007".
    return Format(QStringLiteral("Backup.%3.3d"), {diskNo});
}

QString BackupTableFile(const QString& folder, const QString& table, int counter) {
    // Counter 12 gives "<folder>CUSTOMER-0012.cds"; past 9999 the counter simply has more digits,
    // which the index pattern accepts up to nine.
    return Format(QStringLiteral("%s%s-%4.4d.cds"), {folder, table.toUpper(), counter});
}

QString FindFileNoCase(const QString& folder, const QString& name) {
    const QString exact = folder + name;
    // The exact name is tried first so the folder is only listed when the case differs; in the
    // scan the first case-insensitive match in listing order wins.
    if (QFileInfo(exact).isFile())
        return exact;
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return folder + e;
    return {};
}

TBackupInformation ReadBackupInformation(const IniDocument& ini) {
    TBackupInformation info;
    auto read = [&](const char* key) {
        QString v;
        ini.Find(kBackupInfoSection, QString::fromLatin1(key), v);
        return v;
    };
    info.DataBaseName = read("DataBaseName");
    info.ProgramVersion = read("ProgramVersion");
    info.ThaiCompanyName = read("ThaiCompanyName");
    info.EnglishCompanyName = read("EnglishCompanyName");
    info.UserName = read("UserName");
    info.BackupDate = read("BackupDate");
    info.BackupTime = read("BackupTime");
    info.DataID = read("DataID");
    info.DataStamp = read("DataStamp");
    const QString suffix = QStringLiteral("RecordCount");
    for (const QString& key : ini.Keys(kBackupInfoSection)) {
        // A key that is just "RecordCount" is skipped, since it would give an empty table name.
        if (key.size() <= suffix.size() || !key.endsWith(suffix, Qt::CaseInsensitive))
            continue;
        const QString table = key.left(key.size() - suffix.size()).toUpper();
        QString v;
        ini.Find(kBackupInfoSection, key, v);
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        // Names are upper-cased, so "CustomerRecordCount" and "CUSTOMERRECORDCOUNT" are the same
        // table; only the first valid entry is kept. A value such as "-3" or "abc" puts the table
        // in BadCounts instead.
        if (ok && n >= 0 && !info.RecordCounts.count(table))
            info.RecordCounts[table] = n;
        else if (!info.RecordCounts.count(table))
            info.BadCounts.append(table);
    }
    return info;
}

TBackupInformation ReadBackupInformationFile(const QString& fileName) {
    return ReadBackupInformation(IniDocument::Load(fileName));
}

TBackupSetIndex IndexBackupFiles(const QStringList& names) {
    // Static so the patterns are compiled once across calls.
    static const QRegularExpression disk(QStringLiteral("^backup\\.(\\d{3})$"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression table(QStringLiteral("^(.+)-(\\d{4,9})\\.cds$"),
                                          QRegularExpression::CaseInsensitiveOption);
    TBackupSetIndex index;
    for (const QString& name : names) {
        if (name.compare(kBackupInfoFile, Qt::CaseInsensitive) == 0) {
            index.HasInfo = true;
        } else if (name.compare(kBackupEndFile, Qt::CaseInsensitive) == 0) {
            index.HasEnd = true;
        } else if (name.compare(kBackupErrFile, Qt::CaseInsensitive) == 0) {
            index.HasErr = true;
        } else if (const auto m = disk.match(name); m.hasMatch()) {
            const int n = m.captured(1).toInt();
            if (!index.Disks.contains(n))
                index.Disks.append(n);
        } else if (const auto t = table.match(name); t.hasMatch()) {
            const int counter = t.captured(2).toInt();
            // A "-0000.cds" file is ignored; emplace keeps the first name when two names give the
            // same counter, such as "A-0001.cds" and "a-00001.cds".
            if (counter >= 1)
                index.TableFiles[t.captured(1).toUpper()].emplace(counter, name);
        }
    }
    // Markers arrive in listing order; sorting gives the ascending order TBackupSetIndex promises.
    std::sort(index.Disks.begin(), index.Disks.end());
    return index;
}

TBackupSetCheck CheckBackupSet(const QString& folder, const QStringList& tables) {
    TBackupSetCheck check;
    const TBackupSetIndex index = IndexBackupFiles(QDir(folder).entryList(QDir::Files | QDir::Hidden));
    auto fail = [&](const QString& problem) {
        check.Ok = false;
        check.Problem = problem;
        return check;
    };
    // The set-level faults are reported in this order, so a set lacking both the information file
    // and Backup.End is reported as lacking the information file.
    if (!index.HasInfo)
        return fail(Format(QStringLiteral("ไม่พบแฟ้ม %s"), {kBackupInfoFile}));
    if (index.HasErr)
        return fail(QStringLiteral("ข้อมูลสำเนาชุดนี้สำเนาไม่สำเร็จ (พบแฟ้ม Backup.Err)"));
    if (!index.HasEnd)
        return fail(QStringLiteral("ข้อมูลสำเนาไม่ครบชุด (ไม่พบแฟ้ม Backup.End)"));
    const TBackupInformation info = ReadBackupInformationFile(FindFileNoCase(folder, kBackupInfoFile));
    for (const QString& listed : tables) {
        const QString t = listed.toUpper();
        if (info.BadCounts.contains(t))
            return fail(
                Format(QStringLiteral("จำนวนรายการของตาราง %s ในแฟ้ม %s ไม่ถูกต้อง"), {t, kBackupInfoFile}));
        const auto files = index.TableFiles.find(t);
        const auto expected = info.RecordCounts.find(t);
        // A table with no files passes only when its count is absent or 0, and is then recorded
        // with 0 rows; a count of 5 fails naming "<TABLE>-0001.cds".
        if (files == index.TableFiles.end()) {
            if (expected != info.RecordCounts.end() && expected->second != 0)
                return fail(
                    Format(QStringLiteral("ไม่พบแฟ้ม %s"), {QFileInfo(BackupTableFile({}, t, 1)).fileName()}));
            check.TableRows[t] = 0;
            continue;
        }
        if (expected == info.RecordCounts.end())
            return fail(Format(QStringLiteral("ไม่พบจำนวนรายการของตาราง %s ในแฟ้ม %s"), {t, kBackupInfoFile}));
        // The inner map iterates by ascending counter, so counters 1, 2, 4 fail at 4, naming the
        // missing "<TABLE>-0003.cds".
        int next = 1;
        for (const auto& [counter, name] : files->second) {
            if (counter != next)
                return fail(Format(QStringLiteral("ไม่พบแฟ้ม %s"),
                                   {QFileInfo(BackupTableFile({}, t, next)).fileName()}));
            ++next;
        }
        check.TableRows[t] = expected->second;
    }
    check.Ok = true;
    return check;
}

QString BackupFileUnreadable(const QString& fileName, const QString& error) {
    return Format(QStringLiteral("อ่านแฟ้ม %s ไม่ได้"), {fileName}) + QStringLiteral("\r\n") + error;
}

QString BackupRowsDiffer(const QString& table, std::int64_t rows, std::int64_t expected) {
    return Format(QStringLiteral("แฟ้มของตาราง %s มี %d รายการ ไม่ตรงกับที่สำเนาไว้ %d รายการ"),
                  {table, rows, expected});
}

/*
 * Zips an alias's database file with a comment naming the company and the product version, either
 * after asking the operator (ExecBackupMDB) or at once (BackupMDBByMDBName); both turn any
 * std::exception into false.
 */
#include "maintenance/mdb/ZipMdb.h"

#include "maintenance/ZShCmpny.h"
#include "maintenance/mdb/ZkAccess.h"
#include "platform/core/SysUtils.h"
#include "platform/dialogs/Dialogs.h"
#include "share/VerInfo.h"
#include "share/ZShConst.h"
#include "share/dbxConf.h"

using namespace zv;

namespace {

// The comment is rstrBackupComment filled with the company name and the ProductVersion from the
// version info, which defaults to empty.
QString backupComment(const QString& company) {
    return Format(rstrBackupComment,
                  {company, MyZuvelRegistry->ReadVersionInfo(QStringLiteral("ProductVersion"), {})});
}

} // namespace

bool ExecBackupMDB(const QString& AliasName) {
    try {
        TZuvelAccess access;
        QString file = GetdbxFileName(AliasName);
        // The dbx configuration's file name comes first; the alias's ODBC DBQ is looked up only
        // when that name is blank, and a name of spaces counts as blank.
        if (Trim(file).isEmpty())
            file = access.GetMDBName(AliasName);
        if (Trim(file).isEmpty())
            return false;
        if (MessageDlg(QStringLiteral("ขั้นตอนที่ท่านกำลังจะกระทำ\r\nกระทบต่อข้อมูลของท่านมาก\r\n"
                                      "ต้องการให้โปรแกรมช่วยสำเนาข้อมูลก่อน ?"),
                       mtWarning, mbYesNo) != mrYes)
            return false;
        QString zipName;
        if (!access.Backup(file, zipName, backupComment(ThaiCompanyName)))
            return false;
        MessageDlg(QStringLiteral("โปรแกรมได้ช่วยท่านสำเนาข้อมูลเรียบร้อย\r\n") +
                       Format(QStringLiteral("แฟ้มข้อมูลสำเนา  : %s"), {zipName}),
                   mtInformation, mbOK);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool BackupMDBByMDBName(const QString& CompanyName, const QString& DatabaseFile, QString& ZipName) {
    try {
        TZuvelAccess access;
        return access.Backup(DatabaseFile, ZipName, backupComment(CompanyName));
    } catch (const std::exception&) {
        return false;
    }
}

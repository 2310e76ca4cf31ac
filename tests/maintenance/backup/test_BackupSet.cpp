// Names and information of a backup set, and the check a restore makes before it changes anything.

#include "TempEnv.h"
#include "maintenance/backup/BackupSet.h"
#include "platform/ini/IniDocument.h"

#include <gtest/gtest.h>

namespace {

TEST(BackupSet, FileNames) {
    // Disk markers pad their number to three digits.
    EXPECT_EQ(BackupDiskMarker(1), QStringLiteral("Backup.001"));
    EXPECT_EQ(BackupDiskMarker(12), QStringLiteral("Backup.012"));
    // Table files uppercase the table name, then add a hyphen, a counter padded to four digits and
    // ".cds". A wider counter such as 12345 is kept whole. The folder is joined as given, so it
    // must end in a slash.
    EXPECT_EQ(BackupTableFile(QStringLiteral("/b/"), QStringLiteral("addrBook"), 1),
              QStringLiteral("/b/ADDRBOOK-0001.cds"));
    EXPECT_EQ(BackupTableFile(QStringLiteral("/b/"), QStringLiteral("X"), 12345),
              QStringLiteral("/b/X-12345.cds"));
}

TEST(BackupSet, IndexClassifiesNamesWithoutCase) {
    const TBackupSetIndex index = IndexBackupFiles(
        {QStringLiteral("backup.002"), QStringLiteral("Backup.001"), QStringLiteral("ZUVELWIN.INI"),
         QStringLiteral("backup.end"), QStringLiteral("ADDR-BOOK-0002.CDS"),
         QStringLiteral("ADDR-BOOK-0001.cds"), QStringLiteral("T-0000.cds"), QStringLiteral("Backup.1"),
         QStringLiteral("notes.txt")});
    // The disk numbers come out ascending, although the names arrive unsorted and in mixed case.
    EXPECT_EQ(index.Disks, (QList<int>{1, 2}));
    EXPECT_TRUE(index.HasInfo);
    EXPECT_TRUE(index.HasEnd);
    EXPECT_FALSE(index.HasErr);
    // Counter 0000 is not taken as a table file, and notes.txt is ignored.
    ASSERT_EQ(index.TableFiles.size(), 1u) << "counter 0 is no table file";
    // A table name may contain a hyphen: ADDR-BOOK is taken whole.
    const auto& files = index.TableFiles.at(QStringLiteral("ADDR-BOOK"));
    EXPECT_EQ(files.size(), 2u);
    // The map is keyed by counter and keeps each name's own case.
    EXPECT_EQ(files.at(2), QStringLiteral("ADDR-BOOK-0002.CDS"));
}

TEST(BackupSet, InformationAndRecordCounts) {
    const zv::IniDocument ini = zv::IniDocument::FromText(
        QStringLiteral("[BackupInformation]\nDataBaseName=HO\nBackupDate=15/03/2567\nDataID={X}\n"
                       "ADDRBOOKRecordCount=12\nskumasterrecordcount=0\nBADRecordCount=-1\nWORSERecordCount="
                       "x\nRecordCount=5\n"));
    const TBackupInformation info = ReadBackupInformation(ini);
    EXPECT_EQ(info.DataBaseName, QStringLiteral("HO"));
    EXPECT_EQ(info.BackupDate, QStringLiteral("15/03/2567"));
    EXPECT_EQ(info.DataStamp, QString());
    // Keys ending in RecordCount, in any case, are keyed by their uppercased prefix. -1 and x go
    // to BadCounts, the bare RecordCount key is counted nowhere, and DataID does not fill
    // DataStamp.
    EXPECT_EQ(info.RecordCounts.size(), 2u);
    EXPECT_EQ(info.RecordCounts.at(QStringLiteral("ADDRBOOK")), 12);
    EXPECT_EQ(info.RecordCounts.at(QStringLiteral("SKUMASTER")), 0);
    EXPECT_EQ(info.BadCounts, (QStringList{QStringLiteral("BAD"), QStringLiteral("WORSE")}));
}

} // namespace

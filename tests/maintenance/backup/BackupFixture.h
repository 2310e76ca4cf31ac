#pragma once
// A product of five tables (version, users, lines with 64-bit and null keys, blobs, a table
// without key) on SQLite or MariaDB, its command ini with install, uninstall and index commands,
// and a row-by-row fingerprint of its tables.

#include "DialogRecorder.h"
#include "TempEnv.h"
#include "TestBackends.h"

#include "platform/dataset/DataPacket.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace zvtest {

// Every row of each table as text, sorted, table by table ("TABLE|v1|v2..."). Blobs as hex,
// nulls as "<null>".
QStringList tableRows(zv::TSQLConnection& conn, const QStringList& tables);

// Files of a folder, sorted.
QStringList filesIn(const QString& folder);

// What a restore must leave as it found: each table's row count and a checksum of its rows, and
// the tables, columns, indexes and triggers of the database.
QStringList databaseState(zv::TSQLConnection& conn, const QStringList& tables);

// The closing line of a restore that changed nothing.
inline const QString kRestoreUnchanged =
    QStringLiteral("นำข้อมูลกลับมาใช้งานไม่สำเร็จ ข้อมูลเดิมในฐานข้อมูลยังอยู่ครบ ไม่มีการเปลี่ยนแปลง");

// Rewrites a packet file through the packet reader and writer, with its fields and rows changed.
void rewritePacket(
    const QString& fileName,
    const std::function<void(std::vector<zv::TPacketField>&, std::vector<zv::TPacketRow>&)>& change);

// The place of a field by name, in any case; a failure when there is none.
std::size_t fieldIndex(const std::vector<zv::TPacketField>& fields, const char* name);

class BackupTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override;
    void TearDown() override;

    static const QStringList& productTables();
    // Rewrites a file of the test's folder.
    void change(const QString& name, const std::function<QByteArray(const QByteArray&)>& edit);
    // Writes cmd/Product.ini and the scripts of both trade names; returns the ini's path.
    QString writeCommandIni(const QByteArray& extraSections = {});
    QString commandIni() const { return env.path(QStringLiteral("cmd/Product.ini")); }
    // Creates the product's tables through its INSTALL command.
    void install(zv::TSQLConnection& conn);
    // Fills the product's tables (lineRows sequential keys plus the special ones).
    void fill(zv::TSQLConnection& conn, int lineRows = 6000);
    // A fresh database of the parameter's kind.
    std::unique_ptr<TestDatabase> newDatabase(const QString& name);

    bool backup(zv::TSQLConnection& conn, const QString& folder, bool noDiskPrompt = true,
                bool skipMissing = false, bool skipNoBlob = false);
    bool restore(zv::TSQLConnection& conn, const QString& folder, int mode = 0);
    // A full set of the filled product in set/.
    QString makeSet();
    // The source as it stands backed up into set/.
    QString backUpToSet();
    static QString copySet(const QString& from, const QString& to);
    // A copy of the set in the folder of the test's, the second USERTAB line repeating the first's
    // key: a restore of it fails while it loads them.
    QString copySetRepeatingAKey(const QString& set, const QString& folder);

    // A MariaDB product of the given tables and keys: its tables made by tablesSql, dropped in
    // the reverse order, the first two kept from a restore as the product's own tables are.
    void writeMariaProduct(const QStringList& tables, const QStringList& keys, const char* tablesSql);
    // Every table of the database as SHOW CREATE TABLE shows it, and every trigger.
    std::string definitions();
    // The rows of the tables without the stamp of the backup's identity.
    QStringList rowsWithoutIdentity(const QStringList& tables, const QString& set);
    // Nothing of a restore is left beside the database: no copy, no replaced tables.
    void expectNoRestoreLeft();
    // That, and no table or trigger of a restore's own in the database.
    void expectNoRestoreOrItsTablesLeft();
    // After a refused restore: the last box says the database is unchanged, and the box before
    // it, whose text is answered, says why (empty when fewer than two boxes were shown).
    QString refusedRestoreText();

    TempEnv env;
    DialogRecorder boxes;
    std::unique_ptr<TestDatabase> src;
};

} // namespace zvtest

/*
 * Opens one demo station database for a test and turns each connection or statement error into a
 * gtest failure rather than an exception escaping the test. PosFixture installs the shipped SQL
 * dialect and reads it for the parameter's backend. It then fixes the display formats the readers
 * use. It hands out one StationDb per database name, built on the first call to db() and dropped
 * in TearDown, so every test of the suite gets its own connections on SQLite and on MariaDB.
 */
#include "PosTestDb.h"

#include "SourceFiles.h"
#include "platform/core/Exceptions.h"
#include "share/ZShData.h"

namespace postest {

StationDb::StationDb(zvtest::Dialect dialect, const QString& name) : m_demo(dialect) {
    QSqlDatabase qdb = m_demo.db(name);
    // A database that did not open leaves m_conn null, so connected() is false and db() reports
    // the name as a failure.
    if (!qdb.isOpen())
        return;
    m_conn = zvtest::makeConnection(dialect, name, qdb.databaseName());
    try {
        m_conn->Open();
    } catch (const zv::Exception& e) {
        ADD_FAILURE() << "cannot open " << name.toStdString() << ": " << e.what();
    }
}

StationDb::~StationDb() {
    if (m_conn)
        m_conn->Close();
}

void StationDb::exec(const QString& sql) {
    try {
        m_conn->ExecuteDirect(sql);
    } catch (const zv::Exception& e) {
        ADD_FAILURE() << sql.toStdString() << "\n" << e.what();
    }
}

void PosFixture::SetUp() {
    ASSERT_TRUE(zvtest::installShippedDialect(env)) << zvtest::shippedDialectFile().toStdString();
    ReadSQLIntf(trade());
    ASSERT_EQ(messages.count(), 0) << messages.texts().join(u'\n').toStdString();
    // The display formats of the shared digit settings (quantity 4, unit price 2, amount 2).
    dsplQtyFmtStr = QStringLiteral("%12.4n");
    dsplUPrcFmtStr = QStringLiteral("%12.2n");
    dsplBahtFmtStr = QStringLiteral("%12.2n");
}

void PosFixture::TearDown() {
    // Closes every connection through the StationDb destructors while the temporary environment
    // still exists; gtest runs TearDown before the fixture's members are destroyed.
    m_dbs.clear();
}

StationDb& PosFixture::db(const QString& name) {
    // operator[] inserts an empty slot for a new name, so the first call for a name builds the
    // database and later calls reuse it.
    auto& slot = m_dbs[name];
    if (!slot) {
        slot = std::make_unique<StationDb>(GetParam(), name);
        EXPECT_TRUE(slot->connected()) << name.toStdString();
    }
    return *slot;
}

QString PosFixture::trade() const {
    return zvtest::tradeName(GetParam());
}

QStringList fieldNames(const zv::TClientDataSet& ds) {
    QStringList names;
    for (int i = 0; i < ds.FieldCount(); ++i)
        names << ds.Field(i).FieldName();
    return names;
}

std::unique_ptr<zv::TClientDataSet> loadFile(const QString& fileName) {
    auto ds = std::make_unique<zv::TClientDataSet>();
    ds->LoadFromFile(fileName);
    return ds;
}

} // namespace postest

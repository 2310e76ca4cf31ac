/*
 * Builds the set-up the key tests share. createKeyTables takes only the key-related tables and
 * their indexes from the backend's demo schema and adds one ZUVELVERSION row carrying kDataId.
 * writeDConnect and fastServerLines write a DConnect.ini section with KeyGen settings. keyLog and
 * clearKeyLog read and delete the key interface log in the application data folder.
 */
#include "KeysFixture.h"

#include "DemoData.h"
#include "ScriptText.h"
#include "framework/keys/KeyServI.h"
#include "share/VerInfo.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace keystest {

void createKeyTables(zvtest::TestDatabase& db) {
    // Any backend other than MariaDb or Firebird reads the sqlite schema.
    const QString folder = db.backend() == zvtest::Backend::MariaDb    ? QStringLiteral("mariadb")
                           : db.backend() == zvtest::Backend::Firebird ? QStringLiteral("firebird")
                                                                       : QStringLiteral("sqlite");
    const QString schema = zvtest::readDemoFile(QStringLiteral("schema/%1/schema.sql").arg(folder));
    // The trailing \b stops a longer table name that merely starts with one of these from
    // matching. Indexes on the listed tables are kept too.
    static const QRegularExpression table(
        QStringLiteral("^(CREATE TABLE|CREATE INDEX \\w+ ON|CREATE UNIQUE INDEX \\w+ ON) "
                       "(ZUVELSYNC|ZUVELVERSION|ADDRBOOK|DOCTYPE|DOCRUN|DOCINFO|PAYMENTTYPE)\\b"));
    int created = 0;
    for (const QString& statement : zvtest::splitStatements(schema)) {
        if (!table.match(statement.trimmed()).hasMatch())
            continue;
        db.exec(statement);
        ++created;
    }
    // One CREATE TABLE per listed table gives seven, so fewer matches means the schema lacks a
    // table. The ASSERT returns from this function early.
    ASSERT_GE(created, 7);
    db.exec(QStringLiteral("INSERT INTO ZUVELVERSION (VER_KEY, VER_GUID, VER_DATA_ID, VER_DESC, VER_LASTUPD) "
                           "VALUES (1, '{6B1F2C3A-0D4E-4F51-9A62-7C83D94EA5B1}', '%1', 'ZUVEL 2.9', '')")
                .arg(kDataId));
}

void writeDConnect(zvtest::TempEnv& env, const QString& section, const QStringList& lines) {
    // The [dbConnect] section maps the section name to SQLITE, and then the section follows. Lines
    // end in CRLF.
    QByteArray text = "[dbConnect]\r\n" + section.toUtf8() + "=SQLITE\r\n[" + section.toUtf8() + "]\r\n";
    for (const QString& line : lines)
        text += line.toUtf8() + "\r\n";
    env.writeFile(QStringLiteral("common/QZV/Share/DConnect.ini"), text);
}

QStringList fastServerLines(int port) {
    return {QStringLiteral("KeyGenServer=127.0.0.1"), QStringLiteral("KeyGenPort=%1").arg(port),
            QStringLiteral("KeyGenRetry=1"),          QStringLiteral("KeyGenTickCount=1"),
            QStringLiteral("KeyGenConnectTimeout=1"), QStringLiteral("KeyGenReplyTimeout=1")};
}

QString keyLog() {
    QFile f(MyZuvelRegistry->GetZuvelAppDataPath() + QString::fromLatin1(kKeyInterfaceLog));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

void clearKeyLog() {
    QFile::remove(MyZuvelRegistry->GetZuvelAppDataPath() + QString::fromLatin1(kKeyInterfaceLog));
}

} // namespace keystest

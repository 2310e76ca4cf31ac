// Packets written from the row texts of a MariaDB result are byte for byte the packets the general
// conversion writes, over every column type and odd values, and restore to the same rows.

#include "TestBackends.h"
#include "maintenance/backup/TableIO.h"
#include "platform/core/Exceptions.h"
#include "platform/sql/SqlQuery.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace zvtest;
using namespace zv;

namespace {

// The columns cover signed, unsigned and ZEROFILL integers, YEAR, decimals of several scales,
// floats, character and binary texts, and date and time types. TS is nullable with a NULL default,
// so NULL rows stay NULL.
const char* const kColumns =
    "(K INT NOT NULL PRIMARY KEY, TI TINYINT, SI SMALLINT, MI MEDIUMINT, I INT, IU INT UNSIGNED, "
    "IZ INT(6) ZEROFILL, BI BIGINT, BU BIGINT UNSIGNED, B1 TINYINT(1), YR YEAR, "
    "D4 DECIMAL(19,4), D2 DECIMAL(10,2), D0 DECIMAL(12,0), D10 DECIMAL(30,10), FL FLOAT, DB DOUBLE, "
    "CH CHAR(10), VC VARCHAR(60), VB VARCHAR(20) BINARY, TX TEXT, BL BLOB, VBIN VARBINARY(20), "
    "DT DATE, DTT DATETIME, TM TIME, TS TIMESTAMP NULL DEFAULT NULL) "
    "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci";

// A text of the given UTF-8 bytes (hex) as a literal of the session's character set.
QString utf8(const char* hex) {
    // The hex is pasted into an X'' literal and converted to utf8mb4, so a row can hold bytes that
    // would be awkward to write as a C++ or SQL string literal.
    return QStringLiteral("CONVERT(X'%1' USING utf8mb4)").arg(QString::fromLatin1(hex));
}

// The rows: all nulls, zeros and empty texts, both ends of every range, texts that XML or the
// packet escapes change, texts the plain codings leave to the general conversion.
QStringList oddRows() {
    // All the full rows share this one column list. Row 1 gives only its key, so every other
    // column is NULL.
    const QString names = QStringLiteral("INSERT INTO ODDS (K, TI, SI, MI, I, IU, IZ, BI, BU, B1, YR, D4, "
                                         "D2, D0, D10, FL, DB, CH, VC, VB, TX, "
                                         "BL, VBIN, DT, DTT, TM, TS) VALUES ");
    // FL is 0, -0 or NULL in every row, because a non-zero FLOAT is refused by both readings (see
    // the test on that below). Nine rows in all, keyed 1 to 9.
    return {
        QStringLiteral("INSERT INTO ODDS (K) VALUES (1)"),
        names +
            QStringLiteral("(2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2000, 0, 0, 0, 0, 0, 0, '', '', '', '', '', '', "
                           "'2000-01-01', '2000-01-01 00:00:00', '00:00:00', '2000-01-01 00:00:00')"),
        names + QStringLiteral("(3, 127, 32767, 8388607, 2147483647, 4294967295, 999999, "
                               "9223372036854775807, 18446744073709551615, 1, 2155, "
                               "922337203685477.5807, 99999999.99, 999999999999, 1234567.5678901234, "
                               "0, 1.7976931348623157e308, 'ZZZZZZZZZZ', REPEAT('x', 60), 'bin', "
                               "REPEAT('long text ', 100), X'00FF10', X'DEADBEEF', '9999-12-31', "
                               "'9999-12-31 23:59:59', '23:59:59', '2038-01-19 03:14:07')"),
        names + QStringLiteral("(4, -128, -32768, -8388608, -2147483648, 0, 1, -9223372036854775808, 0, 0, "
                               "1901, -922337203685477.5807, -99999999.99, -999999999999, "
                               "-0.0000000001, -0, -2.2250738585072014e-308, 'A', '-', '', '', X'', "
                               "X'00', '1000-01-01', '1000-01-01 00:00:00', '00:00:00', "
                               "'1970-01-02 00:00:01')"),
        names + QStringLiteral("(5, 1, -1, 1, -1, 1, 42, -1, 1, 1, 1999, -0.0001, 0.01, -1, 0.0000000001, 0, "
                               "-0.1, 'ไทย', 'สินค้า ราคา ๑๒๓ บาท', 'ก', 'ข้อความไทย', 'ไทย', 'x', "
                               "'2024-02-29', '2024-02-29 12:34:56', '12:34:56', '2024-02-29 12:34:56')"),
        names + QStringLiteral("(6, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2001, 12.5, 12.5, 12, 12.5, 0, 12.5, "
                               "'it''s', 'a \"quoted\" <tag> & amp;', 'back\\slash', "
                               "'C:\\temp\\\\x', 'back\\slash', 'y', '2001-01-01', '2001-01-01 00:00:00', "
                               "'00:00:01', '2001-01-01 00:00:00')"),
        names + QStringLiteral("(7, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2002, 1.2345, 1.2, 3, 1.23456789, 0, 1, ") +
            utf8("09410A0D") + u',' + utf8("6E756C0062656C6C") + QStringLiteral(", ") + utf8("011F7F") +
            u',' + utf8("F09F9880") + QStringLiteral(", X'0A0D', X'09', NULL, NULL, NULL, NULL)"),
        names + QStringLiteral("(8, 4, 4, 4, 4, 4, 4, 4, 4, 4, 2003, 0.5, 0.5, 4, 0.5, 0, 0.5, ") +
            utf8("EFBBBF41") + u',' + utf8("41EFBFBE42EFBFBF") + QStringLiteral(", ") + utf8("EFBFBD") +
            u',' + utf8("EFBBBF") + QStringLiteral(", NULL, NULL, NULL, NULL, NULL, NULL)"),
        names + QStringLiteral(
                    "(9, NULL, 5, NULL, 5, NULL, NULL, 5, NULL, NULL, NULL, 5, NULL, 5, NULL, 0, NULL, "
                    "NULL, 'middle nulls', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)"),
    };
}

// Each test gets a fresh MariaDB database holding ODDS with its nine rows.
class RawRows : public ::testing::Test {
protected:
    void SetUp() override {
        db = std::make_unique<TestDatabase>(Backend::MariaDb, QStringLiteral("rawrows"),
                                            QStringLiteral("RAW"));
        ASSERT_TRUE(db->connected());
        db->exec(QStringLiteral("CREATE TABLE ODDS ") + QString::fromLatin1(kColumns));
        for (const QString& sql : oddRows())
            db->exec(sql);
        // The packet counts expected below are worked out from these nine rows.
        ASSERT_EQ(db->count(QStringLiteral("SELECT COUNT(*) FROM ODDS")), 9);
    }

    // The table's packets, at most maxRows rows each, written through one reading, or through a
    // set's output when one is given.
    QStringList writePackets(zvmaint::TRowReading reading, std::int64_t maxRows, const QString& stem,
                             zvmaint::TSetOutput* output = nullptr,
                             const QString& table = QStringLiteral("ODDS")) {
        // Rows are read in key order, so both readings see the same sequence and their packets can
        // be compared file by file.
        TSQLQuery q(&db->conn());
        q.SetSQLText(QStringLiteral("SELECT * FROM %1 ORDER BY K").arg(table));
        q.Open();
        // EXPECT is used rather than ASSERT, because this helper returns a value.
        EXPECT_NE(q.RawResult(), nullptr) << "a MariaDB result is read from its row texts";
        const auto fields = zvmaint::PacketFieldsOf(q);
        QStringList files;
        // Each call writes one packet from the current row onward and advances the query. The loop
        // ends at Eof, so the number of files follows from maxRows.
        while (!q.Eof()) {
            // Files are named stem-N.cds with N counting from 1, so the nth fast packet pairs with
            // the nth general one.
            const QString file = env.path(QStringLiteral("%1-%2.cds").arg(stem).arg(files.size() + 1));
            // When a set's output is given, the reading argument is not used.
            if (output)
                output->WritePacket(q, fields, file, maxRows);
            else
                zvmaint::WriteQueryToPacketFile(q, fields, file, maxRows, reading);
            files.append(file);
        }
        return files;
    }

    // When the file cannot be opened, a failure is recorded and an empty array is returned.
    static QByteArray bytesOf(const QString& file) {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        return f.readAll();
    }

    TempEnv env;
    std::unique_ptr<TestDatabase> db;
};

TEST_F(RawRows, PacketsAreTheGeneralConversionsByteForByte) {
    // With -1 there is no row limit and one packet is written. With 1 each row gets its own
    // packet, and with 4 the nine rows split into 4, 4 and 1.
    for (const std::int64_t maxRows : {std::int64_t(-1), std::int64_t(1), std::int64_t(4)}) {
        SCOPED_TRACE(maxRows);
        const QStringList fast = writePackets(zvmaint::TRowReading::Fast, maxRows, QStringLiteral("fast"));
        const QStringList general =
            writePackets(zvmaint::TRowReading::General, maxRows, QStringLiteral("gen"));
        ASSERT_EQ(fast.size(), general.size());
        // This is ceiling division: for maxRows 4, (9+3)/4 = 3 packets; for 1, 9 packets; for -1,
        // 1 packet.
        ASSERT_EQ(fast.size(), maxRows < 0 ? 1 : (9 + maxRows - 1) / maxRows);
        for (qsizetype i = 0; i < fast.size(); ++i) {
            const QByteArray a = bytesOf(fast[i]);
            const QByteArray b = bytesOf(general[i]);
            // Comparing as std::string makes gtest print both contents when they differ.
            EXPECT_EQ(a.toStdString(), b.toStdString()) << "packet " << i + 1;
        }
    }
}

// A set's packets, their bytes written in pieces by a thread of their own, are the same bytes; one
// table's packets span several pieces.
TEST_F(RawRows, PacketsOfASetAreTheGeneralConversionsByteForByte) {
    db->exec(QStringLiteral("CREATE TABLE WIDE (K INT NOT NULL PRIMARY KEY, TX TEXT, D4 DECIMAL(19,4))"));
    // The recursive CTE yields 0 to 99. Pairing a.k < 40 with every b.k gives keys a.k*100+b.k+1
    // from 1 to 4000, each with a text repeated 30 times and a D4 of k/7.
    db->exec(
        QStringLiteral("INSERT INTO WIDE SELECT k, REPEAT(CONCAT('ไทย \"', k, '\" <&> '), 30), k / 7 "
                       "FROM (WITH RECURSIVE n(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM n "
                       "WHERE k < 99) SELECT a.k * 100 + b.k + 1 AS k FROM n a, n b WHERE a.k < 40) AS s"));
    for (const QString& table : {QStringLiteral("ODDS"), QStringLiteral("WIDE")})
        for (const std::int64_t maxRows : {std::int64_t(-1), std::int64_t(1), std::int64_t(4)}) {
            // This combination is skipped; it would write 4000 one-row packets.
            if (table == QStringLiteral("WIDE") && maxRows == 1)
                continue;
            SCOPED_TRACE(table.toStdString() + " " + std::to_string(maxRows));
            // A fresh output is used for each combination, so no piece carries over from the
            // previous table.
            zvmaint::TSetOutput output;
            const QStringList set = writePackets(zvmaint::TRowReading::Fast, maxRows,
                                                 table + QStringLiteral("set"), &output, table);
            const QStringList general = writePackets(zvmaint::TRowReading::General, maxRows,
                                                     table + QStringLiteral("gen"), nullptr, table);
            ASSERT_EQ(set.size(), general.size());
            for (qsizetype i = 0; i < set.size(); ++i) {
                const QByteArray a = bytesOf(set[i]);
                const QByteArray b = bytesOf(general[i]);
                EXPECT_EQ(a.toStdString(), b.toStdString()) << "packet " << i + 1;
                if (table == QStringLiteral("WIDE") && maxRows < 0) {
                    // 3 << 20 is 3,145,728 bytes, the size the whole-table packet of WIDE must
                    // exceed.
                    EXPECT_GT(a.size(), 3 << 20) << "the packet spans several pieces";
                }
            }
            // The set's files are synced through the same output that wrote them. Any exception
            // fails the check.
            EXPECT_NO_THROW(zvmaint::SyncToDisk(set, env.path(QString()), &output));
        }
}

TEST_F(RawRows, PacketsRestoreToTheSameRows) {
    // Four rows per packet gives three files of 4, 4 and 1 rows.
    const QStringList files = writePackets(zvmaint::TRowReading::Fast, 4, QStringLiteral("set"));
    db->exec(QStringLiteral("CREATE TABLE ODDS2 ") + QString::fromLatin1(kColumns));
    std::int64_t loaded = 0;
    for (const QString& file : files)
        loaded += zvmaint::LoadPacketFileIntoTable(db->conn(), QStringLiteral("ODDS2"), file);
    EXPECT_EQ(loaded, 9);
    // Decimals, unsigned and floating values as the server's own exact text.
    const QString columns = QStringLiteral(
        "K, TI, SI, MI, I, IU, IZ, BI, CAST(BU AS CHAR), B1, YR, CAST(D4 AS CHAR), D2, D0, CAST(D10 AS "
        "CHAR), "
        "CAST(CAST(FL AS DOUBLE) AS CHAR), CAST(DB AS CHAR), CH, VC, VB, TX, BL, VBIN, DT, DTT, TM, TS");
    const QStringList original = queryRows(
        db->conn(), QStringLiteral("SELECT %1 FROM ODDS ORDER BY K").arg(columns), QStringLiteral("<null>"));
    const QStringList restored = queryRows(
        db->conn(), QStringLiteral("SELECT %1 FROM ODDS2 ORDER BY K").arg(columns), QStringLiteral("<null>"));
    ASSERT_EQ(original.size(), 9);
    ASSERT_EQ(restored.size(), original.size());
    for (qsizetype i = 0; i < original.size(); ++i)
        EXPECT_EQ(restored[i].toStdString(), original[i].toStdString());
}

// The server writes FLOAT values to six digits, so a row's text may stand for another number than
// the one stored: both readings refuse any but a zero, naming the table and the column.
TEST_F(RawRows, BothReadingsRefuseAFloatTheRowTextMayNotHold) {
    db->exec(QStringLiteral("CREATE TABLE SINGLES (K INT NOT NULL PRIMARY KEY, F FLOAT)"));
    // Rows 1 and 2 (zero and NULL) pass. 16777216 is 2^24, which the server prints at six digits
    // as 16777200, so row 3 triggers the refusal.
    db->exec(QStringLiteral("INSERT INTO SINGLES VALUES (1, 0), (2, NULL), (3, 16777216)"));
    for (const zvmaint::TRowReading reading : {zvmaint::TRowReading::Fast, zvmaint::TRowReading::General}) {
        TSQLQuery q(&db->conn());
        q.SetSQLText(QStringLiteral("SELECT * FROM SINGLES ORDER BY K"));
        q.Open();
        try {
            zvmaint::WriteQueryToPacketFile(q, zvmaint::PacketFieldsOf(q),
                                            env.path(QStringLiteral("singles.cds")), -1, reading);
            // This line is reached only when no exception was thrown.
            ADD_FAILURE() << "16777216 is written as the server's 16777200";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message().toStdString(),
                      "Column F of table SINGLES holds 16777200, which the backup cannot keep as it is: the "
                      "server gives FLOAT values to six significant digits only");
        }
        // A refused write leaves no packet file behind.
        EXPECT_FALSE(QFile::exists(env.path(QStringLiteral("singles.cds"))));
    }
}

TEST_F(RawRows, FieldsHoldNoStaleValuesAfterRawReading) {
    TSQLQuery q(&db->conn());
    q.SetSQLText(QStringLiteral("SELECT K, VC FROM ODDS ORDER BY K"));
    q.Open();
    ASSERT_NE(q.RawResult(), nullptr);
    EXPECT_EQ(q.Fields(0).AsInteger(), 1);
    // NextRaw moves to row 2 without converting it, so the field still holding row 1's value would
    // be stale.
    q.NextRaw();
    EXPECT_EQ(q.RecNo(), 2);
    EXPECT_TRUE(q.Fields(0).Value().isUnassigned()) << "row 1's key must not pass for row 2's";
    EXPECT_EQ(q.RawValue(0).toInt(), 2);
    // Row 2's VC is the empty text, which reads back as an empty QString.
    EXPECT_EQ(q.RawValue(1).toString(), QString());
    q.Next(); // converting again
    EXPECT_EQ(q.Fields(0).AsInteger(), 3);
    // The query selects only K and VC, so column 2 is past the end and the call throws
    // EDatabaseError.
    EXPECT_THROW(q.RawValue(2), EDatabaseError);
    // From row 3, ten calls go past the ninth row. The query stops at Eof with RecNo staying 9.
    for (int k = 0; k < 10; ++k)
        q.NextRaw();
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(q.RecNo(), 9);
}

} // namespace

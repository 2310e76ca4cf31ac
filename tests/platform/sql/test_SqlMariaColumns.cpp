// MariaDB sessions on the client library: the field type of every kind of result column, each
// value as read back (also after going in as a parameter of every kind), and failures with the
// messages and codes Qt's MariaDB driver gives for the same statements.
#include "QtPrint.h"
#include "TestBackends.h"
#include "platform/core/DateTime.h"
#include "platform/sql/SqlQuery.h"

#include "MariaDbServer.h"
#include "TestDatabases.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace zv;
using zvtest::Backend;
using zvtest::DatabaseTest;

namespace {

// Fixture for the MariaDB backend only; its helpers turn a whole result into a list of strings, so
// a table's types and values are compared with one EXPECT_EQ.
class MariaDbColumnTest : public DatabaseTest {
protected:
    // A column as "NAME type/size/precision".
    static QString defText(const TSQLFieldDef& d) {
        // The three numbers are the DataType as an int, then Size, then Precision; D DECIMAL(19,4)
        // comes out as "D 37/4/19", so for a decimal Size carries the scale and Precision the
        // digits.
        return QStringLiteral("%1 %2/%3/%4").arg(d.Name).arg(int(d.DataType)).arg(d.Size).arg(d.Precision);
    }
    // A value as "kind:text", bytes in hex.
    static QString valueText(const TSQLField& f) {
        const TVariant& v = f.Value();
        // Null and unassigned values both print as NULL, so these strings cannot tell the two
        // apart.
        if (v.isNullOrUnassigned())
            return QStringLiteral("NULL");
        // Bytes go to hex so that zeros and quotes stay visible: a BINARY(4) holding 'ab' prints
        // as bytes:61620000.
        if (v.type() == VarType::Bytes)
            return QStringLiteral("bytes:") + QString::fromLatin1(v.toBytes().toHex());
        // A date prints as its TDateTime number to nine places, whole days before the point and
        // the time as a fraction of a day: 13:45:59 is 49559 of 86400 seconds, which gives
        // .573599537.
        if (v.type() == VarType::DateTime)
            return QStringLiteral("date:") + QString::number(v.toDateTime(), 'f', 9);
        // Any other kind prints its VarType number, a colon and its text, so the same text read
        // with a different kind gives a different line.
        return QString::number(int(v.type())) + u':' + v.toString();
    }
    // The field definitions, then one line per row.
    QStringList read(const QString& sql) {
        // The field definitions are read once the query is open, before any row; then the rows are
        // walked with Eof and Next, each field through valueText, and joined with " | ".
        TSQLQuery q(&conn());
        q.SetSQLText(sql);
        q.Open();
        QStringList out;
        for (const TSQLFieldDef& d : q.FieldDefs())
            out << defText(d);
        for (; !q.Eof(); q.Next()) {
            QStringList row;
            for (int i = 0; i < q.FieldCount(); ++i)
                row << valueText(q.Fields(i));
            out << row.join(QStringLiteral(" | "));
        }
        return out;
    }
};

TEST_P(MariaDbColumnTest, EveryColumnKindReadsWithItsType) {
    // One column per kind listed here, including unsigned, fractional-second and binary-collated
    // ones, keyed by K so that the read order is known.
    exec(QStringLiteral(
        "CREATE TABLE A (K INT NOT NULL PRIMARY KEY, TI TINYINT, TIU TINYINT UNSIGNED, SI SMALLINT, "
        "MI MEDIUMINT, I INT, IU INT UNSIGNED, BI BIGINT, BIU BIGINT UNSIGNED, D DECIMAL(19,4), "
        "D0 DECIMAL(10,0), F FLOAT, DB DOUBLE, DT DATE, DTT DATETIME, TS TIMESTAMP NULL, TM TIME, Y YEAR, "
        "C CHAR(3), V VARCHAR(10), VB VARCHAR(10) COLLATE utf8mb4_bin, BN BINARY(4), VBN VARBINARY(8), "
        "T TEXT, BL BLOB, E ENUM('a','b'), S SET('x','y'), BO BOOLEAN, DTF DATETIME(3), TMF TIME(2))"));
    // Row 1 holds extreme or typical values, row 2 holds zeros, zero dates and empty texts, and
    // row 3 holds NULL in every column but the key, so each column is read at both ends and as
    // null.
    exec(QStringLiteral(
        "INSERT INTO A VALUES (1, -128, 255, -32768, -8388608, -2147483648, 4294967295, "
        "-9223372036854775808, 18446744073709551615, -123456789012345.1234, 9999999999, 1.1, 0.1, "
        "'2024-02-29', '2024-03-05 13:45:59', '2024-03-05 13:45:59', '-838:59:59', 2024, 'ab', "
        "'\u0E44\u0E17\u0E22', 'Bin', 'ab', 'x', 'long text', 'blob', 'b', 'x,y', 1, "
        "'2024-03-05 13:45:59.123', '12:34:56.78'), "
        "(2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '0000-00-00', '0000-00-00 00:00:00', NULL, '00:00:00', 0, "
        "'', '', '', '', '', '', '', 'a', '', 0, '2024-03-05 13:45:59.999999', '00:00:00'), "
        "(3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
        "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)"));
    // Read-backs these lines require: BIGINT UNSIGNED 18446744073709551615 comes back as -1, its
    // bits read as a signed 64-bit value. Zero dates read as NULL. A TIME outside one day, such as
    // -838:59:59, reads as text, while 00:00:00 reads as a date of 0. The binary-collated
    // VARCHAR(10) reads as bytes with size 40, four per character. ENUM and SET take the size of
    // their longest value, 1 and 3. An empty BINARY(4) reads as four zero bytes.
    const QStringList expected{
        QStringLiteral("K 3/0/0"),
        QStringLiteral("TI 2/0/0"),
        QStringLiteral("TIU 2/0/0"),
        QStringLiteral("SI 2/0/0"),
        QStringLiteral("MI 3/0/0"),
        QStringLiteral("I 3/0/0"),
        QStringLiteral("IU 3/0/0"),
        QStringLiteral("BI 25/0/0"),
        QStringLiteral("BIU 25/0/0"),
        QStringLiteral("D 37/4/19"),
        QStringLiteral("D0 37/0/10"),
        QStringLiteral("F 6/0/0"),
        QStringLiteral("DB 6/0/0"),
        QStringLiteral("DT 9/0/0"),
        QStringLiteral("DTT 11/0/0"),
        QStringLiteral("TS 36/0/0"),
        QStringLiteral("TM 10/0/0"),
        QStringLiteral("Y 2/0/0"),
        QStringLiteral("C 1/3/0"),
        QStringLiteral("V 1/10/0"),
        QStringLiteral("VB 13/40/0"),
        QStringLiteral("BN 12/4/0"),
        QStringLiteral("VBN 13/8/0"),
        QStringLiteral("T 16/0/0"),
        QStringLiteral("BL 15/0/0"),
        QStringLiteral("E 1/1/0"),
        QStringLiteral("S 1/3/0"),
        QStringLiteral("BO 2/0/0"),
        QStringLiteral("DTF 11/0/0"),
        QStringLiteral("TMF 10/0/0"),
        QStringLiteral(
            "3:1 | 3:-128 | 3:255 | 3:-32768 | 3:-8388608 | 3:-2147483648 | 3:4294967295 | "
            "3:-9223372036854775808 | 3:-1 | 5:-123456789012345.1234 | 5:9999999999 | 4:1.1 | 4:0.1 | "
            "date:45351.000000000 | date:45356.573599537 | date:45356.573599537 | 2:-838:59:59 | 3:2024 | "
            "2:ab | 2:\u0E44\u0E17\u0E22 | bytes:42696e | bytes:61620000 | bytes:78 | 2:long text | "
            "bytes:626c6f62 | 2:b | 2:x,y | 3:1 | date:45356.573600961 | date:0.524268287"),
        QStringLiteral("3:2 | 3:0 | 3:0 | 3:0 | 3:0 | 3:0 | 3:0 | 3:0 | 3:0 | 5:0 | 5:0 | 4:0 | 4:0 | NULL | "
                       "NULL | NULL | date:0.000000000 | 3:0 | 2: | 2: | bytes: | bytes:00000000 | bytes: | "
                       "2: | bytes: | 2:a | 2: | 3:0 | date:45356.573611100 | date:0.000000000"),
        QStringLiteral("3:3 | NULL | NULL | NULL | NULL | NULL | NULL | NULL | NULL | NULL | NULL | NULL | "
                       "NULL | NULL | NULL | NULL | NULL | NULL | NULL | NULL | NULL | NULL | NULL | NULL | "
                       "NULL | NULL | NULL | NULL | NULL | NULL")};
    // The fractional columns keep their digits: 13:45:59.123 is 49559.123 of 86400 seconds, a day
    // fraction of .573600961, and TIME(2) 12:34:56.78 gives .524268287.
    EXPECT_EQ(read(QStringLiteral("SELECT * FROM A ORDER BY K")), expected);
}

// These columns have no table behind them. The literal 1.5 reads as a decimal of scale 1 and 2
// digits. NULL reads as a text column of size 0 whose value is NULL. COUNT(*) reads with the same
// type as BIGINT.
TEST_P(MariaDbColumnTest, ExpressionsReadWithTheirType) {
    const QStringList expected{
        QStringLiteral("ONE 3/0/0"),
        QStringLiteral("DECI 37/1/2"),
        QStringLiteral("TXT 1/1/0"),
        QStringLiteral("NOTHING 1/0/0"),
        QStringLiteral("CNT 25/0/0"),
        QStringLiteral("DBL 6/0/0"),
        QStringLiteral("BYTES 13/2/0"),
        QStringLiteral("UNS 3/0/0"),
        QStringLiteral("DAY 9/0/0"),
        QStringLiteral("3:1 | 5:1.5 | 2:x | NULL | 3:1 | 4:2.5 | bytes:0102 | 3:1 | date:45293.000000000")};
    // DUAL gives exactly one row, so the single value line in expected is the whole result.
    EXPECT_EQ(
        read(QStringLiteral("SELECT 1 AS ONE, 1.5 AS DECI, 'x' AS TXT, NULL AS NOTHING, COUNT(*) AS CNT, "
                            "2.5e0 AS DBL, X'0102' AS BYTES, CAST(1 AS UNSIGNED) AS UNS, "
                            "CAST('2024-01-02' AS DATE) AS DAY FROM DUAL")),
        expected);
}

// Each parameter setter is used once against the column it suits; then the same query runs twice
// more to show what cleared and partly set parameters store.
TEST_P(MariaDbColumnTest, ParametersOfEveryKindStoreTheirValue) {
    exec(QStringLiteral("CREATE TABLE P (K INT NOT NULL PRIMARY KEY, S VARCHAR(20), I BIGINT, F DOUBLE, "
                        "C DECIMAL(19,4), B TINYINT, BYT VARBINARY(8), DT DATE, TM TIME, DTT DATETIME(3), "
                        "SD VARCHAR(30))"));
    TSQLQuery q(&conn());
    q.SetSQLText(QStringLiteral("INSERT INTO P VALUES (:K, :S, :I, :F, :C, :B, :BYT, :DT, :TM, :DTT, :SD)"));
    // EncodeTime takes milliseconds last, so moment is 13:45:59.123 on that day, and DTT reads
    // back its fraction .573600961.
    const TDateTime day = EncodeDate(2024, 2, 29);
    const TDateTime moment = day + EncodeTime(13, 45, 59, 123);
    q.ParamByName(QStringLiteral("K")).SetAsInteger(1);
    q.ParamByName(QStringLiteral("S")).SetAsString(QStringLiteral("it's \\ \u0E44\u0E17\u0E22"));
    q.ParamByName(QStringLiteral("I")).SetAsInteger(-9223372036854775807LL);
    q.ParamByName(QStringLiteral("F")).SetAsFloat(0.1);
    // fromRaw counts ten-thousandths: -1234567 is -123.4567, which is the value read back from
    // DECIMAL(19,4).
    q.ParamByName(QStringLiteral("C")).SetAsCurrency(Currency::fromRaw(-1234567));
    q.ParamByName(QStringLiteral("B")).SetAsBoolean(true);
    // The four bytes hold a zero, a one, a quote and a backslash, and they read back as 0001275c,
    // so none of them is taken as part of the statement's syntax.
    q.ParamByName(QStringLiteral("BYT")).SetAsBlob(QByteArray("\x00\x01'\\", 4));
    q.ParamByName(QStringLiteral("DT")).SetAsDate(day);
    q.ParamByName(QStringLiteral("TM")).SetAsTime(EncodeTime(13, 45, 59, 0));
    q.ParamByName(QStringLiteral("DTT")).SetAsDateTime(moment);
    // A date-time value on a parameter typed as a string is stored as its text form, 29/02/2024
    // 13:45:59, without the milliseconds.
    q.ParamByName(QStringLiteral("SD")).Value = TVariant::fromDateTime(moment);
    q.ParamByName(QStringLiteral("SD")).DataType = ftString;
    EXPECT_EQ(q.ExecSQL(), 1);
    // Clearing every parameter but K makes the second run store NULL in all other columns.
    for (TParam& p : q.Params())
        if (p.Name != u"K")
            p.Clear();
    q.ParamByName(QStringLiteral("K")).SetAsInteger(2);
    EXPECT_EQ(q.ExecSQL(), 1);
    q.ParamByName(QStringLiteral("K")).SetAsInteger(3);
    // In the third run only these four are set, and the rest stay cleared from the second run. The
    // empty string stores as empty text, while the empty byte array at BYT reads back as NULL.
    q.ParamByName(QStringLiteral("S")).SetAsString(QString());
    q.ParamByName(QStringLiteral("F")).SetAsFloat(-1.5e300);
    q.ParamByName(QStringLiteral("BYT")).SetAsBlob(QByteArray());
    // A whole day on the DATETIME(3) parameter stores midnight, which reads back with no fraction.
    q.ParamByName(QStringLiteral("DTT")).SetAsDateTime(day);
    EXPECT_EQ(q.ExecSQL(), 1);
    const QStringList expected{
        QStringLiteral("K 3/0/0"),
        QStringLiteral("S 1/20/0"),
        QStringLiteral("I 25/0/0"),
        QStringLiteral("F 6/0/0"),
        QStringLiteral("C 37/4/19"),
        QStringLiteral("B 2/0/0"),
        QStringLiteral("BYT 13/8/0"),
        QStringLiteral("DT 9/0/0"),
        QStringLiteral("TM 10/0/0"),
        QStringLiteral("DTT 11/0/0"),
        QStringLiteral("SD 1/30/0"),
        QStringLiteral("3:1 | 2:it's \\ \u0E44\u0E17\u0E22 | 3:-9223372036854775807 | 4:0.1 | 5:-123.4567 | "
                       "3:1 | bytes:0001275c | date:45351.000000000 | date:0.573599537 | "
                       "date:45351.573600961 | 2:29/02/2024 13:45:59"),
        QStringLiteral("3:2 | NULL | NULL | NULL | NULL | NULL | NULL | NULL | NULL | NULL | NULL"),
        QStringLiteral(
            "3:3 | 2: | NULL | 4:-1.5E300 | NULL | NULL | NULL | NULL | NULL | date:45351.000000000 | NULL")};
    EXPECT_EQ(read(QStringLiteral("SELECT * FROM P ORDER BY K")), expected);
}

// Each case goes in as a blob parameter and must come back byte for byte; a single SELECT query is
// rebound for each key.
TEST_P(MariaDbColumnTest, BytesOfEveryValueRoundTripAsAParameter) {
    exec(QStringLiteral("CREATE TABLE BB (K INT NOT NULL PRIMARY KEY, B LONGBLOB)"));
    QByteArray every;
    // All 256 byte values once; repeated 4096 times they make 1,048,576 bytes, which is why the
    // column is a LONGBLOB.
    for (int i = 0; i < 256; ++i)
        every.append(char(i));
    // Broken UTF-8 that could swallow the closing quote if the text were read as characters.
    const QByteArray cases[] = {every, every.repeated(4096), QByteArray("\xF0'"), QByteArray("\xE0\\'"),
                                QByteArray("\\")};
    TSQLQuery insert(&conn());
    insert.SetSQLText(QStringLiteral("INSERT INTO BB VALUES (:K, :B)"));
    int k = 0;
    for (const QByteArray& bytes : cases) {
        // Keys run from 1 to 5 in the order of cases, which the read loop relies on through
        // cases[k - 1].
        insert.ParamByName(QStringLiteral("K")).SetAsInteger(++k);
        insert.ParamByName(QStringLiteral("B")).SetAsBlob(bytes);
        EXPECT_EQ(insert.ExecSQL(), 1);
    }
    TSQLQuery q(&conn());
    q.SetSQLText(QStringLiteral("SELECT B FROM BB WHERE K = :K"));
    for (k = 1; k <= int(std::size(cases)); ++k) {
        q.ParamByName(QStringLiteral("K")).SetAsInteger(k);
        q.Open();
        EXPECT_EQ(q.Fields(0).Value().toBytes(), cases[k - 1]) << k;
        // Closing before the next key is bound makes the next Open run the statement again with
        // the new key.
        q.Close();
    }
}

// Each bad statement runs first on a Qt MariaDB connection to the same database and then on ours.
// Our ESQLError must carry the same server text and native code, and the statement text as given.
TEST_P(MariaDbColumnTest, FailuresCarryWhatQtsDriverGave) {
    exec(QStringLiteral("CREATE TABLE NN (K INTEGER NOT NULL PRIMARY KEY, U VARCHAR(5) UNIQUE)"));
    exec(QStringLiteral("INSERT INTO NN VALUES (1, 'a')"));
    const zvtest::MariaDbServer server = zvtest::mariaDbServer();
    {
        // The Qt connection lives in this block, so its handle is gone before removeDatabase
        // below, as Qt requires for a named connection.
        QSqlDatabase qt = zvtest::addMariaDbConnection(QStringLiteral("qt-errors"), server, db->database());
        ASSERT_TRUE(qt.open()) << qt.lastError().text().toStdString();
        // The cases are a duplicate primary key, NULL into NOT NULL, a duplicate UNIQUE value, a
        // value longer than VARCHAR(5), a syntax error, an unknown column and an unknown table.
        const char* const cases[] = {
            "INSERT INTO NN VALUES (1, 'dup')",
            "INSERT INTO NN VALUES (NULL, 'b')",
            "INSERT INTO NN VALUES (2, 'a')",
            "INSERT INTO NN VALUES (3, 'toolong')",
            "SELEC 1",
            "SELECT NOPE FROM NN",
            "SELECT * FROM NO_SUCH_TABLE",
        };
        for (const char* c : cases) {
            const QString sql = QString::fromLatin1(c);
            SCOPED_TRACE(c);
            QSqlQuery viaQt(qt);
            // NO_BACKSLASH_ESCAPES is added to the Qt session's mode before each case, so the mode
            // matches the one the session tests require of our connections.
            viaQt.exec(QStringLiteral("SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')"));
            // ASSERT_FALSE ends the test if Qt accepts a case, since there would be no error to
            // compare against.
            ASSERT_FALSE(viaQt.exec(sql));
            TSQLQuery q(&conn());
            q.SetSQLText(sql);
            try {
                q.ExecSQL();
                ADD_FAILURE() << "ran";
            } catch (const ESQLError& e) {
                // The message is compared with databaseText, the server's own text, rather than
                // with text(), which Qt joins with its driver text.
                EXPECT_EQ(e.Message(), viaQt.lastError().databaseText());
                EXPECT_EQ(e.NativeCode(), viaQt.lastError().nativeErrorCode());
                EXPECT_EQ(e.SQL(), sql);
            }
        }
        // None of the failed inserts left a row: the table still holds only (1, 'a'), so the
        // too-long value was refused on both sides.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM NN")).toInt(), 1);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("qt-errors"));
    // A failed login carries the server's message and code too.
    TSQLConnection c;
    c.DriverName = QStringLiteral("MYSQL");
    // A fresh connection to the same server with a wrong password; HostName is given the server's
    // socket.
    c.Params = QStringList{QStringLiteral("HostName=") + server.socket,
                           QStringLiteral("User_Name=") + server.user, QStringLiteral("Password=wrong")};
    try {
        c.Open();
        ADD_FAILURE() << "opened";
    } catch (const ESQLError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Access denied for user")))
            << e.Message().toStdString();
        // The code arrives as text, "1045" here, together with the Access denied message checked
        // above.
        EXPECT_EQ(e.NativeCode(), QStringLiteral("1045"));
    }
    // After the failed Open the connection must not report itself connected.
    EXPECT_FALSE(c.Connected());
}

// This suite runs only on the MariaDB backend.
INSTANTIATE_TEST_SUITE_P(Db, MariaDbColumnTest, ::testing::Values(Backend::MariaDb), zvtest::BackendNamer());

} // namespace

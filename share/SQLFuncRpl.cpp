/*
 * Hands out replication stamps from a counter in the ZUVELSYNC row with key 1, and reads that row,
 * the version row and per-position rights. A stamp is drawn in three steps: read the counter
 * (locked with FOR UPDATE on MySQL), compute the next value, and write it back only if the row
 * still holds what was read. A lost race is retried with growing pauses, unless the caller already
 * has a transaction open. Each draw also records the current time in SYN_LASTUPD. The rights
 * functions answer from SCTYTAB and treat a zero position or template as unrestricted.
 */
#include "share/SQLFuncRpl.h"

#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/ZuvelApplication.h"
#include "platform/sql/SqlQuery.h"
#include "platform/sql/SqlTransaction.h"
#include "share/SQLFunc.h"

#include <QThread>
#include <optional>

using namespace zv;

namespace {

// The single ZUVELSYNC row that every function here reads and writes.
constexpr int kSyncKey = 1;
// Draws lost to a concurrent program are repeated; beyond this the failure is reported.
constexpr int kDrawAttempts = 25;

QString stampText(std::int64_t n) {
    // stampText(0) is what SQLReadRpl returns when no stamp can be read.
    return Format(QStringLiteral("0%16.16d"), {n});
}

// Outcome of one attempt at drawing a stamp.
enum class DrawResult { Stored, Lost };

// Reads the counter with a row lock, computes the next value and stores it; Lost when another
// program changed the row between the read and the write.
DrawResult drawOnce(TSQLConnection& conn, std::optional<std::int64_t> atLeast, QString& stamp,
                    QString& statement) {
    QString select =
        Format(QStringLiteral("SELECT SYN_LASTSEND FROM ZUVELSYNC WHERE SYN_KEY= %d"), {kSyncKey});
    if (conn.DriverKind() == TDriverKind::MySql)
        select += QStringLiteral(" FOR UPDATE");
    // statement always holds the last text tried, for the error report in drawStamp.
    statement = select;
    TSQLQuery query(&conn);
    query.SetSQLText(select);
    query.Open();
    const bool found = !query.Eof();
    TVariant stored;
    std::int64_t n = 0;
    if (found) {
        stored = query.Fields(0).Value();
        n = query.Fields(0).AsLargeInt(); // EConvertError for a text that is no number
    }
    query.Close();

    // Worked cases: no row gives 1. A stored 41 gives 100 with atLeast 100, and 42 with atLeast 30
    // or none. A stored 100 with atLeast 100 gives 101, because only a strictly larger floor
    // replaces the increment.
    if (!found)
        n = 1;
    else if (atLeast && n < *atLeast)
        n = *atLeast;
    else
        n = n + 1;
    stamp = stampText(n);
    const QString time = FormatDateTime(QStringLiteral("yyyymmddhhnnsszzz"), Now());

    // Without a row, the counter row is created; an insert that affects anything other than one
    // row counts as a lost draw.
    if (!found) {
        statement = Format(
            QStringLiteral("INSERT INTO ZUVELSYNC ( SYN_KEY, SYN_TABLENAME, SYN_LASTSEND, SYN_LASTUPD) "
                           "Values (%d, '%s', '%s', '%s')"),
            {kSyncKey, QStringLiteral("ZSYNCKCONTROL"), stamp, time});
        return conn.ExecuteDirect(statement) == 1 ? DrawResult::Stored : DrawResult::Lost;
    }
    // The update matches only while the column still holds the value read above, or is still null.
    // A concurrent change leaves zero rows affected, and the draw is Lost.
    const QString unchanged = stored.isNullOrUnassigned()
                                  ? QStringLiteral("SYN_LASTSEND IS NULL")
                                  : QStringLiteral("SYN_LASTSEND = ") + conn.QuoteLiteral(stored.toString());
    statement = Format(QStringLiteral("UPDATE ZUVELSYNC SET SYN_LASTSEND = '%s', SYN_LASTUPD = '%S' "
                                      "WHERE SYN_KEY = %d AND %s"),
                       {stamp, time, kSyncKey, unchanged});
    return conn.ExecuteDirect(statement) == 1 ? DrawResult::Stored : DrawResult::Lost;
}

QString drawStamp(TSQLConnection& conn, std::optional<std::int64_t> atLeast) {
    // Inside the caller's transaction the stamp is stored with the caller's work; a conflict
    // cannot be retried there.
    const bool joined = conn.InTransaction();
    // Outside a transaction, up to 25 tries are made.
    const int attempts = joined ? 1 : kDrawAttempts;
    QString error;
    QString statement;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        // Pauses grow by one millisecond per try (1, 2, … 24 ms), about 300 ms in all before
        // giving up.
        if (attempt > 0)
            QThread::msleep(static_cast<unsigned long>(attempt));
        try {
            TSqlTransaction transaction(conn, TTransactionJoin::Share, &ZuvelTranactionId);
            QString stamp;
            if (drawOnce(conn, atLeast, stamp, statement) == DrawResult::Stored) {
                transaction.Commit();
                return stamp;
            }
            error = QStringLiteral("ZUVELSYNC was changed by another program");
        } catch (const EConvertError&) {
            throw;
        } catch (const std::exception& e) {
            error = TZuvelApplication::ExceptionMessage(e);
        }
    }
    // After the last try, the last error and its statement are shown and Abort is called.
    ShowStatementError(error, statement);
    Abort();
}

// The first column of the first row of a query run with its errors shown; empty without a row.
// A failed query leaves no column, and reading it raises the missing-field error.
QString firstText(TSQLConnection& conn, const QString& sql, const QString& column) {
    TSQLQuery query(&conn);
    RunSQL(query, sql, true);
    // The column is looked up before Eof is checked, so a failed query raises here instead of
    // returning empty text.
    const TSQLField& field = query.FieldByName(column);
    return query.Eof() ? QString() : field.AsString();
}

} // namespace

QString SQLNextRpl(TSQLConnection& Conn) {
    return drawStamp(Conn, std::nullopt);
}

QString UpdateNextRpl(TSQLConnection& Conn, std::int64_t Value) {
    return drawStamp(Conn, Value);
}

QString SQLReadRpl(TSQLConnection& Conn) {
    TSQLQuery query(&Conn);
    RunSQL(query, Format(QStringLiteral("SELECT SYN_LASTSEND FROM ZUVELSYNC WHERE SYN_KEY= %d"), {kSyncKey}),
           false);
    // Errors are not shown here; a query that failed to open or found no row reads as stamp 0.
    if (!query.Active() || query.Eof())
        return stampText(0);
    return query.Fields(0).AsString();
}

QString SQLReadRpldate(TSQLConnection& Conn) {
    return firstText(
        Conn, Format(QStringLiteral("SELECT SYN_LASTUPD FROM ZUVELSYNC WHERE SYN_KEY= %d"), {kSyncKey}),
        QStringLiteral("SYN_LASTUPD"));
}

QString OriginID(TSQLConnection& Conn) {
    return firstText(Conn, QStringLiteral("SELECT VER_GUID FROM ZUVELVERSION WHERE VER_KEY = 1"),
                     QStringLiteral("VER_GUID"));
}

QString DataID(TSQLConnection& Conn) {
    return firstText(Conn, QStringLiteral("SELECT VER_DATA_ID FROM ZUVELVERSION WHERE VER_KEY = 1"),
                     QStringLiteral("VER_DATA_ID"));
}

bool MayIdo(TSQLConnection& Conn, std::int32_t Posn, std::int32_t TempDef, const QString& RightColumn) {
    // A zero position or template grants every right without a query.
    if (Posn == 0 || TempDef == 0)
        return true;
    TSQLQuery query(&Conn);
    // The right's column name goes into the text unquoted. Only the exact value Y grants the
    // right, and a missing row denies it.
    RunSQL(query,
           Format(QStringLiteral("SELECT %s FROM SCTYTAB WHERE (SEC_TEMPDEF = %d) AND (SEC_POSN = %d)"),
                  {RightColumn, TempDef, Posn}),
           true);
    const TSQLField& field = query.FieldByName(RightColumn);
    return !query.Eof() && field.AsString() == QStringLiteral("Y");
}

bool MayICanRead(TSQLConnection& Conn, std::int32_t Posn, std::int32_t TempDef) {
    return MayIdo(Conn, Posn, TempDef, QStringLiteral("SEC_READ"));
}

bool MayICanWrite(TSQLConnection& Conn, std::int32_t Posn, std::int32_t TempDef) {
    return MayIdo(Conn, Posn, TempDef, QStringLiteral("SEC_WRITE"));
}

bool MayICanInsert(TSQLConnection& Conn, std::int32_t Posn, std::int32_t TempDef) {
    return MayIdo(Conn, Posn, TempDef, QStringLiteral("SEC_INSERT"));
}

bool MayICanDelete(TSQLConnection& Conn, std::int32_t Posn, std::int32_t TempDef) {
    return MayIdo(Conn, Posn, TempDef, QStringLiteral("SEC_DELETE"));
}

bool MayICanExecute(TSQLConnection& Conn, std::int32_t Posn, std::int32_t TempDef) {
    return MayIdo(Conn, Posn, TempDef, QStringLiteral("SEC_EXECUTE"));
}

bool MayICanReadOrWrite(TSQLConnection& Conn, std::int32_t Posn, std::int32_t TempDef) {
    // Short-circuit: the write query runs only when read is denied.
    return MayICanRead(Conn, Posn, TempDef) || MayICanWrite(Conn, Posn, TempDef);
}

bool MayICanInsertOrWrite(TSQLConnection& Conn, std::int32_t Posn, std::int32_t TempDef) {
    return MayICanInsert(Conn, Posn, TempDef) || MayICanWrite(Conn, Posn, TempDef);
}

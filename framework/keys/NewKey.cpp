/*
 * Hands out document references. NextDocRunSeq draws the next sequence number of a document kind
 * and period from DOCRUN while holding a key-generator record lock on that kind and period. It
 * stores the number with an insert or a compare-and-set update and draws again when another
 * program got there first. BuildDocumentRef turns the number into text by the kind's run type,
 * FormatRef decides whether a new reference is needed at all, and NewDocumentRef repeats the draw
 * until the reference is not yet used in DOCINFO. Failures come back as 0 or "?", with the error
 * shown where it happened.
 */
#include "framework/keys/NewKey.h"
#include "platform/dialogs/ZuvelApplication.h"

#include "framework/keys/ZvGkIntf.h"
#include "platform/core/Clock.h"
#include "platform/core/SysUtils.h"
#include "platform/dataset/DataSetErrors.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/sql/SqlQuery.h"
#include "share/SQLFunc.h"
#include "share/SQLFuncRpl.h"
#include "share/ZShConst.h"

#include <QThread>
#include <cstdlib>

using namespace zv;

namespace {

// Draws lost to another program (changed sequence, period row or key taken meanwhile) are
// repeated up to this many times.
constexpr int kDrawAttempts = 1000;

// The message shown while another user holds the lock on the same sequence; built once, on first
// use.
const QString& waitText() {
    static const QString text = QStringLiteral("โปรดรอสักครู่ ผู้ใช้ท่านอื่นกำลังปรับปรุงเลขที่เอกสารถัดไป");
    return text;
}

// Decimal digit count of the magnitude: 50 gives 2, -7 gives 1.
int digitsOf(std::int64_t n) {
    return static_cast<int>(QString::number(std::llabs(n)).size());
}

// Left-pads with zeros and never truncates: padded(7, 3) is "007", while padded(12345, 3) stays
// "12345".
QString padded(std::int64_t n, int width) {
    const QString digits = QString::number(n);
    return width > digits.size() ? QString(width - digits.size(), u'0') + digits : digits;
}

// Holds the sequence's record lock of the key generator and gives it back on every way out.
class TDocRunLock {
public:
    explicit TDocRunLock(QString id) : m_id(std::move(id)) {}
    // Releasing repeats until the generator accepts or the operator cancels. Exceptions are
    // swallowed so that none leaves the destructor. Only a lock that Acquire actually took is
    // released.
    ~TDocRunLock() {
        if (!m_held)
            return;
        try {
            while (ZuvelGenKeyIntf && !ZuvelGenKeyIntf->UnLockRec(QStringLiteral("DOCRUN"), m_id)) {
                if (MessageDlg(waitText(), mtInformation, mbOKCancel) == mrCancel)
                    break;
            }
        } catch (const std::exception&) {
        }
    }
    // Not copyable, so the lock is released at most once.
    TDocRunLock(const TDocRunLock&) = delete;
    TDocRunLock& operator=(const TDocRunLock&) = delete;

    // False when there is no key generator or the operator cancelled the wait.
    bool Acquire() {
        if (!ZuvelGenKeyIntf)
            return false;
        // LockRec returns false while another user holds this sequence. OK tries again; Cancel
        // gives up and leaves m_held false.
        while (!ZuvelGenKeyIntf->LockRec(QStringLiteral("DOCRUN"), m_id)) {
            if (MessageDlg(waitText(), mtInformation, mbOKCancel) == mrCancel)
                return false;
        }
        m_held = true;
        return true;
    }

private:
    QString m_id;
    bool m_held = false;
};

// Stored means the sequence was written. Lost means another program changed DOCRUN first, so the
// draw is repeated. Failed stops with an error.
enum class Draw { Stored, Lost, Failed };

// Any query error counts as no row, so the caller rethrows the original insert error.
bool rowExists(TSQLConnection& conn, const QString& sql) {
    try {
        TSQLQuery query(&conn);
        query.SetSQLText(sql);
        query.Open();
        return !query.Eof();
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

TDocTypeRow TDocTypeRow::FromQuery(const TSQLQuery& query) {
    TDocTypeRow row;
    row.DT_KEY = query.FieldByName(QStringLiteral("DT_KEY")).AsInteger();
    row.DT_RUNTYPE = query.FieldByName(QStringLiteral("DT_RUNTYPE")).AsInteger();
    row.DT_PREFIX = query.FieldByName(QStringLiteral("DT_PREFIX")).AsString();
    row.DT_DIGIT = query.FieldByName(QStringLiteral("DT_DIGIT")).AsInteger();
    row.DT_BOOKSIZE = query.FieldByName(QStringLiteral("DT_BOOKSIZE")).AsInteger();
    row.DT_DOCCODE = query.FieldByName(QStringLiteral("DT_DOCCODE")).AsString();
    row.DT_THAIDESC = query.FieldByName(QStringLiteral("DT_THAIDESC")).AsString();
    return row;
}

// Run types 4, 5, 7 and 8 restart every month, 3, 6, 9 and 10 every year with month 0, and all
// others never (year and month 0). Example: 15 March 2024 gives {2024, 3} with run type 7 and
// {2024, 0} with run type 9.
TDocRunPeriod DocRunPeriod(std::int32_t runType, TDateTime date) {
    int y = 0, m = 0, d = 0;
    DecodeDate(date, y, m, d);
    switch (runType) {
    case 4:
    case 5:
    case 7:
    case 8:
        return {y, m};
    case 3:
    case 6:
    case 9:
    case 10:
        return {y, 0};
    default:
        return {0, 0};
    }
}

// The width left for the number is DT_DIGIT minus the prefix and the run type's fixed date part: 5
// for a four-digit year and "/", 7 for year, month and "/", 3 for a two-digit year and "/".
// Example: prefix "IV", DT_DIGIT 12, run type 4, March 2024, seq 5: width 12 - 2 - 7 = 3, giving
// "IV256703/005".
QString BuildDocumentRef(const TDocTypeRow& row, std::int32_t seq, TDateTime date, int& widthShortfall) {
    widthShortfall = 0;
    int y = 0, m = 0, d = 0;
    DecodeDate(date, y, m, d);
    // b is the Christian year plus 543, used by run types 3, 4, 5 and 10; types 6 to 9 use the
    // Christian year.
    const int b = y + 543;
    const QString& p = row.DT_PREFIX;
    const int l = static_cast<int>(p.size());
    const int digit = row.DT_DIGIT;
    const QString mm = padded(m, 2);
    const int size = row.DT_BOOKSIZE;
    // Book numbering applies only to run types 2 and 11 with a book size of at least 1; otherwise
    // they format like run type 1.
    const bool books = (row.DT_RUNTYPE == 2 || row.DT_RUNTYPE == 11) && size >= 1;

    int width = 0;
    switch (row.DT_RUNTYPE) {
    case 1:
        width = digit - l;
        break;
    case 2:
    case 11:
        // Leaves room for the book number and "/", but never goes below the digit count of the
        // book size. Example: prefix "R", DT_DIGIT 10, DT_BOOKSIZE 50 give max(10 - 1 - 2 - 1, 2)
        // = 6.
        width = books ? std::max(digit - l - digitsOf(size) - 1, digitsOf(size)) : digit - l;
        break;
    case 3:
    case 5:
    case 6:
    case 8:
        width = digit - l - 5;
        break;
    case 4:
    case 7:
        width = digit - l - 7;
        break;
    case 9:
    case 10:
        width = digit - l - 3;
        break;
    // Run types 0 or below and above 11 give an empty reference with no shortfall.
    default:
        return {};
    }
    if (width < 0) {
        widthShortfall = -width;
        // A shortfall still yields a reference, with the sequence padded to 8 digits, which the
        // caller reports and returns.
        return QStringLiteral("E-") + p + padded(seq, 8);
    }
    const QString s = padded(seq, width);
    switch (row.DT_RUNTYPE) {
    case 1:
        return Format(QStringLiteral("%s%s"), {p, s});
    case 2:
    case 11: {
        if (!books)
            return Format(QStringLiteral("%s%s"), {p, s});
        // Books count from 1: with size 50, seq 50 is in book 1 and seq 51 in book 2. Run type 2
        // restarts the number in each book ("R02/000001" for seq 51), while run type 11 keeps the
        // running sequence ("R02/000051").
        const std::int64_t book = (seq - 1) / size;
        const QString bookText = padded(book + 1, digitsOf(size));
        if (row.DT_RUNTYPE == 2)
            return Format(QStringLiteral("%s%s/%s"), {p, bookText, padded(seq - book * size, width)});
        return Format(QStringLiteral("%s%s/%s"), {p, bookText, s});
    }
    case 3:
        return Format(QStringLiteral("%s%d/%s"), {p, b, s});
    case 4:
        return Format(QStringLiteral("%s%s%s/%s"), {p, padded(b, 4), mm, s});
    case 5:
        return Format(QStringLiteral("%s%s%s/%s"), {p, padded(b % 100, 2), mm, s});
    case 6:
        return Format(QStringLiteral("%s%d/%s"), {p, y, s});
    case 7:
        return Format(QStringLiteral("%s%s%s/%s"), {p, padded(y, 4), mm, s});
    case 8:
        return Format(QStringLiteral("%s%s%s/%s"), {p, padded(y % 100, 2), mm, s});
    case 9:
        return Format(QStringLiteral("%s%s/%s"), {p, padded(y % 100, 2), s});
    case 10:
        return Format(QStringLiteral("%s%s/%s"), {p, padded(b % 100, 2), s});
    default:
        return {};
    }
}

TZuvelNewKey::TZuvelNewKey(TSQLConnection* connection) : m_connection(connection) {}

std::int32_t TZuvelNewKey::NextTableKey(const QString& table, std::int32_t count) {
    return ZuvelGenKeyIntf ? ZuvelGenKeyIntf->NextKey(table, count) : 0;
}

std::int32_t TZuvelNewKey::NextDocRunKey() {
    return NextTableKey(QStringLiteral("DOCRUN"), 1);
}

std::int32_t TZuvelNewKey::NextDocRunSeq(std::int32_t dtKey, std::int32_t runType, TDateTime date) {
    if (!m_connection || !ZuvelGenKeyIntf)
        return 0;
    TSQLConnection& conn = *m_connection;
    QString stamp;
    try {
        // The stamp is fetched once, before the lock, and written as DR_LASTUPD by whichever
        // statement stores the draw.
        stamp = SQLNextRpl(conn);
    } catch (const std::exception&) {
        return 0; // shown where it failed
    }
    const TDocRunPeriod period = DocRunPeriod(runType, date);
    // The lock id is kind, year and month, such as "12.2024.3", so draws for other kinds or
    // periods are not blocked. The lock is released when it leaves scope, on every return below.
    TDocRunLock lock(Format(QStringLiteral("%d.%d.%d"), {dtKey, period.Year, period.Month}));
    if (!lock.Acquire())
        return 0;

    const QString select = Format(
        QStringLiteral(
            "SELECT DR_SEQ, DR_KEY FROM DOCRUN WHERE (DR_DT = %d) AND (DR_YEAR = %d) AND (DR_MONTH = %d)"),
        {dtKey, period.Year, period.Month});
    // The first three attempts run at once; later ones wait min(attempt, 50) * 100 microseconds,
    // from 300 up to 5000.
    for (int attempt = 0; attempt < kDrawAttempts; ++attempt) {
        if (attempt > 2)
            QThread::usleep(static_cast<unsigned long>(std::min(attempt, 50) * 100));
        TSQLQuery query(&conn);
        RunSQL(query, select, true);
        if (!query.Active())
            return 0;
        QString statement;
        std::int32_t seq = 0;
        Draw draw = Draw::Failed;
        try {
            // No row yet for this period: the sequence starts at 1 under a new DOCRUN key.
            if (query.Eof()) {
                query.Close();
                seq = 1;
                const std::int32_t key = NextDocRunKey();
                statement =
                    Format(QStringLiteral("INSERT INTO DOCRUN (DR_KEY, DR_DT, DR_YEAR, DR_MONTH, DR_SEQ, "
                                          "DR_LASTUPD) VALUES (%d, %d, %d, %d, %d, '%s')"),
                           {key, dtKey, period.Year, period.Month, seq, stamp});
                try {
                    // Any row count other than 1 ends the draw as Failed.
                    draw = conn.ExecuteDirect(statement) == 1 ? Draw::Stored : Draw::Failed;
                } catch (const std::exception&) {
                    // Another program stored the period's row or took the key meanwhile: draw again.
                    if (rowExists(conn, select) ||
                        rowExists(conn, Format(QStringLiteral("SELECT DR_KEY FROM DOCRUN WHERE DR_KEY = %d"),
                                               {key})))
                        draw = Draw::Lost;
                    else
                        throw;
                }
            } else {
                const std::int32_t current = query.FieldByName(QStringLiteral("DR_SEQ")).AsInteger();
                const std::int32_t key = query.FieldByName(QStringLiteral("DR_KEY")).AsInteger();
                query.Close();
                seq = current + 1;
                // The update matches only while DR_SEQ still holds the value read: current 41
                // writes 42 WHERE DR_SEQ = 41. If another program stored 42 first, no row changes,
                // the draw is Lost, and the next attempt reads the new value.
                statement = Format(
                    QStringLiteral("UPDATE DOCRUN SET DR_SEQ = %d, DR_LASTUPD = '%s' WHERE (DR_KEY = %d) "
                                   "AND (DR_SEQ = %d)"),
                    {seq, stamp, key, current});
                draw = conn.ExecuteDirect(statement) == 1 ? Draw::Stored : Draw::Lost;
            }
        } catch (const EAbort&) {
            // An abort ends silently. Other errors show the statement being run, or the select
            // when none was built yet.
            return 0;
        } catch (const std::exception& e) {
            ShowStatementError(TZuvelApplication::ExceptionMessage(e),
                               statement.isEmpty() ? select : statement);
            return 0;
        }
        if (draw == Draw::Stored)
            return seq;
        if (draw == Draw::Failed) {
            ShowStatementError(QStringLiteral("No row was stored"), statement);
            return 0;
        }
    }
    // Reached only after 1000 Lost draws in a row.
    ShowStatementError(QStringLiteral("DOCRUN was changed by other programs too often"), select);
    return 0;
}

std::optional<QString> TZuvelNewKey::FormatRef(const TDocTypeRow& row, const QString& currentRef,
                                               TDateTime date) {
    // An existing reference, or a kind with run type 0 or below, is kept without drawing. Only an
    // empty reference or the rstrNextRef text gets a new one.
    if (!(currentRef.isEmpty() || currentRef == rstrNextRef.text()) || row.DT_RUNTYPE <= 0)
        return currentRef;
    const std::int32_t seq = NextDocRunSeq(row.DT_KEY, row.DT_RUNTYPE, date);
    if (seq <= 0)
        return std::nullopt;
    // Run types above 11 still use up a sequence but keep currentRef, as BuildDocumentRef has no
    // format for them.
    if (row.DT_RUNTYPE > 11)
        return currentRef;
    int shortfall = 0;
    const QString ref = BuildDocumentRef(row, seq, date, shortfall);
    // The too-short format is reported to the operator, yet the "E-" reference is still returned.
    if (shortfall > 0)
        MessageDlg(
            Format(QStringLiteral("จำนวนหลักที่กำหนดในรูปแบบเลขที่เอกสาร\r\n%s %s\r\nไม่เพียงพอที่จะรองรับเลขที่เอกส"
                                  "ารถัดไปได้\r\nอย่างน้อยต้องเพิ่มอีก %d หลัก\r\nโปรแกรมได้เลขที่ %s แทน"),
                   {row.DT_DOCCODE, row.DT_THAIDESC, shortfall + 3, ref}),
            mtError, mbOK);
    return ref;
}

QString TZuvelNewKey::FormatDocumentRef(const TDocTypeRow& row, const QString& currentRef, TDateTime date) {
    return FormatRef(row, currentRef, date).value_or(QStringLiteral("?"));
}

QString TZuvelNewKey::FormatDocumentRef(const TSQLQuery& row, const QString& currentRef, TDateTime date) {
    return FormatDocumentRef(TDocTypeRow::FromQuery(row), currentRef, date);
}

QString TZuvelNewKey::NewDocumentRef(std::int32_t dtKey, TDateTime date) {
    if (!m_connection)
        return QStringLiteral("?");
    TSQLQuery docType(m_connection);
    RunSQL(docType, Format(QStringLiteral("SELECT * FROM DOCTYPE WHERE DT_KEY=%d"), {dtKey}), true);
    if (!docType.Active() || docType.Eof())
        return QStringLiteral("?");
    const TDocTypeRow row = TDocTypeRow::FromQuery(docType);
    docType.Close();

    QString ref;
    // Each pass draws a new sequence, so a reference already stored in DOCINFO for this kind is
    // skipped and its number is used up.
    for (;;) {
        const std::optional<QString> built = FormatRef(row, QString(), date);
        if (!built)
            return QStringLiteral("?");
        ref = *built;
        // An empty reference comes from a run type of 0 or below or above 11; it ends the search,
        // and a timestamp is used instead.
        if (ref.isEmpty())
            break;
        TSQLQuery taken(m_connection);
        // Parameters are bound, so the reference text never becomes part of the SQL.
        taken.SetSQLText(QStringLiteral("SELECT DI_KEY FROM DOCINFO WHERE DI_REF=:REF AND DI_DT=:DT"));
        taken.ParamByName(QStringLiteral("REF")).SetAsString(ref);
        taken.ParamByName(QStringLiteral("DT")).SetAsInteger(row.DT_KEY);
        try {
            taken.Open();
        } catch (const std::exception& e) {
            ShowStatementError(TZuvelApplication::ExceptionMessage(e), taken.SQLText());
            return QStringLiteral("?");
        }
        if (taken.Eof())
            break;
    }
    if (ref.isEmpty())
        ref = FormatDateTime(QStringLiteral("yyyymmddhhnnsszz"), Now());
    return ref;
}

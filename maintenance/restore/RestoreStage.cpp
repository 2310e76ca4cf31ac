#include "maintenance/restore/RestoreStage.h"

#include "maintenance/backup/TableIO.h"
#include "maintenance/restore/StatementTargets.h"
#include "platform/core/Exceptions.h"
#include "platform/sql/SqlError.h"
#include "platform/sql/SqlQuery.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <set>
#include <vector>

using namespace zv;

namespace {

const QString kOldPrefix = QStringLiteral("ZVOLD$"); // copies of the tables a restore in place changes
// Rows other programs wrote into a table in place between its making and its guard.
const QString kKeptPrefix = QStringLiteral("ZVOLD$K");
// Tables a script makes in place, under these names until they are guarded.
const QString kMadePrefix = QStringLiteral("ZVOLD$N");
// Triggers that refuse other sessions' writes to a table a restore in place works on.
const QString kGuardPrefix = QStringLiteral("ZVGUARD$");
const QString kCopySuffix = QStringLiteral("_zvrestore");
const QString kOldSuffix = QStringLiteral("_zvold");
// The triggers and views a restore owes the database until it has made them again.
const QString kOwed = QStringLiteral("ZVRESTORE$OWED");
// A restore on a copy, at its end: the copy's tables staged in the database under names of their
// own, and the replaced tables moved aside; the record of the exchange before and after it.
const QString kStagedPrefix = QStringLiteral("ZVNEW$");
const QString kReplacedPrefix = QStringLiteral("ZVOLD$X");
const QString kSwapRecord = QStringLiteral("ZVRESTORE$SWAP");
const QString kSwappedRecord = QStringLiteral("ZVRESTORE$SWAPPED");
// Names the copy's foreign keys are staged under while the database's tables hold theirs.
const QString kForeignKeyPrefix = QStringLiteral("ZVFK$");
constexpr int kMariaNameMax = 64;

QStringList column(TSQLConnection& conn, const QString& sql, int index = 0) {
    TSQLQuery q(&conn);
    q.ParamCheck = false;
    q.SetSQLText(sql);
    q.Open();
    QStringList values;
    for (; !q.Eof(); q.Next())
        values.append(q.Fields(index).AsString());
    return values;
}

QString qualified(const QString& database, const QString& table) {
    return MariaQuotedName(database) + u'.' + MariaQuotedName(table);
}

bool containsName(const QStringList& names, const QString& name) {
    return names.contains(name, Qt::CaseInsensitive);
}

// A work database of a database: its name and the suffix; when that is longer than a name may be,
// the name cut, a digest of the whole name and the suffix, so that each database has its own.
QString workNameOf(const QString& database, const QString& suffix) {
    if (database.size() + suffix.size() <= kMariaNameMax)
        return database + suffix;
    const QString digest =
        u'$' + QString::fromLatin1(
                   QCryptographicHash::hash(database.toUtf8(), QCryptographicHash::Sha256).toHex().left(12));
    QString cut = database.left(kMariaNameMax - suffix.size() - digest.size());
    if (!cut.isEmpty() && cut.back().isHighSurrogate())
        cut.chop(1);
    return cut + digest + suffix;
}

QString copyNameOf(const QString& database) {
    return workNameOf(database, kCopySuffix);
}

QString oldNameOf(const QString& database) {
    return workNameOf(database, kOldSuffix);
}

bool schemaExists(TSQLConnection& conn, const QString& database) {
    return !column(conn, QStringLiteral("SELECT 1 FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ") +
                             conn.QuoteLiteral(database))
                .isEmpty();
}

bool tableExists(TSQLConnection& conn, const QString& database, const QString& table) {
    return !column(conn, QStringLiteral("SELECT 1 FROM information_schema.TABLES WHERE TABLE_SCHEMA = ") +
                             conn.QuoteLiteral(database) + QStringLiteral(" AND TABLE_NAME = ") +
                             conn.QuoteLiteral(table))
                .isEmpty();
}

// Runs statements under an sql_mode of their own, each through SET STATEMENT, so the session's
// own mode (and the quoting that relies on it) never changes. The text is still read under the
// session's mode: a trigger body is kept as written and read again under its own mode when it runs.
void runUnderMode(TSQLConnection& conn, const QString& mode, const QStringList& statements) {
    const QString prefix =
        QStringLiteral("SET STATEMENT sql_mode = ") + conn.QuoteLiteral(mode) + QStringLiteral(" FOR ");
    for (const QString& statement : statements)
        conn.ExecuteDirect(prefix + statement);
}

} // namespace

std::vector<QStringList> RestoreQueryRows(TSQLConnection& conn, const QString& sql, const QString& table) {
    TSQLQuery q(&conn);
    q.ParamCheck = !table.isNull();
    q.SetSQLText(sql);
    if (!table.isNull())
        q.ParamByName(QStringLiteral("T")).SetAsString(table);
    q.Open();
    std::vector<QStringList> all;
    for (; !q.Eof(); q.Next()) {
        QStringList row;
        for (int i = 0; i < q.FieldCount(); ++i)
            row.append(q.Fields(i).AsString());
        all.push_back(row);
    }
    return all;
}

QString MariaStandardLiterals(const QString& sql) {
    QString out;
    out.reserve(sql.size());
    for (qsizetype i = 0; i < sql.size();) {
        const QChar c = sql.at(i);
        if (c == u'`') { // a name, a backquote in it doubled
            qsizetype end = i + 1;
            while (end < sql.size() &&
                   !(sql.at(end) == u'`' && (end + 1 >= sql.size() || sql.at(end + 1) != u'`')))
                end += sql.at(end) == u'`' ? 2 : 1;
            out += QStringView(sql).mid(i, end + 1 - i);
            i = end + 1;
            continue;
        }
        if (c != u'\'' && c != u'"') {
            out += c;
            ++i;
            continue;
        }
        QString value;
        for (++i; i < sql.size(); ++i) {
            const QChar d = sql.at(i);
            if (d == u'\\' && i + 1 < sql.size()) {
                const QChar e = sql.at(++i);
                static const QString from = QStringLiteral("0bnrtZ");
                static constexpr char16_t to[] = {u'\0', u'\b', u'\n', u'\r', u'\t', u'\x1A'};
                if (e == u'%' || e == u'_') // kept for LIKE
                    value += u'\\';
                const qsizetype k = from.indexOf(e);
                value += k >= 0 ? QChar(to[k]) : e;
            } else if (d == c) {
                if (i + 1 < sql.size() && sql.at(i + 1) == c) {
                    value += c;
                    ++i;
                } else {
                    ++i;
                    break;
                }
            } else {
                value += d;
            }
        }
        out += u'\'' + value.replace(u'\'', QStringLiteral("''")) + u'\'';
    }
    return out;
}

namespace {

// Makes again a table or view that the server showed: its literals are written with backslash
// escapes, so they are turned into the session's form first.
void makeShown(TSQLConnection& conn, const QString& statement) {
    conn.ExecuteDirect(MariaStandardLiterals(statement));
}

// A trigger or view to make again: its name, the table of a trigger, the sql_mode it is made
// under and the statement that makes it.
struct TOwed {
    QString kind; // "T" trigger, "V" view, "X" view to drop, "F" foreign key staged under name
                  // (its own name in mode, its definition as shown, without the name, in statement)
    QString name;
    QString table;
    // A trigger's sql_mode, and on lines after it its character_set_client and
    // collation_connection; shown tables and views are made under the session's.
    QString mode;
    QString statement;
};

// Triggers of the tables of a database (every table when tables is null, names compared without
// case unless exact), in the order they fire; guards are not among them.
std::vector<TOwed> triggersOf(TSQLConnection& conn, const QString& database, const QStringList* tables,
                              bool exact = false) {
    std::vector<TOwed> triggers;
    for (const QStringList& row : RestoreQueryRows(
             conn, QStringLiteral("SELECT TRIGGER_NAME, EVENT_OBJECT_TABLE FROM information_schema.TRIGGERS "
                                  "WHERE BINARY TRIGGER_SCHEMA = ") +
                       conn.QuoteLiteral(database) +
                       QStringLiteral(" ORDER BY EVENT_OBJECT_TABLE, EVENT_MANIPULATION, ACTION_TIMING, "
                                      "ACTION_ORDER"))) {
        if ((tables && !(exact ? tables->contains(row.value(1)) : containsName(*tables, row.value(1)))) ||
            row.value(0).startsWith(kGuardPrefix, Qt::CaseInsensitive))
            continue;
        const std::vector<QStringList> shown = RestoreQueryRows(conn, QStringLiteral("SHOW CREATE TRIGGER ") +
                                                                          qualified(database, row.value(0)));
        if (shown.empty())
            continue;
        triggers.push_back({QStringLiteral("T"), row.value(0), row.value(1),
                            QStringList(shown.front().mid(1, 1) + shown.front().mid(3, 2)).join(u'\n'),
                            shown.front().value(2)});
    }
    return triggers;
}

// Views of a database, as statements that make them again, their references to tables of the
// database named in from moved to database to (every reference when names is null).
std::vector<TOwed> viewsOf(TSQLConnection& conn, const QString& database, const QStringList& only,
                           const QString& from, const QString& to, const QStringList* names) {
    std::vector<TOwed> views;
    const QRegularExpression reference(QRegularExpression::escape(MariaQuotedName(from)) +
                                       QStringLiteral("\\.`((?:[^`]|``)+)`"));
    for (const QStringList& row : RestoreQueryRows(
             conn,
             QStringLiteral("SELECT TABLE_NAME, VIEW_DEFINITION, CHECK_OPTION, SECURITY_TYPE, ALGORITHM "
                            "FROM information_schema.VIEWS WHERE TABLE_SCHEMA = ") +
                 conn.QuoteLiteral(database) + QStringLiteral(" ORDER BY TABLE_NAME"))) {
        if (!containsName(only, row.value(0)))
            continue;
        QString definition;
        qsizetype done = 0;
        for (auto it = reference.globalMatch(row.value(1)); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString name = m.captured(1).replace(QStringLiteral("``"), QStringLiteral("`"));
            definition += row.value(1).mid(done, m.capturedStart() - done);
            definition += !names || containsName(*names, name) ? qualified(to, name) : m.captured(0);
            done = m.capturedEnd();
        }
        definition += row.value(1).mid(done);
        QString statement = QStringLiteral("CREATE OR REPLACE ");
        if (!row.value(4).isEmpty())
            statement += QStringLiteral("ALGORITHM=") + row.value(4) + u' ';
        statement += QStringLiteral("SQL SECURITY ") + row.value(3) + QStringLiteral(" VIEW ") +
                     qualified(to, row.value(0)) + QStringLiteral(" AS ") + definition;
        if (row.value(2) != QStringLiteral("NONE") && !row.value(2).isEmpty())
            statement += QStringLiteral(" WITH ") + row.value(2) + QStringLiteral(" CHECK OPTION");
        views.push_back({QStringLiteral("V"), row.value(0), {}, {}, statement});
    }
    return views;
}

// Makes views whose statements may depend on each other: those that fail are tried again as long
// as another one succeeded. Throws the last failure.
void makeViews(TSQLConnection& conn, std::vector<TOwed> views) {
    while (!views.empty()) {
        std::vector<TOwed> failed;
        QString error;
        for (const TOwed& view : views) {
            try {
                makeShown(conn, view.statement);
            } catch (const std::exception& e) {
                failed.push_back(view);
                error = QString::fromUtf8(e.what());
            }
        }
        if (failed.size() == views.size())
            throw EDatabaseError(error);
        views = std::move(failed);
    }
}

// Makes a trigger under its own sql_mode, character set and collation, the session's put back
// after. The statement is sent in UTF-8: a character set of the trigger's other than that is
// taken only for a statement in ASCII, which reads the same in it.
void makeTriggerAsShown(TSQLConnection& conn, const TOwed& trigger) {
    const QString mode = trigger.mode.section(u'\n', 0, 0);
    const QString charset = trigger.mode.section(u'\n', 1, 1);
    const QString collation = trigger.mode.section(u'\n', 2, 2);
    bool ascii = true;
    for (const QChar c : trigger.statement)
        ascii = ascii && c.unicode() < 0x80;
    const bool client =
        !charset.isEmpty() && (ascii || charset.startsWith(QStringLiteral("utf8"), Qt::CaseInsensitive));
    if (!client && collation.isEmpty()) {
        runUnderMode(conn, mode, {trigger.statement});
        return;
    }
    const QStringList before = RestoreQueryRows(conn, QStringLiteral("SELECT @@SESSION.character_set_client, "
                                                                     "@@SESSION.collation_connection"))
                                   .front();
    QStringList set;
    if (client)
        set.append(QStringLiteral("character_set_client = ") + conn.QuoteLiteral(charset));
    if (!collation.isEmpty())
        set.append(QStringLiteral("collation_connection = ") + conn.QuoteLiteral(collation));
    const auto putBack = [&] {
        conn.ExecuteDirect(QStringLiteral("SET SESSION character_set_client = ") +
                           conn.QuoteLiteral(before.value(0)) + QStringLiteral(", collation_connection = ") +
                           conn.QuoteLiteral(before.value(1)));
    };
    conn.ExecuteDirect(QStringLiteral("SET SESSION ") + set.join(QStringLiteral(", ")));
    try {
        runUnderMode(conn, mode, {trigger.statement});
    } catch (...) {
        putBack();
        throw;
    }
    putBack();
}

// Makes a trigger; one whose definer the login may not name is made with the login as definer.
void makeTrigger(TSQLConnection& conn, const TOwed& trigger) {
    try {
        makeTriggerAsShown(conn, trigger);
    } catch (const ESQLError& e) {
        static const QRegularExpression definer(
            QStringLiteral("^\\s*CREATE\\s+DEFINER\\s*=\\s*(?:`(?:[^`]|``)*`|'(?:[^']|'')*'|[^@\\s]+)@"
                           "(?:`(?:[^`]|``)*`|'(?:[^']|'')*'|\\S+)\\s+"),
            QRegularExpression::CaseInsensitiveOption);
        if (e.NativeCode() != QStringLiteral("1227") || !definer.match(trigger.statement).hasMatch())
            throw;
        TOwed own = trigger;
        own.statement.replace(definer, QStringLiteral("CREATE "));
        makeTriggerAsShown(conn, own);
    }
}

// Makes the triggers that the database lacks.
void makeTriggers(TSQLConnection& conn, const QString& database, const std::vector<TOwed>& triggers) {
    const QStringList present = column(
        conn, QStringLiteral(
                  "SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE BINARY TRIGGER_SCHEMA = ") +
                  conn.QuoteLiteral(database));
    QString failed;
    for (const TOwed& trigger : triggers) {
        if (containsName(present, trigger.name))
            continue;
        try {
            makeTrigger(conn, trigger);
        } catch (const std::exception& e) {
            failed = QString::fromUtf8(e.what());
        }
    }
    if (!failed.isEmpty())
        throw EDatabaseError(failed);
}

void createOwed(TSQLConnection& conn, const QString& database) {
    conn.ExecuteDirect(
        QStringLiteral("CREATE TABLE ") + qualified(database, kOwed) +
        QStringLiteral(" (SIDE VARCHAR(4) NOT NULL, SEQ INTEGER NOT NULL, KIND CHAR(1) NOT NULL, "
                       "NAME VARCHAR(64) NOT NULL, TBL VARCHAR(64) NOT NULL, MODE TEXT NOT NULL, "
                       "STMT LONGTEXT NOT NULL, PRIMARY KEY (SIDE, SEQ)) ENGINE=InnoDB"));
}

void writeOwed(TSQLConnection& conn, const QString& database, const QString& side,
               const std::vector<TOwed>& owed) {
    int n = 0;
    for (const TOwed& o : owed)
        conn.ExecuteDirect(QStringLiteral("INSERT INTO ") + qualified(database, kOwed) +
                           QStringLiteral(" VALUES (") + conn.QuoteLiteral(side) + u',' +
                           QString::number(++n) + u',' + conn.QuoteLiteral(o.kind) + u',' +
                           conn.QuoteLiteral(o.name) + u',' + conn.QuoteLiteral(o.table) + u',' +
                           conn.QuoteLiteral(o.mode) + u',' + conn.QuoteLiteral(o.statement) + u')');
}

std::vector<TOwed> readOwed(TSQLConnection& conn, const QString& database, const QString& side,
                            const QString& kind, const QString& record = kOwed) {
    std::vector<TOwed> owed;
    for (const QStringList& row :
         RestoreQueryRows(conn, QStringLiteral("SELECT KIND, NAME, TBL, MODE, STMT FROM ") +
                                    qualified(database, record) + QStringLiteral(" WHERE SIDE = ") +
                                    conn.QuoteLiteral(side) + QStringLiteral(" AND KIND = ") +
                                    conn.QuoteLiteral(kind) + QStringLiteral(" ORDER BY SEQ")))
        owed.push_back({row.value(0), row.value(1), row.value(2), row.value(3), row.value(4)});
    return owed;
}

// Foreign keys unchecked on a connection while tables they join are dropped.
class TForeignKeysOff {
public:
    explicit TForeignKeysOff(TSQLConnection& conn) : m_conn(conn) {
        m_conn.ExecuteDirect(QStringLiteral("SET FOREIGN_KEY_CHECKS=0"));
    }
    ~TForeignKeysOff() {
        try {
            m_conn.ExecuteDirect(QStringLiteral("SET FOREIGN_KEY_CHECKS=1"));
        } catch (const std::exception&) {
        }
    }
    TForeignKeysOff(const TForeignKeysOff&) = delete;
    TForeignKeysOff& operator=(const TForeignKeysOff&) = delete;

private:
    TSQLConnection& m_conn;
};

// The session waits for other sessions' holds on tables only a bounded time while it lives.
class TBoundedLockWait {
public:
    explicit TBoundedLockWait(TSQLConnection& conn) : m_conn(conn) {
        m_before = column(conn, QStringLiteral("SELECT @@SESSION.lock_wait_timeout")).value(0);
        conn.ExecuteDirect(
            QStringLiteral("SET SESSION lock_wait_timeout = %1").arg(RestoreLockWaitSeconds()));
    }
    ~TBoundedLockWait() {
        try {
            m_conn.ExecuteDirect(QStringLiteral("SET SESSION lock_wait_timeout = ") +
                                 QString::number(m_before.toLongLong()));
        } catch (const std::exception&) {
        }
    }
    TBoundedLockWait(const TBoundedLockWait&) = delete;
    TBoundedLockWait& operator=(const TBoundedLockWait&) = delete;

private:
    TSQLConnection& m_conn;
    QString m_before;
};

// A failure that says another session holds a table, in words; others as they are.
[[noreturn]] void rethrowBusy(const std::exception& e) {
    const auto* sql = dynamic_cast<const ESQLError*>(&e);
    if ((sql && sql->NativeCode() == QStringLiteral("1205")) ||
        QString::fromUtf8(e.what()).contains(QStringLiteral("database is locked")))
        throw EDatabaseError(RestoreTableBusyMessage() + QStringLiteral("\r\n") +
                             QString::fromUtf8(e.what()));
    throw;
}

// In place: the record sits in the database itself under this side. Its row 0 holds the phase:
// while the copies are made ("saving", or no row yet) nothing has changed; from "working" on the
// tables in scope may be changed and are made again from the record ("back" once that has begun);
// at "clean" they are as they should stay and only the copies and the record go.
const QString kHere = QStringLiteral("here");
const QString kSaving = QStringLiteral("saving");
const QString kWorking = QStringLiteral("working");
const QString kBack = QStringLiteral("back");
const QString kClean = QStringLiteral("clean");

void setPhase(TSQLConnection& conn, const QString& database, const QString& phase) {
    conn.ExecuteDirect(QStringLiteral("UPDATE ") + qualified(database, kOwed) +
                       QStringLiteral(" SET NAME = ") + conn.QuoteLiteral(phase) +
                       QStringLiteral(" WHERE SIDE = ") + conn.QuoteLiteral(kHere) +
                       QStringLiteral(" AND SEQ = 0"));
}

// The stored columns of a table, quoted and joined, for copying its rows.
QString storedColumns(TSQLConnection& conn, const QString& database, const QString& table) {
    QStringList names;
    for (const QString& name :
         column(conn,
                QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ") +
                    conn.QuoteLiteral(database) + QStringLiteral(" AND TABLE_NAME = ") +
                    conn.QuoteLiteral(table) +
                    QStringLiteral(" AND IS_GENERATED = 'NEVER' ORDER BY ORDINAL_POSITION")))
        names.append(MariaQuotedName(name));
    return names.join(u',');
}

void copyRows(TSQLConnection& conn, const QString& database, const QString& from, const QString& to) {
    const QString columns = storedColumns(conn, database, from);
    conn.ExecuteDirect(QStringLiteral("INSERT INTO ") + qualified(database, to) + QStringLiteral(" (") +
                       columns + QStringLiteral(") SELECT ") + columns + QStringLiteral(" FROM ") +
                       qualified(database, from));
}

// The guards of a database, on any table.
void dropGuards(TSQLConnection& conn, const QString& database) {
    for (const QString& trigger :
         column(conn,
                QStringLiteral(
                    "SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE BINARY TRIGGER_SCHEMA = ") +
                    conn.QuoteLiteral(database)))
        if (trigger.startsWith(kGuardPrefix, Qt::CaseInsensitive))
            conn.ExecuteDirect(QStringLiteral("DROP TRIGGER IF EXISTS ") + qualified(database, trigger));
}

// Moves the rows of a table just made and guarded, which only other sessions wrote, aside until
// the table is put back. Recorded first: a killed process leaves them to the next put back.
void keepAside(TSQLConnection& conn, const QString& database, const QString& table) {
    if (column(conn, QStringLiteral("SELECT COUNT(*) FROM ") + qualified(database, table))
            .value(0)
            .toLongLong() == 0)
        return;
    const QString seq =
        column(conn, QStringLiteral("SELECT COALESCE(MAX(SEQ), 0) + 1 FROM ") + qualified(database, kOwed) +
                         QStringLiteral(" WHERE SIDE = ") + conn.QuoteLiteral(kHere))
            .value(0);
    const QString kept = kKeptPrefix + seq;
    conn.ExecuteDirect(QStringLiteral("INSERT INTO ") + qualified(database, kOwed) +
                       QStringLiteral(" VALUES (") + conn.QuoteLiteral(kHere) + u',' + seq +
                       QStringLiteral(", 'K', ") + conn.QuoteLiteral(table) + u',' + conn.QuoteLiteral(kept) +
                       QStringLiteral(", '', '')"));
    conn.ExecuteDirect(QStringLiteral("CREATE TABLE ") + qualified(database, kept) +
                       QStringLiteral(" LIKE ") + qualified(database, table));
    copyRows(conn, database, table, kept);
    conn.ExecuteDirect(QStringLiteral("DELETE FROM ") + qualified(database, table));
}

// Puts the rows kept aside back into their table, in the columns both have.
void putKeptBack(TSQLConnection& conn, const QString& database, const TOwed& kept) {
    if (!tableExists(conn, database, kept.name) || !tableExists(conn, database, kept.table))
        return;
    const QStringList into = column(
        conn, QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ") +
                  conn.QuoteLiteral(database) + QStringLiteral(" AND TABLE_NAME = ") +
                  conn.QuoteLiteral(kept.name) + QStringLiteral(" AND IS_GENERATED = 'NEVER'"));
    QStringList common;
    for (const QString& name :
         column(conn,
                QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ") +
                    conn.QuoteLiteral(database) + QStringLiteral(" AND TABLE_NAME = ") +
                    conn.QuoteLiteral(kept.table) +
                    QStringLiteral(" AND IS_GENERATED = 'NEVER' ORDER BY ORDINAL_POSITION")))
        if (containsName(into, name))
            common.append(MariaQuotedName(name));
    if (common.isEmpty())
        return;
    conn.ExecuteDirect(QStringLiteral("INSERT INTO ") + qualified(database, kept.name) +
                       QStringLiteral(" (") + common.join(u',') + QStringLiteral(") SELECT ") +
                       common.join(u',') + QStringLiteral(" FROM ") + qualified(database, kept.table));
}

void guardTable(TSQLConnection& conn, const QString& database, const QString& table, const QString& n);
bool guarded(TSQLConnection& conn, const QString& database, const QString& table);

// Finishes what a restore in place left in the database: below "working" and at "clean" its
// copies and record go; at "working" or "back" the tables, triggers and views in scope are first
// made again as the record has them, with the rows of the copies. Each step can run again after a
// killed process.
void putBackInPlace(TSQLConnection& conn, const QString& live) {
    const QString phase = column(conn, QStringLiteral("SELECT NAME FROM ") + qualified(live, kOwed) +
                                           QStringLiteral(" WHERE SIDE = ") + conn.QuoteLiteral(kHere) +
                                           QStringLiteral(" AND SEQ = 0"))
                              .value(0);
    const std::vector<TOwed> saved = readOwed(conn, live, kHere, QStringLiteral("S"));
    if (phase == kWorking || phase == kBack) {
        int n = 0;
        if (phase == kBack) {
            // A table made again but not yet guarded when the process was killed holds only what
            // other sessions wrote since.
            for (const TOwed& table : saved) {
                if (!tableExists(conn, live, table.name) || guarded(conn, live, table.name))
                    continue;
                guardTable(conn, live, table.name, QStringLiteral("B") + QString::number(++n));
                keepAside(conn, live, table.name);
            }
        } else {
            setPhase(conn, live, kBack);
        }
        const std::vector<TOwed> views = readOwed(conn, live, kHere, QStringLiteral("V"));
        QStringList names;
        for (const TOwed& scope : readOwed(conn, live, kHere, QStringLiteral("N")))
            names += scope.statement.split(u'\n', Qt::SkipEmptyParts);
        for (const TOwed& table : saved)
            names.append(table.name);
        for (const TOwed& view : views)
            names.append(view.name);
        const auto ours = [](const QString& name) {
            return name.startsWith(kOldPrefix, Qt::CaseInsensitive) ||
                   name.compare(kOwed, Qt::CaseInsensitive) == 0;
        };
        const TForeignKeysOff unchecked(conn);
        const QStringList liveViews = column(
            conn, QStringLiteral("SELECT TABLE_NAME FROM information_schema.VIEWS WHERE TABLE_SCHEMA = ") +
                      conn.QuoteLiteral(live));
        const QStringList liveTables = conn.GetTableNames();
        // A name means the table of that name or, when the database has none, those of it in
        // another case: a shop's table whose name differs only in case is not the product's.
        const bool exact =
            column(conn, QStringLiteral("SELECT @@lower_case_table_names")).value(0) == QStringLiteral("0");
        const auto named = [&](const QString& object) {
            for (const QString& name : names)
                if (name == object || (name.compare(object, Qt::CaseInsensitive) == 0 &&
                                       !(exact && (liveTables.contains(name) || liveViews.contains(name)))))
                    return !ours(object);
            return false;
        };
        for (const QString& view : liveViews)
            if (named(view))
                conn.ExecuteDirect(QStringLiteral("DROP VIEW ") + qualified(live, view));
        for (const QString& table : liveTables)
            if (named(table))
                conn.ExecuteDirect(QStringLiteral("DROP TABLE ") + qualified(live, table));
        // Made again under a guard: a process killed while it puts them back leaves them refusing
        // other sessions' writes, which the next put back would drop.
        n = 0;
        for (const TOwed& table : saved) {
            makeShown(conn, table.statement);
            guardTable(conn, live, table.name, QStringLiteral("R") + QString::number(++n));
            keepAside(conn, live, table.name);
            copyRows(conn, live, table.table, table.name);
        }
        for (const TOwed& kept : readOwed(conn, live, kHere, QStringLiteral("K")))
            putKeptBack(conn, live, kept);
        makeTriggers(conn, live, readOwed(conn, live, kHere, QStringLiteral("T")));
        makeViews(conn, views);
        setPhase(conn, live, kClean);
    }
    dropGuards(conn, live);
    for (const TOwed& table : saved)
        conn.ExecuteDirect(QStringLiteral("DROP TABLE IF EXISTS ") + qualified(live, table.table));
    for (const TOwed& kept : readOwed(conn, live, kHere, QStringLiteral("K")))
        conn.ExecuteDirect(QStringLiteral("DROP TABLE IF EXISTS ") + qualified(live, kept.table));
    for (const QString& table : conn.GetTableNames())
        if (table.startsWith(kMadePrefix, Qt::CaseInsensitive))
            conn.ExecuteDirect(QStringLiteral("DROP TABLE IF EXISTS ") + qualified(live, table));
    conn.ExecuteDirect(QStringLiteral("DROP TABLE ") + qualified(live, kOwed));
}

// A restore holds a lock named after its database while it works: what another restore left is
// put back only by a session that holds it, never under a restore still working.
QString restoreLockName(const QString& database) {
    return QStringLiteral("zvrestore:") +
           QString::fromLatin1(QCryptographicHash::hash(database.toUtf8(), QCryptographicHash::Md5).toHex());
}

// Takes the lock, waiting for another session's hold a bounded time; throws when it cannot. A
// session may take it again while it holds it, and releases it as often.
void takeRestoreLock(TSQLConnection& conn, const QString& database) {
    const QString got =
        column(conn, QStringLiteral("SELECT GET_LOCK(") + conn.QuoteLiteral(restoreLockName(database)) +
                         QStringLiteral(", %1)").arg(RestoreLockWaitSeconds()))
            .value(0);
    if (got != QStringLiteral("1"))
        throw EDatabaseError(RestoreRunningMessage());
}

void releaseRestoreLock(TSQLConnection& conn, const QString& database) noexcept {
    try {
        column(conn,
               QStringLiteral("SELECT RELEASE_LOCK(") + conn.QuoteLiteral(restoreLockName(database)) + u')');
    } catch (const std::exception&) {
        // It goes with the session.
    }
}

// Refuses what other sessions write to a table: with the message of a restore at work while
// the session holding the database's restore lock is alive, and with that of a restore cut off
// once no session holds it (the guards outlive a killed process until its work is put back).
// The session holding the lock writes with one look at the lock per row.
void guardTable(TSQLConnection& conn, const QString& database, const QString& table, const QString& n) {
    const QString lock =
        QStringLiteral("IS_USED_LOCK(") + conn.QuoteLiteral(restoreLockName(database)) + u')';
    for (const char* event : {"INSERT", "UPDATE", "DELETE"})
        conn.ExecuteDirect(QStringLiteral("CREATE TRIGGER ") +
                           qualified(database, kGuardPrefix + n + QLatin1Char(event[0])) +
                           QStringLiteral(" BEFORE ") + QLatin1String(event) + QStringLiteral(" ON ") +
                           qualified(database, table) + QStringLiteral(" FOR EACH ROW IF NOT (") + lock +
                           QStringLiteral(" <=> CONNECTION_ID()) THEN IF ") + lock +
                           QStringLiteral(" IS NULL THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = ") +
                           conn.QuoteLiteral(RestoreCutOffMessage()) +
                           QStringLiteral("; ELSE SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = ") +
                           conn.QuoteLiteral(RestoreRunningMessage()) + QStringLiteral("; END IF; END IF"));
}

bool guarded(TSQLConnection& conn, const QString& database, const QString& table) {
    for (const QStringList& row : RestoreQueryRows(
             conn,
             QStringLiteral(
                 "SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE BINARY TRIGGER_SCHEMA = ") +
                 conn.QuoteLiteral(database) + QStringLiteral(" AND EVENT_OBJECT_TABLE = ") +
                 conn.QuoteLiteral(table)))
        if (row.value(0).startsWith(kGuardPrefix, Qt::CaseInsensitive))
            return true;
    return false;
}

// A statement whose first words, after comments, match a pattern.
bool startsWith(const QString& sql, const QString& words) {
    return QRegularExpression(
               QStringLiteral("^\\s*(?:(?:--|#)[^\\n]*(?:\\n|$)\\s*|/\\*[^!].*?\\*/\\s*)*") + words,
               QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption)
        .match(sql)
        .hasMatch();
}

// A statement that may make a table: its first word is CREATE, RENAME or ALTER. Rows are sent in
// statements that begin otherwise, so their text is not read further.
bool mayMakeTable(const QString& sql) {
    static const QRegularExpression verb(QStringLiteral("^\\s*(INSERT|UPDATE|DELETE|SELECT|SET|SHOW)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    return !verb.match(sql).hasMatch() && startsWith(sql, QStringLiteral("(?:CREATE|RENAME|ALTER)\\b"));
}

// Makes again the triggers a restore's tables had that the database lacks now (their tables were
// made again by the work), but those the work dropped by name. Throws, naming the trigger, when
// one cannot be made on the table as the restore left it.
void remakeLost(TSQLConnection& conn, const QString& database, const std::vector<TOwed>& had,
                const QStringList& dropped) {
    const QStringList present = column(
        conn, QStringLiteral(
                  "SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE BINARY TRIGGER_SCHEMA = ") +
                  conn.QuoteLiteral(database));
    for (const TOwed& trigger : had) {
        if (containsName(present, trigger.name) || containsName(dropped, trigger.name))
            continue;
        try {
            makeTriggerAsShown(conn, trigger);
        } catch (const std::exception& e) {
            throw EDatabaseError(
                QStringLiteral("นำข้อมูลกลับมาใช้งานไม่ได้ เพราะสร้างทริกเกอร์ %1 ของตาราง %2 บนตารางที่นำกลับมาไม่ได้")
                    .arg(trigger.name, trigger.table) +
                QStringLiteral("\r\n") + QString::fromUtf8(e.what()));
        }
    }
}

// A table's foreign key as the server shows it, without "CONSTRAINT `name`" ("FOREIGN KEY ...
// REFERENCES ..."); empty when the table has no key of that name.
QString foreignKeyShown(TSQLConnection& conn, const QString& database, const QString& table,
                        const QString& name) {
    const std::vector<QStringList> shown =
        RestoreQueryRows(conn, QStringLiteral("SHOW CREATE TABLE ") + qualified(database, table));
    const QString head =
        QStringLiteral("CONSTRAINT ") + MariaQuotedName(name) + QStringLiteral(" FOREIGN KEY ");
    for (QString line : shown.empty() ? QStringList() : shown.front().value(1).split(u'\n')) {
        line = line.trimmed();
        if (line.endsWith(u','))
            line.chop(1);
        if (line.startsWith(head, Qt::CaseInsensitive))
            return line.mid(head.size() - 12);
    }
    return {};
}

// Gives a table's foreign key another name in one statement, with the index of its name (the one
// the server made for it), which keeps its place: the key never is missing, and with foreign key
// checks off the server neither copies nor checks the rows.
void renameForeignKey(TSQLConnection& conn, const QString& database, const QString& table,
                      const QString& from, const QString& to, const QString& shown) {
    const bool index =
        !RestoreQueryRows(conn, QStringLiteral("SELECT 1 FROM information_schema.STATISTICS WHERE "
                                               "TABLE_SCHEMA = ") +
                                    conn.QuoteLiteral(database) + QStringLiteral(" AND TABLE_NAME = ") +
                                    conn.QuoteLiteral(table) + QStringLiteral(" AND INDEX_NAME = ") +
                                    conn.QuoteLiteral(from))
             .empty();
    conn.ExecuteDirect(QStringLiteral("ALTER TABLE ") + qualified(database, table) +
                       QStringLiteral(" DROP FOREIGN KEY ") + MariaQuotedName(from) +
                       (index ? QStringLiteral(", RENAME INDEX ") + MariaQuotedName(from) +
                                    QStringLiteral(" TO ") + MariaQuotedName(to)
                              : QString()) +
                       QStringLiteral(", ADD CONSTRAINT ") + MariaQuotedName(to) + u' ' + shown +
                       QStringLiteral(", ALGORITHM=NOCOPY"));
}

// Finishes what the exchange of a restore on a copy left: with its record under the first name
// the database's tables are as they were and the staged ones go; under the second the exchange
// was done, the replaced tables go, the triggers and views owed are made and the foreign keys
// staged under names of the restore's get their own back. Guards are left to the caller.
void putBackExchange(TSQLConnection& conn, const QString& live) {
    const TForeignKeysOff unchecked(conn);
    if (tableExists(conn, live, kSwappedRecord)) {
        for (const QString& table : conn.GetTableNames())
            if (table.startsWith(kReplacedPrefix, Qt::CaseInsensitive))
                conn.ExecuteDirect(QStringLiteral("DROP TABLE ") + qualified(live, table));
        for (const TOwed& view :
             readOwed(conn, live, QStringLiteral("copy"), QStringLiteral("X"), kSwappedRecord))
            conn.ExecuteDirect(QStringLiteral("DROP VIEW IF EXISTS ") + qualified(live, view.name));
        makeViews(conn, readOwed(conn, live, QStringLiteral("copy"), QStringLiteral("V"), kSwappedRecord));
        makeTriggers(conn, live,
                     readOwed(conn, live, QStringLiteral("copy"), QStringLiteral("T"), kSwappedRecord));
        // Their own names were held by the replaced tables, now gone.
        for (const TOwed& key :
             readOwed(conn, live, QStringLiteral("copy"), QStringLiteral("F"), kSwappedRecord))
            if (!foreignKeyShown(conn, live, key.table, key.name).isEmpty())
                renameForeignKey(conn, live, key.table, key.name, key.mode, key.statement);
        conn.ExecuteDirect(QStringLiteral("DROP TABLE ") + qualified(live, kSwappedRecord));
    }
    for (const QString& table : conn.GetTableNames())
        if (table.startsWith(kStagedPrefix, Qt::CaseInsensitive))
            conn.ExecuteDirect(QStringLiteral("DROP TABLE ") + qualified(live, table));
    conn.ExecuteDirect(QStringLiteral("DROP TABLE IF EXISTS ") + qualified(live, kSwapRecord));
}

// Tables the exchange of a restore on a copy left in the database.
bool exchangeLeft(TSQLConnection& conn) {
    for (const QString& table : conn.GetTableNames())
        if (table.startsWith(kStagedPrefix, Qt::CaseInsensitive) ||
            table.startsWith(kReplacedPrefix, Qt::CaseInsensitive) ||
            table.compare(kSwapRecord, Qt::CaseInsensitive) == 0 ||
            table.compare(kSwappedRecord, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A failure because the login lacks a right (on a database, a table, a command, or SUPER).
bool lacksRight(const std::exception& e) {
    const auto* sql = dynamic_cast<const ESQLError*>(&e);
    static const QStringList codes{QStringLiteral("1044"), QStringLiteral("1142"), QStringLiteral("1143"),
                                   QStringLiteral("1227"), QStringLiteral("1370"), QStringLiteral("1419")};
    return sql && codes.contains(sql->NativeCode());
}

// A restore in place left its record: the database still owes what it put back.
bool ownedLeft(TSQLConnection& conn, const QString& database) noexcept {
    try {
        return tableExists(conn, database, kOwed);
    } catch (const std::exception&) {
        return true;
    }
}

} // namespace

int& RestoreLockWaitSeconds() {
    static int seconds = 20;
    return seconds;
}

QString RestoreRunningMessage() {
    return QStringLiteral("มีผู้ใช้อื่นกำลังนำข้อมูลกลับมาใช้งานในฐานข้อมูลนี้อยู่ โปรดรอให้เสร็จก่อน แล้วลองใหม่");
}

QString RestoreCutOffMessage() {
    return QStringLiteral("การนำข้อมูลกลับมาใช้งานในฐานข้อมูลนี้ถูกตัดกลางคัน "
                          "โปรดสำรองข้อมูลหรือนำข้อมูลกลับมาใช้งานอีกครั้ง ข้อมูลจะถูกนำกลับคืนให้ถูกต้อง แล้วลองใหม่");
}

QString RestoreTriggerRightMessage(const QString& database) {
    return QStringLiteral("นำข้อมูลกลับมาใช้งานไม่ได้ เพราะเซิร์ฟเวอร์ฐานข้อมูลเปิดการบันทึก binary log อยู่ "
                          "ผู้ใช้นี้ต้องมีสิทธิ์ SUPER หรือเซิร์ฟเวอร์ต้องตั้งค่า log_bin_trust_function_creators=1 "
                          "หรือผู้ใช้ต้องมีสิทธิ์สร้างฐานข้อมูล %1 และ %2")
               .arg(copyNameOf(database), oldNameOf(database)) +
           QStringLiteral("\r\n") + QStringLiteral("ข้อมูลเดิมในฐานข้อมูลยังอยู่ครบ ไม่มีการเปลี่ยนแปลง");
}

QString RestoreTriggersInScopeMessage(const QStringList& tables) {
    return QStringLiteral("นำข้อมูลกลับมาใช้งานไม่ได้ เพราะเซิร์ฟเวอร์ฐานข้อมูลเปิดการบันทึก binary log อยู่ "
                          "และต้องสร้าง trigger ของตาราง %1 ขึ้นใหม่ "
                          "ผู้ใช้นี้ต้องมีสิทธิ์ SUPER หรือเซิร์ฟเวอร์ต้องตั้งค่า log_bin_trust_function_creators=1")
               .arg(tables.join(QStringLiteral(", "))) +
           QStringLiteral("\r\n") + QStringLiteral("ข้อมูลเดิมในฐานข้อมูลยังอยู่ครบ ไม่มีการเปลี่ยนแปลง");
}

QString RestoreRightMessage(const QString& refusal, bool changed) {
    return QStringLiteral("นำข้อมูลกลับมาใช้งานไม่ได้ เพราะผู้ใช้นี้ไม่มีสิทธิ์ทำงานที่การนำข้อมูลกลับต้องใช้") +
           QStringLiteral("\r\n") + refusal + QStringLiteral("\r\n") +
           (changed ? QStringLiteral("ข้อมูลเดิมจะถูกนำกลับคืนเมื่อสำรองหรือนำข้อมูลกลับมาใช้งานครั้งต่อไป")
                    : QStringLiteral("ข้อมูลเดิมในฐานข้อมูลยังอยู่ครบ ไม่มีการเปลี่ยนแปลง"));
}

QString RestoreRepairRightMessage(const QString& refusal) {
    return QStringLiteral("นำข้อมูลที่การนำข้อมูลกลับมาใช้งานครั้งก่อนค้างไว้กลับคืนไม่ได้ เพราะผู้ใช้นี้ไม่มีสิทธิ์ทำงานที่ต้องใช้") +
           QStringLiteral("\r\n") + refusal + QStringLiteral("\r\n") +
           QStringLiteral("ฐานข้อมูลยังไม่ได้ถูกนำกลับคืนครบ โปรดให้ผู้ใช้ที่มีสิทธิ์สำรองข้อมูลหรือนำข้อมูลกลับมาใช้งานอีกครั้ง");
}

QString RestoreTableBusyMessage() {
    return QStringLiteral("มีผู้ใช้อื่นกำลังใช้ตารางที่จะนำข้อมูลกลับอยู่ โปรดให้ผู้ใช้อื่นเลิกใช้ตารางนั้นก่อน แล้วลองใหม่");
}

void RecoverInterruptedRestore(TSQLConnection& conn) {
    if (conn.DriverKind() != TDriverKind::MySql)
        return;
    const QString live = column(conn, QStringLiteral("SELECT DATABASE()")).value(0);
    if (live.isEmpty())
        return;
    const QString copy = copyNameOf(live);
    const QString old = oldNameOf(live);
    const auto asideTables = [&] {
        QStringList aside;
        for (const QString& table : conn.GetTableNames())
            if (table.startsWith(kOldPrefix, Qt::CaseInsensitive))
                aside.append(table);
        return aside;
    };
    if (!tableExists(conn, live, kOwed) && !schemaExists(conn, copy) && !schemaExists(conn, old) &&
        !exchangeLeft(conn) && asideTables().isEmpty())
        return;
    takeRestoreLock(conn, live);
    struct Release {
        TSQLConnection& conn;
        const QString& database;
        ~Release() { releaseRestoreLock(conn, database); }
    } release{conn, live};
    try {
        // Looked at again under the lock: a restore that held it meanwhile may have finished.
        const bool inPlace = tableExists(conn, live, kOwed);
        const bool hasCopy = schemaExists(conn, copy);
        const bool hasOld = schemaExists(conn, old);
        const bool exchange = exchangeLeft(conn);
        if (inPlace)
            putBackInPlace(conn, live);
        if (exchange)
            putBackExchange(conn, live);
        // A restore on a copy guards the tables it copies that the set does not load.
        if (hasCopy || exchange)
            dropGuards(conn, live);
        const QStringList aside = asideTables();
        if (!hasCopy && !hasOld && aside.isEmpty())
            return;
        // The record moves with the exchange: in the old tables' database the exchange was done and
        // the copy's triggers and views are owed, in the copy's it was not and the live tables' are.
        if (hasOld && tableExists(conn, old, kOwed)) {
            for (const TOwed& view : readOwed(conn, old, QStringLiteral("copy"), QStringLiteral("X")))
                conn.ExecuteDirect(QStringLiteral("DROP VIEW IF EXISTS ") + qualified(live, view.name));
            makeViews(conn, readOwed(conn, old, QStringLiteral("copy"), QStringLiteral("V")));
            makeTriggers(conn, live, readOwed(conn, old, QStringLiteral("copy"), QStringLiteral("T")));
        } else if (hasCopy && tableExists(conn, copy, kOwed)) {
            makeTriggers(conn, live, readOwed(conn, copy, QStringLiteral("live"), QStringLiteral("T")));
        }
        const TForeignKeysOff unchecked(conn);
        for (const QString& table : aside)
            conn.ExecuteDirect(QStringLiteral("DROP TABLE ") + qualified(live, table));
        // A login without rights on databases of its own may not even name them in a DROP.
        if (hasOld)
            conn.ExecuteDirect(QStringLiteral("DROP DATABASE IF EXISTS ") + MariaQuotedName(old));
        if (hasCopy)
            conn.ExecuteDirect(QStringLiteral("DROP DATABASE IF EXISTS ") + MariaQuotedName(copy));
    } catch (const std::exception& e) {
        if (lacksRight(e))
            throw EDatabaseError(RestoreRepairRightMessage(QString::fromUtf8(e.what())));
        throw;
    }
}

void AwaitRestore(TSQLConnection& conn) {
    if (conn.DriverKind() != TDriverKind::MySql)
        return;
    const QString live = column(conn, QStringLiteral("SELECT DATABASE()")).value(0);
    if (live.isEmpty())
        return;
    // The lock is free once the restore's session has let it go or ended.
    for (;;) {
        const QString got =
            column(conn, QStringLiteral("SELECT GET_LOCK(") + conn.QuoteLiteral(restoreLockName(live)) +
                             QStringLiteral(", %1)").arg(RestoreLockWaitSeconds()))
                .value(0);
        if (got == QStringLiteral("1"))
            break;
        if (got != QStringLiteral("0"))
            throw EDatabaseError(RestoreRunningMessage());
    }
    struct Release {
        TSQLConnection& conn;
        const QString& database;
        ~Release() { releaseRestoreLock(conn, database); }
    } release{conn, live};
    RecoverInterruptedRestore(conn);
}

TRestoreStage::TRestoreStage(TSQLConnection& live, const QStringList& scope, const QStringList& loaded)
    : m_live(live) {
    switch (live.DriverKind()) {
    case TDriverKind::Sqlite:
        // Its data definition is transactional: the whole restore is one transaction. The write
        // lock is taken at once, waiting out the busy time-out.
        try {
            live.ExecuteDirect(QStringLiteral("BEGIN IMMEDIATE"));
        } catch (const std::exception& e) {
            rethrowBusy(e);
        }
        m_kind = Kind::SqliteTransaction;
        break;
    case TDriverKind::MySql:
        m_liveName = column(live, QStringLiteral("SELECT DATABASE()")).value(0);
        if (m_liveName.isEmpty())
            throw EDatabaseError(QStringLiteral("No database is selected"));
        takeRestoreLock(live, m_liveName);
        try {
            RecoverInterruptedRestore(live);
        } catch (...) {
            releaseRestoreLock(live, m_liveName);
            throw;
        }
        m_locked = true;
        m_kind = Kind::MariaSchema;
        m_copyName = copyNameOf(m_liveName);
        m_oldName = oldNameOf(m_liveName);
        try {
            scopeMaria(scope);
            const bool mayMakeTriggers = requireTriggerRight();
            if (makeCopyDatabase()) {
                copyMaria(loaded);
            } else {
                if (!mayMakeTriggers)
                    throw EDatabaseError(RestoreTriggerRightMessage(m_liveName));
                saveInPlace(scope);
            }
        } catch (const std::exception& e) {
            discard();
            // What a restore in place could not put back waits in its record for the next one.
            const bool changed = m_kind == Kind::MariaInPlace && ownedLeft(live, m_liveName);
            releaseRestoreLock(live, m_liveName);
            if (lacksRight(e))
                throw EDatabaseError(RestoreRightMessage(QString::fromUtf8(e.what()), changed));
            throw;
        } catch (...) {
            discard();
            releaseRestoreLock(live, m_liveName);
            throw;
        }
        break;
    default:
        break;
    }
}

bool TRestoreStage::inNames(const QStringList& names, const QString& name) const {
    return m_namesExact ? names.contains(name) : containsName(names, name);
}

void TRestoreStage::scopeMaria(const QStringList& scope) {
    m_namesExact =
        column(m_live, QStringLiteral("SELECT @@lower_case_table_names")).value(0) == QStringLiteral("0");
    const QStringList liveTables = m_live.GetTableNames();
    const QStringList liveViews =
        column(m_live, QStringLiteral("SELECT TABLE_NAME FROM information_schema.VIEWS "
                                      "WHERE TABLE_SCHEMA = DATABASE()"));
    // A name means the table of that name, or, when the database has none, those of its name in
    // another case (the set and scripts may write a name in any).
    const auto inScope = [&](const QString& object) {
        for (const QString& name : scope)
            if (name == object ||
                (name.compare(object, Qt::CaseInsensitive) == 0 &&
                 !(m_namesExact && (liveTables.contains(name) || liveViews.contains(name)))))
                return true;
        return false;
    };
    for (const QString& table : liveTables)
        if (inScope(table))
            m_tables.append(table);
    // Tables joined by a foreign key go together: a key follows its table's moves.
    const std::vector<QStringList> joins = RestoreQueryRows(
        m_live,
        QStringLiteral("SELECT DISTINCT TABLE_NAME, REFERENCED_TABLE_NAME FROM "
                       "information_schema.KEY_COLUMN_USAGE WHERE TABLE_SCHEMA = DATABASE() AND "
                       "BINARY REFERENCED_TABLE_SCHEMA = DATABASE() AND REFERENCED_TABLE_NAME IS NOT NULL"));
    for (bool grown = true; grown;) {
        grown = false;
        for (const QStringList& join : joins) {
            const bool child = inNames(m_tables, join.value(0));
            const bool parent = inNames(m_tables, join.value(1));
            if (child != parent) {
                m_tables.append(child ? join.value(1) : join.value(0));
                grown = true;
            }
        }
    }
    for (const QString& view : liveViews)
        if (inScope(view))
            m_views.append(view);
}

bool TRestoreStage::makeCopyDatabase() {
    const QStringList charset =
        column(m_live, QStringLiteral("SELECT DEFAULT_CHARACTER_SET_NAME FROM information_schema.SCHEMATA "
                                      "WHERE SCHEMA_NAME = DATABASE()"));
    const QStringList collation =
        column(m_live, QStringLiteral("SELECT DEFAULT_COLLATION_NAME FROM information_schema.SCHEMATA "
                                      "WHERE SCHEMA_NAME = DATABASE()"));
    try {
        m_live.ExecuteDirect(QStringLiteral("CREATE DATABASE ") + MariaQuotedName(m_copyName) +
                             QStringLiteral(" CHARACTER SET ") + m_live.QuoteLiteral(charset.value(0)) +
                             QStringLiteral(" COLLATE ") + m_live.QuoteLiteral(collation.value(0)));
    } catch (const ESQLError& e) {
        if (e.NativeCode() == QStringLiteral("1044")) // the login has rights on its database only
            return false;
        throw;
    }
    // The exchange needs the replaced tables' database too: a login that may make only the copy's
    // works in place.
    try {
        m_live.ExecuteDirect(QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + MariaQuotedName(m_oldName));
        m_live.ExecuteDirect(QStringLiteral("DROP DATABASE ") + MariaQuotedName(m_oldName));
    } catch (const ESQLError& e) {
        if (e.NativeCode() != QStringLiteral("1044"))
            throw;
        m_live.ExecuteDirect(QStringLiteral("DROP DATABASE ") + MariaQuotedName(m_copyName));
        return false;
    }
    return true;
}

void TRestoreStage::copyMaria(const QStringList& loaded) {
    // A table whose rows the set does not load is guarded before it is copied: other sessions'
    // writes before the guard are committed (making it waits for them) and go into the copy,
    // later ones are refused until the exchange.
    try {
        const TBoundedLockWait bounded(m_live);
        int n = 0;
        for (const QString& table : m_tables)
            if (!containsName(loaded, table))
                guardTable(m_live, m_liveName, table, QStringLiteral("S") + QString::number(++n));
    } catch (const ESQLError& e) {
        if (e.NativeCode() != QStringLiteral("1419")) // binary logging refuses the login's triggers
            rethrowBusy(e);
        throw EDatabaseError(RestoreTriggerRightMessage(m_liveName) + QStringLiteral("\r\n") +
                             QString::fromUtf8(e.what()));
    }
    m_copy = zvmaint::ConnectionLike(m_live, QStringLiteral("$RESTORE"), m_copyName);
    m_copy->Open();
    m_copy->ExecuteDirect(QStringLiteral("SET FOREIGN_KEY_CHECKS=0"));
    // Definitions are shown with backslash escapes: they are made again under a mode that reads them.
    for (const QString& table : m_tables) {
        const QString create =
            column(*m_copy, QStringLiteral("SHOW CREATE TABLE ") + qualified(m_liveName, table), 1).value(0);
        makeShown(*m_copy, create);
        m_copy->ExecuteDirect(QStringLiteral("INSERT INTO ") + qualified(m_copyName, table) +
                              QStringLiteral(" SELECT * FROM ") + qualified(m_liveName, table));
    }
    for (const TOwed& trigger : triggersOf(m_live, m_liveName, &m_tables, m_namesExact))
        makeTriggerAsShown(*m_copy, trigger);
    const QStringList copied = m_tables + m_views;
    makeViews(*m_copy, viewsOf(m_live, m_liveName, m_views, m_liveName, m_copyName, &copied));
    m_copy->ExecuteDirect(QStringLiteral("SET FOREIGN_KEY_CHECKS=1"));
}

bool TRestoreStage::requireTriggerRight() {
    // With binary logging on, making a trigger needs SUPER or a server that trusts its makers.
    const std::vector<QStringList> rows = RestoreQueryRows(
        m_live, QStringLiteral("SELECT @@GLOBAL.log_bin, @@GLOBAL.log_bin_trust_function_creators, "
                               "(SELECT COUNT(*) FROM information_schema.USER_PRIVILEGES "
                               "WHERE PRIVILEGE_TYPE = 'SUPER' AND GRANTEE = CONCAT('''', "
                               "SUBSTRING_INDEX(CURRENT_USER(), '@', 1), '''@''', "
                               "SUBSTRING_INDEX(CURRENT_USER(), '@', -1), ''''))"));
    const QStringList row = rows.empty() ? QStringList() : rows.front();
    if (row.value(0) != QStringLiteral("1") || row.value(1) != QStringLiteral("0") ||
        row.value(2) != QStringLiteral("0"))
        return true;
    // Either way the triggers of the tables in scope are made again.
    QStringList triggered;
    for (const QStringList& trigger : RestoreQueryRows(
             m_live, QStringLiteral("SELECT DISTINCT EVENT_OBJECT_TABLE FROM information_schema.TRIGGERS "
                                    "WHERE BINARY TRIGGER_SCHEMA = DATABASE() ORDER BY EVENT_OBJECT_TABLE")))
        if (inNames(m_tables, trigger.value(0)))
            triggered.append(trigger.value(0));
    if (!triggered.isEmpty())
        throw EDatabaseError(RestoreTriggersInScopeMessage(triggered));
    return false;
}

void TRestoreStage::saveInPlace(const QStringList& scope) {
    m_kind = Kind::MariaInPlace;
    m_copyName.clear();
    m_oldName.clear();
    createOwed(m_live, m_liveName);
    m_live.ExecuteDirect(QStringLiteral("INSERT INTO ") + qualified(m_liveName, kOwed) +
                         QStringLiteral(" VALUES (") + m_live.QuoteLiteral(kHere) +
                         QStringLiteral(", 0, 'P', ") + m_live.QuoteLiteral(kSaving) +
                         QStringLiteral(", '', '', '')"));
    std::vector<TOwed> record{{QStringLiteral("N"), {}, {}, {}, scope.join(u'\n')}};
    int n = 0;
    for (const QString& table : m_tables)
        record.push_back(
            {QStringLiteral("S"),
             table,
             kOldPrefix + QString::number(++n),
             {},
             column(m_live, QStringLiteral("SHOW CREATE TABLE ") + qualified(m_liveName, table), 1)
                 .value(0)});
    for (const TOwed& trigger : triggersOf(m_live, m_liveName, &m_tables, m_namesExact))
        record.push_back(trigger);
    for (const TOwed& view : viewsOf(m_live, m_liveName, m_views, m_liveName, m_liveName, nullptr))
        record.push_back(view);
    writeOwed(m_live, m_liveName, kHere, record);
    m_scope = scope + m_tables + m_views;
    // Once guarded, a table holds what its copy will: other sessions' writes before the guard are
    // committed (making it waits for them), later ones are refused. The record is guarded first:
    // a login that may not make triggers is refused before any change, also when the scripts make
    // every table they guard.
    try {
        guardTable(m_live, m_liveName, kOwed, QStringLiteral("P"));
        for (const QString& table : m_tables)
            guardTable(m_live, m_liveName, table, QString::number(++m_guards));
    } catch (const ESQLError& e) {
        if (e.NativeCode() != QStringLiteral("1419")) // binary logging refuses the login's triggers
            throw;
        throw EDatabaseError(RestoreTriggerRightMessage(m_liveName) + QStringLiteral("\r\n") +
                             QString::fromUtf8(e.what()));
    }
    for (const TOwed& table : record) {
        if (table.kind != QStringLiteral("S"))
            continue;
        m_live.ExecuteDirect(QStringLiteral("CREATE TABLE ") + qualified(m_liveName, table.table) +
                             QStringLiteral(" LIKE ") + qualified(m_liveName, table.name));
        copyRows(m_live, m_liveName, table.name, table.table);
    }
    setPhase(m_live, m_liveName, kWorking);
    watch(true);
}

void TRestoreStage::watch(bool on) {
    if (on == m_watching)
        return;
    m_watching = on;
    if (!on) {
        SetSqlTraceHook(std::move(m_watched));
        m_watched = {};
        SetScriptStatementHook(std::move(m_scripted));
        m_scripted = {};
        m_made.reset();
        return;
    }
    m_watched = SetSqlTraceHook([this](const TSqlTraceEvent& event) {
        if (!m_inWatch && event.Connection == &m_live &&
            ((m_made && event.SQL.contains(MariaQuotedName(m_made->hidden))) ||
             (event.Succeeded && mayMakeTable(event.SQL)))) {
            m_inWatch = true;
            try {
                if (m_made && event.SQL.contains(MariaQuotedName(m_made->hidden))) {
                    if (event.Succeeded)
                        showMade();
                    m_made.reset();
                } else {
                    guardMade(event.SQL);
                }
            } catch (...) {
                m_inWatch = false;
                throw; // the statement's step fails, and with it the restore
            }
            m_inWatch = false;
        }
        if (m_watched)
            m_watched(event);
    });
    m_scripted = SetScriptStatementHook(
        [this](TSQLConnection& conn, const QString& text, const TScriptRules& rules) -> QString {
            const QString sql = m_scripted ? m_scripted(conn, text, rules) : text;
            return &conn == &m_live ? hideMade(sql) : sql;
        });
}

QString TRestoreStage::hideMade(const QString& sql) {
    m_made.reset();
    static const QString name = QStringLiteral("(?:`(?:[^`]|``)+`|[0-9A-Za-z_$\\x{80}-\\x{FFFF}]+)");
    // Blanks and comments between the words, as the server skips them.
    static const QString gap = QStringLiteral("(?:\\s|/\\*(?!!).*?\\*/|(?:--(?=\\s)|#)[^\\n]*(?:\\n|$))");
    static const QRegularExpression create(
        u'^' + gap + QStringLiteral("*CREATE") + gap + QStringLiteral("+(OR") + gap +
            QStringLiteral("+REPLACE") + gap + QStringLiteral("+)?TABLE") + gap + QStringLiteral("+(IF") +
            gap + QStringLiteral("+NOT") + gap + QStringLiteral("+EXISTS") + gap + QStringLiteral("+)?(?:(") +
            name + QStringLiteral(")") + gap + QStringLiteral("*\\.") + gap + QStringLiteral("*)?(") + name +
            QStringLiteral(")"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = create.match(sql);
    if (!m.hasMatch())
        return sql;
    const auto unquoted = [](QString n) {
        if (n.startsWith(u'`'))
            n = n.mid(1, n.size() - 2).replace(QStringLiteral("``"), QStringLiteral("`"));
        return n;
    };
    const QString schema = unquoted(m.captured(3));
    const QString table = unquoted(m.captured(4));
    if ((!schema.isEmpty() && schema.compare(m_liveName, Qt::CaseInsensitive) != 0) ||
        !containsName(m_scope, table))
        return sql;
    const bool exists =
        !column(m_live, QStringLiteral("SELECT 1 FROM information_schema.TABLES WHERE TABLE_SCHEMA = ") +
                            m_live.QuoteLiteral(m_liveName) + QStringLiteral(" AND BINARY TABLE_NAME = ") +
                            m_live.QuoteLiteral(table) + QStringLiteral(" AND TABLE_TYPE = 'BASE TABLE'"))
             .isEmpty();
    const bool replaces = !m.captured(1).isEmpty();
    if (exists && !replaces) // it stays, or the server refuses the statement
        return sql;
    m_made = TMade{kMadePrefix + QString::number(++m_madeCount), table, exists};
    return sql.left(m.capturedStart(4)) + MariaQuotedName(m_made->hidden) + sql.mid(m.capturedEnd(4));
}

void TRestoreStage::showMade() {
    const TMade made = *m_made;
    m_made.reset();
    guardTable(m_live, m_liveName, made.hidden, QString::number(++m_guards));
    // Replaced: as the statement would, the table goes first.
    if (made.replaces)
        m_live.ExecuteDirect(QStringLiteral("DROP TABLE ") + qualified(m_liveName, made.name));
    m_live.ExecuteDirect(QStringLiteral("RENAME TABLE ") + qualified(m_liveName, made.hidden) +
                         QStringLiteral(" TO ") + qualified(m_liveName, made.name));
}

void TRestoreStage::guardMade(const QString& sql) {
    // A table that the statement made empty holds, once guarded, only rows of other sessions.
    static const QRegularExpression selects(QStringLiteral("\\bSELECT\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    const bool madeEmpty = startsWith(sql, QStringLiteral("CREATE\\s+(?:OR\\s+REPLACE\\s+)?TABLE\\b")) &&
                           !selects.match(sql).hasMatch();
    for (const TStatementTarget& target : StatementTargets(sql)) {
        if ((!target.Schema.isEmpty() && target.Schema.compare(m_liveName, Qt::CaseInsensitive) != 0) ||
            !containsName(m_scope, target.Name))
            continue;
        // The table of that name or, when the database has none, the one of it in another case:
        // a shop's table whose name differs only in case is not the one the statement made.
        const QStringList named = column(
            m_live, QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = ") +
                        m_live.QuoteLiteral(m_liveName) +
                        QStringLiteral(" AND TABLE_TYPE = 'BASE TABLE' AND UPPER(TABLE_NAME) = UPPER(") +
                        m_live.QuoteLiteral(target.Name) + u')');
        const QString table = m_namesExact && named.contains(target.Name) ? target.Name : named.value(0);
        if (table.isEmpty() || guarded(m_live, m_liveName, table))
            continue;
        guardTable(m_live, m_liveName, table, QString::number(++m_guards));
        if (madeEmpty)
            keepAside(m_live, m_liveName, table);
    }
}

void TRestoreStage::Undo() {
    if (m_kind != Kind::MariaInPlace || m_swapped || m_undone)
        return;
    watch(false);
    m_undone = true;
    putBackInPlace(m_live, m_liveName);
}

TRestoreStage::~TRestoreStage() {
    if (!m_swapped)
        discard();
    if (m_locked)
        releaseRestoreLock(m_live, m_liveName);
}

TSQLConnection& TRestoreStage::Conn() {
    return m_copy ? *m_copy : m_live;
}

QString TRestoreStage::LiveText(const QString& text) const {
    if (m_copyName.isEmpty())
        return text;
    QString live = text;
    live.replace(MariaQuotedName(m_copyName) + u'.', MariaQuotedName(m_liveName) + u'.');
    live.replace(m_copyName + u'.', m_liveName + u'.');
    return live;
}

QString TRestoreStage::LiveTable(const QString& table) const {
    return m_liveName.isEmpty() ? QString() : m_liveName + u'.' + table;
}

void TRestoreStage::Swap() {
    if (m_kind == Kind::SqliteTransaction) {
        try {
            m_live.ExecuteDirect(QStringLiteral("COMMIT"));
        } catch (const std::exception& e) {
            // SQLite ends a transaction on its own at some faults (a full disk): what ran after
            // that was written at once, so the database is no longer as it was.
            if (QString::fromUtf8(e.what()).contains(QStringLiteral("no transaction is active")))
                m_swapped = true;
            rethrowBusy(e);
        }
        m_swapped = true;
        return;
    }
    if (m_kind == Kind::MariaInPlace) {
        watch(false);
        remakeLost(m_live, m_liveName, readOwed(m_live, m_liveName, kHere, QStringLiteral("T")),
                   m_droppedTriggers);
        setPhase(m_live, m_liveName, kClean);
        m_swapped = true;
        try {
            putBackInPlace(m_live, m_liveName);
        } catch (const std::exception&) {
            // The copies are left for the next restore or backup to drop.
        }
        return;
    }
    if (m_kind != Kind::MariaSchema) {
        m_swapped = true;
        return;
    }
    swapMaria();
}

void TRestoreStage::swapMaria() {
    // The triggers the work's tables lost with their old definitions, made again on them first:
    // one that cannot be fails the restore before the database changes.
    remakeLost(*m_copy, m_copyName, triggersOf(m_live, m_liveName, &m_tables, m_namesExact),
               m_droppedTriggers);
    const QStringList copyTables = m_copy->GetTableNames();
    QStringList aside;
    for (const QString& table : m_live.GetTableNames())
        if (inNames(m_tables, table) || inNames(copyTables, table))
            aside.append(table);
    // Foreign keys named alike cannot be in one database: the copy's keys whose names the
    // database's tables hold are staged under names of the restore's and get their own back once
    // the replaced tables are gone.
    std::vector<TOwed> renamedKeys;
    {
        const std::vector<QStringList> liveKeys = RestoreQueryRows(
            m_live, QStringLiteral("SELECT CONSTRAINT_NAME, TABLE_NAME FROM "
                                   "information_schema.REFERENTIAL_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = ") +
                        m_live.QuoteLiteral(m_liveName));
        const TForeignKeysOff unchecked(*m_copy);
        for (const QStringList& key : RestoreQueryRows(
                 *m_copy,
                 QStringLiteral("SELECT CONSTRAINT_NAME, TABLE_NAME FROM "
                                "information_schema.REFERENTIAL_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = ") +
                     m_copy->QuoteLiteral(m_copyName) +
                     QStringLiteral(" ORDER BY TABLE_NAME, CONSTRAINT_NAME"))) {
            // A name the server gave goes with its table's.
            if (key.value(0).startsWith(key.value(1) + QStringLiteral("_ibfk_"), Qt::CaseInsensitive))
                continue;
            bool clashes = false;
            for (const QStringList& held : liveKeys) {
                if (held.value(0).compare(key.value(0), Qt::CaseInsensitive) != 0)
                    continue;
                // A table that stays would keep the name: the key could not get it back.
                if (!containsName(aside, held.value(1)))
                    throw EDatabaseError(
                        QStringLiteral("นำข้อมูลกลับมาใช้งานไม่ได้ เพราะ foreign key %1 ของตาราง %2 "
                                       "ตั้งชื่อซ้ำกับของตาราง %3 ในฐานข้อมูล ซึ่งไม่ได้ถูกนำกลับ")
                            .arg(key.value(0), key.value(1), held.value(1)));
                clashes = true;
            }
            if (!clashes)
                continue;
            const QString shown = foreignKeyShown(*m_copy, m_copyName, key.value(1), key.value(0));
            const QString staged = kForeignKeyPrefix + QString::number(renamedKeys.size() + 1);
            renameForeignKey(*m_copy, m_copyName, key.value(1), key.value(0), staged, shown);
            renamedKeys.push_back({QStringLiteral("F"), staged, key.value(1), key.value(0), shown});
        }
    }
    const std::vector<TOwed> copyTriggers = triggersOf(*m_copy, m_copyName, nullptr);
    const std::vector<TOwed> copyViews = viewsOf(
        *m_copy, m_copyName,
        column(*m_copy,
               QStringLiteral("SELECT TABLE_NAME FROM information_schema.VIEWS WHERE TABLE_SCHEMA = ") +
                   m_copy->QuoteLiteral(m_copyName)),
        m_copyName, m_liveName, nullptr);
    std::vector<TOwed> dropViews;
    for (const QString& view : m_views)
        dropViews.push_back({QStringLiteral("X"), view, {}, {}, {}});

    // What the database is owed until the triggers and views are made again; it moves with the
    // tables, and its name says whether the exchange was done.
    createOwed(*m_copy, m_copyName);
    std::vector<TOwed> copyOwed = dropViews;
    copyOwed.insert(copyOwed.end(), copyViews.begin(), copyViews.end());
    copyOwed.insert(copyOwed.end(), copyTriggers.begin(), copyTriggers.end());
    copyOwed.insert(copyOwed.end(), renamedKeys.begin(), renamedKeys.end());
    writeOwed(*m_copy, m_copyName, QStringLiteral("copy"), copyOwed);

    // Tables with triggers cannot move between databases: the copy's are taken off, and made
    // again once the tables are the database's.
    for (const TOwed& trigger : copyTriggers)
        m_copy->ExecuteDirect(QStringLiteral("DROP TRIGGER ") + qualified(m_copyName, trigger.name));
    QStringList staging;
    QStringList exchange;
    QStringList guarded;
    int n = 0;
    for (const QString& table : copyTables) {
        const QString staged = kStagedPrefix + QString::number(++n);
        staging.append(qualified(m_copyName, table) + QStringLiteral(" TO ") + qualified(m_liveName, staged));
        exchange.append(qualified(m_liveName, staged) + QStringLiteral(" TO ") +
                        qualified(m_liveName, table));
        for (const TOwed& trigger : copyTriggers)
            if (trigger.table == table && !guarded.contains(staged))
                guarded.append(staged);
    }
    staging.append(qualified(m_copyName, kOwed) + QStringLiteral(" TO ") +
                   qualified(m_liveName, kSwapRecord));
    n = 0;
    for (const QString& table : aside)
        exchange.prepend(qualified(m_liveName, table) + QStringLiteral(" TO ") +
                         qualified(m_liveName, kReplacedPrefix + QString::number(++n)));
    exchange.append(qualified(m_liveName, kSwapRecord) + QStringLiteral(" TO ") +
                    qualified(m_liveName, kSwappedRecord));
    try {
        const TBoundedLockWait bounded(m_live);
        try {
            // Into the database under names no other program uses, with the record: one statement.
            m_live.ExecuteDirect(QStringLiteral("RENAME TABLE ") + staging.join(QStringLiteral(", ")));
            // Guarded until their triggers are back, which they cannot be before the tables they
            // replace, which hold the triggers' names, are gone.
            n = 0;
            for (const QString& table : guarded)
                guardTable(m_live, m_liveName, table, QStringLiteral("N") + QString::number(++n));
            // One statement: every table is exchanged, or none is. The replaced tables keep their
            // triggers, the new ones their guards.
            m_live.ExecuteDirect(QStringLiteral("RENAME TABLE ") + exchange.join(QStringLiteral(", ")));
        } catch (const std::exception& e) {
            rethrowBusy(e);
        }
    } catch (...) {
        try {
            putBackExchange(m_live, m_liveName);
        } catch (const std::exception&) {
            // Left for the next restore or backup.
        }
        throw;
    }
    m_swapped = true;
    m_copy->Close();
    m_copy.reset();
    putBackExchange(m_live, m_liveName); // the record stays for the next restore or backup when it throws
    dropGuards(m_live, m_liveName);
    m_live.ExecuteDirect(QStringLiteral("DROP DATABASE ") + MariaQuotedName(m_copyName));
}

void TRestoreStage::discard() noexcept {
    watch(false);
    try {
        if (m_copy)
            m_copy->Close();
    } catch (const std::exception&) {
    }
    m_copy.reset();
    try {
        if (m_kind == Kind::SqliteTransaction)
            m_live.ExecuteDirect(QStringLiteral("ROLLBACK"));
        else if (m_kind == Kind::MariaInPlace && !m_undone) {
            m_undone = true;
            putBackInPlace(m_live, m_liveName); // when it fails, the next restore or backup does
        } else if (m_kind == Kind::MariaSchema) {
            dropGuards(m_live, m_liveName);
            m_live.ExecuteDirect(QStringLiteral("DROP DATABASE IF EXISTS ") + MariaQuotedName(m_copyName));
        }
    } catch (const std::exception&) {
    }
}

QString MariaQuotedName(const QString& name) {
    QString quoted = name;
    quoted.replace(u'`', QStringLiteral("``"));
    return u'`' + quoted + u'`';
}

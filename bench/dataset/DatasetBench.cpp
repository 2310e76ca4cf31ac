// ApplyUpdates of inserted rows against a hand-written prepared INSERT loop in one transaction,
// and of mixed inserts, updates and deletes of headers with nested lines against prepared
// statements that insert and delete many rows each
// (SQLite file; MariaDB when ZUVEL_TEST_MYSQL_SOCKET names the private server), and saving and
// loading data packets: rows per second and growth of the peak resident memory.
#include "MariaDbServer.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataPacket.h"
#include "platform/dataset/DataSetProvider.h"
#include "platform/sql/SqlConnection.h"
#include "platform/sql/SqlQuery.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>

using namespace zv;

namespace {

// Rows per round in both insert benchmarks; the final report compares the two only because they
// share this count.
constexpr int kApplyRows = 10000;
// Row count of the packet benchmarks' smaller argument; the larger argument is four times this.
constexpr int kPacketRows = 100000;

// One temporary folder for the whole process, holding the SQLite file and every packet file; it is
// removed when the static is destroyed at exit.
QTemporaryDir& tempDir() {
    static QTemporaryDir dir;
    return dir;
}

// ---- databases

struct BenchDb {
    // Set only for a MariaDB run, whose database mariaName is created per open and dropped in
    // closeDb.
    bool maria = false;
    QString mariaName;
    // Framework connection used by the ApplyUpdates benchmarks.
    std::unique_ptr<TSQLConnection> conn;
    // Name of a separate QtSql connection to the same database, used by the prepared-statement
    // baselines and by resetMixed's bulk fill.
    QString qtName;

    QSqlDatabase qt() const { return QSqlDatabase::database(qtName); }
};

// Gives false both when no server is configured and when the statement fails.
bool mariaAdmin(const QString& sql) {
    const std::optional<zvtest::MariaDbServer> server = zvtest::mariaDbServerFromEnv();
    return server && zvtest::mariaDbAdminExec(*server, sql);
}

std::unique_ptr<BenchDb> openDb(bool maria) {
    auto b = std::make_unique<BenchDb>();
    b->maria = maria;
    b->conn = std::make_unique<TSQLConnection>();
    b->qtName = QStringLiteral("bench-raw-") + (maria ? QStringLiteral("maria") : QStringLiteral("sqlite"));
    QSqlDatabase raw;
    if (maria) {
        const std::optional<zvtest::MariaDbServer> server = zvtest::mariaDbServerFromEnv();
        // A random ten-character suffix gives each open its own database, so one left by an
        // earlier run does not collide.
        b->mariaName = QStringLiteral("zvbench_") + QUuid::createUuid().toString(QUuid::Id128).left(10);
        if (!server ||
            !mariaAdmin(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(b->mariaName)))
            return nullptr;
        b->conn->DriverName = QStringLiteral("MYSQL");
        b->conn->Params = zvtest::mariaDbParams(*server, b->mariaName);
        raw = zvtest::addMariaDbConnection(b->qtName, *server, b->mariaName);
    } else {
        // SQLite reuses one file across opens; the table is dropped and recreated below.
        const QString file = tempDir().path() + QStringLiteral("/bench.db");
        b->conn->DriverName = QStringLiteral("SQLITE");
        b->conn->Params << QStringLiteral("Database=") + file;
        raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), b->qtName);
        raw.setDatabaseName(file);
    }
    // Both connections are opened on the same database: the framework one for ApplyUpdates and the
    // raw one for the baselines.
    b->conn->Open();
    if (!raw.open())
        return nullptr;
    // Each open starts from an empty BENCHROW, keyed on BR_KEY.
    b->conn->ExecuteDirect(QStringLiteral("DROP TABLE IF EXISTS BENCHROW"));
    b->conn->ExecuteDirect(QStringLiteral("CREATE TABLE BENCHROW (BR_KEY INTEGER NOT NULL PRIMARY KEY, "
                                          "BR_NAME VARCHAR(60), BR_AMT DECIMAL(19,4), BR_DATE DATE)"));
    return b;
}

void closeDb(std::unique_ptr<BenchDb>& b) {
    if (!b)
        return;
    // The framework connection is closed before the Qt connection name is removed and before the
    // MariaDB database is dropped.
    b->conn.reset();
    QSqlDatabase::removeDatabase(b->qtName);
    if (b->maria)
        mariaAdmin(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(b->mariaName));
    b.reset();
}

// The database of the benchmark's argument (0 SQLite, 1 MariaDB); null, with the run skipped,
// when it cannot be had.
std::unique_ptr<BenchDb> openDbOrSkip(benchmark::State& state) {
    const bool maria = state.range(0) == 1;
    if (maria && !zvtest::mariaDbServerFromEnv()) {
        state.SkipWithError("ZUVEL_TEST_MYSQL_SOCKET is not set");
        return nullptr;
    }
    auto db = openDb(maria);
    if (!db)
        state.SkipWithError("cannot open the database");
    return db;
}

// Non-ASCII text with an embedded quote, so every path must bind or escape the name correctly.
QString rowName(int i) {
    return QStringLiteral("ลูกค้า %1 'x'").arg(i);
}

void BM_ApplyUpdatesInsert(benchmark::State& state) {
    auto db = openDbOrSkip(state);
    if (!db)
        return;
    TSQLQuery query(db->conn.get());
    TDataSetProvider provider;
    provider.SetDataSet(&query);
    provider.Options = {poAllowCommandText};
    provider.UpdateMode = upWhereKeyOnly;
    for (auto _ : state) {
        // Emptying the table and building the 10000 pending inserts are untimed; only ApplyUpdates
        // is measured.
        state.PauseTiming();
        db->conn->ExecuteDirect(QStringLiteral("DELETE FROM BENCHROW"));
        TClientDataSet cds;
        cds.SetProvider(&provider);
        // The table was just emptied, so this opens an empty data set that still has the table's
        // fields.
        cds.CommandText = QStringLiteral("SELECT * FROM BENCHROW WHERE BR_KEY = -1");
        cds.Open();
        TField& key = cds.FieldByName(QStringLiteral("BR_KEY"));
        TField& name = cds.FieldByName(QStringLiteral("BR_NAME"));
        TField& amt = cds.FieldByName(QStringLiteral("BR_AMT"));
        TField& date = cds.FieldByName(QStringLiteral("BR_DATE"));
        for (int i = 0; i < kApplyRows; ++i) {
            cds.Append();
            key.SetAsInteger(i + 1);
            name.SetAsString(rowName(i));
            amt.SetAsCurrency(Currency::fromRaw(i * 12345LL));
            // Dates cycle through 365 consecutive days.
            date.SetAsDateTime(EncodeDate(2024, 1, 1) + i % 365);
            cds.Post();
        }
        state.ResumeTiming();
        const int errors = cds.ApplyUpdates(0);
        if (errors != 0)
            state.SkipWithError("apply failed");
    }
    // Items count rows, so both insert benchmarks report in the same unit.
    state.SetItemsProcessed(state.iterations() * kApplyRows);
    closeDb(db);
}

void BM_PreparedInsertLoop(benchmark::State& state) {
    auto db = openDbOrSkip(state);
    if (!db)
        return;
    QSqlDatabase raw = db->qt();
    for (auto _ : state) {
        state.PauseTiming();
        // Only the delete is untimed. The transaction, the prepare and the 10000 executions are
        // timed, the same rows ApplyUpdates writes.
        QSqlQuery(raw).exec(QStringLiteral("DELETE FROM BENCHROW"));
        state.ResumeTiming();
        raw.transaction();
        QSqlQuery q(raw);
        q.prepare(
            QStringLiteral("INSERT INTO BENCHROW (BR_KEY, BR_NAME, BR_AMT, BR_DATE) VALUES (?, ?, ?, ?)"));
        for (int i = 0; i < kApplyRows; ++i) {
            q.bindValue(0, i + 1);
            q.bindValue(1, rowName(i));
            // MariaDB binds the amount as the Currency's text and the date as a QDate; SQLite
            // binds a double and yyyy-MM-dd text.
            q.bindValue(2, db->maria ? Currency::fromRaw(i * 12345LL).toString() : QVariant(i * 1.2345));
            const QDate d = QDate(2024, 1, 1).addDays(i % 365);
            q.bindValue(3, db->maria ? QVariant(d) : QVariant(d.toString(QStringLiteral("yyyy-MM-dd"))));
            // A failed insert skips the run and leaves the loop; the commit below still runs.
            if (!q.exec()) {
                state.SkipWithError("insert failed");
                break;
            }
        }
        raw.commit();
    }
    state.SetItemsProcessed(state.iterations() * kApplyRows);
    closeDb(db);
}

// ---- mixed changes with nested details

// Sale headers with two lines each: a third of them changed (header and first line), a third
// deleted with their lines, and as many new headers with two lines each.
constexpr int kMixedHeaders = 3000;

void resetMixed(BenchDb& db) {
    for (const char* sql :
         {"DROP TABLE IF EXISTS BENCHHDR", "DROP TABLE IF EXISTS BENCHLIN",
          "CREATE TABLE BENCHHDR (BH_KEY INTEGER NOT NULL PRIMARY KEY, BH_NAME VARCHAR(60), "
          "BH_AMT DECIMAL(19,4))",
          "CREATE TABLE BENCHLIN (BL_KEY INTEGER NOT NULL PRIMARY KEY, BL_BH INTEGER, "
          "BL_QTY INTEGER, BL_AMT DECIMAL(19,4))",
          "CREATE INDEX BENCHLIN_BH ON BENCHLIN (BL_BH)"})
        db.conn->ExecuteDirect(QString::fromLatin1(sql));
    QSqlDatabase raw = db.qt();
    // One transaction for the whole fill; statement results are not checked.
    raw.transaction();
    QSqlQuery q(raw);
    QStringList heads, lines;
    for (int h = 1; h <= kMixedHeaders; ++h) {
        heads << QStringLiteral("(%1, 'h%1', %2)").arg(h).arg(h * 1.25);
        lines << QStringLiteral("(%1, %2, 1, %3)").arg(2 * h).arg(h).arg(h * 0.5)
              << QStringLiteral("(%1, %2, 2, %3)").arg(2 * h + 1).arg(h).arg(h * 0.75);
        // Rows are sent as multi-row INSERTs of 500 headers and 1000 lines; 3000 headers make six
        // full batches.
        if (heads.size() == 500 || h == kMixedHeaders) {
            q.exec(QStringLiteral("INSERT INTO BENCHHDR VALUES ") + heads.join(u','));
            q.exec(QStringLiteral("INSERT INTO BENCHLIN VALUES ") + lines.join(u','));
            heads.clear();
            lines.clear();
        }
    }
    raw.commit();
}

Currency mixedAmount(int k) {
    return Currency::fromRaw(k * 12345LL);
}

// One round of the mixed changes through ApplyUpdates: the data set up untimed; given a paused
// state, its timing is resumed for the apply and runs on to the end of the round. The number of
// changes, -1 when the apply failed.
int applyMixedRound(BenchDb& db, benchmark::State* timed) {
    resetMixed(db);
    TSQLQuery head(db.conn.get());
    TSQLQuery lines(db.conn.get());
    // The line query's :BH_KEY is named after the header's key field, so each header row carries
    // its lines as the nested qyLines data set.
    lines.SetSQLText(QStringLiteral("SELECT * FROM BENCHLIN WHERE BL_BH = :BH_KEY ORDER BY BL_KEY"));
    TDataSetProvider provider;
    provider.SetDataSet(&head);
    provider.Options = {poAllowCommandText};
    provider.UpdateMode = upWhereKeyOnly;
    provider.AddDetail(QStringLiteral("qyLines"), &lines);
    TClientDataSet cds;
    cds.SetProvider(&provider);
    cds.CommandText = QStringLiteral("SELECT * FROM BENCHHDR ORDER BY BH_KEY");
    cds.Open();
    TClientDataSet* det = cds.FieldByName(QStringLiteral("qyLines")).NestedDataSet();
    int h = 0;
    // Next follows only kept rows, since the loop takes Delete as moving on to the following
    // header; h counts the headers visited. Headers 1, 4, 7… are edited, 2, 5, 8… deleted and 3,
    // 6, 9… kept, 1000 of each.
    for (cds.First(); !cds.Eof();) {
        ++h;
        if (h % 3 == 1) {
            cds.Edit();
            cds.FieldByName(QStringLiteral("BH_NAME")).SetAsString(rowName(h));
            cds.Post();
            // The nested data set follows the current header, so First is that header's first
            // line, key 2h.
            det->First();
            det->Edit();
            det->FieldByName(QStringLiteral("BL_AMT")).SetAsCurrency(mixedAmount(h));
            det->Post();
            cds.Next();
        } else if (h % 3 == 2) {
            cds.Delete();
        } else {
            cds.Next();
        }
    }
    for (int k = 1; k <= kMixedHeaders / 3; ++k) {
        const int key = kMixedHeaders + k;
        cds.AppendRecord({key, rowName(key), mixedAmount(key)});
        // Lines are appended right after their header, so they land in the nested data set of the
        // header just appended.
        det->AppendRecord({2 * key, key, 1, mixedAmount(k)});
        det->AppendRecord({2 * key + 1, key, 2, mixedAmount(k + 1)});
    }
    // Read before the apply, from the round's change log.
    const int changes = cds.ChangeCount();
    if (timed)
        timed->ResumeTiming();
    // The warm-up passes null and never touches the state.
    return cds.ApplyUpdates(0) == 0 ? changes : -1;
}

// Each side runs one round untimed first, so that neither pays the process's first use of the
// memory and statements the rounds need.
void BM_ApplyUpdatesMixed(benchmark::State& state) {
    auto db = openDbOrSkip(state);
    if (!db)
        return;
    int changes = applyMixedRound(*db, nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        // PauseTiming here and ResumeTiming inside the round bracket the untimed reset.
        changes = applyMixedRound(*db, &state);
        if (changes < 0)
            state.SkipWithError("apply failed");
    }
    // Reports the last round's change count; a failed round leaves -1.
    state.counters["changes"] = changes;
    closeDb(db);
}

// The same changes through prepared statements in one transaction: inserts and deletes many
// rows a statement, updates one row each. Timed as applyMixedRound.
bool preparedMixedRound(BenchDb& db, benchmark::State* timed) {
    QSqlDatabase raw = db.qt();
    auto money = [&](Currency c) {
        // MariaDB gets money as decimal text and SQLite as a double, as in the insert baseline.
        return db.maria ? QVariant(c.toString()) : QVariant(c.toDouble());
    };
    // 100 rows per batch statement: 100·3 = 300 header placeholders and 200·4 = 800 line
    // placeholders.
    constexpr int kBatch = 100;
    resetMixed(db);
    // Timing starts after the reset but before the prepares, so preparing the statements is timed.
    if (timed)
        timed->ResumeTiming();
    raw.transaction();
    QSqlQuery updHead(raw), updLine(raw), delHeads(raw), delLines(raw), insHeads(raw), insLines(raw);
    updHead.prepare(QStringLiteral("UPDATE BENCHHDR SET BH_NAME = ? WHERE BH_KEY = ?"));
    updLine.prepare(QStringLiteral("UPDATE BENCHLIN SET BL_AMT = ? WHERE BL_KEY = ?"));
    auto placeholders = [](int rows, int columns) {
        const QString one = u'(' + QStringList(columns, QStringLiteral("?")).join(u',') + u')';
        return QStringList(rows, one).join(u',');
    };
    delHeads.prepare(QStringLiteral("DELETE FROM BENCHHDR WHERE BH_KEY IN (%1)")
                         .arg(QStringList(kBatch, QStringLiteral("?")).join(u',')));
    delLines.prepare(QStringLiteral("DELETE FROM BENCHLIN WHERE BL_BH IN (%1)")
                         .arg(QStringList(kBatch, QStringLiteral("?")).join(u',')));
    insHeads.prepare(QStringLiteral("INSERT INTO BENCHHDR VALUES ") + placeholders(kBatch, 3));
    insLines.prepare(QStringLiteral("INSERT INTO BENCHLIN VALUES ") + placeholders(2 * kBatch, 4));
    bool ok = true;
    QList<int> deleted;
    // Same partition as applyMixedRound: h ≡ 1 updates the header and its first line (key 2h); h ≡
    // 2 is queued for deletion.
    for (int h = 1; h <= kMixedHeaders; ++h) {
        if (h % 3 == 1) {
            updHead.bindValue(0, rowName(h));
            updHead.bindValue(1, h);
            updLine.bindValue(0, money(mixedAmount(h)));
            updLine.bindValue(1, 2 * h);
            // ok && … stops executing statements after the first failure.
            ok = ok && updHead.exec() && updLine.exec();
        } else if (h % 3 == 2) {
            deleted << h;
        }
    }
    // kMixedHeaders / 3 is a multiple of kBatch.
    for (qsizetype at = 0; at + kBatch <= deleted.size(); at += kBatch) {
        for (int i = 0; i < kBatch; ++i) {
            delLines.bindValue(i, deleted[at + i]);
            delHeads.bindValue(i, deleted[at + i]);
        }
        ok = ok && delLines.exec() && delHeads.exec();
    }
    // Mirrors applyMixedRound's new rows: keys 3001..4000 in ten batches, with line l of a row
    // getting key 2·key+l and an amount from k+i+l.
    for (int k = 1; k <= kMixedHeaders / 3; k += kBatch) {
        for (int i = 0; i < kBatch; ++i) {
            const int key = kMixedHeaders + k + i;
            insHeads.bindValue(3 * i, key);
            insHeads.bindValue(3 * i + 1, rowName(key));
            insHeads.bindValue(3 * i + 2, money(mixedAmount(key)));
            for (int l = 0; l < 2; ++l) {
                // Line l of row i starts at placeholder 4·(2i+l); for i = 1 and l = 1 that is 12.
                const int at = 4 * (2 * i + l);
                insLines.bindValue(at, 2 * key + l);
                insLines.bindValue(at + 1, key);
                insLines.bindValue(at + 2, l + 1);
                insLines.bindValue(at + 3, money(mixedAmount(k + i + l)));
            }
        }
        ok = ok && insHeads.exec() && insLines.exec();
    }
    // The commit runs even after a failure; ok carries the result.
    raw.commit();
    return ok;
}

void BM_PreparedMixed(benchmark::State& state) {
    auto db = openDbOrSkip(state);
    if (!db)
        return;
    bool ok = preparedMixedRound(*db, nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        // Once a round fails, ok stays false, so every later iteration is skipped too, including
        // all of them when the warm-up failed.
        ok = preparedMixedRound(*db, &state) && ok;
        if (!ok)
            state.SkipWithError("a statement failed");
    }
    closeDb(db);
}

// ---- data packets

long peakKb() {
    // Reads VmHWM from Linux's /proc/self/status, the peak resident set in kB; gives 0 when the
    // field is absent.
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

void resetPeak() {
    // On Linux, writing 5 to clear_refs resets the peak resident set (VmHWM) to the current size.
    std::ofstream f("/proc/self/clear_refs");
    f << "5";
}

std::vector<TPacketField> packetFields() {
    std::vector<TPacketField> f(5);
    // The same four columns as BENCHROW plus a memo column, BR_NOTE.
    f[0] = {QStringLiteral("BR_KEY"), ftInteger, 0, 0, true, false, {}};
    f[1] = {QStringLiteral("BR_NAME"), ftWideString, 60, 0, false, false, {}};
    f[2] = {QStringLiteral("BR_AMT"), ftBCD, 4, 19, false, false, {}};
    f[3] = {QStringLiteral("BR_DATE"), ftDate, 0, 0, false, false, {}};
    f[4] = {QStringLiteral("BR_NOTE"), ftMemo, 0, 0, false, false, {}};
    return f;
}

std::vector<TVariant> packetRow(int i) {
    return {TVariant(i), TVariant(rowName(i)), TVariant(Currency::fromRaw(i * 12345LL)),
            TVariant::fromDateTime(EncodeDate(2024, 1, 1) + i % 365),
            TVariant(QStringLiteral("หมายเหตุ\nline 2"))};
}

QString packetPath(const char* name) {
    return tempDir().path() + u'/' + QString::fromLatin1(name);
}

// Streaming writer and reader: memory must not grow with the row count.
void BM_PacketStreamSave(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    // The peak is reset before the baseline, so peak_growth_kb is the rise over the whole timed
    // loop.
    resetPeak();
    const long before = peakKb();
    for (auto _ : state) {
        QFile f(packetPath("stream.cds"));
        f.open(QIODevice::WriteOnly);
        // The same file is rewritten on each iteration.
        TDataPacketWriter w(f, packetFields());
        for (int i = 0; i < rows; ++i)
            w.WriteRow(packetRow(i));
        w.Finish();
    }
    state.counters["rows_per_s"] =
        benchmark::Counter(double(rows) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["peak_growth_kb"] = double(peakKb() - before);
}

// Read by the byte scanner (reading Fast) or by the XML reader alone (General).
void BM_PacketStreamLoad(benchmark::State& state, TPacketReading reading) {
    const int rows = static_cast<int>(state.range(0));
    {
        QFile f(packetPath("stream-load.cds"));
        f.open(QIODevice::WriteOnly);
        TDataPacketWriter w(f, packetFields());
        for (int i = 0; i < rows; ++i)
            w.WriteRow(packetRow(i));
        w.Finish();
    }
    resetPeak();
    const long before = peakKb();
    for (auto _ : state) {
        QFile f(packetPath("stream-load.cds"));
        f.open(QIODevice::ReadOnly);
        TDataPacketReader r(f, {}, reading);
        TPacketRow row;
        int n = 0;
        while (r.ReadRow(row))
            ++n;
        // A reader that stops early or runs over skips the run.
        if (n != rows)
            state.SkipWithError("row count differs");
    }
    state.counters["rows_per_s"] =
        benchmark::Counter(double(rows) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["peak_growth_kb"] = double(peakKb() - before);
}

// The whole table in a client dataset (SaveToFile / LoadFromFile).
void BM_ClientDataSetSaveLoad(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    resetPeak();
    const long before = peakKb();
    for (auto _ : state) {
        TClientDataSet cds;
        // Built from the same field list as the packets, but only name, type and size are passed.
        for (const TPacketField& p : packetFields())
            cds.FieldDefs().Add(p.Name, p.DataType, p.Size);
        cds.CreateDataSet();
        // With LogChanges off, the appended rows are not kept as a change log.
        cds.LogChanges = false;
        for (int i = 0; i < rows; ++i) {
            const auto v = packetRow(i);
            cds.AppendRecord(QList<TVariant>(v.begin(), v.end()));
        }
        cds.SaveToFile(packetPath("cds.cds"));
        TClientDataSet back;
        back.LoadFromFile(packetPath("cds.cds"));
        if (back.RecordCount() != rows)
            state.SkipWithError("row count differs");
    }
    state.counters["rows_per_s"] =
        benchmark::Counter(double(rows) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["peak_growth_kb"] = double(peakKb() - before);
}

// Keeps each run's times so that each apply can be set against its floor at the end.
class Recorder : public benchmark::ConsoleReporter {
public:
    // Keeps only error-free per-iteration results, keyed by the full benchmark name that main
    // rebuilds, such as BM_ApplyUpdatesInsert/0/iterations:5.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                times[r.benchmark_name()] = {r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()};
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, std::pair<double, double>> times; // real, CPU
};

} // namespace

// Arg 0 is SQLite and 1 is MariaDB. The iteration counts must match the strings in main's pairs
// table, or the comparison finds no results.
BENCHMARK(BM_ApplyUpdatesInsert)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PreparedInsertLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ApplyUpdatesMixed)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PreparedMixed)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
// The packet benchmarks take the row count as their argument: 100000 and 400000.
BENCHMARK(BM_PacketStreamSave)
    ->Arg(kPacketRows)
    ->Arg(4 * kPacketRows)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_PacketStreamLoad, scanned, TPacketReading::Fast)
    ->Arg(kPacketRows)
    ->Arg(4 * kPacketRows)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_PacketStreamLoad, xml, TPacketReading::General)
    ->Arg(kPacketRows)
    ->Arg(4 * kPacketRows)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_ClientDataSetSaveLoad)->Arg(kPacketRows)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Initialize removes the benchmark library's own flags from argv.
    benchmark::Initialize(&argc, argv);
    Recorder reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nApplyUpdates against its floor (same rows, same process; wall time):\n");
    // Each entry names an ApplyUpdates benchmark, its prepared baseline, and the iteration count
    // that ends both names.
    const char* const pairs[][3] = {{"BM_ApplyUpdatesInsert", "BM_PreparedInsertLoop", "5"},
                                    {"BM_ApplyUpdatesMixed", "BM_PreparedMixed", "3"}};
    for (const auto& [ours, floor, iterations] : pairs)
        for (const char* db : {"0", "1"}) {
            const std::string tail = std::string("/") + db + "/iterations:" + iterations;
            const auto o = reporter.times.find(ours + tail);
            const auto f = reporter.times.find(floor + tail);
            // A pair missing a result (skipped, filtered out or failed) is left out, as is a
            // baseline of zero time.
            if (o == reporter.times.end() || f == reporter.times.end() || f->second.first <= 0)
                continue;
            // The ratio is ApplyUpdates wall time over the baseline's, so 120 ms against 80 ms
            // prints 1.50.
            std::printf(
                "  %-22s %-7s %9.1f ms  floor %9.1f ms  ratio %.2f (target 1.00); CPU %.1f / %.1f ms\n", ours,
                *db == '0' ? "sqlite" : "mariadb", o->second.first, f->second.first,
                o->second.first / f->second.first, o->second.second, f->second.second);
        }
    benchmark::Shutdown();
    // Returns 0 even when runs were skipped.
    return 0;
}

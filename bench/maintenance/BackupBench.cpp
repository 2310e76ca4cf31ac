// Backup and restore of the sale-line table D2404 (ZUVEL_BENCH_MAINT_ROWS rows, 1,000,000 by
// default, generated once under the build folder) on SQLite and on the private MariaDB server
// (ZUVEL_TEST_MYSQL_SOCKET / _USER / _PASSWORD), each run once, side by side with:
//   sqlite3 db .dump > dump.sql        and  sqlite3 new.db < dump.sql
//   mariadb-dump db D2404 > dump.sql   and  mariadb newdb < dump.sql
// Rows per second and peak memory (ours: growth of the process's high-water mark from a reset
// before the run; the tools: their own high-water mark, sampled while they run) are printed at
// the end with the ratios. Both sides use the same MariaDB server with a buffer pool that holds
// the table (set when the program starts). Our backup and restore run once more on the first
// tenth of the table (ZUVEL_BENCH_MAINT_SMALL rows): the growth of the peak memory between the two
// sizes is printed too (flat memory: under 16 MB). While the whole SQLite table is backed up, a
// POS writes on its own connection every 0.2 s; its longest write and failed writes are printed.

#include "MariaDbServer.h"
#include "ScriptText.h"
#include "maintenance/Exports.h"
#include "maintenance/backup/Backup.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/sql/SqlConnection.h"
#include "share/ZShData.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <memory>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

enum Backend { Sqlite = 0, MariaDb = 1 };
const char* const kNames[] = {"sqlite", "mariadb"};
const QString kSuffix = QStringLiteral("2404");
const QString kMariaSource = QStringLiteral("zvbench_maint_src");

int rowCount() {
    const int n = qEnvironmentVariableIntValue("ZUVEL_BENCH_MAINT_ROWS");
    return n > 0 ? n : 1000000;
}

int smallCount() {
    const int n = qEnvironmentVariableIntValue("ZUVEL_BENCH_MAINT_SMALL");
    return n > 0 ? n : std::max(1, rowCount() / 10);
}

// The source of the whole table, and of its first smallCount() rows.
enum Size { Whole = 0, Small = 1 };
const char* const kSizeNames[] = {"", "-small"};

int rowsOf(Size size) {
    return size == Whole ? rowCount() : smallCount();
}

QString dataDir() {
    const QString d = qEnvironmentVariableIsEmpty("ZUVEL_BENCH_DIR")
                          ? QStringLiteral(ZUVEL_BENCH_DATA_DIR)
                          : qEnvironmentVariable("ZUVEL_BENCH_DIR");
    return d + QStringLiteral("/maint");
}

[[noreturn]] void die(const QString& what) {
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

// The sale-line table of the demo's sales script, with its indexes.
QStringList lineTableScript(const QString& dialect) {
    const std::optional<QString> text = zvtest::readTextFile(
        QStringLiteral(ZUVEL_BENCH_SOURCE_DIR) + QStringLiteral("/demo/schema/%1/sales.sql").arg(dialect));
    if (!text)
        die(QStringLiteral("no sales script"));
    QStringList out;
    for (const QString& s : zvtest::splitStatements(zvtest::withTableSuffix(*text, kSuffix)))
        if (s.contains(QStringLiteral("TABLE D") + kSuffix) || s.contains(QStringLiteral("ON D") + kSuffix))
            out.append(s);
    return out;
}

void mustExec(QSqlQuery& q, const QString& sql) {
    if (!q.exec(sql))
        die(q.lastError().text() + u'\n' + sql.left(300));
}

void generate(QSqlDatabase& db, const QString& dialect) {
    std::fprintf(stderr, "generating %d sale lines on %s...\n", rowCount(), qPrintable(dialect));
    QSqlQuery q(db);
    for (const QString& s : lineTableScript(dialect))
        mustExec(q, s);
    db.transaction();
    const QString head =
        QStringLiteral("INSERT INTO D2404 (PSD_KEY, PSD_PSH, PSD_STATUS, PSD_CREATOR, PSD_SKIPPRO, "
                       "PSD_TAG, PSD_GOODS, PSD_KEYIN, PSD_SERIAL, PSD_U_CAT, PSD_U_PRC, PSD_QTY, "
                       "PSD_G_AMT, PSD_N_SELL, PSD_N_VAT, PSD_N_AMT, PSD_LASTUPD) VALUES ");
    QStringList rows;
    for (int key = 1; key <= rowCount(); ++key) {
        const int g = static_cast<int>((std::int64_t(key) * 7919) % 1000) + 1;
        const std::int64_t price = 500 + (g % 200) * 100 + (g % 4) * 25;
        const int qty = 1 + key % 3;
        const std::int64_t amount = price * qty;
        const std::int64_t vat = amount * 7 / 107;
        auto baht = [](std::int64_t satang) {
            return QString::number(satang / 100.0, 'f', 2);
        };
        rows << QStringLiteral(
                    "(%1, %2, 0, 0, 0, %3, %4, '885%5', 'สินค้า %4', 0, %6, %7, %8, %9, %10, %8, '0%11')")
                    .arg(key)
                    .arg((key + 9) / 10)
                    .arg(g % 10 == 0 ? 103 : 101)
                    .arg(g)
                    .arg(g, 10, 10, QLatin1Char('0'))
                    .arg(baht(price))
                    .arg(qty)
                    .arg(baht(amount), baht(amount - vat), baht(vat))
                    .arg(key, 16, 10, QLatin1Char('0'));
        if (rows.size() == 1000) {
            mustExec(q, head + rows.join(u','));
            rows.clear();
        }
    }
    if (!rows.isEmpty())
        mustExec(q, head + rows.join(u','));
    if (!db.commit())
        die(db.lastError().text());
}

int countRows(QSqlDatabase& db) {
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM D2404")) && q.next() ? q.value(0).toInt() : -1;
}

std::optional<zvtest::MariaDbServer> gServer;

QString sqliteFile(const QString& name) {
    return dataDir() + u'/' + name + QStringLiteral(".db");
}

// A connection of the maintenance library on a database (a SQLite file or a MariaDB name).
std::unique_ptr<zv::TSQLConnection> connect(Backend b, const QString& database) {
    auto conn = std::make_unique<zv::TSQLConnection>();
    conn->ConnectionName = QStringLiteral("bench-") + database;
    if (b == Sqlite) {
        conn->DriverName = QStringLiteral("SQLITE");
        conn->Params << QStringLiteral("Database=") + sqliteFile(database);
    } else {
        conn->DriverName = QStringLiteral("MYSQL");
        conn->Params = zvtest::mariaDbParams(*gServer, database);
    }
    conn->Open();
    return conn;
}

// The first smallCount() rows of the source in a database of their own, with the same table.
void prepareSmallSource(Backend b) {
    const QString qtName = QStringLiteral("small-%1").arg(kNames[b]);
    QSqlDatabase db;
    if (b == Sqlite) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), qtName);
        db.setDatabaseName(sqliteFile(QStringLiteral("source-small")));
    } else {
        QString error;
        if (!zvtest::mariaDbAdminExec(*gServer,
                                      QStringLiteral("CREATE DATABASE IF NOT EXISTS %1_small CHARACTER SET "
                                                     "utf8mb4 COLLATE utf8mb4_unicode_ci")
                                          .arg(kMariaSource),
                                      &error))
            die(error);
        db = zvtest::addMariaDbConnection(qtName, *gServer, kMariaSource + QStringLiteral("_small"));
    }
    if (!db.open())
        die(db.lastError().text());
    if (countRows(db) != smallCount()) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("DROP TABLE D2404"));
        for (const QString& s :
             lineTableScript(b == Sqlite ? QStringLiteral("sqlite") : QStringLiteral("mariadb")))
            mustExec(q, s);
        if (b == Sqlite) {
            mustExec(
                q, QStringLiteral("ATTACH DATABASE '%1' AS whole").arg(sqliteFile(QStringLiteral("source"))));
            mustExec(q, QStringLiteral("INSERT INTO D2404 SELECT * FROM whole.D2404 WHERE PSD_KEY <= %1")
                            .arg(smallCount()));
            mustExec(q, QStringLiteral("DETACH DATABASE whole"));
        } else {
            mustExec(q, QStringLiteral("INSERT INTO D2404 SELECT * FROM %1.D2404 WHERE PSD_KEY <= %2")
                            .arg(kMariaSource)
                            .arg(smallCount()));
        }
    }
    db.close();
}

bool prepareSource(Backend b) {
    const QString qtName = QStringLiteral("gen-%1").arg(kNames[b]);
    QSqlDatabase db;
    if (b == Sqlite) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), qtName);
        db.setDatabaseName(sqliteFile(QStringLiteral("source")));
    } else {
        if (!gServer)
            return false;
        QString error;
        if (!zvtest::mariaDbAdminExec(*gServer,
                                      QStringLiteral("CREATE DATABASE IF NOT EXISTS %1 CHARACTER SET utf8mb4 "
                                                     "COLLATE utf8mb4_unicode_ci")
                                          .arg(kMariaSource),
                                      &error))
            die(error);
        db = zvtest::addMariaDbConnection(qtName, *gServer, kMariaSource);
    }
    if (!db.open())
        die(db.lastError().text());
    if (countRows(db) != rowCount()) {
        QSqlQuery(db).exec(QStringLiteral("DROP TABLE D2404"));
        generate(db, b == Sqlite ? QStringLiteral("sqlite") : QStringLiteral("mariadb"));
    }
    db.close();
    prepareSmallSource(b);
    // Set-up phase: the server that was just started reads the tables into its buffer pool now, so
    // that neither side's figure holds the first read from the disk.
    if (b == MariaDb) {
        QString error;
        if (!zvtest::mariaDbAdminExec(
                *gServer, QStringLiteral("CHECKSUM TABLE %1.D2404, %1_small.D2404").arg(kMariaSource),
                &error))
            die(error);
    }
    return true;
}

// A fresh, empty target database.
QString freshTarget(Backend b, const QString& name) {
    if (b == Sqlite) {
        QFile::remove(sqliteFile(name));
        return name;
    }
    const QString db = QStringLiteral("zvbench_maint_") + name;
    zvtest::mariaDbAdminExec(*gServer, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(db));
    zvtest::mariaDbAdminExec(
        *gServer,
        QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci").arg(db));
    return db;
}

QString commandIni() {
    const QString dir = dataDir() + QStringLiteral("/cmd/");
    for (const auto& [trade, dialect] : {std::pair{"SQLITE", "sqlite"}, std::pair{"MYSQL", "mariadb"}}) {
        QDir().mkpath(dir + QString::fromLatin1(trade));
        QFile f(dir + QString::fromLatin1(trade) + QStringLiteral("/LINES.SQL"));
        if (!f.open(QIODevice::WriteOnly))
            die(f.fileName());
        for (const QString& s : lineTableScript(QString::fromLatin1(dialect)))
            f.write((s + QStringLiteral(";\n")).toUtf8());
    }
    QFile ini(dir + QStringLiteral("Bench.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        die(ini.fileName());
    ini.write("[B.UserTable]\n1=D2404\n[B.PreventTable]\n1=D2404\n[KeyName]\nD2404=PSD_KEY\n"
              "[B.INSTALL]\nMaxStep=1\nSTEP001=lines,lines,LINES.SQL\n");
    return ini.fileName();
}

// Answers every box with its first button (OK for the disk questions and the confirmation).
struct OkSink : zv::TMessageSink {
    QStringList texts;
    zv::TModalResult ShowMessageBox(const zv::MessageRequest& r) override {
        texts.append(r.text);
        return r.buttons.contains(zv::mbOK) ? zv::mrOk : zv::mrYes;
    }
};

// ---- memory

// A line of a process's status in kB ("VmRSS:", "VmHWM:"); -1 once the process is gone.
std::int64_t statusKb(const char* key, const QString& process = QStringLiteral("self")) {
    QFile f(QStringLiteral("/proc/%1/status").arg(process));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

struct Figure {
    double seconds = 0;
    double peakMb = 0;
    int rows = 0;
};
std::map<std::string, Figure> gFigures;

// Runs a program with standard input and output redirected; its own peak memory in MB.
bool runTool(const std::vector<std::string>& args, const QString& in, const QString& out, Figure& figure) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!in.isEmpty())
        posix_spawn_file_actions_addopen(&actions, 0, QFile::encodeName(in).constData(), O_RDONLY, 0);
    if (!out.isEmpty())
        posix_spawn_file_actions_addopen(&actions, 1, QFile::encodeName(out).constData(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    int status = 0;
    std::int64_t peak = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        // The child's own high-water mark: its rusage would count the parent's memory it shared
        // until its exec.
        peak = std::max(peak, statusKb("VmHWM:", QString::number(pid)));
        usleep(2000);
    }
    figure.seconds = timer.nsecsElapsed() / 1e9;
    figure.peakMb = peak / 1024.0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::string> mariaArgs(const char* program, const QString& database) {
    return {program, "--socket=" + gServer->socket.toStdString(), "--user=" + gServer->user.toStdString(),
            "--password=" + gServer->password.toStdString(), database.toStdString()};
}

void record(benchmark::State& state, const std::string& name, Figure f, int rows) {
    f.rows = rows;
    state.SetIterationTime(f.seconds);
    state.counters["rows_per_s"] = rows / f.seconds;
    state.counters["peak_MB"] = f.peakMb;
    gFigures[name] = f;
}

// Times a run in this process with every box answered, and records its time and the memory it
// added at its peak; the boxes' texts are the error when it fails.
template <typename Run>
void recordInProcess(benchmark::State& state, const std::string& name, int rows, Run&& run) {
    OkSink sink;
    zv::TMessageSink* old = zv::SetMessageSink(&sink);
    resetPeak();
    const std::int64_t base = statusKb("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    const bool ok = run();
    const Figure f{timer.nsecsElapsed() / 1e9, (statusKb("VmHWM:") - base) / 1024.0};
    zv::SetMessageSink(old);
    if (!ok)
        state.SkipWithError(qPrintable(sink.texts.join(u'\n')));
    record(state, name, f, rows);
}

// ---- a POS writing while SQLite is backed up

// A POS on its own connection while the backup runs: one sale row every 0.2 s, waiting for the
// database at most 5 s (its busy time-out). Its longest write tells how long the backup kept
// writers waiting.
class PosDuringBackup {
public:
    explicit PosDuringBackup(const QString& file) {
        m_thread = std::thread([this, file] { run(file); });
        while (!m_ready)
            usleep(1000);
    }
    ~PosDuringBackup() { finish(); }
    // Stops after the write under way, which counts with its whole wait.
    void finish() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    PosDuringBackup(const PosDuringBackup&) = delete;
    PosDuringBackup& operator=(const PosDuringBackup&) = delete;

    int writes = 0;
    int failed = 0;
    double longestMs = 0;

private:
    void run(const QString& file) {
        const QString name = QStringLiteral("bench-pos");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(file);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
            if (!db.open())
                die(db.lastError().text());
            QSqlQuery q(db);
            mustExec(q,
                     QStringLiteral("CREATE TABLE IF NOT EXISTS BENCH_POS (BP_KEY INTEGER PRIMARY KEY, BP_AT "
                                    "VARCHAR(20))"));
            m_ready = true;
            while (!m_stop) {
                QElapsedTimer timer;
                timer.start();
                const bool ok =
                    q.exec(QStringLiteral("INSERT INTO BENCH_POS (BP_AT) VALUES (datetime('now'))"));
                longestMs = std::max(longestMs, timer.nsecsElapsed() / 1e6);
                ++writes;
                failed += ok ? 0 : 1;
                for (int i = 0; i < 20 && !m_stop; ++i)
                    usleep(10000);
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    std::atomic<bool> m_ready{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

struct PosFigure {
    int writes = 0;
    int failed = 0;
    double longestMs = 0;
};
std::map<std::string, PosFigure> gPos;

// ---- the four runs per backend

QString setFolder(Backend b, Size size) {
    return dataDir() + QStringLiteral("/set-%1%2/").arg(kNames[b], kSizeNames[size]);
}

void BM_Backup(benchmark::State& state, Backend b, Size size) {
    for (auto _ : state) {
        const QString folder = setFolder(b, size);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QString source = b == Sqlite ? QStringLiteral("source") : kMariaSource;
        auto conn = connect(
            b, size == Whole ? source : source + (b == Sqlite ? u'-' : u'_') + QStringLiteral("small"));
        const QString ini = commandIni();
        const std::string name = std::string("backup/") + kNames[b] + kSizeNames[size];
        std::optional<PosDuringBackup> pos;
        if (b == Sqlite && size == Whole)
            pos.emplace(sqliteFile(source));
        recordInProcess(state, name, rowsOf(size), [&] {
            return ExecZuvelBackup(conn.get(), QStringLiteral("BENCH"), QStringLiteral("BENCH"),
                                   b == Sqlite ? QStringLiteral("SQLITE") : QStringLiteral("MYSQL"),
                                   QStringLiteral("bench"), {}, {}, QStringLiteral("B"), ini, folder, false,
                                   false, true);
        });
        if (pos) {
            pos->finish();
            gPos[name] = {pos->writes, pos->failed, pos->longestMs};
            pos.reset();
        }
    }
}

void BM_Restore(benchmark::State& state, Backend b, Size size) {
    for (auto _ : state) {
        const QString folder = setFolder(b, size);
        auto conn = connect(b, freshTarget(b, QStringLiteral("restored")));
        const QString ini = commandIni();
        recordInProcess(state, std::string("restore/") + kNames[b] + kSizeNames[size], rowsOf(size), [&] {
            QString message;
            return ExecZuvelRestore(conn.get(), QStringLiteral("BENCH"), QStringLiteral("BENCH"),
                                    b == Sqlite ? QStringLiteral("SQLITE") : QStringLiteral("MYSQL"),
                                    QStringLiteral("bench"), {}, {}, QStringLiteral("B"), ini, folder, 0,
                                    message);
        });
    }
}

void BM_ToolDump(benchmark::State& state, Backend b) {
    for (auto _ : state) {
        const QString dump = dataDir() + QStringLiteral("/dump-%1.sql").arg(kNames[b]);
        Figure f;
        const bool ok =
            b == Sqlite ? runTool({"sqlite3", sqliteFile(QStringLiteral("source")).toStdString(), ".dump"},
                                  {}, dump, f)
                        : runTool(mariaArgs("mariadb-dump", kMariaSource), {}, dump, f);
        if (!ok)
            state.SkipWithError("dump failed");
        record(state, std::string("dump/") + kNames[b], f, rowCount());
    }
}

void BM_ToolLoad(benchmark::State& state, Backend b) {
    for (auto _ : state) {
        const QString dump = dataDir() + QStringLiteral("/dump-%1.sql").arg(kNames[b]);
        const QString target = freshTarget(b, QStringLiteral("loaded"));
        Figure f;
        const bool ok = b == Sqlite ? runTool({"sqlite3", sqliteFile(target).toStdString()}, dump, {}, f)
                                    : runTool(mariaArgs("mariadb", target), dump, {}, f);
        if (!ok)
            state.SkipWithError("load failed");
        record(state, std::string("load/") + kNames[b], f, rowCount());
    }
}

void printSummary() {
    std::printf("\n%d sale lines (small: %d)             rows/s     peak MB\n", rowCount(), smallCount());
    for (const auto& [name, f] : gFigures)
        std::printf("  %-28s %12.0f %10.1f\n", name.c_str(), f.rows / f.seconds, f.peakMb);
    for (const char* run : {"backup/", "restore/"})
        for (const char* b : kNames) {
            const auto whole = gFigures.find(std::string(run) + b);
            const auto small = gFigures.find(std::string(run) + b + kSizeNames[Small]);
            if (whole != gFigures.end() && small != gFigures.end())
                std::printf("  %-8s %-8s peak memory growth from %d to %d rows: %.1f MB\n", run, b,
                            smallCount(), rowCount(), whole->second.peakMb - small->second.peakMb);
        }
    for (const char* b : kNames) {
        const auto ours = gFigures.find(std::string("backup/") + b);
        const auto dump = gFigures.find(std::string("dump/") + b);
        const auto restore = gFigures.find(std::string("restore/") + b);
        const auto load = gFigures.find(std::string("load/") + b);
        if (ours != gFigures.end() && dump != gFigures.end())
            std::printf("  %-8s backup speed / dump speed:  %.2f\n", b,
                        dump->second.seconds / ours->second.seconds);
        if (restore != gFigures.end() && load != gFigures.end())
            std::printf("  %-8s restore speed / load speed: %.2f\n", b,
                        load->second.seconds / restore->second.seconds);
    }
    for (const auto& [name, pos] : gPos)
        std::printf("  %s with a POS writing every 0.2 s: %d writes, %d failed, longest %.0f ms\n",
                    name.c_str(), pos.writes, pos.failed, pos.longestMs);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QDir().mkpath(dataDir());
    gServer = zvtest::mariaDbServerFromEnv();
    // The dump tools and our programs read and write through the same server: a buffer pool that
    // holds the table (about 0.5 kB a row with its indexes) keeps either from waiting on the disk.
    if (gServer) {
        const std::int64_t pool = std::max<std::int64_t>(std::int64_t(rowCount()) * 1024, 128LL << 20);
        QString error;
        if (!zvtest::mariaDbAdminExec(
                *gServer, QStringLiteral("SET GLOBAL innodb_buffer_pool_size = %1").arg(pool), &error))
            die(error);
        std::fprintf(stderr, "MariaDB buffer pool: %lld MB\n", static_cast<long long>(pool >> 20));
    }
    for (Backend b : {Sqlite, MariaDb}) {
        if (!prepareSource(b)) {
            std::fprintf(stderr, "ZUVEL_TEST_MYSQL_SOCKET is not set: no MariaDB figures\n");
            continue;
        }
        const std::string n = kNames[b];
        benchmark::RegisterBenchmark(("Backup/" + n).c_str(), BM_Backup, b, Whole)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
        benchmark::RegisterBenchmark(("BackupSmall/" + n).c_str(), BM_Backup, b, Small)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
        benchmark::RegisterBenchmark(("Dump/" + n).c_str(), BM_ToolDump, b)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
        benchmark::RegisterBenchmark(("Restore/" + n).c_str(), BM_Restore, b, Whole)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
        benchmark::RegisterBenchmark(("RestoreSmall/" + n).c_str(), BM_Restore, b, Small)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
        benchmark::RegisterBenchmark(("Load/" + n).c_str(), BM_ToolLoad, b)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    return 0;
}

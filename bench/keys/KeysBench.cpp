// Running numbers (NextDocRunSeq, one kind and period) drawn per second by 1 and 4 programs at
// once, each drawing kDraws numbers, on an SQLite file and on the private MariaDB server
// (ZUVEL_TEST_MYSQL_SOCKET / _USER / _PASSWORD), without the key server (the invoice program's
// way) and through the stand-in key server (a record lock per draw). The programs are this
// executable started again in worker mode; the time is the wall time of the whole draw.

#include "KeyServerStub.h"
#include "MariaDbServer.h"
#include "ScriptText.h"
#include "framework/keys/NewKey.h"
#include "framework/keys/ZvGkIntf.h"
#include "platform/core/DateTime.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/sql/SqlConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>

namespace {

constexpr int kDraws = 1000;
enum Backend { Sqlite = 0, MariaDb = 1 };
const char* const kBackendNames[] = {"sqlite", "mariadb"};

// The operator of a busy workstation: tries the key server again and keeps waiting for the lock.
class PatientSink : public zv::TMessageSink {
public:
    zv::TModalResult ShowMessageBox(const zv::MessageRequest& request) override {
        if (request.buttons.contains(zv::mbYes))
            return zv::mrYes;
        if (request.kind != zv::mtInformation)
            std::fprintf(stderr, "%s\n", request.text.toUtf8().constData());
        return zv::mrOk;
    }
};

// Worker mode: <exe> --worker <trade> <params> <count> <mode>; prints the numbers. Mode 0: the
// draw without the key server, 1: through the key server, 2: the floor, one bare UPDATE of the
// counter row per number (no read, no stamp, no retry).
int runWorker(const QStringList& args) {
    PatientSink sink;
    zv::SetMessageSink(&sink);
    zv::TSQLConnection conn;
    conn.ConnectionName = QStringLiteral("MAIN");
    conn.DriverName = args[2];
    conn.Params = args[3].split(u'|');
    try {
        conn.Open();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot open: %s\n", e.what());
        return 3;
    }
    const int count = args[4].toInt();
    QByteArray out;
    if (args[5] == u"2") {
        for (int i = 0; i < count; ++i)
            out += QByteArray::number(conn.ExecuteDirect(QStringLiteral(
                                          "UPDATE DOCRUN SET DR_SEQ = DR_SEQ + 1 WHERE DR_KEY = 1")) == 1
                                          ? i + 1
                                          : 0) +
                   '\n';
        std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout);
        return 0;
    }
    CreateGenKey(args[5] == u"1", u"ZInvoice", u"MAIN", &conn);
    TZuvelNewKey keys(&conn);
    const zv::TDateTime date = zv::EncodeDate(2024, 3, 15);
    for (int i = 0; i < count; ++i)
        out += QByteArray::number(keys.NextDocRunSeq(1001, 4, date)) + '\n';
    FreeGenKey();
    std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout);
    return 0;
}

struct Target {
    QString trade;
    QStringList params;
    std::function<void(const QString&)> exec;
};

QTemporaryDir& workDir() {
    static QTemporaryDir dir;
    return dir;
}

// A fresh database with the demo tables the draw uses; nullopt when it cannot be made.
std::optional<Target> freshDatabase(Backend backend, const QString& tag) {
    const QString folder = backend == Sqlite ? QStringLiteral("sqlite") : QStringLiteral("mariadb");
    const std::optional<QString> schema =
        zvtest::readTextFile(QStringLiteral(ZUVEL_BENCH_SOURCE_DIR "/demo/schema/%1/schema.sql").arg(folder));
    if (!schema)
        return std::nullopt;
    Target t;
    auto conn = std::make_shared<zv::TSQLConnection>();
    if (backend == Sqlite) {
        t.trade = QStringLiteral("SQLITE");
        t.params = {QStringLiteral("Database=") + workDir().filePath(tag + QStringLiteral(".db"))};
        QFile::remove(workDir().filePath(tag + QStringLiteral(".db")));
    } else {
        const std::optional<zvtest::MariaDbServer> server = zvtest::mariaDbServerFromEnv();
        if (!server)
            return std::nullopt;
        const QString name = QStringLiteral("zvbench_keys_") + tag;
        zvtest::mariaDbAdminExec(*server, QStringLiteral("DROP DATABASE IF EXISTS ") + name);
        if (!zvtest::mariaDbAdminExec(*server, QStringLiteral("CREATE DATABASE ") + name))
            return std::nullopt;
        t.trade = QStringLiteral("MYSQL");
        t.params = zvtest::mariaDbParams(*server, name);
    }
    conn->DriverName = t.trade;
    conn->Params = t.params;
    conn->Open();
    static const QRegularExpression wanted(QStringLiteral(
        "^CREATE (TABLE|UNIQUE INDEX \\w+ ON|INDEX \\w+ ON) (ZUVELSYNC|ZUVELVERSION|DOCRUN|DOCTYPE)\\b"));
    for (const QString& s : zvtest::splitStatements(*schema))
        if (wanted.match(s.trimmed()).hasMatch())
            conn->ExecuteDirect(s);
    conn->ExecuteDirect(
        QStringLiteral("INSERT INTO ZUVELVERSION (VER_KEY, VER_DATA_ID) VALUES (1, '{BENCH}')"));
    conn->ExecuteDirect(QStringLiteral(
        "INSERT INTO DOCRUN (DR_KEY, DR_DT, DR_YEAR, DR_MONTH, DR_SEQ) VALUES (1, 1, 0, 0, 0)"));
    t.exec = [conn](const QString& sql) {
        conn->ExecuteDirect(sql);
    };
    return t;
}

void BM_DrawRunningNumbers(benchmark::State& state) {
    const auto backend = static_cast<Backend>(state.range(0));
    const int programs = static_cast<int>(state.range(1));
    const int mode = static_cast<int>(state.range(2));
    const bool useServer = mode == 1;
    std::unique_ptr<zvtest::KeyServerStub> server;
    if (useServer) {
        server = std::make_unique<zvtest::KeyServerStub>();
        const QByteArray ini =
            "[dbConnect]\r\nMAIN=SQLITE\r\n[MAIN]\r\nKeyGenServer=127.0.0.1\r\nKeyGenPort=" +
            QByteArray::number(server->port()) + "\r\nKeyGenTickCount=10\r\n";
        QDir().mkpath(workDir().filePath(QStringLiteral("common/QZV/Share")));
        QFile f(workDir().filePath(QStringLiteral("common/QZV/Share/DConnect.ini")));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(ini);
    }
    qputenv("ZUVEL_COMMON_APPDATA", workDir().filePath(QStringLiteral("common")).toUtf8());
    std::int64_t drawn = 0;
    for (auto _ : state) {
        const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(12);
        const std::optional<Target> db = freshDatabase(backend, tag);
        if (!db) {
            state.SkipWithError("database not available (is the private MariaDB server running?)");
            return;
        }
        std::vector<std::unique_ptr<QProcess>> workers;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < programs; ++i) {
            auto p = std::make_unique<QProcess>();
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--worker"), db->trade, db->params.join(u'|'), QString::number(kDraws),
                      QString::number(mode)});
            workers.push_back(std::move(p));
        }
        std::set<int> numbers;
        bool ok = true;
        for (auto& p : workers) {
            ok = p->waitForFinished(600000) && p->exitCode() == 0 && ok;
            for (const QByteArray& line : p->readAllStandardOutput().split('\n'))
                if (!line.isEmpty())
                    numbers.insert(line.toInt());
        }
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        // The floor's numbers are per program; the draws' are shared and must all differ.
        const int expected = mode == 2 ? kDraws : programs * kDraws;
        if (!ok || static_cast<int>(numbers.size()) != expected || numbers.count(0)) {
            state.SkipWithError("a worker failed or a number was repeated");
            return;
        }
        drawn += programs * kDraws;
    }
    state.SetItemsProcessed(drawn);
    static const char* const modes[] = {" database only", " via key server", " floor: bare UPDATE"};
    state.SetLabel(std::string(kBackendNames[backend]) + modes[mode]);
}

} // namespace

BENCHMARK(BM_DrawRunningNumbers)
    ->ArgNames({"db", "programs", "mode"})
    ->ArgsProduct({{Sqlite, MariaDb}, {1, 4}, {2, 0, 1}})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc >= 2 && QByteArray(argv[1]) == "--worker")
        return runWorker(app.arguments());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Reading one sale by its abbreviated number up to the filled print dataset, on a station
// database of 1,000,000 sale lines (generated once under the build folder and reused), on SQLite
// and on the private MariaDB server (ZUVEL_TEST_MYSQL_SOCKET / _USER / _PASSWORD), per phase:
//   query/ours   table set, sale key and the sale's lines into a client dataset
//   query/qt     the same three statements straight through Qt SQL, every value read (the floor)
//   files        the sale file written, then the sale file and the print file read back
//   print        the print dataset filled (BuildSaleLines, which loads both files itself)
//   road         the whole read as the main form does it
// The query phase is printed against its floor at the end.

#include "MariaDbServer.h"
#include "ScriptText.h"
#include "invoice/sale/PosDataI.h"
#include "invoice/sale/SaleLines.h"
#include "platform/core/DateTime.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSetProvider.h"
#include "platform/sql/SqlConnection.h"
#include "platform/sql/SqlQuery.h"
#include "share/ZShData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kSales = 100000;
constexpr int kLinesPerSale = 10;
constexpr int kGoods = 1000;
constexpr int kSampleSales = 500;
const QString kSuffix = QStringLiteral("2404");
const QString kMariaName = QStringLiteral("zvbench_pos1m");

enum Backend { Sqlite = 0, MariaDb = 1 };
const char* const kBackendNames[] = {"sqlite", "mariadb"};

QString sourceDir() {
    return QStringLiteral(ZUVEL_BENCH_SOURCE_DIR);
}

QString readText(const QString& path) {
    const std::optional<QString> text = zvtest::readTextFile(path);
    if (!text) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::exit(1);
    }
    return *text;
}

void mustExec(QSqlQuery& q, const QString& sql) {
    if (!q.exec(sql)) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(q.lastError().text()), qPrintable(sql.left(300)));
        std::exit(1);
    }
}

QString saleNo(int key) {
    return QStringLiteral("0001%1").arg(key, 8, 10, QLatin1Char('0'));
}

// Writes the station's masters and 100,000 sales of 10 lines each.
void generate(QSqlDatabase& db, const QString& dialect) {
    std::fprintf(stderr, "generating the %s station database (1,000,000 lines)...\n", qPrintable(dialect));
    QSqlQuery q(db);
    for (const QString& s : zvtest::splitStatements(
             readText(sourceDir() + QStringLiteral("/demo/schema/%1/schema.sql").arg(dialect))))
        mustExec(q, s);
    const QString sales = zvtest::withTableSuffix(
        readText(sourceDir() + QStringLiteral("/demo/schema/%1/sales.sql").arg(dialect)), kSuffix);
    for (const QString& s : zvtest::splitStatements(sales))
        mustExec(q, s);
    db.transaction();
    mustExec(q,
             QStringLiteral(
                 "INSERT INTO POSCONFIG1 (POS1_KEY, POS1_STATION, POS1_POS_ID) VALUES (101, '0001', 'E01')"));
    mustExec(q, QStringLiteral(
                    "INSERT INTO POSCONTROL (POSC_KEY, POSC_POS, POSC_FM_DATE, POSC_TO_DATE, POSC_TABLE) "
                    "VALUES (1, 101, '2024-04-01', '2024-04-30', '2404')"));
    mustExec(
        q, QStringLiteral("INSERT INTO PRICETAG (TAG_KEY, TAG_CODE, TAG_NAME) VALUES (101, '01', 'ราคาปกติ'), "
                          "(103, '03', 'ราคาโปรโมชั่น')"));
    mustExec(q,
             QStringLiteral(
                 "INSERT INTO UOFQTY (UTQ_KEY, UTQ_NAME, UTQ_QTY) VALUES (101, 'ชิ้น', 1), (102, 'แพ็ค', 6)"));
    QStringList sku, goods;
    for (int g = 1; g <= kGoods; ++g) {
        sku << QStringLiteral("(%1, 'SK%1', 'สินค้าทดสอบ %1', 'Test goods %1', 1)").arg(g);
        goods << QStringLiteral("(%1, '885%2', '', 0.5, 0.5, %1, %3)")
                     .arg(g)
                     .arg(g, 10, 10, QLatin1Char('0'))
                     .arg(101 + g % 2);
    }
    mustExec(q, QStringLiteral(
                    "INSERT INTO SKUMASTER (SKU_KEY, SKU_CODE, SKU_NAME, SKU_E_NAME, SKU_VAT_TY) VALUES ") +
                    sku.join(u','));
    mustExec(q,
             QStringLiteral(
                 "INSERT INTO GOODSMASTER (GOODS_KEY, GOODS_CODE, GOODS_ALIAS, GOODS_WEIGHT, GOODS_VOLUME, "
                 "GOODS_SKU, GOODS_UTQ) VALUES ") +
                 goods.join(u','));

    const QString headHead =
        QStringLiteral("INSERT INTO H2404 (PSH_KEY, PSH_NO, PSH_TYPE, PSH_POS, PSH_DATE, PSH_STOP, "
                       "PSH_CASHIER, PSH_B4_MKT, PSH_B4_TDSC, "
                       "PSH_B4_MEMBER, PSH_B4_SERVICE, PSH_B4_PAYMENT, PSH_B4_CHARGE, PSH_CHARGE) VALUES ");
    const QString lineHead =
        QStringLiteral("INSERT INTO D2404 (PSD_KEY, PSD_PSH, PSD_STATUS, PSD_CREATOR, PSD_SKIPPRO, PSD_TAG, "
                       "PSD_GOODS, PSD_KEYIN, "
                       "PSD_U_CAT, PSD_U_PRC, PSD_QTY, PSD_G_AMT, PSD_N_SELL, PSD_N_VAT, PSD_N_AMT) VALUES ");
    QStringList heads, lines;
    int lineKey = 0;
    for (int sale = 1; sale <= kSales; ++sale) {
        std::int64_t total = 0; // satang
        for (int i = 0; i < kLinesPerSale; ++i) {
            ++lineKey;
            const int g = (lineKey * 7919) % kGoods + 1;
            const std::int64_t price = 500 + (g % 200) * 100 + (g % 4) * 25;
            const int qty = 1 + lineKey % 3;
            const std::int64_t amount = price * qty;
            const std::int64_t vat = amount * 7 / 107;
            total += amount;
            auto baht = [](std::int64_t satang) {
                return QString::number(satang / 100.0, 'f', 2);
            };
            lines << QStringLiteral("(%1, %2, 0, 0, 0, %3, %4, '885%5', 0, %6, %7, %8, %9, %10, %8)")
                         .arg(lineKey)
                         .arg(sale)
                         .arg(g % 10 == 0 ? 103 : 101)
                         .arg(g)
                         .arg(g, 10, 10, QLatin1Char('0'))
                         .arg(baht(price))
                         .arg(qty)
                         .arg(baht(amount), baht(amount - vat), baht(vat));
        }
        const QString t = QString::number(total / 100.0, 'f', 2);
        heads << QStringLiteral(
                     "(%1, '%2', 1, 101, '2024-04-%3', '12:00:00', 'bench', %4, %4, %4, %4, %4, %4, %4)")
                     .arg(sale)
                     .arg(saleNo(sale))
                     .arg(1 + sale % 30, 2, 10, QLatin1Char('0'))
                     .arg(t);
        if (heads.size() == 500) {
            mustExec(q, headHead + heads.join(u','));
            heads.clear();
        }
        if (lines.size() >= 1000) {
            mustExec(q, lineHead + lines.join(u','));
            lines.clear();
        }
        if (sale % 20000 == 0)
            std::fprintf(stderr, "  %d sales\n", sale);
    }
    if (!heads.isEmpty())
        mustExec(q, headHead + heads.join(u','));
    if (!lines.isEmpty())
        mustExec(q, lineHead + lines.join(u','));
    mustExec(q, QStringLiteral("CREATE TABLE BENCHINFO (BENCH_LINES INTEGER)"));
    mustExec(q,
             QStringLiteral("INSERT INTO BENCHINFO (BENCH_LINES) VALUES (%1)").arg(kSales * kLinesPerSale));
    if (!db.commit()) {
        std::fprintf(stderr, "commit: %s\n", qPrintable(db.lastError().text()));
        std::exit(1);
    }
}

bool generated(QSqlDatabase& db) {
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT BENCH_LINES FROM BENCHINFO")) && q.next() &&
           q.value(0).toInt() == kSales * kLinesPerSale;
}

struct Station {
    QString qtName;
    std::unique_ptr<zv::TSQLConnection> conn;
    bool ok = false;
};

Station gStations[2];
std::vector<QString> gSample;
std::unique_ptr<QTemporaryDir> gTemp;

bool openStation(Backend b) {
    Station& s = gStations[b];
    s.qtName = QStringLiteral("bench-floor-%1").arg(kBackendNames[b]);
    QSqlDatabase db;
    s.conn = std::make_unique<zv::TSQLConnection>();
    s.conn->ConnectionName = QStringLiteral("Pos-0001");
    if (b == Sqlite) {
        QDir().mkpath(QStringLiteral(ZUVEL_BENCH_DATA_DIR));
        const QString path = QStringLiteral(ZUVEL_BENCH_DATA_DIR) + QStringLiteral("/pos-1m.db");
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), s.qtName);
        db.setDatabaseName(path);
        if (!db.open())
            return false;
        if (!generated(db)) {
            db.close();
            QFile::remove(path);
            db.open();
            QSqlQuery(db).exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            generate(db, QStringLiteral("sqlite"));
        }
        s.conn->DriverName = QStringLiteral("SQLITE");
        s.conn->Params << QStringLiteral("Database=") + path;
    } else {
        const std::optional<zvtest::MariaDbServer> server = zvtest::mariaDbServerFromEnv();
        if (!server) {
            std::fprintf(stderr, "ZUVEL_TEST_MYSQL_SOCKET is not set: no MariaDB figures\n");
            return false;
        }
        QString error;
        if (!zvtest::mariaDbAdminExec(
                *server,
                QStringLiteral("CREATE DATABASE IF NOT EXISTS %1 CHARACTER SET utf8mb4").arg(kMariaName),
                &error)) {
            std::fprintf(stderr, "MariaDB: %s\n", qPrintable(error));
            return false;
        }
        db = zvtest::addMariaDbConnection(s.qtName, *server, kMariaName);
        if (!db.open())
            return false;
        QSqlQuery(db).exec(QStringLiteral("SET NAMES utf8mb4"));
        if (!generated(db)) {
            QSqlQuery drop(db);
            drop.exec(QStringLiteral("DROP DATABASE %1").arg(kMariaName));
            drop.exec(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4").arg(kMariaName));
            drop.exec(QStringLiteral("USE %1").arg(kMariaName));
            generate(db, QStringLiteral("mariadb"));
        }
        s.conn->DriverName = QStringLiteral("MYSQL");
        s.conn->Params = zvtest::mariaDbParams(*server, kMariaName);
    }
    s.conn->Open();
    s.ok = true;
    return true;
}

const QString& sampleNo(std::size_t i) {
    return gSample[i % gSample.size()];
}

const zv::TDateTime kSaleDate = zv::EncodeDate(2024, 4, 15);

// ---- the query phase, ours and the floor

void BM_QueryOurs(benchmark::State& state, Backend b) {
    zv::TSQLConnection& conn = *gStations[b].conn;
    TPosDataIntf pos;
    std::size_t i = 0;
    std::int64_t rows = 0;
    for (auto _ : state) {
        const QString& no = sampleNo(i++);
        const QString sfx = pos.GetPosTable(conn, no.left(4), kSaleDate);
        const std::int32_t key = pos.GetSaleKey(conn, sfx, no);
        zv::TSQLQuery query(&conn);
        zv::TDataSetProvider provider;
        zv::TClientDataSet lines;
        pos.OpenSaleLines(conn, sfx, key, 2, false, query, provider, lines);
        rows += lines.RecordCount();
    }
    state.counters["lines/sale"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
}

void BM_QueryQtFloor(benchmark::State& state, Backend b) {
    QSqlDatabase db = QSqlDatabase::database(gStations[b].qtName);
    const zv::TSQLConnection& conn = *gStations[b].conn;
    const QString crlf = QStringLiteral("\r\n");
    std::size_t i = 0;
    std::int64_t rows = 0;
    std::vector<QVariant> values;
    for (auto _ : state) {
        const QString& no = sampleNo(i++);
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.exec(TPosDataIntf::PosTableSQL(conn, no.left(4), kSaleDate).join(crlf));
        QString sfx;
        while (q.next())
            sfx = q.value(0).toString();
        q.exec(TPosDataIntf::SaleKeySQL(conn, sfx, no).join(crlf));
        const int key = q.next() ? q.value(0).toInt() : -1;
        q.exec(TPosDataIntf::SaleLinesSQL(sfx, key, 2, false).join(crlf));
        const int columns = q.record().count();
        while (q.next()) {
            values.clear();
            for (int c = 0; c < columns; ++c)
                values.push_back(q.value(c));
            ++rows;
        }
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["lines/sale"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
}

// ---- files, print dataset and the whole road

QString tempFile(const char* name) {
    return gTemp->filePath(QString::fromLatin1(name));
}

std::int32_t gFirstSaleField = 0;

void BM_Files(benchmark::State& state, Backend b) {
    zv::TSQLConnection& conn = *gStations[b].conn;
    TPosDataIntf pos;
    const QString saleFile = tempFile("PosData.cds");
    const QString printFile = tempFile("FullTInv.cds");
    std::size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString& no = sampleNo(i++);
        zv::TSQLQuery query(&conn);
        zv::TDataSetProvider provider;
        zv::TClientDataSet lines;
        pos.OpenSaleLines(conn, kSuffix, pos.GetSaleKey(conn, kSuffix, no), 2, false, query, provider, lines);
        state.ResumeTiming();
        lines.SaveToFile(saleFile);
        zv::TClientDataSet saleBack;
        saleBack.LoadFromFile(saleFile);
        zv::TClientDataSet printBack;
        printBack.LoadFromFile(printFile);
        benchmark::DoNotOptimize(saleBack.RecordCount() + printBack.FieldCount());
    }
}

void BM_PrintDataset(benchmark::State& state, Backend b) {
    zv::TSQLConnection& conn = *gStations[b].conn;
    TPosDataIntf pos;
    const QString saleFile = tempFile("PosData.cds");
    const QString printFile = tempFile("FullTInv.cds");
    zv::TClientDataSet fullTInv;
    TSaleLines saleLines;
    std::size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QString error;
        pos.ReadSaleLines(conn, kSuffix, pos.GetSaleKey(conn, kSuffix, sampleNo(i++)), saleFile, 2, error);
        state.ResumeTiming();
        saleLines.BuildSaleLines(fullTInv, printFile, saleFile, gFirstSaleField, zv::Currency::fromInt(7), 2);
        benchmark::DoNotOptimize(fullTInv.RecordCount());
    }
}

void BM_Road(benchmark::State& state, Backend b) {
    zv::TSQLConnection& conn = *gStations[b].conn;
    TPosDataIntf pos;
    const QString saleFile = tempFile("PosData.cds");
    const QString printFile = tempFile("FullTInv.cds");
    zv::TClientDataSet fullTInv;
    TSaleLines saleLines;
    std::size_t i = 0;
    for (auto _ : state) {
        const QString& no = sampleNo(i++);
        QString error;
        const QString sfx = pos.GetPosTable(conn, no.left(4), kSaleDate, error);
        const std::int32_t key = pos.GetSaleKey(conn, sfx, no, error);
        if (!pos.ReadSaleLines(conn, sfx, key, saleFile, 2, error) ||
            !saleLines.BuildSaleLines(fullTInv, printFile, saleFile, gFirstSaleField,
                                      zv::Currency::fromInt(7), 2)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
    }
}

// Keeps each run's time so the query phase can be set against its floor at the end.
class Recorder : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration)
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    // The shipped dialects, from a private program-files folder.
    gTemp = std::make_unique<QTemporaryDir>();
    const QString share = gTemp->filePath(QStringLiteral("programfiles/QZV/Share"));
    QDir().mkpath(share);
    QFile::copy(sourceDir() + QStringLiteral("/share/SqlIntf.ini"), share + QStringLiteral("/SqlIntf.ini"));
    qputenv("ZUVEL_PROGRAM_FILES", gTemp->filePath(QStringLiteral("programfiles")).toUtf8());
    dsplQtyFmtStr = QStringLiteral("%12.4n");
    dsplUPrcFmtStr = QStringLiteral("%12.2n");
    dsplBahtFmtStr = QStringLiteral("%12.2n");

    // Both servers' dialects write the same date literals.
    ReadSQLIntf(QStringLiteral("SQLITE"));

    for (int k = 0; k < kSampleSales; ++k)
        gSample.push_back(saleNo(1 + static_cast<int>((static_cast<std::int64_t>(k) * 7877) % kSales)));

    for (const Backend b : {Sqlite, MariaDb}) {
        if (!openStation(b))
            continue;
        const std::string n = kBackendNames[b];
        benchmark::RegisterBenchmark(("query/ours/" + n).c_str(), BM_QueryOurs, b)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("query/qt/" + n).c_str(), BM_QueryQtFloor, b)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("files/" + n).c_str(), BM_Files, b)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("print/" + n).c_str(), BM_PrintDataset, b)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("road/" + n).c_str(), BM_Road, b)->Unit(benchmark::kMicrosecond);
    }
    // Both backends have the same columns: one print structure serves.
    for (const Backend b : {Sqlite, MariaDb}) {
        if (gStations[b].ok) {
            TPosDataIntf pos;
            pos.CreatePrintStructure(*gStations[b].conn, kSuffix,
                                     gTemp->filePath(QStringLiteral("FullTInv.cds")), gFirstSaleField);
            break;
        }
    }

    Recorder reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nquery phase against the Qt SQL floor (same statements, same process):\n");
    for (const char* n : kBackendNames) {
        const auto ours = reporter.times.find(std::string("query/ours/") + n);
        const auto floor = reporter.times.find(std::string("query/qt/") + n);
        if (ours == reporter.times.end() || floor == reporter.times.end() || floor->second <= 0)
            continue;
        std::printf("  %-8s ours %9.1f us  floor %9.1f us  ratio %.2f (target 1.50)\n", n, ours->second,
                    floor->second, ours->second / floor->second);
    }
    benchmark::Shutdown();
    // Connections go before the application object.
    for (Station& s : gStations) {
        s.conn.reset();
        if (!s.qtName.isEmpty()) {
            QSqlDatabase::database(s.qtName, false).close();
            QSqlDatabase::removeDatabase(s.qtName);
        }
    }
    gTemp.reset();
    return 0;
}

// Reading one sale by its abbreviated number on a station database of 1,000,000 sale lines
// (generated once under the build folder and reused), on SQLite and on the private MariaDB server
// (ZUVEL_TEST_MYSQL_SOCKET / _USER / _PASSWORD):
//   road     the whole read per sale as the main form runs it: connect by name, VAT rate, table
//            set, sale key, the lines saved as PosData.cds, disconnect, the print dataset filled
//            from the lines read
//   floor    the same four statements through the database's own C library in the same process,
//            the connection opened and closed per sale as on the road: SQLite prepared with every
//            row stepped and every column read; MariaDB through its client library on the text
//            protocol (the one the Qt driver uses for these statements), every row fetched
// and the road's phases: connect (by name, then disconnect), query (the four statements on an
// open connection into a client dataset), files (the sale file written, the print file read) and
// print (the print dataset filled). Road and floor run in alternating rounds, so that a change in
// the machine's load falls on both; the summary at the end gives the median of the rounds'
// road/floor ratios.

#include "MariaDbServer.h"
#include "ScriptText.h"
#include "invoice/FInvCmpny.h"
#include "invoice/sale/PosDataI.h"
#include "invoice/sale/SaleLines.h"
#include "platform/core/DateTime.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSetProvider.h"
#include "platform/sql/SqlConnection.h"
#include "platform/sql/SqlQuery.h"
#include "share/SQLFunc.h"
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
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <dlfcn.h>
#include <map>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

// Each sale is written with exactly this many lines, so a sale read back should report this many
// lines per sale.
constexpr int kSales = 100000;
constexpr int kLinesPerSale = 10;
// Goods keys run from 1 to this count; generate derives each line's goods from its line key modulo
// this count.
constexpr int kGoods = 1000;
// Sales the benchmarks read, picked once in main; sampleNo cycles through them, so the warm-up's
// 500 iterations touch each picked sale once.
constexpr int kSampleSales = 500;
// Rounds of road and floor per database: the median ratio of an odd number of them.
constexpr int kRounds = 7;
// Table-set suffix of the sale tables H2404 and D2404; the POSCONTROL row names the same set, and
// the phase benchmarks use it directly instead of looking it up.
const QString kSuffix = QStringLiteral("2404");
const QString kMariaName = QStringLiteral("zvbench_pos1m");
// Marks a finished database of this layout (lines, and 1 for the VAT periods).
constexpr int kBenchMark = kSales * kLinesPerSale + 1;
// Connection names of DConnect.ini.
const QString kConnectionNames[] = {QStringLiteral("Pos-Sqlite"), QStringLiteral("Pos-MariaDb")};

// The values index gStations, kConnectionNames and kBackendNames, so the order of all three must
// match.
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

// Station code "0001" then the key padded to eight digits, e.g. key 42 gives "000100000042"; the
// road takes its first four characters as the station.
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
    // The sales script's table names get the "2404" suffix, giving the H2404 and D2404 tables
    // filled below.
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
        // Goods code is "885" and the key padded to ten digits, the same text each sale line
        // stores as its key-in; odd keys get unit 102, even keys unit 101.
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
    // Runs across all sales, so line keys are 1 to 1,000,000 and unique over the whole table.
    int lineKey = 0;
    for (int sale = 1; sale <= kSales; ++sale) {
        std::int64_t total = 0; // satang
        for (int i = 0; i < kLinesPerSale; ++i) {
            ++lineKey;
            // Spreads goods over the lines; e.g. line key 1 gives 7919 % 1000 + 1 = goods 920.
            const int g = static_cast<int>((static_cast<std::int64_t>(lineKey) * 7919) % kGoods) + 1;
            // Price in satang from the goods key: goods 920 gives 500 + 120*100 + 0*25 = 12500,
            // that is 125.00 baht.
            const std::int64_t price = 500 + (g % 200) * 100 + (g % 4) * 25;
            // Quantity cycles 2, 3, 1 as the line key goes 1, 2, 3.
            const int qty = 1 + lineKey % 3;
            const std::int64_t amount = price * qty;
            // VAT contained in a 7 % inclusive amount, truncated: 25000 satang gives 175000 / 107
            // = 1635, leaving 23365 net.
            const std::int64_t vat = amount * 7 / 107;
            total += amount;
            auto baht = [](std::int64_t satang) {
                return QString::number(satang / 100.0, 'f', 2);
            };
            // The amount fills both the gross and the net-amount column; goods whose key ends in 0
            // take price tag 103, the rest 101.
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
        // The head's total is the sum of its ten line amounts, written to every head amount
        // column.
        const QString t = QString::number(total / 100.0, 'f', 2);
        // Sale dates cycle over 1 to 30 April 2024 by sale key.
        heads << QStringLiteral(
                     "(%1, '%2', 1, 101, '2024-04-%3', '12:00:00', 'bench', %4, %4, %4, %4, %4, %4, %4)")
                     .arg(sale)
                     .arg(saleNo(sale))
                     .arg(1 + sale % 30, 2, 10, QLatin1Char('0'))
                     .arg(t);
        // Heads go out in statements of 500 rows; lines reach exactly 1000 every 100 sales, since
        // each sale adds ten.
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
    // With 100,000 sales both batches divide evenly, so these remainders only matter if the counts
    // change.
    if (!heads.isEmpty())
        mustExec(q, headHead + heads.join(u','));
    if (!lines.isEmpty())
        mustExec(q, lineHead + lines.join(u','));
    // Three rate periods; the bench's sale date of 15 April 2024 falls in the third, rate 7.
    mustExec(q, QStringLiteral("INSERT INTO VATRATE (VAR_KEY, VAR_RATE, VAR_ST_DATE, VAR_EN_DATE) VALUES "
                               "(1, 7, '1992-01-01', '1997-08-15'), (2, 10, '1997-08-16', '1999-03-31'), "
                               "(3, 7, '1999-04-01', '2099-12-31')"));
    // The mark table is written last, so a run stopped before the commit leaves no mark and the
    // next run regenerates.
    mustExec(q, QStringLiteral("CREATE TABLE BENCHINFO (BENCH_LINES INTEGER)"));
    mustExec(q, QStringLiteral("INSERT INTO BENCHINFO (BENCH_LINES) VALUES (%1)").arg(kBenchMark));
    if (!db.commit()) {
        std::fprintf(stderr, "commit: %s\n", qPrintable(db.lastError().text()));
        std::exit(1);
    }
}

// False when the mark table is missing, empty or holds another count, so a database of another
// layout is rebuilt.
bool generated(QSqlDatabase& db) {
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT BENCH_LINES FROM BENCHINFO")) && q.next() &&
           q.value(0).toInt() == kBenchMark;
}

// One per backend: the Qt connection name used for setup, the SQLite file or MariaDB server, and
// ok set only once the generated database is in place and, later, a by-name connection succeeded.
struct Station {
    QString qtName;
    QString sqlitePath;
    std::optional<zvtest::MariaDbServer> server;
    std::unique_ptr<zv::TSQLConnection> conn; // held open for the phase benchmarks
    bool ok = false;
};

Station gStations[2];
// Sale numbers of the sampled sales, shared by every benchmark.
std::vector<QString> gSample;
// Holds the program-files and common folders the application reads its ini files from; removed at
// the end of main.
std::unique_ptr<QTemporaryDir> gTemp;

// Opens or builds the backend's database, then closes the setup connection; the return value
// matters less than s.ok, which main checks.
bool openStation(Backend b) {
    Station& s = gStations[b];
    s.qtName = QStringLiteral("bench-setup-%1").arg(kBackendNames[b]);
    QSqlDatabase db;
    if (b == Sqlite) {
        QDir().mkpath(QStringLiteral(ZUVEL_BENCH_DATA_DIR));
        s.sqlitePath = QStringLiteral(ZUVEL_BENCH_DATA_DIR) + QStringLiteral("/pos-1m.db");
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), s.qtName);
        db.setDatabaseName(s.sqlitePath);
        if (!db.open())
            return false;
        // A database without the mark is deleted and reopened empty; WAL journaling is set before
        // the million lines go in.
        if (!generated(db)) {
            db.close();
            QFile::remove(s.sqlitePath);
            db.open();
            QSqlQuery(db).exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            generate(db, QStringLiteral("sqlite"));
        }
    } else {
        s.server = zvtest::mariaDbServerFromEnv();
        if (!s.server) {
            std::fprintf(stderr, "ZUVEL_TEST_MYSQL_SOCKET is not set: no MariaDB figures\n");
            return false;
        }
        QString error;
        if (!zvtest::mariaDbAdminExec(
                *s.server,
                QStringLiteral("CREATE DATABASE IF NOT EXISTS %1 CHARACTER SET utf8mb4").arg(kMariaName),
                &error)) {
            std::fprintf(stderr, "MariaDB: %s\n", qPrintable(error));
            return false;
        }
        db = zvtest::addMariaDbConnection(s.qtName, *s.server, kMariaName);
        if (!db.open())
            return false;
        // The connection's character set must be utf8mb4 for the Thai names generate inserts.
        QSqlQuery(db).exec(QStringLiteral("SET NAMES utf8mb4"));
        // On MariaDB the database is dropped and made again, and USE points the still-open
        // connection at the new one before generating.
        if (!generated(db)) {
            QSqlQuery drop(db);
            drop.exec(QStringLiteral("DROP DATABASE %1").arg(kMariaName));
            drop.exec(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4").arg(kMariaName));
            drop.exec(QStringLiteral("USE %1").arg(kMariaName));
            generate(db, QStringLiteral("mariadb"));
        }
    }
    // Only the setup connection closes; the benchmarks connect by name through DConnect.ini.
    db.close();
    s.ok = true;
    return true;
}

// DConnect.ini naming both stations, in a private common application-data folder.
void writeDConnect() {
    // CRLF line ends; the [dbConnect] section lists each connection name, and each name has its
    // own section with its TradeName and parameters.
    QByteArray ini = "[dbConnect]\r\n";
    for (const QString& n : kConnectionNames)
        ini += n.toUtf8() + "=x\r\n";
    ini += "\r\n[" + kConnectionNames[Sqlite].toUtf8() +
           "]\r\nTradeName=SQLITE\r\nDatabase=" + gStations[Sqlite].sqlitePath.toUtf8() +
           "\r\nUser_Name=\r\nPassword=\r\n";
    // The MariaDB section is written only when the server variables were set.
    if (const auto& server = gStations[MariaDb].server) {
        ini += "\r\n[" + kConnectionNames[MariaDb].toUtf8() + "]\r\nTradeName=MYSQL\r\n";
        ini += zvtest::mariaDbParams(*server, kMariaName).join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
    }
    const QString share = gTemp->filePath(QStringLiteral("common/QZV/Share"));
    QDir().mkpath(share);
    QFile f(share + QStringLiteral("/DConnect.ini"));
    if (!f.open(QIODevice::WriteOnly) || f.write(ini) != ini.size()) {
        std::fprintf(stderr, "cannot write DConnect.ini\n");
        std::exit(1);
    }
    // Points the application's common-data lookup at the temporary folder, so ConnectDBMS finds
    // this DConnect.ini by connection name.
    qputenv("ZUVEL_COMMON_APPDATA", gTemp->filePath(QStringLiteral("common")).toUtf8());
}

// Wraps around the sample, so iteration 500 reads the first sale again.
const QString& sampleNo(std::size_t i) {
    return gSample[i % gSample.size()];
}

// Lies inside the POSCONTROL period and the third VAT period that generate writes, so the lookups
// find those rows.
const zv::TDateTime kSaleDate = zv::EncodeDate(2024, 4, 15);

QString tempFile(const char* name) {
    return gTemp->filePath(QString::fromLatin1(name));
}

// Set once in main by CreatePrintStructure and passed to every BuildSaleLines; zero means not yet
// made.
std::int32_t gFirstSaleField = 0;

// ---- the whole road and its floor

void BM_Road(benchmark::State& state, Backend b) {
    // The connection object persists, but it is connected and disconnected for each sale, as the
    // main form does.
    zv::TSQLConnection conn;
    TPosDataIntf pos;
    const QString saleFile = tempFile("PosData.cds");
    const QString printFile = tempFile("FullTInv.cds");
    zv::TClientDataSet fullTInv;
    TSaleLines saleLines;
    // Kept from sale to sale, as the reader keeps them.
    zv::TSQLQuery query;
    zv::TDataSetProvider provider;
    zv::TClientDataSet lines;
    std::size_t i = 0;
    std::int64_t rows = 0;
    // Each step runs only while no error is set; a missing sale gives key -1 or 0 and fails the
    // key > 0 test.
    for (auto _ : state) {
        const QString& no = sampleNo(i++);
        QString error;
        ConnectDBMS(conn, kConnectionNames[b], false);
        const zv::Currency rate = GetVatRate(conn, kSaleDate, error);
        const QString sfx = error.isEmpty() ? pos.GetPosTable(conn, no.left(4), kSaleDate, error) : QString();
        const std::int32_t key = error.isEmpty() ? pos.GetSaleKey(conn, sfx, no, error) : -1;
        const bool ok =
            error.isEmpty() && key > 0 &&
            pos.ExtractSaleLines(conn, sfx, key, saleFile, 2, false, query, provider, lines, error);
        // Disconnects before the print dataset is built, matching the order of the main form's
        // read.
        DisConnectDBMS(conn);
        // The print dataset is filled from the lines in memory and the print file laid out in
        // main; any failure stops the run with the error or "sale not found".
        if (!ok || !saleLines.BuildSaleLines(fullTInv, printFile, lines, gFirstSaleField, rate, 2, error)) {
            state.SkipWithError(qPrintable(error.isEmpty() ? QStringLiteral("sale not found") : error));
            break;
        }
        rows += fullTInv.RecordCount();
    }
    // Records per sale in the print dataset, for checking that road and floor read the same sales.
    state.counters["lines/sale"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
}

// The four statements of the road as the road builds them for a sale; the table set and the sale
// key come from the answers before.
struct RoadStatements {
    zv::TSQLConnection dialect; // names the dialect for the literals; never opened
    explicit RoadStatements(const QString& driver) { dialect.DriverName = driver; }
    // Joins the statement's lines with CRLF, the same text the road sends.
    static QByteArray bytes(const QStringList& lines) { return lines.join(QStringLiteral("\r\n")).toUtf8(); }
    QByteArray vat() const { return VatRateSQL(kSaleDate).toUtf8(); }
    QByteArray table(const QString& no) const {
        return bytes(TPosDataIntf::PosTableSQL(dialect, no.left(4), kSaleDate));
    }
    QByteArray key(const QString& sfx, const QString& no) const {
        return bytes(TPosDataIntf::SaleKeySQL(dialect, sfx, no));
    }
    // Static because the lines statement takes no dialect.
    static QByteArray lines(const QString& sfx, int key) {
        return bytes(TPosDataIntf::SaleLinesSQL(sfx, key, 2, false));
    }
};

// Prepares, steps every row and reads every column; the last row's first column as text.
std::string sqliteRun(sqlite3* db, const QByteArray& sql, std::int64_t& rows, std::int64_t& bytes) {
    sqlite3_stmt* st = nullptr;
    // Any preparation failure ends the process, since the floor would otherwise time nothing.
    if (sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    std::string first;
    const int columns = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER:
                // Numbers add only a bit or flag, so bytes is a running tally that keeps the
                // column reads alive, not a byte count.
                bytes += sqlite3_column_int64(st, c) & 1;
                break;
            case SQLITE_FLOAT:
                bytes += sqlite3_column_double(st, c) > 0 ? 1 : 0;
                break;
            case SQLITE_NULL:
                break;
            default:
                bytes += sqlite3_column_bytes(st, c);
                benchmark::DoNotOptimize(sqlite3_column_text(st, c));
            }
        }
        // Left as the first column of the last row; for the one-row answers this is the rate, the
        // table suffix or the sale key.
        const unsigned char* text = sqlite3_column_text(st, 0);
        first = text ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(st);
    return first;
}

void BM_FloorSqlite(benchmark::State& state) {
    const RoadStatements sql(QStringLiteral("SQLITE"));
    const QByteArray path = gStations[Sqlite].sqlitePath.toUtf8();
    std::size_t i = 0;
    std::int64_t rows = 0, bytes = 0, lines = 0;
    for (auto _ : state) {
        const QString& no = sampleNo(i++);
        sqlite3* db = nullptr;
        // Opened read-write without create, so a missing file fails instead of making an empty
        // database.
        if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            state.SkipWithError("cannot open the SQLite database");
            break;
        }
        // Waits up to ten seconds on a lock instead of failing at once.
        sqlite3_busy_timeout(db, 10000);
        sqliteRun(db, sql.vat(), rows, bytes);
        const QString sfx = QString::fromStdString(sqliteRun(db, sql.table(no), rows, bytes));
        // An empty answer turns into key 0, which then reads no lines.
        const int key = std::atoi(sqliteRun(db, sql.key(sfx, no), rows, bytes).c_str());
        // The lines statement's row count alone gives the floor's lines per sale.
        const std::int64_t before = rows;
        sqliteRun(db, RoadStatements::lines(sfx, key), rows, bytes);
        lines += rows - before;
        sqlite3_close(db);
    }
    benchmark::DoNotOptimize(bytes);
    state.counters["lines/sale"] = static_cast<double>(lines) / static_cast<double>(state.iterations());
}

// The few calls of MariaDB's client library the floor needs.
struct MariaDbClient {
    using Handle = void*;
    // Pointers filled by load from the client library; all must be set before run or the floor is
    // used.
    Handle (*init)(Handle) = nullptr;
    int (*options)(Handle, int, const void*) = nullptr;
    Handle (*realConnect)(Handle, const char*, const char*, const char*, const char*, unsigned int,
                          const char*, unsigned long) = nullptr;
    int (*realQuery)(Handle, const char*, unsigned long) = nullptr;
    Handle (*useResult)(Handle) = nullptr;
    char** (*fetchRow)(Handle) = nullptr;
    unsigned long* (*fetchLengths)(Handle) = nullptr;
    unsigned int (*numFields)(Handle) = nullptr;
    void (*freeResult)(Handle) = nullptr;
    void (*close)(Handle) = nullptr;
    const char* (*error)(Handle) = nullptr;
    static constexpr int kSetCharsetName = 7; // MYSQL_SET_CHARSET_NAME

    bool load() {
        // RTLD_NOW resolves every symbol at load, so a broken library fails here rather than
        // mid-benchmark.
        void* lib = dlopen("libmariadb.so.3", RTLD_NOW | RTLD_GLOBAL);
        if (!lib)
            return false;
        // Casts the looked-up address to the member's own pointer type and reports whether the
        // symbol was found.
        auto get = [lib](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            return fn != nullptr;
        };
        // The chain stops at the first missing symbol and load returns false.
        return get(init, "mysql_init") && get(options, "mysql_options") &&
               get(realConnect, "mysql_real_connect") && get(realQuery, "mysql_real_query") &&
               get(useResult, "mysql_use_result") && get(fetchRow, "mysql_fetch_row") &&
               get(fetchLengths, "mysql_fetch_lengths") && get(numFields, "mysql_num_fields") &&
               get(freeResult, "mysql_free_result") && get(close, "mysql_close") && get(error, "mysql_error");
    }

    // Runs the statement and fetches every row; the last row's first column.
    std::string run(Handle m, const QByteArray& sql, std::int64_t& rows, std::int64_t& bytes) const {
        if (realQuery(m, sql.constData(), static_cast<unsigned long>(sql.size())) != 0) {
            std::fprintf(stderr, "mariadb: %s\n", error(m));
            std::exit(1);
        }
        // mysql_use_result streams rows from the server one at a time, so every row must be
        // fetched before the result is freed; it is null for a statement with no result set.
        Handle res = useResult(m);
        std::string first;
        if (!res)
            return first;
        const unsigned int columns = numFields(res);
        while (char** row = fetchRow(res)) {
            ++rows;
            // Lengths let values holding zero bytes be copied whole.
            const unsigned long* len = fetchLengths(res);
            for (unsigned int c = 0; c < columns; ++c)
                bytes += static_cast<std::int64_t>(len[c]);
            // A SQL NULL in the first column gives an empty string.
            first = row[0] ? std::string(row[0], len[0]) : std::string();
        }
        freeResult(res);
        return first;
    }
};

MariaDbClient gMaria;

void BM_FloorMariaDb(benchmark::State& state) {
    const RoadStatements sql(QStringLiteral("MYSQL"));
    const zvtest::MariaDbServer& server = *gStations[MariaDb].server;
    const QByteArray socket = server.socket.toUtf8(), user = server.user.toUtf8(),
                     password = server.password.toUtf8(), database = kMariaName.toUtf8();
    std::size_t i = 0;
    std::int64_t rows = 0, bytes = 0, lines = 0;
    for (auto _ : state) {
        const QString& no = sampleNo(i++);
        // A fresh handle per sale, opened and closed like the road's connection.
        MariaDbClient::Handle m = gMaria.init(nullptr);
        // The character set must be set before connecting to take effect.
        gMaria.options(m, MariaDbClient::kSetCharsetName, "utf8mb4");
        // A null host with a socket path connects through the Unix socket; port 0 leaves the port
        // unused.
        if (!gMaria.realConnect(m, nullptr, user.constData(), password.constData(), database.constData(), 0,
                                socket.constData(), 0)) {
            state.SkipWithError(gMaria.error(m));
            // The handle is freed even after a failed connect.
            gMaria.close(m);
            break;
        }
        gMaria.run(m, sql.vat(), rows, bytes);
        const QString sfx = QString::fromStdString(gMaria.run(m, sql.table(no), rows, bytes));
        const int key = std::atoi(gMaria.run(m, sql.key(sfx, no), rows, bytes).c_str());
        const std::int64_t before = rows;
        gMaria.run(m, RoadStatements::lines(sfx, key), rows, bytes);
        lines += rows - before;
        gMaria.close(m);
    }
    benchmark::DoNotOptimize(bytes);
    state.counters["lines/sale"] = static_cast<double>(lines) / static_cast<double>(state.iterations());
}

// ---- phases of the road

void BM_Connect(benchmark::State& state, Backend b) {
    zv::TSQLConnection conn;
    for (auto _ : state) {
        ConnectDBMS(conn, kConnectionNames[b], false);
        if (!conn.Connected()) {
            state.SkipWithError("cannot connect");
            break;
        }
        DisConnectDBMS(conn);
    }
}

void BM_Query(benchmark::State& state, Backend b) {
    // The connection held open in main, so no connect cost enters this phase.
    zv::TSQLConnection& conn = *gStations[b].conn;
    TPosDataIntf pos;
    std::size_t i = 0;
    std::int64_t rows = 0;
    for (auto _ : state) {
        const QString& no = sampleNo(i++);
        QString error;
        benchmark::DoNotOptimize(GetVatRate(conn, kSaleDate, error));
        const QString sfx = pos.GetPosTable(conn, no.left(4), kSaleDate, error);
        const std::int32_t key = pos.GetSaleKey(conn, sfx, no, error);
        // Query, provider and dataset are made new for each sale, while the road keeps them from
        // sale to sale.
        zv::TSQLQuery query(&conn);
        zv::TDataSetProvider provider;
        zv::TClientDataSet lines;
        pos.OpenSaleLines(conn, sfx, key, 2, false, query, provider, lines, error);
        rows += lines.RecordCount();
    }
    state.counters["lines/sale"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
}

void BM_Files(benchmark::State& state, Backend b) {
    zv::TSQLConnection& conn = *gStations[b].conn;
    TPosDataIntf pos;
    const QString saleFile = tempFile("PosData.cds");
    const QString printFile = tempFile("FullTInv.cds");
    std::size_t i = 0;
    for (auto _ : state) {
        // The read of the sale is left out of the timing; only writing the sale file and reading
        // back the print file is timed.
        state.PauseTiming();
        const QString& no = sampleNo(i++);
        QString error;
        zv::TSQLQuery query(&conn);
        zv::TDataSetProvider provider;
        zv::TClientDataSet lines;
        pos.OpenSaleLines(conn, kSuffix, pos.GetSaleKey(conn, kSuffix, no, error), 2, false, query, provider,
                          lines, error);
        state.ResumeTiming();
        lines.SaveToFile(saleFile);
        zv::TClientDataSet printBack;
        // Reads the print file that CreatePrintStructure wrote in main.
        printBack.LoadFromFile(printFile);
        benchmark::DoNotOptimize(printBack.FieldCount());
    }
}

void BM_PrintDataset(benchmark::State& state, Backend b) {
    zv::TSQLConnection& conn = *gStations[b].conn;
    TPosDataIntf pos;
    const QString saleFile = tempFile("PosData.cds");
    const QString printFile = tempFile("FullTInv.cds");
    zv::TClientDataSet fullTInv;
    TSaleLines saleLines;
    zv::TSQLQuery query;
    zv::TDataSetProvider provider;
    zv::TClientDataSet lines;
    std::size_t i = 0;
    for (auto _ : state) {
        // The sale is read and its file written untimed; only filling the print dataset is timed.
        state.PauseTiming();
        QString error;
        pos.ExtractSaleLines(conn, kSuffix, pos.GetSaleKey(conn, kSuffix, sampleNo(i++), error), saleFile, 2,
                             false, query, provider, lines, error);
        state.ResumeTiming();
        // The rate is fixed at 7, the rate the VAT lookup gives for the bench's date.
        saleLines.BuildSaleLines(fullTInv, printFile, lines, gFirstSaleField, zv::Currency::fromInt(7), 2,
                                 error);
        benchmark::DoNotOptimize(fullTInv.RecordCount());
    }
}

// One run's adjusted real and CPU time, in the benchmark's time unit (microseconds here).
struct RunTime {
    double real = 0;
    double cpu = 0;
};

// Keeps every run's time, in the order they ran, so the road can be set against its floor at the
// end.
class Recorder : public benchmark::ConsoleReporter {
public:
    // Keeps only per-iteration runs without errors, leaving out aggregates and failed runs;
    // repeated registrations share a name, so each round's time is appended to one vector in run
    // order.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                times[r.benchmark_name()].push_back({r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()});
        ConsoleReporter::ReportRuns(runs);
    }
    // Keyed by benchmark name, so warm-up runs fall under their own key and never enter the
    // ratios.
    std::map<std::string, std::vector<RunTime>> times;
};

// Takes a copy to sort; seven values give the fourth, four give the mean of the second and third.
// Callers pass a non-empty vector.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The road's runs against the floor's, the k-th of one with the k-th of the other (the same
// round): the median of their ratios and of each side's times.
void printRatio(const char* backend, const std::vector<RunTime>& roadRuns,
                const std::vector<RunTime>& floorRuns) {
    std::vector<double> ratios, cpuRatios, roadReal, floorReal, roadCpu, floorCpu;
    // The k-th road run pairs with the k-th floor run, up to the shorter list.
    for (std::size_t k = 0; k < std::min(roadRuns.size(), floorRuns.size()); ++k) {
        const RunTime& road = roadRuns[k];
        const RunTime& floor = floorRuns[k];
        // A zero floor time would divide by zero, so that round is left out.
        if (floor.real <= 0 || floor.cpu <= 0)
            continue;
        ratios.push_back(road.real / floor.real);
        cpuRatios.push_back(road.cpu / floor.cpu);
        roadReal.push_back(road.real);
        floorReal.push_back(floor.real);
        roadCpu.push_back(road.cpu);
        floorCpu.push_back(floor.cpu);
    }
    // Without a single usable round nothing is printed for this backend.
    if (ratios.empty())
        return;
    // The lowest and highest round ratios are printed as the range around the median.
    const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
    std::printf("  %-8s road %9.1f us  floor %9.1f us  ratio %.2f (goal 1.50; rounds %.2f-%.2f); "
                "CPU %.1f / %.1f us, ratio %.2f  [medians of %zu rounds]\n",
                backend, median(roadReal), median(floorReal), median(ratios), *low, *high, median(roadCpu),
                median(floorCpu), median(cpuRatios), ratios.size());
}

} // namespace

int main(int argc, char** argv) {
    // The Qt application object must exist before the SQL drivers are used; benchmark::Initialize
    // then takes the benchmark flags from the arguments.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    // The shipped dialects, from a private program-files folder.
    gTemp = std::make_unique<QTemporaryDir>();
    // SqlIntf.ini is copied under QZV/Share in the temporary program-files folder that
    // ZUVEL_PROGRAM_FILES then names.
    const QString share = gTemp->filePath(QStringLiteral("programfiles/QZV/Share"));
    QDir().mkpath(share);
    QFile::copy(sourceDir() + QStringLiteral("/share/SqlIntf.ini"), share + QStringLiteral("/SqlIntf.ini"));
    qputenv("ZUVEL_PROGRAM_FILES", gTemp->filePath(QStringLiteral("programfiles")).toUtf8());
    // Display formats the print dataset uses for quantities, unit prices and amounts.
    dsplQtyFmtStr = QStringLiteral("%12.4n");
    dsplUPrcFmtStr = QStringLiteral("%12.2n");
    dsplBahtFmtStr = QStringLiteral("%12.2n");

    // Both servers' dialects write the same date literals.
    ReadSQLIntf(QStringLiteral("SQLITE"));

    // 7877 and 100,000 share no factor, so the 500 keys are distinct; e.g. k = 1 picks sale 7878.
    for (int k = 0; k < kSampleSales; ++k)
        gSample.push_back(saleNo(1 + static_cast<int>((static_cast<std::int64_t>(k) * 7877) % kSales)));

    // A backend that fails keeps ok false and is skipped below; MariaDB needs its environment
    // variables.
    for (const Backend b : {Sqlite, MariaDb})
        openStation(b);
    // Written after both stations are opened, since it needs the SQLite path and the MariaDB
    // server.
    writeDConnect();
    // The client library is loaded only when MariaDB has a station; without it the MariaDB road
    // still runs, unpaired.
    const bool maria = gStations[MariaDb].ok && gMaria.load();
    if (gStations[MariaDb].ok && !maria)
        std::fprintf(stderr, "libmariadb.so.3 cannot be loaded: no MariaDB floor\n");

    for (const Backend b : {Sqlite, MariaDb}) {
        Station& s = gStations[b];
        if (!s.ok)
            continue;
        // This connection stays open for the phase benchmarks and is released before the Qt
        // connections are removed.
        s.conn = std::make_unique<zv::TSQLConnection>();
        ConnectDBMS(*s.conn, kConnectionNames[b], false);
        if (!s.conn->Connected()) {
            std::fprintf(stderr, "cannot connect %s by name\n", qPrintable(kConnectionNames[b]));
            s.ok = false;
            continue;
        }
        // The print structure comes from the first backend that connects and serves both.
        if (gFirstSaleField == 0) { // both backends have the same columns: one print structure serves
            QString error;
            TPosDataIntf().CreatePrintStructure(*s.conn, kSuffix, tempFile("FullTInv.cds"), gFirstSaleField,
                                                error);
        }
        const std::string n = kBackendNames[b];
        // Every sampled sale read once first, so neither side starts on cold caches (disk or the
        // server's buffer pool).
        benchmark::RegisterBenchmark(("warm-up/" + n).c_str(), BM_Road, b)
            ->Iterations(kSampleSales)
            ->Unit(benchmark::kMicrosecond);
        // Road and floor take turns at going first.
        const bool withFloor = b == Sqlite || maria;
        // Even rounds register road then floor, odd rounds floor then road, so neither side always
        // runs first.
        for (int round = 0; round < kRounds; ++round) {
            const auto road = [&] {
                benchmark::RegisterBenchmark(("road/" + n).c_str(), BM_Road, b)
                    ->Unit(benchmark::kMicrosecond);
            };
            if (round % 2 == 0)
                road();
            if (withFloor) {
                if (b == Sqlite)
                    benchmark::RegisterBenchmark("floor/sqlite", BM_FloorSqlite)
                        ->Unit(benchmark::kMicrosecond);
                else
                    benchmark::RegisterBenchmark("floor/mariadb", BM_FloorMariaDb)
                        ->Unit(benchmark::kMicrosecond);
            }
            if (round % 2 == 1)
                road();
        }
        // The phases run after all rounds, on the connection held open above.
        benchmark::RegisterBenchmark(("connect/" + n).c_str(), BM_Connect, b)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("query/" + n).c_str(), BM_Query, b)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("files/" + n).c_str(), BM_Files, b)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("print/" + n).c_str(), BM_PrintDataset, b)
            ->Unit(benchmark::kMicrosecond);
    }

    // A shop's connection list, dialects and print structure are old files; those laid out just
    // now are left to settle first (a stamp younger than 2 s is not trusted, so such a file is
    // read again at every use).
    QThread::sleep(3);

    Recorder reporter;
    // Benchmarks run in registration order, which gives the alternating rounds.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nthe whole road per sale against its floor (same statements, same process):\n");
    for (const char* n : kBackendNames) {
        // Registration names are the keys, so road and floor are found by their shared backend
        // suffix.
        const auto road = reporter.times.find(std::string("road/") + n);
        const auto floor = reporter.times.find(std::string("floor/") + n);
        if (road != reporter.times.end() && floor != reporter.times.end())
            printRatio(n, road->second, floor->second);
    }
    benchmark::Shutdown();
    // Connections go before the application object.
    for (Station& s : gStations) {
        s.conn.reset();
        if (!s.qtName.isEmpty())
            QSqlDatabase::removeDatabase(s.qtName);
    }
    // Deletes the temporary folders with the ini and cds files.
    gTemp.reset();
    return 0;
}

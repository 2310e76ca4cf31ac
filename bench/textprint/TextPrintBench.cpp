// Text-mode print jobs end to end (form loaded, dataset laid out, job written to a file printer)
// for a 200-line full tax invoice and a 10,000-line daily sales report, side by side with
// writing the same bytes with one fwrite.

#include "invoice/sale/PrepareData.h"
#include "invoice/textprint/ZFrmIntf.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/print/RawPrint.h"
#include "share/ZShData.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

// Answers every message box by writing its text to stderr and returning mrOk, so a message raised
// during a job never waits for a user and the timing loop keeps running.
class QuietSink : public zv::TMessageSink {
public:
    zv::TModalResult ShowMessageBox(const zv::MessageRequest& r) override {
        std::fprintf(stderr, "message: %s\n", r.text.toUtf8().constData());
        return zv::mrOk;
    }
};

// Process-wide setup built once through TheEnv: a temporary folder that serves as ExePath, holding
// copies of the printer settings and the two forms, plus the one output path that every printed
// job and every fwrite iteration overwrites.
struct Env {
    QTemporaryDir dir;
    QuietSink messages;
    QString out;
    Env() {
        zv::SetMessageSink(&messages);
        // ExePath must end with "/" because Job loads ExePath + form with no separator added.
        ExePath = dir.path() + QStringLiteral("/");
        // The macro is pasted next to a string literal, so it must expand to a string literal; the
        // fresh temporary folder holds no earlier copies.
        for (const char* name : {"PrtParam.ini", "FullTaxInv.frm", "DailySales.frm"})
            QFile::copy(QStringLiteral(ZUVEL_BENCH_SOURCE_DIR "/demo/") + QLatin1String(name),
                        ExePath + QLatin1String(name));
        // The output file lives in the temporary folder, which QTemporaryDir removes when Env is
        // destroyed.
        out = ExePath + QStringLiteral("job.prn");
    }
};

// The static local builds Env on the first call only; each benchmark calls this before its first
// form load so that ExePath already points at the copied files.
Env& TheEnv() {
    static Env env;
    return env;
}

// Printed lines (the daily report's kind) of bills of ten goods lines, a net line and a cash line each.
std::unique_ptr<zv::TClientDataSet> Lines(int count) {
    auto ds = std::make_unique<zv::TClientDataSet>();
    TPrepareData().CreateFields(*ds);
    const QString names[] = {QStringLiteral("น้ำดื่มช้างน้อย 600 มล."),
                             QStringLiteral("นมสดพาสเจอร์ไรส์ รสจืด 830 มล."),
                             QStringLiteral("บะหมี่กึ่งสำเร็จรูป รสต้มยำกุ้ง"), QStringLiteral("ผงซักฟอก 900 ก.")};
    int bill = 1;
    for (int i = 0; i < count; ++i) {
        if (i > 0 && i % 12 == 0)
            ++bill;
        // The position within the bill picks PSD_TYPE: positions 0 to 9 give 1, position 10 gives
        // 6 and position 11 gives 11. For i = 22, 22 % 12 = 10, so that line is kind 6 of bill 2.
        const int kind = i % 12 < 10 ? 1 : i % 12 == 10 ? 6 : 11;
        ds->Append();
        ds->FieldByName(QStringLiteral("ADDB_COMPANY")).SetAsString(QStringLiteral("บริษัท ลูกค้าตัวอย่าง จำกัด"));
        ds->FieldByName(QStringLiteral("PSH_NO"))
            .SetAsString(QStringLiteral("0001%1").arg(bill, 8, 10, QChar(u'0')));
        ds->FieldByName(QStringLiteral("PSH_DATE")).SetAsDateTime(45371);
        ds->FieldByName(QStringLiteral("PSH_CASHIER")).SetAsString(QStringLiteral("สมศรี"));
        ds->FieldByName(QStringLiteral("PSD_TYPE")).SetAsInteger(kind);
        ds->FieldByName(QStringLiteral("PSD_KEYIN"))
            .SetAsString(QStringLiteral("88512340%1").arg(i % 100000, 5, 10, QChar(u'0')));
        ds->FieldByName(QStringLiteral("PSD_NAME")).SetAsString(names[i % 4]);
        // Quantities cycle through 1, 2 and 3 and names through the four entries; the price, value
        // and net figures add i to their raw amounts, so neighbouring lines differ.
        ds->FieldByName(QStringLiteral("PSD_QTY")).SetAsCurrency(zv::Currency::fromInt(1 + i % 3));
        ds->FieldByName(QStringLiteral("PSD_U_PRC")).SetAsCurrency(zv::Currency::fromRaw(125000 + i));
        ds->FieldByName(QStringLiteral("PSD_VALUES")).SetAsCurrency(zv::Currency::fromRaw(375000 + i));
        ds->FieldByName(QStringLiteral("PSD_NET_VAT")).SetAsCurrency(zv::Currency::fromRaw(24533));
        ds->FieldByName(QStringLiteral("PSD_NET_SELL")).SetAsCurrency(zv::Currency::fromRaw(350467 + i));
        ds->Post();
    }
    return ds;
}

// One whole job: load the form, lay the dataset out, print it on a file printer. For the
// invoice the dataset is one document (every line gets the same bill number).
QByteArray Job(TZFrmIntf& intf, const QString& form, zv::TClientDataSet& ds, bool print) {
    // Clear comes first, so every call, timed or not, starts from an empty interface and reloads
    // the form from disk; the form load is part of each measured job.
    intf.Clear();
    intf.LoadForm(ExePath + form);
    TPrintLines lines;
    intf.Fill(ds, lines, 2, QString());
    QByteArray data;
    // With print false the laid-out lines are joined into one buffer and returned. With print true
    // the lines go to the file printer and the returned buffer stays empty.
    if (print) {
        const TPrintOutcome r = intf.Print(lines, TheEnv().out, QString());
        // A failed print is only reported on stderr; the iteration still counts.
        if (!r.ok)
            std::fprintf(stderr, "print failed: %s\n", r.error.toUtf8().constData());
    } else {
        for (const QByteArray& l : lines)
            data += l;
    }
    return data;
}

void RunEngine(benchmark::State& state, const QString& form, zv::TClientDataSet& ds) {
    TheEnv();
    TZFrmIntf intf;
    // One untimed run lays the job out without printing to learn its size; that size, not the size
    // of the printed file, feeds the byte rate and job_bytes.
    const QByteArray bytes = Job(intf, form, ds, false);
    // Each iteration repeats the whole job, form load and layout included, and writes to the same
    // output file.
    for (auto _ : state)
        Job(intf, form, ds, true);
    // One item is one job, and bytes are iterations times the job size: a 300,000-byte job run 50
    // times reports 15,000,000 bytes.
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["job_bytes"] = double(bytes.size());
}

// Baseline: the same laid-out bytes, produced once outside the loop, written to the same output
// path with a single fwrite per iteration.
void RunFwrite(benchmark::State& state, const QString& form, zv::TClientDataSet& ds) {
    TheEnv();
    TZFrmIntf intf;
    const QByteArray bytes = Job(intf, form, ds, false);
    // The path is converted once, so the conversion stays out of the timed loop.
    const QByteArray path = TheEnv().out.toLocal8Bit();
    for (auto _ : state) {
        // Mode "wb" truncates the file, so every iteration leaves a file of exactly the job's
        // size.
        std::FILE* f = std::fopen(path.constData(), "wb");
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
        std::fclose(f);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["job_bytes"] = double(bytes.size());
}

// A 200-line invoice in the sale-columns layout the invoice form reads: the buyer, the seller and
// the sale header on every line.
std::unique_ptr<zv::TClientDataSet> SaleColumns(int count) {
    auto ds = std::make_unique<zv::TClientDataSet>();
    // All field definitions must be added before CreateDataSet: 21 text fields of size 100,
    // PSH_DATE as a date, and 19 currency fields.
    const char* texts[] = {
        "ADDB_COMPANY",     "ADDB_ADDB_1",      "ADDB_ADDB_2",   "ADDB_ADDB_3",        "ADDB_PROVINCE",
        "ADDB_POST",        "ADDB_TAX_ID",      "ADDB_BRANCH",   "CMPNY_TCOMPANYNAME", "CMPNY_TADDRESS_1",
        "CMPNY_TADDRESS_2", "CMPNY_TADDRESS_3", "CMPNY_TAXID",   "CMPNY_BRANCH",       "PSH_NO",
        "PSH_TAX_INV",      "PSH_CASHIER",      "PSH_DSC_KEYIN", "PSH_DSC_MBK",        "PSD_SHOW_SKUNAME",
        "UTQ_NAME"};
    for (const char* f : texts)
        ds->FieldDefs().Add(QString::fromLatin1(f), zv::ftString, 100);
    ds->FieldDefs().Add(QStringLiteral("PSH_DATE"), zv::ftDate);
    const char* money[] = {"PSD_QTY",      "PSD_SHOW_UPRC", "PSD_SHOW_UDSC", "PSD_SHOW_UNET", "PSH_B4_CHARGE",
                           "PSH_CHARGE",   "PSH_CHG_RND",   "PSH_CPN_BAHTV", "PSH_CPN_PCNTV", "PSH_DSC_BAHTV",
                           "PSH_DSC_MBV",  "PSH_DSC_PCNTV", "PSH_N_NV",      "PSH_PMT_RND",   "PSH_SERV_CHG",
                           "PSH_SERV_VAT", "PSH_VAT_APX",   "PSH_VAT_GOODS", "PSH_VAT_RATE"};
    for (const char* f : money)
        ds->FieldDefs().Add(QString::fromLatin1(f), zv::ftCurrency);
    ds->CreateDataSet();
    const QString names[] = {QStringLiteral("น้ำดื่มช้างน้อย 600 มล."),
                             QStringLiteral("นมสดพาสเจอร์ไรส์ รสจืด 830 มล."),
                             QStringLiteral("บะหมี่กึ่งสำเร็จรูป รสต้มยำกุ้ง"), QStringLiteral("ผงซักฟอก 900 ก.")};
    const auto text = [&ds](const char* name, const QString& value) {
        ds->FieldByName(QLatin1String(name)).SetAsString(value);
    };
    // money100 multiplies its argument by 100 before Currency::fromRaw, so
    // money100("PSD_SHOW_UPRC", 1250) stores the raw value 125000.
    const auto money100 = [&ds](const char* name, std::int64_t hundredths) {
        ds->FieldByName(QLatin1String(name)).SetAsCurrency(zv::Currency::fromRaw(hundredths * 100));
    };
    // Several defined fields, such as the second and third address lines, the discount and
    // rounding fields and PSH_VAT_GOODS, are never assigned in this loop.
    for (int i = 0; i < count; ++i) {
        ds->Append();
        text("ADDB_COMPANY", QStringLiteral("บริษัท ลูกค้าตัวอย่าง จำกัด"));
        text("ADDB_ADDB_1", QStringLiteral("เลขที่ 45 ถนนช้างคลาน"));
        text("ADDB_PROVINCE", QStringLiteral("เชียงใหม่"));
        text("ADDB_POST", QStringLiteral("50100"));
        text("ADDB_TAX_ID", QStringLiteral("0503559004565"));
        text("ADDB_BRANCH", QStringLiteral("สาขาที่ 00001"));
        text("CMPNY_TCOMPANYNAME", QStringLiteral("บริษัท สยามสุขใจ ค้าปลีก จำกัด"));
        text("CMPNY_TADDRESS_1", QStringLiteral("เลขที่ 99/9 ถนนพระราม 4"));
        text("CMPNY_TAXID", QStringLiteral("0105556123453"));
        text("CMPNY_BRANCH", QStringLiteral("สำนักงานใหญ่"));
        text("PSH_NO", QStringLiteral("000100000001"));
        text("PSH_TAX_INV", QStringLiteral("IV256703/007"));
        text("PSH_CASHIER", QStringLiteral("สมศรี"));
        ds->FieldByName(QStringLiteral("PSH_DATE")).SetAsDateTime(45371);
        text("PSD_SHOW_SKUNAME", names[i % 4]);
        text("UTQ_NAME", QStringLiteral("ขวด"));
        // For i = 5 the quantity is 100 × 3 = 300 (raw 30000), the unit discount is 100 because 5
        // % 5 = 0, and the net is 1250 × 3 − 100 = 3650. For i = 1 the net is 1250 × 2 = 2500 with
        // no discount.
        money100("PSD_QTY", 100 * (1 + i % 3));
        money100("PSD_SHOW_UPRC", 1250);
        money100("PSD_SHOW_UDSC", i % 5 == 0 ? 100 : 0);
        money100("PSD_SHOW_UNET", 1250 * (1 + i % 3) - (i % 5 == 0 ? 100 : 0));
        money100("PSH_B4_CHARGE", 500000);
        money100("PSH_CHARGE", 500000);
        money100("PSH_VAT_RATE", 700);
        money100("PSH_VAT_APX", 32710);
        ds->Post();
    }
    return ds;
}

zv::TClientDataSet& Invoice200() {
    // The dataset is built on first use and kept for the whole run. The call is evaluated as an
    // argument before RunEngine or RunFwrite starts, so building the records is never inside a
    // timed loop, and the engine and fwrite benchmarks share one dataset.
    static std::unique_ptr<zv::TClientDataSet> ds = SaleColumns(200);
    return *ds;
}

zv::TClientDataSet& Report10000() {
    static std::unique_ptr<zv::TClientDataSet> ds = Lines(10000);
    return *ds;
}

// Each pair sends the same form and dataset through the engine and through plain fwrite, so their
// times compare directly.
void BM_Invoice200_Engine(benchmark::State& s) {
    RunEngine(s, QStringLiteral("FullTaxInv.frm"), Invoice200());
}
void BM_Invoice200_Fwrite(benchmark::State& s) {
    RunFwrite(s, QStringLiteral("FullTaxInv.frm"), Invoice200());
}
void BM_Report10000_Engine(benchmark::State& s) {
    RunEngine(s, QStringLiteral("DailySales.frm"), Report10000());
}
void BM_Report10000_Fwrite(benchmark::State& s) {
    RunFwrite(s, QStringLiteral("DailySales.frm"), Report10000());
}

BENCHMARK(BM_Invoice200_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Invoice200_Fwrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Report10000_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Report10000_Fwrite)->Unit(benchmark::kMillisecond);

} // namespace

// Supplies main, which parses the benchmark flags and runs the four registered benchmarks.
BENCHMARK_MAIN();

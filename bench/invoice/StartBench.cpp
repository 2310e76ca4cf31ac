// From start to the first painted main window, each a process started on the offscreen platform
// that ends after that paint: timed from just before the process is started to the moment, on the
// same monotonic clock, the probe reports its window drawn and flushed; the time to the process's
// end is printed beside it:
//   program  the invoice program's start as its entry runs it (main data module, main window with
//            settings, columns and logo, the other data modules and the ID-card form), on the
//            demo head office (SQLite)
//   floor    a minimal Qt Widgets program: one window with a label
//   floor, maximised  the same window maximised, as the program's main window is
// The program is printed against both.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>

namespace {

std::map<std::string, double> g_means;    // milliseconds per start, to the first paint
std::map<std::string, double> g_toTheEnd; // the same, to the process's end

double MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void runProbe(benchmark::State& state, const char* program, const std::string& name,
              const QStringList& arguments = {}) {
    double total = 0, toTheEnd = 0;
    for (auto _ : state) {
        QProcess p;
        const double t0 = MonotonicMs();
        p.start(QString::fromUtf8(program), arguments);
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            state.SkipWithError(("the probe failed: " + p.readAllStandardError().toStdString()).c_str());
            return;
        }
        const double end = MonotonicMs();
        bool read = false;
        const double painted = p.readAllStandardOutput().trimmed().toDouble(&read) / 1e6;
        if (!read || painted < t0 || painted > end) {
            state.SkipWithError("the probe did not report its first paint");
            return;
        }
        total += painted - t0;
        toTheEnd += end - t0;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["ms_per_start"] = total / iterations;
    state.counters["ms_to_exit"] = toTheEnd / iterations;
    g_means[name] = total / iterations;
    g_toTheEnd[name] = toTheEnd / iterations;
}

void BM_ProgramStart(benchmark::State& state) {
    runProbe(state, ZV_PROBE_PROGRAM_PATH, "program");
}
void BM_MinimalWidgets(benchmark::State& state) {
    runProbe(state, ZV_PROBE_MINIMAL_PATH, "floor");
}

void BM_MinimalWidgetsMaximised(benchmark::State& state) {
    runProbe(state, ZV_PROBE_MINIMAL_PATH, "floor, maximised", {QStringLiteral("--maximised")});
}

BENCHMARK(BM_ProgramStart)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_MinimalWidgets)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_MinimalWidgetsMaximised)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The demo head office (SQLite), the report files and the program's settings in a private folder.
bool layOut(const QTemporaryDir& dir) {
    const QString share = dir.path() + QStringLiteral("/common/QZV/Share");
    const QString program = dir.path() + QStringLiteral("/program");
    QDir().mkpath(share);
    QDir().mkpath(program);
    QDir().mkpath(dir.path() + QStringLiteral("/programfiles/QZV/Share"));
    QProcess load;
    load.start(QStringLiteral(ZUVEL_BENCH_SOURCE_DIR "/demo/load-sqlite.sh"), {share});
    if (!load.waitForFinished(120000) || load.exitCode() != 0)
        return false;
    QFile::copy(QStringLiteral(ZUVEL_BENCH_SOURCE_DIR "/share/SqlIntf.ini"),
                dir.path() + QStringLiteral("/programfiles/QZV/Share/SqlIntf.ini"));
    for (const char* file : {"PrtParam.ini", "FullTaxInv.frm", "reports/FullInvA4.json"}) {
        const QString name = QLatin1String(file);
        QFile::copy(QStringLiteral(ZUVEL_BENCH_SOURCE_DIR "/demo/") + name,
                    program + u'/' + name.section(u'/', -1));
    }
    QFile ini(program + QStringLiteral("/ZFullInv.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    ini.write("[Config]\r\nHeadOffice=HeadOffice\r\nPosPrefix=Pos-\r\nFullInvNo=1\r\nReport=A4\r\n"
              "[Report]\r\n1=A4\r\n[Report.A4]\r\nRptFile=FullInvA4.json\r\n");
    qputenv("ZUVEL_PROGRAM_DIR", program.toUtf8());
    qputenv("ZUVEL_COMMON_APPDATA", (dir.path() + QStringLiteral("/common")).toUtf8());
    qputenv("ZUVEL_PROGRAM_FILES", (dir.path() + QStringLiteral("/programfiles")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (dir.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (dir.path() + QStringLiteral("/data")).toUtf8());
    qputenv("TMPDIR", dir.path().toUtf8());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid() || !layOut(dir)) {
        std::fprintf(stderr, "the demo head office could not be laid out\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_means.count("program") && g_means.count("floor") && g_means["floor"] > 0) {
        std::printf("program start %.1f ms, minimal Qt Widgets %.1f ms: %.2fx\n", g_means["program"],
                    g_means["floor"], g_means["program"] / g_means["floor"]);
        std::printf("to the process's end: program %.1f ms, minimal Qt Widgets %.1f ms: %.2fx\n",
                    g_toTheEnd["program"], g_toTheEnd["floor"], g_toTheEnd["program"] / g_toTheEnd["floor"]);
    }
    if (g_means.count("program") && g_means.count("floor, maximised") && g_means["floor, maximised"] > 0)
        std::printf("program start %.1f ms, minimal Qt Widgets maximised %.1f ms: %.2fx\n",
                    g_means["program"], g_means["floor, maximised"],
                    g_means["program"] / g_means["floor, maximised"]);
    return 0;
}

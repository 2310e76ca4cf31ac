// Generated scripts run by the setup runner and by the database's own client: both must store
// the same rows and definitions. The test command runs a fixed set of seeds; scripts/fuzz runs
// many more (ZUVEL_SCRIPTGEN_ROUNDS, ZUVEL_SCRIPTGEN_SECONDS, ZUVEL_SCRIPTGEN_SEED for the first
// seed). A difference is reported with its seed and the shortest differing scripts in full.

#include "DialogRecorder.h"
#include "ScriptDiff.h"
#include "ScriptGen.h"
#include "TempEnv.h"
#include "TestBackends.h"
#include "share/ZShData.h"

#include <QElapsedTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

using namespace zvtest;

namespace {

std::uint64_t envNumber(const char* name, std::uint64_t fallback) {
    bool ok = false;
    const std::uint64_t value = qEnvironmentVariable(name).toULongLong(&ok);
    return ok ? value : fallback;
}

QByteArray generated(Backend backend, std::uint64_t seed) {
    return backend == Backend::Sqlite ? generateSqliteScript(seed) : generateMariaDbScript(seed);
}

class GeneratedScripts : public TwoWayTest<Backend> {};

TEST_P(GeneratedScripts, SameSeedGivesTheSameScript) {
    for (std::uint64_t seed : {1u, 2u, 99u}) {
        EXPECT_EQ(generated(GetParam(), seed), generated(GetParam(), seed)) << seed;
        EXPECT_NE(generated(GetParam(), seed), generated(GetParam(), seed + 1)) << seed;
    }
}

// The seeds the test command runs hold what the client reads on its own: several statements in
// one DELIMITER block, its word commands, a script left by exit, a failing statement in the
// script's own transaction.
TEST_P(GeneratedScripts, FixedSeedsHoldTheClientsOwnReading) {
    const bool maria = GetParam() == Backend::MariaDb;
    int fails = 0, blocks = 0, words = 0, exits = 0;
    for (std::uint64_t seed = 1; seed <= 25; ++seed) {
        const QByteArray script = generated(GetParam(), seed);
        fails += GeneratedScriptFails(script);
        blocks += script.contains("DROP PROCEDURE IF EXISTS");
        for (const QByteArray& line : script.split('\n')) {
            const QByteArray word = line.trimmed().toLower();
            words += word == "warnings" || word == "nowarning" || word == "notee" || word == "print" ||
                     word == "rehash" || word == "clear";
            exits += word == "exit" || word == "quit";
        }
    }
    EXPECT_GT(fails, 0);
    if (maria) {
        EXPECT_GT(blocks, 0);
        EXPECT_GT(words, 0);
        EXPECT_GT(exits, 0);
    }
}

TEST_P(GeneratedScripts, RunnerStoresWhatTheClientStores) {
    const std::uint64_t first = envNumber("ZUVEL_SCRIPTGEN_SEED", 1);
    const std::uint64_t rounds = envNumber("ZUVEL_SCRIPTGEN_ROUNDS", 25);
    const std::uint64_t seconds = envNumber("ZUVEL_SCRIPTGEN_SECONDS", 0);
    QElapsedTimer clock;
    clock.start();

    std::map<std::uint64_t, TwoWayRun> differing;
    std::map<std::uint64_t, TwoWayRun> refusedByTheClient;
    std::uint64_t ran = 0;
    // A time budget, when given, replaces the count.
    for (std::uint64_t seed = first;; ++seed, ++ran) {
        if (seconds > 0 ? clock.elapsed() >= qint64(seconds) * 1000 : ran >= rounds)
            break;
        const QByteArray script = generated(GetParam(), seed);
        // A script that fails in its own transaction: the client stops there, the runner undoes the
        // transaction with one box that says so.
        const bool fails = GeneratedScriptFails(script);
        TwoWayRun run = runBothWays(
            GetParam(), env, boxes, script, {},
            fails && GetParam() == Backend::Sqlite ? QStringList{QStringLiteral("-bail")} : QStringList{});
        ASSERT_TRUE(run.ready) << "seed " << seed;
        if ((run.client.exitCode != 0) != fails)
            refusedByTheClient.emplace(seed, std::move(run));
        else if (fails ? run.runnerResult || run.runnerBoxes.size() != 1 ||
                             !run.runnerBoxes[0].contains(QStringLiteral("ยกเลิกธุรกรรม")) || !run.sameState()
                       : !run.runnerResult || !run.runnerBoxes.isEmpty() || !run.sameState())
            differing.emplace(seed, std::move(run));
    }
    std::cout << "generated scripts: " << ran << " from seed " << first << "\n";

    const auto shortestFirst = [](const std::map<std::uint64_t, TwoWayRun>& runs) {
        std::vector<std::pair<std::uint64_t, const TwoWayRun*>> list;
        for (const auto& [seed, run] : runs)
            list.emplace_back(seed, &run);
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
            return a.second->script.size() < b.second->script.size();
        });
        return list;
    };
    const auto seeds = [](const std::map<std::uint64_t, TwoWayRun>& runs) {
        std::string s;
        int n = 0;
        for (const auto& run : runs) {
            if (++n > 40)
                return s + " ...";
            s += " " + std::to_string(run.first);
        }
        return s;
    };
    // A script the client does not load (or loads where it should fail) is the generator's fault,
    // not the runner's.
    if (!refusedByTheClient.empty()) {
        const auto list = shortestFirst(refusedByTheClient);
        const auto& [seed, run] = list.front();
        std::string errors;
        for (const auto& [other, refused] : refusedByTheClient)
            errors +=
                "seed " + std::to_string(other) + ": " + refused.client.errors.left(400).toStdString() + "\n";
        ADD_FAILURE() << "the generator made scripts the client does not load, seeds"
                      << seeds(refusedByTheClient) << "\n"
                      << errors << "---- seed " << seed << "\n"
                      << run->report();
    }
    if (!differing.empty()) {
        // By what the user sees: a refusal, errors shown, or no word at all.
        const auto kind = [](const TwoWayRun& run) {
            if (run.runnerRefused())
                return "refused the script whole";
            if (!run.runnerResult || !run.runnerBoxes.isEmpty())
                return "showed errors";
            return "stored something else without a word";
        };
        std::map<std::string, std::map<std::uint64_t, TwoWayRun>> kinds;
        for (auto& [seed, run] : differing)
            kinds[kind(run)].emplace(seed, std::move(run));
        std::string shown;
        for (const auto& [name, runs] : kinds) {
            shown +=
                "the runner " + name + ": " + std::to_string(runs.size()) + ", seeds" + seeds(runs) + "\n";
            const auto list = shortestFirst(runs);
            for (std::size_t i = 0; i < std::min<std::size_t>(2, list.size()); ++i)
                shown += "==== seed " + std::to_string(list[i].first) + " (the runner " + name +
                         "; replay: ZUVEL_SCRIPTGEN_SEED=" + std::to_string(list[i].first) +
                         " ZUVEL_SCRIPTGEN_ROUNDS=1)\n" + list[i].second->report();
        }
        ADD_FAILURE()
            << differing.size() << " of " << ran
            << " generated scripts were not run as the client runs them; the shortest of each kind follow\n"
            << shown;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, GeneratedScripts, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         BackendNamer());

} // namespace

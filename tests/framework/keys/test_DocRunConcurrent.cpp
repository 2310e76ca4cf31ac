// Two programs drawing running numbers of the same kind and period at once, without the key
// server, starting with no DOCRUN row: every number is handed out once, none is skipped.
#include "KeysFixture.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <set>

using zvtest::Backend;

namespace {

// The two workers draw 10000 numbers in all, which must be exactly 1 to 10000.
constexpr int kPerProcess = 5000;

class DocRunConcurrent : public zvtest::DatabaseTest {};

TEST_P(DocRunConcurrent, TwoProcessesNeverShareANumber) {
    keystest::createKeyTables(*db);
    const QStringList params = zvtest::connectionParams(GetParam(), db->database());
    const QStringList args{zvtest::tradeName(GetParam()), params.join(u'|'),   QString::number(kPerProcess),
                           QStringLiteral("1001"),        QStringLiteral("4"), QStringLiteral("2024-03-15")};
    // Both workers start before either is awaited, so their draws overlap.
    QProcess workers[2];
    for (QProcess& p : workers)
        p.start(QStringLiteral(DOCRUN_WORKER), args);
    std::multiset<int> drawn;
    for (QProcess& p : workers) {
        ASSERT_TRUE(p.waitForFinished(120000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        const QByteArray err = p.readAllStandardError();
        EXPECT_TRUE(err.isEmpty()) << err.toStdString();
        const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
        // Starting at 0 makes each worker's first number at least 1.
        int previous = 0;
        for (const QByteArray& line : lines) {
            if (line.isEmpty())
                continue;
            const int n = line.toInt();
            EXPECT_GT(n, previous); // each program sees its numbers rise
            previous = n;
            drawn.insert(n);
        }
    }
    // The multiset keeps duplicates, so its size counts every printed line.
    ASSERT_EQ(drawn.size(), static_cast<size_t>(2 * kPerProcess));
    // Equal sizes mean no number appears twice. With 10000 distinct values, a minimum of 1 and a
    // maximum of 10000 leave none skipped.
    EXPECT_EQ(std::set<int>(drawn.begin(), drawn.end()).size(), drawn.size())
        << "a number was handed out twice";
    EXPECT_EQ(*drawn.begin(), 1);
    EXPECT_EQ(*drawn.rbegin(), 2 * kPerProcess);
    // Both workers share DT_KEY 1001, run type 4 and the same date, so a single DOCRUN row holds
    // the counter.
    EXPECT_EQ(db->count(QStringLiteral("SELECT COUNT(*) FROM DOCRUN")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT DR_SEQ FROM DOCRUN")).toInt(), 2 * kPerProcess);
}

INSTANTIATE_TEST_SUITE_P(Backends, DocRunConcurrent, ::testing::Values(Backend::Sqlite, Backend::MariaDb),
                         zvtest::BackendNamer());

} // namespace

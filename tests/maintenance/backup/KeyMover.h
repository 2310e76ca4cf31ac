#pragma once
// Another program's writes to a table while it is backed up. Each transaction moves rows from one
// end of the keys to the other, adds rows and removes one, and stamps its number into a table of
// its own. Replaying the same transactions gives the tables as they stood after any of them.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <random>

namespace zvtest {

class KeyMover {
public:
    // Rows there throughout: SR_ID 1 to kRows, first keyed SR_ID * kSpread.
    static constexpr int kRows = 20000;
    static constexpr std::int64_t kSpread = 5;
    static constexpr std::int64_t kTopKey = kRows * kSpread;
    static constexpr int kMoves = 40;
    static constexpr int kAdded = 3;
    static constexpr std::int64_t kFirstAdded = 1000000;

    KeyMover() {
        for (std::int64_t id = 1; id <= kRows; ++id)
            m_rows[id] = {id * kSpread, 0};
    }

    // The tables and their first rows.
    static QStringList createStatements() {
        QStringList sql{
            QStringLiteral("CREATE TABLE SNAP_GEN (SG_KEY INTEGER NOT NULL PRIMARY KEY, SG_GEN INTEGER)"),
            QStringLiteral("CREATE TABLE SNAP_ROW (SR_KEY BIGINT, SR_ID INTEGER NOT NULL, SR_VER INTEGER)"),
            QStringLiteral("CREATE INDEX XSNAP_ROW_KEY ON SNAP_ROW (SR_KEY)"),
            QStringLiteral("CREATE UNIQUE INDEX XSNAP_ROW_ID ON SNAP_ROW (SR_ID)"),
            QStringLiteral("INSERT INTO SNAP_GEN VALUES (1, 0)")};
        QString values;
        for (std::int64_t id = 1; id <= kRows; ++id) {
            values +=
                QStringLiteral("%1(%2, %3, 0)").arg(values.isEmpty() ? "" : ",").arg(id * kSpread).arg(id);
            if (id % 1000 == 0) {
                sql.append(QStringLiteral("INSERT INTO SNAP_ROW (SR_KEY, SR_ID, SR_VER) VALUES ") + values);
                values.clear();
            }
        }
        return sql;
    }

    // The statements of the next transaction, applied to the rows kept here.
    QStringList next() {
        const int gen = ++m_generation;
        std::mt19937_64 random(static_cast<std::uint64_t>(gen));
        QStringList sql;
        for (int i = 0; i < kMoves; ++i) {
            const std::int64_t id = 1 + static_cast<std::int64_t>(random() % kRows);
            Row& row = m_rows[id];
            // Low keys go to the top tenth, the others to the bottom tenth.
            const std::int64_t band = static_cast<std::int64_t>(random() % (kTopKey / 10));
            row.key = row.key < kTopKey / 2 ? kTopKey - band : 1 + band;
            row.ver = gen;
            sql.append(QStringLiteral("UPDATE SNAP_ROW SET SR_KEY = %1, SR_VER = %2 WHERE SR_ID = %3")
                           .arg(row.key)
                           .arg(gen)
                           .arg(id));
        }
        for (int i = 0; i < kAdded; ++i) {
            const std::int64_t id = m_nextAdded++;
            const std::int64_t key = 1 + static_cast<std::int64_t>(random() % kTopKey);
            m_rows[id] = {key, gen};
            sql.append(QStringLiteral("INSERT INTO SNAP_ROW (SR_KEY, SR_ID, SR_VER) VALUES (%1, %2, %3)")
                           .arg(key)
                           .arg(id)
                           .arg(gen));
        }
        // The oldest added row goes.
        const auto oldest = m_rows.lower_bound(kFirstAdded);
        if (oldest != m_rows.end()) {
            sql.append(QStringLiteral("DELETE FROM SNAP_ROW WHERE SR_ID = %1").arg(oldest->first));
            m_rows.erase(oldest);
        }
        sql.append(QStringLiteral("UPDATE SNAP_GEN SET SG_GEN = %1 WHERE SG_KEY = 1").arg(gen));
        return sql;
    }

    int generation() const { return m_generation; }

    // The rows of SNAP_ROW as "id|key|ver", sorted.
    QStringList rows() const {
        QStringList all;
        all.reserve(static_cast<qsizetype>(m_rows.size()));
        for (const auto& [id, row] : m_rows)
            all.append(rowText(id, row.key, row.ver));
        all.sort();
        return all;
    }

    static QString rowText(std::int64_t id, std::int64_t key, std::int64_t ver) {
        return QStringLiteral("%1|%2|%3").arg(id).arg(key).arg(ver);
    }

private:
    struct Row {
        std::int64_t key = 0;
        int ver = 0;
    };
    std::map<std::int64_t, Row> m_rows;
    std::int64_t m_nextAdded = kFirstAdded;
    int m_generation = 0;
};

} // namespace zvtest

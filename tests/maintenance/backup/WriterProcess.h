#pragma once
// restore_worker insert: another program inserting numbered rows into a table, as a process of
// its own, and what it was told of each insert.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <map>
#include <vector>

namespace zvtest {

class TWriterProcess {
public:
    static constexpr int kDeadlineMs = 90000;

    // Inserts first, first + 1, ... into the column of the table.
    TWriterProcess(const QString& trade, const QStringList& params, const QString& table,
                   const QString& column = QStringLiteral("ID"), int first = 1) {
        m_process.start(QStringLiteral(RESTORE_WORKER), {QStringLiteral("insert"), trade, params.join(u'|'),
                                                         table, column, QString::number(first)});
    }
    ~TWriterProcess() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kDeadlineMs);
        }
    }
    TWriterProcess(const TWriterProcess&) = delete;
    TWriterProcess& operator=(const TWriterProcess&) = delete;

    // The number of the last insert it had started by now (0 before the first): later ones
    // start after this call.
    int tried() {
        while (m_process.waitForReadyRead(0)) {
        }
        read();
        return m_tried;
    }
    // Waits until an insert after the n-th was answered (refused or acknowledged).
    bool waitAnswered(int n) {
        return waitFor([&] { return m_answered > n; });
    }
    // Waits until an insert after the n-th was started.
    bool waitTried(int n) {
        return waitFor([&] { return m_tried > n; });
    }
    // Ends it; false when it did not end.
    bool stop() {
        m_process.closeWriteChannel();
        const bool ended = waitFor([&] { return m_ended; });
        m_process.waitForFinished(kDeadlineMs);
        return ended;
    }
    // The numbers it was told were committed.
    const std::vector<int>& acked() const { return m_acked; }
    // The inserts refused, by number, with the reason.
    const std::map<int, QString>& refused() const { return m_refused; }
    // The numbers acknowledged, in order, as "1,2,3".
    QString ackedText() const {
        std::vector<int> numbers = m_acked;
        std::sort(numbers.begin(), numbers.end());
        QStringList texts;
        for (const int n : numbers)
            texts.append(QString::number(n));
        return texts.join(u',');
    }
    // The refusals, a line each: the number and the reason.
    QString refusedText() const {
        QStringList lines;
        for (const auto& [n, reason] : m_refused)
            lines.append(QString::number(n) + u' ' + reason);
        return lines.join(u'\n');
    }

private:
    template <typename Done> bool waitFor(Done done) {
        read();
        while (!done()) {
            if (m_process.state() == QProcess::NotRunning || !m_process.waitForReadyRead(kDeadlineMs))
                return false;
            read();
        }
        return true;
    }
    void read() {
        while (m_process.canReadLine()) {
            const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
            const QString word = line.section(u' ', 0, 0);
            const int n = line.section(u' ', 1, 1).toInt();
            if (word == QStringLiteral("try")) {
                m_tried = n;
            } else if (word == QStringLiteral("acked")) {
                m_answered = n;
                m_acked.push_back(n);
            } else if (word == QStringLiteral("refused")) {
                m_answered = n;
                m_refused[n] = line.section(u' ', 2);
            } else if (line == QStringLiteral("end")) {
                m_ended = true;
            }
        }
    }

    QProcess m_process;
    int m_tried = 0;
    int m_answered = 0;
    bool m_ended = false;
    std::vector<int> m_acked;
    std::map<int, QString> m_refused;
};

} // namespace zvtest

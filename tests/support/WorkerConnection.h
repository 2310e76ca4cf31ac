#pragma once
// For the programs the tests start as processes of their own: the connection named on their
// command line, and their message boxes written to stderr.

#include "platform/dialogs/Dialogs.h"
#include "platform/sql/SqlConnection.h"

#include <QString>
#include <cstdio>
#include <exception>
#include <functional>

namespace zvtest {

// Writes each box's text to stderr; the answer is OK unless the program gives its own.
class StderrSink : public zv::TMessageSink {
public:
    using Answer = std::function<zv::TModalResult(const zv::MessageRequest&)>;
    explicit StderrSink(Answer answer = {}) : m_answer(std::move(answer)) {}
    zv::TModalResult ShowMessageBox(const zv::MessageRequest& request) override {
        std::fprintf(stderr, "%s\n", request.text.toUtf8().constData());
        return m_answer ? m_answer(request) : zv::mrOk;
    }

private:
    Answer m_answer;
};

// Opens conn on the driver with its parameters joined by '|'; says on stderr why it cannot.
inline bool openWorkerConnection(zv::TSQLConnection& conn, const QString& connectionName,
                                 const QString& driver, const QString& params) {
    conn.ConnectionName = connectionName;
    conn.DriverName = driver;
    conn.Params = params.split(u'|');
    conn.LoginPrompt = false;
    try {
        conn.Open();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot open: %s\n", e.what());
        return false;
    }
    return true;
}

} // namespace zvtest

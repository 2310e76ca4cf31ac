#pragma once
// Test stand-ins for the message box sink and the modal dialog hook. Each installs itself for
// its lifetime and puts back what was there before.

#include "platform/dialogs/Dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace zvtest {

struct RecordedMessage {
    zv::TMsgDlgType kind = zv::mtCustom;
    QString caption;
    QString text;
    zv::TMsgDlgButtons buttons;
    int helpCtx = 0;
};

// Records every message box and answers from a queue of scripted answers; with the queue empty
// it answers with the first button of the box (mrOk for an OK box).
class DialogRecorder : public zv::TMessageSink {
public:
    DialogRecorder();
    ~DialogRecorder() override;
    DialogRecorder(const DialogRecorder&) = delete;
    DialogRecorder& operator=(const DialogRecorder&) = delete;

    // Queues answers for the next boxes, in order.
    void answer(zv::TModalResult result);
    void answers(std::initializer_list<zv::TModalResult> results);

    std::vector<RecordedMessage> messages() const;
    QStringList texts() const;
    int count() const;
    RecordedMessage last() const; // the last box (a default one when none was shown)
    void clear();

    zv::TModalResult ShowMessageBox(const zv::MessageRequest& request) override;

private:
    mutable std::mutex m_mutex;
    std::vector<RecordedMessage> m_messages;
    std::deque<zv::TModalResult> m_answers;
    zv::TMessageSink* m_previous = nullptr;
};

// Answers modal dialogs without a window: records every request and answers from a queue of
// answers or handlers; with the queue empty a dialog is cancelled (mrCancel).
class DialogAnswerer {
public:
    using Handler = std::function<zv::DialogAnswer(const zv::DialogRequest&)>;

    DialogAnswerer();
    ~DialogAnswerer();
    DialogAnswerer(const DialogAnswerer&) = delete;
    DialogAnswerer& operator=(const DialogAnswerer&) = delete;

    void answer(const zv::DialogAnswer& answer);
    // A handler for the next dialog: it may fill a custom dialog's widgets before answering.
    void answerWith(Handler handler);

    std::vector<zv::DialogRequest> requests() const;
    int count() const;
    void clear();

private:
    zv::DialogAnswer Handle(const zv::DialogRequest& request);

    mutable std::mutex m_mutex;
    std::vector<zv::DialogRequest> m_requests;
    std::deque<Handler> m_handlers;
    zv::DialogHook m_previous;
};

} // namespace zvtest

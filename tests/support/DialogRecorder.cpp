/*
 * Replaces the platform's message sink and dialog hook for each object's lifetime and restores the
 * previous one on destruction, so nested objects must end in reverse order of creation. Each one
 * logs every request under a mutex. It answers from a first-in, first-out queue of answers or
 * handlers that tests fill before the code under test shows its boxes.
 */
#include "DialogRecorder.h"

namespace zvtest {

// ---- DialogRecorder ----

DialogRecorder::DialogRecorder() : m_previous(zv::SetMessageSink(this)) {}

DialogRecorder::~DialogRecorder() {
    zv::SetMessageSink(m_previous);
}

void DialogRecorder::answer(zv::TModalResult result) {
    std::lock_guard lock(m_mutex);
    m_answers.push_back(result);
}

void DialogRecorder::answers(std::initializer_list<zv::TModalResult> results) {
    std::lock_guard lock(m_mutex);
    m_answers.insert(m_answers.end(), results.begin(), results.end());
}

std::vector<RecordedMessage> DialogRecorder::messages() const {
    std::lock_guard lock(m_mutex);
    return m_messages;
}

QStringList DialogRecorder::texts() const {
    std::lock_guard lock(m_mutex);
    QStringList list;
    for (const RecordedMessage& m : m_messages)
        list << m.text;
    return list;
}

int DialogRecorder::count() const {
    std::lock_guard lock(m_mutex);
    return int(m_messages.size());
}

RecordedMessage DialogRecorder::last() const {
    std::lock_guard lock(m_mutex);
    return m_messages.empty() ? RecordedMessage{} : m_messages.back();
}

void DialogRecorder::clear() {
    std::lock_guard lock(m_mutex);
    m_messages.clear();
    m_answers.clear();
}

zv::TModalResult DialogRecorder::ShowMessageBox(const zv::MessageRequest& request) {
    std::lock_guard lock(m_mutex);
    // The box is recorded before it is answered, so count() also includes boxes answered by
    // default.
    m_messages.push_back({request.kind, request.caption, request.text, request.buttons, request.helpCtx});
    if (!m_answers.empty()) {
        const zv::TModalResult result = m_answers.front();
        m_answers.pop_front();
        return result;
    }
    const QList<zv::TMsgDlgBtn> buttons = request.buttons.toList();
    // With no queued answer, the first entry of the button set's list decides the result; an empty
    // button set gives mrOk.
    return buttons.isEmpty() ? zv::mrOk : zv::ModalResultOf(buttons.constFirst());
}

// ---- DialogAnswerer ----

DialogAnswerer::DialogAnswerer()
    : m_previous(zv::SetDialogHook([this](const zv::DialogRequest& request) { return Handle(request); })) {}

DialogAnswerer::~DialogAnswerer() {
    zv::SetDialogHook(m_previous);
}

void DialogAnswerer::answer(const zv::DialogAnswer& answer) {
    // The answer is captured by value, so the same answer is returned whatever the request holds.
    answerWith([answer](const zv::DialogRequest&) { return answer; });
}

void DialogAnswerer::answerWith(Handler handler) {
    std::lock_guard lock(m_mutex);
    m_handlers.push_back(std::move(handler));
}

std::vector<zv::DialogRequest> DialogAnswerer::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

int DialogAnswerer::count() const {
    std::lock_guard lock(m_mutex);
    return int(m_requests.size());
}

void DialogAnswerer::clear() {
    std::lock_guard lock(m_mutex);
    m_requests.clear();
    m_handlers.clear();
}

zv::DialogAnswer DialogAnswerer::Handle(const zv::DialogRequest& request) {
    Handler handler;
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
        if (!m_handlers.empty()) {
            handler = std::move(m_handlers.front());
            m_handlers.pop_front();
        }
    }
    if (!handler)
        return zv::DialogAnswer{};
    return handler(request);
}

} // namespace zvtest

/*
 * Drives a PC/SC library loaded through TPCSCRaw. TPCSC owns a context, a list of TPCSCReader
 * objects (each with its own context and card handle), a TPCSCEventList and a TReaderListThread
 * watcher. The watcher asks the plug-and-play notification entry for changes, then, about every
 * 100 ms, runs ReaderListChanged and PollReaders on the main thread and waits for each to finish.
 * Polling rebuilds the reader list and asks each reader for its state. Reader arrivals and
 * removals, and each card state change, become queued events that ProcessEvents dispatches one at
 * a time.
 */
#include "framework/smartcard/YK_PCSC.h"

#include "platform/pcsc/YK_Tools.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

using namespace zv::pcsc;

namespace {

// The code returned is that of the last attempt, and context is meaningful only when it is
// SCARD_S_OK.
LONG EstablishSystemThenUser(const TPCSCRaw& raw, SCARDCONTEXT& context) {
    LONG rv = raw.SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context);
    if (rv != SCARD_S_OK)
        rv = raw.SCardEstablishContext(SCARD_SCOPE_USER, nullptr, nullptr, &context);
    return rv;
}

} // namespace

// ---- TPCSCReader ----

TPCSCReader::TPCSCReader(const QString& name, const TPCSCRaw* raw)
    : ReaderName(name), FriendlyName(name), m_raw(raw) {
    // m_context is set only on success, and the destructor releases it only when it is nonzero.
    SCARDCONTEXT context = 0;
    if (EstablishSystemThenUser(*m_raw, context) == SCARD_S_OK)
        m_context = context;
}

TPCSCReader::~TPCSCReader() {
    if (m_context != 0)
        m_raw->SCardReleaseContext(m_context);
}

// An existing connection is kept as it is and its share mode is not changed. Direct mode asks for
// no protocol, because there may be no card; the other modes offer T0 or T1 and the library picks
// one. On failure m_card goes back to -1.
LONG TPCSCReader::Connect(DWORD shareMode) {
    if (Connected())
        return SCARD_S_OK;
    const DWORD preferred = shareMode == SCARD_SHARE_DIRECT ? 0 : SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1;
    SCARDHANDLE card = -1;
    DWORD active = 0;
    const LONG rv =
        m_raw->SCardConnect(m_context, ReaderName.toUtf8().constData(), shareMode, preferred, &card, &active);
    if (rv != SCARD_S_OK) {
        m_card = -1;
        return rv;
    }
    m_card = card;
    if (shareMode == SCARD_SHARE_DIRECT)
        DirectConnection = true;
    // Maps the protocol the library chose to the program's constants. An unrecognised value
    // becomes raw-direct on a direct connection and none otherwise: a direct connection that
    // reports 0 gives PROTOCOL_RAW_DIRECT.
    if (active == SCARD_PROTOCOL_T0)
        Protocol = PROTOCOL_T0;
    else if (active == SCARD_PROTOCOL_T1)
        Protocol = PROTOCOL_T1;
    else if (active == SCARD_PROTOCOL_RAW)
        Protocol = PROTOCOL_RAW_DIRECT;
    else
        Protocol = shareMode == SCARD_SHARE_DIRECT ? PROTOCOL_RAW_DIRECT : PROTOCOL_NONE;
    return rv;
}

// Protocol and handle are cleared whatever the library answers, so the object drops the handle
// even when the call fails.
LONG TPCSCReader::Disconnect(DWORD disposition) {
    if (!Connected())
        return SCARD_S_OK;
    const LONG rv = m_raw->SCardDisconnect(m_card, disposition);
    Protocol = PROTOCOL_NONE;
    m_card = -1;
    return rv;
}

// Only T0 or T1 connections transmit; any other protocol returns SCARD_ERR_INVALID_PARAMETER
// without calling the library. The last two reply bytes become the status word, high byte first: a
// reply of 6A 82 gives an empty response and 0x6A82. A reply shorter than two bytes leaves the
// response empty and the status word at 0.
LONG TPCSCReader::Transmit(const QByteArray& apdu, QByteArray& response, std::uint16_t& statusWord) {
    statusWord = 0;
    response.clear();
    const SCARD_IO_REQUEST* pci = nullptr;
    if (Protocol == PROTOCOL_T0)
        pci = &T0_PCI;
    else if (Protocol == PROTOCOL_T1)
        pci = &T1_PCI;
    else
        return SCARD_ERR_INVALID_PARAMETER;
    // Covers an extended-length reply of 65536 data bytes plus the two status bytes.
    constexpr DWORD kBufferSize = 66000;
    QByteArray buffer(kBufferSize, '\0');
    DWORD length = kBufferSize;
    const LONG rv = m_raw->SCardTransmit(m_card, pci, reinterpret_cast<const BYTE*>(apdu.constData()),
                                         static_cast<DWORD>(apdu.size()), nullptr,
                                         reinterpret_cast<BYTE*>(buffer.data()), &length);
    if (rv != SCARD_S_OK)
        return rv;
    // A library that reports more than the buffer holds is not believed past the buffer.
    const qsizetype received = static_cast<qsizetype>(std::min<DWORD>(length, kBufferSize));
    if (received >= 2) {
        statusWord = static_cast<std::uint16_t>((static_cast<unsigned char>(buffer[received - 2]) << 8) |
                                                static_cast<unsigned char>(buffer[received - 1]));
        response = buffer.left(received - 2);
    }
    return rv;
}

// outputSize sets both the buffer and the limit passed to the library, and function goes through
// TPCSCRaw::LibraryCtlCode first. Output stays empty on failure; otherwise it is trimmed to the
// reported count, capped at outputSize.
LONG TPCSCReader::Control(std::uint32_t function, const QByteArray& input, QByteArray& output,
                          DWORD outputSize) {
    output.clear();
    QByteArray buffer(static_cast<qsizetype>(outputSize), '\0');
    DWORD returned = 0;
    const LONG rv =
        m_raw->SCardControl(m_card, TPCSCRaw::LibraryCtlCode(function), input.constData(),
                            static_cast<DWORD>(input.size()), buffer.data(), outputSize, &returned);
    if (rv == SCARD_S_OK)
        output = buffer.left(static_cast<qsizetype>(std::min(returned, outputSize)));
    return rv;
}

// Copies up to four attribute bytes into value in memory byte order. The buffer starts zeroed, so
// a shorter attribute leaves the high bytes zero. When not connected or when the call fails, this
// answers false and value stays 0.
bool TPCSCReader::GetAttribInt(DWORD attrId, std::uint32_t& value) {
    value = 0;
    if (!Connected())
        return false;
    BYTE buffer[4] = {};
    DWORD length = sizeof buffer;
    if (m_raw->SCardGetAttrib(m_card, attrId, buffer, &length) != SCARD_S_OK)
        return false;
    std::memcpy(&value, buffer, sizeof value);
    return true;
}

bool TPCSCReader::GetAttribStr(DWORD attrId, QString& value) {
    value.clear();
    if (!Connected())
        return false;
    // The value is read up to the first NUL within 256 bytes and decoded as UTF-8; without a NUL
    // it is cut at 256 bytes.
    char buffer[256] = {};
    DWORD length = sizeof buffer;
    if (m_raw->SCardGetAttrib(m_card, attrId, reinterpret_cast<BYTE*>(buffer), &length) != SCARD_S_OK)
        return false;
    value = QString::fromUtf8(buffer, static_cast<qsizetype>(strnlen(buffer, sizeof buffer)));
    return true;
}

// A direct connection works without a card. If it fails, no field changes. The reader is left
// disconnected afterwards, with the card left as it was.
void TPCSCReader::ReadReaderInfo() {
    if (Connect(SCARD_SHARE_DIRECT) != SCARD_S_OK)
        return;
    GetAttribStr(SCARD_ATTR_VENDOR_NAME, VendorName);
    GetAttribStr(SCARD_ATTR_DEVICE_FRIENDLY_NAME_A, FriendlyName);
    if (FriendlyName.isEmpty())
        FriendlyName = ReaderName;
    QByteArray output;
    // Only replies of at least 8 bytes are used; bytes 4 and 5 become the vendor bytes, and bytes
    // 6 and 7 the version.
    if (Control(2049, {}, output, 12) == SCARD_S_OK && output.size() >= 8) {
        VendorByte1 = static_cast<std::uint8_t>(output[4]);
        VendorByte2 = static_cast<std::uint8_t>(output[5]);
        VersionMajor = static_cast<std::uint8_t>(output[6]);
        VersionMinor = static_cast<std::uint8_t>(output[7]);
    }
    // A readable IFD version overrides the version taken from the control reply. Its top two
    // nibbles form the major number and the next two the minor, each read as decimal digits:
    // 0x12340000 gives major 12 and minor 34.
    if (GetAttribInt(SCARD_ATTR_VENDOR_IFD_VERSION, IfdVersion)) {
        VersionMajor = 10 * ((IfdVersion >> 28) & 0xF) + ((IfdVersion >> 24) & 0xF);
        VersionMinor = 10 * ((IfdVersion >> 20) & 0xF) + ((IfdVersion >> 16) & 0xF);
    }
    GetAttribStr(SCARD_ATTR_VENDOR_IFD_SERIAL_NO, SerialNumber);
    Disconnect(SCARD_LEAVE_CARD);
}

// SCARD_STATE_UNAWARE with a 1 ms timeout makes the library report the present state at once
// instead of waiting for a change.
void TPCSCReader::UpdateState() {
    const QByteArray name = ReaderName.toUtf8();
    SCARD_READERSTATE record{};
    record.szReader = name.constData();
    record.dwCurrentState = SCARD_STATE_UNAWARE;
    if (m_raw->SCardGetStatusChange(m_context, 1, &record, 1) != SCARD_S_OK)
        return;
    const DWORD e = record.dwEventState;
    // The ATR length is capped at MAX_ATR_SIZE, so an oversized cbAtr cannot read past rgbAtr.
    const QByteArray atr(reinterpret_cast<const char*>(record.rgbAtr),
                         static_cast<qsizetype>(std::min<DWORD>(record.cbAtr, MAX_ATR_SIZE)));
    // An unavailable reader keeps its state. With no card present, the state is none when the
    // reader is empty, else bad without an ATR or unknown with one. Exclusive and in-use cards
    // come next, then mute cards, which count as bad; anything else is available.
    std::uint8_t s = State;
    if (e & SCARD_STATE_UNAVAILABLE) {
        // stays as it was
    } else if (!(e & SCARD_STATE_PRESENT)) {
        s = (e & SCARD_STATE_EMPTY) ? CARD_STATE_NONE : atr.isEmpty() ? CARD_STATE_BAD : CARD_STATE_UNKNOWN;
    } else if (e & SCARD_STATE_EXCLUSIVE) {
        s = CARD_STATE_EXCLUSIVE;
    } else if (e & SCARD_STATE_INUSE) {
        s = CARD_STATE_SHARED;
    } else if (e & SCARD_STATE_MUTE) {
        s = CARD_STATE_BAD;
    } else {
        s = CARD_STATE_AVAILABLE;
    }
    // Only a change goes on, so a card left in the reader fires OnStateChange once, not on every
    // poll.
    if (s == State)
        return;
    State = s;
    // Exclusive and shared changes update State but keep the ATR and fire no callback, so no event
    // is queued for them.
    if (s == CARD_STATE_EXCLUSIVE || s == CARD_STATE_SHARED)
        return;
    // Every other change drops the ATR. None and bad also close any connection and unpower the
    // card, and only available stores the new ATR. A removal, for example, clears the ATR,
    // disconnects, then reports the change.
    ClearAtr();
    if (s == CARD_STATE_NONE || s == CARD_STATE_BAD)
        Disconnect(SCARD_UNPOWER_CARD);
    if (s == CARD_STATE_AVAILABLE) {
        Atr = atr;
        AtrValid = true;
    }
    if (OnStateChange)
        OnStateChange(this);
}

void TPCSCReader::ClearAtr() {
    Atr.clear();
    AtrValid = false;
}

QString TPCSCReader::AtrHex() const {
    return QString::fromLatin1(Atr.toHex().toUpper());
}

// ---- the watcher ----

struct TReaderListThread::State {
    // The owner and the thread share this state, so either can outlive the other, and raw keeps
    // the library loaded while the thread runs.
    std::shared_ptr<const TPCSCRaw> raw;
    SCARDCONTEXT context = 0;
    std::function<void()> onReaderListChange;
    std::function<void()> onPoll;
    std::mutex mutex;
    std::condition_variable cv;
    // stop, finished and each Synchronize done flag are guarded by mutex, and cv wakes the waiters
    // for all three.
    bool stop = false;
    bool finished = false;
    bool alive = true; // read and written on the main thread only
    std::thread thread;
};

namespace {

// Runs the callback on the main thread and waits until it has run or the watcher is stopped.
// Once the owner is gone (alive false) a call still in the main thread's queue does nothing.
void Synchronize(const std::shared_ptr<TReaderListThread::State>& s, const std::function<void()>& callback) {
    // Without an application object the callback is skipped instead of running on the watcher
    // thread.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !callback)
        return;
    auto done = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        app,
        [s, done, &callback = callback] {
            // The guard sets done and wakes the waiter even when the callback throws, so the
            // watcher is not left blocked.
            struct Done {
                const std::shared_ptr<TReaderListThread::State>& s;
                const std::shared_ptr<bool>& done;
                ~Done() {
                    {
                        std::lock_guard lock(s->mutex);
                        *done = true;
                    }
                    s->cv.notify_all();
                }
            } guard{s, done};
            if (s->alive)
                callback();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(s->mutex);
    // Waking on stop as well lets Terminate release a watcher whose queued call has not run yet,
    // for example while the main thread waits in the destructor.
    s->cv.wait(lock, [&] { return *done || s->stop; });
}

// Each pass checks stop, then asks for plug-and-play changes without waiting. Next it runs the
// poll on the main thread and then sleeps up to 100 ms, or until stop is set.
void RunWatcher(const std::shared_ptr<TReaderListThread::State>& s) {
    SCARD_READERSTATE record{};
    record.szReader = PNP_NOTIFICATION;
    record.dwCurrentState = SCARD_STATE_UNAWARE;
    for (;;) {
        {
            std::lock_guard lock(s->mutex);
            if (s->stop)
                break;
        }
        const LONG rv = s->raw->SCardGetStatusChange(s->context, 0, &record, 1);
        // A cancelled wait ends the watcher just as stop does.
        if (rv == SCARD_ERR_CANCELLED)
            break;
        if (rv == SCARD_S_OK) {
            // Storing the reported state as current makes the next call report only later changes.
            record.dwCurrentState = record.dwEventState;
            Synchronize(s, s->onReaderListChange);
        }
        std::unique_lock lock(s->mutex);
        if (s->stop)
            break;
        lock.unlock();
        Synchronize(s, s->onPoll);
        lock.lock();
        s->cv.wait_for(lock, std::chrono::milliseconds(100), [&] { return s->stop; });
    }
    // The context is released before finished is set, so WaitFor returning true means the thread
    // no longer uses it.
    if (s->context != 0)
        s->raw->SCardReleaseContext(s->context);
    {
        std::lock_guard lock(s->mutex);
        s->finished = true;
    }
    s->cv.notify_all();
}

} // namespace

// Only the system scope is tried here. On failure the context stays 0, and the watcher passes that
// 0 to each call.
TReaderListThread::TReaderListThread(std::shared_ptr<const TPCSCRaw> raw)
    : m_state(std::make_shared<State>()) {
    m_state->raw = std::move(raw);
    SCARDCONTEXT context = 0;
    if (m_state->raw->SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context) == SCARD_S_OK)
        m_state->context = context;
}

// alive is cleared first, so a callback still queued on the main thread does nothing once the
// owner is gone. An unstarted watcher only releases its context. A started one is stopped and
// given one second to finish; after that it is joined, or detached if it has not finished.
TReaderListThread::~TReaderListThread() {
    m_state->alive = false;
    if (!m_started) {
        if (m_state->context != 0)
            m_state->raw->SCardReleaseContext(m_state->context);
        return;
    }
    Terminate();
    if (WaitFor(1000))
        m_state->thread.join();
    else
        m_state->thread.detach(); // it holds its state and the binding until it ends
}

void TReaderListThread::SetOnReaderListChange(std::function<void()> callback) {
    m_state->onReaderListChange = std::move(callback);
}

void TReaderListThread::SetOnPoll(std::function<void()> callback) {
    m_state->onPoll = std::move(callback);
}

// Only the first call starts a thread. The thread reads the callbacks without locking, so they are
// set before Start, as TPCSC's constructor does.
void TReaderListThread::Start() {
    if (m_started)
        return;
    m_started = true;
    m_state->thread = std::thread([s = m_state] { RunWatcher(s); });
}

void TReaderListThread::Terminate() {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stop = true;
    }
    m_state->cv.notify_all();
}

// Answers true once the thread has finished and false on timeout.
bool TReaderListThread::WaitFor(int milliseconds) {
    std::unique_lock lock(m_state->mutex);
    return m_state->cv.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                [&] { return m_state->finished; });
}

// ---- TPCSC ----

TPCSC::TPCSC() : m_raw(std::make_shared<TPCSCRaw>()) {
    // A failed Init leaves m_valid false, but the watcher and the event wiring are still built.
    m_valid = Init() == SCARD_S_OK;
    m_thread = std::make_unique<TReaderListThread>(m_raw);
    // These capture this. They run on the main thread through Synchronize, and the destructor
    // stops the watcher before anything else.
    m_thread->SetOnReaderListChange([this] { ReaderListChanged(); });
    m_thread->SetOnPoll([this] { PollReaders(); });
    // The queue holds the ATR as hex; here it is turned back into bytes for the public callback.
    m_events.OnCardInsert = [this](const QString& name, const QString& atrHex) {
        if (OnCardInserted)
            OnCardInserted(this, name, HexStrToBytes(atrHex));
    };
    m_events.OnCardRemove = [this](const QString& name) {
        if (OnCardRemoved)
            OnCardRemoved(this, name);
    };
    m_events.OnCardError = [this](const QString& name) {
        if (OnCardError)
            OnCardError(this, name);
    };
    m_events.OnReaderFound = [this](const QString& name) {
        if (OnReaderFound)
            OnReaderFound(this, name);
    };
    m_events.OnReaderRemoved = [this](const QString& name) {
        if (OnReaderRemoved)
            OnReaderRemoved(this, name);
    };
    // UpdateReaderList and ReaderStateChanged reach the queue only through these hooks.
    m_hookReaderFound = [this](const QString& name) {
        m_events.AddReaderFound(name);
    };
    m_hookReaderRemoved = [this](const QString& name) {
        m_events.AddReaderRemoved(name);
    };
    m_hookCardInserted = [this](const QString& name, const QByteArray& atr) {
        m_events.AddCardInsert(name, atr);
    };
    m_hookCardRemoved = [this](const QString& name) {
        m_events.AddCardRemove(name);
    };
    m_hookCardError = [this](const QString& name) {
        m_events.AddCardError(name);
    };
}

// The watcher goes first, so no poll calls back into a half-destroyed object. Then the readers
// release their contexts and the event queue and its handlers are reset. Last, the manager's
// context is cancelled and released.
TPCSC::~TPCSC() {
    m_thread.reset();
    m_readers.clear();
    m_events = TPCSCEventList();
    if (m_context != 0) {
        m_raw->SCardCancel(m_context);
        m_raw->SCardReleaseContext(m_context);
    }
    // A watcher still running keeps its own reference and unloads the library when it ends.
    if (m_raw.use_count() == 1)
        m_raw->Finalize();
}

// m_context changes only on success. For example, after ListReaders sets it to 0, a failure here
// leaves it at 0.
LONG TPCSC::EstablishContext() {
    SCARDCONTEXT context = m_context;
    const LONG rv = EstablishSystemThenUser(*m_raw, context);
    if (rv == SCARD_S_OK)
        m_context = context;
    return rv;
}

// A library that fails to load is reported as SCARD_ERR_INTERNAL.
LONG TPCSC::Init() {
    if (!m_raw->Initialize())
        return SCARD_ERR_INTERNAL;
    return EstablishContext();
}

void TPCSC::Start() {
    m_thread->Start();
}

bool TPCSC::Started() const {
    return m_thread->Started();
}

void TPCSC::ProcessEvents() {
    m_events.ProcessNext();
}

QStringList TPCSC::ReaderNames() const {
    QStringList names;
    for (const auto& reader : m_readers)
        names.append(reader->ReaderName);
    return names;
}

TPCSCReader* TPCSC::FindReader(const QString& name) const {
    for (const auto& reader : m_readers) {
        if (reader->ReaderName == name)
            return reader.get();
    }
    return nullptr;
}

// When ListReaders fails, fresh is empty, so every known reader is reported removed.
void TPCSC::UpdateReaderList() {
    QStringList fresh;
    ListReaders(fresh);
    // A new context means a new daemon: the readers' own contexts belong to the old one, so
    // every reader is reported removed and found again.
    const bool renewed = std::exchange(m_contextRenewed, false);
    // The loop walks backwards, so erasing a reader does not skip the next one.
    for (auto i = static_cast<qsizetype>(m_readers.size()) - 1; i >= 0; --i) {
        if (!renewed && fresh.contains(m_readers[i]->ReaderName))
            continue;
        const QString name = m_readers[i]->ReaderName;
        m_readers.erase(m_readers.begin() + i);
        m_hookReaderRemoved(name);
    }
    // Reader info, which takes a direct connection, is read before the found event is queued.
    for (const QString& name : std::as_const(fresh)) {
        if (FindReader(name))
            continue;
        auto reader = std::make_unique<TPCSCReader>(name, m_raw.get());
        reader->OnStateChange = [this](TPCSCReader* r) {
            ReaderStateChanged(r);
        };
        TPCSCReader* added = reader.get();
        m_readers.push_back(std::move(reader));
        if (ReadInfoOnArrival)
            added->ReadReaderInfo();
        m_hookReaderFound(name);
    }
}

// First asks for the size, then fetches the list. At most two failures are allowed in total across
// both calls. A daemon-gone code resets the context once and retries, and sets m_contextRenewed so
// that UpdateReaderList rebuilds every reader.
LONG TPCSC::ListReaders(QStringList& list) {
    list.clear();
    int failures = 0;
    for (;;) {
        DWORD size = 0;
        LONG rv = m_raw->SCardListReaders(m_context, nullptr, nullptr, &size);
        if (rv != SCARD_S_OK) {
            if (++failures >= 2)
                return rv;
            const auto code = static_cast<std::uint32_t>(rv);
            // A daemon that went away and came back: a fresh context talks to the new one.
            if (code == 6 || code == 109 || rv == SCARD_ERR_SERVICE_STOPPED || rv == SCARD_ERR_NO_SERVICE ||
                rv == SCARD_ERR_INVALID_HANDLE) {
                m_context = 0;
                if (EstablishContext() == SCARD_S_OK)
                    m_contextRenewed = true;
            }
            continue;
        }
        // Allocates twice the reported size plus two, so a reported size of 40 gives an 82-byte
        // buffer.
        const DWORD capacity = 2 * size + 2;
        QByteArray buffer(static_cast<qsizetype>(capacity), '\0');
        DWORD length = capacity;
        rv = m_raw->SCardListReaders(m_context, nullptr, buffer.data(), &length);
        if (rv != SCARD_S_OK) {
            // Counted too, so a fetch that keeps failing cannot loop for ever.
            if (++failures >= 2)
                return rv;
            continue;
        }
        // The separated names are parsed only up to the smaller of the returned length and the
        // buffer size.
        MultiStrToList(buffer.constData(), static_cast<qsizetype>(std::min(length, capacity)), &list);
        return rv;
    }
}

// The list is refreshed before states are checked, so a reader found in this pass is polled in the
// same pass.
void TPCSC::PollReaders() {
    UpdateReaderList();
    for (auto& reader : m_readers)
        reader->UpdateState();
}

// The public callback runs before the refresh, so it still sees the old m_readers.
void TPCSC::ReaderListChanged() {
    if (OnReaderListChange)
        OnReaderListChange(this);
    UpdateReaderList();
}

// OnCardStateChanged fires for each change that reaches here. Only available, none and bad queue
// an event; unknown queues nothing.
void TPCSC::ReaderStateChanged(TPCSCReader* reader) {
    if (OnCardStateChanged)
        OnCardStateChanged(this, reader->ReaderName);
    switch (reader->State) {
    case CARD_STATE_AVAILABLE:
        m_hookCardInserted(reader->ReaderName, reader->Atr);
        break;
    case CARD_STATE_NONE:
        m_hookCardRemoved(reader->ReaderName);
        break;
    case CARD_STATE_BAD:
        m_hookCardError(reader->ReaderName);
        break;
    default:
        break;
    }
}

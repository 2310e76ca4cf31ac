#pragma once
// The reader manager: the library binding, a PC/SC context, the readers, a watcher thread and an
// event queue. Everything but the watcher's own status call runs on the thread that created the
// manager (the main thread).

#include "framework/smartcard/YK_Events.h"
#include "platform/pcsc/YK_PCSCRaw.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TPCSCReader {
public:
    TPCSCReader(const QString& name, const zv::pcsc::TPCSCRaw* raw);
    ~TPCSCReader();
    TPCSCReader(const TPCSCReader&) = delete;
    TPCSCReader& operator=(const TPCSCReader&) = delete;

    // Called when the state changes to unknown, available, bad card or no card.
    std::function<void(TPCSCReader* sender)> OnStateChange;

    QString ReaderName;
    std::uint8_t State = zv::pcsc::CARD_STATE_UNKNOWN;
    std::uint8_t Protocol = zv::pcsc::PROTOCOL_NONE;
    QString VendorName;
    QString FriendlyName;
    std::uint32_t IfdVersion = 0;
    int VersionMajor = 0;
    int VersionMinor = 0;
    std::uint8_t VendorByte1 = 0;
    std::uint8_t VendorByte2 = 0;
    QString SerialNumber;
    bool AtrValid = false;
    QByteArray Atr;
    bool DirectConnection = false;

    bool Connected() const { return m_card != -1; }
    SCARDCONTEXT Context() const { return m_context; }

    LONG Connect(DWORD shareMode);
    LONG Disconnect(DWORD disposition);
    // Not connected with T=0 or T=1: 0x80100004, nothing sent. The response holds the received
    // bytes but the status word.
    LONG Transmit(const QByteArray& apdu, QByteArray& response, std::uint16_t& statusWord);
    LONG Control(std::uint32_t function, const QByteArray& input, QByteArray& output, DWORD outputSize = 264);
    bool GetAttribInt(DWORD attrId, std::uint32_t& value);
    bool GetAttribStr(DWORD attrId, QString& value);
    void ReadReaderInfo();
    void UpdateState();
    void ClearAtr();
    QString AtrHex() const;

private:
    const zv::pcsc::TPCSCRaw* m_raw;
    SCARDHANDLE m_card = -1;
    SCARDCONTEXT m_context = 0;
};

class TReaderListThread;

class TPCSC {
public:
    using TReaderEvent = std::function<void(TPCSC* sender, const QString& readerName)>;

    TPCSC();
    // Stops and joins the watcher before anything it calls is freed.
    ~TPCSC();
    TPCSC(const TPCSC&) = delete;
    TPCSC& operator=(const TPCSC&) = delete;

    std::function<void(TPCSC* sender)> OnReaderListChange;
    TReaderEvent OnCardStateChanged;
    TReaderEvent OnReaderFound;
    TReaderEvent OnReaderRemoved;
    std::function<void(TPCSC* sender, const QString& readerName, const QByteArray& atr)> OnCardInserted;
    TReaderEvent OnCardRemoved;
    TReaderEvent OnCardError;

    bool ReadInfoOnArrival = true;

    bool Valid() const { return m_valid; }
    SCARDCONTEXT Context() const { return m_context; }
    const zv::pcsc::TPCSCRaw& Raw() const { return *m_raw; }
    TPCSCEventList& Events() { return m_events; }

    int ReaderCount() const { return static_cast<int>(m_readers.size()); }
    QString ReaderName(int index) const { return m_readers[index]->ReaderName; }
    TPCSCReader* Reader(int index) const { return m_readers[index].get(); }
    QStringList ReaderNames() const;

    LONG Init();
    void Start();
    bool Started() const;
    void ProcessEvents();
    TPCSCReader* FindReader(const QString& name) const;
    void UpdateReaderList();
    LONG ListReaders(QStringList& list);
    // Lists the readers again (pcsc-lite's pseudo-reader never reports with a zero time-out),
    // then updates the state of every reader.
    void PollReaders();
    void ReaderListChanged();
    void ReaderStateChanged(TPCSCReader* reader);

private:
    LONG EstablishContext();

    std::function<void(const QString&)> m_hookReaderFound;
    std::function<void(const QString&)> m_hookReaderRemoved;
    std::function<void(const QString&, const QByteArray&)> m_hookCardInserted;
    std::function<void(const QString&)> m_hookCardRemoved;
    std::function<void(const QString&)> m_hookCardError;

    bool m_valid = false;
    std::vector<std::unique_ptr<TPCSCReader>> m_readers;
    SCARDCONTEXT m_context = -1;
    bool m_contextRenewed = false;
    std::shared_ptr<zv::pcsc::TPCSCRaw> m_raw;
    std::unique_ptr<TReaderListThread> m_thread;
    TPCSCEventList m_events;
};

// The watcher: polls the plug-and-play pseudo-reader on its own context and runs its two
// callbacks on the main thread, waiting for each. Its state is shared with the running thread,
// so a thread that outlives the wait on destruction never reaches freed objects.
class TReaderListThread {
public:
    explicit TReaderListThread(std::shared_ptr<const zv::pcsc::TPCSCRaw> raw);
    // Asks the thread to stop; waits up to 1000 ms, then leaves it to end on its own.
    ~TReaderListThread();
    TReaderListThread(const TReaderListThread&) = delete;
    TReaderListThread& operator=(const TReaderListThread&) = delete;

    void SetOnReaderListChange(std::function<void()> callback);
    void SetOnPoll(std::function<void()> callback);
    void Start();
    bool Started() const { return m_started; }
    void Terminate();
    // True when the thread has ended within the time.
    bool WaitFor(int milliseconds);

    struct State;

private:
    std::shared_ptr<State> m_state;
    bool m_started = false;
};

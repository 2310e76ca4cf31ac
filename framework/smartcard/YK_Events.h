#pragma once
// Reader and card events held until the application is idle, then dispatched one at a time;
// repeated events for one reader collapse to the newest.

#include <QByteArray>
#include <QString>
#include <deque>
#include <functional>
#include <memory>

class TPCSCEvent {
public:
    enum Kinds { CardInsert = 1, CardRemove = 2, CardError = 3, ReaderFound = 4, ReaderRemoved = 5 };
    TPCSCEvent(int kind, QString readerName) : Kind(kind), ReaderName(std::move(readerName)) {}
    virtual ~TPCSCEvent() = default;
    int Kind;
    QString ReaderName;
};

class TPCSCCardInsertEvent : public TPCSCEvent {
public:
    TPCSCCardInsertEvent(QString readerName, QString atr)
        : TPCSCEvent(CardInsert, std::move(readerName)), Atr(std::move(atr)) {}
    QString Atr; // as BytesToHexStr gives it
};

class TPCSCCardRemoveEvent : public TPCSCEvent {
public:
    explicit TPCSCCardRemoveEvent(QString readerName) : TPCSCEvent(CardRemove, std::move(readerName)) {}
};

class TPCSCCardErrorEvent : public TPCSCEvent {
public:
    explicit TPCSCCardErrorEvent(QString readerName) : TPCSCEvent(CardError, std::move(readerName)) {}
};

class TPCSCReaderFoundEvent : public TPCSCEvent {
public:
    explicit TPCSCReaderFoundEvent(QString readerName) : TPCSCEvent(ReaderFound, std::move(readerName)) {}
};

class TPCSCReaderRemovedEvent : public TPCSCEvent {
public:
    explicit TPCSCReaderRemovedEvent(QString readerName) : TPCSCEvent(ReaderRemoved, std::move(readerName)) {}
};

class TPCSCEventList {
public:
    using TReaderEvent = std::function<void(const QString& readerName)>;

    std::function<void(const QString& readerName, const QString& atrHex)> OnCardInsert;
    TReaderEvent OnCardRemove;
    TReaderEvent OnCardError;
    TReaderEvent OnReaderFound;
    TReaderEvent OnReaderRemoved;
    // Set while an insert, error, found or removed handler runs: such events are then dropped.
    bool Busy = false;

    void AddCardInsert(const QString& readerName, const QByteArray& atr);
    void AddCardRemove(const QString& readerName);
    void AddCardError(const QString& readerName);
    void AddReaderFound(const QString& readerName);
    void AddReaderRemoved(const QString& readerName);

    // Dispatches the oldest event (see the class comment); nothing when the queue is empty.
    void ProcessNext();
    bool HasQueued(int kind, const QString& readerName) const;
    int Count() const { return static_cast<int>(m_queue.size()); }

private:
    std::deque<std::unique_ptr<TPCSCEvent>> m_queue;
};

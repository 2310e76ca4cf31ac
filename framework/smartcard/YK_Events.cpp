/*
 * Queues reader and card events as heap objects and hands the oldest to its callback when
 * ProcessNext is called. An event is dropped when a newer event of the same kind for the same
 * reader is still queued, so repeats collapse to the last one. Removals reach their handler even
 * while Busy is set; the other kinds are discarded then, and ProcessNext itself sets Busy for the
 * length of their handler.
 */
#include "framework/smartcard/YK_Events.h"

#include "platform/pcsc/YK_Tools.h"

void TPCSCEventList::AddCardInsert(const QString& readerName, const QByteArray& atr) {
    m_queue.push_back(std::make_unique<TPCSCCardInsertEvent>(readerName, zv::pcsc::BytesToHexStr(atr)));
}

void TPCSCEventList::AddCardRemove(const QString& readerName) {
    m_queue.push_back(std::make_unique<TPCSCCardRemoveEvent>(readerName));
}

void TPCSCEventList::AddCardError(const QString& readerName) {
    m_queue.push_back(std::make_unique<TPCSCCardErrorEvent>(readerName));
}

void TPCSCEventList::AddReaderFound(const QString& readerName) {
    m_queue.push_back(std::make_unique<TPCSCReaderFoundEvent>(readerName));
}

void TPCSCEventList::AddReaderRemoved(const QString& readerName) {
    m_queue.push_back(std::make_unique<TPCSCReaderRemovedEvent>(readerName));
}

bool TPCSCEventList::HasQueued(int kind, const QString& readerName) const {
    for (const auto& e : m_queue) {
        if (e->Kind == kind && e->ReaderName == readerName)
            return true;
    }
    return false;
}

void TPCSCEventList::ProcessNext() {
    if (m_queue.empty())
        return;
    // The event leaves the queue before the duplicate check, so HasQueued sees only events queued
    // after it: with two inserts queued for reader A, the first call drops the first insert and
    // the next call dispatches the second.
    const std::unique_ptr<TPCSCEvent> event = std::move(m_queue.front());
    m_queue.pop_front();
    if (HasQueued(event->Kind, event->ReaderName))
        return;
    if (event->Kind == TPCSCEvent::CardRemove) {
        if (OnCardRemove)
            OnCardRemove(event->ReaderName);
        return;
    }
    // Events dropped here are gone for good; they are not put back on the queue.
    if (Busy)
        return;
    // The scope clears Busy even when a handler throws, so later events are not dropped for ever.
    struct BusyScope {
        bool& busy;
        explicit BusyScope(bool& b) : busy(b) { busy = true; }
        ~BusyScope() { busy = false; }
    } scope(Busy);
    switch (event->Kind) {
    case TPCSCEvent::CardInsert:
        if (OnCardInsert)
            OnCardInsert(event->ReaderName, static_cast<const TPCSCCardInsertEvent&>(*event).Atr);
        break;
    case TPCSCEvent::CardError:
        if (OnCardError)
            OnCardError(event->ReaderName);
        break;
    case TPCSCEvent::ReaderFound:
        if (OnReaderFound)
            OnReaderFound(event->ReaderName);
        break;
    case TPCSCEvent::ReaderRemoved:
        if (OnReaderRemoved)
            OnReaderRemoved(event->ReaderName);
        break;
    default:
        break;
    }
}

/*
 * Tests a queue of smart-card reader events, in which each Add call queues an event and each
 * ProcessNext call hands the oldest one to the matching On callback. Queued events of one kind for
 * one reader collapse into the newest one, which goes to the back of the queue. While a callback
 * runs, Busy is set. A ProcessNext made from inside a callback dispatches only card removals and
 * drops other events. Busy is cleared and the event consumed even when the callback throws.
 */
#include "QtPrint.h"
#include "framework/smartcard/YK_Events.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Turns every callback into one line of kind, reader and any ATR, so a test can compare the whole
// dispatch order at once.
struct Recorder {
    QStringList calls;
    void Wire(TPCSCEventList& list) {
        list.OnCardInsert = [this](const QString& r, const QString& atr) {
            // The ATR bytes reach the callback as spaced hex text, as in the expected "insert R1
            // 3B 67 00".
            calls << QStringLiteral("insert ") + r + u" " + atr;
        };
        list.OnCardRemove = [this](const QString& r) {
            calls << QStringLiteral("remove ") + r;
        };
        list.OnCardError = [this](const QString& r) {
            calls << QStringLiteral("error ") + r;
        };
        list.OnReaderFound = [this](const QString& r) {
            calls << QStringLiteral("found ") + r;
        };
        list.OnReaderRemoved = [this](const QString& r) {
            calls << QStringLiteral("removed ") + r;
        };
    }
};

TEST(EventList, DispatchesOneEventPerCallOldestFirst) {
    TPCSCEventList list;
    Recorder rec;
    rec.Wire(list);
    list.AddReaderFound(QStringLiteral("R1"));
    list.AddCardInsert(QStringLiteral("R1"), QByteArray::fromHex("3B6700"));
    list.AddCardError(QStringLiteral("R2"));
    list.AddCardRemove(QStringLiteral("R1"));
    list.AddReaderRemoved(QStringLiteral("R2"));
    EXPECT_EQ(list.Count(), 5);
    // A single call dispatches exactly one event, the first one added.
    list.ProcessNext();
    EXPECT_EQ(rec.calls, QStringList{QStringLiteral("found R1")});
    while (list.Count() > 0)
        list.ProcessNext();
    EXPECT_EQ(rec.calls, (QStringList{QStringLiteral("found R1"), QStringLiteral("insert R1 3B 67 00"),
                                      QStringLiteral("error R2"), QStringLiteral("remove R1"),
                                      QStringLiteral("removed R2")}));
    // On an empty queue, ProcessNext calls nothing and does not fail.
    list.ProcessNext(); // empty: nothing
    EXPECT_EQ(rec.calls.size(), 5);
}

TEST(EventList, RepeatedEventsForOneReaderCollapseToTheNewest) {
    TPCSCEventList list;
    Recorder rec;
    rec.Wire(list);
    list.AddCardInsert(QStringLiteral("R1"), QByteArray::fromHex("01"));
    list.AddCardInsert(QStringLiteral("R2"), QByteArray::fromHex("02"));
    // This replaces R1's earlier insert and queues it behind R2's insert, so R2 is dispatched
    // first with "02", and R1 then with "03".
    list.AddCardInsert(QStringLiteral("R1"), QByteArray::fromHex("03"));
    list.AddCardRemove(QStringLiteral("R1"));
    // The repeated removal collapses into the one already queued, leaving three events.
    list.AddCardRemove(QStringLiteral("R1"));
    // HasQueued matches both the kind and the reader.
    EXPECT_TRUE(list.HasQueued(TPCSCEvent::CardInsert, QStringLiteral("R1")));
    EXPECT_FALSE(list.HasQueued(TPCSCEvent::CardError, QStringLiteral("R1")));
    while (list.Count() > 0)
        list.ProcessNext();
    EXPECT_EQ(rec.calls, (QStringList{QStringLiteral("insert R2 02"), QStringLiteral("insert R1 03"),
                                      QStringLiteral("remove R1")}));
}

TEST(EventList, EventsRaisedWhileAHandlerRunsAreDroppedExceptRemovals) {
    TPCSCEventList list;
    Recorder rec;
    rec.Wire(list);
    // A handler that pumps the queue, as a dialog shown from it would.
    list.OnReaderFound = [&](const QString& r) {
        rec.calls << QStringLiteral("found ") + r;
        EXPECT_TRUE(list.Busy);
        list.ProcessNext(); // insert: dropped
        list.ProcessNext(); // remove: runs
        list.ProcessNext(); // error: dropped
    };
    list.AddReaderFound(QStringLiteral("R1"));
    list.AddCardInsert(QStringLiteral("R1"), {});
    list.AddCardRemove(QStringLiteral("R1"));
    list.AddCardError(QStringLiteral("R1"));
    // One outer call empties the queue: the nested calls consumed the other three events.
    list.ProcessNext();
    EXPECT_FALSE(list.Busy);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(rec.calls, (QStringList{QStringLiteral("found R1"), QStringLiteral("remove R1")}));
}

// The throwing callback's event is still removed and Busy reset, so the queue can go on being
// processed after the exception.
TEST(EventList, BusyIsClearedWhenAHandlerFails) {
    TPCSCEventList list;
    list.OnCardError = [](const QString&) {
        throw std::runtime_error("handler failed");
    };
    list.AddCardError(QStringLiteral("R1"));
    EXPECT_THROW(list.ProcessNext(), std::runtime_error);
    EXPECT_FALSE(list.Busy);
    EXPECT_EQ(list.Count(), 0);
}

} // namespace

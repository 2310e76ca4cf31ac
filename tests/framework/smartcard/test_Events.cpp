#include "QtPrint.h"
#include "framework/smartcard/YK_Events.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

struct Recorder {
    QStringList calls;
    void Wire(TPCSCEventList& list) {
        list.OnCardInsert = [this](const QString& r, const QString& atr) {
            calls << u"insert "_s + r + u" " + atr;
        };
        list.OnCardRemove = [this](const QString& r) {
            calls << u"remove "_s + r;
        };
        list.OnCardError = [this](const QString& r) {
            calls << u"error "_s + r;
        };
        list.OnReaderFound = [this](const QString& r) {
            calls << u"found "_s + r;
        };
        list.OnReaderRemoved = [this](const QString& r) {
            calls << u"removed "_s + r;
        };
    }
};

TEST(EventList, DispatchesOneEventPerCallOldestFirst) {
    TPCSCEventList list;
    Recorder rec;
    rec.Wire(list);
    list.AddReaderFound(u"R1"_s);
    list.AddCardInsert(u"R1"_s, QByteArray::fromHex("3B6700"));
    list.AddCardError(u"R2"_s);
    list.AddCardRemove(u"R1"_s);
    list.AddReaderRemoved(u"R2"_s);
    EXPECT_EQ(list.Count(), 5);
    list.ProcessNext();
    EXPECT_EQ(rec.calls, QStringList{u"found R1"_s});
    while (list.Count() > 0)
        list.ProcessNext();
    EXPECT_EQ(rec.calls, (QStringList{u"found R1"_s, u"insert R1 3B 67 00"_s, u"error R2"_s, u"remove R1"_s,
                                      u"removed R2"_s}));
    list.ProcessNext(); // empty: nothing
    EXPECT_EQ(rec.calls.size(), 5);
}

TEST(EventList, RepeatedEventsForOneReaderCollapseToTheNewest) {
    TPCSCEventList list;
    Recorder rec;
    rec.Wire(list);
    list.AddCardInsert(u"R1"_s, QByteArray::fromHex("01"));
    list.AddCardInsert(u"R2"_s, QByteArray::fromHex("02"));
    list.AddCardInsert(u"R1"_s, QByteArray::fromHex("03"));
    list.AddCardRemove(u"R1"_s);
    list.AddCardRemove(u"R1"_s);
    EXPECT_TRUE(list.HasQueued(TPCSCEvent::CardInsert, u"R1"_s));
    EXPECT_FALSE(list.HasQueued(TPCSCEvent::CardError, u"R1"_s));
    while (list.Count() > 0)
        list.ProcessNext();
    EXPECT_EQ(rec.calls, (QStringList{u"insert R2 02"_s, u"insert R1 03"_s, u"remove R1"_s}));
}

TEST(EventList, EventsRaisedWhileAHandlerRunsAreDroppedExceptRemovals) {
    TPCSCEventList list;
    Recorder rec;
    rec.Wire(list);
    // A handler that pumps the queue, as a dialog shown from it would.
    list.OnReaderFound = [&](const QString& r) {
        rec.calls << u"found "_s + r;
        EXPECT_TRUE(list.Busy);
        list.ProcessNext(); // insert: dropped
        list.ProcessNext(); // remove: runs
        list.ProcessNext(); // error: dropped
    };
    list.AddReaderFound(u"R1"_s);
    list.AddCardInsert(u"R1"_s, {});
    list.AddCardRemove(u"R1"_s);
    list.AddCardError(u"R1"_s);
    list.ProcessNext();
    EXPECT_FALSE(list.Busy);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(rec.calls, (QStringList{u"found R1"_s, u"remove R1"_s}));
}

TEST(EventList, BusyIsClearedWhenAHandlerFails) {
    TPCSCEventList list;
    list.OnCardError = [](const QString&) {
        throw std::runtime_error("handler failed");
    };
    list.AddCardError(u"R1"_s);
    EXPECT_THROW(list.ProcessNext(), std::runtime_error);
    EXPECT_FALSE(list.Busy);
    EXPECT_EQ(list.Count(), 0);
}

} // namespace

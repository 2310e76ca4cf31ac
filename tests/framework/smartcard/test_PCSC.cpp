// The reader manager, the readers and the watcher against a PC/SC function table of our own.
#include "FakePcsc.h"
#include "IdCardImage.h"
#include "QtPrint.h"
#include "WaitUntil.h"
#include "framework/smartcard/YK_PCSC.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>

using namespace zv::pcsc;
using zvtest::FakePcsc;
using zvtest::WaitUntil;

namespace {

// Installs a recorder on each of the five per-reader callbacks, runs the manager's queue until it
// is empty, then removes the recorders and returns what they saw. Each entry is a short line such
// as "found Reader A" or "inserted Reader A " plus the ATR in upper-case hex, so a test can check
// a whole sequence of events, in order, with one QStringList comparison.
QStringList DrainEvents(TPCSC& pcsc) {
    QStringList seen;
    pcsc.OnReaderFound = [&](TPCSC*, const QString& r) {
        seen << QStringLiteral("found ") + r;
    };
    pcsc.OnReaderRemoved = [&](TPCSC*, const QString& r) {
        seen << QStringLiteral("removed ") + r;
    };
    pcsc.OnCardInserted = [&](TPCSC*, const QString& r, const QByteArray& atr) {
        seen << QStringLiteral("inserted ") + r + u" " + QString::fromLatin1(atr.toHex().toUpper());
    };
    pcsc.OnCardRemoved = [&](TPCSC*, const QString& r) {
        seen << QStringLiteral("card removed ") + r;
    };
    pcsc.OnCardError = [&](TPCSC*, const QString& r) {
        seen << QStringLiteral("card error ") + r;
    };
    // Loops on Count instead of calling ProcessEvents once, so events that are queued while
    // earlier ones are being handled are drained too.
    while (pcsc.Events().Count() > 0)
        pcsc.ProcessEvents();
    // The lambdas capture the local list by reference, and it dies when the function returns, so
    // the callbacks are cleared before that; a later ProcessEvents then finds no recorder to call.
    pcsc.OnReaderFound = pcsc.OnReaderRemoved = pcsc.OnCardRemoved = pcsc.OnCardError = nullptr;
    pcsc.OnCardInserted = nullptr;
    return seen;
}

// The simulated card's ATR in the upper-case hex form that AtrHex and DrainEvents produce, so one
// constant serves both kinds of check.
const QString kAtrHex = QStringLiteral("3B6700005A564341524431");

// With the fake library marked missing, the manager is invalid and Init returns that error code.
// UpdateReaderList still runs without failing and leaves the reader count at zero.
TEST(PCSC, WithoutTheLibraryTheManagerIsNotValid) {
    FakePcsc fake;
    fake.libraryMissing = true;
    TPCSC pcsc;
    EXPECT_FALSE(pcsc.Valid());
    EXPECT_EQ(pcsc.Init(), static_cast<LONG>(0x80100001));
    pcsc.UpdateReaderList();
    EXPECT_EQ(pcsc.ReaderCount(), 0);
}

// Each row gives the establish result for system scope and for user scope, whether the manager
// should end up valid, and the scopes the manager should try, in order. Success in system scope
// stops there. A failure in system scope leads to a second try in user scope. When both fail, the
// manager is invalid after trying both.
TEST(PCSC, ContextFallsBackFromSystemToUserScope) {
    struct Case {
        LONG system, user;
        bool valid;
        std::vector<DWORD> scopes;
    };
    const Case cases[] = {
        {0, 0, true, {SCARD_SCOPE_SYSTEM}},
        {static_cast<LONG>(0x80100011), 0, true, {SCARD_SCOPE_SYSTEM, SCARD_SCOPE_USER}},
        {static_cast<LONG>(0x8010001D),
         static_cast<LONG>(0x8010001D),
         false,
         {SCARD_SCOPE_SYSTEM, SCARD_SCOPE_USER}},
    };
    for (const Case& c : cases) {
        // A fresh fake for each row, so the recorded scopes and the open-context count start
        // empty.
        FakePcsc fake;
        fake.establishSystemResult = c.system;
        fake.establishUserResult = c.user;
        {
            // The manager lives only in this block, so the contextsOpen check below runs after its
            // destructor, including in the row where no context was ever established.
            TPCSC pcsc;
            EXPECT_EQ(pcsc.Valid(), c.valid);
            // The manager's own context comes first; the watcher's follows (system scope only).
            ASSERT_GE(fake.establishScopes.size(), c.scopes.size());
            // Only the leading entries are compared, because the watcher's own establish call may
            // be recorded after the manager's.
            EXPECT_EQ(std::vector<DWORD>(fake.establishScopes.begin(),
                                         fake.establishScopes.begin() + c.scopes.size()),
                      c.scopes);
        }
        EXPECT_EQ(fake.contextsOpen, 0) << "every context released";
    }
}

TEST(PCSC, ReaderListReportsArrivalsAndRemovalsAndReadsReaderDetails) {
    FakePcsc fake;
    // The fake returns this reply to every SCardControl call. The reader's two vendor bytes
    // checked below are taken from it.
    fake.controlOutput = QByteArray::fromHex("000000000A0B0102000000");
    fake.AddReader("Reader A");
    fake.AddReader("Reader B", zvtest::CardImage(zvtest::BangkokIdentity()));
    TPCSC pcsc;
    ASSERT_TRUE(pcsc.Valid());
    pcsc.UpdateReaderList();
    // The names come back in the order in which they were added to the fake.
    EXPECT_EQ(pcsc.ReaderNames(), (QStringList{QStringLiteral("Reader A"), QStringLiteral("Reader B")}));
    TPCSCReader* a = pcsc.FindReader(QStringLiteral("Reader A"));
    ASSERT_NE(a, nullptr);
    // Lookup needs the exact name: a prefix of an existing name finds nothing.
    EXPECT_EQ(pcsc.FindReader(QStringLiteral("Reader")), nullptr);
    // Details over a direct connection, left as it was afterwards.
    ASSERT_GE(fake.connects.size(), 1u);
    // The details are read over a direct connection with no preferred protocol, so the reader can
    // be opened whether or not a card is present.
    EXPECT_EQ(fake.connects[0].shareMode, static_cast<DWORD>(SCARD_SHARE_DIRECT));
    EXPECT_EQ(fake.connects[0].preferred, 0u);
    // The detail connection is closed with SCARD_LEAVE_CARD, so a card in Reader B is not reset or
    // powered down just because it was listed.
    EXPECT_EQ(fake.disconnects[0], static_cast<DWORD>(SCARD_LEAVE_CARD));
    // The control code is 0x42000000 plus the function number (here 2049), which is the pcsc-lite
    // form of SCARD_CTL_CODE; the Control test below checks the same rule with 3500.
    EXPECT_EQ(fake.controlCodes[0], static_cast<DWORD>(0x42000000 + 2049));
    EXPECT_EQ(a->VendorName, QStringLiteral("Fake Vendor"));
    EXPECT_EQ(a->FriendlyName, QStringLiteral("Reader A"));
    EXPECT_EQ(a->VendorByte1, 0x0A);
    EXPECT_EQ(a->VendorByte2, 0x0B);
    EXPECT_EQ(a->VersionMajor, 12); // from the interface-device version 0x12340000
    EXPECT_EQ(a->VersionMinor, 34);
    // Reading the details leaves no connection open.
    EXPECT_FALSE(a->Connected());
    EXPECT_EQ(DrainEvents(pcsc),
              (QStringList{QStringLiteral("found Reader A"), QStringLiteral("found Reader B")}));

    {
        // readerOrder is changed under the fake's lock, as the watcher tests do with the fake's
        // shared fields.
        auto lock = fake.Lock();
        fake.readerOrder = {"Reader B"};
    }
    // The second update compares the new list with the old one. Reader A is missing, so it is
    // dropped, FindReader returns null, and exactly one removal is queued. Reader B, still
    // present, raises no event.
    pcsc.UpdateReaderList();
    EXPECT_EQ(pcsc.FindReader(QStringLiteral("Reader A")), nullptr);
    EXPECT_EQ(DrainEvents(pcsc), QStringList{QStringLiteral("removed Reader A")});
}

TEST(PCSC, ListReadersRetriesOnceAndReestablishesAfterTheServiceWentAway) {
    FakePcsc fake;
    fake.AddReader("Reader A");
    TPCSC pcsc;
    const SCARDCONTEXT before = pcsc.Context();
    const auto establishedBefore = fake.establishScopes.size();
    // Only the first list call fails with this code. Once listResults is used up the fake answers
    // normally, as the success below shows.
    fake.listResults = {static_cast<LONG>(0x8010001E)};
    QStringList list;
    EXPECT_EQ(pcsc.ListReaders(list), 0);
    EXPECT_EQ(list, QStringList{QStringLiteral("Reader A")});
    // The recovery is exactly one more establish call, and it yields a new context handle.
    EXPECT_EQ(fake.establishScopes.size(), establishedBefore + 1);
    EXPECT_NE(pcsc.Context(), before);

    // A failure that is not the service's: one retry on the same context, then the code.
    fake.listResults = {static_cast<LONG>(0x80100013), static_cast<LONG>(0x80100013)};
    EXPECT_EQ(pcsc.ListReaders(list), static_cast<LONG>(0x80100013));
    // On failure the output list is emptied, not left holding the earlier "Reader A".
    EXPECT_TRUE(list.isEmpty());

    // Size found but the fetch keeps failing: bounded too.
    fake.listResults = {0, static_cast<LONG>(0x80100013), 0, static_cast<LONG>(0x80100013)};
    const int calls = fake.listCalls;
    EXPECT_EQ(pcsc.ListReaders(list), static_cast<LONG>(0x80100013));
    // Each attempt is a size query followed by a fetch. Two attempts whose fetch fails give 2 × 2
    // = 4 calls before the code is returned.
    EXPECT_EQ(fake.listCalls - calls, 4);
}

// After a list failure with this code and a successful retry, every reader is rebuilt. The same
// name is reported as removed and then found again, and the new object holds a different context
// from the old one.
TEST(PCSC, ARestartedServiceGivesEveryReaderAFreshObject) {
    FakePcsc fake;
    fake.AddReader("Reader A");
    TPCSC pcsc;
    pcsc.UpdateReaderList();
    DrainEvents(pcsc);
    const TPCSCReader* before = pcsc.FindReader(QStringLiteral("Reader A"));
    // The old reader's context is kept to prove that the object found afterwards has its own
    // context.
    const SCARDCONTEXT readerContext = before->Context();
    fake.listResults = {static_cast<LONG>(0x8010001D)};
    pcsc.UpdateReaderList();
    EXPECT_EQ(DrainEvents(pcsc),
              (QStringList{QStringLiteral("removed Reader A"), QStringLiteral("found Reader A")}));
    ASSERT_NE(pcsc.FindReader(QStringLiteral("Reader A")), nullptr);
    EXPECT_NE(pcsc.FindReader(QStringLiteral("Reader A"))->Context(), readerContext);
    // Next time round nothing changes.
    pcsc.UpdateReaderList();
    EXPECT_TRUE(DrainEvents(pcsc).isEmpty());
}

TEST(PCSC, PersistentListFailureReportsEveryReaderRemoved) {
    FakePcsc fake;
    fake.AddReader("Reader A");
    TPCSC pcsc;
    pcsc.UpdateReaderList();
    DrainEvents(pcsc);
    // Two failures use up the single retry, so the manager drops its whole list and queues one
    // removal for each reader it had.
    fake.listResults = {static_cast<LONG>(0x8010001D), static_cast<LONG>(0x8010001D)};
    pcsc.UpdateReaderList();
    EXPECT_EQ(pcsc.ReaderCount(), 0);
    EXPECT_EQ(DrainEvents(pcsc), QStringList{QStringLiteral("removed Reader A")});
}

// Each row sets the fake's event state and ATR and seeds the reader's starting State. It then
// gives the State that UpdateState should reach, whether OnStateChange should fire, and whether
// the open connection should be closed with power removed.
TEST(PCSCReader, StateFromTheReaderEventState) {
    struct Case {
        const char* name;
        DWORD event;
        zvtest::Bytes atr;
        std::uint8_t start;
        std::uint8_t expected;
        bool changeReported;
        bool unpowered;
    };
    const zvtest::Bytes atr = zvtest::SimulatedIdCard::Atr();
    const Case cases[] = {
        {"empty", SCARD_STATE_EMPTY, {}, 0, CARD_STATE_NONE, true, true},
        {"present", SCARD_STATE_PRESENT, atr, 5, CARD_STATE_AVAILABLE, true, false},
        {"exclusive", SCARD_STATE_PRESENT | SCARD_STATE_EXCLUSIVE, atr, 3, CARD_STATE_EXCLUSIVE, false,
         false},
        {"in use", SCARD_STATE_PRESENT | SCARD_STATE_INUSE, atr, 3, CARD_STATE_SHARED, false, false},
        {"mute", SCARD_STATE_PRESENT | SCARD_STATE_MUTE, atr, 3, CARD_STATE_BAD, true, true},
        {"unavailable",
         SCARD_STATE_UNAVAILABLE | SCARD_STATE_EMPTY,
         {},
         3,
         CARD_STATE_AVAILABLE,
         false,
         false},
        {"neither present nor empty, no ATR", SCARD_STATE_UNKNOWN, {}, 3, CARD_STATE_BAD, true, true},
        {"neither present nor empty, an ATR", SCARD_STATE_UNKNOWN, atr, 3, CARD_STATE_UNKNOWN, true, false},
        {"no change", SCARD_STATE_EMPTY, {}, 5, CARD_STATE_NONE, false, false},
    };
    for (const Case& c : cases) {
        FakePcsc fake;
        fake.AddReader("R");
        // The event state and ATR set here are what UpdateState gets back from the fake's status
        // call.
        fake.readers["R"].eventState = c.event;
        fake.readers["R"].atr = c.atr;
        TPCSCRaw raw;
        ASSERT_TRUE(raw.Initialize());
        // The reader is built directly on a raw function table, with no manager involved.
        TPCSCReader reader(QStringLiteral("R"), &raw);
        // A seeded State and a stale, valid-looking ATR let each row show whether UpdateState
        // replaced, cleared or kept them.
        reader.State = c.start;
        reader.Atr = QByteArray("old");
        reader.AtrValid = true;
        int reported = 0;
        reader.OnStateChange = [&](TPCSCReader* r) {
            ++reported;
            EXPECT_EQ(r, &reader);
        };
        const auto disconnects = fake.disconnects.size();
        // A connection that the bad-card and no-card states unpower (the fake ignores the card).
        reader.Connect(SCARD_SHARE_DIRECT);
        reader.UpdateState();
        EXPECT_EQ(reader.State, c.expected) << c.name;
        EXPECT_EQ(reported, c.changeReported ? 1 : 0) << c.name;
        // Rows that unpower the card expect exactly one new disconnect, made with
        // SCARD_UNPOWER_CARD, and the reader no longer connected.
        if (c.unpowered) {
            ASSERT_EQ(fake.disconnects.size(), disconnects + 1) << c.name;
            EXPECT_EQ(fake.disconnects.back(), static_cast<DWORD>(SCARD_UNPOWER_CARD)) << c.name;
            EXPECT_FALSE(reader.Connected()) << c.name;
        }
        // A reported change to available replaces the stale ATR with the card's own and marks it
        // valid. Any other reported change clears the ATR and its valid flag. Rows with no report
        // leave the ATR unchecked.
        if (c.expected == CARD_STATE_AVAILABLE && c.changeReported) {
            EXPECT_EQ(reader.AtrHex(), kAtrHex) << c.name;
            EXPECT_TRUE(reader.AtrValid) << c.name;
        } else if (c.changeReported) {
            EXPECT_TRUE(reader.Atr.isEmpty()) << c.name;
            EXPECT_FALSE(reader.AtrValid) << c.name;
        }
    }
}

// When the status call fails, UpdateState leaves the reader as it was: the seeded available state
// survives.
TEST(PCSCReader, FailedStatusCallChangesNothing) {
    FakePcsc fake;
    fake.AddReader("R");
    fake.readers["R"].statusResult = static_cast<LONG>(0x80100002);
    TPCSCRaw raw;
    ASSERT_TRUE(raw.Initialize());
    TPCSCReader reader(QStringLiteral("R"), &raw);
    reader.State = CARD_STATE_AVAILABLE;
    reader.UpdateState();
    EXPECT_EQ(reader.State, CARD_STATE_AVAILABLE);
}

// Each row gives the share mode, the protocol the fake reports as active, the Protocol value
// expected on the reader, and the preferred-protocol mask passed to connect. Non-direct modes ask
// for 3, that is T0 and T1 together. A direct connection asks for 0 and is treated as raw/direct
// even with no active protocol. A raw active protocol also maps to PROTOCOL_RAW_DIRECT, and 0 in
// shared mode maps to PROTOCOL_NONE.
TEST(PCSCReader, ConnectSetsTheProtocol) {
    struct Case {
        DWORD share;
        DWORD active;
        std::uint8_t protocol;
        DWORD preferred;
    };
    const Case cases[] = {
        {SCARD_SHARE_SHARED, SCARD_PROTOCOL_T0, PROTOCOL_T0, 3},
        {SCARD_SHARE_EXCLUSIVE, SCARD_PROTOCOL_T1, PROTOCOL_T1, 3},
        {SCARD_SHARE_SHARED, SCARD_PROTOCOL_RAW, PROTOCOL_RAW_DIRECT, 3},
        {SCARD_SHARE_SHARED, 0, PROTOCOL_NONE, 3},
        {SCARD_SHARE_DIRECT, 0, PROTOCOL_RAW_DIRECT, 0},
    };
    for (const Case& c : cases) {
        FakePcsc fake;
        fake.AddReader("R", zvtest::CardImage(zvtest::BangkokIdentity()));
        fake.activeProtocol = c.active;
        TPCSCRaw raw;
        ASSERT_TRUE(raw.Initialize());
        TPCSCReader reader(QStringLiteral("R"), &raw);
        EXPECT_EQ(reader.Connect(c.share), 0);
        EXPECT_TRUE(reader.Connected());
        EXPECT_EQ(reader.Protocol, c.protocol) << c.share << " " << c.active;
        EXPECT_EQ(reader.DirectConnection, c.share == SCARD_SHARE_DIRECT);
        EXPECT_EQ(fake.connects.back().preferred, c.preferred);
        // Already connected: no second call.
        EXPECT_EQ(reader.Connect(c.share), 0);
        // A single recorded connect shows that the second Connect returned 0 without calling the
        // library.
        EXPECT_EQ(fake.connects.size(), 1u);
        EXPECT_EQ(reader.Disconnect(SCARD_UNPOWER_CARD), 0);
        EXPECT_FALSE(reader.Connected());
        // Disconnecting resets Protocol as well as the connected flag.
        EXPECT_EQ(reader.Protocol, PROTOCOL_NONE);
        EXPECT_EQ(reader.Disconnect(SCARD_UNPOWER_CARD), 0); // not connected: no call
        EXPECT_EQ(fake.disconnects.size(), 1u);
    }
}

TEST(PCSCReader, FailedConnectLeavesTheReaderDisconnected) {
    FakePcsc fake;
    fake.AddReader("R"); // no card
    TPCSCRaw raw;
    ASSERT_TRUE(raw.Initialize());
    TPCSCReader reader(QStringLiteral("R"), &raw);
    // With no card in the reader, a shared connect fails with the fake's code and leaves nothing
    // half-open.
    EXPECT_EQ(reader.Connect(SCARD_SHARE_SHARED), static_cast<LONG>(0x8010000C));
    EXPECT_FALSE(reader.Connected());
    EXPECT_EQ(reader.Protocol, PROTOCOL_NONE);
    QString text;
    std::uint32_t value = 7;
    EXPECT_FALSE(reader.GetAttribStr(SCARD_ATTR_VENDOR_NAME, text));
    EXPECT_FALSE(reader.GetAttribInt(SCARD_ATTR_VENDOR_IFD_VERSION, value));
    // GetAttribInt zeroes its output on failure: the 7 placed in it beforehand is gone.
    EXPECT_EQ(value, 0u);
}

TEST(PCSCReader, TransmitExchangesApdusAndSplitsTheStatusWord) {
    FakePcsc fake;
    fake.AddReader("R", zvtest::CardImage(zvtest::BangkokIdentity()));
    TPCSCRaw raw;
    ASSERT_TRUE(raw.Initialize());
    TPCSCReader reader(QStringLiteral("R"), &raw);
    // The response and status word are seeded with stale values to show that Transmit resets both,
    // even when it sends nothing.
    QByteArray response = "stale";
    std::uint16_t sw = 0x1234;
    // Not connected: nothing sent.
    EXPECT_EQ(reader.Transmit(QByteArray::fromHex("00a4040008a000000054480001"), response, sw),
              static_cast<LONG>(0x80100004));
    EXPECT_TRUE(response.isEmpty());
    EXPECT_EQ(sw, 0);
    EXPECT_TRUE(fake.apdus.empty());

    ASSERT_EQ(reader.Connect(SCARD_SHARE_SHARED), 0);
    // The select answers 9000 with no data. The next command answers 610D, meaning 13 bytes are
    // waiting. The get-response command with length 0x0D then returns those 13 bytes and 9000. In
    // each case the last two bytes become the status word, high byte first, and the bytes before
    // them become the response.
    EXPECT_EQ(reader.Transmit(QByteArray::fromHex("00a4040008a000000054480001"), response, sw), 0);
    EXPECT_EQ(sw, 0x9000);
    EXPECT_TRUE(response.isEmpty());
    EXPECT_EQ(reader.Transmit(QByteArray::fromHex("80b0000402000d"), response, sw), 0);
    EXPECT_EQ(sw, 0x610D);
    EXPECT_EQ(reader.Transmit(QByteArray::fromHex("00c000000d"), response, sw), 0);
    EXPECT_EQ(sw, 0x9000);
    EXPECT_EQ(response, QByteArray("3100912345679"));

    // One byte back: no status word, no data.
    fake.readers["R"].respond = [](const zvtest::Bytes&) {
        return zvtest::Bytes{0x90};
    };
    EXPECT_EQ(reader.Transmit(QByteArray::fromHex("00c000000d"), response, sw), 0);
    EXPECT_EQ(sw, 0);
    EXPECT_TRUE(response.isEmpty());
    // A failed exchange: the code, no data.
    fake.readers["R"].transmitsLeft = 0;
    EXPECT_EQ(reader.Transmit(QByteArray::fromHex("00c000000d"), response, sw),
              static_cast<LONG>(0x80100069));
    EXPECT_TRUE(response.isEmpty());
    EXPECT_EQ(sw, 0);
}

// Control fails while the reader is not connected and empties its output. Once connected, the
// output is capped at 264 bytes even though the fake offers 300, and the code sent is 0x42000000
// plus 3500.
TEST(PCSCReader, ControlUsesTheLibraryCodeAndBoundsTheOutput) {
    FakePcsc fake;
    fake.AddReader("R");
    fake.controlOutput = QByteArray(300, 'x');
    TPCSCRaw raw;
    ASSERT_TRUE(raw.Initialize());
    TPCSCReader reader(QStringLiteral("R"), &raw);
    QByteArray out = "stale";
    EXPECT_NE(reader.Control(3500, QByteArray::fromHex("FFCA000000"), out), 0); // not connected
    EXPECT_TRUE(out.isEmpty());
    ASSERT_EQ(reader.Connect(SCARD_SHARE_DIRECT), 0);
    EXPECT_EQ(reader.Control(3500, QByteArray::fromHex("FFCA000000"), out), 0);
    EXPECT_EQ(out.size(), 264);
    EXPECT_EQ(fake.controlCodes.back(), static_cast<DWORD>(0x42000000 + 3500));
}

TEST(PCSCWatcher, FindsTheReaderAndTheCardAndStopsCleanly) {
    FakePcsc fake;
    fake.pnpResult = 0; // the pseudo-reader reports a change
    fake.AddReader("Reader A", zvtest::CardImage(zvtest::BangkokIdentity()));
    {
        TPCSC pcsc;
        int listChanges = 0;
        pcsc.OnReaderListChange = [&](TPCSC*) {
            ++listChanges;
        };
        QStringList states;
        pcsc.OnCardStateChanged = [&](TPCSC* sender, const QString& name) {
            states << name + u" " + QString::number(sender->FindReader(name)->State);
        };
        pcsc.Start();
        EXPECT_TRUE(pcsc.Started());
        // Two queued events, the reader found and the card inserted, show that the watcher thread
        // has done one full pass. The wait polls instead of sleeping for a fixed time.
        ASSERT_TRUE(WaitUntil([&] { return pcsc.Events().Count() >= 2; }));
        EXPECT_GE(listChanges, 1);
        EXPECT_EQ(states, QStringList{QStringLiteral("Reader A 3")});
        EXPECT_EQ(DrainEvents(pcsc), (QStringList{QStringLiteral("found Reader A"),
                                                  QStringLiteral("inserted Reader A ") + kAtrHex}));

        // Removing the card in the fake is enough: the watcher notices it without any call from
        // the test and queues the removal.
        fake.RemoveCard("Reader A");
        ASSERT_TRUE(WaitUntil([&] { return pcsc.Events().Count() >= 1; }));
        EXPECT_EQ(DrainEvents(pcsc), QStringList{QStringLiteral("card removed Reader A")});
    }
    // The watcher's, the manager's and the reader's contexts are all released.
    auto lock = fake.Lock();
    EXPECT_EQ(fake.contextsOpen, 0);
    EXPECT_GE(fake.cancelCalls, 1);
}

// Five rounds of start and immediate destroy. Each round waits until the fake has seen one more
// plug-and-play call than it had before the round (pnpCalls keeps counting across rounds because
// the fake is shared). The manager is then freed before the main loop runs the call the watcher
// posted.
TEST(PCSCWatcher, DestroyedWhileCallsAreQueuedNothingReachesTheFreedManager) {
    FakePcsc fake;
    fake.pnpResult = 0;
    fake.AddReader("Reader A");
    for (int round = 0; round < 5; ++round) {
        auto pcsc = std::make_unique<TPCSC>();
        int polls = 0;
        pcsc->OnReaderListChange = [&](TPCSC*) {
            ++polls;
        };
        pcsc->Start();
        // The watcher has posted its first call; the manager goes before the main thread runs it.
        WaitUntil([&] {
            auto lock = fake.Lock();
            return fake.pnpCalls > round;
        });
        pcsc.reset();
        // The stale queued call is run here, twice over, after the manager is gone. The test
        // passes only if it neither reaches the freed object nor leaves a context open.
        QCoreApplication::processEvents(); // a stale queued call must do nothing
        QCoreApplication::processEvents();
    }
    auto lock = fake.Lock();
    EXPECT_EQ(fake.contextsOpen, 0);
}

TEST(PCSCWatcher, WithoutStatusChangeTheCardStateNeverChanges) {
    FakePcsc fake;
    // With SCardGetStatusChange missing from the fake, the manager is still valid and still lists
    // readers, but it never learns a card state.
    fake.missingEntryPoints = {"SCardGetStatusChange"};
    fake.AddReader("Reader A", zvtest::CardImage(zvtest::BangkokIdentity()));
    TPCSC pcsc;
    ASSERT_TRUE(pcsc.Valid());
    pcsc.Start();
    ASSERT_TRUE(WaitUntil([&] { return pcsc.ReaderCount() == 1; }));
    // A quarter of a second gives the watcher time to have reported a state if it were going to.
    // The processEvents call then delivers anything it queued, so the checks see only the found
    // event and a State still at CARD_STATE_UNKNOWN.
    QThread::msleep(250);
    QCoreApplication::processEvents();
    EXPECT_EQ(pcsc.FindReader(QStringLiteral("Reader A"))->State, CARD_STATE_UNKNOWN);
    EXPECT_EQ(DrainEvents(pcsc), QStringList{QStringLiteral("found Reader A")});
}

} // namespace

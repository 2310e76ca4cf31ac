/*
 * These tests check how TPCSCRaw binds PC/SC entry points and guards its wrappers: Initialize
 * binds them, Loaded and Bound report the result, and every wrapper whose slot is unbound returns
 * kUnsupported. Most tests create a FakePcsc, set libraryMissing or missingEntryPoints, and
 * afterwards read its call records. TheSystemLibraryBinds uses no FakePcsc and binds the installed
 * library. Finalize unbinds everything and returns false when nothing is loaded. The last test
 * checks MultiStrToList on double-NUL-terminated name buffers.
 */
#include "FakePcsc.h"
#include "QtPrint.h"
#include "platform/pcsc/YK_PCSCRaw.h"

#include <gtest/gtest.h>

using namespace zv::pcsc;
using zvtest::FakePcsc;

namespace {

// This is the code that SCardErrorText maps to "This smart card does not support the requested
// feature."
constexpr LONG kUnsupported = static_cast<LONG>(0x80100022);

// Calls the wrapper for one slot with minimal arguments: context and handle 1, the reader name
// "r", and an 8-byte zeroed buffer. It returns that wrapper's result, and 0 for any slot it does
// not cover.
LONG CallEvery(const TPCSCRaw& raw, int slot) {
    SCARDCONTEXT context = 0;
    SCARDHANDLE card = 0;
    DWORD length = 0;
    DWORD protocol = 0;
    SCARD_READERSTATE state{};
    state.szReader = "r";
    BYTE buffer[8] = {};
    switch (slot) {
    case TPCSCRaw::slEstablishContext:
        return raw.SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context);
    case TPCSCRaw::slReleaseContext:
        return raw.SCardReleaseContext(1);
    case TPCSCRaw::slCancel:
        return raw.SCardCancel(1);
    case TPCSCRaw::slListReaders:
        return raw.SCardListReaders(1, nullptr, nullptr, &length);
    case TPCSCRaw::slGetStatusChange:
        return raw.SCardGetStatusChange(1, 0, &state, 1);
    case TPCSCRaw::slConnect:
        return raw.SCardConnect(1, "r", SCARD_SHARE_SHARED, 3, &card, &protocol);
    case TPCSCRaw::slDisconnect:
        return raw.SCardDisconnect(1, 0);
    case TPCSCRaw::slTransmit:
        // For Transmit and GetAttrib, length is in/out: on input it gives the buffer's capacity.
        length = sizeof buffer;
        return raw.SCardTransmit(1, &T0_PCI, buffer, 4, nullptr, buffer, &length);
    case TPCSCRaw::slControl:
        return raw.SCardControl(1, 0, nullptr, 0, buffer, sizeof buffer, &length);
    case TPCSCRaw::slGetAttrib:
        length = sizeof buffer;
        return raw.SCardGetAttrib(1, SCARD_ATTR_VENDOR_NAME, buffer, &length);
    default:
        return 0;
    }
}

// These are the ten slots that CallEvery exercises. slUnused is not among them.
const int kWrapped[] = {TPCSCRaw::slEstablishContext, TPCSCRaw::slReleaseContext,  TPCSCRaw::slCancel,
                        TPCSCRaw::slListReaders,      TPCSCRaw::slGetStatusChange, TPCSCRaw::slConnect,
                        TPCSCRaw::slDisconnect,       TPCSCRaw::slTransmit,        TPCSCRaw::slControl,
                        TPCSCRaw::slGetAttrib};

// Every wrapper answers kUnsupported, and the empty establish and list records show that no call
// got through. Finalize with nothing loaded returns false.
TEST(PCSCRaw, BeforeInitializeEveryWrapperAnswersUnsupportedWithoutACall) {
    FakePcsc fake;
    TPCSCRaw raw;
    for (int slot : kWrapped)
        EXPECT_EQ(CallEvery(raw, slot), kUnsupported) << TPCSCRaw::SlotName(slot);
    EXPECT_TRUE(fake.establishScopes.empty());
    EXPECT_EQ(fake.listCalls, 0);
    EXPECT_FALSE(raw.Finalize());
}

TEST(PCSCRaw, MissingLibraryLeavesTheBindingUnloaded) {
    FakePcsc fake;
    fake.libraryMissing = true;
    TPCSCRaw raw;
    EXPECT_FALSE(raw.Initialize());
    EXPECT_FALSE(raw.Loaded());
    EXPECT_EQ(CallEvery(raw, TPCSCRaw::slEstablishContext), kUnsupported);
}

// Each of these ten entry points is required. Losing any one of them makes Initialize fail and
// leaves even SCardEstablishContext unbound. A fresh FakePcsc per name keeps the missing sets from
// adding up.
TEST(PCSCRaw, EachRequiredEntryPointMissingFailsTheBinding) {
    for (const char* name :
         {"SCardConnect", "SCardControl", "SCardDisconnect", "SCardEstablishContext", "SCardGetAttrib",
          "SCardListReaders", "SCardReconnect", "SCardReleaseContext", "SCardTransmit", "SCardStatus"}) {
        FakePcsc fake;
        fake.missingEntryPoints = {name};
        TPCSCRaw raw;
        EXPECT_FALSE(raw.Initialize()) << name;
        EXPECT_FALSE(raw.Loaded()) << name;
        EXPECT_EQ(CallEvery(raw, TPCSCRaw::slEstablishContext), kUnsupported) << name;
    }
}

// Missing SCardGetStatusChange, SCardCancel or SCardBeginTransaction does not stop Initialize;
// only their wrappers answer kUnsupported.
TEST(PCSCRaw, OptionalEntryPointsMayBeMissing) {
    FakePcsc fake;
    fake.missingEntryPoints = {"SCardGetStatusChange", "SCardCancel", "SCardBeginTransaction"};
    TPCSCRaw raw;
    ASSERT_TRUE(raw.Initialize());
    EXPECT_EQ(CallEvery(raw, TPCSCRaw::slGetStatusChange), kUnsupported);
    EXPECT_EQ(CallEvery(raw, TPCSCRaw::slCancel), kUnsupported);
    EXPECT_EQ(fake.pnpCalls, 0);
    // The bound ones reach the library.
    EXPECT_EQ(CallEvery(raw, TPCSCRaw::slEstablishContext), 0);
    EXPECT_EQ(fake.establishScopes.size(), 1u);
    // After Finalize the wrappers answer kUnsupported again, and a second Finalize returns false.
    EXPECT_TRUE(raw.Finalize());
    EXPECT_FALSE(raw.Loaded());
    EXPECT_EQ(CallEvery(raw, TPCSCRaw::slEstablishContext), kUnsupported);
    EXPECT_FALSE(raw.Finalize());
}

TEST(PCSCRaw, TheUnusedSlotIsNeverBound) {
    FakePcsc fake;
    TPCSCRaw raw;
    ASSERT_TRUE(raw.Initialize());
    EXPECT_FALSE(raw.Bound(TPCSCRaw::slUnused));
    EXPECT_EQ(TPCSCRaw::SlotName(TPCSCRaw::slUnused), nullptr);
    EXPECT_STREQ(TPCSCRaw::SlotName(TPCSCRaw::slConnect), "SCardConnect");
}

TEST(PCSCRaw, TheSystemLibraryBinds) {
    // libpcsclite.so.1 is installed with the test dependencies; binding needs no daemon.
    TPCSCRaw raw;
    ASSERT_TRUE(raw.Initialize());
    EXPECT_TRUE(raw.Bound(TPCSCRaw::slGetStatusChange));
    EXPECT_TRUE(raw.Finalize());
}

// SCardCtlCode(n) is (0x31 << 16) | (n << 2): 3500 * 4 = 14000 = 0x36B0 gives 0x3136B0. CtlCode
// places its arguments as device << 16, the fourth << 14, the second << 2 and the third in the low
// bits. LibraryCtlCode adds n to 0x42000000.
TEST(PCSCRaw, ControlCodes) {
    EXPECT_EQ(TPCSCRaw::SCardCtlCode(3500), 0x003136B0u);
    EXPECT_EQ(TPCSCRaw::SCardCtlCode(2049), 0x00312004u);
    EXPECT_EQ(TPCSCRaw::CtlCode(0x31, 1, 2, 3), (0x31u << 16) | (3u << 14) | (1u << 2) | 2u);
    EXPECT_EQ(TPCSCRaw::LibraryCtlCode(3500), 0x42000000u + 3500u);
}

// A valid buffer ends in two NULs or is a single NUL. Empty names between the NULs are skipped. On
// failure the list comes back empty. The "stale" entry shows that the list is always cleared
// first.
TEST(MultiStrToList, Buffers) {
    struct Case {
        const char* name;
        std::string buffer;
        bool ok;
        QStringList names;
    };
    using std::string_literals::operator""s;
    // The s literals keep their embedded NULs, so "R\0\0"s has size 3.
    const Case cases[] = {
        {"two names", "Reader A\0Reader B\0\0"s, true, {"Reader A", "Reader B"}},
        {"one name", "R\0\0"s, true, {"R"}},
        {"empty list", "\0\0"s, true, {}},
        {"a single NUL", "\0"s, true, {}},
        {"a single character", "R"s, false, {}},
        {"one NUL at the end only", "Reader A\0"s, false, {}},
        {"no NUL at all", "Reader"s, false, {}},
        {"empty names are skipped", "A\0\0B\0\0"s, true, {"A", "B"}},
    };
    for (const Case& c : cases) {
        QStringList list{"stale"};
        EXPECT_EQ(MultiStrToList(c.buffer.data(), static_cast<qsizetype>(c.buffer.size()), &list), c.ok)
            << c.name;
        EXPECT_EQ(list, c.names) << c.name;
    }
    QStringList list{"stale"};
    // A null buffer or a zero length gives true and an empty list. A null list pointer gives
    // false.
    EXPECT_TRUE(MultiStrToList(nullptr, 10, &list));
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(MultiStrToList("x", 0, &list));
    EXPECT_FALSE(MultiStrToList("\0\0", 2, nullptr));
}

} // namespace

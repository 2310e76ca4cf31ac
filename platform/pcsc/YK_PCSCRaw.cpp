/*
 * Binds the PC/SC entry points by name from a library obtained through a replaceable opener (by
 * default dlopen of the system library) and calls them through typed wrappers. Initialize resolves
 * every named slot, then keeps the library only when all slots in kRequired resolved. Finalize
 * clears the slots before releasing the library, whose destructor unloads it. Each wrapper goes
 * through call, which casts the slot pointer to its function type, so the type aliases below must
 * match the library's prototypes.
 */
#include "platform/pcsc/YK_PCSCRaw.h"

#include <dlfcn.h>

namespace zv::pcsc {

namespace {

class TDlLibrary : public TPCSCLibrary {
public:
    explicit TDlLibrary(void* handle) : m_handle(handle) {}
    // Owns the handle: pointers from Resolve stay valid only while this object lives, which is why
    // TPCSCRaw keeps it in m_library.
    ~TDlLibrary() override { dlclose(m_handle); }
    void* Resolve(const char* name) override { return dlsym(m_handle, name); }

private:
    void* m_handle;
};

std::unique_ptr<TPCSCLibrary> OpenSystemLibrary() {
    // RTLD_NOW resolves the library's symbols at load, so a library that cannot be fully linked
    // fails here rather than at a later call. RTLD_LOCAL keeps its symbols from serving other
    // libraries.
    void* handle = dlopen("libpcsclite.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return nullptr;
    return std::make_unique<TDlLibrary>(handle);
}

TPCSCLibraryOpener& Opener() {
    // A function-local static is built on first use, so it exists before any call that sets or
    // reads it.
    static TPCSCLibraryOpener opener;
    return opener;
}

// Indexed by the Slot enum, so the entries must stay in its order; the final nullptr belongs to
// slUnused, which stays unbound.
constexpr const char* kSlotNames[TPCSCRaw::SlotCount] = {
    "SCardBeginTransaction", "SCardCancel",
    "SCardConnect",          "SCardControl",
    "SCardDisconnect",       "SCardEndTransaction",
    "SCardEstablishContext", "SCardFreeMemory",
    "SCardGetAttrib",        "SCardGetProviderId",
    "SCardGetStatusChange",  "SCardListReaders",
    "SCardListCards",        "SCardListInterfaces",
    "SCardListReaderGroups", "SCardLocateCards",
    "SCardReconnect",        "SCardReleaseContext",
    "SCardTransmit",         "SCardSetAttrib",
    "SCardStatus",           nullptr,
};

// Slots outside this list, such as slCancel and slGetStatusChange, may be absent; their wrappers
// then return SCARD_ERR_UNSUPPORTED_FEATURE.
constexpr int kRequired[] = {
    TPCSCRaw::slConnect,   TPCSCRaw::slControl,     TPCSCRaw::slDisconnect, TPCSCRaw::slEstablishContext,
    TPCSCRaw::slGetAttrib, TPCSCRaw::slListReaders, TPCSCRaw::slReconnect,  TPCSCRaw::slReleaseContext,
    TPCSCRaw::slTransmit,  TPCSCRaw::slStatus,
};

using FnEstablish = LONG (*)(DWORD, LPCVOID, LPCVOID, LPSCARDCONTEXT);
using FnContext = LONG (*)(SCARDCONTEXT);
using FnListReaders = LONG (*)(SCARDCONTEXT, LPCSTR, LPSTR, LPDWORD);
using FnStatusChange = LONG (*)(SCARDCONTEXT, DWORD, SCARD_READERSTATE*, DWORD);
using FnConnect = LONG (*)(SCARDCONTEXT, LPCSTR, DWORD, DWORD, LPSCARDHANDLE, LPDWORD);
using FnDisconnect = LONG (*)(SCARDHANDLE, DWORD);
using FnTransmit = LONG (*)(SCARDHANDLE, const SCARD_IO_REQUEST*, LPCBYTE, DWORD, SCARD_IO_REQUEST*, LPBYTE,
                            LPDWORD);
using FnControl = LONG (*)(SCARDHANDLE, DWORD, LPCVOID, DWORD, LPVOID, DWORD, LPDWORD);
using FnGetAttrib = LONG (*)(SCARDHANDLE, DWORD, LPBYTE, LPDWORD);

} // namespace

TPCSCLibraryOpener SetPCSCLibraryOpener(TPCSCLibraryOpener opener) {
    // Affects only later Initialize calls; objects already loaded keep the library they opened.
    TPCSCLibraryOpener previous = std::move(Opener());
    Opener() = std::move(opener);
    return previous;
}

const char* TPCSCRaw::SlotName(int s) {
    return s >= 0 && s < SlotCount ? kSlotNames[s] : nullptr;
}

TPCSCRaw::TPCSCRaw() = default;
TPCSCRaw::~TPCSCRaw() {
    Finalize();
}

bool TPCSCRaw::Initialize() {
    // Releases any earlier library first, so a second Initialize reloads through the current
    // opener.
    Finalize();
    std::unique_ptr<TPCSCLibrary> library = Opener() ? Opener()() : OpenSystemLibrary();
    if (!library)
        return false;
    for (int s = 0; s < SlotCount; ++s)
        m_slots[s] = kSlotNames[s] ? library->Resolve(kSlotNames[s]) : nullptr;
    // When a required slot is missing, the slots are cleared and the local library is destroyed on
    // return, unloading it; m_loaded stays false, so Bound reports every slot unbound.
    for (int s : kRequired) {
        if (!m_slots[s]) {
            m_slots.fill(nullptr);
            return false;
        }
    }
    m_library = std::move(library);
    m_loaded = true;
    return true;
}

bool TPCSCRaw::Finalize() {
    if (!m_loaded)
        return false;
    m_loaded = false;
    // Slots are cleared before the library goes, so no bound pointer outlives the unloaded code.
    m_slots.fill(nullptr);
    m_library.reset();
    return true;
}

LONG TPCSCRaw::SCardEstablishContext(DWORD scope, const void* reserved1, const void* reserved2,
                                     SCARDCONTEXT* context) const {
    return call<FnEstablish>(slEstablishContext, scope, reserved1, reserved2, context);
}

LONG TPCSCRaw::SCardReleaseContext(SCARDCONTEXT context) const {
    return call<FnContext>(slReleaseContext, context);
}

LONG TPCSCRaw::SCardCancel(SCARDCONTEXT context) const {
    return call<FnContext>(slCancel, context);
}

LONG TPCSCRaw::SCardListReaders(SCARDCONTEXT context, const char* groups, char* readers,
                                DWORD* length) const {
    return call<FnListReaders>(slListReaders, context, groups, readers, length);
}

LONG TPCSCRaw::SCardGetStatusChange(SCARDCONTEXT context, DWORD timeout, SCARD_READERSTATE* states,
                                    DWORD count) const {
    return call<FnStatusChange>(slGetStatusChange, context, timeout, states, count);
}

LONG TPCSCRaw::SCardConnect(SCARDCONTEXT context, const char* reader, DWORD shareMode,
                            DWORD preferredProtocols, SCARDHANDLE* card, DWORD* activeProtocol) const {
    return call<FnConnect>(slConnect, context, reader, shareMode, preferredProtocols, card, activeProtocol);
}

LONG TPCSCRaw::SCardDisconnect(SCARDHANDLE card, DWORD disposition) const {
    return call<FnDisconnect>(slDisconnect, card, disposition);
}

LONG TPCSCRaw::SCardTransmit(SCARDHANDLE card, const SCARD_IO_REQUEST* sendPci, const BYTE* send,
                             DWORD sendLength, SCARD_IO_REQUEST* recvPci, BYTE* recv,
                             DWORD* recvLength) const {
    return call<FnTransmit>(slTransmit, card, sendPci, send, sendLength, recvPci, recv, recvLength);
}

LONG TPCSCRaw::SCardControl(SCARDHANDLE card, DWORD controlCode, const void* in, DWORD inLength, void* out,
                            DWORD outSize, DWORD* returned) const {
    return call<FnControl>(slControl, card, controlCode, in, inLength, out, outSize, returned);
}

LONG TPCSCRaw::SCardGetAttrib(SCARDHANDLE card, DWORD attrId, BYTE* attr, DWORD* length) const {
    return call<FnGetAttrib>(slGetAttrib, card, attrId, attr, length);
}

std::uint32_t TPCSCRaw::CtlCode(std::uint32_t deviceType, std::uint32_t function, std::uint32_t method,
                                std::uint32_t access) {
    // Places the device type from bit 16, access at bit 14, function at bit 2 and method in the
    // low bits: SCardCtlCode(1) gives (0x31 << 16) | (1 << 2) = 0x310004.
    return (deviceType << 16) | (access << 14) | (function << 2) | method;
}

std::uint32_t TPCSCRaw::SCardCtlCode(std::uint32_t function) {
    return CtlCode(0x31, function, 0, 0);
}

bool MultiStrToList(const char* buffer, qsizetype length, QStringList* list) {
    if (!list)
        return false;
    list->clear();
    // No buffer or a zero length gives an empty list; a length of one is well formed only as a
    // single NUL.
    if (!buffer || length == 0)
        return true;
    if (length < 0)
        return false;
    if (length == 1)
        return buffer[0] == '\0';
    // The last two bytes must both be NUL. Each NUL ends a name and empty names are skipped, so
    // "a", NUL, "bc", NUL, NUL (length 6) gives a and bc.
    if (buffer[length - 1] != '\0' || buffer[length - 2] != '\0')
        return false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < length; ++i) {
        if (buffer[i] != '\0')
            continue;
        if (i > start)
            list->append(QString::fromUtf8(buffer + start, i - start));
        start = i + 1;
    }
    return true;
}

} // namespace zv::pcsc

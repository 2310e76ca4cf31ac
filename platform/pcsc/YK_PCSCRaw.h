#pragma once
// The PC/SC library bound at run time (libpcsclite.so.1), so that the programs start without it.
// Every call goes through a guarded wrapper that answers 0x80100022 when the library or the
// entry point is missing.

#include "platform/pcsc/YK_PCSCDef.h"

#include <QStringList>
#include <array>
#include <functional>
#include <memory>

namespace zv::pcsc {

// A loaded PC/SC library: entry points by name (nullptr when absent).
class TPCSCLibrary {
public:
    virtual ~TPCSCLibrary() = default;
    virtual void* Resolve(const char* name) = 0;
};

// Opens the library; nullptr when it cannot be loaded.
using TPCSCLibraryOpener = std::function<std::unique_ptr<TPCSCLibrary>()>;
// Replaces the opener (an empty one: dlopen of libpcsclite.so.1) and returns the one it replaces.
TPCSCLibraryOpener SetPCSCLibraryOpener(TPCSCLibraryOpener opener);

class TPCSCRaw {
public:
    // Slots in the order of the binding; the last one is never bound.
    enum Slot {
        slBeginTransaction,
        slCancel,
        slConnect,
        slControl,
        slDisconnect,
        slEndTransaction,
        slEstablishContext,
        slFreeMemory,
        slGetAttrib,
        slGetProviderId,
        slGetStatusChange,
        slListReaders,
        slListCards,
        slListInterfaces,
        slListReaderGroups,
        slLocateCards,
        slReconnect,
        slReleaseContext,
        slTransmit,
        slSetAttrib,
        slStatus,
        slUnused,
        SlotCount
    };
    // The library's name for each slot (nullptr for the unused one).
    static const char* SlotName(int slot);

    TPCSCRaw();
    ~TPCSCRaw();
    TPCSCRaw(const TPCSCRaw&) = delete;
    TPCSCRaw& operator=(const TPCSCRaw&) = delete;

    // Loads the library and binds the entry points; true only when the ten the layer needs
    // (connect, control, disconnect, establish and release context, get attribute, list
    // readers, reconnect, transmit, status) are all there.
    bool Initialize();
    // False when nothing is loaded; else unloads the library.
    bool Finalize();
    bool Loaded() const { return m_loaded; }
    bool Bound(int slot) const { return m_loaded && m_slots[slot] != nullptr; }

    LONG SCardEstablishContext(DWORD scope, const void* reserved1, const void* reserved2,
                               SCARDCONTEXT* context) const;
    LONG SCardReleaseContext(SCARDCONTEXT context) const;
    LONG SCardCancel(SCARDCONTEXT context) const;
    LONG SCardListReaders(SCARDCONTEXT context, const char* groups, char* readers, DWORD* length) const;
    LONG SCardGetStatusChange(SCARDCONTEXT context, DWORD timeout, SCARD_READERSTATE* states,
                              DWORD count) const;
    LONG SCardConnect(SCARDCONTEXT context, const char* reader, DWORD shareMode, DWORD preferredProtocols,
                      SCARDHANDLE* card, DWORD* activeProtocol) const;
    LONG SCardDisconnect(SCARDHANDLE card, DWORD disposition) const;
    LONG SCardTransmit(SCARDHANDLE card, const SCARD_IO_REQUEST* sendPci, const BYTE* send, DWORD sendLength,
                       SCARD_IO_REQUEST* recvPci, BYTE* recv, DWORD* recvLength) const;
    LONG SCardControl(SCARDHANDLE card, DWORD controlCode, const void* in, DWORD inLength, void* out,
                      DWORD outSize, DWORD* returned) const;
    LONG SCardGetAttrib(SCARDHANDLE card, DWORD attrId, BYTE* attr, DWORD* length) const;

    // The control-code formula of the original platform (kept for display).
    static std::uint32_t CtlCode(std::uint32_t deviceType, std::uint32_t function, std::uint32_t method,
                                 std::uint32_t access);
    static std::uint32_t SCardCtlCode(std::uint32_t function);
    // The code pcsc-lite expects for the same function.
    static DWORD LibraryCtlCode(std::uint32_t function) { return SCARD_CTL_CODE(function); }

private:
    // The bound function of the slot called with the arguments; unsupported when it is not bound.
    template <typename Fn, typename... Args> LONG call(int s, Args... args) const {
        return Bound(s) ? reinterpret_cast<Fn>(m_slots[s])(args...) : SCARD_ERR_UNSUPPORTED_FEATURE;
    }

    bool m_loaded = false;
    std::unique_ptr<TPCSCLibrary> m_library;
    std::array<void*, SlotCount> m_slots{};
};

// Splits a list of NUL-ended names ended by a second NUL. False (and an empty list) for a
// malformed buffer; true and no names for no buffer or a zero length.
bool MultiStrToList(const char* buffer, qsizetype length, QStringList* list);

} // namespace zv::pcsc

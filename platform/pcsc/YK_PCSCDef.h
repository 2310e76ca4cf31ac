#pragma once
// PC/SC types and constants of the smart-card layer, with pcsc-lite's values and sizes.

#include <PCSC/reader.h>
#include <PCSC/winscard.h>

#include <cstdint>

namespace zv::pcsc {

// The smart-card result codes the layer itself produces or reacts to.
inline constexpr LONG SCARD_S_OK = 0;
inline constexpr LONG SCARD_ERR_INTERNAL = static_cast<LONG>(0x80100001u);
inline constexpr LONG SCARD_ERR_CANCELLED = static_cast<LONG>(0x80100002u);
inline constexpr LONG SCARD_ERR_INVALID_HANDLE = static_cast<LONG>(0x80100003u);
inline constexpr LONG SCARD_ERR_INVALID_PARAMETER = static_cast<LONG>(0x80100004u);
inline constexpr LONG SCARD_ERR_NO_SERVICE = static_cast<LONG>(0x8010001Du);
inline constexpr LONG SCARD_ERR_SERVICE_STOPPED = static_cast<LONG>(0x8010001Eu);
inline constexpr LONG SCARD_ERR_UNSUPPORTED_FEATURE = static_cast<LONG>(0x80100022u);

// Card states of a reader object: unknown, exclusive, shared, available, bad card, no card.
enum : std::uint8_t {
    CARD_STATE_UNKNOWN = 0,
    CARD_STATE_EXCLUSIVE = 1,
    CARD_STATE_SHARED = 2,
    CARD_STATE_AVAILABLE = 3,
    CARD_STATE_BAD = 4,
    CARD_STATE_NONE = 5,
};

// Protocols of a reader object: none, T=0, T=1, raw or direct connection.
enum : std::uint8_t { PROTOCOL_NONE = 0, PROTOCOL_T0 = 1, PROTOCOL_T1 = 2, PROTOCOL_RAW_DIRECT = 3 };

// The plug-and-play pseudo-reader.
inline constexpr const char* PNP_NOTIFICATION = "\\\\?PNP?\\Notification";

// Send protocol control blocks (the library's own are not reachable without linking it).
inline constexpr SCARD_IO_REQUEST T0_PCI{SCARD_PROTOCOL_T0, sizeof(SCARD_IO_REQUEST)};
inline constexpr SCARD_IO_REQUEST T1_PCI{SCARD_PROTOCOL_T1, sizeof(SCARD_IO_REQUEST)};

} // namespace zv::pcsc

#pragma once
// TZuvelGenKeyIntf: the key-generator client with the built-in table registry, the process-wide
// instance ZuvelGenKeyIntf, and the key functions both programs export with C linkage.

#include "framework/keys/Genkintf.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <span>

class TZuvelGenKeyIntf : public TTcpGenKeyIntf {
public:
    // Logs in when asked (in the base), installs the registry, then seeds the server with
    // every table's largest key (nothing without the server).
    TZuvelGenKeyIntf(bool useServer, const QString& appKey, const QString& section,
                     zv::TSQLConnection* connection);

    // The registry rows in seeding order.
    static std::span<const TKeyTableRow> Registry();
};

// The process-wide key generator; empty until CreateGenKey.
extern std::unique_ptr<TZuvelGenKeyIntf> ZuvelGenKeyIntf;

// The exported key functions. Strings are NUL-terminated UTF-16; the connection is the program's
// TSQLConnection. Without an instance the functions return 0 / false. Errors never leave them:
// a failure is shown as an error box and gives 0 / false.
extern "C" {
// Frees (and logs out) an existing instance first.
void CreateGenKey(bool useServer, const char16_t* appKey, const char16_t* section,
                  zv::TSQLConnection* connection);
void FreeGenKey();
std::int32_t Lastkey(const char16_t* table);
std::int32_t NextKey(const char16_t* table, std::int32_t count);
std::int32_t SetKey(const char16_t* table, std::int32_t key);
std::int32_t RefreshKey(const char16_t* table);
bool UseGenKeyServer();
bool LockRec(const char16_t* table, const char16_t* recId);
bool UnLockRec(const char16_t* table, const char16_t* recId);
bool UnLockTable(const char16_t* table);
bool UnLockDataBase();
}

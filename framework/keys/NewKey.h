#pragma once
// TZuvelNewKey: document references from a kind's prefix, the document date and a running
// sequence kept in DOCRUN per kind and period, skipping references already used in DOCINFO.

#include "platform/core/DateTime.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace zv {
class TSQLConnection;
class TSQLQuery;
} // namespace zv

// The DOCTYPE columns a reference is built from.
struct TDocTypeRow {
    std::int32_t DT_KEY = 0;
    std::int32_t DT_RUNTYPE = 0;
    QString DT_PREFIX;
    std::int32_t DT_DIGIT = 0;
    std::int32_t DT_BOOKSIZE = 0;
    QString DT_DOCCODE;
    QString DT_THAIDESC;

    // The current row of an open DOCTYPE query.
    static TDocTypeRow FromQuery(const zv::TSQLQuery& query);
};

// The period a sequence runs in: Christian year and month, 0 where the run type does not restart.
struct TDocRunPeriod {
    int Year = 0;
    int Month = 0;
};
TDocRunPeriod DocRunPeriod(std::int32_t runType, zv::TDateTime date);

// The reference of a sequence number by the kind's run type. The width left for the number may
// be negative: the reference is then "E-", the prefix and the number in 8 digits, and
// widthShortfall is the missing width (else 0).
QString BuildDocumentRef(const TDocTypeRow& row, std::int32_t seq, zv::TDateTime date, int& widthShortfall);

class TZuvelNewKey {
public:
    explicit TZuvelNewKey(zv::TSQLConnection* connection);

    // NextKey of the process-wide key generator; 0 without one.
    std::int32_t NextTableKey(const QString& table, std::int32_t count);
    std::int32_t NextDocRunKey();
    // The next sequence of the kind's period, stored before it is returned; 0 when it could not
    // be stored (the error was shown) or the operator cancelled the wait for the lock.
    std::int32_t NextDocRunSeq(std::int32_t dtKey, std::int32_t runType, zv::TDateTime date);
    // The reference for a new document: currentRef unless it is empty or "<เลขถัดไป>" and the kind
    // has a run type; "?" when no sequence could be drawn.
    QString FormatDocumentRef(const TDocTypeRow& row, const QString& currentRef, zv::TDateTime date);
    QString FormatDocumentRef(const zv::TSQLQuery& row, const QString& currentRef, zv::TDateTime date);
    // A reference of the kind not yet in DOCINFO; "?" without a DOCTYPE row or a sequence.
    QString NewDocumentRef(std::int32_t dtKey, zv::TDateTime date);

private:
    std::optional<QString> FormatRef(const TDocTypeRow& row, const QString& currentRef, zv::TDateTime date);

    zv::TSQLConnection* m_connection;
};

#pragma once
// Errors of the connection layer: the driver's message plus the statement that failed.

#include "platform/core/Exceptions.h"

namespace zv {

class ESQLError : public EDatabaseError {
public:
    ESQLError(QString message, QString sql, QString nativeCode = {})
        : EDatabaseError(std::move(message)), m_sql(std::move(sql)), m_nativeCode(std::move(nativeCode)) {}
    // The statement text as given, empty for errors outside a statement (opening a connection).
    const QString& SQL() const noexcept { return m_sql; }
    // The server's error number as text, when the driver gives one.
    const QString& NativeCode() const noexcept { return m_nativeCode; }

private:
    QString m_sql;
    QString m_nativeCode;
};

} // namespace zv

#pragma once
// Errors of the client-dataset layer.

#include "platform/core/Exceptions.h"

namespace zv {

// A record the database refused while updates were applied; given to the reconcile handler.
class EReconcileError : public EDatabaseError {
public:
    EReconcileError(QString message, QString context = {}, int errorCode = 0)
        : EDatabaseError(std::move(message)), m_context(std::move(context)), m_errorCode(errorCode) {}
    // The statement that failed, when there was one.
    const QString& Context() const noexcept { return m_context; }
    int ErrorCode() const noexcept { return m_errorCode; }

private:
    QString m_context;
    int m_errorCode = 0;
};

// The same error as the provider's update-error handler sees it.
using EUpdateError = EReconcileError;

} // namespace zv

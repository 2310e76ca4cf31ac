#pragma once
// Exceptions of the original platform: every error carries a message text.

#include <QString>
#include <exception>

namespace zv {

class Exception : public std::exception {
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& Message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A text that does not convert to the asked type.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A database or dataset operation that failed.
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// The platform's silent exception: it stops an operation without a message.
class EAbort : public Exception {
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};

// Raises EAbort.
[[noreturn]] void Abort();

// An operation on a variant of the wrong kind.
class EVariantError : public Exception {
public:
    using Exception::Exception;
};

} // namespace zv

#pragma once
// The application object: an exception that escapes an event handler is caught here and shown
// as an error box holding its message, OK only, as the original platform's default handler did.

#include <QApplication>
#include <exception>

namespace zv {

class TZuvelApplication : public QApplication {
    Q_OBJECT
public:
    TZuvelApplication(int& argc, char** argv);
    ~TZuvelApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // Inside a catch block: shows the exception being handled (any type) as ShowException does.
    static void HandleException();
    // zv::Exception → its Message; std::exception → what(); an error box with OK.
    static void ShowException(const std::exception& e);
    static void ShowException(const QString& message);
    // The text ShowException shows for an exception.
    static QString ExceptionMessage(const std::exception& e);
};

} // namespace zv

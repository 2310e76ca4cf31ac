/*
 * Is the program's Qt application object. Every event delivery passes through notify, which
 * catches any exception a handler throws. It then hands that exception to HandleException, which
 * sorts it by type and shows an error box with OK through MessageSink, so tests' sinks record it
 * too.
 */
#include "platform/dialogs/ZuvelApplication.h"

#include "platform/core/Exceptions.h"
#include "platform/core/StartHeap.h"
#include "platform/dialogs/Dialogs.h"

namespace zv {

namespace {

// The heap is set up before the application object allocates anything.
int& WithStartHeap(int& argc) {
    // Runs while the base-class initializer's argument is evaluated, which is before the
    // QApplication constructor starts; that is why it returns argc.
    PrepareStartHeap();
    return argc;
}

} // namespace

TZuvelApplication::TZuvelApplication(int& argc, char** argv) : QApplication(WithStartHeap(argc), argv) {}

TZuvelApplication::~TZuvelApplication() = default;

bool TZuvelApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException();
    }
    // Reached only after an exception was handled; the event then counts as not handled.
    return false;
}

void TZuvelApplication::HandleException() {
    // A bare throw with no active exception would call std::terminate, so it returns when called
    // outside a catch block.
    if (!std::current_exception())
        return;
    try {
        throw;
    } catch (const EAbort&) {
        // The silent exception: the operation stops without a box.
    } catch (const std::exception& e) {
        ShowException(e);
    } catch (...) {
        ShowException(QStringLiteral("Unknown exception"));
    }
}

QString TZuvelApplication::ExceptionMessage(const std::exception& e) {
    // A zv::Exception supplies its own Message; any other std::exception falls back to what() read
    // as UTF-8.
    if (const auto* ze = dynamic_cast<const Exception*>(&e))
        return ze->Message();
    return QString::fromUtf8(e.what());
}

void TZuvelApplication::ShowException(const std::exception& e) {
    ShowException(ExceptionMessage(e));
}

void TZuvelApplication::ShowException(const QString& message) {
    MessageSink().ShowMessageBox(
        MessageRequest{mtError, QApplication::applicationDisplayName(), message, TMsgDlgButtons(mbOK), 0});
}

} // namespace zv

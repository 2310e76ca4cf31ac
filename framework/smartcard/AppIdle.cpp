#include "framework/smartcard/AppIdle.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

TIdleEvent& Handler() {
    static TIdleEvent handler;
    return handler;
}

// A short interval rather than a zero one, so an idle program does not spin.
constexpr int kIdleIntervalMs = 10;

QTimer* IdleTimer() {
    static QTimer* timer = [] {
        auto* t = new QTimer(QCoreApplication::instance());
        t->setInterval(kIdleIntervalMs);
        QObject::connect(t, &QTimer::timeout, [] { RunApplicationIdle(); });
        return t;
    }();
    return timer;
}

} // namespace

TIdleEvent SetApplicationOnIdle(TIdleEvent handler) {
    TIdleEvent previous = std::move(Handler());
    Handler() = std::move(handler);
    if (QCoreApplication::instance()) {
        if (Handler())
            IdleTimer()->start();
        else
            IdleTimer()->stop();
    }
    return previous;
}

bool RunApplicationIdle() {
    if (!Handler())
        return false;
    // A copy: the handler may replace itself while it runs.
    TIdleEvent handler = Handler();
    bool done = true;
    handler(done);
    return true;
}

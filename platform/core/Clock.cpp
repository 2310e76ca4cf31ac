/*
 * Keeps one process-wide clock in a mutex-guarded slot that starts as the system clock. setClock
 * swaps the clock in that slot. Now, Date and Time call through a shared_ptr copy taken under the
 * lock, so a clock replaced meanwhile stays alive until that call returns.
 */
#include "platform/core/Clock.h"

#include <QDateTime>
#include <cmath>
#include <mutex>

namespace zv {

namespace {

class SystemClock : public Clock {
public:
    TDateTime now() const override { return fromQDateTime(QDateTime::currentDateTime()); }
};

std::mutex& clockMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<Clock>& clockSlot() {
    static std::shared_ptr<Clock> slot = std::make_shared<SystemClock>();
    return slot;
}

std::shared_ptr<Clock> clockNow() {
    std::lock_guard lock(clockMutex());
    return clockSlot();
}

} // namespace

void setClock(std::shared_ptr<Clock> clock) {
    std::lock_guard lock(clockMutex());
    clockSlot() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

const Clock& currentClock() {
    std::lock_guard lock(clockMutex());
    return *clockSlot();
}

TDateTime Now() {
    return clockNow()->now();
}

TDateTime Date() {
    return DateOf(Now());
}

TDateTime Time() {
    return TimeOf(Now());
}

} // namespace zv

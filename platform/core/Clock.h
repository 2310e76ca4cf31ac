#pragma once
// The injectable clock that serves "today" and "now" everywhere.

#include "platform/core/DateTime.h"

#include <memory>

namespace zv {

class Clock {
public:
    virtual ~Clock() = default;
    virtual TDateTime now() const = 0;
};

// A clock that always tells the time it was given; tests install it.
class FixedClock : public Clock {
public:
    explicit FixedClock(TDateTime at) : m_at(at) {}
    TDateTime now() const override { return m_at; }
    void set(TDateTime at) { m_at = at; }

private:
    TDateTime m_at;
};

// Replaces the process clock; nullptr restores the system clock.
void setClock(std::shared_ptr<Clock> clock);
// The installed clock; the reference holds until the next setClock.
const Clock& currentClock();

TDateTime Now();
TDateTime Date(); // today, no time
TDateTime Time(); // now's time of day only

} // namespace zv

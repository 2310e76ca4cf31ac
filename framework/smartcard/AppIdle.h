#pragma once
// The application's idle handler: one handler at a time, run on the main thread whenever the
// event loop has been idle for a short while.

#include <functional>

using TIdleEvent = std::function<void(bool& done)>;

// Installs the handler (an empty one: none) and returns the one it replaces.
TIdleEvent SetApplicationOnIdle(TIdleEvent handler);
// Runs the installed handler once, as the event loop does when idle; false when there is none.
bool RunApplicationIdle();

#pragma once
// Runs a piece of work on a worker thread while the calling thread's event
// loop keeps turning (repaints, timers, queued calls; the user's input waits
// until the work is done), and returns when the work is done. What the work
// throws is thrown again to the caller.

#include <functional>

namespace orvix {

class TBackgroundCall {
public:
    // Runs work on a thread of its own and waits for it with the event loop
    // turning. Without an application object, off its thread, or when called
    // again while a call waits, the work runs here and now.
    void run(const std::function<void()> &work);
    bool busy() const { return m_waiting; }

private:
    bool m_waiting = false;
};

} // namespace orvix

#pragma once
// Runs a piece of work on a worker thread while the calling thread's event
// loop keeps turning (repaints, timers, queued calls; the user's input waits
// until the work is done), and returns when the work is done. What the work
// throws is thrown again to the caller.

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace orvix {

class TBackgroundCall {
public:
    TBackgroundCall() = default;
    ~TBackgroundCall();
    TBackgroundCall(const TBackgroundCall &) = delete;
    TBackgroundCall &operator=(const TBackgroundCall &) = delete;

    // Runs work on the worker (started on first use) and waits for it with
    // the event loop turning. Without an application object, or when called
    // again while a call waits, the work runs here and now.
    void run(const std::function<void()> &work);
    bool busy() const { return m_waiting; }

private:
    void loop();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::function<void()> m_work;
    std::exception_ptr m_error;
    bool m_pending = false;
    bool m_done = false;
    bool m_quit = false;
    bool m_waiting = false;
    std::thread m_thread;
};

} // namespace orvix

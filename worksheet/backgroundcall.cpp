/*
 * Runs a callable on a std::thread while the application's thread keeps handling events, then
 * joins it and rethrows whatever it threw. m_waiting marks a wait in progress, so a run issued
 * from an event handled during that wait executes inline instead of waiting again.
 */
#include "worksheet/backgroundcall.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <atomic>
#include <exception>
#include <thread>

namespace orvix {

void TBackgroundCall::run(const std::function<void()> &work)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || m_waiting || QThread::currentThread() != app->thread()) {
        work();
        return;
    }
    std::atomic<bool> done{false};
    std::exception_ptr error;
    // The thread is joined before anything it wrote is read here.
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        done.store(true, std::memory_order_release);
        // Wakes the waiting event loop.
        QMetaObject::invokeMethod(
            app, [] {}, Qt::QueuedConnection);
    });
    m_waiting = true;
    // WaitForMoreEvents blocks until an event arrives; the empty queued call posted by the worker
    // after setting done makes sure one arrives, so the loop re-checks done and exits.
    while (!done.load(std::memory_order_acquire))
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::WaitForMoreEvents);
    worker.join();
    m_waiting = false;
    if (error)
        std::rethrow_exception(error);
}

} // namespace orvix

#include "worksheet/backgroundcall.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

namespace orvix {

TBackgroundCall::~TBackgroundCall()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void TBackgroundCall::loop()
{
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_pending || m_quit; });
            if (!m_pending)
                return;
            m_pending = false;
            work = std::move(m_work);
        }
        std::exception_ptr error;
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard lock(m_mutex);
            m_error = error;
            m_done = true;
        }
        // Wakes the waiting event loop.
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [] {}, Qt::QueuedConnection);
    }
}

void TBackgroundCall::run(const std::function<void()> &work)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || m_waiting || QThread::currentThread() != app->thread()) {
        work();
        return;
    }
    if (!m_thread.joinable())
        m_thread = std::thread([this] { loop(); });
    {
        std::lock_guard lock(m_mutex);
        m_work = work;
        m_error = nullptr;
        m_done = false;
        m_pending = true;
    }
    m_waiting = true;
    m_wake.notify_all();
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_done)
                break;
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::WaitForMoreEvents);
    }
    m_waiting = false;
    std::exception_ptr error;
    {
        std::lock_guard lock(m_mutex);
        error = m_error;
        m_error = nullptr;
    }
    if (error)
        std::rethrow_exception(error);
}

} // namespace orvix

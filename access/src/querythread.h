#pragma once
// The background thread of a threaded statement: it executes the statement,
// delivers the record events while rows come and stops on request.

#include <condition_variable>
#include <mutex>
#include <thread>

namespace orvix {

class TOracleQuery;

class TQueryThread {
public:
    explicit TQueryThread(TOracleQuery *query) : m_query(query), m_thread([this] { loop(); }) { }

    ~TQueryThread()
    {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    void start()
    {
        std::lock_guard lock(m_mutex);
        m_running = true;
        m_stop = false;
        m_pending = true;
        m_wake.notify_all();
    }

    bool running() const
    {
        std::lock_guard lock(m_mutex);
        return m_running;
    }
    void requestStop()
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    bool stopRequested() const
    {
        std::lock_guard lock(m_mutex);
        return m_stop;
    }

private:
    // Waits for work and runs it until the owner goes away.
    void loop();
    // One threaded execution: execute, the record events while rows come, the end.
    void run();

    TOracleQuery *m_query;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_pending = false;
    bool m_running = false;
    bool m_stop = false;
    bool m_quit = false;
    std::thread m_thread;
};

} // namespace orvix

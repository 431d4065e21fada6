/*
 * Runs a query's statement on a background thread and lets the owning query stop it. loop waits on
 * the condition variable until start() sets m_pending, runs one execution, and only then clears
 * m_running, so running() stays true until the finished event has been delivered. run executes the
 * statement, raises the executed event, then one record event per row until Eof or a stop request.
 * A caught Oracle or library error goes to OnThreadError, and OnThreadFinished follows after
 * success or a caught error. BreakThread sets the stop flag and waits until the run has ended.
 */
#include "querythread.h"

#include "orvix/access/oracleerror.h"
#include "orvix/access/oraclequery.h"
#include "orvix/access/oraclesession.h"

#include <QCoreApplication>
#include <chrono>

namespace orvix {

void TQueryThread::loop()
{
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_pending || m_quit; });
            // Work still pending when the owner quits runs once more; only then does the loop
            // exit.
            if (m_quit && !m_pending)
                return;
            // Cleared before running, so a start() during this run queues another one.
            m_pending = false;
        }
        run();
        {
            std::lock_guard lock(m_mutex);
            m_running = false;
        }
    }
}

void TQueryThread::run()
{
    TOracleQuery *q = m_query;
    try {
        // A stop requested before the run begins is reported as an error instead of executing.
        if (stopRequested())
            throw EAccessError(QStringLiteral("Query thread was stopped"));
        q->executeInternal(false, 0, -1, nullptr);
        q->runEvent([q] {
            if (q->OnThreadExecuted)
                q->OnThreadExecuted(q);
        });
        while (!q->Eof() && !stopRequested()) {
            q->runEvent([q] {
                if (q->OnThreadRecord)
                    q->OnThreadRecord(q);
            });
            // Checked again after the record event, so a stop asked for inside the handler fetches
            // no further row.
            if (stopRequested())
                break;
            q->Next();
        }
    } catch (const EOracleError &error) {
        const int code = error.ErrorCode;
        const QString message = error.Message();
        q->runEvent([q, code, message] {
            if (q->OnThreadError)
                q->OnThreadError(q, code, message);
        });
    } catch (const EAccessError &error) {
        const QString message = error.Message();
        q->runEvent([q, message] {
            if (q->OnThreadError)
                q->OnThreadError(q, 0, message);
        });
    }
    q->runEvent([q] {
        if (q->OnThreadFinished)
            q->OnThreadFinished(q);
    });
}

bool TOracleQuery::ThreadIsRunning() const
{
    return m_thread && m_thread->running();
}

void TOracleQuery::BreakThread()
{
    if (!m_thread)
        return;
    m_thread->requestStop();
    // A long fetch is cancelled as well as a long execution; a call that
    // starts while we wait is cancelled too.
    auto lastBreak = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    while (m_thread->running()) {
        const auto now = std::chrono::steady_clock::now();
        if (m_executing != 0 && m_session && now - lastBreak >= std::chrono::milliseconds(100)) {
            m_session->BreakExecution();
            lastBreak = now;
        }
        // Keeps the calling thread's events served while it waits, or sleeps briefly when there is
        // no application object.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace orvix

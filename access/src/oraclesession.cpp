/*
 * Manages one OCI8 connection: TOracleSession allocates an environment, a service context, a
 * server, a session and two error handles, attaches and begins a session in LogOn, and releases
 * them in LogOff and the destructor. Queries and data sets register with a session so it can close
 * them on logoff and detach them on destruction; the query lists of all sessions are guarded by
 * one file-wide mutex. SessionCall is a scope guard that reports a cursor value through a global
 * hook and holds the session lock around one OCI call. TDBMS_Output calls enable, disable and
 * get_line procedures of a named package through anonymous PL/SQL blocks. Failed OCI statuses are
 * turned into EOracleError by checkStatus.
 */
#include "orvix/access/oraclesession.h"

#include "ociapi.h"
#include "orvix/access/logonhistory.h"
#include "orvix/access/ociclient.h"
#include "orvix/access/oracledataset.h"
#include "orvix/access/oracleerror.h"
#include "orvix/access/oraclequery.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstring>

namespace orvix {

namespace {
// Guards every session's list of queries: threads sharing a session attach
// and detach their queries at the same time.
std::mutex g_queryListMutex;

// Every OCI entry point is reached through this table; callers such as errorText, freeHandles and
// ErrorMessage test individual members for null before calling them.
const OciApi &api()
{
    return ociApi();
}

// Lengths passed to OCI next to these bytes are byte counts of the UTF-8 result, not character
// counts.
QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

// Text and code of the first error record of an error handle.
QString errorText(OCIError *err, int &code)
{
    // Reset first so callers get code 0 and empty text when there is no handle or no OCIErrorGet
    // entry.
    code = 0;
    if (!err || !api().OCIErrorGet)
        return {};
    OraText buffer[4001];
    buffer[0] = 0;
    sb4 errorCode = 0;
    api().OCIErrorGet(err, 1, nullptr, &errorCode, buffer, sizeof buffer, OCI_HTYPE_ERROR);
    code = errorCode;
    // Forces termination even if OCI filled all 4001 bytes.
    buffer[sizeof buffer - 1] = 0;
    QString text = QString::fromUtf8(reinterpret_cast<const char *>(buffer));
    // Trailing line breaks are stripped so the text can be placed directly into an exception
    // message.
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

} // namespace

// One process-wide hook, empty until set; SessionCall calls it with the nonzero cursor on entry
// and with 0 on exit.
std::function<void(int)> &TOracleSession::cursorHook()
{
    static std::function<void(int)> hook;
    return hook;
}

// The hook runs before the lock is taken, so it fires even while this thread waits for another
// thread's call; a null session only drives the hook and locks nothing.
SessionCall::SessionCall(TOracleSession *session, int cursor) : m_session(session), m_cursor(cursor)
{
    if (m_cursor != 0 && TOracleSession::cursorHook())
        TOracleSession::cursorHook()(m_cursor);
    if (m_session)
        m_session->lock();
}

// Mirror of the constructor: unlock first, then reset the cursor through the hook.
SessionCall::~SessionCall()
{
    if (m_session)
        m_session->unlock();
    if (m_cursor != 0 && TOracleSession::cursorHook())
        TOracleSession::cursorHook()(0);
}

TOracleSession::TOracleSession(QObject *parent) : QObject(parent) {}

// Helpers that point back to this session are destroyed first; OnChange is cleared so no handler
// runs during destruction, and logoff errors are swallowed because a destructor must not throw.
TOracleSession::~TOracleSession()
{
    m_dbmsOutput.reset();
    m_internalQuery.reset();
    if (m_connected) {
        try {
            OnChange = nullptr;
            LogOff();
        } catch (const EAccessError &) {
        }
    }
    // Copies are iterated so the lists may change while dependents are detached.
    const QList<TOracleDataSet *> dataSets = m_dataSets;
    for (TOracleDataSet *dataSet : dataSets)
        dataSet->setSession(nullptr);
    // The list is copied under the global mutex and setSession runs outside it, so no lock is held
    // while query code runs.
    const QList<TOracleQuery *> queries = [this] {
        const std::lock_guard lock(g_queryListMutex);
        return m_queries;
    }();
    for (TOracleQuery *query : queries)
        query->setSession(nullptr);
    // Runs even when never connected, releasing handles left behind by a failed LogOn.
    freeHandles();
}

void TOracleSession::setConnected(bool connected)
{
    if (connected == m_connected)
        return;
    if (connected)
        LogOn();
    else
        LogOff();
}

// The flag picks the OCIEnvInit mode in attach (OCI_DEFAULT versus OCI_ENV_NO_MUTEX), and lock and
// unlock must agree on it, so it is frozen while connected.
void TOracleSession::setThreadSafe(bool threadSafe)
{
    if (threadSafe == m_threadSafe)
        return;
    if (m_connected)
        throw EAccessError(QStringLiteral("Cannot change ThreadSafe property when connected"));
    m_threadSafe = threadSafe;
}

// Without ThreadSafe the mutex is never touched and SessionCall only drives the cursor hook.
void TOracleSession::lock()
{
    if (m_threadSafe)
        m_mutex.lock();
}

void TOracleSession::unlock()
{
    if (m_threadSafe)
        m_mutex.unlock();
}

// Duplicates are ignored, so a query registered twice is still closed once.
void TOracleSession::registerQuery(TOracleQuery *query)
{
    const std::lock_guard lock(g_queryListMutex);
    if (!m_queries.contains(query))
        m_queries.append(query);
}

void TOracleSession::unregisterQuery(TOracleQuery *query)
{
    const std::lock_guard lock(g_queryListMutex);
    m_queries.removeAll(query);
}

void TOracleSession::registerDataSet(TOracleDataSet *dataSet)
{
    // Unlike the query list, this list is changed without any lock.
    if (!m_dataSets.contains(dataSet))
        m_dataSets.append(dataSet);
}

void TOracleSession::unregisterDataSet(TOracleDataSet *dataSet)
{
    m_dataSets.removeAll(dataSet);
}

void TOracleSession::checkStatus(int status, OCIError *err)
{
    // Success with info and no-data both count as success; every other status throws.
    if (status == OCI_SUCCESS || status == OCI_SUCCESS_WITH_INFO || status == OCI_NO_DATA)
        return;
    int code = 0;
    QString text = errorText(err, code);
    // When an invalid handle yields no error text, the status name is used so the message is never
    // empty.
    if (status == OCI_INVALID_HANDLE && text.isEmpty())
        text = QStringLiteral("OCI_INVALID_HANDLE");
    throw EOracleError(text, code);
}

void TOracleSession::check(int status, OCIError *err)
{
    checkStatus(status, err);
}

void TOracleSession::attach()
{
    const OciApi &a = api();
    // Handles are allocated once per environment and reused by later attaches until freeHandles
    // clears m_env.
    if (!m_env) {
        sword status = a.OCIEnvInit(&m_env, m_threadSafe ? OCI_DEFAULT : OCI_ENV_NO_MUTEX, 0, nullptr);
        if (status != OCI_SUCCESS || !m_env)
            throw EAccessError(QStringLiteral("OCIEnvInit failed"));
        a.OCIHandleAlloc(m_env, reinterpret_cast<dvoid **>(&m_svc), OCI_HTYPE_SVCCTX, 0, nullptr);
        a.OCIHandleAlloc(m_env, reinterpret_cast<dvoid **>(&m_err), OCI_HTYPE_ERROR, 0, nullptr);
        a.OCIHandleAlloc(m_env, reinterpret_cast<dvoid **>(&m_err2), OCI_HTYPE_ERROR, 0, nullptr);
        a.OCIHandleAlloc(m_env, reinterpret_cast<dvoid **>(&m_srv), OCI_HTYPE_SERVER, 0, nullptr);
        a.OCIHandleAlloc(m_env, reinterpret_cast<dvoid **>(&m_usr), OCI_HTYPE_SESSION, 0, nullptr);
    }
    // An existing attachment is dropped first, so a second attach reattaches to the current
    // LogonDatabase.
    if (m_attached) {
        a.OCIServerDetach(m_srv, m_err, OCI_DEFAULT);
        m_attached = false;
    }
    const QByteArray database = utf8(LogonDatabase);
    check(a.OCIServerAttach(m_srv, m_err, reinterpret_cast<const OraText *>(database.constData()),
                            sb4(database.size()), OCI_DEFAULT),
          m_err);
    // Set only after the attach succeeded, so a failed attach leaves freeHandles nothing to
    // detach.
    m_attached = true;
    // The service context is wired to the server and session handles here; these results go to
    // m_err2 and are not checked.
    a.OCIAttrSet(m_svc, OCI_HTYPE_SVCCTX, m_srv, 0, OCI_ATTR_SERVER, m_err2);
    a.OCIAttrSet(m_svc, OCI_HTYPE_SVCCTX, m_usr, 0, OCI_ATTR_SESSION, m_err2);
}

void TOracleSession::freeHandles()
{
    const OciApi &a = api();
    // Null checks let this run even if the client library never loaded; pointers are cleared in
    // every case so the next attach starts again at OCIEnvInit.
    if (m_attached && a.OCIServerDetach)
        a.OCIServerDetach(m_srv, m_err, OCI_DEFAULT);
    m_attached = false;
    if (m_env && a.OCIHandleFree) {
        a.OCIHandleFree(m_srv, OCI_HTYPE_SERVER);
        a.OCIHandleFree(m_svc, OCI_HTYPE_SVCCTX);
        a.OCIHandleFree(m_err, OCI_HTYPE_ERROR);
        a.OCIHandleFree(m_err2, OCI_HTYPE_ERROR);
        a.OCIHandleFree(m_usr, OCI_HTYPE_SESSION);
        // The environment is freed last, after all handles allocated from it.
        a.OCIHandleFree(m_env, OCI_HTYPE_ENV);
    }
    m_env = nullptr;
    m_err = m_err2 = nullptr;
    m_svc = nullptr;
    m_srv = nullptr;
    m_usr = nullptr;
}

void TOracleSession::LogOn()
{
    // BeforeLogOn runs before the client library is loaded and before the logon strings are split,
    // so it may still change them.
    if (BeforeLogOn)
        BeforeLogOn(this);
    SessionCall call(nullptr, Cursor);
    OciClient &client = OciClient::instance();
    client.load();
    // An open connection is closed first, so LogOn also serves as a reconnect.
    if (m_connected)
        LogOff();

    // These cases are rejected before any handle is allocated.
    const bool odbc = LogonDatabase.contains(QLatin1String("ODBC:"), Qt::CaseInsensitive)
                      || LogonUsername.contains(QLatin1String("ODBC:"), Qt::CaseInsensitive);
    if (Preferences.UseOCI7 || !client.useOci8() || odbc)
        throw EAccessError(QStringLiteral("Logging on through the version 7 call interface is not supported; "
                                          "an OCI8 client library is required"));

    // The split values are written back, so later reads and ChangePassword see the separated user,
    // password and database.
    const ConnectParts parts = splitConnectText(LogonUsername, LogonPassword, LogonDatabase);
    LogonUsername = parts.user;
    LogonPassword = parts.password;
    LogonDatabase = parts.database;

    {
    // Takes m_mutex directly whatever ThreadSafe says, covering attach through session begin.
    std::lock_guard guard(m_mutex);
    const OciApi &a = api();
    attach();
    // Empty user and password select external credentials; m_external also skips the ALTER SESSION
    // settings in afterLogOn.
    m_external = LogonUsername.isEmpty() && LogonPassword.isEmpty();
    sword status;
    if (!m_external) {
        const QByteArray user = utf8(LogonUsername);
        const QByteArray password = utf8(LogonPassword);
        a.OCIAttrSet(m_usr, OCI_HTYPE_SESSION, const_cast<char *>(user.constData()), ub4(user.size()),
                     OCI_ATTR_USERNAME, m_err);
        a.OCIAttrSet(m_usr, OCI_HTYPE_SESSION, const_cast<char *>(password.constData()), ub4(password.size()),
                     OCI_ATTR_PASSWORD, m_err);
        status = a.OCISessionBegin(m_svc, m_err, m_usr, OCI_CRED_RDBMS, OCI_DEFAULT);
    } else {
        status = a.OCISessionBegin(m_svc, m_err, m_usr, OCI_CRED_EXT, OCI_DEFAULT);
    }
    m_warningText.clear();
    // Code 28002 with info or error status is kept as m_warningText and the logon goes on; any
    // other info status goes on silently; every other failure throws, leaving m_sessionBegun
    // false.
    if (status != OCI_SUCCESS) {
        int code = 0;
        const QString text = errorText(m_err, code);
        if (code == 28002 && (status == OCI_SUCCESS_WITH_INFO || status == OCI_ERROR)) {
            m_warningText = text;
        } else if (status != OCI_SUCCESS_WITH_INFO) {
            throw EOracleError(text, code);
        }
    }
    // Tells LogOff that OCISessionEnd must be called.
    m_sessionBegun = true;
    }
    // Runs after the guard is released.
    afterLogOn();
}

// Shared by LogOn and the OCI_AUTH path of ChangePassword; if OCIServerVersion fails,
// m_serverVersion keeps its previous value.
void TOracleSession::afterLogOn()
{
    const OciApi &a = api();
    OraText version[501];
    version[0] = 0;
    if (a.OCIServerVersion(m_srv, m_err, version, sizeof version, OCI_HTYPE_SERVER) == OCI_SUCCESS)
        m_serverVersion = QString::fromUtf8(reinterpret_cast<const char *>(version));
    // An Oracle7 server would need the version 7 calls; this build keeps
    // every session on the OCI8 calls, which Oracle7 servers also accept.
    m_connected = true;
    // Cached sizes are cleared so bytesPerCharacter and dateTextLength detect them again for this
    // connection.
    m_dateTextLength = 0;
    m_bytesPerCharacter = 0;
    if (!m_external)
        applySessionSettings();
    if (AfterLogOn)
        AfterLogOn(this);
    if (OnChange)
        OnChange(this);
}

void TOracleSession::applySessionSettings()
{
    // Each setting is sent only when it differs from its Unchanged value.
    if (SQLTrace != stUnchanged)
        ExecSQL(QStringLiteral("ALTER SESSION SET SQL_TRACE = ")
                + (SQLTrace == stTrue ? QStringLiteral("TRUE") : QStringLiteral("FALSE")));
    if (OptimizerGoal != ogUnchanged) {
        // Indexed by the OptimizerGoal value, so the enum order must match this table; index 0 is
        // never used.
        static const char *goals[] = {"", "CHOOSE", "FIRST_ROWS", "ALL_ROWS", "RULE"};
        ExecSQL(QStringLiteral("ALTER SESSION SET OPTIMIZER_GOAL = ") + QLatin1String(goals[OptimizerGoal]));
    }
    // Any level other than read committed is sent as SERIALIZABLE.
    if (IsolationLevel != ilUnchanged)
        ExecSQL(QStringLiteral("ALTER SESSION SET ISOLATION_LEVEL = ")
                + (IsolationLevel == ilReadCommitted ? QStringLiteral("READ COMMITTED")
                                                     : QStringLiteral("SERIALIZABLE")));
}

// Order: optional rollback, close data sets then queries with errors ignored, end the session
// under the lock, notify OnChange, detach and free handles, and only then raise a session-end
// error, so handles are released even when OCISessionEnd fails.
void TOracleSession::LogOff()
{
    if (!m_connected)
        return;
    if (RollbackOnDisconnect) {
        try {
            // Must come before m_connected is cleared, since Rollback throws when not logged on.
            Rollback();
        } catch (const EAccessError &) {
        }
    }
    const QList<TOracleDataSet *> dataSets = m_dataSets;
    for (TOracleDataSet *dataSet : dataSets) {
        try {
            dataSet->Close();
        } catch (const EAccessError &) {
        }
    }
    const QList<TOracleQuery *> queries = [this] {
        const std::lock_guard lock(g_queryListMutex);
        return m_queries;
    }();
    for (TOracleQuery *query : queries) {
        try {
            query->Close();
        } catch (const EAccessError &) {
        }
    }
    m_connected = false;
    m_dateTextLength = 0;
    m_bytesPerCharacter = 0;
    const OciApi &a = api();
    sword status = OCI_SUCCESS;
    {
        SessionCall call(this, Cursor);
        if (m_sessionBegun)
            status = a.OCISessionEnd(m_svc, m_err, m_usr, OCI_DEFAULT);
        m_sessionBegun = false;
    }
    // Error text is read now, before freeHandles destroys m_err.
    QString text;
    int code = 0;
    if (status != OCI_SUCCESS && status != OCI_SUCCESS_WITH_INFO)
        text = errorText(m_err, code);
    if (OnChange)
        OnChange(this);
    // Detaching here leaves m_attached false, so freeHandles skips its own detach.
    if (m_attached) {
        a.OCIServerDetach(m_srv, m_err, OCI_DEFAULT);
        m_attached = false;
    }
    freeHandles();
    if (!text.isEmpty() || code != 0)
        throw EOracleError(text, code);
}

void TOracleSession::Commit()
{
    if (!m_connected)
        throw EAccessError(QStringLiteral("Not logged on"));
    SessionCall call(this, Cursor);
    check(api().OCITransCommit(m_svc, m_err, OCI_DEFAULT), m_err);
}

void TOracleSession::Rollback()
{
    if (!m_connected)
        throw EAccessError(QStringLiteral("Not logged on"));
    SessionCall call(this, Cursor);
    check(api().OCITransRollback(m_svc, m_err, OCI_DEFAULT), m_err);
}

// Uses the second error handle so the cancelled call's error record on m_err is not overwritten.
void TOracleSession::BreakExecution()
{
    if (!m_connected || !m_svc)
        return;
    // Deliberately without the lock: the call being cancelled holds it.
    api().OCIBreak(m_svc, m_err2);
}

void TOracleSession::Savepoint(const QString &name)
{
    // The name is appended unquoted into the statement.
    ExecSQL(QStringLiteral("SAVEPOINT ") + name);
}

void TOracleSession::RollbackToSavepoint(const QString &name)
{
    ExecSQL(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name);
}

void TOracleSession::ChangePassword(const QString &newPassword)
{
    OciClient::instance().load();
    const OciApi &a = api();
    SessionCall call(this, Cursor);
    const QByteArray user = utf8(LogonUsername);
    const QByteArray oldPassword = utf8(LogonPassword);
    const QByteArray password = utf8(newPassword);
    // On a live session the password is changed in place and the stored one replaced only after
    // success.
    if (m_connected) {
        check(a.OCIPasswordChange(m_svc, m_err, reinterpret_cast<const OraText *>(user.constData()),
                                  ub4(user.size()), reinterpret_cast<const OraText *>(oldPassword.constData()),
                                  ub4(oldPassword.size()), reinterpret_cast<const OraText *>(password.constData()),
                                  ub4(password.size()), OCI_DEFAULT),
              m_err);
        LogonPassword = newPassword;
        return;
    }
    // Not logged on (typically ORA-28001): OCI changes the password and
    // starts the session in one call (OCI_AUTH) on an attached server.
    if (!m_attached)
        attach();
    // The session handle is rewired to the service context before the combined change-and-begin
    // call.
    a.OCIAttrSet(m_svc, OCI_HTYPE_SVCCTX, m_usr, 0, OCI_ATTR_SESSION, m_err2);
    sword status = a.OCIPasswordChange(m_svc, m_err, reinterpret_cast<const OraText *>(user.constData()),
                                       ub4(user.size()), reinterpret_cast<const OraText *>(oldPassword.constData()),
                                       ub4(oldPassword.size()),
                                       reinterpret_cast<const OraText *>(password.constData()),
                                       ub4(password.size()), OCI_AUTH);
    check(status, m_err);
    LogonPassword = newPassword;
    // After success the connection is completed exactly as LogOn would, with credentials and
    // settings applied.
    m_sessionBegun = true;
    m_external = false;
    m_warningText.clear();
    afterLogOn();
}

QString TOracleSession::ErrorMessage(int code)
{
    OciClient::instance().load();
    const OciApi &a = api();
    // With oerhms available the message comes from the client library using a zeroed scratch logon
    // area; the 2001-byte buffer is forcibly terminated.
    if (a.oerhms) {
        Lda_Def scratch;
        std::memset(&scratch, 0, sizeof scratch);
        OraText buffer[2001];
        buffer[0] = 0;
        a.oerhms(&scratch, sb2(code), buffer, sizeof buffer);
        buffer[sizeof buffer - 1] = 0;
        QString text = QString::fromUtf8(reinterpret_cast<const char *>(buffer));
        while (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        return text;
    }
    // Fallback pads the code to five digits, e.g. 942 gives "ORA-00942".
    return QStringLiteral("ORA-%1").arg(code, 5, 10, QLatin1Char('0'));
}

void TOracleSession::ExecSQL(const QString &text)
{
    // One internal query, created lazily and bound to this session, is reused; each call replaces
    // its SQL with the single given statement.
    if (!m_internalQuery) {
        m_internalQuery = std::make_unique<TOracleQuery>();
        m_internalQuery->setSession(this);
    }
    m_internalQuery->SQL = QStringList{text};
    m_internalQuery->Execute();
}

TDBMS_Output *TOracleSession::DBMS_Output()
{
    // Created on first use and owned by the session; the destructor resets it before logging off.
    if (!m_dbmsOutput)
        m_dbmsOutput = std::make_unique<TDBMS_Output>(this);
    return m_dbmsOutput.get();
}

int TOracleSession::bytesPerCharacter()
{
    // An explicit setting wins over detection.
    if (BytesPerCharacter != bcAutoDetect)
        return int(BytesPerCharacter);
    // Detection runs once per connection; the value defaults to 1 when not connected or when the
    // query fails, and a result is clamped to 1 to 4.
    if (m_bytesPerCharacter == 0) {
        m_bytesPerCharacter = 1;
        if (m_connected) {
            try {
                TOracleQuery query;
                query.setSession(this);
                query.SQL = QStringList{QStringLiteral("SELECT LENGTH(CHR(2000000000)) FROM DUAL")};
                query.Execute();
                if (!query.Eof())
                    m_bytesPerCharacter = std::clamp(query.FieldAsInteger(0), 1, 4);
            } catch (const EAccessError &) {
            }
        }
    }
    return m_bytesPerCharacter;
}

// Builds twelve selects joined by union all, one per month, converting a date with the session's
// default format; the longest UTF-8 byte length is kept.
int TOracleSession::dateTextLength()
{
    if (m_dateTextLength > 0)
        return m_dateTextLength;
    int length = 0;
    if (m_connected) {
        try {
            TOracleQuery query;
            query.setSession(this);
            for (int month = 1; month <= 12; ++month) {
                if (month > 1)
                    query.SQL << QStringLiteral("union all");
                query.SQL << QStringLiteral("select to_char(to_date('10-%1-1999 10:10:10', 'dd-mm-yyyy hh24:mi:ss')) "
                                            "from dual")
                                 .arg(month);
            }
            query.Execute();
            while (!query.Eof()) {
                length = std::max(length, int(query.FieldAsString(0).toUtf8().size()));
                query.Next();
            }
        } catch (const EAccessError &) {
            length = 0;
        }
    }
    // Falls back to 40 when not connected or on failure; since 40 is positive it stays cached
    // until the next logon or logoff clears it.
    m_dateTextLength = length > 0 ? length : 40;
    return m_dateTextLength;
}

TDBMS_Output::TDBMS_Output(TOracleSession *session, QString package)
    : m_session(session), m_package(std::move(package))
{
}

TDBMS_Output::~TDBMS_Output() = default;

// Parameter names double as bind names, e.g. package P, procedure get_line, parameters line and
// status give "  sys.P.get_line(line => :line, status => :status);" between begin and end.
QStringList TDBMS_Output::callBlock(const QString &package, const QString &procedure,
                                    const QStringList &parameters)
{
    QStringList arguments;
    for (const QString &parameter : parameters)
        arguments << parameter + QStringLiteral(" => :") + parameter;
    return {QStringLiteral("begin"),
            QStringLiteral("  sys.") + package + QLatin1Char('.') + procedure + QLatin1Char('(')
                + arguments.join(QStringLiteral(", ")) + QStringLiteral(");"),
            QStringLiteral("end;")};
}

void TDBMS_Output::Enable(int bufferSize)
{
    if (!m_query) {
        m_query = std::make_unique<TOracleQuery>();
        m_query->setSession(m_session);
    }
    // Clear is called every time so variables from an earlier call do not remain declared.
    m_query->Clear();
    m_query->SQL = callBlock(m_package, QStringLiteral("enable"), {QStringLiteral("buffer_size")});
    m_query->DeclareVariable(QStringLiteral("buffer_size"), otInteger);
    m_query->SetVariable(QStringLiteral("buffer_size"), bufferSize);
    m_query->Execute();
}

void TDBMS_Output::Disable()
{
    if (!m_query) {
        m_query = std::make_unique<TOracleQuery>();
        m_query->setSession(m_session);
    }
    m_query->Clear();
    m_query->SQL = callBlock(m_package, QStringLiteral("disable"), {});
    m_query->Execute();
}

// The block is rebuilt and its variables redeclared only when the query holds different SQL, such
// as after Enable or Disable, so repeated calls reuse it.
QString TDBMS_Output::GetLine(int &status)
{
    if (!m_query) {
        m_query = std::make_unique<TOracleQuery>();
        m_query->setSession(m_session);
    }
    const QStringList block = callBlock(m_package, QStringLiteral("get_line"),
                                        {QStringLiteral("line"), QStringLiteral("status")});
    if (m_query->SQL != block) {
        m_query->Clear();
        m_query->SQL = block;
        m_query->DeclareVariable(QStringLiteral("line"), otString);
        m_query->DeclareVariable(QStringLiteral("status"), otInteger);
    }
    m_query->Execute();
    // status is read from the package's out parameter and returned through the reference.
    status = m_query->GetVariable(QStringLiteral("status")).toInt();
    return m_query->GetVariable(QStringLiteral("line")).toString();
}

} // namespace orvix

#pragma once
// One logged-on Oracle connection.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>

struct OCIEnv;
struct OCIError;
struct OCISvcCtx;
struct OCIServer;
struct OCISession;

namespace orvix {

class TOracleQuery;
class TOracleDataSet;
class TDBMS_Output;

enum TNullValue { nvUnAssigned, nvNull };
enum TSQLTrace { stUnchanged, stTrue, stFalse };
enum TOptimizerGoal { ogUnchanged, ogChoose, ogFirstRows, ogAllRows, ogRule };
enum TIsolationLevel { ilUnchanged, ilReadCommitted, ilSerializable };
enum TBytesPerCharacter { bcAutoDetect, bc1Byte, bc2Bytes, bc3Bytes, bc4Bytes };

// Screen cursors shown while a client call runs.
inline constexpr int crDefault = 0;
inline constexpr int crHourGlass = -11;
inline constexpr int crSQLWait = -17;

struct TSessionPreferences {
    int FloatPrecision = 0;
    int IntegerPrecision = 0;
    int SmallIntPrecision = -1;
    bool UseOCI7 = false;
    bool ConvertCRLF = true;
    bool TrimStringFields = true;
    int MaxStringFieldSize = 0;
    bool ZeroDateIsNull = true;
};

class TOracleSession : public QObject {
public:
    explicit TOracleSession(QObject *parent = nullptr);
    ~TOracleSession() override;

    QString LogonUsername;
    QString LogonPassword;
    QString LogonDatabase;

    bool Connected() const { return m_connected; }
    void setConnected(bool connected);

    bool AutoCommit = false;
    bool ThreadSafe() const { return m_threadSafe; }
    void setThreadSafe(bool threadSafe); // "Cannot change ThreadSafe property when connected"
    int Cursor = crHourGlass;
    bool RollbackOnDisconnect = false;
    TNullValue NullValue = nvUnAssigned;
    bool DesignConnection = false;
    TSQLTrace SQLTrace = stUnchanged;
    TOptimizerGoal OptimizerGoal = ogUnchanged;
    TIsolationLevel IsolationLevel = ilUnchanged;
    TBytesPerCharacter BytesPerCharacter = bc1Byte;
    TSessionPreferences Preferences;

    std::function<void(TOracleSession *)> BeforeLogOn;
    std::function<void(TOracleSession *)> AfterLogOn;
    std::function<void(TOracleSession *)> OnChange;

    void LogOn();
    void LogOff();
    void Commit();
    void Rollback();
    // Cancels the call another thread is running on this session; takes no lock.
    void BreakExecution();
    void Savepoint(const QString &name);
    void RollbackToSavepoint(const QString &name);
    void ChangePassword(const QString &newPassword);
    QString ErrorMessage(int code);
    void ExecSQL(const QString &text);
    TDBMS_Output *DBMS_Output();

    // Text of a log on that succeeded with a warning (ORA-28002), else empty.
    QString WarningText() const { return m_warningText; }
    bool ExternalConnection() const { return m_external; }
    // The server's version banner, read at log on.
    QString ServerVersion() const { return m_serverVersion; }

    // Width of a character of the database character set (auto-detected
    // once per connection when asked for).
    int bytesPerCharacter();
    // Length of a date shown as text, computed once per connection.
    int dateTextLength();

    // Screen cursor hook: the widget library installs a function that shows
    // cursor c (nonzero) or restores the previous one (0).
    static std::function<void(int)> &cursorHook();

    // For statements of this session.
    OCIEnv *envHandle() const { return m_env; }
    OCISvcCtx *serviceContext() const { return m_svc; }
    OCIError *errorHandle() const { return m_err; }
    void lock();
    void unlock();
    void registerQuery(TOracleQuery *query);
    void unregisterQuery(TOracleQuery *query);
    // Datasets on this session: closed when it logs off, cut loose when it goes.
    void registerDataSet(TOracleDataSet *dataSet);
    void unregisterDataSet(TOracleDataSet *dataSet);
    // Raises EOracleError for an error status of a client call.
    void check(int status, OCIError *err);
    static void checkStatus(int status, OCIError *err);

private:
    void attach();
    void freeHandles();
    void afterLogOn();
    void applySessionSettings();

    bool m_connected = false;
    bool m_threadSafe = false;
    bool m_attached = false;
    bool m_external = false;
    bool m_sessionBegun = false;
    QString m_warningText;
    QString m_serverVersion;
    int m_dateTextLength = 0;
    int m_bytesPerCharacter = 0;
    OCIEnv *m_env = nullptr;
    OCIError *m_err = nullptr;
    OCIError *m_err2 = nullptr;
    OCISvcCtx *m_svc = nullptr;
    OCIServer *m_srv = nullptr;
    OCISession *m_usr = nullptr;
    std::recursive_mutex m_mutex;
    QList<TOracleQuery *> m_queries;
    QList<TOracleDataSet *> m_dataSets;
    std::unique_ptr<TOracleQuery> m_internalQuery;
    std::unique_ptr<TDBMS_Output> m_dbmsOutput;
};

// Locks a session's mutex (when it is thread-safe) and shows its cursor for
// the lifetime of one client call.
class SessionCall {
public:
    SessionCall(TOracleSession *session, int cursor);
    ~SessionCall();
    SessionCall(const SessionCall &) = delete;
    SessionCall &operator=(const SessionCall &) = delete;

private:
    TOracleSession *m_session;
    int m_cursor;
};

// The session's wrapper of the dbms_output package.
class TDBMS_Output {
public:
    explicit TDBMS_Output(TOracleSession *session, QString package = QStringLiteral("dbms_output"));
    ~TDBMS_Output();
    void Enable(int bufferSize);
    void Disable();
    // One line; status 0 when a line was returned.
    QString GetLine(int &status);

    // The anonymous block that calls procedure with parameters as binds.
    static QStringList callBlock(const QString &package, const QString &procedure, const QStringList &parameters);

private:
    TOracleSession *m_session;
    QString m_package;
    std::unique_ptr<TOracleQuery> m_query;
};

} // namespace orvix

#pragma once
// A SQL statement with named bind variables and, for a query, the
// description of its select list and a buffer of fetched rows.

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

struct OCIStmt;
struct OCIError;
struct OCIRowid;
struct OCIBind;
struct OCIDefine;

namespace orvix {

class TOracleSession;
class TQueryThread;
class TOracleQuery;

// Variable and column type codes: the Oracle external type numbers.
enum : int {
    otSubst = 1,
    otInteger = 3,
    otFloat = 4,
    otString = 5,
    otLong = 8,
    otPLSQLString = 10,
    otDate = 12,
    otLongRaw = 24,
    otChar = 97,
    otObject = 108,
    otReference = 110,
    otCLOB = 112,
    otBLOB = 113,
    otBFile = 114,
    otCursor = 116,
};

struct TVariableData {
    QString Name; // ":" + upper case
    int Type = otString;
    int ElementSize = 0;
    std::vector<char> Buffer;
    std::vector<short> Indicators;
    std::vector<unsigned short> Lengths; // LONG and LONG RAW
    int ElementCount = 1;
    int LowBound = 0;
    int ActualLength = 0;
    bool PLSQLTable = false;
    int TableSize = 0;
    unsigned UsedLength = 0;
    bool Complex = false;
    TOracleQuery *CursorQuery = nullptr; // the statement a cursor variable fills
    // Binding state
    OCIBind *BindHandle = nullptr;
    const void *BoundBuffer = nullptr;
    int BoundSize = 0;
    int BoundCount = 0;
};

// The declared variables of a statement, in declaration order.
using TVariables = std::vector<std::unique_ptr<TVariableData>>;

struct TLongPiece {
    std::vector<char> Data;
    unsigned Length = 0;
};

struct TFieldData {
    QString Name;
    int InternalType = 0;
    int InternalSize = 0;
    int Precision = 0;
    int Scale = 0;
    bool Nullable = true;
    int ExternalType = otString;
    bool ExactNumber = false; // a NUMBER fetched as its exact text
    int BufferSize = 0;       // bytes per row
    std::vector<char> Buffer;
    std::vector<short> Indicators;
    std::vector<unsigned short> Lengths;
    std::vector<unsigned short> ReturnCodes;
    OCIDefine *DefineHandle = nullptr;
    // LONG and LONG RAW: the pieces of the current row.
    std::vector<TLongPiece> Pieces;
    short LongIndicator = 0;
    unsigned short LongReturnCode = 0;
};

class TOracleQuery : public QObject {
public:
    explicit TOracleQuery(QObject *parent = nullptr);
    ~TOracleQuery() override;

    TOracleSession *Session() const { return m_session; }
    void setSession(TOracleSession *session);

    QStringList SQL;
    int ReadBuffer = 25;
    bool Optimize = true;
    bool Debug = false;
    int Cursor = 0;
    bool StringFieldsOnly = false;
    bool Threaded = false;
    bool ThreadSynchronized = true;

    std::function<void(TOracleQuery *)> BeforeQuery;
    std::function<void(TOracleQuery *)> AfterQuery;
    // (query, element index, continue flag, error code, message)
    std::function<void(TOracleQuery *, int, bool &, int, const QString &)> OnArrayError;
    std::function<void(TOracleQuery *)> OnThreadExecuted;
    std::function<void(TOracleQuery *)> OnThreadRecord;
    std::function<void(TOracleQuery *)> OnThreadFinished;
    std::function<void(TOracleQuery *, int, const QString &)> OnThreadError;

    // Shows the text of a Debug execution; the widget library installs a
    // message box.
    static std::function<void(const QString &)> &debugHook();

    void Execute();
    void Describe();
    int ExecuteArray(int index, int count);
    void Next();
    bool Eof() const { return m_eof; }
    void Close();
    void Clear();

    // Variables
    void DeclareVariable(const QString &name, int type);
    void DeclareArray(const QString &name, int type, int tableSize); // a PL/SQL table
    void SetVariable(const QString &name, const QVariant &value);
    QVariant GetVariable(const QString &name) const;
    void DeleteVariable(const QString &name);
    void DeleteVariables();
    void ClearVariables();
    int VariableCount() const { return int(m_variables.size()); }
    QString VariableName(int i) const;
    int VariableType(int i) const;
    TVariableData *findVariable(const QString &name) const;
    const TVariables &Variables() const { return m_variables; }
    static QString normalizedVariableName(const QString &name);

    // Columns
    int FieldCount() const { return int(m_fields.size()); }
    QString FieldName(int i) const;
    int FieldType(int i) const; // the external type
    int FieldInternalType(int i) const;
    int FieldSize(int i) const;
    int FieldPrecision(int i) const;
    int FieldScale(int i) const;
    bool FieldOptional(int i) const;
    int FieldIndex(const QString &name) const;
    int FieldIndexOrRaise(const QString &name) const;
    QVariant Field(int i) const;
    QVariant Field(const QString &name) const { return Field(FieldIndexOrRaise(name)); }
    QString FieldAsString(int i) const;
    QString FieldAsString(const QString &name) const { return FieldAsString(FieldIndexOrRaise(name)); }
    int FieldAsInteger(int i) const;
    int FieldAsInteger(const QString &name) const { return FieldAsInteger(FieldIndexOrRaise(name)); }
    double FieldAsFloat(int i) const;
    double FieldAsFloat(const QString &name) const { return FieldAsFloat(FieldIndexOrRaise(name)); }
    QDateTime FieldAsDate(int i) const;
    QDateTime FieldAsDate(const QString &name) const { return FieldAsDate(FieldIndexOrRaise(name)); }
    bool FieldIsNull(int i) const;
    bool FieldIsNull(const QString &name) const { return FieldIsNull(FieldIndexOrRaise(name)); }
    // Copies length bytes from offset of a LONG or LONG RAW value; returns
    // the number copied.
    int GetLongField(int i, void *buffer, int offset, int length) const;

    int RowCount() const;
    int RowsProcessed() const;
    int SQLType() const { return m_kind; }
    int ErrorLine() const { return m_errorLine; }
    int ErrorColumn() const { return m_errorColumn; }
    // How often this statement sent its text to the client for parsing.
    int ParseCount() const { return m_parseCount; }
    // Text of the ROWID of the last row processed.
    QString RowId();
    bool ThreadIsRunning() const;
    void BreakThread();

    // Bind-variable occurrences: upper-cased name (with ":") and the
    // 1-based position of its ":".
    struct Occurrence {
        QString name;
        int position;
    };
    static std::vector<Occurrence> scanVariables(const QString &text, bool keepDuplicates);
    // The text sent to the client: joined lines, substitution applied,
    // CRs removed, a single blank when empty.
    QString buildText() const;

    // Line and column (1-based) of a byte offset into UTF-8 text.
    static void errorPosition(const QByteArray &text, int offset, int &line, int &column);

    // DATE values carry no time zone: they are read as QDateTime in UTC, so
    // that every wall-clock value (also one inside a daylight-saving gap)
    // survives unchanged; values written take the date and time fields of
    // whatever QDateTime they are given.
    // Day numbers as the access layer's date arithmetic counts them (days
    // since 1899-12-30, the fraction being the time of day).
    static double dateTimeToDayNumber(const QDateTime &value);
    static QDateTime dayNumberToDateTime(double dayNumber);
    static QByteArray encodeOracleDate(const QDateTime &value);
    static QDateTime decodeOracleDate(const char *bytes);
    // The base-64 text of an extended ROWID, or the restricted form when
    // the object number is 0.
    static QString rowidText(unsigned objectNumber, unsigned relativeFile, unsigned block, unsigned row);

    // The column layout a describe chooses for NUMBER(precision, scale).
    struct NumberLayout {
        int externalType;
        int bufferSize;
        bool exact;
    };
    static NumberLayout numberLayout(int precision, int scale, bool stringsOnly, int integerPrecision,
                                     int floatPrecision);

private:
    friend class TQueryThread;
    void executeInternal(bool describeOnly, int index, int count, int *processed);
    void fillFromOpenedCursor();
    void checkSession() const;
    void open();
    void parse();
    void bind(int &iterations);
    void describe();
    void define();
    void fetch();
    void computeErrorPosition();
    void freeStatement();
    void forgetDescription();
    void runEvent(const std::function<void()> &event);
    const TFieldData &fieldForRead(int i) const;
    const TFieldData &fieldAt(int i) const;
    bool isNullAt(const TFieldData &f) const;
    void assignElement(TVariableData &v, int element, const QVariant &value);
    QVariant elementValue(const TVariableData &v, int element) const;
    QString longText(const TFieldData &f) const;
    // The current row's value of column i as otString, otInteger, otFloat or
    // otDate: the one conversion behind the FieldAs... functions.
    QVariant fieldAs(int i, int type) const;
    QByteArray longBytes(const TFieldData &f) const;
    static int longCallback(void *context, OCIDefine *define, unsigned iter, void **buffer, unsigned **length,
                            unsigned char *piece, void **indicator, unsigned short **returnCode);

    TOracleSession *m_session = nullptr;
    TVariables m_variables;
    std::vector<std::unique_ptr<TFieldData>> m_fields;
    QString m_parsedText;
    QByteArray m_parsedUtf8;
    int m_kind = -1;
    bool m_described = false;
    int m_batchRows = 0;
    int m_rowsInBuffer = 0;
    int m_currentIndex = 0;
    int m_rowsBefore = 0;
    bool m_eof = true;
    bool m_afterQueryFired = false;
    int m_errorLine = 0;
    int m_errorColumn = 0;
    int m_parseCount = 0;
    std::atomic<int> m_executing{0}; // 0 idle, 1 executing, 2 fetching
    OCIStmt *m_stmt = nullptr;
    OCIError *m_err = nullptr;
    OCIError *m_err2 = nullptr;
    OCIRowid *m_rowid = nullptr;
    bool m_hasLong = false;
    std::unique_ptr<TQueryThread> m_thread;
};

} // namespace orvix

Q_DECLARE_METATYPE(orvix::TOracleQuery *)

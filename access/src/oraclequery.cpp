// Executing a statement: its handles, parsing, binding, describing, defining
// and fetching, threaded or not.
#include "orvix/access/oraclequery.h"

#include "ociapi.h"
#include "orvix/access/ociclient.h"
#include "orvix/access/oracleerror.h"
#include "orvix/access/oraclesession.h"
#include "querysupport.h"
#include "querythread.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace orvix {

using namespace querysupport;

namespace {

const OciApi &api()
{
    return ociApi();
}

QString complexKindName(int type)
{
    switch (type) {
    case otObject:
        return QStringLiteral("Object");
    case otReference:
        return QStringLiteral("Reference");
    case otCLOB:
    case otBLOB:
    case otBFile:
        return QStringLiteral("LOB");
    default:
        return QStringLiteral("Cursor");
    }
}

} // namespace

TOracleQuery::TOracleQuery(QObject *parent) : QObject(parent) {}

TOracleQuery::~TOracleQuery()
{
    if (ThreadIsRunning())
        BreakThread();
    m_thread.reset();
    try {
        Close();
    } catch (const EAccessError &) {
    }
    if (m_session)
        m_session->unregisterQuery(this);
}

std::function<void(const QString &)> &TOracleQuery::debugHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

void TOracleQuery::setSession(TOracleSession *session)
{
    if (session == m_session)
        return;
    if (m_session) {
        try {
            Close();
        } catch (const EAccessError &) {
        }
        m_session->unregisterQuery(this);
    }
    m_session = session;
    if (m_session)
        m_session->registerQuery(this);
}

// ---------------------------------------------------------------------------
// Statement handles

void TOracleQuery::checkSession() const
{
    if (!m_session)
        throw EAccessError(QStringLiteral("Session undefined"));
}

void TOracleQuery::open()
{
    if (m_err)
        return;
    const OciApi &a = api();
    OCIEnv *env = m_session->envHandle();
    a.OCIHandleAlloc(env, reinterpret_cast<dvoid **>(&m_err), OCI_HTYPE_ERROR, 0, nullptr);
    a.OCIHandleAlloc(env, reinterpret_cast<dvoid **>(&m_err2), OCI_HTYPE_ERROR, 0, nullptr);
    a.OCIDescriptorAlloc(env, reinterpret_cast<dvoid **>(&m_rowid), OCI_DTYPE_ROWID, 0, nullptr);
}

void TOracleQuery::freeStatement()
{
    if (m_stmt && api().OCIHandleFree)
        api().OCIHandleFree(m_stmt, OCI_HTYPE_STMT);
    m_stmt = nullptr;
    for (auto &v : m_variables) {
        v->BindHandle = nullptr;
        v->BoundBuffer = nullptr;
    }
    for (auto &f : m_fields)
        f->DefineHandle = nullptr;
}

void TOracleQuery::forgetDescription()
{
    m_fields.clear();
    m_described = false;
    m_hasLong = false;
    m_batchRows = 0;
}

void TOracleQuery::Close()
{
    if (!m_err && !m_stmt)
        return;
    const OciApi &a = api();
    {
        SessionCall call(m_session, 0);
        freeStatement();
        if (a.OCIHandleFree) {
            if (m_err)
                a.OCIHandleFree(m_err, OCI_HTYPE_ERROR);
            if (m_err2)
                a.OCIHandleFree(m_err2, OCI_HTYPE_ERROR);
        }
        if (m_rowid && a.OCIDescriptorFree)
            a.OCIDescriptorFree(m_rowid, OCI_DTYPE_ROWID);
    }
    m_err = m_err2 = nullptr;
    m_rowid = nullptr;
    m_parsedText.clear();
    m_parsedUtf8.clear();
    forgetDescription();
    m_eof = true;
    m_rowsInBuffer = 0;
}

void TOracleQuery::Clear()
{
    if (m_session && m_session->Connected())
        Close();
    m_variables.clear();
    SQL.clear();
    m_parsedText.clear();
    forgetDescription();
}

void TOracleQuery::computeErrorPosition()
{
    m_errorLine = m_errorColumn = 0;
    if (!m_stmt)
        return;
    ub2 offset = 0;
    const ub4 attribute = OciClient::instance().oci8iPresent() ? OCI_ATTR_PARSE_ERROR_OFFSET
                                                               : OCI_ATTR_PARSE_ERROR_OFFSET_V80;
    if (api().OCIAttrGet(m_stmt, OCI_HTYPE_STMT, &offset, nullptr, attribute, m_err2) != OCI_SUCCESS)
        return;
    errorPosition(m_parsedUtf8, offset, m_errorLine, m_errorColumn);
}

void TOracleQuery::parse()
{
    open();
    const QString text = buildText();
    bool forceParse = false;
    for (const auto &v : m_variables)
        if (v->Type == otLong || v->Type == otLongRaw || v->PLSQLTable || v->ElementCount > 1)
            forceParse = true;
    static const int reusable[] = {3, 4, 5, 9, 33, 34, 35, 54, 55, 56};
    const bool kindReusable = std::find(std::begin(reusable), std::end(reusable), m_kind) != std::end(reusable);
    if (!forceParse && Optimize && m_stmt && text == m_parsedText && kindReusable)
        return;
    const OciApi &a = api();
    forgetDescription();
    freeStatement();
    m_parsedText.clear();
    a.OCIHandleAlloc(m_session->envHandle(), reinterpret_cast<dvoid **>(&m_stmt), OCI_HTYPE_STMT, 0, nullptr);
    ub4 zero = 0;
    a.OCIAttrSet(m_stmt, OCI_HTYPE_STMT, &zero, sizeof zero, OCI_ATTR_PREFETCH_ROWS, m_err);
    a.OCIAttrSet(m_stmt, OCI_HTYPE_STMT, &zero, sizeof zero, OCI_ATTR_PREFETCH_MEMORY, m_err);
    m_parsedUtf8 = text.toUtf8();
    ++m_parseCount;
    const sword status = a.OCIStmtPrepare(m_stmt, m_err, reinterpret_cast<const OraText *>(m_parsedUtf8.constData()),
                                          ub4(m_parsedUtf8.size()), OCI_NTV_SYNTAX, OCI_DEFAULT);
    if (status != OCI_SUCCESS && status != OCI_SUCCESS_WITH_INFO) {
        computeErrorPosition();
        TOracleSession::checkStatus(status, m_err);
    }
    ub2 type = 0;
    a.OCIAttrGet(m_stmt, OCI_HTYPE_STMT, &type, nullptr, OCI_ATTR_STMT_TYPE, m_err);
    switch (type) {
    case OCI_STMT_SELECT:
        m_kind = 4;
        break;
    case OCI_STMT_UPDATE:
        m_kind = 5;
        break;
    case OCI_STMT_DELETE:
        m_kind = 9;
        break;
    case OCI_STMT_INSERT:
        m_kind = 3;
        break;
    case OCI_STMT_BEGIN:
    case OCI_STMT_DECLARE:
        m_kind = 34;
        break;
    default:
        m_kind = -1;
    }
    m_parsedText = text;
}

void TOracleQuery::bind(int &iterations)
{
    const OciApi &a = api();
    iterations = 1;
    int arrayCount = 0;
    for (const auto &v : m_variables) {
        if (v->Type == otSubst || v->PLSQLTable || v->ElementCount <= 1)
            continue;
        if (arrayCount != 0 && arrayCount != v->ElementCount)
            throw EAccessError(QStringLiteral("All arrays must be of equal size for Array DML"));
        arrayCount = v->ElementCount;
    }
    if (arrayCount > 1)
        iterations = arrayCount;
    // A string variable carries at most the 4000 bytes the server takes in a
    // VARCHAR2. Its text is already in the bytes the server stores, so a
    // character set of wider characters must not shorten it further: that
    // would silently cut values that fit.
    const int maxString = 4000;
    for (auto &vp : m_variables) {
        TVariableData &v = *vp;
        if (v.Type == otSubst)
            continue;
        if (v.Complex && v.Type != otCursor)
            throw EAccessError(complexKindName(v.Type) + QStringLiteral(" variable ") + v.Name
                               + QStringLiteral(" cannot be nil"));
        if (v.Type == otCursor && !v.CursorQuery)
            throw EAccessError(QStringLiteral("Cursor variable ") + v.Name + QStringLiteral(" cannot be nil"));
        void *buffer = v.Buffer.data();
        int size = v.ElementSize;
        ub2 type = ub2(v.Type);
        ub2 *lengths = nullptr;
        if (v.Type == otPLSQLString)
            type = SQLT_STR;
        if (v.Type == otString || v.Type == otChar)
            size = std::min(size, maxString + 1);
        if (v.Type == otLong || v.Type == otLongRaw) {
            size = v.ActualLength;
            if (v.ActualLength <= 65535) {
                v.Lengths.assign(1, ub2(v.ActualLength));
                lengths = v.Lengths.data();
            }
        }
        if (v.Type == otCursor) {
            TOracleQuery *target = v.CursorQuery;
            target->checkSession();
            target->Clear();
            target->open();
            a.OCIHandleAlloc(m_session->envHandle(), reinterpret_cast<dvoid **>(&target->m_stmt), OCI_HTYPE_STMT,
                             0, nullptr);
            target->m_kind = 4;
            target->m_parsedText = QStringLiteral("(cursor)");
            buffer = &target->m_stmt;
            size = 0;
            type = SQLT_RSET;
            v.BoundBuffer = nullptr;
        }
        if (v.BindHandle && v.BoundBuffer == buffer && v.BoundSize == size && v.BoundCount == v.ElementCount
            && v.Type != otLong && v.Type != otLongRaw)
            continue;
        const QByteArray placeholder = v.Name.toUtf8();
        // OCI reads and writes the current element count of a PL/SQL table
        // through this pointer at execution time, so it must stay valid.
        static_assert(sizeof(v.UsedLength) == sizeof(ub4));
        const sword status = a.OCIBindByName(
            m_stmt, &v.BindHandle, m_err, reinterpret_cast<const OraText *>(placeholder.constData()),
            sb4(placeholder.size()), buffer, size, type, v.Indicators.data(), lengths, nullptr,
            v.PLSQLTable ? ub4(v.TableSize) : 0, v.PLSQLTable ? reinterpret_cast<ub4 *>(&v.UsedLength) : nullptr,
            OCI_DEFAULT);
        TOracleSession::checkStatus(status, m_err);
        if (size != v.ElementSize && (v.ElementCount > 1 || v.PLSQLTable) && v.Type != otCursor)
            TOracleSession::checkStatus(a.OCIBindArrayOfStruct(v.BindHandle, m_err, ub4(v.ElementSize),
                                                               sizeof(sb2), sizeof(ub2), 0),
                                        m_err);
        v.BoundBuffer = buffer;
        v.BoundSize = size;
        v.BoundCount = v.ElementCount;
    }
}

void TOracleQuery::describe()
{
    const OciApi &a = api();
    ub4 count = 0;
    TOracleSession::checkStatus(a.OCIAttrGet(m_stmt, OCI_HTYPE_STMT, &count, nullptr, OCI_ATTR_PARAM_COUNT, m_err),
                                m_err);
    m_fields.clear();
    m_hasLong = false;
    const TSessionPreferences &prefs = m_session->Preferences;
    for (ub4 position = 1; position <= count; ++position) {
        OCIParam *param = nullptr;
        const sword status = a.OCIParamGet(m_stmt, OCI_HTYPE_STMT, m_err, reinterpret_cast<dvoid **>(&param), position);
        if (status != OCI_SUCCESS)
            break;
        ub2 size = 0, type = 0;
        sb2 precision = 0; // one byte for explicit describes, two for statements
        sb1 scale = 0;
        ub1 nullable = 1;
        OraText *name = nullptr;
        ub4 nameLength = 0;
        a.OCIAttrGet(param, OCI_DTYPE_PARAM, &size, nullptr, OCI_ATTR_DATA_SIZE, m_err);
        a.OCIAttrGet(param, OCI_DTYPE_PARAM, &type, nullptr, OCI_ATTR_DATA_TYPE, m_err);
        a.OCIAttrGet(param, OCI_DTYPE_PARAM, &name, &nameLength, OCI_ATTR_NAME, m_err);
        a.OCIAttrGet(param, OCI_DTYPE_PARAM, &precision, nullptr, OCI_ATTR_PRECISION, m_err);
        a.OCIAttrGet(param, OCI_DTYPE_PARAM, &scale, nullptr, OCI_ATTR_SCALE, m_err);
        a.OCIAttrGet(param, OCI_DTYPE_PARAM, &nullable, nullptr, OCI_ATTR_IS_NULL, m_err);
        a.OCIDescriptorFree(param, OCI_DTYPE_PARAM);

        auto f = std::make_unique<TFieldData>();
        f->Name = leftChars(QString::fromUtf8(reinterpret_cast<const char *>(name), qsizetype(nameLength)), 30);
        f->InternalType = type;
        f->InternalSize = size;
        f->Precision = precision;
        f->Scale = scale;
        f->Nullable = nullable != 0;
        switch (type) {
        case SQLT_NUM: {
            const NumberLayout layout = numberLayout(precision, scale, StringFieldsOnly, prefs.IntegerPrecision,
                                                     prefs.FloatPrecision);
            f->ExternalType = layout.externalType;
            f->BufferSize = layout.bufferSize;
            f->ExactNumber = layout.exact;
            break;
        }
        case SQLT_LNG:
        case SQLT_LBI:
            f->ExternalType = type;
            f->BufferSize = 0;
            m_hasLong = true;
            break;
        case SQLT_RID:
        case SQLT_RDD:
            f->ExternalType = otString;
            f->BufferSize = 19;
            break;
        case SQLT_DAT:
            if (StringFieldsOnly) {
                f->ExternalType = otString;
                f->BufferSize = m_session->dateTextLength() + 1;
            } else {
                f->ExternalType = otDate;
                f->BufferSize = 7;
            }
            break;
        case SQLT_BIN:
            f->ExternalType = otString;
            f->BufferSize = 2 * size + 1;
            break;
        case SQLT_OSL:
            f->ExternalType = otString;
            f->BufferSize = 255;
            break;
        case SQLT_NTY:
        case SQLT_REF:
        case SQLT_CLOB:
        case SQLT_BLOB:
        case SQLT_BFILEE:
        case SQLT_RSET:
            throw EAccessError(QStringLiteral("Column ") + f->Name
                               + QStringLiteral(": object, reference, LOB and cursor columns cannot be fetched yet"));
        default:
            f->ExternalType = otString;
            f->BufferSize = size + 1;
            break;
        }
        m_fields.push_back(std::move(f));
    }
    m_batchRows = m_hasLong ? 1 : std::max(1, ReadBuffer);
    for (auto &f : m_fields) {
        f->Buffer.assign(size_t(f->BufferSize) * m_batchRows, 0);
        f->Indicators.assign(m_batchRows, -1);
        f->Lengths.assign(m_batchRows, 0);
        f->ReturnCodes.assign(m_batchRows, 0);
    }
    m_described = true;
}

int TOracleQuery::longCallback(void *context, OCIDefine *, unsigned, void **buffer, unsigned **length,
                               unsigned char *piece, void **indicator, unsigned short **returnCode)
{
    auto *f = static_cast<TFieldData *>(context);
    size_t size = 2000;
    if (!f->Pieces.empty()) {
        const size_t last = f->Pieces.back().Data.size();
        size = last < 32000 ? std::min<size_t>(last * 2, 32000) : 32000;
    }
    TLongPiece p;
    p.Data.assign(size, 0);
    p.Length = unsigned(size);
    f->Pieces.push_back(std::move(p));
    TLongPiece &added = f->Pieces.back();
    *buffer = added.Data.data();
    *length = &added.Length;
    *piece = f->Pieces.size() == 1 ? OCI_FIRST_PIECE : OCI_NEXT_PIECE;
    *indicator = &f->LongIndicator;
    *returnCode = &f->LongReturnCode;
    return OCI_CONTINUE;
}

void TOracleQuery::define()
{
    const OciApi &a = api();
    for (size_t i = 0; i < m_fields.size(); ++i) {
        TFieldData &f = *m_fields[i];
        if (f.ExternalType == otLong || f.ExternalType == otLongRaw) {
            TOracleSession::checkStatus(a.OCIDefineByPos(m_stmt, &f.DefineHandle, m_err, ub4(i + 1), nullptr,
                                                         0x7FFFFFFF, ub2(f.ExternalType), nullptr, nullptr, nullptr,
                                                         OCI_DYNAMIC_FETCH),
                                        m_err);
            TOracleSession::checkStatus(
                a.OCIDefineDynamic(f.DefineHandle, m_err, &f, reinterpret_cast<OCICallbackDefine>(&longCallback)),
                m_err);
            continue;
        }
        TOracleSession::checkStatus(a.OCIDefineByPos(m_stmt, &f.DefineHandle, m_err, ub4(i + 1), f.Buffer.data(),
                                                     f.BufferSize, ub2(f.ExternalType), f.Indicators.data(),
                                                     f.Lengths.data(), f.ReturnCodes.data(), OCI_DEFAULT),
                                    m_err);
    }
}

void TOracleQuery::fetch()
{
    const OciApi &a = api();
    for (auto &f : m_fields)
        if (f->ExternalType == otLong || f->ExternalType == otLongRaw) {
            f->Pieces.clear();
            f->LongIndicator = 0;
        }
    ub4 before = 0;
    a.OCIAttrGet(m_stmt, OCI_HTYPE_STMT, &before, nullptr, OCI_ATTR_ROW_COUNT, m_err);
    const int previousState = m_executing.exchange(2);
    sword status;
    {
        SessionCall call(m_session, Cursor);
        status = a.OCIStmtFetch(m_stmt, m_err, ub4(m_batchRows), OCI_FETCH_NEXT, OCI_DEFAULT);
    }
    m_executing = previousState;
    if (status == OCI_ERROR) {
        int code = 0;
        try {
            TOracleSession::checkStatus(status, m_err);
        } catch (const EOracleError &error) {
            code = error.ErrorCode;
            if (code != 1403)
                throw;
        }
    } else {
        TOracleSession::checkStatus(status, m_err);
    }
    ub4 after = 0;
    a.OCIAttrGet(m_stmt, OCI_HTYPE_STMT, &after, nullptr, OCI_ATTR_ROW_COUNT, m_err);
    m_rowsInBuffer = int(after - before);
    m_currentIndex = 0;
}

void TOracleQuery::runEvent(const std::function<void()> &event)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (ThreadSynchronized && app && QThread::currentThread() != app->thread())
        QMetaObject::invokeMethod(app, event, Qt::BlockingQueuedConnection);
    else
        event();
}

void TOracleQuery::Execute()
{
    checkSession();
    if (Threaded) {
        if (ThreadIsRunning())
            throw EAccessError(QStringLiteral("Query thread is still in progress"));
        if (!m_thread)
            m_thread = std::make_unique<TQueryThread>(this);
        m_thread->start();
        return;
    }
    executeInternal(false, 0, -1, nullptr);
}

void TOracleQuery::Describe()
{
    checkSession();
    if (ThreadIsRunning())
        throw EAccessError(QStringLiteral("Query thread is still in progress"));
    executeInternal(true, 0, -1, nullptr);
}

int TOracleQuery::ExecuteArray(int index, int count)
{
    checkSession();
    if (ThreadIsRunning())
        throw EAccessError(QStringLiteral("Query thread is still in progress"));
    int processed = 0;
    executeInternal(false, index, count, &processed);
    return processed;
}

void TOracleQuery::executeInternal(bool describeOnly, int index, int count, int *processedOut)
{
    checkSession();
    ub4 mode = describeOnly ? OCI_DESCRIBE_ONLY : (m_session->AutoCommit ? OCI_COMMIT_ON_SUCCESS : OCI_DEFAULT);
    m_eof = true;
    m_rowsInBuffer = 0;
    m_currentIndex = 0;
    m_rowsBefore = 0;
    m_afterQueryFired = false;
    OciClient::instance().load();
    if (!m_session->Connected())
        throw EAccessError(QStringLiteral("Not logged on"));
    if (BeforeQuery && !describeOnly)
        BeforeQuery(this);
    if (Debug && !describeOnly && debugHook()) {
        QString text = buildText();
        for (const auto &v : m_variables) {
            QString value;
            if (v->PLSQLTable)
                value = QStringLiteral("(PL/SQL Table)");
            else if (v->ElementCount > 1)
                value = QStringLiteral("(Array)");
            else if (v->Type == otCLOB)
                value = QStringLiteral("(CLOB)");
            else if (v->Type == otBLOB)
                value = QStringLiteral("(BLOB)");
            else if (v->Type == otBFile)
                value = QStringLiteral("(BFile)");
            else if (v->Type == otCursor)
                value = QStringLiteral("(Cursor)");
            else if (v->Type == otObject)
                value = QStringLiteral("(Object)");
            else if (v->Type == otReference)
                value = QStringLiteral("(Reference)");
            else if (v->Type == otLong)
                value = QStringLiteral("(Long)");
            else if (v->Type == otLongRaw)
                value = QStringLiteral("(Long Raw)");
            else if (v->Indicators[0] == -1)
                value = QStringLiteral("Null");
            else
                value = elementValue(*v, 0).toString();
            text += QLatin1Char('\n') + v->Name + QStringLiteral(" = ") + value;
        }
        debugHook()(text);
    }

    const OciApi &a = api();
    m_executing = 1;
    struct Idle {
        std::atomic<int> &state;
        ~Idle() { state = 0; }
    } idle{m_executing};

    parse();
    int iterations = 1;
    bind(iterations);
    OCISvcCtx *svc = m_session->serviceContext();

    if (m_kind != 4) {
        if (describeOnly) {
            SessionCall call(m_session, Cursor);
            TOracleSession::checkStatus(a.OCIStmtExecute(svc, m_stmt, m_err, 1, 0, nullptr, nullptr, OCI_DESCRIBE_ONLY),
                                        m_err);
            return;
        }
        const int start = std::max(0, index);
        const int end = count < 0 ? iterations : std::min(iterations, start + count);
        const bool perElement = end - start > 1 && m_kind != 3;
        int total = 0;
        int at = start;
        while (at < end) {
            // INSERT ... VALUES processes one row per element, so the row
            // count of a failed batch names the failing element; other DML
            // runs element by element to know which one failed.
            const int chunk = perElement ? 1 : end - at;
            sword status;
            {
                SessionCall call(m_session, Cursor);
                status = a.OCIStmtExecute(svc, m_stmt, m_err, ub4(chunk), ub4(at), nullptr, nullptr, mode);
            }
            ub4 rows = 0;
            a.OCIAttrGet(m_stmt, OCI_HTYPE_STMT, &rows, nullptr, OCI_ATTR_ROW_COUNT, m_err2);
            if (status == OCI_SUCCESS || status == OCI_SUCCESS_WITH_INFO || status == OCI_NO_DATA) {
                total += int(rows);
                at += chunk;
                continue;
            }
            int code = 0;
            QString message;
            try {
                TOracleSession::checkStatus(status, m_err);
            } catch (const EOracleError &error) {
                code = error.ErrorCode;
                message = error.Message();
            }
            computeErrorPosition();
            const int failed = perElement ? at : at + int(rows);
            total += int(rows);
            if (!OnArrayError || end - start <= 1) {
                m_parsedText.clear();
                if (processedOut)
                    *processedOut = total;
                throw EOracleError(message, code);
            }
            bool carryOn = true;
            OnArrayError(this, failed, carryOn, code, message);
            if (!carryOn)
                break;
            at = failed + 1;
        }
        ub2 function = 0;
        if (a.OCIAttrGet(m_stmt, OCI_HTYPE_STMT, &function, nullptr, OCI_ATTR_SQLFNCODE, m_err2) == OCI_SUCCESS
            && function != 0)
            m_kind = function;
        // Cursors the statement opened: their statements are executed
        // already and are now described and fetched from.
        for (const auto &v : m_variables)
            if (v->Type == otCursor && v->CursorQuery)
                v->CursorQuery->fillFromOpenedCursor();
        if (processedOut)
            *processedOut = total;
        if (AfterQuery)
            AfterQuery(this);
        return;
    }

    // A query.
    if (!(describeOnly && m_described)) {
        sword status;
        {
            SessionCall call(m_session, Cursor);
            status = a.OCIStmtExecute(svc, m_stmt, m_err, 0, 0, nullptr, nullptr,
                                      describeOnly ? OCI_DESCRIBE_ONLY : OCI_DEFAULT);
        }
        if (status == OCI_ERROR) {
            int code = 0;
            QString message;
            try {
                TOracleSession::checkStatus(status, m_err);
            } catch (const EOracleError &error) {
                code = error.ErrorCode;
                message = error.Message();
            }
            if (code != 1403) {
                computeErrorPosition();
                m_parsedText.clear();
                throw EOracleError(message, code);
            }
        } else if (status != OCI_SUCCESS && status != OCI_SUCCESS_WITH_INFO && status != OCI_NO_DATA) {
            computeErrorPosition();
            m_parsedText.clear();
            TOracleSession::checkStatus(status, m_err);
        }
    }
    if (!m_described) {
        describe();
        define();
    }
    if (describeOnly) {
        m_eof = true;
        return;
    }
    fetch();
    m_eof = m_rowsInBuffer == 0;
    if (processedOut)
        *processedOut = m_rowsInBuffer;
    if (m_eof && !m_afterQueryFired) {
        m_afterQueryFired = true;
        if (AfterQuery)
            AfterQuery(this);
    }
}

void TOracleQuery::fillFromOpenedCursor()
{
    m_executing = 1;
    struct Idle {
        std::atomic<int> &state;
        ~Idle() { state = 0; }
    } idle{m_executing};
    m_eof = true;
    m_rowsInBuffer = m_currentIndex = m_rowsBefore = 0;
    m_afterQueryFired = false;
    forgetDescription();
    describe();
    define();
    fetch();
    m_eof = m_rowsInBuffer == 0;
}

void TOracleQuery::Next()
{
    checkSession();
    if (m_eof)
        return;
    if (!m_session->Connected())
        throw EAccessError(QStringLiteral("Not logged on"));
    ++m_currentIndex;
    if (m_currentIndex >= m_rowsInBuffer) {
        if (m_rowsInBuffer < m_batchRows) {
            m_rowsBefore += m_rowsInBuffer;
            m_currentIndex = m_rowsInBuffer;
            m_eof = true;
        } else {
            m_rowsBefore += m_rowsInBuffer;
            try {
                fetch();
            } catch (...) {
                // No current row after a failed fetch.
                m_rowsInBuffer = 0;
                m_currentIndex = 0;
                m_eof = true;
                throw;
            }
            m_eof = m_rowsInBuffer == 0;
        }
    }
    if (m_eof && !m_afterQueryFired) {
        m_afterQueryFired = true;
        if (AfterQuery)
            AfterQuery(this);
    }
}

int TOracleQuery::RowCount() const
{
    if (m_eof)
        return m_rowsBefore;
    return m_rowsBefore + m_currentIndex + 1;
}

int TOracleQuery::RowsProcessed() const
{
    if (!m_stmt || !api().OCIAttrGet)
        return 0;
    ub4 rows = 0;
    api().OCIAttrGet(m_stmt, OCI_HTYPE_STMT, &rows, nullptr, OCI_ATTR_ROW_COUNT, m_err2);
    return int(rows);
}

QString TOracleQuery::RowId()
{
    if (!m_stmt || !m_rowid)
        return {};
    const OciApi &a = api();
    SessionCall call(m_session, 0);
    TOracleSession::checkStatus(a.OCIAttrGet(m_stmt, OCI_HTYPE_STMT, m_rowid, nullptr, OCI_ATTR_ROWID, m_err2),
                                m_err2);
    if (a.OCIRowidToChar) {
        OraText text[64];
        ub2 length = sizeof text;
        if (a.OCIRowidToChar(m_rowid, text, &length, m_err2) == OCI_SUCCESS)
            return QString::fromLatin1(reinterpret_cast<const char *>(text), length);
    }
    // The descriptor begins with the parts of the ROWID.
    OCIRowidParts parts;
    std::memcpy(&parts, m_rowid, sizeof parts);
    return rowidText(parts.objnum, parts.relfile, parts.block, parts.row);
}

} // namespace orvix

#include "orvix/access/ociclient.h"

#include "orvix/access/oracleerror.h"
#include "ociapi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>
#include <QVersionNumber>
#include <QXmlStreamReader>
#include <dlfcn.h>
#include <algorithm>
#include <unistd.h>

namespace orvix {

bool OciClient::forceV7 = false;

QString ClientEnvironment::variable(const QString &name) const
{
    if (env)
        return env(name);
    return qEnvironmentVariable(name.toLocal8Bit().constData());
}

QStringList ClientEnvironment::commandLine() const
{
    if (arguments)
        return *arguments;
    if (QCoreApplication::instance())
        return QCoreApplication::arguments();
    return {};
}

QString ClientEnvironment::exeDir() const
{
    if (!executableDir.isEmpty())
        return executableDir;
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

QString commandLineParameter(const QStringList &arguments, const QString &name)
{
    const QString key = name.toUpper() + QLatin1Char('=');
    for (const QString &argument : arguments) {
        const qsizetype at = argument.toUpper().indexOf(key);
        if (at >= 0)
            return argument.mid(at + key.size(), 255);
    }
    return {};
}

namespace {

QString inventoryDirectory(const QString &oraInstLoc)
{
    QFile file(oraInstLoc);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1String("inventory_loc="), Qt::CaseInsensitive))
            return line.mid(14).trimmed();
    }
    return {};
}

void readInventory(const QString &oraInstLoc, QList<OracleHome> &homes)
{
    const QString dir = inventoryDirectory(oraInstLoc);
    if (dir.isEmpty())
        return;
    QFile file(dir + QStringLiteral("/ContentsXML/inventory.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("HOME"))
            continue;
        const auto attributes = xml.attributes();
        if (attributes.value(QLatin1String("REMOVED")).compare(QLatin1String("T"), Qt::CaseInsensitive) == 0)
            continue;
        OracleHome home;
        home.name = attributes.value(QLatin1String("NAME")).toString();
        home.directory = attributes.value(QLatin1String("LOC")).toString();
        bool ok = false;
        home.number = attributes.value(QLatin1String("IDX")).toInt(&ok);
        if (!ok)
            home.number = int(homes.size());
        if (!home.name.isEmpty() && !home.directory.isEmpty())
            homes.append(home);
    }
}

void readOratab(const QString &oratab, QList<OracleHome> &homes)
{
    QFile file(oratab);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    int next = 0;
    for (const OracleHome &home : homes)
        next = std::max(next, home.number + 1);
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char(':'));
        if (fields.size() < 2 || fields.at(1).trimmed().isEmpty())
            continue;
        const QString dir = QDir::cleanPath(fields.at(1).trimmed());
        const bool known = std::any_of(homes.begin(), homes.end(), [&](const OracleHome &h) {
            return QDir::cleanPath(h.directory) == dir;
        });
        if (known)
            continue;
        QString name = fields.at(0).trimmed();
        if (name.isEmpty() || name == QLatin1String("*"))
            name = QFileInfo(dir).fileName();
        homes.append({name, dir, next++});
    }
}

} // namespace

QList<OracleHome> readHomeList(const ClientEnvironment &environment)
{
    QList<OracleHome> homes;
    readInventory(environment.oraInstLoc, homes);
    readOratab(environment.oratab, homes);
    std::stable_sort(homes.begin(), homes.end(), [](const OracleHome &a, const OracleHome &b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return homes;
}

const std::vector<const char *> &OciClient::v7Names()
{
    static const std::vector<const char *> names = {
        "orlon", "ologof", "oerhms", "oopen", "oparse", "odefin", "oexfet", "ofen", "oflng", "oclose",
        "odescr", "oexec", "oexn", "ocom", "orol", "ocon", "ocof", "obreak", "obndra", "odessp"};
    return names;
}

const std::vector<const char *> &OciClient::oci8Names()
{
    static const std::vector<const char *> names = {
        "OCIInitialize", "OCIHandleAlloc", "OCIHandleFree", "OCIDescriptorAlloc", "OCIDescriptorFree",
        "OCIEnvInit", "OCIServerAttach", "OCIServerDetach", "OCISessionBegin", "OCISessionEnd",
        "OCILogon", "OCILogoff", "OCIPasswordChange", "OCIStmtPrepare", "OCIBindByPos",
        "OCIBindByName", "OCIBindObject", "OCIBindDynamic", "OCIBindArrayOfStruct",
        "OCIStmtGetPieceInfo", "OCIStmtSetPieceInfo", "OCIStmtExecute", "OCIDefineByPos",
        "OCIDefineObject", "OCIDefineDynamic", "OCIDefineArrayOfStruct", "OCIStmtFetch",
        "OCIStmtGetBindInfo", "OCIDescribeAny", "OCIParamGet", "OCIParamSet", "OCITransStart",
        "OCITransDetach", "OCITransCommit", "OCITransRollback", "OCITransPrepare", "OCITransForget",
        "OCIErrorGet",
        "OCILobAppend", "OCILobAssign", "OCILobCharSetForm", "OCILobCharSetId", "OCILobCopy",
        "OCILobDisableBuffering", "OCILobEnableBuffering", "OCILobErase", "OCILobFileClose",
        "OCILobFileCloseAll", "OCILobFileExists", "OCILobFileGetName", "OCILobFileIsOpen",
        "OCILobFileOpen", "OCILobFileSetName", "OCILobFlushBuffer", "OCILobGetLength",
        "OCILobIsEqual", "OCILobLoadFromFile", "OCILobLocatorIsInit", "OCILobRead", "OCILobTrim",
        "OCILobWrite",
        "OCIBreak", "OCIServerVersion", "OCIAttrGet", "OCIAttrSet", "OCISvcCtxToLda",
        "OCILdaToSvcCtx", "OCIResultSetToStmt",
        "OCIObjectUnpin", "OCIObjectLock", "OCIObjectMarkUpdate", "OCIObjectUnmark",
        "OCIObjectMarkDelete", "OCIObjectFlush", "OCIObjectCopy", "OCIObjectGetTypeRef",
        "OCIObjectGetObjectRef", "OCIObjectGetInd", "OCIObjectExists", "OCIObjectIsLocked",
        "OCIObjectIsDirty", "OCIObjectRefresh", "OCIObjectPinTable", "OCIObjectNew", "OCIObjectPin",
        "OCIObjectFree", "OCITypeByName", "OCIObjectGetAttr", "OCIObjectSetAttr",
        "OCIStringPtr", "OCIStringAssignText", "OCINumberFromInt", "OCINumberToInt",
        "OCINumberFromReal", "OCINumberToReal", "OCINumberToText", "OCINumberFromText", "OCIRawPtr",
        "OCIRawSize", "OCIRawAssignBytes", "OCIRefAssign", "OCIRefClear", "OCIRefIsNull",
        "OCIRefFromHex", "OCIRefHexSize", "OCIRefToHex", "OCICollSize", "OCICollTrim", "OCICollMax",
        "OCICollGetElem", "OCICollAssignElem", "OCICollAppend", "OCITableDelete", "OCICacheFlush"};
    return names;
}

OciClient::OciClient() : m_api(std::make_unique<OciApi>()) {}
OciClient::~OciClient() = default;

const OciApi &ociApi()
{
    return OciClient::instance().api();
}

OciClient &OciClient::instance()
{
    static OciClient client;
    return client;
}

void OciClient::setEnvironment(const ClientEnvironment &environment)
{
    unload();
    m_env = environment;
    m_homesRead = false;
    m_homes.clear();
    m_libraryPath.clear();
    m_pathWasComputed = false;
    presetHomeName.clear();
}

const QList<OracleHome> &OciClient::homeList()
{
    if (!m_homesRead) {
        m_homes = readHomeList(m_env);
        m_homesRead = true;
    }
    return m_homes;
}

void OciClient::lookupHome()
{
    if (m_homeLooked)
        return;
    m_homeLooked = true;
    const QList<OracleHome> &homes = homeList();
    QString requested = commandLineParameter(m_env.commandLine(), QStringLiteral("ORACLEHOME"));
    if (requested.isEmpty())
        requested = presetHomeName;
    const QString environmentHome = m_env.variable(QStringLiteral("ORACLE_HOME"));

    const OracleHome *chosen = nullptr;
    if (!requested.isEmpty()) {
        for (const OracleHome &home : homes)
            if (home.name.compare(requested, Qt::CaseInsensitive) == 0) {
                chosen = &home;
                break;
            }
    }
    // An ORACLE_HOME set in the environment is the user's explicit choice and
    // stands for the machine's default home; only a home named on the command
    // line ("ORACLEHOME=name") overrides it. This is how Oracle's own tools
    // behave on Linux: sqlplus, tnsping and the rest take their home (and
    // with it the client library, the message files and network/admin) from
    // ORACLE_HOME, which oraenv sets from /etc/oratab, and never from PATH.
    // Only without ORACLE_HOME does the home listed earliest on PATH win, as
    // the registry search did on Windows.
    if (!chosen && environmentHome.isEmpty() && !homes.isEmpty()) {
        // The home whose directory comes first on PATH; the last one
        // examined when PATH names none.
        const QString path = m_env.variable(QStringLiteral("PATH")).toUpper();
        qsizetype best = path.size();
        for (const OracleHome &home : homes) {
            const qsizetype at = path.indexOf(home.directory.toUpper());
            if (at >= 0 && at < best) {
                best = at;
                chosen = &home;
            }
        }
        if (!chosen)
            chosen = &homes.last();
    }
    if (chosen && !chosen->directory.isEmpty()) {
        m_homeKey = QStringLiteral("HOME%1 %2").arg(chosen->number).arg(chosen->name);
        m_homeDir = chosen->directory;
    } else {
        m_homeKey = QStringLiteral("ORACLE_HOME");
        m_homeDir = environmentHome;
    }
}

QString OciClient::homeKey()
{
    lookupHome();
    return m_homeKey;
}

QString OciClient::homeDirectory()
{
    lookupHome();
    return m_homeDir;
}

void OciClient::setLibraryPath(const QString &path)
{
    m_libraryPath = path;
    m_pathWasComputed = false;
}

namespace {

struct VersionedLibrary {
    QString path;
    QString name;
    QVersionNumber version;
};

// libclntsh.so.NN.N files of one directory, in directory order.
QList<VersionedLibrary> versionedLibraries(const QString &dir)
{
    QList<VersionedLibrary> found;
    static const QRegularExpression pattern(QStringLiteral("^libclntsh\\.so\\.(\\d+(?:\\.\\d+)*)$"));
    const QStringList names = QDir(dir).entryList({QStringLiteral("libclntsh.so.*")},
                                                  QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    for (const QString &name : names) {
        const auto match = pattern.match(name);
        if (match.hasMatch())
            found.append({QDir(dir).filePath(name), name, QVersionNumber::fromString(match.captured(1))});
    }
    return found;
}

} // namespace

int OciClient::chooseLibrary()
{
    const QString homeDir = homeDirectory();
    m_loadLog.clear();
    QString forced = commandLineParameter(m_env.commandLine(), QStringLiteral("OCIDLL"));
    if (forced.isEmpty() && !m_libraryPath.isEmpty() && !m_pathWasComputed)
        forced = m_libraryPath;
    if (!forced.isEmpty()) {
        m_libraryPath = forced;
        m_pathWasComputed = false;
        m_loadLog << QStringLiteral("OCIDLL forced to ") + forced;
        return 0;
    }
    m_loadLog << QStringLiteral("OracleHomeKey: ") + homeKey();
    m_loadLog << QStringLiteral("OracleHomeDir: ") + homeDir;
    if (homeDir.isEmpty()) {
        // No Oracle client on this machine: the embedded instance ships its
        // own OCI library beside the executable.
        const QString embedded = QDir(m_env.exeDir()).filePath(QString::fromLatin1(EmbeddedLibraryName));
        if (!QFileInfo::exists(embedded))
            return 3;
        m_libraryPath = embedded;
        m_pathWasComputed = true;
        m_loadLog << QStringLiteral("Using: ") + embedded;
        return 0;
    }
    QString chosen;
    const QStringList dirs = {QDir(homeDir).filePath(QStringLiteral("lib")), homeDir};
    for (const QString &dir : dirs) {
        const QString plain = QDir(dir).filePath(QStringLiteral("libclntsh.so"));
        if (QFileInfo::exists(plain)) {
            chosen = plain;
            break;
        }
    }
    if (chosen.isEmpty()) {
        QVersionNumber best;
        for (const QString &dir : dirs) {
            for (const VersionedLibrary &library : versionedLibraries(dir)) {
                m_loadLog << QStringLiteral("Found: ") + library.name;
                if (chosen.isEmpty() || QVersionNumber::compare(library.version, best) > 0) {
                    chosen = library.path;
                    best = library.version;
                }
            }
        }
    }
    if (chosen.isEmpty())
        return 1;
    m_libraryPath = chosen;
    m_pathWasComputed = true;
    m_loadLog << QStringLiteral("Using: ") + chosen;
    return 0;
}

void *OciClient::entry(const char *name) const
{
    for (const auto &entry : m_entries)
        if (entry.second && entry.first == name)
            return entry.second;
    return nullptr;
}

void OciClient::bindGroups()
{
    m_entries.clear();
    auto lookupGroup = [this](const std::vector<const char *> &names) {
        bool complete = true;
        for (const char *name : names) {
            void *address = complete ? dlsym(m_handle, name) : nullptr;
            if (!address)
                complete = false;
            m_entries.emplace_back(QByteArray(name), address);
        }
        return complete;
    };
    auto lookupOne = [this](const char *name, bool wanted) {
        void *address = wanted ? dlsym(m_handle, name) : nullptr;
        m_entries.emplace_back(QByteArray(name), address);
        return address != nullptr;
    };
    m_v7Complete = lookupGroup(v7Names());
    m_oloPresent = lookupOne("olog", m_v7Complete);
    m_opinitPresent = lookupOne("opinit", m_oloPresent);
    m_oci8Complete = lookupGroup(oci8Names());
    m_oci8iPresent = lookupOne("OCIDirPathPrepare", m_oci8Complete);
    // Outside the two groups: the error text call shared with v7, and the
    // ROWID text conversion of newer clients. Looked up, never required.
    if (!m_v7Complete)
        lookupOne("oerhms", true);
    lookupOne("OCIRowidToChar", true);

    OciApi &api = *m_api;
#define ORVIX_ACCESS_BIND(name) api.name = reinterpret_cast<name##_fn *>(entry(#name));
    ORVIX_OCI_FUNCTIONS(ORVIX_ACCESS_BIND)
    ORVIX_ACCESS_BIND(OCIDirPathPrepare)
    ORVIX_ACCESS_BIND(oerhms)
    ORVIX_ACCESS_BIND(OCIRowidToChar)
#undef ORVIX_ACCESS_BIND
}

int OciClient::loadLibrary()
{
    if (m_handle)
        return 0;
    const int chosen = chooseLibrary();
    if (chosen != 0)
        return chosen;
    const QByteArray path = QFile::encodeName(m_libraryPath);
    m_handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char *reason = dlerror();
        m_loadLog << QStringLiteral("dlopen(") + m_libraryPath + QStringLiteral(") returned ")
                         + QString::fromLocal8Bit(reason ? reason : "null");
        return 1;
    }
    bindGroups();
    if (!m_v7Complete && !useOci8())
        return 2;
    return 0;
}

void OciClient::load()
{
    if (m_handle)
        return;
    // A real client takes its character set from NLS_LANG; we exchange all
    // text as UTF-8.
    if (qEnvironmentVariableIsEmpty("NLS_LANG"))
        qputenv("NLS_LANG", "AMERICAN_AMERICA.AL32UTF8");
    int error = loadLibrary();
    if (error == 0) {
        if (useOci8()) {
            if (m_api->OCIInitialize(OCI_THREADED | OCI_OBJECT, nullptr, nullptr, nullptr, nullptr) != OCI_SUCCESS)
                error = 2;
        } else if (m_opinitPresent) {
            using Opinit = int (*)(int);
            fn<Opinit>("opinit")(0);
        }
    }
    if (error == 0)
        return;
    QString reason;
    const QString quoted = QLatin1Char('"') + m_libraryPath + QLatin1Char('"');
    switch (error) {
    case 1:
        reason = m_libraryPath.isEmpty() ? QStringLiteral("Could not locate OCI dll")
                                         : QStringLiteral("Could not load ") + quoted;
        break;
    case 2:
        reason = QStringLiteral("Could not initialize ") + quoted;
        break;
    default:
        reason = QStringLiteral("SQL*Net not properly installed");
        break;
    }
    const QString message = QStringLiteral("Initialization error\r\n") + reason + QStringLiteral("\r\n\r\n") + loadLog();
    unload();
    throw EAccessError(message);
}

void OciClient::forget()
{
    m_entries.clear();
    *m_api = OciApi();
    m_v7Complete = m_oloPresent = m_opinitPresent = m_oci8Complete = m_oci8iPresent = false;
    m_homeLooked = false;
    m_homeKey.clear();
    m_homeDir.clear();
    if (m_pathWasComputed) {
        m_libraryPath.clear();
        m_pathWasComputed = false;
    }
}

void OciClient::unload()
{
    if (m_handle)
        dlclose(m_handle);
    m_handle = nullptr;
    forget();
}

void OciClient::featureCheck(const QString &name, bool sessionUsesOci8) const
{
    if (sessionUsesOci8)
        return;
    if (m_oci8Complete)
        throw EAccessError(name + QStringLiteral(" requires OCI8 mode, but OCI7 mode is used."));
    throw EAccessError(name + QStringLiteral(" requires Net8, which is not detected on this PC"));
}

} // namespace orvix

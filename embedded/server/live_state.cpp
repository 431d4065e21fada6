#include "live_state.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sys/stat.h>

namespace orvixdb::server {

namespace {

// Numbers as the 8i client tools expect them for the ones they read by
// number (physical reads/writes, table scans, sorts); the others follow
// the usual layout of the list.
const StatDef kStats[kStatCount] = {
    {0, "logons cumulative", 1},
    {1, "logons current", 1},
    {2, "opened cursors cumulative", 1},
    {3, "opened cursors current", 1},
    {4, "user commits", 1},
    {5, "user rollbacks", 1},
    {6, "user calls", 1},
    {7, "recursive calls", 1},
    {9, "session logical reads", 1},
    {12, "CPU used by this session", 1},
    {38, "db block gets", 8},
    {37, "consistent gets", 8},
    {39, "physical reads", 8},
    {40, "physical writes", 8},
    {41, "db block changes", 8},
    {42, "consistent changes", 8},
    {118, "table scans (short tables)", 64},
    {119, "table scans (long tables)", 64},
    {123, "table scan rows gotten", 64},
    {124, "table scan blocks gotten", 64},
    {125, "table fetch by rowid", 64},
    {126, "table fetch continued row", 64},
    {133, "parse count (total)", 64},
    {131, "parse time cpu", 64},
    {135, "execute count", 64},
    {139, "sorts (memory)", 64},
    {140, "sorts (disk)", 64},
    {141, "sorts (rows)", 64},
    {145, "bytes received via SQL*Net from client", 1},
    {147, "bytes received via SQL*Net from dblink", 1},
    {134, "parse count (hard)", 64},
    {15, "session uga memory", 1},
    {16, "session uga memory max", 1},
    {20, "session pga memory", 1},
    {21, "session pga memory max", 1},
    {100, "redo entries", 2},
    {101, "redo size", 2},
    {102, "redo buffer allocation retries", 2},
    {103, "redo wastage", 2},
    {104, "redo writer latching time", 2},
    {105, "redo writes", 2},
    {106, "redo blocks written", 2},
    {107, "redo write time", 2},
    {108, "redo log space requests", 2},
    {110, "redo synch writes", 8},
    {111, "redo synch time", 8},
    {144, "bytes sent via SQL*Net to client", 1},
    {146, "bytes sent via SQL*Net to dblink", 1},
    {148, "SQL*Net roundtrips to/from client", 1},
    {23, "enqueue waits", 4},
};

uint32_t textHash(const std::string& text) {
    uint32_t h = 2166136261u;
    for (unsigned char c : text) h = (h ^ c) * 16777619u;
    return h;
}

std::mutex g_registryMutex;
std::unordered_map<std::string, std::weak_ptr<LiveInstance>>& registry() {
    static std::unordered_map<std::string, std::weak_ptr<LiveInstance>> r;
    return r;
}

}  // namespace

const StatDef& statDef(Stat s) { return kStats[s]; }

bool isMeasured(Stat s) {
    switch (s) {
        case kStatConsistentChanges:  // readers see committed versions without applying undo
        case kStatTableScansLong:     // scans are not told apart by the size of their table
        case kStatTableScanBlocks:
        case kStatTableFetchByRowid:
        case kStatTableFetchContinued:
        case kStatParseTimeCpu:
        case kStatSortsDisk:  // SQLite's sorter does not say when it spills
        case kStatSortsRows:
        case kStatRedoBufferAllocationRetries:
        case kStatRedoWastage:
        case kStatRedoWriterLatchingTime:
        case kStatRedoWriteTime:
        case kStatRedoLogSpaceRequests:
        case kStatRedoSynchTime: return false;
        default: return true;
    }
}

bool isCurrentValue(Stat s) {
    return s == kStatLogonsCurrent || s == kStatOpenedCursorsCurrent || s == kStatSessionUgaMemory ||
           s == kStatSessionUgaMemoryMax || s == kStatSessionPgaMemory || s == kStatSessionPgaMemoryMax;
}

int64_t localNow() {
    time_t t = time(nullptr);
    struct tm lt;
    localtime_r(&t, &lt);
    return static_cast<int64_t>(t) + lt.tm_gmtoff;
}

int64_t monotonicNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string processName() {
    std::ifstream in("/proc/self/comm");
    std::string name;
    std::getline(in, name);
    return name.empty() ? "UNKNOWN" : name;
}

int commandTypeOf(FunctionCode fc) {
    static const std::pair<FunctionCode, int> map[] = {
        {kFnCreateTable, 1},
        {kFnSetRole, 55},
        {kFnInsert, 2},
        {kFnSelect, 3},
        {kFnUpdate, 6},
        {kFnDropRole, 54},
        {kFnDropView, 22},
        {kFnDropTable, 12},
        {kFnDelete, 7},
        {kFnCreateView, 21},
        {kFnDropUser, 53},
        {kFnCreateRole, 52},
        {kFnCreateSequence, 13},
        {kFnAlterSequence, 14},
        {kFnDropSequence, 16},
        {kFnCreateCluster, 4},
        {kFnCreateUser, 51},
        {kFnCreateIndex, 9},
        {kFnDropIndex, 10},
        {kFnDropCluster, 8},
        {kFnValidateIndex, 23},
        {kFnCreateProcedure, 24},
        {kFnAlterProcedure, 25},
        {kFnAlterTable, 15},
        {kFnExplain, 50},
        {kFnGrant, 17},
        {kFnRevoke, 18},
        {kFnCreateSynonym, 19},
        {kFnDropSynonym, 20},
        {kFnSetTransaction, 48},
        {kFnPlsqlExecute, 47},
        {kFnLockTable, 26},
        {kFnNoop, 27},
        {kFnRename, 28},
        {kFnComment, 29},
        {kFnAlterIndex, 11},
        {kFnCreateDatabase, 34},
        {kFnAlterDatabase, 35},
        {kFnCreateRollbackSegment, 36},
        {kFnAlterRollbackSegment, 37},
        {kFnDropRollbackSegment, 38},
        {kFnCreateTablespace, 39},
        {kFnAlterTablespace, 40},
        {kFnDropTablespace, 41},
        {kFnAlterSession, 42},
        {kFnAlterUser, 43},
        {kFnCommit, 44},
        {kFnRollback, 45},
        {kFnSavepoint, 46},
        {kFnCreateTrigger, 59},
        {kFnAlterTrigger, 60},
        {kFnDropTrigger, 61},
        {kFnAnalyzeTable, 62},
        {kFnAnalyzeIndex, 63},
        {kFnCreateProfile, 65},
        {kFnDropProfile, 66},
        {kFnAlterProfile, 67},
        {kFnDropProcedure, 68},
        {kFnDropProcedure69, 68},
    };
    for (const auto& [oci, audit] : map)
        if (oci == fc) return audit;
    return 0;
}

// ---- the sessions file ---------------------------------------------------

namespace {

constexpr off_t kSlotSize = 512;
constexpr uint32_t kSlotMagic = 0x4f525653;  // "ORVS"

// A slot's contents, fixed-size fields, zero-terminated strings.
struct Slot {
    uint32_t magic;
    int32_t pid;
    int64_t sid, serial, audsid, userId, schemaId, logonTime;
    char user[31], schema[31], osUser[31], machine[65], terminal[17], program[49];
};
static_assert(sizeof(Slot) <= kSlotSize);

void copyField(char* to, size_t size, const std::string& from) {
    std::memset(to, 0, size);
    std::memcpy(to, from.data(), std::min(size - 1, from.size()));
}

std::string field(const char* from, size_t size) { return std::string(from, strnlen(from, size)); }

bool readSlot(int fd, int64_t sid, Slot& slot) {
    return pread(fd, &slot, sizeof slot, (sid - 1) * kSlotSize) == static_cast<ssize_t>(sizeof slot) &&
           slot.magic == kSlotMagic;
}

// A session's activity. Its writer makes seq odd while it writes the slot
// and even again after, so that a reader can tell a torn copy and read again.
constexpr off_t kActivitySize = 8192;
constexpr int kMaxTm = 32;
constexpr size_t kTextBytes = 2000;

struct ActivityStatement {
    uint32_t address, hash;
    int32_t commandType, textLength;
    int64_t userId, schemaId, firstLoad, executions, parseCalls, rows, bufferGets, diskReads;
    char text[kTextBytes];
};

struct Activity {
    uint32_t magic;
    uint32_t seq;
    int64_t sid, serial;
    int32_t active, waiting, command, tmCount;
    int64_t lastCall, txId, txStart;
    int64_t tm[kMaxTm];
    int64_t stats[kStatCount];
    ActivityStatement current, previous;
};
static_assert(sizeof(Activity) <= kActivitySize);

void fillStatement(ActivityStatement& to, const StatementInfo& from) {
    to.address = from.address;
    to.hash = from.hash;
    to.commandType = from.commandType;
    to.userId = from.userId;
    to.schemaId = from.schemaId;
    to.firstLoad = from.firstLoad;
    to.executions = from.executions;
    to.parseCalls = from.parseCalls;
    to.rows = from.rows;
    to.bufferGets = from.bufferGets;
    to.diskReads = from.diskReads;
    size_t n = std::min(kTextBytes, from.text.size());
    std::memcpy(to.text, from.text.data(), n);
    to.textLength = static_cast<int32_t>(n);
}

StatementInfo readStatement(const ActivityStatement& from) {
    StatementInfo s;
    s.address = from.address;
    s.hash = from.hash;
    s.commandType = from.commandType;
    s.userId = from.userId;
    s.schemaId = from.schemaId;
    s.firstLoad = from.firstLoad;
    s.executions = from.executions;
    s.parseCalls = from.parseCalls;
    s.rows = from.rows;
    s.bufferGets = from.bufferGets;
    s.diskReads = from.diskReads;
    s.text.assign(from.text, static_cast<size_t>(std::clamp<int32_t>(from.textLength, 0, kTextBytes)));
    return s;
}

}  // namespace

void LiveInstance::publishActivity(const SessionState& s) {
    if (activity_ < 0) return;
    auto a = std::make_unique<Activity>();
    std::memset(a.get(), 0, sizeof(Activity));
    const off_t at = (s.sid - 1) * kActivitySize;
    uint32_t seq = 0;
    (void)!pread(activity_, &seq, sizeof seq, at + static_cast<off_t>(offsetof(Activity, seq)));
    seq = (seq | 1) + 1;  // even: complete
    a->magic = kSlotMagic;
    a->sid = s.sid;
    a->serial = s.serial;
    a->active = s.active.load() ? 1 : 0;
    a->waiting = s.waiting.load() ? 1 : 0;
    a->command = s.command.load();
    a->lastCall = s.lastCall.load();
    for (int i = 0; i < kStatCount; ++i) a->stats[i] = s.stats[i].load(std::memory_order_relaxed);
    {
        std::lock_guard lock(s.mutex);
        a->txId = s.txId;
        a->txStart = s.txStart;
        a->tmCount = static_cast<int32_t>(std::min<size_t>(kMaxTm, s.tmObjects.size()));
        for (int i = 0; i < a->tmCount; ++i) a->tm[i] = s.tmObjects[static_cast<size_t>(i)];
        fillStatement(a->current, s.currentStatement);
        fillStatement(a->previous, s.previousStatement);
    }
    // The odd sequence number first, then the contents, then the even one.
    uint32_t writing = seq - 1;
    (void)!pwrite(activity_, &writing, sizeof writing, at + static_cast<off_t>(offsetof(Activity, seq)));
    a->seq = writing;
    (void)!pwrite(activity_, a.get(), sizeof(Activity), at);
    (void)!pwrite(activity_, &seq, sizeof seq, at + static_cast<off_t>(offsetof(Activity, seq)));
}

namespace {

bool readActivity(int fd, int64_t sid, RemoteSession& r) {
    if (fd < 0) return false;
    auto a = std::make_unique<Activity>();
    const off_t at = (sid - 1) * kActivitySize;
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (pread(fd, a.get(), sizeof(Activity), at) != static_cast<ssize_t>(sizeof(Activity))) return false;
        uint32_t after = 0;
        if (pread(fd, &after, sizeof after, at + static_cast<off_t>(offsetof(Activity, seq))) != sizeof after)
            return false;
        if (a->magic != kSlotMagic || a->sid != sid || a->serial != r.serial) return false;  // not this session's yet
        if ((a->seq & 1) == 0 && a->seq == after) {
            r.hasActivity = true;
            r.active = a->active != 0;
            r.waiting = a->waiting != 0;
            r.command = a->command;
            r.lastCall = a->lastCall;
            r.txId = a->txId;
            r.txStart = a->txStart;
            r.tmObjects.assign(a->tm, a->tm + std::clamp(a->tmCount, 0, kMaxTm));
            std::memcpy(r.stats, a->stats, sizeof r.stats);
            r.current = readStatement(a->current);
            r.previous = readStatement(a->previous);
            return true;
        }
        usleep(100);
    }
    return false;
}

}  // namespace

LiveInstance::LiveInstance(std::string path) : path_(std::move(path)), startup_(localNow()), pid_(getpid()) {
    slots_ = ::open((path_ + "-sessions").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    activity_ = ::open((path_ + "-activity").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
}

LiveInstance::~LiveInstance() {
    if (slots_ >= 0) ::close(slots_);
    if (activity_ >= 0) ::close(activity_);
}

bool LiveInstance::slotFree(int64_t sid) const {
    if (slots_ < 0) return true;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = (sid - 1) * kSlotSize;
    fl.l_len = 1;
    if (fcntl(slots_, F_GETLK, &fl) != 0) return true;
    return fl.l_type == F_UNLCK;
}

bool LiveInstance::takeSlot(int64_t sid) {
    if (slots_ < 0) return true;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = (sid - 1) * kSlotSize;
    fl.l_len = 1;
    return fcntl(slots_, F_SETLK, &fl) == 0;
}

void LiveInstance::releaseSlot(int64_t sid) {
    if (slots_ < 0) return;
    Slot empty{};
    Slot old{};
    if (readSlot(slots_, sid, old)) empty.serial = old.serial;  // the next owner goes on counting
    empty.magic = kSlotMagic;
    (void)!pwrite(slots_, &empty, sizeof empty, (sid - 1) * kSlotSize);
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = (sid - 1) * kSlotSize;
    fl.l_len = 1;
    fcntl(slots_, F_SETLK, &fl);
}

void LiveInstance::publish(const SessionState& s) {
    if (slots_ < 0) return;
    Slot slot{};
    slot.magic = kSlotMagic;
    slot.pid = static_cast<int32_t>(s.pid);
    slot.sid = s.sid;
    slot.serial = s.serial;
    slot.audsid = s.audsid;
    slot.userId = s.userId;
    slot.logonTime = s.logonTime;
    {
        std::lock_guard lock(s.mutex);
        slot.schemaId = s.schemaId;
        copyField(slot.schema, sizeof slot.schema, s.schema);
    }
    copyField(slot.user, sizeof slot.user, s.user);
    copyField(slot.osUser, sizeof slot.osUser, s.osUser);
    copyField(slot.machine, sizeof slot.machine, s.machine);
    copyField(slot.terminal, sizeof slot.terminal, s.terminal);
    copyField(slot.program, sizeof slot.program, s.program);
    (void)!pwrite(slots_, &slot, sizeof slot, (s.sid - 1) * kSlotSize);
}

std::vector<RemoteSession> LiveInstance::remoteSessions() const {
    std::vector<RemoteSession> out;
    if (slots_ < 0) return out;
    struct stat st {};
    if (fstat(slots_, &st) != 0) return out;
    std::vector<int64_t> local;
    {
        std::lock_guard lock(mutex_);
        for (const auto& s : sessions_) local.push_back(s->sid);
    }
    for (int64_t sid = 1; (sid - 1) * kSlotSize < st.st_size; ++sid) {
        if (std::find(local.begin(), local.end(), sid) != local.end() || slotFree(sid)) continue;
        Slot slot{};
        if (!readSlot(slots_, sid, slot) || slot.sid != sid) continue;
        RemoteSession r;
        r.sid = sid;
        r.serial = slot.serial;
        r.audsid = slot.audsid;
        r.userId = slot.userId;
        r.schemaId = slot.schemaId;
        r.logonTime = slot.logonTime;
        r.pid = slot.pid;
        r.user = field(slot.user, sizeof slot.user);
        r.schema = field(slot.schema, sizeof slot.schema);
        r.osUser = field(slot.osUser, sizeof slot.osUser);
        r.machine = field(slot.machine, sizeof slot.machine);
        r.terminal = field(slot.terminal, sizeof slot.terminal);
        r.program = field(slot.program, sizeof slot.program);
        readActivity(activity_, sid, r);
        out.push_back(std::move(r));
    }
    return out;
}

// ---- LiveInstance ---------------------------------------------------------

std::shared_ptr<LiveInstance> LiveInstance::forPath(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    std::string key = real ? real : path;
    free(real);
    std::lock_guard lock(g_registryMutex);
    auto& slot = registry()[key];
    auto live = slot.lock();
    if (!live || live->pid_ != getpid()) {  // a forked child does not share its parent's sessions
        live.reset(new LiveInstance(key));
        slot = live;
    }
    return live;
}

std::shared_ptr<SessionState> LiveInstance::attach(int64_t userId, const std::string& user, int64_t audsid) {
    auto s = std::make_shared<SessionState>();
    s->userId = userId;
    s->user = user;
    s->audsid = audsid;
    s->logonTime = localNow();
    s->lastCall = monotonicNow();
    s->pid = getpid();
    s->program = processName();
    std::lock_guard lock(mutex_);
    // The lowest SID no session of any process has; its SERIAL# goes up on
    // each reuse.
    int64_t sid = 1;
    for (;; ++sid) {
        bool used = std::any_of(sessions_.begin(), sessions_.end(), [sid](const auto& o) { return o->sid == sid; });
        if (!used && takeSlot(sid)) break;
    }
    if (serials_.size() < static_cast<size_t>(sid)) serials_.resize(static_cast<size_t>(sid), 0);
    Slot previous{};
    if (slots_ >= 0 && readSlot(slots_, sid, previous))
        serials_[static_cast<size_t>(sid - 1)] = std::max(serials_[static_cast<size_t>(sid - 1)], previous.serial);
    s->sid = sid;
    s->serial = ++serials_[static_cast<size_t>(sid - 1)];
    s->add(kStatLogonsCumulative);
    s->add(kStatLogonsCurrent);
    sessions_.push_back(s);
    return s;
}

void LiveInstance::detach(const std::shared_ptr<SessionState>& s) {
    std::lock_guard lock(mutex_);
    sessions_.erase(std::remove(sessions_.begin(), sessions_.end(), s), sessions_.end());
    releaseSlot(s->sid);
    for (int i = 0; i < kStatCount; ++i) {
        if (isCurrentValue(static_cast<Stat>(i))) continue;  // current values die with it
        ended_[i] += s->stats[i].load(std::memory_order_relaxed);
    }
}

int64_t LiveInstance::nextTransactionId() {
    int64_t id = ++txCounter_;
    undoGets_[undoSegmentOf(id)].fetch_add(1, std::memory_order_relaxed);
    return id;
}

int64_t LiveInstance::undoGets(int64_t usn) const {
    return usn >= 1 && usn <= kUndoSegments ? undoGets_[usn].load(std::memory_order_relaxed) : 0;
}

LiveInstance::LibraryCounts LiveInstance::libraryCounts() const {
    LibraryCounts n;
    n.sqlGets = sqlGets_.load();
    n.sqlMisses = sqlMisses_.load();
    n.sqlPins = sqlPins_.load();
    n.reloads = reloads_.load();
    n.objGets = objGets_.load();
    n.objPins = objPins_.load();
    std::lock_guard lock(mutex_);
    n.objMisses = static_cast<int64_t>(loadedObjects_.size());
    return n;
}

void LiveInstance::notePins(const Cursor& c) {
    sqlPins_.fetch_add(1, std::memory_order_relaxed);
    objPins_.fetch_add(static_cast<int64_t>(c.objects.size()), std::memory_order_relaxed);
}

void LiveInstance::forEachOpenCursor(
    const std::function<void(int64_t, const std::string&, const Cursor&)>& visit) const {
    // The cache's lock keeps held cursors from going while they are visited.
    std::lock_guard lock(mutex_);
    auto ordered = sessions_;
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a->sid < b->sid; });
    for (const auto& s : ordered) {
        std::vector<const Cursor*> open;
        {
            std::lock_guard own(s->mutex);
            open = s->open;
        }
        for (const Cursor* c : open) visit(s->sid, s->user, *c);
    }
}

Cursor* LiveInstance::cursor(const std::string& text, int64_t userId, int64_t schemaId, int commandType,
                             const std::vector<int64_t>& objects, bool* created) {
    std::string key = std::to_string(userId) + '\x01' + text;
    sqlGets_.fetch_add(1, std::memory_order_relaxed);
    objGets_.fetch_add(static_cast<int64_t>(objects.size()), std::memory_order_relaxed);
    std::lock_guard lock(mutex_);
    for (int64_t objn : objects) loadedObjects_.emplace(objn, true);
    auto& slot = cursors_[key];
    if (created) *created = !slot;
    if (!slot) {
        sqlMisses_.fetch_add(1, std::memory_order_relaxed);
        if (agedOut_.erase(key)) reloads_.fetch_add(1, std::memory_order_relaxed);
        slot = std::make_unique<Cursor>();
        for (int64_t objn : objects)
            if (std::find(slot->objects.begin(), slot->objects.end(), objn) == slot->objects.end())
                slot->objects.push_back(objn);
        slot->text = text;
        slot->userId = userId;
        slot->schemaId = schemaId;
        slot->hash = textHash(text);
        // Addresses are never reused within a process and carry the process
        // number, so that they differ from other processes' cursors.
        slot->address = 0x80000000u | (static_cast<uint32_t>(pid_ % 2048) << 20) |
                        ((nextCursorAddress_++ % 16384u) << 6);
        slot->commandType = commandType;
        slot->firstLoad = localNow();
        // Children of one text share the parent's address.
        int child = 0;
        for (const Cursor* c : cursorOrder_) {
            if (c->text != text) continue;
            if (child++ == 0) slot->address = c->address;
        }
        slot->child = child;
        cursorOrder_.push_back(slot.get());
        Cursor* fresh = slot.get();
        fresh->usersOpening.fetch_add(1);  // not aged out before its caller holds it
        evictUnused();
        fresh->usersOpening.fetch_sub(1);
        return fresh;
    }
    return slot.get();
}

std::vector<std::shared_ptr<SessionState>> LiveInstance::sessions() const {
    std::lock_guard lock(mutex_);
    auto out = sessions_;
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a->sid < b->sid; });
    return out;
}

void LiveInstance::forEachCursor(const std::function<void(const Cursor&)>& visit) const {
    std::lock_guard lock(mutex_);
    for (const Cursor* c : cursorOrder_) visit(*c);
}

// Statements with literals can fill the cache without end: past a limit the
// oldest cursors no statement handle holds are aged out, as the shared pool
// ages them.
void LiveInstance::evictUnused() {
    constexpr size_t kLimit = 4096, kKeep = 3072;
    if (cursorOrder_.size() <= kLimit) return;
    std::vector<const Cursor*> kept;
    size_t excess = cursorOrder_.size() - kKeep;
    for (const Cursor* c : cursorOrder_) {
        if (excess > 0 && c->usersOpening.load() == 0) {
            --excess;
            std::string key = std::to_string(c->userId) + '\x01' + c->text;
            // Remembered (within bounds) so that parsing the text again counts as a reload.
            if (agedOut_.size() > 2 * kLimit) agedOut_.clear();
            agedOut_.emplace(key, true);
            cursors_.erase(key);
            continue;
        }
        kept.push_back(c);
    }
    cursorOrder_ = std::move(kept);
}

CursorHold::CursorHold(std::shared_ptr<LiveInstance> live, std::shared_ptr<SessionState> session, Cursor* cursor)
    : live_(std::move(live)), session_(std::move(session)), cursor_(cursor) {
    cursor_->usersOpening.fetch_add(1);
    session_->add(kStatOpenedCursorsCurrent);
    std::lock_guard lock(session_->mutex);
    session_->open.push_back(cursor_);
}

CursorHold::~CursorHold() {
    {
        std::lock_guard lock(session_->mutex);
        auto& open = session_->open;
        if (auto it = std::find(open.begin(), open.end(), cursor_); it != open.end()) open.erase(it);
    }
    cursor_->usersOpening.fetch_sub(1);
    session_->add(kStatOpenedCursorsCurrent, -1);
}

int64_t LiveInstance::systemStat(Stat st) const {
    std::lock_guard lock(mutex_);
    int64_t v = ended_[st];
    for (const auto& s : sessions_) v += s->stats[st].load(std::memory_order_relaxed);
    return v;
}

}  // namespace orvixdb::server

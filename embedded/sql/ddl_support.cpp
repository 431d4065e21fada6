// Helpers of the DDL executors: privilege checks, schema and name resolution,
// physical attribute clauses and column rows.
#include "ddl_support.h"

#include "catalog/dictionary_writes.h"
#include "catalog/privileges.h"
#include "catalog/storage.h"
#include "orvixdb/errors.h"
#include "orvixdb/sqlite_util.h"

namespace orvixdb::sql {

// The privilege is passed by its full name, for example "CREATE ANY TABLE", and checked for the
// session's user id.
void requireSystemPrivilege(SessionContext& s, const char* privilege, int pos) {
    if (!cat::hasSystemPrivilege(s.db(), s.userId(), privilege)) throw oraErrorAt(pos, 1031);
}

// An owner acting on their own object needs nothing more; anyone else needs the named ANY
// privilege.
void requireOwnerOr(SessionContext& s, int64_t ownerId, const char* anyPrivilege, int pos) {
    if (ownerId != s.userId()) requireSystemPrivilege(s, anyPrivilege, pos);
}

// More than two name parts fail with 903. A one-part name belongs to the current schema, not
// necessarily the login user. Creating an index in one's own schema needs no system privilege; for
// example, user SCOTT creating HR.EMP of kind "TABLE" needs CREATE ANY TABLE.
SchemaObjectName ownedName(SessionContext& s, const std::vector<std::string>& parts, int pos, const char* kind) {
    SchemaObjectName n;
    n.pos = pos;
    if (parts.size() > 2) throw oraErrorAt(pos, 903);
    n.owner = parts.size() == 2 ? parts[0] : s.currentSchema();
    n.name = parts.back();
    auto id = cat::userIdByName(s.db(), n.owner);
    if (!id) throw oraErrorAt(pos, 1918, n.owner);
    n.ownerId = *id;
    std::string k = kind;
    if (n.ownerId != s.userId()) requireSystemPrivilege(s, ("CREATE ANY " + k).c_str(), pos);
    else if (k != "INDEX") requireSystemPrivilege(s, ("CREATE " + k).c_str(), pos);
    return n;
}

// The position is taken before the name is consumed, so errors point at the name's first token.
SchemaObjectName targetName(SessionContext& s, Parser& p, const char* kind) {
    int pos = p.peek().pos;
    auto parts = p.qualifiedName(903);
    return ownedName(s, parts, pos, kind);
}

// Any object of that owner and name counts as taken, whatever its type.
void checkNameFree(sqlite3* db, int64_t ownerId, const std::string& name, int pos) {
    if (cat::findObject(db, ownerId, name)) throw oraErrorAt(pos, 955);
}

namespace {

// Sizes inside STORAGE (...) report a missing number with 2143.
int64_t sizeValue(Parser& p) { return sizeInBytes(p, 2143); }

// A plain integer with no size suffix; a non-number fails with 2143.
int64_t numberValue(Parser& p) {
    if (p.peek().kind != Tok::Number) p.fail(2143);
    return std::stoll(p.next().text);
}

// Consumes a balanced group beginning at the current "(": depth rises on "(" and falls on ")", and
// the loop stops after the token that brings depth back to zero. "(DEGREE 4)" consumes four
// tokens.
void skipParenthesized(Parser& p) {
    int depth = 0;
    do {
        if (p.peek().isOp("(")) ++depth;
        else if (p.peek().isOp(")")) --depth;
        // The end check comes before next(), so an unclosed group fails with 907 instead of
        // running past the input.
        if (p.atEnd()) p.fail(907);
        p.next();
    } while (depth > 0);
}

}  // namespace

// The number is read as a double so fractional sizes work: 1.5M gives 1572864 bytes. The final
// cast truncates toward zero, and a bare number is taken as bytes.
int64_t sizeInBytes(Parser& p, OraCode code) {
    if (p.peek().kind != Tok::Number) p.fail(code);
    double v = std::stod(p.next().text);
    if (p.accept("K")) v *= 1024;
    else if (p.accept("M")) v *= 1024 * 1024;
    else if (p.accept("G")) v *= 1024.0 * 1024 * 1024;
    return static_cast<int64_t>(v);
}

// Loops until a word it does not know, leaving that word to the caller. Each recognized value also
// sets its bit in a.given, which the ALTER paths use to change only what was named; words that are
// accepted but ignored set no bit.
void parsePhysicalAttributes(Parser& p, PhysicalAttributes& a) {
    for (;;) {
        const Token& t = p.peek();
        if (t.is("TABLESPACE")) {
            p.next();
            a.tablespace = p.identifier(959);
            a.given |= a.kTablespace;
        }
        else if (t.is("PCTFREE")) { p.next(); a.pctFree = numberValue(p); a.given |= a.kPctFree; }
        else if (t.is("PCTUSED")) { p.next(); a.pctUsed = numberValue(p); a.given |= a.kPctUsed; }
        else if (t.is("INITRANS")) { p.next(); a.iniTrans = numberValue(p); a.given |= a.kIniTrans; }
        else if (t.is("MAXTRANS")) { p.next(); a.maxTrans = numberValue(p); a.given |= a.kMaxTrans; }
        else if (t.is("LOGGING") || t.is("NOLOGGING")) { a.logging = p.next().is("LOGGING"); a.given |= a.kLogging; }
        else if (t.is("CACHE") || t.is("NOCACHE")) { a.cache = p.next().is("CACHE"); a.given |= a.kCache; }
        else if (t.is("MONITORING") || t.is("NOMONITORING") || t.is("NOPARALLEL") || t.is("NOCOMPRESS") ||
                 t.is("NOROWDEPENDENCIES") || t.is("COMPUTE") || t.is("STATISTICS") || t.is("NOSORT") ||
                 t.is("REVERSE") || t.is("ONLINE")) { p.next(); }
        else if (t.is("PARALLEL")) {
            // PARALLEL alone keeps the current degree, a number sets it, and a parenthesized form
            // is skipped unread.
            p.next();
            if (p.peek().kind == Tok::Number) a.degree = static_cast<int>(numberValue(p));
            else if (p.peek().isOp("(")) skipParenthesized(p);
        } else if (t.is("STORAGE")) {
            p.next();
            p.expectOp("(", 906);
            // Reads STORAGE entries until the closing parenthesis; any entry it does not know
            // fails with 2143.
            while (!p.peek().isOp(")")) {
                const Token& o = p.peek();
                if (o.is("INITIAL")) { p.next(); a.initial = sizeValue(p); a.given |= a.kInitial; }
                else if (o.is("NEXT")) { p.next(); a.next = sizeValue(p); a.given |= a.kNext; }
                else if (o.is("MINEXTENTS")) { p.next(); a.minExtents = numberValue(p); a.given |= a.kMinExtents; }
                else if (o.is("MAXEXTENTS")) {
                    p.next();
                    // UNLIMITED is stored as the same value the struct uses as its default.
                    if (p.accept("UNLIMITED")) a.maxExtents = 2147483645;
                    else a.maxExtents = numberValue(p);
                    a.given |= a.kMaxExtents;
                } else if (o.is("PCTINCREASE")) { p.next(); a.pctIncrease = numberValue(p); a.given |= a.kPctIncrease; }
                else if (o.is("FREELISTS")) { p.next(); a.freelists = numberValue(p); a.given |= a.kFreelists; }
                else if (o.is("FREELIST")) {
                    p.next();
                    p.expect("GROUPS", 2143);
                    a.freelistGroups = numberValue(p);
                    a.given |= a.kFreelistGroups;
                } else if (o.is("BUFFER_POOL")) {
                    p.next();
                    std::string pool = p.identifier(2143);
                    // KEEP maps to 1, RECYCLE to 2, and any other identifier to 0.
                    a.bufferPool = pool == "KEEP" ? 1 : pool == "RECYCLE" ? 2 : 0;
                    a.given |= a.kBufferPool;
                } else if (o.is("OPTIMAL")) {
                    p.next();
                    // OPTIMAL is parsed and dropped, and sets no bit in given.
                    if (!p.accept("NULL")) sizeValue(p);
                } else
                    p.fail(2143);
            }
            // Consumes the closing parenthesis the loop stopped at.
            p.next();
        } else {
            return;
        }
    }
}

// With no name, returns the owner's default tablespace from USER$, or 0 when the user row is
// missing. A named tablespace with ONLINE$ 3 is excluded from the lookup and fails with 959 like
// an unknown name; ONLINE$ 2 fails with 1542, ONLINE$ 4 with 1647, and CONTENTS$ 1 with 2195.
int64_t tablespaceNumber(sqlite3* db, const std::string& name, int64_t ownerId, int pos) {
    if (name.empty()) {
        SqlStmt s(db, "SELECT \"DATATS#\" FROM \"USER$\" WHERE \"USER#\" = ?");
        s.bind(1, ownerId);
        return s.step() ? s.i64(0) : 0;
    }
    SqlStmt s(db, "SELECT \"TS#\", \"ONLINE$\", \"CONTENTS$\" FROM \"TS$\" WHERE \"NAME\" = ? AND \"ONLINE$\" <> 3");
    s.bind(1, name);
    if (!s.step()) throw oraErrorAt(pos, 959, name);
    if (s.i64(1) == 2) throw oraErrorAt(pos, 1542, name);
    if (s.i64(1) == 4) throw oraErrorAt(pos, 1647, name);
    if (s.i64(2) == 1) throw oraErrorAt(pos, 2195);
    return s.i64(0);
}

void insertSegment(sqlite3* db, int64_t objn, int64_t ownerId, int64_t ts, int type, const PhysicalAttributes& a) {
    // Rounds bytes up to whole blocks, with at least one block; at a block size of 8192, 65537
    // bytes give 9 blocks and 0 bytes give 1.
    auto blocks = [](int64_t bytes) { return std::max<int64_t>(1, (bytes + cat::kBlockSize - 1) / cat::kBlockSize); };
    cat::SegmentStorage st;
    st.initialBlocks = blocks(a.initial);
    st.nextBlocks = blocks(a.next);
    st.minExtents = std::max<int64_t>(1, a.minExtents);
    st.maxExtents = a.maxExtents;
    st.pctIncrease = a.pctIncrease;
    // What the STORAGE clause leaves out comes from the tablespace's DEFAULT STORAGE.
    SqlStmt d(db, "SELECT \"DFLINIT\", \"DFLINCR\", \"DFLMINEXT\", \"DFLMAXEXT\", \"DFLEXTPCT\" FROM \"TS$\" "
                  "WHERE \"TS#\" = ?");
    d.bind(1, ts);
    // When the tablespace has no TS$ row, the clause's values and the struct defaults stand.
    if (d.step()) {
        using P = PhysicalAttributes;
        // Only values the clause left out are replaced; freelists, freelist groups and buffer pool
        // always come from the clause or the struct defaults.
        if (!(a.given & P::kInitial)) st.initialBlocks = std::max<int64_t>(1, d.i64(0));
        if (!(a.given & P::kNext)) st.nextBlocks = std::max<int64_t>(1, d.i64(1));
        if (!(a.given & P::kMinExtents)) st.minExtents = std::max<int64_t>(1, d.i64(2));
        if (!(a.given & P::kMaxExtents)) st.maxExtents = d.i64(3);
        if (!(a.given & P::kPctIncrease)) st.pctIncrease = d.i64(4);
    }
    st.freelists = a.freelists;
    st.freelistGroups = a.freelistGroups;
    st.bufferPool = a.bufferPool;
    // createSegment returns the file and block of the new segment's header, which are written back
    // onto the owning object just below.
    auto at = cat::createSegment(db, objn, ownerId, ts, type, st);
    // The table or index row points at its segment header.
    cat::setSegmentHeader(db, objn, type == 6, at.file, at.block);
}

void alterSegmentStorage(sqlite3* db, int64_t dataObj, const PhysicalAttributes& a) {
    auto blocks = [](int64_t bytes) { return std::max<int64_t>(1, (bytes + cat::kBlockSize - 1) / cat::kBlockSize); };
    // Only values whose bit is set in a.given become present optionals; INITIAL is never passed,
    // so an existing segment's initial extent is not changed here.
    auto named = [&a](unsigned bit, int64_t value) { return a.given & bit ? std::optional<int64_t>(value) : std::nullopt; };
    cat::SegmentStorageChange c;
    c.nextBlocks = named(a.kNext, blocks(a.next));
    c.minExtents = named(a.kMinExtents, std::max<int64_t>(1, a.minExtents));
    c.maxExtents = named(a.kMaxExtents, a.maxExtents);
    c.pctIncrease = named(a.kPctIncrease, a.pctIncrease);
    c.freelists = named(a.kFreelists, a.freelists);
    c.freelistGroups = named(a.kFreelistGroups, a.freelistGroups);
    c.bufferPool = named(a.kBufferPool, a.bufferPool);
    cat::alterSegmentStorage(db, dataObj, c);
}

void insertColumn(sqlite3* db, int64_t objn, int colNo, int intColNo, const ColumnSpec& c) {
    cat::ColumnMeta m;
    m.colNo = colNo;
    m.intColNo = intColNo;
    m.name = c.name;
    m.type = c.type.type;
    m.length = c.type.length;
    m.precision = c.type.precision;
    m.scale = c.type.scale;
    m.notNull = c.notNull;
    m.defaultText = c.defaultText;
    cat::insertColumn(db, objn, m);
}

// Each name is paired with its token offset so that later errors point at that column. At least
// one name is required, and ASC or DESC after a name is consumed and dropped.
std::vector<std::pair<std::string, int>> columnList(Parser& p) {
    std::vector<std::pair<std::string, int>> cols;
    p.expectOp("(", 906);
    do {
        int pos = p.peek().pos;
        cols.emplace_back(p.identifier(904), pos);
        if (p.accept("ASC") || p.accept("DESC")) {}
    } while (p.acceptOp(","));
    p.expectOp(")", 907);
    return cols;
}

// Names are compared exactly, and the first match wins.
int intColOf(const cat::TableMeta& t, const std::string& name, int pos) {
    for (const auto& c : t.cols)
        if (c.name == name) return c.intColNo;
    throw oraErrorAt(pos, 904);
}

// The pointer refers into t.cols and is valid only while t lives unchanged.
const cat::ColumnMeta* colByInt(const cat::TableMeta& t, int intCol) {
    for (const auto& c : t.cols)
        if (c.intColNo == intCol) return &c;
    return nullptr;
}

}  // namespace orvixdb::sql

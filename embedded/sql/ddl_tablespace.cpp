// CREATE, ALTER and DROP TABLESPACE and ALTER DATABASE DATAFILE: TS$ rows,
// their data files (FILE$, the file names and their online state) and free
// space. Data files are part of the simulated
// storage model; no operating-system file is created.
#include "catalog/dictionary.h"
#include "catalog/dictionary_writes.h"
#include "catalog/privileges.h"
#include "catalog/storage.h"
#include "ddl_index.h"
#include "ddl_support.h"
#include "ddl_table.h"
#include "orvixdb/errors.h"
#include "orvixdb/sqlite_util.h"
#include "statement_compilers.h"
#include "statements.h"

namespace orvixdb::sql {

namespace {

// Sizes in tablespace clauses report error 2180 when malformed.
int64_t bytesValue(Parser& p) { return sizeInBytes(p, 2180); }

// Rounds bytes up to whole blocks, with a floor of 2. A size of 0 gives 2 blocks, and three blocks
// plus one byte gives 4.
int64_t blocksOf(int64_t bytes) { return std::max<int64_t>(2, (bytes + cat::kBlockSize - 1) / cat::kBlockSize); }

struct FileDef {
    std::string name;
    int pos = 0;
    // blocks stays 0 when no SIZE was given, and checkFileFree rejects such a file with 1119.
    int64_t blocks = 0;
    int64_t maxBlocks = 0;  // 0: no AUTOEXTEND
    int64_t incBlocks = 0;
};

// OFF | ON [NEXT n] [MAXSIZE n | UNLIMITED], after AUTOEXTEND.
void autoextendClause(Parser& p, FileDef& f) {
    // Both fields are reset first, so AUTOEXTEND OFF clears any earlier setting.
    f.incBlocks = 0;
    f.maxBlocks = 0;
    if (p.accept("OFF")) return;
    p.expect("ON", 905);
    // ON defaults to a one-block increment and a fixed maximum, which UNLIMITED leaves in place.
    // The NEXT size is truncated to whole blocks but is never below 1.
    f.incBlocks = 1;
    f.maxBlocks = 4194302;
    if (p.accept("NEXT")) f.incBlocks = std::max<int64_t>(1, bytesValue(p) / cat::kBlockSize);
    if (p.accept("MAXSIZE")) {
        if (!p.accept("UNLIMITED")) f.maxBlocks = blocksOf(bytesValue(p));
    }
}

// 'name' [SIZE n] [REUSE] [AUTOEXTEND ...]
FileDef fileDef(Parser& p) {
    FileDef f;
    f.pos = p.peek().pos;
    // A file must be named by a string literal, otherwise 2236. REUSE is accepted and has no
    // effect.
    if (p.peek().kind != Tok::String) p.fail(2236);
    f.name = p.next().text;
    if (p.accept("SIZE")) f.blocks = blocksOf(bytesValue(p));
    p.accept("REUSE");
    if (p.accept("AUTOEXTEND")) autoextendClause(p, f);
    return f;
}

std::vector<FileDef> fileList(Parser& p) {
    std::vector<FileDef> files;
    do files.push_back(fileDef(p)); while (p.acceptOp(","));
    return files;
}

// Every field left at -1, or at false for defaultStorage, means the statement did not name that
// clause, and applyOptions changes nothing for it.
struct TablespaceOptions {
    bool defaultStorage = false;
    PhysicalAttributes storage;
    int64_t minimumExtent = -1;
    int logging = -1;      // 1 LOGGING, 0 NOLOGGING
    int online = -1;       // 1 ONLINE, 2 OFFLINE, 4 READ ONLY
    int contents = -1;     // 0 permanent, 1 temporary
    int local = -1;        // EXTENT MANAGEMENT: 0 dictionary, 1 local
};

// Clauses shared by CREATE and ALTER; false when the next word is none of them.
bool tablespaceClause(Parser& p, TablespaceOptions& o) {
    if (p.accept("DEFAULT")) {
        // Only the values the clause names change; -1 marks the others.
        PhysicalAttributes a;
        a.initial = a.next = a.minExtents = a.maxExtents = a.pctIncrease = -1;
        parsePhysicalAttributes(p, a);
        o.storage = a;
        o.defaultStorage = true;
    } else if (p.accept("MINIMUM")) {
        p.expect("EXTENT", 905);
        o.minimumExtent = bytesValue(p);
    } else if (p.accept("LOGGING")) o.logging = 1;
    else if (p.accept("NOLOGGING")) o.logging = 0;
    else if (p.accept("ONLINE")) o.online = 1;
    else if (p.accept("OFFLINE")) {
        o.online = 2;
        // NORMAL, TEMPORARY and IMMEDIATE are each optional and all record the same offline state.
        if (!p.accept("NORMAL") && !p.accept("TEMPORARY")) p.accept("IMMEDIATE");
    } else if (p.accept("PERMANENT")) o.contents = 0;
    else if (p.accept("TEMPORARY")) o.contents = 1;
    else if (p.accept("EXTENT")) {
        p.expect("MANAGEMENT", 905);
        if (p.accept("DICTIONARY")) o.local = 0;
        else {
            p.expect("LOCAL", 905);
            o.local = 1;
            // AUTOALLOCATE and UNIFORM SIZE n are parsed, but only local management itself is
            // recorded. The UNIFORM size is read and discarded.
            if (!p.accept("AUTOALLOCATE") && p.accept("UNIFORM") && p.accept("SIZE")) bytesValue(p);
        }
    } else {
        return false;
    }
    return true;
}

void applyOptions(sqlite3* db, int64_t ts, const TablespaceOptions& o) {
    // Only options that were named become set fields of the change. Block counts here round up
    // without blocksOf's floor of 2, though INITIAL and NEXT still get at least 1 block.
    auto given = [](int64_t v) { return v >= 0 ? std::optional<int64_t>(v) : std::nullopt; };
    auto blocks = [](int64_t bytes) { return (bytes + cat::kBlockSize - 1) / cat::kBlockSize; };
    cat::TablespaceChange c;
    if (o.defaultStorage) {
        const auto& st = o.storage;
        if (st.initial >= 0) c.initialBlocks = std::max<int64_t>(1, blocks(st.initial));
        if (st.next >= 0) c.nextBlocks = std::max<int64_t>(1, blocks(st.next));
        c.minExtents = given(st.minExtents);
        c.maxExtents = given(st.maxExtents);
        c.pctIncrease = given(st.pctIncrease);
    }
    if (o.minimumExtent >= 0) c.minimumExtentBlocks = blocks(o.minimumExtent);
    c.logging = given(o.logging);
    c.online = given(o.online);
    c.contents = given(o.contents);
    c.bitmapped = given(o.local);
    cat::alterTablespace(db, ts, c);
}

void checkFileFree(sqlite3* db, const FileDef& f) {
    // A name already used by a data file with STATUS$ 2 raises 1537. A file with no SIZE raises
    // 1119.
    SqlStmt s(db, "SELECT 1 FROM \"FILENAME$\" n JOIN \"FILE$\" f ON f.\"FILE#\" = n.\"FILE#\" "
                  "WHERE n.\"NAME\" = ? AND f.\"STATUS$\" = 2");
    s.bind(1, f.name);
    if (s.step()) throw oraErrorAt(f.pos, 1537, f.name);
    if (f.blocks == 0) throw oraErrorAt(f.pos, 1119, f.name);
}

void addFiles(sqlite3* db, int64_t ts, const std::vector<FileDef>& files) {
    for (const auto& f : files) {
        // Each file is checked just before it is added.
        checkFileFree(db, f);
        cat::addDataFile(db, ts, f.name, f.blocks, f.maxBlocks, f.incBlocks);
    }
}

struct TablespaceRow {
    int64_t ts;
    int online;
};

// Rows with ONLINE$ 3 are skipped, so such a name reads as absent (959). CREATE applies the same
// filter when checking for duplicates.
TablespaceRow findTablespace(sqlite3* db, const std::string& name, int pos) {
    SqlStmt s(db, "SELECT \"TS#\", \"ONLINE$\" FROM \"TS$\" WHERE \"NAME\" = ? AND \"ONLINE$\" <> 3");
    s.bind(1, name);
    if (!s.step()) throw oraErrorAt(pos, 959, name);
    return {s.i64(0), static_cast<int>(s.i64(1))};
}

// FILE# of an available data file named exactly so; ORA-01516 otherwise.
int64_t dataFileByName(sqlite3* db, const std::string& name, int pos) {
    SqlStmt s(db, "SELECT n.\"FILE#\" FROM \"FILENAME$\" n JOIN \"FILE$\" f ON f.\"FILE#\" = n.\"FILE#\" "
                  "WHERE n.\"NAME\" = ? AND f.\"STATUS$\" = 2");
    s.bind(1, name);
    if (!s.step()) throw oraErrorAt(pos, 1516, name);
    return s.i64(0);
}

// Returns -1 when the file has no FILE$ row.
int64_t fileTablespace(sqlite3* db, int64_t file) {
    SqlStmt s(db, "SELECT \"TS#\" FROM \"FILE$\" WHERE \"FILE#\" = ?");
    s.bind(1, file);
    return s.step() ? s.i64(0) : -1;
}

void renameDataFile(sqlite3* db, int64_t file, const std::string& to, int pos) {
    FileDef f;
    f.name = to;
    f.pos = pos;
    // blocks is set to 1 only so that the size check in checkFileFree passes. Only the name
    // conflict matters for a rename.
    f.blocks = 1;
    checkFileFree(db, f);
    cat::renameDataFile(db, file, to);
}

// ALTER DATABASE [name] DATAFILE|TEMPFILE 'file' | n [, ...]
//     RESIZE n | AUTOEXTEND ... | ONLINE | OFFLINE [DROP] | END BACKUP
// ALTER DATABASE [name] RENAME FILE 'old' [, ...] TO 'new' [, ...]
// Other ALTER DATABASE statements are left to others (nullptr).
std::unique_ptr<Statement> compileAlterDatabase(SessionContext& s, Parser& p, const std::vector<std::string>& binds) {
    // The verb is expected at token 2, or at 3 when a database name follows DATABASE. For example,
    // "ALTER DATABASE db DATAFILE ..." gives at = 3.
    int at = 2;
    if (!p.peek(at).is("DATAFILE") && !p.peek(at).is("TEMPFILE") && !p.peek(at).is("RENAME")) ++at;
    const Token& what = p.peek(at);
    if (!what.is("DATAFILE") && !what.is("TEMPFILE") && !(what.is("RENAME") && p.peek(at + 1).is("FILE")))
        return nullptr;
    // The position of the ALTER token is kept for the privilege error.
    int pos = p.peek().pos;
    for (int k = 0; k < at; ++k) p.next();
    struct FileRef {
        std::string name;
        int64_t number = 0;
        int pos = 0;
    };
    // Each file is given either by name or by file number. For a name the number stays 0, and for
    // a number the name stays empty, which is how the runner tells them apart.
    auto fileRefs = [&p]() {
        std::vector<FileRef> out;
        do {
            FileRef r;
            r.pos = p.peek().pos;
            if (p.peek().kind == Tok::String) r.name = p.next().text;
            else if (p.peek().kind == Tok::Number) r.number = std::stoll(p.next().text);
            else
                p.fail(2236);
            out.push_back(r);
        } while (p.acceptOp(","));
        return out;
    };
    // END BACKUP leaves kNothing, so running the statement only checks that each file exists.
    enum Action { kResize, kAutoextend, kOnline, kOffline, kRename, kNothing } action = kNothing;
    std::vector<FileRef> files, renamed;
    FileDef ext;
    int64_t newBlocks = 0;
    if (p.accept("RENAME")) {
        p.expect("FILE", 905);
        files = fileRefs();
        p.expect("TO", 905);
        renamed = fileRefs();
        // RENAME FILE needs as many new names as old ones, otherwise 1283.
        if (files.size() != renamed.size()) p.fail(1283);
        action = kRename;
    } else {
        p.next();  // DATAFILE | TEMPFILE
        files = fileRefs();
        if (p.accept("RESIZE")) {
            // RESIZE reports malformed sizes as 2236, and the new size gets blocksOf's floor of 2
            // blocks.
            newBlocks = blocksOf(sizeInBytes(p, 2236));
            action = kResize;
        } else if (p.accept("AUTOEXTEND")) {
            autoextendClause(p, ext);
            action = kAutoextend;
        } else if (p.accept("ONLINE")) {
            action = kOnline;
        } else if (p.accept("OFFLINE")) {
            p.accept("DROP");
            action = kOffline;
        } else if (p.accept("END")) {
            p.expect("BACKUP", 905);
        } else {
            p.fail(2231);
        }
    }
    p.expectEnd();
    // TODO: reports LOCK TABLE's function code; ALTER DATABASE's own is kFnAlterDatabase.
    return std::make_unique<ActionStatement>(
        kStmtAlter, kFnLockTable, binds, [&s, pos, files, renamed, action, ext, newBlocks](std::vector<Value>&) {
            runDdl(s, [&] {
                sqlite3* db = s.db();
                requireSystemPrivilege(s, "ALTER DATABASE", pos);
                // Every file is resolved before its action: a number must name a FILE$ row with
                // STATUS$ 2, and a name goes through dataFileByName. Either failure raises 1516.
                for (size_t k = 0; k < files.size(); ++k) {
                    const FileRef& r = files[k];
                    int64_t file = r.number;
                    if (r.name.empty()) {
                        SqlStmt f(db, "SELECT 1 FROM \"FILE$\" WHERE \"FILE#\" = ? AND \"STATUS$\" = 2");
                        f.bind(1, file);
                        if (!f.step()) throw oraErrorAt(r.pos, 1516, std::to_string(file));
                    } else {
                        file = dataFileByName(db, r.name, r.pos);
                    }
                    int64_t ts = fileTablespace(db, file);
                    switch (action) {
                        case kResize: cat::resizeDataFile(db, file, newBlocks); break;
                        case kAutoextend: {
                            cat::setDataFileAutoextend(db, file, ext.maxBlocks, ext.incBlocks);
                            break;
                        }
                        case kOnline:
                        case kOffline: {
                            // A file of tablespace 0 cannot be taken offline, which raises 1541.
                            if (action == kOffline && ts == 0) throw oraErrorAt(r.pos, 1541);
                            cat::setDataFileOffline(db, file, action == kOffline);
                            break;
                        }
                        case kRename: {
                            // Only files that are not open: offline, or in an offline tablespace.
                            SqlStmt st(db, "SELECT (SELECT \"ONLINE$\" FROM \"TS$\" WHERE \"TS#\" = ?1) = 2 OR "
                                           "EXISTS (SELECT 1 FROM \"FILESTATE$\" WHERE \"FILE#\" = ?2)");
                            st.bind(1, ts).bind(2, file);
                            st.step();
                            // A result of 0 means the file is still open and raises 1121. A target
                            // given as a number instead of a name raises 2236.
                            if (st.i64(0) == 0) throw oraErrorAt(r.pos, 1121, std::to_string(file));
                            if (renamed[k].name.empty()) throw oraErrorAt(renamed[k].pos, 2236);
                            renameDataFile(db, file, renamed[k].name, renamed[k].pos);
                            break;
                        }
                        case kNothing: break;
                    }
                }
            });
        });
}

}  // namespace

std::unique_ptr<Statement> compileTablespaceDdl(SessionContext& s, Parser& p, const std::vector<std::string>& binds) {
    // Returns nullptr for anything other than ALTER DATABASE and CREATE, ALTER or DROP of a
    // tablespace. CREATE TEMPORARY TABLESPACE marks the contents as temporary.
    const Token& verbTok = p.peek();
    std::string verb = verbTok.text;
    if (verb == "ALTER" && p.peek(1).is("DATABASE")) return compileAlterDatabase(s, p, binds);
    bool temporary = verb == "CREATE" && p.peek(1).is("TEMPORARY") && p.peek(2).is("TABLESPACE");
    if (!(p.peek(1).is("TABLESPACE") || temporary) || !(verb == "CREATE" || verb == "ALTER" || verb == "DROP"))
        return nullptr;
    // Skips the verb, the optional TEMPORARY and TABLESPACE, leaving the tablespace name next.
    p.next();
    if (temporary) p.next();
    p.next();
    int pos = p.peek().pos;
    std::string name = p.identifier(2216);

    if (verb == "CREATE") {
        std::vector<FileDef> files;
        // CREATE requires a file list, and DATAFILE and TEMPFILE are treated alike. Any token left
        // after the list must begin a tablespace clause, otherwise 2180.
        if (p.accept("DATAFILE") || p.accept("TEMPFILE")) files = fileList(p);
        else
            p.fail(2236);
        TablespaceOptions o;
        if (temporary) o.contents = 1;
        while (!p.atEnd())
            if (!tablespaceClause(p, o)) p.fail(2180);
        return std::make_unique<ActionStatement>(
            kStmtCreate, kFnCreateTablespace, binds, [&s, name, pos, files, o](std::vector<Value>&) {
                runDdl(s, [&] {
                    sqlite3* db = s.db();
                    requireSystemPrivilege(s, "CREATE TABLESPACE", pos);
                    // A live tablespace with the same name raises 1543. The TS$ row is inserted
                    // first, then its files are added, then the options are applied to it.
                    SqlStmt e(db, "SELECT 1 FROM \"TS$\" WHERE \"NAME\" = ? AND \"ONLINE$\" <> 3");
                    e.bind(1, name);
                    if (e.step()) throw oraErrorAt(pos, 1543, name);
                    int64_t ts = cat::insertTablespace(db, name);
                    addFiles(db, ts, files);
                    applyOptions(db, ts, o);
                });
            });
    }

    if (verb == "DROP") {
        bool contents = false;
        // Only INCLUDING CONTENTS changes the outcome. AND DATAFILES and CASCADE CONSTRAINTS are
        // accepted and ignored.
        if (p.accept("INCLUDING")) {
            p.expect("CONTENTS", 905);
            contents = true;
            if (p.accept("AND")) { p.expect("DATAFILES", 905); }
            if (p.accept("CASCADE")) p.expect("CONSTRAINTS", 905);
        }
        p.expectEnd();
        return std::make_unique<ActionStatement>(
            kStmtDrop, kFnDropTablespace, binds, [&s, name, pos, contents](std::vector<Value>&) {
                runDdl(s, [&] {
                    sqlite3* db = s.db();
                    requireSystemPrivilege(s, "DROP TABLESPACE", pos);
                    auto t = findTablespace(db, name, pos);
                    // Tablespace 0 cannot be dropped, which raises 1550.
                    if (t.ts == 0) throw oraErrorAt(pos, 1550);
                    std::vector<std::pair<int64_t, int64_t>> segments;  // object, type
                    {
                        // Each segment's HWMINCR is read as the object that owns it. A tablespace
                        // holding any segment needs INCLUDING CONTENTS, otherwise 1549.
                        SqlStmt g(
                            db,
                            "SELECT \"HWMINCR\", \"TYPE#\" FROM \"SEG$\" WHERE \"TS#\" = ? ORDER BY \"TYPE#\" DESC");
                        g.bind(1, t.ts);
                        while (g.step()) segments.emplace_back(g.i64(0), g.i64(1));
                    }
                    if (!segments.empty() && !contents) throw oraErrorAt(pos, 1549);
                    // Tables go with their indexes; then what is left.
                    for (auto [objn, type] : segments) {
                        // Objects already gone, such as indexes removed along with their table,
                        // are skipped. Only segments of type 5 are dropped as tables.
                        if (!cat::objectById(db, objn)) continue;
                        if (type == 5) dropTable(s, objn, true, pos);
                    }
                    for (auto [objn, type] : segments) {
                        if (!cat::objectById(db, objn)) continue;
                        // Whatever segment objects remain after the tables are gone are dropped as
                        // indexes.
                        dropIndex(s, objn, true, pos);
                    }
                    cat::dropTablespaceRows(db, t.ts);
                });
            });
    }

    // ALTER TABLESPACE
    std::vector<FileDef> files;
    TablespaceOptions o;
    // Each ALTER statement takes exactly one branch: add files, rename files, READ ONLY or READ
    // WRITE, COALESCE, BEGIN or END BACKUP, or a run of tablespace clauses.
    bool readOnly = false, readWrite = false, manage = false, coalesce = false;
    std::vector<std::pair<std::string, int>> renameFrom, renameTo;
    if (p.accept("ADD")) {
        if (!p.accept("DATAFILE")) p.expect("TEMPFILE", 905);
        files = fileList(p);
    } else if (p.accept("RENAME")) {
        // RENAME DATAFILE 'old' [, ...] TO 'new' [, ...]
        if (!p.accept("DATAFILE")) p.expect("TEMPFILE", 905);
        // Old and new names must be string literals (2236), and their counts must match (1283).
        auto names = [&p](std::vector<std::pair<std::string, int>>& out) {
            do {
                int at = p.peek().pos;
                if (p.peek().kind != Tok::String) p.fail(2236);
                out.emplace_back(p.next().text, at);
            } while (p.acceptOp(","));
        };
        names(renameFrom);
        p.expect("TO", 905);
        names(renameTo);
        if (renameFrom.size() != renameTo.size()) p.fail(1283);
    } else if (p.accept("READ")) {
        if (p.accept("ONLY")) readOnly = true;
        else {
            p.expect("WRITE", 905);
            readWrite = true;
        }
    } else if (p.accept("COALESCE")) {
        manage = true;
        coalesce = true;
    } else if (p.accept("BEGIN") || p.accept("END")) {
        p.expect("BACKUP", 905);
        manage = true;
    } else {
        // An empty ALTER TABLESPACE, or an unknown clause, raises 2142.
        if (p.atEnd()) p.fail(2142);
        while (!p.atEnd())
            if (!tablespaceClause(p, o)) p.fail(2142);
        // manage holds when ONLINE or OFFLINE was named and none of DEFAULT, MINIMUM EXTENT,
        // LOGGING or NOLOGGING, or PERMANENT or TEMPORARY appeared.
        manage = o.online >= 0 && !o.defaultStorage && o.minimumExtent < 0 && o.logging < 0 && o.contents < 0;
    }
    p.expectEnd();
    return std::make_unique<ActionStatement>(
        kStmtAlter, kFnAlterTablespace, binds,
        [&s, name, pos, files, o, readOnly, readWrite, manage, coalesce, renameFrom, renameTo](std::vector<Value>&) {
            runDdl(s, [&] {
                sqlite3* db = s.db();
                // For manage operations the MANAGE TABLESPACE privilege is enough. Otherwise ALTER
                // TABLESPACE is required.
                if (!(manage && cat::hasSystemPrivilege(db, s.userId(), "MANAGE TABLESPACE")))
                    requireSystemPrivilege(s, "ALTER TABLESPACE", pos);
                auto t = findTablespace(db, name, pos);
                // Tablespace 0 cannot be taken offline or made read only (1541). An offline
                // tablespace cannot change between read only and read write (1539).
                if (t.ts == 0 && (o.online == 2 || readOnly)) throw oraErrorAt(pos, 1541);
                if ((readOnly || readWrite) && t.online == 2) throw oraErrorAt(pos, 1539, name);
                for (size_t k = 0; k < renameFrom.size(); ++k) {
                    // Files are renamed while their tablespace is offline.
                    int64_t file = dataFileByName(db, renameFrom[k].first, renameFrom[k].second);
                    // The file must belong to this tablespace (1516) and the tablespace must be
                    // offline (1525).
                    if (fileTablespace(db, file) != t.ts)
                        throw oraErrorAt(renameFrom[k].second, 1516, renameFrom[k].first);
                    if (t.online != 2) throw oraErrorAt(renameFrom[k].second, 1525);
                    renameDataFile(db, file, renameTo[k].first, renameTo[k].second);
                }
                // COALESCE runs first, then new files are added, then options are applied. READ
                // ONLY and READ WRITE are written last as ONLINE$ 4 or 1, the same codes the
                // ONLINE and OFFLINE options use.
                if (coalesce) cat::coalesceFreeSpace(db, t.ts);
                addFiles(db, t.ts, files);
                applyOptions(db, t.ts, o);
                if (readOnly || readWrite) {
                    cat::TablespaceChange c;
                    c.online = readOnly ? 4 : 1;
                    cat::alterTablespace(db, t.ts, c);
                }
            });
        });
}

}  // namespace orvixdb::sql

// Dictionary rows of schema objects other than tables: database links,
// sequences, synonyms, views, comments, types and dependencies.
#include "dictionary.h"
#include "dictionary_writes.h"
#include "orvixdb/sqlite_util.h"

#include <algorithm>

namespace orvixdb::cat {

namespace {

// Bytes COL$ and ATTRIBUTE$ record for a declared type.
int storedLength(int type, int declared) { return type == 2 ? 22 : type == 12 ? 7 : declared; }

}  // namespace

void setObjectStatus(sqlite3* db, int64_t objn, int status) {
    runSql(db, "UPDATE \"OBJ$\" SET \"STATUS\" = ? WHERE \"OBJ#\" = ?", status, objn);
}

void renameObject(sqlite3* db, int64_t objn, const std::string& newName) {
    runSql(db, "UPDATE \"OBJ$\" SET \"NAME\" = ?, \"MTIME\" = ? WHERE \"OBJ#\" = ?", newName, nowSeconds(), objn);
}

void assignObjectId(sqlite3* db, int64_t objn) {
    runSql(db, "UPDATE \"OBJ$\" SET \"OID$\" = randomblob(16) WHERE \"OBJ#\" = ?", objn);
}

void insertColumn(sqlite3* db, int64_t objn, const ColumnMeta& c) {
    SqlStmt s(db,
              "INSERT INTO \"COL$\"(\"OBJ#\", \"COL#\", \"SEGCOL#\", \"SEGCOLLENGTH\", \"OFFSET\", \"NAME\", \"TYPE#\", "
              "\"LENGTH\", \"FIXEDSTORAGE\", \"PRECISION#\", \"SCALE\", \"NULL$\", \"DEFLENGTH\", \"DEFAULT$\", "
              "\"INTCOL#\", \"PROPERTY\", \"CHARSETID\", \"CHARSETFORM\") "
              "VALUES (?, ?, ?, ?, 0, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, 0, ?, ?)");
    int length = storedLength(c.type, c.length);
    s.bind(1, objn).bind(2, c.colNo).bind(3, c.intColNo).bind(4, length).bind(5, c.name).bind(6, c.type).bind(7, length);
    if (c.precision >= 0 && c.type == 2) s.bind(8, c.precision); else s.bindNull(8);
    if (c.scale >= 0 && c.type == 2) s.bind(9, c.scale); else s.bindNull(9);
    s.bind(10, c.notNull ? 1 : 0);
    if (c.defaultText.empty()) { s.bindNull(11); s.bindNull(12); }
    else { s.bind(11, static_cast<int64_t>(c.defaultText.size())); s.bind(12, c.defaultText); }
    s.bind(13, c.intColNo);
    bool character = c.type == 1 || c.type == 96 || c.type == 8 || c.type == 112;
    if (character) { s.bind(14, 31); s.bind(15, 1); } else { s.bindNull(14); s.bindNull(15); }
    s.run();
}

void clearViewDefinition(sqlite3* db, int64_t viewObjn) {
    for (const char* t : {"COL$", "VIEW$"}) {
        runSql(db, std::string("DELETE FROM ") + sqlIdent(t) + " WHERE \"OBJ#\" = ?", viewObjn);
    }
}

void insertViewText(sqlite3* db, int64_t viewObjn, int64_t columns, bool readOnly, const std::string& text) {
    SqlStmt v(db, "INSERT INTO \"VIEW$\"(\"OBJ#\", \"COLS\", \"INTCOLS\", \"PROPERTY\", \"FLAGS\", \"TEXTLENGTH\", \"TEXT\") "
                  "VALUES (?, ?, ?, 0, ?, ?, ?)");
    v.bind(1, viewObjn).bind(2, columns).bind(3, columns).bind(4, readOnly ? 1 : 0)
        .bind(5, static_cast<int64_t>(text.size())).bind(6, text);
    v.run();
}

void replaceViewDependencies(sqlite3* db, int64_t viewObjn, int64_t ownerId, const std::vector<int64_t>& uses) {
    runSql(db, "DELETE FROM \"DEPENDENCY$\" WHERE \"D_OBJ#\" = ?", viewObjn);
    std::vector<int64_t> seen;
    for (int64_t used : uses) {
        if (used == viewObjn || std::find(seen.begin(), seen.end(), used) != seen.end()) continue;
        seen.push_back(used);
        SqlStmt d(db, "INSERT INTO \"DEPENDENCY$\" VALUES (?, ?, ?, ?, "
                      "(SELECT \"STIME\" FROM \"OBJ$\" WHERE \"OBJ#\" = ?), ?, 0)");
        d.bind(1, viewObjn).bind(2, nowSeconds()).bind(3, static_cast<int64_t>(seen.size() - 1)).bind(4, used)
            .bind(5, used).bind(6, ownerId);
        d.run();
    }
}

void setSynonymTarget(sqlite3* db, int64_t objn, const std::string& link, const std::string& owner,
                      const std::string& name) {
    runSql(db, "DELETE FROM \"SYN$\" WHERE \"OBJ#\" = ?", objn);
    SqlStmt syn(db, "INSERT INTO \"SYN$\"(\"OBJ#\", \"NODE\", \"OWNER\", \"NAME\") VALUES (?, ?, ?, ?)");
    syn.bind(1, objn).bindText(2, link).bind(3, owner).bind(4, name);
    syn.run();
}

void setComment(sqlite3* db, int64_t objn, std::optional<int64_t> colNo, const std::string& text) {
    SqlStmt d(db, colNo ? "DELETE FROM \"COM$\" WHERE \"OBJ#\" = ? AND \"COL#\" = ?"
                        : "DELETE FROM \"COM$\" WHERE \"OBJ#\" = ? AND \"COL#\" IS NULL");
    d.bind(1, objn);
    if (colNo) d.bind(2, *colNo);
    d.run();
    SqlStmt ins(db, "INSERT INTO \"COM$\"(\"OBJ#\", \"COL#\", \"COMMENT$\") VALUES (?, ?, ?)");
    ins.bind(1, objn);
    if (colNo) ins.bind(2, *colNo); else ins.bindNull(2);
    ins.bindText(3, text);
    ins.run();
}

void recordObjectType(sqlite3* db, int64_t typeObjn, int typecode, const std::vector<TypeAttribute>& attrs) {
    SqlStmt t(db, "INSERT INTO \"TYPE$\" VALUES ((SELECT \"OID$\" FROM \"OBJ$\" WHERE \"OBJ#\" = ?), 1, ?, 0, ?, 0, 0, 0, 0)");
    t.bind(1, typeObjn).bind(2, typecode).bind(3, static_cast<int64_t>(attrs.size()));
    t.run();
    int no = 0;
    for (const auto& a : attrs) {
        SqlStmt i(db, "INSERT INTO \"ATTRIBUTE$\" VALUES ((SELECT \"OID$\" FROM \"OBJ$\" WHERE \"OBJ#\" = ?), 1, ?, ?, ?, "
                      "?, ?, ?, 0, ?, ?)");
        i.bind(1, typeObjn).bind(2, a.name).bind(3, ++no).bind(4, a.type).bind(5, storedLength(a.type, a.length));
        if (a.precision >= 0 && a.type == 2) i.bind(6, a.precision); else i.bindNull(6);
        if (a.scale >= 0 && a.type == 2) i.bind(7, a.scale); else i.bindNull(7);
        bool character = a.type == 1 || a.type == 96 || a.type == 112;
        if (character) { i.bind(8, 31); i.bind(9, 1); } else { i.bindNull(8); i.bindNull(9); }
        i.run();
    }
}

void deleteObjectTypeRows(sqlite3* db, int64_t typeObjn) {
    for (const char* table : {"ATTRIBUTE$", "TYPE$"}) {
        runSql(db,
               std::string("DELETE FROM \"") + table +
                   "\" WHERE \"TOID\" = (SELECT \"OID$\" FROM \"OBJ$\" WHERE \"OBJ#\" = ?)",
               typeObjn);
    }
}

void replaceSource(sqlite3* db, int64_t objn, const std::string& source) {
    runSql(db, "DELETE FROM \"SOURCE$\" WHERE \"OBJ#\" = ?", objn);
    size_t at = 0;
    int line = 0;
    while (at <= source.size()) {
        size_t nl = source.find('\n', at);
        std::string text = source.substr(at, nl == std::string::npos ? std::string::npos : nl - at + 1);
        if (text.empty() && nl == std::string::npos) break;
        runSql(db, "INSERT INTO \"SOURCE$\" VALUES (?, ?, ?)", objn, ++line, text);
        if (nl == std::string::npos) break;
        at = nl + 1;
    }
}

void replaceErrors(sqlite3* db, int64_t objn, const std::vector<CompilationError>& errors) {
    runSql(db, "DELETE FROM \"ERROR$\" WHERE \"OBJ#\" = ?", objn);
    int sequence = 0;
    for (const auto& e : errors)
        runSql(db, "INSERT INTO \"ERROR$\" VALUES (?, ?, ?, ?, ?, ?)", objn, ++sequence, e.line, e.position,
               static_cast<int64_t>(e.text.size()), e.text);
}

void deleteDependenciesOn(sqlite3* db, int64_t parentObjn) {
    runSql(db, "DELETE FROM \"DEPENDENCY$\" WHERE \"P_OBJ#\" = ?", parentObjn);
}

void recordObjectTable(sqlite3* db, int64_t tableObjn, int64_t ownerId, int64_t typeObjn, int64_t propertyBit) {
    runSql(db, "UPDATE \"TAB$\" SET \"PROPERTY\" = \"PROPERTY\" | ? WHERE \"OBJ#\" = ?", propertyBit, tableObjn);
    int64_t now = nowSeconds();
    runSql(db,
           "INSERT INTO \"DEPENDENCY$\"(\"D_OBJ#\", \"D_TIMESTAMP\", \"ORDER#\", \"P_OBJ#\", \"P_TIMESTAMP\", "
           "\"D_OWNER#\", \"PROPERTY\") VALUES (?, ?, 0, ?, ?, ?, 1)",
           tableObjn, now, typeObjn, now, ownerId);
}

void insertSequence(sqlite3* db, int64_t objn, const SequenceMeta& m) {
    SqlStmt s(db, "INSERT INTO \"SEQ$\"(\"INCREMENT$\", \"MINVALUE\", \"MAXVALUE\", \"CYCLE#\", \"ORDER$\", "
                  "\"CACHE\", \"HIGHWATER\", \"FLAGS\", \"OBJ#\") VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?)");
    s.bind(1, m.increment).bind(2, m.minValue).bind(3, m.maxValue).bind(4, m.cycle ? 1 : 0).bind(5, m.order ? 1 : 0)
        .bind(6, m.cache).bind(7, m.highwater).bind(8, objn);
    s.run();
}

void updateSequence(sqlite3* db, int64_t objn, const SequenceMeta& m) {
    SqlStmt s(db, "UPDATE \"SEQ$\" SET \"INCREMENT$\" = ?, \"MINVALUE\" = ?, \"MAXVALUE\" = ?, \"CYCLE#\" = ?, "
                  "\"ORDER$\" = ?, \"CACHE\" = ?, \"HIGHWATER\" = ?, \"FLAGS\" = 0 WHERE \"OBJ#\" = ?");
    s.bind(1, m.increment).bind(2, m.minValue).bind(3, m.maxValue).bind(4, m.cycle ? 1 : 0).bind(5, m.order ? 1 : 0)
        .bind(6, m.cache).bind(7, m.highwater).bind(8, objn);
    s.run();
}

void insertDatabaseLink(sqlite3* db, int64_t ownerId, const std::string& name, const std::string& host,
                        const std::optional<std::pair<std::string, std::string>>& credentials) {
    SqlStmt i(db, "INSERT INTO \"LINK$\"(\"OWNER#\", \"NAME\", \"CTIME\", \"HOST\", \"USERID\", \"PASSWORD\", "
                  "\"FLAG\") VALUES (?, ?, ?, ?, ?, ?, 0)");
    i.bind(1, ownerId).bind(2, name).bind(3, nowSeconds());
    if (host.empty()) i.bindNull(4); else i.bind(4, host);
    if (credentials) i.bind(5, credentials->first).bind(6, credentials->second); else { i.bindNull(5); i.bindNull(6); }
    i.run();
}

void deleteDatabaseLink(sqlite3* db, int64_t ownerId, const std::string& name) {
    runSql(db, "DELETE FROM \"LINK$\" WHERE \"OWNER#\" = ? AND \"NAME\" = ?", ownerId, name);
}

void setSequenceHighwater(sqlite3* db, int64_t objn, int64_t highwater) {
    runSql(db, "UPDATE \"SEQ$\" SET \"HIGHWATER\" = ? WHERE \"OBJ#\" = ?", highwater, objn);
}

}  // namespace orvixdb::cat

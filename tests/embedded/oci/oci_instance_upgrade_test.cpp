// Instance files written by an older library: opened through OCI they are
// upgraded in place, keeping every row; a newer file is refused, and a
// failed upgrade leaves the file as it was.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "oci_client.h"

using namespace ocitest;
namespace fs = std::filesystem;

namespace {

// A copy of the fixture under the alias LEGACY in a fresh instance directory.
fs::path legacyCopy() {
    fs::path dir = freshInstanceDirectory();
    fs::path file = dir / "legacy.odb";
    fs::copy_file(fs::path(ORVIX_FIXTURES_DIR) / "instance_format0.odb", file);
    return file;
}

// Reads or writes the file with SQLite itself, beside the library.
class RawFile {
public:
    explicit RawFile(const fs::path& file) {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            ADD_FAILURE() << "cannot open " << file;
        sqlite3_busy_timeout(db_, 5000);
    }
    ~RawFile() { sqlite3_close(db_); }
    void exec(const std::string& sql) {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) ADD_FAILURE() << sql << ": " << err;
        sqlite3_free(err);
    }
    // The rows of a query, one line each, columns separated by "|".
    std::string text(const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        std::string out;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
            return out;
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const unsigned char* v = sqlite3_column_text(st, i);
                out += (i ? "|" : "") + std::string(v ? reinterpret_cast<const char*>(v) : "<null>");
            }
            out += "\n";
        }
        sqlite3_finalize(st);
        return out;
    }

private:
    sqlite3* db_ = nullptr;
};

// What an upgrade changes: the format, the schema, the dictionary's objects
// and the catalog version.
std::string dictionaryState(const fs::path& file) {
    RawFile raw(file);
    return raw.text("PRAGMA user_version") + raw.text("SELECT type, name FROM sqlite_master ORDER BY 1, 2") +
           raw.text("SELECT \"OBJ#\", \"OWNER#\", \"NAME\", \"TYPE#\" FROM \"OBJ$\" ORDER BY 1") +
           raw.text("SELECT \"NAME\", \"VALUE$\" FROM \"PROPS$\" ORDER BY 1") +
           raw.text("SELECT COUNT(*) FROM \"COL$\"") + raw.text("SELECT COUNT(*) FROM \"OBJAUTH$\"");
}

int logonCode(const std::string& user, const std::string& password, const std::string& database = "LEGACY") {
    Connection c;
    return c.logon(user, password, database) == OCI_SUCCESS ? 0 : c.errorCode();
}

}  // namespace

TEST(InstanceUpgrade, OlderFileIsUpgradedInPlaceKeepingItsRows) {
    fs::path file = legacyCopy();
    EXPECT_EQ(RawFile(file).text("PRAGMA user_version"), "0\n");
    {
        Connection scott;
        ASSERT_EQ(scott.logon("SCOTT", "TIGER", "legacy"), OCI_SUCCESS) << scott.errorText();
        EXPECT_EQ(scott.value("SELECT COUNT(*) FROM emp"), "14");
        EXPECT_EQ(scott.value("SELECT dname || '/' || loc FROM dept WHERE deptno = 50"), "FIXTURES/TESTVILLE");
        // A view the older file lacked, with its public synonym and grant.
        auto r = scott.ok("SELECT parameter, value FROM nls_database_parameters ORDER BY parameter");
        ASSERT_EQ(r.rows.size(), 4u);
        EXPECT_EQ(r.rows[0], (std::vector<std::string>{"NLS_CHARACTERSET", "UTF8"}));
        EXPECT_EQ(r.rows[1], (std::vector<std::string>{"NLS_DATE_FORMAT", "DD-MON-RR"}));
    }
    EXPECT_EQ(RawFile(file).text("PRAGMA user_version"), "1\n");
    {
        Connection system;
        ASSERT_EQ(system.logon("SYSTEM", "MANAGER", "LEGACY"), OCI_SUCCESS) << system.errorText();
        EXPECT_EQ(system.value("SELECT COUNT(*) FROM dba_objects WHERE owner = 'SYS' "
                               "AND object_name = 'NLS_DATABASE_PARAMETERS' AND object_type = 'VIEW'"),
                  "1");
        EXPECT_EQ(system.value("SELECT COUNT(*) FROM dba_synonyms WHERE owner = 'PUBLIC' "
                               "AND synonym_name = 'NLS_DATABASE_PARAMETERS'"),
                  "1");
        // The views that were there are granted once, as before.
        EXPECT_EQ(system.value("SELECT COUNT(*) FROM dba_tab_privs WHERE table_name = 'USER_TABLES'"), "1");
    }
    // HR's password hash was made from "Secret1" as typed: that text logs
    // on, and from then on the password ignores case.
    EXPECT_EQ(logonCode("HR", "SECRET1"), 1017);
    EXPECT_EQ(logonCode("hr", "Secret1"), 0);
    EXPECT_EQ(logonCode("HR", "SECRET1"), 0);
    EXPECT_EQ(logonCode("Hr", "secret1"), 0);
    EXPECT_EQ(logonCode("CLERK", "lower"), 0);
    EXPECT_EQ(logonCode("clerk", "LOWER"), 0);
    EXPECT_EQ(logonCode("CLERK", "upper"), 1017);
    {
        Connection hr;
        ASSERT_EQ(hr.logon("HR", "secret1", "LEGACY"), OCI_SUCCESS) << hr.errorText();
        auto r = hr.ok("SELECT id, body FROM notes ORDER BY id");
        ASSERT_EQ(r.rows.size(), 3u);
        EXPECT_EQ(r.rows[2], (std::vector<std::string>{"3", "third note"}));
        hr.ok("INSERT INTO notes VALUES (4, 'after the upgrade')");
        ASSERT_EQ(hr.commit(), OCI_SUCCESS);
    }
    // A second open finds nothing to do.
    std::string upgraded = dictionaryState(file);
    {
        Connection scott;
        ASSERT_EQ(scott.logon("scott", "tiger", "Legacy"), OCI_SUCCESS) << scott.errorText();
        EXPECT_EQ(scott.value("SELECT COUNT(*) FROM emp"), "14");
    }
    EXPECT_EQ(dictionaryState(file), upgraded);
}

TEST(InstanceUpgrade, MissingBaseTablesAndColumnsAreAdded) {
    fs::path file = legacyCopy();
    {
        // A file from before LINK$ existed, and before UNDO$ had FLAGS.
        RawFile raw(file);
        raw.exec("DROP TABLE \"LINK$\"");
        raw.exec("DELETE FROM \"COL$\" WHERE \"OBJ#\" = (SELECT \"OBJ#\" FROM \"OBJ$\" WHERE \"NAME\" = 'LINK$')");
        raw.exec("DELETE FROM \"TAB$\" WHERE \"OBJ#\" = (SELECT \"OBJ#\" FROM \"OBJ$\" WHERE \"NAME\" = 'LINK$')");
        raw.exec("DELETE FROM \"OBJ$\" WHERE \"NAME\" = 'LINK$'");
        raw.exec("ALTER TABLE \"UNDO$\" DROP COLUMN \"FLAGS\"");
        raw.exec(
            "DELETE FROM \"COL$\" WHERE \"NAME\" = 'FLAGS' AND \"OBJ#\" = "
            "(SELECT \"OBJ#\" FROM \"OBJ$\" WHERE \"NAME\" = 'UNDO$')");
    }
    Connection system;
    ASSERT_EQ(system.logon("SYSTEM", "MANAGER", "LEGACY"), OCI_SUCCESS) << system.errorText();
    system.ok("CREATE DATABASE LINK remote CONNECT TO scott IDENTIFIED BY tiger USING 'orcl'");
    EXPECT_EQ(system.value("SELECT db_link FROM user_db_links"), "REMOTE");
    EXPECT_EQ(system.value("SELECT COUNT(*) FROM dba_tab_columns WHERE owner = 'SYS' AND table_name = 'LINK$'"), "9");
    EXPECT_EQ(RawFile(file).text("SELECT COUNT(*) FROM pragma_table_info('LINK$')"), "9\n");
    EXPECT_EQ(system.value("SELECT column_id FROM dba_tab_columns WHERE owner = 'SYS' AND table_name = 'UNDO$' "
                           "AND column_name = 'FLAGS'"),
              system.value("SELECT COUNT(*) FROM dba_tab_columns WHERE owner = 'SYS' AND table_name = 'UNDO$'"));
    EXPECT_EQ(system.value("SELECT COUNT(*) FROM dba_rollback_segs"), "5");
}

TEST(InstanceUpgrade, NewerFileIsRefused) {
    fs::path file = legacyCopy();
    RawFile(file).exec("PRAGMA user_version = 99");
    std::string before = dictionaryState(file);
    Connection scott;
    ASSERT_EQ(scott.logon("SCOTT", "TIGER", "LEGACY"), OCI_ERROR);
    EXPECT_EQ(scott.errorText(), "ORA-01130: database file version 99 incompatible with ORACLE version 1");
    EXPECT_EQ(dictionaryState(file), before);
}

TEST(InstanceUpgrade, FailedUpgradeLeavesTheFileAsItWas) {
    fs::path file = legacyCopy();
    {
        // The base table is added first; then the new view's name is taken
        // by another SYS object, so creating the view fails.
        RawFile raw(file);
        raw.exec("DROP TABLE \"LINK$\"");
        raw.exec("DELETE FROM \"OBJ$\" WHERE \"NAME\" = 'LINK$'");
        raw.exec(
            "INSERT INTO \"OBJ$\"(\"OBJ#\", \"DATAOBJ#\", \"OWNER#\", \"NAME\", \"NAMESPACE\", \"TYPE#\", "
            "\"CTIME\", \"MTIME\", \"STIME\", \"STATUS\", \"FLAGS\") "
            "VALUES (99999, NULL, 0, 'NLS_DATABASE_PARAMETERS', 1, 6, 0, 0, 0, 1, 0)");
    }
    std::string before = dictionaryState(file);
    {
        Connection scott;
        ASSERT_EQ(scott.logon("SCOTT", "TIGER", "LEGACY"), OCI_ERROR);
        EXPECT_EQ(scott.errorCode(), 955) << scott.errorText();
        EXPECT_NE(scott.errorText().find("[instance upgrade]"), std::string::npos) << scott.errorText();
    }
    EXPECT_EQ(dictionaryState(file), before);
    // Once the clash is gone the upgrade goes through.
    RawFile(file).exec("DELETE FROM \"OBJ$\" WHERE \"OBJ#\" = 99999");
    Connection scott;
    ASSERT_EQ(scott.logon("SCOTT", "TIGER", "LEGACY"), OCI_SUCCESS) << scott.errorText();
    EXPECT_EQ(scott.value("SELECT COUNT(*) FROM nls_database_parameters"), "4");
    EXPECT_EQ(RawFile(file).text("SELECT COUNT(*) FROM sqlite_master WHERE name = 'LINK$'"), "1\n");
}

/*
 * Maps instance names to .odb files in a per-user directory, and creates, resolves and drops those
 * files. resolveDatabase turns a connect string into a file path, building the default instance on
 * its first use; createInstance and dropInstance work by alias or by explicit path. New files are
 * built by buildInstanceFile under a private name and hard-linked into place. Creating or dropping
 * by alias rewrites the directory's tnsnames.ora from listInstances. Aliases match whatever the
 * case: files are named in lower case and listed in upper case.
 */
#include "instance_directory.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "instance_bootstrap.h"
#include "orvixdb/errors.h"
#include "orvixdb/functions.h"
#include "orvixdb/statement.h"
#include "orvixdb/text.h"
#include "orvixdb/types.h"
#include "vtables.h"

namespace fs = std::filesystem;

namespace orvixdb::server {
namespace {

constexpr const char* kExtension = ".odb";

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// 1 to 64 characters, starting with a letter, of letters, digits, _, $, # and -: "ORCL-2" passes,
// "2X" and "MY DB" do not.
bool validAlias(const std::string& alias) {
    if (alias.empty() || alias.size() > 64) return false;
    if (!std::isalpha(static_cast<unsigned char>(alias[0]))) return false;
    return std::all_of(alias.begin(), alias.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#' || c == '-';
    });
}

// Alias "Orcl" in directory D gives D/orcl.odb.
std::string aliasPath(const std::string& directory, const std::string& alias) {
    return (fs::path(directory) / (lower(alias) + kExtension)).string();
}

// Finds the file of an alias, whatever the case of its name on disk.
std::string findAlias(const std::string& directory, const std::string& alias) {
    // listInstances upper-cases its aliases, so "orcl" finds ORCL.odb as well as orcl.odb; empty
    // when nothing matches.
    for (const auto& e : listInstances(directory))
        if (e.alias == upperAscii(alias)) return e.path;
    return {};
}

// Builds the instance under a private name and links it into place, so that
// no other process ever opens a half-built instance and two processes racing
// to create the same one cannot both win. Returns false when it existed.
bool buildInstanceFile(const std::string& path) {
    // The process id and this counter keep temporary names apart across processes and across
    // threads of one process.
    static std::atomic<unsigned> counter{0};
    fs::path target(path);
    if (target.has_parent_path()) fs::create_directories(target.parent_path());
    std::string tmp = path + ".new." + std::to_string(getpid()) + "." + std::to_string(counter++);
    auto removeTmp = [&] {
        std::error_code ec;
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(tmp + suffix, ec);
    };
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(tmp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        removeTmp();
        throw std::runtime_error("cannot create " + tmp + ": " + msg);
    }
    BootstrapEnvironment env;
    // The dictionary is written with a rollback journal, so every page is in
    // the main file before WAL mode is switched on and the file linked into
    // place; nothing can be left behind in a -wal file that is not copied.
    auto closeDb = [&] {
        // Drops the SQL layer's cached statements, then closes for real.
        releaseSessionStatements(db);
        if (sqlite3_close(db) != SQLITE_OK) sqlite3_close_v2(db);
    };
    try {
        registerOracleFunctions(db, &env);
        registerFixedTables(db, nullptr);  // the V$ views are created over them
        bootstrapInstance(db);
        char* err = nullptr;
        if (sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, &err) != SQLITE_OK) {
            std::string msg = err ? err : "journal mode";
            sqlite3_free(err);
            throw std::runtime_error("cannot prepare " + tmp + ": " + msg);
        }
    } catch (...) {
        closeDb();
        removeTmp();
        throw;
    }
    closeDb();
    // link fails with EEXIST when path exists, so unlike a rename it never replaces an instance
    // another process finished first; that caller returns false.
    int rc = link(tmp.c_str(), path.c_str());
    // errno is saved before removeTmp, whose filesystem calls may change it.
    int err = errno;
    removeTmp();
    if (rc != 0) {
        if (err == EEXIST) return false;
        throw std::runtime_error("cannot create " + path + ": " + std::strerror(err));
    }
    return true;
}

}  // namespace

std::string instanceDirectory() {
    // ORVIX_DB_DIR wins, then XDG_DATA_HOME/Orvix/instances, then
    // HOME/.local/share/Orvix/instances with /tmp standing in for HOME; empty variables count as
    // unset.
    if (const char* d = std::getenv("ORVIX_DB_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return (fs::path(x) / "Orvix" / "instances").string();
    const char* home = std::getenv("HOME");
    return (fs::path(home && *home ? home : "/tmp") / ".local" / "share" / "Orvix" / "instances").string();
}

bool looksLikePath(const std::string& text) {
    // "data/x" and "orcl.ODB" count as paths; ".odb" alone does not, as the check needs more than
    // 4 characters.
    return text.find('/') != std::string::npos ||
           (text.size() > 4 && lower(text.substr(text.size() - 4)) == kExtension);
}

std::vector<InstanceEntry> listInstances(const std::string& directory) {
    std::vector<InstanceEntry> out;
    std::error_code ec;
    // A missing or unreadable directory sets ec and yields an empty list instead of throwing.
    for (const auto& entry : fs::directory_iterator(directory, ec)) {
        const fs::path& p = entry.path();
        if (lower(p.extension().string()) != kExtension || !entry.is_regular_file(ec)) continue;
        std::string alias = upperAscii(p.stem().string());
        if (!validAlias(alias)) continue;
        out.push_back({alias, p.string()});
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.alias < b.alias; });
    return out;
}

std::string resolveDatabase(const std::string& text) {
    std::string t = text;
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.pop_back();
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.erase(t.begin());
    const std::string dir = instanceDirectory();
    auto unresolved = [] { return oraError(12154); };
    // An empty string means the default instance, ORVIX_SID or else ORCL, built when no file for
    // it exists yet.
    if (t.empty()) {
        const char* sid = std::getenv("ORVIX_SID");
        std::string alias = sid && *sid ? sid : "ORCL";
        if (!validAlias(alias)) throw unresolved();
        std::string path = findAlias(dir, alias);
        if (!path.empty()) return path;
        path = aliasPath(dir, alias);
        try {
            // tnsnames.ora is rewritten only when this call built the file; when another process
            // built it first, its path is returned as is.
            if (buildInstanceFile(path)) writeTnsnames(dir);
        } catch (const OraError&) {
            throw;
        } catch (const std::exception& e) {
            throw oraError(12154, e.what());
        }
        return path;
    }
    if (looksLikePath(t)) {
        std::error_code ec;
        if (!fs::is_regular_file(t, ec)) throw unresolved();
        return t;
    }
    std::string path = findAlias(dir, t);
    if (path.empty()) {
        // "ORCL.WORLD" style names: the domain is not part of our aliases.
        auto dot = t.find('.');
        if (dot != std::string::npos) path = findAlias(dir, t.substr(0, dot));
    }
    if (path.empty()) throw unresolved();
    return path;
}

std::string createInstance(const std::string& aliasOrPath) {
    std::string path;
    const std::string dir = instanceDirectory();
    bool inDirectory = !looksLikePath(aliasOrPath);
    if (inDirectory) {
        if (!validAlias(aliasOrPath))
            throw std::runtime_error("invalid instance name \"" + aliasOrPath +
                                     "\": use letters, digits, _, $, # and -, starting with a letter");
        if (!findAlias(dir, aliasOrPath).empty())
            throw std::runtime_error("instance " + upperAscii(aliasOrPath) + " already exists");
        path = aliasPath(dir, aliasOrPath);
    } else {
        path = aliasOrPath;
    }
    // This check reports an existing file early; the false from buildInstanceFile covers one
    // created in between by another process.
    if (fs::exists(path)) throw std::runtime_error(path + " already exists");
    if (!buildInstanceFile(path)) throw std::runtime_error(path + " already exists");
    // Only instances made by alias are written to tnsnames.ora, so an explicit path leaves it
    // alone.
    if (inDirectory) writeTnsnames(dir);
    return path;
}

std::string dropInstance(const std::string& aliasOrPath) {
    const std::string dir = instanceDirectory();
    std::string path = looksLikePath(aliasOrPath) ? aliasOrPath : findAlias(dir, aliasOrPath);
    std::error_code ec;
    if (path.empty() || !fs::is_regular_file(path, ec))
        throw std::runtime_error("no instance " + aliasOrPath);
    // Leaving WAL mode needs the only connection to the file: when it fails,
    // a session (of this or another process) still has the instance open.
    sqlite3* db = nullptr;
    bool inUse = true;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA journal_mode=DELETE", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            const char* mode = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            inUse = !mode || std::string(mode) != "delete";
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    if (inUse) throw std::runtime_error("instance " + aliasOrPath + " is in use or is no instance file");
    // The main file goes last, after its journals and -sessions file; removal errors are ignored.
    for (const char* suffix : {"-wal", "-shm", "-journal", "-sessions", ""}) fs::remove(path + suffix, ec);
    if (!looksLikePath(aliasOrPath)) writeTnsnames(dir);
    return path;
}

void writeTnsnames(const std::string& directory) {
    std::error_code ec;
    fs::create_directories(directory, ec);
    // The list is written under a process-specific name and renamed over tnsnames.ora, so a reader
    // sees either the old list or the whole new one.
    std::string tmp = (fs::path(directory) / ("tnsnames.ora.new." + std::to_string(getpid()))).string();
    {
        std::ofstream out(tmp, std::ios::trunc);
        if (!out) return;  // a read-only directory just keeps its old list
        out << "# Orvix embedded instances in this directory; rewritten by orvixdb\n"
               "# whenever an instance is created or dropped.\n";
        for (const auto& e : listInstances(directory)) {
            out << "\n" << e.alias << " =\n"
                << "  (DESCRIPTION =\n"
                << "    (ADDRESS = (PROTOCOL = BEQ)(PROGRAM = orvixdb))\n"
                << "    (CONNECT_DATA = (SID = " << e.alias << "))\n"
                << "  )\n";
        }
    }
    fs::rename(tmp, fs::path(directory) / "tnsnames.ora", ec);
    // When the rename fails, the old list stays and the temporary file is removed.
    if (ec) fs::remove(tmp, ec);
}

}  // namespace orvixdb::server

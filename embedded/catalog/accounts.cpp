#include "accounts.h"

#include <sqlite3.h>

#include <cstdio>
#include <functional>

#include "dictionary.h"
#include "orvixdb/sqlite_util.h"
#include "orvixdb/text.h"
#include "privileges.h"
#include "profiles.h"

namespace orvixdb::cat {

std::optional<UserAccount> findUser(sqlite3* db, const std::string& name) {
    SqlStmt s(db,
              "SELECT \"USER#\", \"NAME\", \"PASSWORD\", \"ASTATUS\", \"EXPTIME\", \"PTIME\", \"RESOURCE$\", "
              "\"LTIME\", \"LCOUNT\" FROM \"USER$\" WHERE \"NAME\" = ? AND \"TYPE#\" = 1");
    s.bind(1, name);
    if (!s.step()) return std::nullopt;
    UserAccount a;
    a.userId = s.i64(0);
    a.name = s.text(1);
    a.external = s.text(2) == "EXTERNAL";
    int64_t status = s.i64(3);
    a.expired = (status & 1) != 0;
    a.inGrace = (status & 2) != 0;
    a.locked = (status & (4 | 8)) != 0;
    a.failedLogons = s.i64(8);
    a.passwordHash = s.isNull(2) ? std::string() : s.text(2);
    int64_t now = nowSeconds();
    int64_t profile = s.i64(6);
    // A lock by failed logons (4) ends PASSWORD_LOCK_TIME after it began;
    // one by ALTER USER ... ACCOUNT LOCK (8) lasts until unlocked.
    if ((status & 8) == 0 && (status & 4) != 0 && !s.isNull(7)) {
        int64_t lockTime = effectiveLimit(db, profile, 1, 5);
        if (lockTime != kUnlimited && now >= s.i64(7) + lockTime) {
            a.locked = false;
            a.timedLockOver = true;
        }
    }
    int64_t sessions = effectiveLimit(db, profile, 0, 1);
    a.sessionLimit = sessions == kUnlimited ? 0 : sessions;
    auto daysLeft = [now](int64_t until) {
        int64_t left = until - now;
        return left > 0 ? static_cast<int>((left + 86399) / 86400) : 0;
    };
    if (a.inGrace && !s.isNull(4)) a.graceDays = daysLeft(s.i64(4));
    // The profile's PASSWORD_LIFE_TIME ends the password's life; its
    // PASSWORD_GRACE_TIME then allows logons with a warning before the
    // account counts as expired.
    if (!a.expired && !a.inGrace && !a.external && !s.isNull(5)) {
        int64_t life = effectiveLimit(db, profile, 1, 1);
        if (life != kUnlimited && now >= s.i64(5) + life) {
            int64_t grace = effectiveLimit(db, profile, 1, 6);
            int64_t graceEnd = s.i64(5) + life + (grace == kUnlimited ? 0 : grace);
            if (grace == kUnlimited || (grace > 0 && now < graceEnd)) {
                a.inGrace = true;
                if (grace != kUnlimited) a.graceDays = daysLeft(graceEnd);
            } else {
                a.expired = true;
            }
        }
    }
    Rights rights(db, a.userId);
    a.mayCreateSession = rights.has("CREATE SESSION");
    return a;
}

bool checkPassword(sqlite3* db, int64_t userId, const std::string& password) {
    SqlStmt s(db, "SELECT \"NAME\", \"PASSWORD\" FROM \"USER$\" WHERE \"USER#\" = ?");
    s.bind(1, userId);
    if (!s.step() || s.isNull(1)) return false;
    return passwordMatches(s.text(0), password, s.text(1));
}

namespace {

// Runs one write in a transaction of its own; false when the connection is
// inside a transaction already or the write lock could not be had (the
// connection's busy handler decides how long to wait for it).
bool writeAlone(sqlite3* db, const std::function<void()>& write) {
    if (!sqlite3_get_autocommit(db)) return false;
    try {
        execSql(db, "BEGIN IMMEDIATE");
    } catch (const std::exception&) { return false; }
    try {
        write();
        execSql(db, "COMMIT");
        return true;
    } catch (const std::exception&) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
}

}  // namespace

bool noteFailedLogon(sqlite3* db, int64_t userId) {
    bool locked = false;
    writeAlone(db, [&] {
        SqlStmt u(db, "SELECT \"RESOURCE$\", \"LCOUNT\" + 1, \"ASTATUS\" FROM \"USER$\" WHERE \"USER#\" = ?");
        u.bind(1, userId);
        if (!u.step()) return;
        int64_t count = u.i64(1);
        int64_t limit = effectiveLimit(db, u.i64(0), 1, 0);
        bool lockNow = limit != kUnlimited && count >= limit && (u.i64(2) & (4 | 8)) == 0;
        SqlStmt w(db,
                  "UPDATE \"USER$\" SET \"LCOUNT\" = ?1, \"ASTATUS\" = \"ASTATUS\" | (CASE WHEN ?2 THEN 4 ELSE 0 END), "
                  "\"LTIME\" = CASE WHEN ?2 THEN ?3 ELSE \"LTIME\" END WHERE \"USER#\" = ?4");
        w.bind(1, count).bind(2, lockNow ? 1 : 0).bind(3, nowSeconds()).bind(4, userId);
        w.run();
        locked = lockNow;
    });
    return locked;
}

void noteSuccessfulLogon(sqlite3* db, const UserAccount& account, const std::string& password) {
    bool rehash = !account.external && !account.passwordHash.empty() &&
                  account.passwordHash != passwordHash(account.name, password);
    if (account.failedLogons == 0 && !account.timedLockOver && !rehash) return;
    writeAlone(db, [&] {
        SqlStmt u(db,
                  "UPDATE \"USER$\" SET \"LCOUNT\" = 0, \"ASTATUS\" = \"ASTATUS\" & ~?, "
                  "\"LTIME\" = CASE WHEN ? THEN NULL ELSE \"LTIME\" END WHERE \"USER#\" = ?");
        u.bind(1, account.timedLockOver ? 4 : 0).bind(2, account.timedLockOver ? 1 : 0).bind(3, account.userId);
        u.run();
        if (rehash) {
            // Only the hash the logon was checked against is replaced.
            SqlStmt h(db, "UPDATE \"USER$\" SET \"PASSWORD\" = ? WHERE \"USER#\" = ? AND \"PASSWORD\" = ?");
            h.bind(1, passwordHash(account.name, password)).bind(2, account.userId).bind(3, account.passwordHash);
            h.run();
        }
    });
}

void setPassword(sqlite3* db, int64_t userId, const std::string& password) {
    std::string name = userNameById(db, userId);
    SqlStmt s(db,
              "UPDATE \"USER$\" SET \"PASSWORD\" = ?, \"PTIME\" = ?, \"ASTATUS\" = \"ASTATUS\" & ~3, "
              "\"EXPTIME\" = NULL WHERE \"USER#\" = ?");
    s.bind(1, passwordHash(name, password)).bind(2, nowSeconds()).bind(3, userId);
    s.run();
    bumpCatalogVersion(db);
}

namespace {

// The hash of the password text exactly as given.
std::string hashOf(const std::string& user, const std::string& password) {
    // Salted by the user name like Oracle's own hashes, so equal passwords of
    // two users differ; a keyed 64-bit mix, printed as 16 hex digits.
    uint64_t h = 0x9E3779B97F4A7C15ull;
    auto mix = [&h](unsigned char c) {
        h ^= c;
        h *= 0x100000001B3ull;
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 32;
    };
    for (unsigned char c : user) mix(c);
    mix(0);
    for (unsigned char c : password) mix(c);
    for (int i = 0; i < 8; ++i) mix(static_cast<unsigned char>(i));
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llX", static_cast<unsigned long long>(h));
    return buf;
}

}  // namespace

std::string passwordHash(const std::string& user, const std::string& password) {
    return hashOf(user, upperAscii(password));
}

bool passwordMatches(const std::string& user, const std::string& password, const std::string& hash) {
    return hash == passwordHash(user, password) || hash == hashOf(user, password);
}

}  // namespace orvixdb::cat

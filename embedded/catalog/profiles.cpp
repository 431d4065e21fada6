#include "profiles.h"

#include "orvixdb/sqlite_util.h"

namespace orvixdb::cat {

namespace {
const ResourceName kResources[] = {
    {0, 0, "COMPOSITE_LIMIT"},        {0, 1, "SESSIONS_PER_USER"},        {0, 2, "CPU_PER_SESSION"},
    {0, 3, "CPU_PER_CALL"},           {0, 4, "LOGICAL_READS_PER_SESSION"}, {0, 5, "LOGICAL_READS_PER_CALL"},
    {0, 6, "IDLE_TIME"},              {0, 7, "CONNECT_TIME"},             {0, 8, "PRIVATE_SGA"},
    {1, 0, "FAILED_LOGIN_ATTEMPTS"},  {1, 1, "PASSWORD_LIFE_TIME"},       {1, 2, "PASSWORD_REUSE_TIME"},
    {1, 3, "PASSWORD_REUSE_MAX"},     {1, 4, "PASSWORD_VERIFY_FUNCTION"}, {1, 5, "PASSWORD_LOCK_TIME"},
    {1, 6, "PASSWORD_GRACE_TIME"},
};
}  // namespace

std::optional<ResourceName> resourceByName(const std::string& name) {
    for (const auto& r : kResources)
        if (name == r.name) return r;
    return std::nullopt;
}

bool isTimeLimit(const ResourceName& r) {
    return r.type == 1 && (r.number == 1 || r.number == 2 || r.number == 5 || r.number == 6);
}

void createProfileTables(sqlite3* db) {
    execSql(db, "INSERT INTO \"PROFNAME$\" VALUES (0, 'DEFAULT')");
    for (const auto& r : kResources) {
        SqlStmt m(db, "INSERT INTO \"RESOURCE_MAP\" VALUES (?, ?, ?)");
        m.bind(1, r.number).bind(2, r.type).bind(3, r.name);
        m.run();
        SqlStmt p(db, "INSERT INTO \"PROFILE$\" VALUES (0, ?, ?, ?)");
        p.bind(1, r.number).bind(2, r.type).bind(3, kUnlimited);
        p.run();
    }
}

std::optional<int64_t> profileByName(sqlite3* db, const std::string& name) {
    SqlStmt s(db, "SELECT \"PROFILE#\" FROM \"PROFNAME$\" WHERE \"NAME\" = ?");
    s.bind(1, name);
    if (s.step()) return s.i64(0);
    return std::nullopt;
}

int64_t effectiveLimit(sqlite3* db, int64_t profile, int type, int resource) {
    SqlStmt s(db, "SELECT \"LIMIT#\" FROM \"PROFILE$\" WHERE \"PROFILE#\" = ? AND \"TYPE#\" = ? AND \"RESOURCE#\" = ?");
    s.bind(1, profile).bind(2, type).bind(3, resource);
    int64_t limit = s.step() ? s.i64(0) : kDefaultLimit;
    if (limit == kDefaultLimit && profile != 0) return effectiveLimit(db, 0, type, resource);
    return limit == kDefaultLimit ? kUnlimited : limit;
}

}  // namespace orvixdb::cat

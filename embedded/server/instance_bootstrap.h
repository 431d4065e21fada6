// Filling a new instance file: the catalog writes its base dictionary, then
// the dictionary views and SCOTT's demo schema are run as SQL scripts
// through the SQL layer, all in one transaction. And bringing a file
// written by an older library up to date.
#pragma once

#include <string>

#include "orvixdb/functions.h"

struct sqlite3;

namespace orvixdb::server {

// The layout of the instance files this library writes, kept in the file's
// header (PRAGMA user_version). Files from before the number was kept read
// 0. Raise it with every change of the base tables or dictionary views.
inline constexpr int kInstanceFormat = 1;

// Functions used while the dictionary is built or upgraded run as SYS.
class BootstrapEnvironment : public FunctionEnvironment {
public:
    std::string user() const override { return "SYS"; }
    int64_t uid() const override { return 0; }
    std::string userenv(const std::string&) const override { return ""; }
};

// Fills an empty instance file: the SYS base tables and dictionary views,
// DUAL, the users SYS/CHANGE_ON_INSTALL, SYSTEM/MANAGER and SCOTT/TIGER, and
// SCOTT's demo tables EMP, DEPT, BONUS and SALGRADE with their classic rows.
// The Oracle functions must be registered on db.
void bootstrapInstance(sqlite3* db);

// Opening an instance file: one written by an older library is upgraded in
// place, in one transaction that adds the base tables, columns, dictionary
// views and public synonyms it lacks and keeps every row; when anything
// fails the file stays as it was. A file of a newer format is refused with
// ORA-01130. A file that holds no dictionary is left alone. db is the
// caller's connection, used only to read the format.
void upgradeInstanceFile(sqlite3* db, const std::string& path);

}  // namespace orvixdb::server

// Filling a new instance file: the catalog writes its base dictionary, then
// the dictionary views and SCOTT's demo schema are run as SQL scripts
// through the SQL layer, all in one transaction.
#pragma once

struct sqlite3;

namespace orvixdb::server {

// Fills an empty instance file: the SYS base tables and dictionary views,
// DUAL, the users SYS/CHANGE_ON_INSTALL, SYSTEM/MANAGER and SCOTT/TIGER, and
// SCOTT's demo tables EMP, DEPT, BONUS and SALGRADE with their classic rows.
// The Oracle functions must be registered on db.
void bootstrapInstance(sqlite3* db);

}  // namespace orvixdb::server

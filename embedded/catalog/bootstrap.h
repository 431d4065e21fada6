// The part of a new instance that is written without SQL: the SYS base
// tables with their OBJ$, TAB$ and COL$ rows, tablespaces and data files,
// the predefined users and roles, privileges and the DEFAULT profile. The
// dictionary views and SCOTT's schema are SQL scripts (bootstrap_scripts.h)
// that the server runs through the SQL layer afterwards.
#pragma once

struct sqlite3;

namespace orvixdb::cat {

// Writes into an empty instance file inside the caller's transaction.
void createBaseDictionary(sqlite3* db);

// For an instance file written by an older library: creates the base tables
// it lacks (with their OBJ$, TAB$, COL$ rows and segments) and adds missing
// columns to the others, keeping every row. Runs in the caller's transaction.
void addMissingBaseTables(sqlite3* db);

}  // namespace orvixdb::cat

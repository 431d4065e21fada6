// orvixdb sql: runs SQL*Plus style scripts through OCI.
#pragma once

namespace orvixdb::sqlrunner {

// argv[0] is the connect string USER/PASSWORD[@DATABASE], then an optional
// script (@FILE or FILE) and its arguments (&1, &2 ...). Returns the exit
// status.
int runSqlCommand(int argc, char** argv);

}  // namespace orvixdb::sqlrunner

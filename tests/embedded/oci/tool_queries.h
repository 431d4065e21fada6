// The dictionary and performance-view queries Orvix's windows send, run as
// SYSTEM against a fresh instance that holds a realistic application schema.
// Each window group keeps its queries in a table; a query must parse, run and
// describe the columns the window reads.
#pragma once

#include <vector>

#include "oci_client.h"

namespace ocitest {

struct ToolQuery {
    const char* label;    // the window and purpose, for failure messages
    const char* sql;      // as the window sends it, with its values filled in
    const char* columns;  // expected column names, comma-separated; nullptr = not checked
    int minRows = 0;      // rows the fixture schema must produce at least
};

// A SYSTEM session on an instance where the application schema below was
// created (user APP with tables of every kind, constraints, comments, a
// sequence, views, synonyms and grants). Created once per test program.
Connection& toolQuerySession();

// Runs every query of the table as SYSTEM and reports each failure with its label.
void checkToolQueries(const std::vector<ToolQuery>& queries);

}  // namespace ocitest

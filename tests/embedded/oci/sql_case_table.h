// A table of statements with what Oracle answers to each: the rows (cells
// joined by "|", each row ended by "\n", NULL as "<null>") or an ORA- code.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "oci_client.h"

namespace ocitest {

struct SqlCase {
    SqlCase(std::string s, std::string r) : sql(std::move(s)), rows(std::move(r)) {}
    SqlCase(std::string s, int c) : sql(std::move(s)), code(c) {}
    std::string sql;
    std::string rows;  // expected rows when code is 0
    int code = 0;      // expected ORA- error
};

inline std::string joinedRows(const Result& r) {
    std::string out;
    for (const auto& row : r.rows) {
        for (size_t i = 0; i < row.size(); ++i) out += (i ? "|" : "") + row[i];
        out += "\n";
    }
    return out;
}

// Runs every case on the connection and checks each answer.
template <size_t N>
void expectCases(Connection& c, const SqlCase (&cases)[N]) {
    for (const SqlCase& k : cases) {
        Result r = c.run(k.sql);
        if (k.code == 0) {
            EXPECT_EQ(r.code, 0) << k.sql << "\n  -> " << r.message;
            if (r.code == 0) { EXPECT_EQ(joinedRows(r), k.rows) << k.sql; }
        } else {
            EXPECT_EQ(r.code, k.code) << k.sql << "\n  -> " << (r.code ? r.message : joinedRows(r));
        }
    }
}

}  // namespace ocitest

// The 18-character extended ROWID text: data object number (6 characters),
// relative file (3), block (6) and row (3), each a base-64 number over
// A-Z a-z 0-9 + /. The SQL layer writes ROWIDs and the OCI layer parses them
// into descriptors (and back): both use this one codec.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvixdb {

struct RowidFields {
    uint64_t object = 0;
    uint64_t file = 0;
    uint64_t block = 0;
    uint64_t row = 0;
};

// Each field is written modulo its width (36, 18, 36 and 18 bits).
std::string encodeRowid(const RowidFields& f);
// False unless the text is 18 characters of the ROWID alphabet. The fields may
// then exceed what a ROWID descriptor holds; the caller checks the ranges.
bool decodeRowid(std::string_view text, RowidFields& out);

}  // namespace orvixdb

// Text helpers shared by the stages of the instance.
#pragma once

#include <string>
#include <string_view>

namespace orvixdb {

// ASCII upper case: how unquoted identifiers, keywords and format models are
// folded. Bytes outside a-z (UTF-8 sequences among them) stay as they are.
std::string upperAscii(std::string_view s);

// RAW bytes as upper-case hex digits, two a byte.
std::string hexText(std::string_view bytes);
// Hex digits (either case) to bytes; an odd count reads as if led by a 0.
// False when a character is no hex digit.
bool hexBytes(std::string_view text, std::string& out);

}  // namespace orvixdb

/*
 * ASCII-only text helpers: upper-casing that changes only a to z, and conversion between raw bytes
 * and two-digit uppercase hex.
 */
#include "orvixdb/text.h"

namespace orvixdb {

std::string upperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string hexText(std::string_view bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

// Either letter case is accepted. On a bad digit the result is false and out holds the bytes
// decoded so far; empty text gives true with out empty.
bool hexBytes(std::string_view text, std::string& out) {
    auto nib = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    out.clear();
    size_t i = 0;
    // For example, "ABC" yields the bytes 0x0A and 0xBC; once i starts at 1, the remaining pairs
    // end exactly at the text's size.
    if (text.size() % 2) {  // an odd count reads as a leading 0
        int v = nib(text[0]);
        if (v < 0) return false;
        out += static_cast<char>(v);
        i = 1;
    }
    for (; i < text.size(); i += 2) {
        int hi = nib(text[i]), lo = nib(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

}  // namespace orvixdb

/*
 * Converts a row's four numeric fields to and from an 18-character text form. Object, file, block
 * and row take 6, 3, 6 and 3 characters, in that order. Each character is one 6-bit digit, its
 * position in kAlphabet, written most significant first.
 */
#include "orvixdb/rowid.h"

#include <cstring>

namespace orvixdb {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kWidths[4] = {6, 3, 6, 3};

int digitOf(char c) {
    const char* p = std::strchr(kAlphabet, c);
    // strchr also finds the string's terminating NUL, so c is tested as well; otherwise '\0' would
    // read as digit 64.
    return c && p ? static_cast<int>(p - kAlphabet) : -1;
}

// Only the low 6*width bits are written and higher bits are dropped. For example, 65 at width 3
// gives digits 0, 1, 1, which is "ABB".
void append(std::string& out, uint64_t v, int width) {
    char buf[8];
    for (int i = width - 1; i >= 0; --i) {
        buf[i] = kAlphabet[v & 63];
        v >>= 6;
    }
    out.append(buf, static_cast<size_t>(width));
}

}  // namespace

std::string encodeRowid(const RowidFields& f) {
    std::string out;
    out.reserve(18);
    append(out, f.object, kWidths[0]);
    append(out, f.file, kWidths[1]);
    append(out, f.block, kWidths[2]);
    append(out, f.row, kWidths[3]);
    return out;
}

bool decodeRowid(std::string_view text, RowidFields& out) {
    // Any other length, or any character outside the alphabet, returns false. Fields decoded
    // before the bad character stay written into out.
    if (text.size() != 18) return false;
    uint64_t* fields[4] = {&out.object, &out.file, &out.block, &out.row};
    size_t at = 0;
    for (int p = 0; p < 4; ++p) {
        uint64_t v = 0;
        for (int i = 0; i < kWidths[p]; ++i) {
            int d = digitOf(text[at++]);
            if (d < 0) return false;
            v = (v << 6) | static_cast<uint64_t>(d);
        }
        *fields[p] = v;
    }
    return true;
}

}  // namespace orvixdb

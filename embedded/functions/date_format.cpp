// Date format models: TO_CHAR(date, fmt) and TO_DATE(text, fmt).
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "internal.h"
#include "orvixdb/errors.h"
#include "orvixdb/functions.h"

namespace orvixdb::fn {
namespace {

// Kinds of format-model element. Literal and Quoted carry text that is copied through, while FM
// and FX only toggle flags on the tokens that follow.
enum class E {
    Literal, Quoted,
    SYYYY, YCommaYYY, YYYY, YYY, YY, Y, IYYY, IYY, IY, I, RRRR, RR, YEAR, SYEAR,
    Era, EraDots, Meridian, MeridianDots,
    SCC, CC, Q, MONTH, MON, MM, RM, WW, W, IW, DDD, DD, DAY, DY, D, J,
    HH, HH12, HH24, MI, SS, SSSSS, FM, FX,
};

struct Keyword {
    const char* text;
    E kind;
};

// Longest first, so that a prefix never hides a longer element.
const Keyword kKeywords[] = {
    {"SYYYY", E::SYYYY}, {"SYEAR", E::SYEAR}, {"SSSSS", E::SSSSS}, {"Y,YYY", E::YCommaYYY}, {"MONTH", E::MONTH},
    {"A.M.", E::MeridianDots}, {"P.M.", E::MeridianDots}, {"B.C.", E::EraDots}, {"A.D.", E::EraDots},
    {"YYYY", E::YYYY}, {"IYYY", E::IYYY}, {"RRRR", E::RRRR}, {"YEAR", E::YEAR}, {"HH24", E::HH24},
    {"HH12", E::HH12}, {"YYY", E::YYY}, {"IYY", E::IYY}, {"SCC", E::SCC}, {"MON", E::MON}, {"DDD", E::DDD},
    {"DAY", E::DAY}, {"YY", E::YY}, {"IY", E::IY}, {"RR", E::RR}, {"BC", E::Era}, {"AD", E::Era},
    {"AM", E::Meridian}, {"PM", E::Meridian}, {"CC", E::CC}, {"MM", E::MM}, {"RM", E::RM}, {"WW", E::WW},
    {"IW", E::IW}, {"DD", E::DD}, {"DY", E::DY}, {"HH", E::HH}, {"MI", E::MI}, {"SS", E::SS}, {"FM", E::FM},
    {"FX", E::FX}, {"Y", E::Y}, {"I", E::I}, {"Q", E::Q}, {"W", E::W}, {"D", E::D}, {"J", E::J},
};

// Chosen from how the element is written in the model, by casingOf.
enum class Casing { Upper, Initcap, Lower };

// One parsed piece of a format model. th and sp mark TH and SP suffixes, and thLower records a
// lower-case "th".
struct Token {
    E kind = E::Literal;
    std::string text;  // literal text, or the element as written
    Casing casing = Casing::Upper;
    bool fm = false;  // fill mode in effect
    bool fx = false;  // exact matching in effect
    bool th = false, sp = false;
    bool thLower = false;
};

// Only these elements take TH and SP suffixes. The parser also uses this list to see whether
// digits of another element follow.
bool isNumericElement(E k) {
    switch (k) {
    case E::SYYYY: case E::YCommaYYY: case E::YYYY: case E::YYY: case E::YY: case E::Y: case E::IYYY:
    case E::IYY: case E::IY: case E::I: case E::RRRR: case E::RR: case E::SCC: case E::CC: case E::Q:
    case E::MM: case E::WW: case E::W: case E::IW: case E::DDD: case E::DD: case E::D: case E::J:
    case E::HH: case E::HH12: case E::HH24: case E::MI: case E::SS: case E::SSSSS:
        return true;
    default:
        return false;
    }
}

// Only the first two letters decide. "month" gives Lower, "Month" gives Initcap, and "MONTH" or
// "MOnth" give Upper.
Casing casingOf(const std::string& written) {
    char first = 0, second = 0;
    for (char c : written)
        if (std::isalpha((unsigned char)c)) {
            if (!first) first = c;
            else if (!second) {
                second = c;
                break;
            }
        }
    if (first && std::islower((unsigned char)first)) return Casing::Lower;
    if (second && std::islower((unsigned char)second)) return Casing::Initcap;
    return Casing::Upper;
}

// The input must already be upper case. Initcap capitalises each letter that follows a non-letter,
// so "TWENTY-ONE" becomes "Twenty-One" and "A.D." stays "A.D.".
std::string applyCasing(const std::string& upper, Casing c) {
    std::string s = upper;
    if (c == Casing::Upper) return s;
    bool startWord = true;
    for (char& ch : s) {
        bool alpha = std::isalpha((unsigned char)ch);
        if (alpha) {
            ch = (c == Casing::Initcap && startWord) ? char(std::toupper((unsigned char)ch))
                                                     : char(std::tolower((unsigned char)ch));
        }
        startWord = !alpha;
    }
    return s;
}

OraError notRecognized() { return oraError(1821); }

// Scans the model left to right, taking at each position the first case-insensitive match in
// kKeywords. Text in double quotes runs to the next quote, with no escape. An unclosed quote, or a
// letter or digit that starts no keyword, throws. Each FM or FX toggles its flag, so a second FM
// turns fill mode off again, and every token records both flags as they stand at it.
std::vector<Token> tokenize(const std::string& model) {
    std::vector<Token> out;
    bool fm = false, fx = false;
    size_t i = 0;
    auto upAt = [&](size_t k) { return k < model.size() ? char(std::toupper((unsigned char)model[k])) : '\0'; };
    while (i < model.size()) {
        char c = model[i];
        if (c == '"') {
            size_t close = model.find('"', i + 1);
            if (close == std::string::npos) throw notRecognized();
            Token t;
            t.kind = E::Quoted;
            t.text = model.substr(i + 1, close - i - 1);
            t.fm = fm;
            t.fx = fx;
            out.push_back(t);
            i = close + 1;
            continue;
        }
        const Keyword* hit = nullptr;
        for (const auto& kw : kKeywords) {
            size_t n = 0;
            while (kw.text[n] && upAt(i + n) == kw.text[n]) ++n;
            if (!kw.text[n]) {
                hit = &kw;
                break;
            }
        }
        if (!hit) {
            if (std::isalnum((unsigned char)c)) throw notRecognized();
            // Punctuation and blanks are copied as they are.
            if (!out.empty() && out.back().kind == E::Literal && out.back().fm == fm && out.back().fx == fx) {
                out.back().text += c;
            } else {
                Token t;
                t.kind = E::Literal;
                t.text = std::string(1, c);
                t.fm = fm;
                t.fx = fx;
                out.push_back(t);
            }
            ++i;
            continue;
        }
        size_t len = std::char_traits<char>::length(hit->text);
        if (hit->kind == E::FM) {
            fm = !fm;
            i += len;
            continue;
        }
        if (hit->kind == E::FX) {
            fx = !fx;
            i += len;
            continue;
        }
        Token t;
        t.kind = hit->kind;
        t.text = model.substr(i, len);
        t.casing = casingOf(t.text);
        t.fm = fm;
        t.fx = fx;
        i += len;
        // SPTH and THSP set both flags, SP alone spells the number, and TH alone adds an ordinal
        // suffix. The case of the t in "th" (as in "DDth") decides the suffix case.
        if (isNumericElement(t.kind)) {
            auto suffix = [&](const char* s) {
                size_t n = 0;
                while (s[n] && upAt(i + n) == s[n]) ++n;
                return s[n] == '\0' ? n : size_t(0);
            };
            size_t n;
            if ((n = suffix("SPTH")) || (n = suffix("THSP"))) {
                t.sp = t.th = true;
                i += n;
            } else if ((n = suffix("SP"))) {
                t.sp = true;
                i += n;
            } else if ((n = suffix("TH"))) {
                t.th = true;
                t.thLower = std::islower((unsigned char)model[i]);
                i += n;
            }
        }
        out.push_back(t);
    }
    return out;
}

// Year as dateToParts returns it, negative before year 1; days is whole days from the epoch.
struct Parts {
    int year, month, day, hour, minute, second;
    int64_t days;  // since the epoch
    // January 1 is day 1.
    int dayOfYear() const { return int(days - daysFromCivil(year, 1, 1)) + 1; }
};

// Uses Monday-1 weekdays: week = (dayOfYear - weekday + 10) / 7. A Thursday January 1 gives (1 - 4
// + 10) / 7 = 1, and a Friday January 1 gives 0. Day 0 belongs to the previous ISO year, so that
// year's December 31 is worked out instead.
void isoWeek(const Parts& p, int& week, int& isoYear) {
    int wd = (dayOfWeek(p.days) + 6) % 7 + 1;  // Monday 1 .. Sunday 7
    week = (p.dayOfYear() - wd + 10) / 7;
    isoYear = p.year;
    if (week < 1) {
        isoYear = p.year == 1 ? -1 : p.year - 1;
        int64_t dec31 = daysFromCivil(isoYear, 12, 31);
        Parts q{isoYear, 12, 31, 0, 0, 0, dec31};
        int y2;
        isoWeek(q, week, y2);
    } else if (week == 53) {
        // The last days of December belong to next year's week 1 unless their
        // week's Thursday is still in this year, i.e. unless Dec 31 is Thursday or later.
        int64_t dec31 = daysFromCivil(p.year, 12, 31);
        int wd31 = (dayOfWeek(dec31) + 6) % 7 + 1;
        if (wd31 < 4) {
            week = 1;
            isoYear = p.year == -1 ? 1 : p.year + 1;
        }
    }
}

// Zero-fills to at least width digits; a wider value is never cut.
std::string zeroPad(int64_t v, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lld", width, (long long)v);
    return buf;
}

// Takes a month number from 1 to 12.
std::string romanMonth(int m) {
    static const char* const r[12] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"};
    return r[m - 1];
}

// A numeric element with its TH/SP suffixes.
std::string numericText(const Token& t, int64_t v, int width) {
    // For day 3: DD gives "03", FMDD gives "3", DDTH gives "03RD", and DDSPTH gives "THIRD".
    // Casing follows only the element as written, never the suffix.
    if (t.sp) {
        std::string words = spellNumber(v);
        if (t.th) words = ordinalWords(words);
        return applyCasing(words, t.casing);
    }
    std::string s = t.fm ? std::to_string(v) : zeroPad(v, width);
    if (t.th) {
        std::string suf = ordinalSuffix(v);
        if (t.thLower) suf = applyCasing(suf, Casing::Lower);
        s += suf;
    }
    return s;
}

std::string spellYear(int year) {
    int y = year < 0 ? -year : year;
    int hi = y / 100, lo = y % 100;
    // Years are spoken in halves: 1984 gives "NINETEEN EIGHTY-FOUR", 1900 gives "NINETEEN
    // HUNDRED", and 1905 gives "NINETEEN FIVE". 2000 and 2005 go through spellNumber whole, and
    // the sign is dropped.
    if (hi == 0 || (lo == 0 && hi % 10 == 0) || (lo < 10 && hi % 10 == 0)) return spellNumber(y);
    return spellNumber(hi) + " " + (lo == 0 ? std::string("HUNDRED") : spellNumber(lo));
}

}  // namespace
}  // namespace orvixdb::fn

namespace orvixdb {

using namespace fn;

// Tokenises the model, splits secs into Parts once, then appends each token's text in model order.
// The year elements print the absolute year, and only SYYYY, SYEAR, SCC and the era markers show
// that a year is BC.
std::string formatDate(int64_t secs, const std::string& model) {
    std::vector<Token> toks = tokenize(model);
    Parts p{};
    dateToParts(secs, p.year, p.month, p.day, p.hour, p.minute, p.second);
    p.days = floorDiv(secs, 86400);
    const int absYear = p.year < 0 ? -p.year : p.year;
    std::string out;
    for (const Token& t : toks) {
        switch (t.kind) {
        case E::Literal:
        case E::Quoted: out += t.text; break;
        // The sign column is "-" for BC and a blank for AD, unless FM drops the blank.
        case E::SYYYY: out += (p.year < 0 ? "-" : (t.fm ? "" : " ")) + numericText(t, absYear, 4); break;
        case E::YCommaYYY: {
            // A plain YYYY token is built, so TH and SP are not applied. 2024 becomes "2,024",
            // while year 5 under FM stays "5" with no comma.
            std::string s = numericText(Token{E::YYYY, "", t.casing, t.fm, false, false, false, false}, absYear, 4);
            if (s.size() > 3) s.insert(s.size() - 3, ",");
            out += s;
            break;
        }
        case E::YYYY: case E::RRRR: out += numericText(t, absYear, 4); break;
        // Only the last digits are kept: 2024 gives "024" for YYY and "24" for YY.
        case E::YYY: out += numericText(t, absYear % 1000, 3); break;
        case E::YY: case E::RR: out += numericText(t, absYear % 100, 2); break;
        case E::Y: out += numericText(t, absYear % 10, 1); break;
        case E::IYYY: case E::IYY: case E::IY: case E::I: {
            int w, iy;
            isoWeek(p, w, iy);
            // The year comes from isoWeek, so January 1, 2021 prints 2020 under IYYY.
            int a = iy < 0 ? -iy : iy;
            int width = t.kind == E::IYYY ? 4 : t.kind == E::IYY ? 3 : t.kind == E::IY ? 2 : 1;
            int mod = width == 4 ? 100000 : width == 3 ? 1000 : width == 2 ? 100 : 10;
            out += numericText(t, a % mod, width);
            break;
        }
        case E::YEAR: case E::SYEAR:
            if (t.kind == E::SYEAR && p.year < 0) out += "-";
            else if (t.kind == E::SYEAR && !t.fm) out += " ";
            // Spelled in full whatever the TH and SP suffixes say.
            out += applyCasing(spellYear(p.year), t.casing);
            break;
        case E::Era: out += applyCasing(p.year < 0 ? "BC" : "AD", t.casing); break;
        case E::EraDots: out += applyCasing(p.year < 0 ? "B.C." : "A.D.", t.casing); break;
        case E::Meridian: out += applyCasing(p.hour < 12 ? "AM" : "PM", t.casing); break;
        case E::MeridianDots: out += applyCasing(p.hour < 12 ? "A.M." : "P.M.", t.casing); break;
        case E::CC: case E::SCC: {
            // Year 2000 is in century 20, and 2001 in century 21.
            int cc = (absYear - 1) / 100 + 1;
            if (t.kind == E::SCC) out += p.year < 0 ? "-" : (t.fm ? "" : " ");
            out += numericText(t, cc, 2);
            break;
        }
        case E::Q: out += numericText(t, (p.month - 1) / 3 + 1, 1); break;
        case E::MM: out += numericText(t, p.month, 2); break;
        case E::MONTH: {
            std::string s = applyCasing(kMonthNames[p.month - 1], t.casing);
            // Padded to 9 characters, the length of SEPTEMBER, unless FM is on.
            if (!t.fm) s.resize(9, ' ');
            out += s;
            break;
        }
        case E::MON: out += applyCasing(std::string(kMonthNames[p.month - 1]).substr(0, 3), t.casing); break;
        case E::RM: {
            std::string s = romanMonth(p.month);
            // Only a lower-case written form changes the numeral's case; Initcap leaves it upper
            // case.
            if (t.casing == Casing::Lower) s = applyCasing(s, Casing::Lower);
            if (!t.fm) s.resize(4, ' ');
            out += s;
            break;
        }
        // Days 1 to 7 of the year are week 1, whatever their weekdays.
        case E::WW: out += numericText(t, (p.dayOfYear() - 1) / 7 + 1, 2); break;
        case E::W: out += numericText(t, (p.day - 1) / 7 + 1, 1); break;
        case E::IW: {
            int w, iy;
            isoWeek(p, w, iy);
            out += numericText(t, w, 2);
            break;
        }
        case E::DDD: out += numericText(t, p.dayOfYear(), 3); break;
        case E::DD: out += numericText(t, p.day, 2); break;
        // Sunday is 1 and Saturday 7.
        case E::D: out += numericText(t, dayOfWeek(p.days) + 1, 1); break;
        case E::DAY: {
            std::string s = applyCasing(kDayNames[dayOfWeek(p.days)], t.casing);
            if (!t.fm) s.resize(9, ' ');
            out += s;
            break;
        }
        case E::DY: out += applyCasing(std::string(kDayNames[dayOfWeek(p.days)]).substr(0, 3), t.casing); break;
        case E::J: out += numericText(t, julianDay(secs), 7); break;
        case E::HH: case E::HH12: {
            int h = p.hour % 12;
            // Hour 0 shows as 12, and hour 13 as 1.
            out += numericText(t, h == 0 ? 12 : h, 2);
            break;
        }
        case E::HH24: out += numericText(t, p.hour, 2); break;
        case E::MI: out += numericText(t, p.minute, 2); break;
        case E::SS: out += numericText(t, p.second, 2); break;
        // Seconds since midnight, 0 to 86399.
        case E::SSSSS: out += numericText(t, p.hour * 3600 + p.minute * 60 + p.second, 5); break;
        case E::FM: case E::FX: break;
        }
    }
    return out;
}

namespace {

// Consumes the input left to right, one model token per element() call, and records each field it
// finds. parseDate then merges the fields into one date. pos is the read position, and a field
// left at -1 was not given.
struct DateParser {
    // Holds a reference, so the parsed string must outlive the parser.
    const std::string& in;
    size_t pos = 0;
    // Fields found so far (-1: not given).
    int year = -1, month = -1, day = -1, hour = -1, minute = -1, second = -1;
    int dayOfYear = -1, secondsOfDay = -1;
    int64_t julian = -1;
    bool pm = false, meridian = false, bc = false, hour12 = false;
    bool twoDigitYear = false, rrYear = false, yearDigits3 = false, yearDigits1 = false;
    std::vector<E> seen;

    explicit DateParser(const std::string& s) : in(s) {}

    bool atEnd() const { return pos >= in.size(); }
    void skipBlanks() {
        while (pos < in.size() && (in[pos] == ' ' || in[pos] == '\t' || in[pos] == '\n')) ++pos;
    }

    // Each field group may appear only once. MM, MON, MONTH and RM all claim E::MM, so a model
    // with two of them throws 1810.
    void once(E k) {
        for (E s : seen)
            if (s == k) throw oraError(1810);
        seen.push_back(k);
    }

    // Up to maxDigits digits (exactly maxDigits under FX without FM).
    int64_t number(const Token& t, int maxDigits, bool allowSign = false) {
        if (!t.fx) skipBlanks();
        bool neg = false;
        if (allowSign && pos < in.size() && (in[pos] == '-' || in[pos] == '+')) {
            neg = in[pos] == '-';
            ++pos;
        }
        size_t start = pos;
        int64_t v = 0;
        while (pos < in.size() && int(pos - start) < maxDigits && std::isdigit((unsigned char)in[pos])) {
            v = v * 10 + (in[pos] - '0');
            ++pos;
        }
        if (pos == start) throw oraError(1858);
        if (t.fx && !t.fm && int(pos - start) != maxDigits) throw oraError(1862);
        lastDigits = int(pos - start);
        return neg ? -v : v;
    }
    // The digit count of the last number read, which the year elements use to tell short years
    // from full ones.
    int lastDigits = 0;

    // Case-insensitive match of one of `names` (full, or their first three letters).
    int word(const char* const* names, int count, bool full, bool abbrev) {
        int best = -1;
        size_t bestLen = 0;
        for (int i = 0; i < count; ++i) {
            std::string n = names[i];
            for (int pass = 0; pass < 2; ++pass) {
                if ((pass == 0 && !full) || (pass == 1 && !abbrev)) continue;
                std::string cand = pass == 0 ? n : n.substr(0, 3);
                if (pos + cand.size() > in.size()) continue;
                bool ok = true;
                for (size_t k = 0; k < cand.size() && ok; ++k)
                    ok = std::toupper((unsigned char)in[pos + k]) == cand[k];
                if (ok && cand.size() > bestLen) {
                    best = i;
                    bestLen = cand.size();
                }
            }
        }
        if (best >= 0) pos += bestLen;
        return best;
    }

    // Case-insensitive and all-or-nothing: pos only moves on a full match.
    bool matchText(const std::string& text) {
        if (pos + text.size() > in.size()) return false;
        for (size_t k = 0; k < text.size(); ++k)
            if (std::toupper((unsigned char)in[pos + k]) != std::toupper((unsigned char)text[k])) return false;
        pos += text.size();
        return true;
    }

    // Set by parseDate before each element() call; it is null for the last token.
    const Token* next = nullptr;  // the token after the one being read

    bool nextIsText() const {
        if (!next) return false;
        switch (next->kind) {
        case E::MON: case E::MONTH: case E::DAY: case E::DY: case E::RM: case E::Meridian:
        case E::MeridianDots: case E::Era: case E::EraDots: case E::Quoted:
            return true;
        default:
            return false;
        }
    }

    void literal(const Token& t) {
        // Under FX, or for quoted text, the literal must match exactly, ignoring case. Quoted text
        // without FX may be preceded by blanks.
        if (t.fx || t.kind == E::Quoted) {
            if (t.kind == E::Quoted && !t.fx) skipBlanks();
            if (!matchText(t.text)) throw oraError(1861);
            return;
        }
        // Without FX any run of punctuation and blanks matches a run of separators.
        size_t start = pos;
        while (pos < in.size() && !std::isalnum((unsigned char)in[pos]) && (unsigned char)in[pos] < 0x80) ++pos;
        // Separators may be left out before digits ("20000229" for YYYY-MM-DD) and before names.
        if (pos == start && pos < in.size() && !std::isdigit((unsigned char)in[pos]) && !nextIsText())
            throw oraError(1861);
    }

    void element(const Token& t) {
        switch (t.kind) {
        case E::Literal: case E::Quoted: literal(t); return;
        case E::FM: case E::FX: return;
        case E::YYYY: case E::SYYYY: case E::YCommaYYY: case E::RRRR: case E::YY: case E::RR:
        case E::YYY: case E::Y: {
            // All year forms share one slot, so a model can hold only one of them.
            once(E::YYYY);
            int64_t v;
            if (t.kind == E::YCommaYYY) {
                v = number(t, 1);
                // "1,999" and "1999" both give 1999: one digit, an optional comma, then three more
                // digits.
                if (pos < in.size() && in[pos] == ',') ++pos;
                int64_t rest = number(t, 3);
                v = v * 1000 + rest;
                lastDigits = 4;
            } else {
                // YY and RR also take a four-digit year (FX off).
                // A four-digit year for YY/RR only where no digits of another element follow.
                bool digitsFollow = next && isNumericElement(next->kind);
                // With YY alone, "1999" reads all four digits, and lastDigits of 4 stops the
                // century fill. With YYMMDD, "990115" reads only "99".
                int width = (t.kind == E::YY || t.kind == E::RR) ? (t.fx || digitsFollow ? 2 : 4)
                          : t.kind == E::YYY ? 3 : t.kind == E::Y ? 1 : 4;
                v = number(t, width, t.kind == E::SYYYY);
            }
            // Only SYYYY accepts a sign, and a negative year marks the date BC.
            if (t.kind == E::SYYYY && v < 0) {
                bc = true;
                v = -v;
            }
            // Year 0 is rejected for the four-digit forms, and for RRRR only when more than two
            // digits were read. "00" under YY or RR is allowed and gets its century filled in.
            if (v == 0 && (t.kind == E::YYYY || t.kind == E::SYYYY || t.kind == E::YCommaYYY ||
                           ((t.kind == E::RRRR) && lastDigits > 2)))
                throw oraError(1841);
            year = int(v);
            // These flags make parseDate fill the missing leading digits from the current year.
            if ((t.kind == E::YY && lastDigits <= 2)) twoDigitYear = true;
            if ((t.kind == E::RR || t.kind == E::RRRR) && lastDigits <= 2) rrYear = true;
            if (t.kind == E::YYY && lastDigits <= 3) yearDigits3 = true;
            if (t.kind == E::Y) yearDigits1 = true;
            return;
        }
        case E::MM: {
            once(E::MM);
            // Without FX, MM also accepts a month name.
            if (!t.fx && pos < in.size() && std::isalpha((unsigned char)in[pos])) {
                int m = word(kMonthNames, 12, true, true);
                if (m < 0) throw oraError(1843);
                month = m + 1;
                return;
            }
            int64_t v = number(t, 2);
            if (v < 1 || v > 12) throw oraError(1843);
            month = int(v);
            return;
        }
        case E::MON: case E::MONTH: {
            once(E::MM);
            if (!t.fx) skipBlanks();
            // Without FX, MON and MONTH each accept both the full and the three-letter name.
            bool full = t.kind == E::MONTH || !t.fx, abbrev = t.kind == E::MON || !t.fx;
            int m = word(kMonthNames, 12, full, abbrev);
            if (m < 0) throw oraError(1843);
            month = m + 1;
            return;
        }
        case E::RM: {
            once(E::MM);
            if (!t.fx) skipBlanks();
            // Each numeral comes before any numeral that is its prefix, so "XI" is tried before
            // "X" and "IV" before "I".
            static const char* const r[12] = {"XII", "VIII", "XI", "VII", "III", "IX", "IV", "VI", "II", "X", "V", "I"};
            static const int val[12] = {12, 8, 11, 7, 3, 9, 4, 6, 2, 10, 5, 1};
            for (int i = 0; i < 12; ++i)
                if (matchText(r[i])) {
                    month = val[i];
                    return;
                }
            throw oraError(1843);
        }
        case E::DD: {
            once(E::DD);
            int64_t v = number(t, 2);
            if (v < 1 || v > 31) throw oraError(1847);
            day = int(v);
            return;
        }
        case E::DDD: {
            once(E::DDD);
            int64_t v = number(t, 3);
            if (v < 1 || v > 366) throw oraError(1848);
            dayOfYear = int(v);
            return;
        }
        case E::D: {
            // The weekday number is checked for range and then discarded; it never changes the
            // date.
            int64_t v = number(t, 1);
            if (v < 1 || v > 7) throw oraError(1846);
            return;
        }
        case E::DAY: case E::DY: {
            if (!t.fx) skipBlanks();
            // The day name is consumed but never compared with the resulting date.
            int d = word(kDayNames, 7, t.kind == E::DAY || !t.fx, t.kind == E::DY || !t.fx);
            if (d < 0) throw oraError(1846);
            return;
        }
        case E::J: {
            once(E::J);
            int64_t v = number(t, 7);
            if (v < 1 || v > 5373484) throw oraError(1854);
            julian = v;
            return;
        }
        case E::HH: case E::HH12: {
            once(E::HH24);
            int64_t v = number(t, 2);
            // Accepts 1 to 12 and sets hour12 so that parseDate applies AM or PM.
            if (v < 1 || v > 12) throw oraError(1849);
            hour = int(v);
            hour12 = true;
            return;
        }
        case E::HH24: {
            once(E::HH24);
            int64_t v = number(t, 2);
            // No sign is read, so only values above 23 can fail.
            if (v > 23) throw oraError(1850);
            hour = int(v);
            return;
        }
        case E::MI: {
            once(E::MI);
            int64_t v = number(t, 2);
            if (v > 59) throw oraError(1851);
            minute = int(v);
            return;
        }
        case E::SS: {
            once(E::SS);
            int64_t v = number(t, 2);
            if (v > 59) throw oraError(1852);
            second = int(v);
            return;
        }
        case E::SSSSS: {
            once(E::SSSSS);
            int64_t v = number(t, 5);
            if (v > 86399) throw oraError(1853);
            secondsOfDay = int(v);
            return;
        }
        case E::Meridian: case E::MeridianDots: {
            once(E::Meridian);
            if (!t.fx) skipBlanks();
            // Either form is accepted, whichever one the model wrote.
            if (matchText("AM") || matchText("A.M.")) pm = false;
            else if (matchText("PM") || matchText("P.M.")) pm = true;
            else
                throw oraError(1855);
            meridian = true;
            return;
        }
        case E::Era: case E::EraDots: {
            once(E::Era);
            if (!t.fx) skipBlanks();
            if (matchText("AD") || matchText("A.D.")) bc = false;
            else if (matchText("BC") || matchText("B.C.")) bc = true;
            else
                throw oraError(1856);
            return;
        }
        // Elements with no parse support here, such as IYYY, YEAR, CC, Q, WW, W and IW, throw
        // 1820.
        default: throw oraError(1820);
        }
    }
};

}  // namespace

int64_t parseDate(const std::string& text, const std::string& model) {
    std::vector<Token> toks = tokenize(model);
    DateParser p(text);
    for (size_t k = 0; k < toks.size(); ++k) {
        // Model elements after the end of the input are skipped, and so are trailing literals.
        if (p.atEnd()) break;  // elements the input leaves out keep their defaults
        p.next = k + 1 < toks.size() ? &toks[k + 1] : nullptr;
        p.element(toks[k]);
    }
    while (p.pos < text.size() && text[p.pos] == ' ') ++p.pos;
    // Only blanks are allowed after the last element; any other leftover input throws 1830.
    if (p.pos < text.size()) throw oraError(1830);

    // The current year and month stand in for those the input does not give.
    int cy = 2000, cm = 1, cd, ch, cmi, cs;
    // cy and cm are read from currentDate only when the year or month is missing, or a short year
    // needs its leading digits. Otherwise their initial values go unused.
    if (p.julian < 0 && (p.year < 0 || p.month < 0 || p.rrYear || p.twoDigitYear || p.yearDigits3 || p.yearDigits1))
        dateToParts(currentDate(), cy, cm, cd, ch, cmi, cs);
    if (p.julian >= 0) {
        // J fixes the whole date; other date fields given with it must agree.
        int y, m, d, hh, mi, ss;
        // Turns the day number back into days from the epoch. The year is compared by absolute
        // value, and DDD given with J always throws 1832.
        dateToParts((p.julian - 2440588) * 86400, y, m, d, hh, mi, ss);
        if (p.year >= 0 && p.year != (y < 0 ? -y : y)) throw oraError(1831);
        if (p.dayOfYear >= 0) throw oraError(1832);
        if (p.month >= 0 && p.month != m) throw oraError(1833);
        if (p.day >= 0 && p.day != d) throw oraError(1834);
        p.year = y < 0 ? -y : y;
        p.bc = y < 0;
        p.month = m;
        p.day = d;
        p.twoDigitYear = p.rrYear = p.yearDigits3 = p.yearDigits1 = false;
    }
    int year = p.year >= 0 ? p.year : cy;
    if (p.year >= 0) {
        if (p.rrYear) {
            int curCentury = cy / 100 * 100, cur2 = cy % 100;
            // With the current year 2024 (cur2 24), RR 49 gives 2049 and RR 50 gives 1950. With
            // 2075, RR 10 gives 2110 and RR 80 gives 2080.
            if (year < 50) year = cur2 < 50 ? curCentury + year : curCentury + 100 + year;
            else year = cur2 < 50 ? curCentury - 100 + year : curCentury + year;
        } else if (p.twoDigitYear) {
            // In 2024, YY 5 gives 2005, YYY 123 gives 2123, and Y 7 gives 2027.
            year = cy / 100 * 100 + year;
        } else if (p.yearDigits3) {
            year = cy / 1000 * 1000 + year;
        } else if (p.yearDigits1) {
            year = cy / 10 * 10 + year;
        }
        // BC applies after the century fill. A year taken from the current date skips this range
        // check.
        if (p.bc) year = -year;
        if (year == 0 || year < -4712 || year > 9999) throw oraError(1841);
    }
    int month = p.month >= 0 ? p.month : cm;
    int day = p.day >= 0 ? p.day : 1;
    if (p.dayOfYear >= 0) {
        int len = isLeapYear(year) ? 366 : 365;
        if (p.dayOfYear > len) throw oraError(1848);
        // Day 60 of a leap year is February 29 (31 days of January plus 29). A month or day also
        // given must agree.
        int64_t days = daysFromCivil(year, 1, 1) + p.dayOfYear - 1;
        int y, m, d;
        civilFromDays(days, y, m, d);
        if (p.month >= 0 && p.month != m) throw oraError(1833);
        if (p.day >= 0 && p.day != d) throw oraError(1834);
        month = m;
        day = d;
    }
    // The day must fit the month, so February 30 throws 1839.
    if (day > daysInMonth(year, month)) throw oraError(1839);

    int hour = p.hour >= 0 ? p.hour : 0;
    // AM or PM together with HH24 throws 1818.
    if (p.meridian && p.hour >= 0 && !p.hour12) throw oraError(1818);
    // 12 AM becomes 0, 12 PM stays 12, and 1 PM becomes 13.
    if (p.hour12) hour = p.hour % 12 + (p.pm ? 12 : 0);
    int minute = p.minute >= 0 ? p.minute : 0;
    int second = p.second >= 0 ? p.second : 0;
    if (p.secondsOfDay >= 0) {
        // 3661 gives 01:01:01, and any hour, minute or second also given must agree with it.
        int h = p.secondsOfDay / 3600, mi = p.secondsOfDay / 60 % 60, s = p.secondsOfDay % 60;
        if (p.hour >= 0 && hour != h) throw oraError(1836);
        if (p.minute >= 0 && minute != mi) throw oraError(1837);
        if (p.second >= 0 && second != s) throw oraError(1838);
        hour = h;
        minute = mi;
        second = s;
    }
    return dateFromParts(year, month, day, hour, minute, second);
}

}  // namespace orvixdb

// Conversions between the instance's values and OCI's external data types:
// Oracle's NUMBER bytes, the 7-byte DATE, extended ROWID text, RAW as hex,
// blank-padded CHAR and the length-prefixed forms; reading bind buffers and
// filling define buffers (with indicators, lengths and return codes).
#pragma once

#include <cstdint>
#include <string>

#include "orvix/oci.h"
#include "orvixdb/text.h"
#include "orvixdb/types.h"

namespace orvixdb::oci {

// ---- NUMBER -------------------------------------------------------------
// Oracle's NUMBER form: an exponent byte and up to 20 base-100 digits
// (negative numbers complemented and closed by 102). Returns the length.
int encodeNumber(const std::string& decimalText, ub1 out[21]);
// Decimal text of NUMBER bytes ("-12.5", "0.001", "1E+130" never: plain text).
std::string decodeNumber(const ub1* bytes, int length);

// Exact decimal text of a NUMBER value (Int, Real or exact Text).
std::string numberText(const Value& v);

// Parses decimal text into a Value: Int when integral and in range, Real
// when it survives a double round trip, exact Text otherwise. False when the
// text is not a number.
bool parseNumberValue(const std::string& text, Value& out);

// ---- DATE ---------------------------------------------------------------
// The 7-byte DATE form; the calendar is orvixdb/calendar.h.
void encodeDate(int64_t secs, ub1 out[7]);
// False when the bytes are no valid date (a year outside 4712 BC .. 9999 AD among them).
bool decodeDate(const ub1 in[7], int64_t& secs);
// The (Oracle) year the 7 bytes name, 0 for none.
int dateYear(const ub1 in[7]);

// ---- ROWID --------------------------------------------------------------
// A descriptor's parts as ROWID text and back (orvixdb/rowid.h); parsing
// fails on bad text or on fields too wide for the descriptor.
std::string rowidText(const OCIRowidParts& p);
bool parseRowid(const std::string& text, OCIRowidParts& out);

// ---- Text ---------------------------------------------------------------
// RAW bytes travel as hex text (hexText, hexBytes: orvixdb/text.h).
// The text OCI hands out for a value fetched as a character type.
std::string valueText(const Value& v);

// ---- Client buffers -----------------------------------------------------
struct Bind;
struct Define;

// The value of a bind's element i, read from the client's buffers in the
// bind's external type.
Value readBind(const Bind& b, ub4 i);
// Stores a value with its indicator, length and column return code (each
// pointer may be null). Returns 0, 1405 (null without an indicator) or 1406
// (truncated).
int storeSlot(const Value& v, ub2 dty, char* buf, sb4 size, char* ind, char* len, char* rcode);
// A LONG or LONG RAW value through a dynamic define: the client's callback
// hands out one buffer per piece until the value is delivered.
void deliverPieces(Define& d, ub4 iter, const Value& v);

}  // namespace orvixdb::oci

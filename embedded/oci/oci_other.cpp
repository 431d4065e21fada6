// The entry points a loader needs for a complete set but that the embedded
// instance does not serve (LOBs, the object cache, collections, direct path),
// the NUMBER value calls, and the release 7 message call oerhms.
#include <cmath>
#include <cstring>

#include "convert.h"
#include "internal.h"
#include "orvixdb/errors.h"
#include "orvixdb/functions.h"

using namespace orvixdb;
using namespace orvixdb::oci;

namespace {

// Reaches the error record behind an OCIError handle through handleAs, checked against the error
// handle type OCI_HTYPE_ERROR; all the code below that takes an error handle goes through it.
Error* errorOf(OCIError* errhp) { return handleAs<Error>(errhp, OCI_HTYPE_ERROR); }

// Clears the record before reporting, so the handle then holds only this call's failure and no
// message left by an earlier call; whatever unsupported returns becomes the status the caller
// sees.
sword notServed(OCIError* errhp, const char* call) {
    Error* err = errorOf(errhp);
    clearError(err);
    return unsupported(err, call);
}

}  // namespace

// LOBs: no LOB columns exist in this instance.
ORVIX_EXPORT sword OCILobAppend(OCISvcCtx*, OCIError* e, OCILobLocator*, OCILobLocator*) { return notServed(e, "OCILobAppend"); }
ORVIX_EXPORT sword OCILobAssign(OCIEnv*, OCIError* e, const OCILobLocator*, OCILobLocator**) { return notServed(e, "OCILobAssign"); }
ORVIX_EXPORT sword OCILobCharSetForm(OCIEnv*, OCIError* e, const OCILobLocator*, ub1*) { return notServed(e, "OCILobCharSetForm"); }
ORVIX_EXPORT sword OCILobCharSetId(OCIEnv*, OCIError* e, const OCILobLocator*, ub2*) { return notServed(e, "OCILobCharSetId"); }
ORVIX_EXPORT sword OCILobCopy(OCISvcCtx*, OCIError* e, OCILobLocator*, OCILobLocator*, ub4, ub4, ub4) { return notServed(e, "OCILobCopy"); }
ORVIX_EXPORT sword OCILobDisableBuffering(OCISvcCtx*, OCIError* e, OCILobLocator*) { return notServed(e, "OCILobDisableBuffering"); }
ORVIX_EXPORT sword OCILobEnableBuffering(OCISvcCtx*, OCIError* e, OCILobLocator*) { return notServed(e, "OCILobEnableBuffering"); }
ORVIX_EXPORT sword OCILobErase(OCISvcCtx*, OCIError* e, OCILobLocator*, ub4*, ub4) { return notServed(e, "OCILobErase"); }
ORVIX_EXPORT sword OCILobFileClose(OCISvcCtx*, OCIError* e, OCILobLocator*) { return notServed(e, "OCILobFileClose"); }
ORVIX_EXPORT sword OCILobFileCloseAll(OCISvcCtx*, OCIError* e) { return notServed(e, "OCILobFileCloseAll"); }
ORVIX_EXPORT sword OCILobFileExists(OCISvcCtx*, OCIError* e, OCILobLocator*, boolean*) { return notServed(e, "OCILobFileExists"); }
ORVIX_EXPORT sword OCILobFileGetName(OCIEnv*, OCIError* e, const OCILobLocator*, OraText*, ub2*, OraText*, ub2*) { return notServed(e, "OCILobFileGetName"); }
ORVIX_EXPORT sword OCILobFileIsOpen(OCISvcCtx*, OCIError* e, OCILobLocator*, boolean*) { return notServed(e, "OCILobFileIsOpen"); }
ORVIX_EXPORT sword OCILobFileOpen(OCISvcCtx*, OCIError* e, OCILobLocator*, ub1) { return notServed(e, "OCILobFileOpen"); }
ORVIX_EXPORT sword OCILobFileSetName(OCIEnv*, OCIError* e, OCILobLocator**, const OraText*, ub2, const OraText*, ub2) { return notServed(e, "OCILobFileSetName"); }
ORVIX_EXPORT sword OCILobFlushBuffer(OCISvcCtx*, OCIError* e, OCILobLocator*, ub4) { return notServed(e, "OCILobFlushBuffer"); }
ORVIX_EXPORT sword OCILobGetLength(OCISvcCtx*, OCIError* e, OCILobLocator*, ub4*) { return notServed(e, "OCILobGetLength"); }
// Takes no error handle, so a null output pointer can only be answered with OCI_ERROR and nothing
// is recorded. Equality is address identity: the same locator passed twice gives true, and any two
// distinct locators give false.
ORVIX_EXPORT sword OCILobIsEqual(OCIEnv*, const OCILobLocator* x, const OCILobLocator* y, boolean* is_equal) {
    if (!is_equal) return OCI_ERROR;
    *is_equal = x == y;
    return OCI_SUCCESS;
}
ORVIX_EXPORT sword OCILobLoadFromFile(OCISvcCtx*, OCIError* e, OCILobLocator*, OCILobLocator*, ub4, ub4, ub4) { return notServed(e, "OCILobLoadFromFile"); }
// Unlike its neighbours this call succeeds, so a caller probing a locator sees false rather than
// an error; a null output pointer is accepted and still yields OCI_SUCCESS.
ORVIX_EXPORT sword OCILobLocatorIsInit(OCIEnv*, OCIError* e, const OCILobLocator*, boolean* is_initialized) {
    if (is_initialized) *is_initialized = 0;  // no locator here ever points at a LOB
    Error* err = errorOf(e);
    clearError(err);
    return OCI_SUCCESS;
}
ORVIX_EXPORT sword OCILobRead(OCISvcCtx*, OCIError* e, OCILobLocator*, ub4*, ub4, dvoid*, ub4, dvoid*, OCICallbackLobRead, ub2, ub1) { return notServed(e, "OCILobRead"); }
ORVIX_EXPORT sword OCILobTrim(OCISvcCtx*, OCIError* e, OCILobLocator*, ub4) { return notServed(e, "OCILobTrim"); }
ORVIX_EXPORT sword OCILobWrite(OCISvcCtx*, OCIError* e, OCILobLocator*, ub4*, ub4, dvoid*, ub4, ub1, dvoid*, OCICallbackLobWrite, ub2, ub1) { return notServed(e, "OCILobWrite"); }

// Object cache: the instance has no object types.
ORVIX_EXPORT sword OCIObjectUnpin(OCIEnv*, OCIError* e, dvoid*) { return notServed(e, "OCIObjectUnpin"); }
ORVIX_EXPORT sword OCIObjectLock(OCIEnv*, OCIError* e, dvoid*) { return notServed(e, "OCIObjectLock"); }
ORVIX_EXPORT sword OCIObjectMarkUpdate(OCIEnv*, OCIError* e, dvoid*) { return notServed(e, "OCIObjectMarkUpdate"); }
ORVIX_EXPORT sword OCIObjectUnmark(OCIEnv*, OCIError* e, dvoid*) { return notServed(e, "OCIObjectUnmark"); }
ORVIX_EXPORT sword OCIObjectMarkDelete(OCIEnv*, OCIError* e, dvoid*) { return notServed(e, "OCIObjectMarkDelete"); }
ORVIX_EXPORT sword OCIObjectFlush(OCIEnv*, OCIError* e, dvoid*) { return notServed(e, "OCIObjectFlush"); }
ORVIX_EXPORT sword OCIObjectCopy(OCIEnv*, OCIError* e, const OCISvcCtx*, dvoid*, dvoid*, dvoid*, dvoid*, OCIType*, OCIDuration, ub1) { return notServed(e, "OCIObjectCopy"); }
ORVIX_EXPORT sword OCIObjectGetTypeRef(OCIEnv*, OCIError* e, dvoid*, OCIRef*) { return notServed(e, "OCIObjectGetTypeRef"); }
ORVIX_EXPORT sword OCIObjectGetObjectRef(OCIEnv*, OCIError* e, dvoid*, OCIRef*) { return notServed(e, "OCIObjectGetObjectRef"); }
ORVIX_EXPORT sword OCIObjectGetInd(OCIEnv*, OCIError* e, dvoid*, dvoid**) { return notServed(e, "OCIObjectGetInd"); }
ORVIX_EXPORT sword OCIObjectExists(OCIEnv*, OCIError* e, dvoid*, boolean*) { return notServed(e, "OCIObjectExists"); }
ORVIX_EXPORT sword OCIObjectIsLocked(OCIEnv*, OCIError* e, dvoid*, boolean*) { return notServed(e, "OCIObjectIsLocked"); }
ORVIX_EXPORT sword OCIObjectIsDirty(OCIEnv*, OCIError* e, dvoid*, boolean*) { return notServed(e, "OCIObjectIsDirty"); }
ORVIX_EXPORT sword OCIObjectRefresh(OCIEnv*, OCIError* e, dvoid*) { return notServed(e, "OCIObjectRefresh"); }
ORVIX_EXPORT sword OCIObjectPinTable(OCIEnv*, OCIError* e, const OCISvcCtx*, const OraText*, ub4, const OraText*, ub4, const OCIRef*, OCIDuration, dvoid**) { return notServed(e, "OCIObjectPinTable"); }
ORVIX_EXPORT sword OCIObjectNew(OCIEnv*, OCIError* e, const OCISvcCtx*, OCITypeCode, OCIType*, dvoid*, OCIDuration, boolean, dvoid**) { return notServed(e, "OCIObjectNew"); }
ORVIX_EXPORT sword OCIObjectPin(OCIEnv*, OCIError* e, OCIRef*, OCIComplexObject*, OCIPinOpt, OCIDuration, OCILockOpt, dvoid**) { return notServed(e, "OCIObjectPin"); }
ORVIX_EXPORT sword OCIObjectFree(OCIEnv*, OCIError* e, dvoid*, ub2) { return notServed(e, "OCIObjectFree"); }
ORVIX_EXPORT sword OCITypeByName(OCIEnv*, OCIError* e, const OCISvcCtx*, const OraText*, ub4, const OraText*, ub4, const OraText*, ub4, OCIDuration, OCITypeGetOpt, OCIType**) { return notServed(e, "OCITypeByName"); }
ORVIX_EXPORT sword OCIObjectGetAttr(OCIEnv*, OCIError* e, dvoid*, dvoid*, OCIType*, const OraText**, const ub4*, const ub4, const ub4*, const ub4, OCIInd*, dvoid**, dvoid**, OCIType**) { return notServed(e, "OCIObjectGetAttr"); }
ORVIX_EXPORT sword OCIObjectSetAttr(OCIEnv*, OCIError* e, dvoid*, dvoid*, OCIType*, const OraText**, const ub4*, const ub4, const ub4*, const ub4, const OCIInd, const dvoid*, const dvoid*) { return notServed(e, "OCIObjectSetAttr"); }

// Strings, raws, references and collections belong to object types too.
ORVIX_EXPORT OraText* OCIStringPtr(OCIEnv*, const OCIString*) { return nullptr; }
ORVIX_EXPORT sword OCIStringAssignText(OCIEnv*, OCIError* e, const OraText*, ub4, OCIString**) { return notServed(e, "OCIStringAssignText"); }
// Accessors that return a pointer or size rather than a status cannot report through an error
// handle, so they answer as if the raw were empty: a null pointer and a size of 0.
ORVIX_EXPORT ub1* OCIRawPtr(OCIEnv*, const OCIRaw*) { return nullptr; }
ORVIX_EXPORT ub4 OCIRawSize(OCIEnv*, const OCIRaw*) { return 0; }
ORVIX_EXPORT sword OCIRawAssignBytes(OCIEnv*, OCIError* e, const ub1*, ub4, OCIRaw**) { return notServed(e, "OCIRawAssignBytes"); }
ORVIX_EXPORT sword OCIRefAssign(OCIEnv*, OCIError* e, const OCIRef*, OCIRef**) { return notServed(e, "OCIRefAssign"); }
ORVIX_EXPORT void OCIRefClear(OCIEnv*, OCIRef*) {}
// Reports every reference as null (1), which fits OCIRefClear doing nothing and OCIRefHexSize
// giving 0.
ORVIX_EXPORT boolean OCIRefIsNull(OCIEnv*, const OCIRef*) { return 1; }
ORVIX_EXPORT sword OCIRefFromHex(OCIEnv*, OCIError* e, const OCISvcCtx*, const OraText*, ub4, OCIRef**) { return notServed(e, "OCIRefFromHex"); }
ORVIX_EXPORT ub4 OCIRefHexSize(OCIEnv*, const OCIRef*) { return 0; }
ORVIX_EXPORT sword OCIRefToHex(OCIEnv*, OCIError* e, const OCIRef*, OraText*, ub4*) { return notServed(e, "OCIRefToHex"); }
ORVIX_EXPORT sword OCICollSize(OCIEnv*, OCIError* e, const OCIColl*, sb4*) { return notServed(e, "OCICollSize"); }
ORVIX_EXPORT sword OCICollTrim(OCIEnv*, OCIError* e, sb4, OCIColl*) { return notServed(e, "OCICollTrim"); }
// Returns a maximum of 0 for any collection, since this call has no status to fail with.
ORVIX_EXPORT sb4 OCICollMax(OCIEnv*, const OCIColl*) { return 0; }
ORVIX_EXPORT sword OCICollGetElem(OCIEnv*, OCIError* e, const OCIColl*, sb4, boolean*, dvoid**, dvoid**) { return notServed(e, "OCICollGetElem"); }
ORVIX_EXPORT sword OCICollAssignElem(OCIEnv*, OCIError* e, sb4, const dvoid*, const dvoid*, OCIColl*) { return notServed(e, "OCICollAssignElem"); }
ORVIX_EXPORT sword OCICollAppend(OCIEnv*, OCIError* e, const dvoid*, const dvoid*, OCIColl*) { return notServed(e, "OCICollAppend"); }
ORVIX_EXPORT sword OCITableDelete(OCIEnv*, OCIError* e, sb4, OCITable*) { return notServed(e, "OCITableDelete"); }
ORVIX_EXPORT sword OCICacheFlush(OCIEnv*, OCIError* e, const OCISvcCtx*, dvoid*, OCICacheGetFn, OCIRef**) { return notServed(e, "OCICacheFlush"); }
// The name passed carries a phrase in parentheses, so the resulting message names the feature as
// well as the call.
ORVIX_EXPORT sword OCIDirPathPrepare(OCIDirPathCtx*, OCISvcCtx*, OCIError* e) { return notServed(e, "OCIDirPathPrepare (direct path loading)"); }

// ---- NUMBER values ---------------------------------------------------------------

namespace {

// OCINumber holds the length byte and the NUMBER bytes (the SQLT_VNU form).
void setNumber(OCINumber* n, const std::string& text) {
    // encodeNumber writes into this 21-byte scratch buffer and returns how many bytes it used;
    // that count becomes the length byte.
    ub1 bytes[21];
    int len = encodeNumber(text, bytes);
    // Zeroes the whole part first, so bytes past the encoded length hold nothing left over from an
    // earlier value.
    std::memset(n->OCINumberPart, 0, sizeof n->OCINumberPart);
    n->OCINumberPart[0] = static_cast<ub1>(len);
    std::memcpy(n->OCINumberPart + 1, bytes, static_cast<size_t>(len));
}

// Caps the length byte at 21 so that an uninitialised or damaged length cannot send decodeNumber
// past the bytes that follow it; a length byte of 200 decodes only 21 bytes.
std::string numberOf(const OCINumber* n) {
    int len = std::min<int>(n->OCINumberPart[0], 21);
    return decodeNumber(n->OCINumberPart + 1, len);
}

}  // namespace

// Reads len bytes at inum as an integer of that width, turns it into decimal text and encodes that
// text. Any flag other than OCI_NUMBER_SIGNED is read as unsigned, so the single byte 0xFF gives
// -1 when signed and 255 otherwise. Widths other than 1, 2, 4 and 8 fail with 22053, and null
// pointers fail with 22060.
ORVIX_EXPORT sword OCINumberFromInt(OCIError* errhp, const dvoid* inum, uword len, uword flag, OCINumber* number) {
    Error* err = errorOf(errhp);
    clearError(err);
    if (!inum || !number) return fail(err, oraError(22060));
    std::string digits;
    const char* p = static_cast<const char*>(inum);
    // The argument only fixes the type to read. memcpy copies sizeof v bytes in host byte order
    // whatever the alignment of p, and to_string promotes the 8-bit types to int, so a byte comes
    // out as digits, never as a character.
    auto get = [&](auto v) { std::memcpy(&v, p, sizeof v); return std::to_string(v); };
    bool sign = flag == OCI_NUMBER_SIGNED;
    switch (len) {
        case 1: digits = sign ? get(int8_t{}) : get(uint8_t{}); break;
        case 2: digits = sign ? get(int16_t{}) : get(uint16_t{}); break;
        case 4: digits = sign ? get(int32_t{}) : get(uint32_t{}); break;
        case 8: digits = sign ? get(int64_t{}) : get(uint64_t{}); break;
        default: return fail(err, oraError(22053));
    }
    setNumber(number, digits);
    return OCI_SUCCESS;
}

// Decodes the stored bytes to text and parses them into a Value. An Int kind is used directly; any
// other kind goes through long double and is truncated toward zero, so 3.9 gives 3 and -3.9 gives
// -3. The result must fit the chosen width and sign: 300 into one unsigned byte fails with 22053.
ORVIX_EXPORT sword OCINumberToInt(OCIError* errhp, const OCINumber* number, uword len, uword flag, dvoid* rsl) {
    Error* err = errorOf(errhp);
    clearError(err);
    if (!number || !rsl) return fail(err, oraError(22060));
    return guarded(err, [&]() -> sword {
        Value v;
        if (!parseNumberValue(numberOf(number), v)) return fail(err, oraError(22060));
        long double x = v.kind == Value::Int ? v.i : std::trunc(std::strtold(numberText(v).c_str(), nullptr));
        // The range check has to come before the cast, because converting a floating value outside
        // the target type's range is undefined in C++; within the range the cast truncates, which
        // matches the trunc above.
        auto put = [&](auto t, long double lo, long double hi) -> sword {
            if (x < lo || x > hi) return fail(err, oraError(22053));
            t = static_cast<decltype(t)>(x);
            std::memcpy(rsl, &t, sizeof t);
            return OCI_SUCCESS;
        };
        bool sign = flag == OCI_NUMBER_SIGNED;
        switch (len) {
            case 1: return sign ? put(int8_t{}, INT8_MIN, INT8_MAX) : put(uint8_t{}, 0, UINT8_MAX);
            case 2: return sign ? put(int16_t{}, INT16_MIN, INT16_MAX) : put(uint16_t{}, 0, UINT16_MAX);
            case 4: return sign ? put(int32_t{}, INT32_MIN, INT32_MAX) : put(uint32_t{}, 0, UINT32_MAX);
            // The 64-bit limits are cast to long double explicitly so that both bounds of the
            // comparison have the same type as x.
            case 8: return sign ? put(int64_t{}, static_cast<long double>(INT64_MIN), static_cast<long double>(INT64_MAX))
                                : put(uint64_t{}, 0, static_cast<long double>(UINT64_MAX));
        }
        // Reached only when len is not 1, 2, 4 or 8.
        return fail(err, oraError(22053));
    });
}

// A 4-byte input is read as a float and widened to double; an 8-byte input is read as a double.
// NaN and infinities are rejected with 22053 before encoding. A null pointer or any other length
// fails with 22065 here, not with 22060 as in the integer calls.
ORVIX_EXPORT sword OCINumberFromReal(OCIError* errhp, const dvoid* rnum, uword len, OCINumber* number) {
    Error* err = errorOf(errhp);
    clearError(err);
    if (!rnum || !number || (len != 4 && len != 8)) return fail(err, oraError(22065));
    double d;
    if (len == 4) {
        float f;
        std::memcpy(&f, rnum, 4);
        d = f;
    } else {
        std::memcpy(&d, rnum, 8);
    }
    if (!std::isfinite(d)) return fail(err, oraError(22053));
    setNumber(number, numberText(Value::real(d)));
    return OCI_SUCCESS;
}

// Parses the decoded text with strtod; for a 4-byte result the double is narrowed to float, which
// rounds to the nearest float, so 0.1 comes back as the float closest to it.
ORVIX_EXPORT sword OCINumberToReal(OCIError* errhp, const OCINumber* number, uword len, dvoid* rsl) {
    Error* err = errorOf(errhp);
    clearError(err);
    if (!number || !rsl || (len != 4 && len != 8)) return fail(err, oraError(22060));
    double d = std::strtod(numberOf(number).c_str(), nullptr);
    if (len == 4) {
        float f = static_cast<float>(d);
        std::memcpy(rsl, &f, 4);
    } else {
        std::memcpy(rsl, &d, 8);
    }
    return OCI_SUCCESS;
}

// Without a format the output is the decoded text unchanged. With a format the value first passes
// through a double and then through formatNumber, so it keeps only double precision. *buf_size is
// the capacity on entry and the text length without the terminator on return. The language
// arguments are ignored.
ORVIX_EXPORT sword OCINumberToText(OCIError* errhp, const OCINumber* number, const OraText* fmt, ub4 fmt_length,
                                   const OraText*, ub4, ub4* buf_size, OraText* buf) {
    Error* err = errorOf(errhp);
    clearError(err);
    if (!number || !buf_size || !buf) return fail(err, oraError(22060));
    return guarded(err, [&]() -> sword {
        std::string formatted = numberOf(number);
        if (fmt && fmt_length > 0)
            formatted = formatNumber(std::strtod(formatted.c_str(), nullptr),
                                     std::string(reinterpret_cast<const char*>(fmt), fmt_length));
        // Room is needed for the terminator as well: the text "12.5" needs a buf_size of at least
        // 5, after which buf_size is set to 4, and a capacity of exactly 4 fails with 22065.
        if (formatted.size() + 1 > *buf_size) return fail(err, oraError(22065));
        std::memcpy(buf, formatted.c_str(), formatted.size() + 1);
        *buf_size = static_cast<ub4>(formatted.size());
        return OCI_SUCCESS;
    });
}

// Takes exactly str_length bytes, so the text needs no terminator. With a format, parseNumber
// yields a double that is then re-encoded; without one, parseNumberValue keeps the exact parsed
// value. Null pointers and text that fails to parse both give 1722. The language arguments are
// ignored.
ORVIX_EXPORT sword OCINumberFromText(OCIError* errhp, const OraText* str, ub4 str_length, const OraText* fmt,
                                     ub4 fmt_length, const OraText*, ub4, OCINumber* number) {
    Error* err = errorOf(errhp);
    clearError(err);
    if (!str || !number) return fail(err, oraError(1722));
    return guarded(err, [&]() -> sword {
        std::string source(reinterpret_cast<const char*>(str), str_length);
        if (fmt && fmt_length > 0) {
            double d = parseNumber(source, std::string(reinterpret_cast<const char*>(fmt), fmt_length));
            setNumber(number, numberText(Value::real(d)));
            return OCI_SUCCESS;
        }
        Value v;
        if (!parseNumberValue(source, v)) return fail(err, oraError(1722));
        setNumber(number, numberText(v));
        return OCI_SUCCESS;
    });
}

// ---- Error texts -------------------------------------------------------------------

namespace orvixdb::oci {

// Codes with no known text still pass through OraError::format, with a fallback text built around
// the number, so every message carries the same code prefix.
std::string oracleMessage(int code) {
    if (const char* text = oraMessageText(code)) return OraError::format(code, text);
    return OraError::format(code, "Message " + std::to_string(code) + " not found;  product=RDBMS; facility=ORA");
}

}  // namespace orvixdb::oci

// Release 7 message call: copies the message for rcode plus a trailing newline into buf, cutting
// it to bufsiz - 1 bytes and terminating it, and returns the number of bytes copied without the
// terminator. With bufsiz 10, 9 bytes are copied, buf[9] becomes 0 and 9 is returned; a cut
// message loses its newline. A null buffer or a size of 0 or less writes nothing and returns 0.
// The Lda argument is unused.
ORVIX_EXPORT sword oerhms(Lda_Def*, sb2 rcode, OraText* buf, sword bufsiz) {
    if (!buf || bufsiz <= 0) return 0;
    // rcode is promoted to int before it is negated, so -942 and 942 give the same message and
    // -32768 becomes 32768 without overflow.
    int code = rcode < 0 ? -rcode : rcode;
    std::string message = oracleMessage(code) + "\n";
    // bufsiz was checked to be positive above, so subtracting 1 cannot wrap around.
    size_t n = std::min<size_t>(message.size(), static_cast<size_t>(bufsiz) - 1);
    std::memcpy(buf, message.data(), n);
    buf[n] = 0;
    return static_cast<sword>(n);
}

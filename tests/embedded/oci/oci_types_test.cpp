// External data types: binds, defines and the conversions OCI makes.
#include <gtest/gtest.h>

#include <cstring>

#include "oci_client.h"
#include "case_name.h"

using namespace ocitest;

namespace {

// Fixture for the type tests. SetUp calls freshInstanceDirectory and then logs on as SCOTT, so
// each test body starts with a new instance directory and an open session in conn.
class OciTypes : public ::testing::Test {
protected:
    void SetUp() override {
        freshInstanceDirectory();
        // An ASSERT failing in SetUp is a fatal failure, so gtest skips the test body instead of
        // running it without a session.
        ASSERT_EQ(conn.logon("SCOTT", "TIGER"), OCI_SUCCESS) << conn.errorText();
    }
    // Fetches the single value of sql into a buffer of the given type.
    std::vector<unsigned char> fetchAs(const std::string& sql, ub2 type, size_t size, sword* rc = nullptr,
                                       sb2* ind = nullptr, ub2* len = nullptr, ub2* rcode = nullptr) {
        Statement st(conn, sql);
        // The buffer is prefilled with 0xEE so a test can tell the bytes the fetch wrote from the
        // rest. RawAsHexText, for example, compares only the first 3 of 4 bytes.
        std::vector<unsigned char> buf(size, 0xEE);
        OCIDefine* d = nullptr;
        // A query executed with zero iterations fetches nothing yet. The define that follows ties
        // column 1 to the buffer with the caller's external type and its optional indicator,
        // length and return-code slots. One OCIStmtFetch then converts the value into it.
        EXPECT_EQ(api().OCIStmtExecute(conn.svc, st.stmt, conn.err, 0, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS)
            << conn.errorText();
        api().OCIDefineByPos(st.stmt, &d, conn.err, 1, buf.data(), static_cast<sb4>(size), type, ind, len, rcode,
                             OCI_DEFAULT);
        sword r = api().OCIStmtFetch(st.stmt, conn.err, 1, OCI_FETCH_NEXT, OCI_DEFAULT);
        // When rc is given, the caller checks the fetch result itself, including expected errors.
        // Otherwise anything but OCI_SUCCESS fails the test with the connection's error text.
        if (rc) *rc = r;
        else EXPECT_EQ(r, OCI_SUCCESS) << conn.errorText();
        return buf;
    }
    Connection conn;
};

// Turns a brace list of ints into a byte vector, narrowing each to unsigned char, so byte tables
// can be written as {0xC1, 2} or {119, 199, ...}.
std::vector<unsigned char> bytes(std::initializer_list<int> b) { return {b.begin(), b.end()}; }

}  // namespace

// A SQL numeric literal and the bytes a SQLT_NUM fetch is expected to give for it. The byte list
// has no length byte in front; the SQLT_VNU half of the test adds one.
struct NumberCase {
    const char* literal;
    std::vector<unsigned char> encoded;  // Oracle NUMBER bytes
};

// Parameterised over NumberCase while keeping the OciTypes fixture's session and fetchAs.
class OciNumbers : public OciTypes, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(OciNumbers, FetchAndBindInOraclesNumberFormat) {
    const NumberCase& c = GetParam();
    ub2 len = 0;
    // 22 bytes are offered to the fetch. len receives how many of them the value used, and only
    // those are compared with the expected bytes.
    auto buf = fetchAs(std::string("select ") + c.literal + " from dual", SQLT_NUM, 22, nullptr, nullptr, &len);
    ASSERT_EQ(len, c.encoded.size()) << c.literal;
    EXPECT_EQ(std::vector<unsigned char>(buf.begin(), buf.begin() + len), c.encoded) << c.literal;
    // The same bytes bound as SQLT_VNU come back as the number's text.
    std::vector<char> vnu(22, 0);
    // A SQLT_VNU buffer holds the length in its first byte, followed by the NUMBER bytes. For "1",
    // with two encoded bytes, vnu starts with 2. The remaining bytes of the 22 stay zero.
    vnu[0] = static_cast<char>(c.encoded.size());
    std::memcpy(vnu.data() + 1, c.encoded.data(), c.encoded.size());
    std::vector<Bind> binds{Bind::bytes(":N", SQLT_VNU, vnu.data(), vnu.size())};
    // The bound bytes are read back through to_char and must equal the literal. So each literal is
    // written exactly as to_char prints it, such as ".5" rather than "0.5".
    EXPECT_EQ(conn.value("select to_char(:n) from dual", &binds), c.literal);
}

// Each case's test name is built by testnames::caseName from its index and literal.
INSTANTIATE_TEST_SUITE_P(Cases, OciNumbers,
                         ::testing::Values(NumberCase{"0", bytes({0x80})}, NumberCase{"1", bytes({0xC1, 2})},
                                           NumberCase{"100", bytes({0xC2, 2})},
                                           NumberCase{"-1", bytes({0x3E, 100, 102})},
                                           NumberCase{"123.45", bytes({0xC2, 2, 24, 46})},
                                           NumberCase{"-123.45", bytes({0x3D, 100, 78, 56, 102})},
                                           NumberCase{".5", bytes({0xC0, 51})}),
                         [](const auto& c) { return testnames::caseName(c.index, c.param.literal); });

TEST_F(OciTypes, NumbersAsIntegerDoubleAndText) {
    // SAL of employee 7839 is fetched into a 4-byte SQLT_INT. memcpy reads the bytes as a
    // native-order int32_t.
    auto i = fetchAs("select sal from emp where empno = 7839", SQLT_INT, 4);
    int32_t iv;
    std::memcpy(&iv, i.data(), 4);
    EXPECT_EQ(iv, 5000);
    auto d = fetchAs("select 7/2 from dual", SQLT_FLT, 8);
    double dv;
    std::memcpy(&dv, d.data(), 8);
    EXPECT_DOUBLE_EQ(dv, 3.5);
    // As SQLT_STR the value arrives zero-terminated. The 10-byte buffer holds "3.5" plus the
    // terminator, which EXPECT_STREQ relies on.
    auto t = fetchAs("select 7/2 from dual", SQLT_STR, 10);
    EXPECT_STREQ(reinterpret_cast<char*>(t.data()), "3.5");
    // Fetching 3.5 into an integer drops the fraction and gives 3, not 4.
    auto truncatedFraction = fetchAs("select 7/2 from dual", SQLT_INT, 4);
    std::memcpy(&iv, truncatedFraction.data(), 4);
    EXPECT_EQ(iv, 3);
    sword rc;
    // 99999999999 cannot fit in 4 bytes. Passing rc leaves the check to the test, which expects
    // OCI_ERROR and error 1455 instead of a wrapped value.
    fetchAs("select 99999999999 from dual", SQLT_INT, 4, &rc);
    EXPECT_EQ(rc, OCI_ERROR);
    EXPECT_EQ(conn.errorCode(), 1455);
}

TEST_F(OciTypes, DatesTravelAsSevenBytes) {
    // This uses the layout the DATE cases below describe. 1999 gives century 19 + 100 = 119 and
    // year 99 + 100 = 199. Hour, minute and second are stored one above their value, so 23:59:58
    // becomes 24, 60, 59.
    auto d = fetchAs("select to_date('1999-12-31 23:59:58', 'YYYY-MM-DD HH24:MI:SS') from dual", SQLT_DAT, 7);
    EXPECT_EQ(std::vector<unsigned char>(d.begin(), d.begin() + 7), bytes({119, 199, 12, 31, 24, 60, 59}));
    const unsigned char in[7] = {120, 101, 2, 29, 11, 31, 1};  // 2001-02-29 is no date
    std::vector<Bind> bad{Bind::bytes(":D", SQLT_DAT, in, 7)};
    // Impossible date bytes must fail the statement with 1847, not be taken as some other day.
    EXPECT_EQ(conn.run("select :d from dual", &bad).code, 1847);
    const unsigned char leap[7] = {120, 100, 2, 29, 11, 31, 1};  // 2000-02-29 10:30:00
    std::vector<Bind> ok{Bind::bytes(":D", SQLT_DAT, leap, 7)};
    EXPECT_EQ(conn.value("select to_char(:d, 'YYYY-MM-DD HH24:MI:SS') from dual", &ok), "2000-02-29 10:30:00");
    // Without a format model, the DATE fetched as text takes the default form shown: day, month
    // abbreviation and two-digit year.
    auto hire = fetchAs("select hiredate from emp where empno = 7369", SQLT_STR, 20);
    EXPECT_STREQ(reinterpret_cast<char*>(hire.data()), "17-DEC-80");
}

// A DATE at the calendar's edges: fetched as 7 bytes in Oracle's form
// (century and year in excess-100, BC years below 100), and the same bytes
// bound back reading as the same date.
struct DateCase {
    // The text is written in the model used by both the fetch and the to_char check. It must match
    // to_char's output exactly, including the BC/AD suffix.
    const char* text;  // 'YYYY-MM-DD HH24:MI:SS BC'
    std::vector<unsigned char> encoded;
};

class OciDates : public OciTypes, public ::testing::WithParamInterface<DateCase> {};

TEST_P(OciDates, FetchAndBindAsSevenBytes) {
    const DateCase& c = GetParam();
    const std::string model = "'YYYY-MM-DD HH24:MI:SS BC'";
    // Worked example for 4712 BC: century 47 is stored as 100 - 47 = 53, and year 12 as 100 - 12 =
    // 88. An AD year such as 2000 gives 120 and 100.
    auto d = fetchAs("select to_date('" + std::string(c.text) + "', " + model + ") from dual", SQLT_DAT, 7);
    EXPECT_EQ(std::vector<unsigned char>(d.begin(), d.begin() + 7), c.encoded) << c.text;
    // The same 7 bytes bound back must print as the case text, so every case checks both fetch and
    // bind.
    std::vector<Bind> binds{Bind::bytes(":D", SQLT_DAT, c.encoded.data(), 7)};
    EXPECT_EQ(conn.value("select to_char(:d, " + model + ") from dual", &binds), c.text);
}

// The cases cover the first and last DATE, both sides of the BC/AD boundary, 1582-10-04 and
// 1582-10-15, and leap and non-leap century years.
INSTANTIATE_TEST_SUITE_P(CalendarEdges, OciDates,
                         ::testing::Values(DateCase{"4712-01-01 00:00:00 BC", bytes({53, 88, 1, 1, 1, 1, 1})},
                                           DateCase{"0101-06-30 12:00:00 BC", bytes({99, 99, 6, 30, 13, 1, 1})},
                                           DateCase{"0100-03-01 00:00:00 BC", bytes({99, 100, 3, 1, 1, 1, 1})},
                                           DateCase{"0001-12-31 23:59:59 BC", bytes({100, 99, 12, 31, 24, 60, 60})},
                                           DateCase{"0001-01-01 00:00:00 AD", bytes({100, 101, 1, 1, 1, 1, 1})},
                                           DateCase{"1582-10-04 00:00:00 AD", bytes({115, 182, 10, 4, 1, 1, 1})},
                                           DateCase{"1582-10-15 00:00:00 AD", bytes({115, 182, 10, 15, 1, 1, 1})},
                                           DateCase{"1600-02-29 00:00:00 AD", bytes({116, 100, 2, 29, 1, 1, 1})},
                                           DateCase{"1900-02-28 23:00:00 AD", bytes({119, 100, 2, 28, 24, 1, 1})},
                                           DateCase{"1969-12-31 23:59:59 AD", bytes({119, 169, 12, 31, 24, 60, 60})},
                                           DateCase{"1970-01-01 00:00:00 AD", bytes({119, 170, 1, 1, 1, 1, 1})},
                                           DateCase{"2000-02-29 10:30:00 AD", bytes({120, 100, 2, 29, 11, 31, 1})},
                                           DateCase{"9999-12-31 23:59:59 AD", bytes({199, 199, 12, 31, 24, 60, 60})}),
                         [](const ::testing::TestParamInfo<DateCase>& c) {
                             // Test names come from the index and the date text through
                             // testnames::caseName.
                             return testnames::caseName(c.index, c.param.text);
                         });

TEST_F(OciTypes, DateBytesThatAreNoDate) {
    struct {
        std::vector<unsigned char> encoded;
        int code;
    } cases[] = {
        {bytes({119, 100, 2, 29, 1, 1, 1}), 1847},   // 1900 is no leap year
        {bytes({100, 100, 1, 1, 1, 1, 1}), 1841},    // there is no year 0
        {bytes({53, 87, 12, 31, 1, 1, 1}), 1841},    // 4713 BC is before the first DATE
        {bytes({200, 100, 1, 1, 1, 1, 1}), 1841},    // 10000 AD is after the last
        {bytes({120, 100, 13, 1, 1, 1, 1}), 1843},   // month 13
        {bytes({120, 100, 1, 1, 25, 1, 1}), 1850},   // hour 24
    };
    // Each malformed 7-byte value is bound into a plain select and must fail with its own code.
    // The failure message prints the first three bytes (century, year, month) to tell the cases
    // apart.
    for (const auto& c : cases) {
        std::vector<Bind> binds{Bind::bytes(":D", SQLT_DAT, c.encoded.data(), 7)};
        EXPECT_EQ(conn.run("select :d from dual", &binds).code, c.code)
            << int(c.encoded[0]) << "," << int(c.encoded[1]) << "," << int(c.encoded[2]);
    }
}

TEST_F(OciTypes, BindsByNameAndPositionWithNullsAndEmptyStrings) {
    conn.ok("create table b (id number, txt varchar2(20), amount number(10,2), d date)");
    // Named binds supply an integer, a string, a double and a NULL DATE, declared 7 bytes long,
    // for the four columns.
    std::vector<Bind> binds{Bind::integer(":ID", 1), Bind::text(":TXT", "hello"), Bind::real(":AMT", 12.25),
                            Bind::null(":D", SQLT_DAT, 7)};
    EXPECT_EQ(conn.ok("insert into b values (:id, :txt, :amt, :d)", &binds).rowCount, 1u);
    // Positional binds have empty names, and their positions 1 to 3 are set below. The empty
    // string is bound as text and is stored as NULL, as the count on id 2 checks.
    std::vector<Bind> byPos{Bind::integer("", 2), Bind::text("", ""), Bind::null("", SQLT_FLT, 8)};
    byPos[0].position = 1;
    byPos[1].position = 2;
    byPos[2].position = 3;
    conn.ok("insert into b (id, txt, amount) values (:1, :2, :3)", &byPos);
    // 12.25 fits number(10,2) unchanged, so the row prints as "hello/12.25".
    EXPECT_EQ(conn.value("select txt || '/' || amount from b where id = 1"), "hello/12.25");
    EXPECT_EQ(conn.value("select count(*) from b where id = 2 and txt is null and amount is null"), "1");
    std::vector<Bind> missing{Bind::integer(":ID", 1)};
    // A placeholder with no bind (:other) fails with 1008. A bind naming a placeholder the
    // statement lacks fails with 1036, even when the statement has no placeholders at all.
    EXPECT_EQ(conn.run("select txt from b where id = :id and txt = :other", &missing).code, 1008);
    std::vector<Bind> unknown{Bind::integer(":NOPE", 1)};
    EXPECT_EQ(conn.run("select txt from b", &unknown).code, 1036);
}

TEST_F(OciTypes, CharIsBlankPaddedAndFixedCharBinds) {
    conn.ok("create table c (code char(5))");
    conn.ok("insert into c values ('ab')");
    // CHAR(5) pads 'ab' with three blanks, and conn.value returns the padding.
    EXPECT_EQ(conn.value("select code from c"), "ab   ");
    // SQLT_AFC binds fixed-length text, so "ab   " with its blanks equals the stored value.
    std::vector<Bind> fixed{Bind::bytes(":C", SQLT_AFC, "ab   ", 5)};
    EXPECT_EQ(conn.value("select count(*) from c where code = :c", &fixed), "1");
    // Fetched as SQLT_AFC into 4 bytes, the two-character literal is blank-padded to fill the
    // buffer without a terminator.
    auto afc = fetchAs("select 'xy' from dual", SQLT_AFC, 4);
    EXPECT_EQ(std::string(afc.begin(), afc.begin() + 4), "xy  ");
}

TEST_F(OciTypes, RawAsHexText) {
    conn.ok("create table r (b raw(4))");
    // The trailing 0x00 checks that a zero byte is kept as data rather than ending the value.
    const unsigned char raw[3] = {0x0A, 0xFF, 0x00};
    std::vector<Bind> binds{Bind::bytes(":B", SQLT_BIN, raw, 3)};
    conn.ok("insert into r values (:b)", &binds);
    // Read as text through conn.value, RAW comes back as uppercase hex with two digits per byte.
    EXPECT_EQ(conn.value("select b from r"), "0AFF00");
    // Fetched as SQLT_BIN into 4 bytes, only the 3 stored bytes are compared.
    auto bin = fetchAs("select b from r", SQLT_BIN, 4);
    EXPECT_EQ(std::vector<unsigned char>(bin.begin(), bin.begin() + 3), bytes({0x0A, 0xFF, 0x00}));
}

TEST_F(OciTypes, TruncationAndNullWithoutIndicator) {
    sword rc;
    sb2 ind = 0;
    ub2 len = 0, rcode = 0;
    // A 4-letter name into a 3-byte SQLT_STR buffer leaves room for 2 characters and the
    // terminator, giving "KI". The fetch still succeeds with info and error 1406, the return code
    // is 1406, and the indicator holds the untruncated length 4.
    auto buf = fetchAs("select ename from emp where empno = 7839", SQLT_STR, 3, &rc, &ind, &len, &rcode);
    EXPECT_EQ(rc, OCI_SUCCESS_WITH_INFO);
    EXPECT_EQ(conn.errorCode(), 1406);
    EXPECT_STREQ(reinterpret_cast<char*>(buf.data()), "KI");
    EXPECT_EQ(ind, 4);
    EXPECT_EQ(rcode, 1406);
    // A cut never splits a UTF-8 character: "Grüße" in 3 bytes is "Gr".
    buf = fetchAs("select 'Grüße' from dual", SQLT_STR, 4, &rc, &ind);
    EXPECT_EQ(rc, OCI_SUCCESS_WITH_INFO);
    EXPECT_STREQ(reinterpret_cast<char*>(buf.data()), "Gr");
    EXPECT_EQ(ind, 7);
    // COMM of 7839 is NULL. With no indicator to report it, the fetch fails with 1405. With one,
    // the fetch succeeds and sets the indicator to -1.
    fetchAs("select comm from emp where empno = 7839", SQLT_STR, 10, &rc);
    EXPECT_EQ(rc, OCI_ERROR);
    EXPECT_EQ(conn.errorCode(), 1405);
    fetchAs("select comm from emp where empno = 7839", SQLT_STR, 10, &rc, &ind);
    EXPECT_EQ(rc, OCI_SUCCESS);
    EXPECT_EQ(ind, -1);
}

TEST_F(OciTypes, RowidTextDescriptorAndRoundTrip) {
    std::string rowidText = conn.value("select rowid from emp where empno = 7839");
    // The text form has 18 characters. Below it is rebuilt from the descriptor's four parts as 6 +
    // 3 + 6 + 3 characters.
    ASSERT_EQ(rowidText.size(), 18u);
    OCIRowid* rid = nullptr;
    ASSERT_EQ(api().OCIDescriptorAlloc(conn.env, reinterpret_cast<void**>(&rid), OCI_DTYPE_ROWID, 0, nullptr),
              OCI_SUCCESS);
    {
        Statement st(conn, "select rowid from emp where empno = 7839");
        OCIDefine* d = nullptr;
        ASSERT_EQ(api().OCIStmtExecute(conn.svc, st.stmt, conn.err, 0, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS);
        // For SQLT_RDD the define buffer is the address of the descriptor pointer, not the
        // descriptor, so the fetch fills the descriptor rid points at.
        api().OCIDefineByPos(st.stmt, &d, conn.err, 1, &rid, sizeof rid, SQLT_RDD, nullptr, nullptr, nullptr,
                             OCI_DEFAULT);
        ASSERT_EQ(api().OCIStmtFetch(st.stmt, conn.err, 1, OCI_FETCH_NEXT, OCI_DEFAULT), OCI_SUCCESS)
            << conn.errorText();
    }
    // The descriptor's parts encode to the same 18 characters.
    const auto* parts = reinterpret_cast<const OCIRowidParts*>(rid);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // enc writes v in base 64 across width characters, least significant digit last. It pads with
    // 'A', the alphabet's zero, so enc(1, 3) gives "AAB".
    auto enc = [&](unsigned long v, int width) {
        std::string s(width, 'A');
        for (int i = width - 1; i >= 0; --i, v >>= 6) s[i] = alphabet[v & 63];
        return s;
    };
    EXPECT_EQ(enc(parts->objnum, 6) + enc(parts->relfile, 3) + enc(parts->block, 6) + enc(parts->row, 3), rowidText);
    // The bind keeps &rid. When the descriptor is refilled below, the same bind vector names a
    // different row without being rebuilt.
    std::vector<Bind> binds{Bind::bytes(":R", SQLT_RDD, &rid, sizeof rid)};
    EXPECT_EQ(conn.value("select ename from emp where rowid = :r", &binds), "KING");
    // After a single-row DML the statement's ROWID attribute names that row.
    {
        Statement st(conn, "update emp set sal = sal + 1 where empno = 7369");
        // One iteration executes the UPDATE of employee 7369. OCI_ATTR_ROWID is then read into the
        // same descriptor, so the bind now finds SMITH.
        ASSERT_EQ(api().OCIStmtExecute(conn.svc, st.stmt, conn.err, 1, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS);
        ASSERT_EQ(api().OCIAttrGet(st.stmt, OCI_HTYPE_STMT, rid, nullptr, OCI_ATTR_ROWID, conn.err), OCI_SUCCESS)
            << conn.errorText();
    }
    EXPECT_EQ(conn.value("select ename from emp where rowid = :r", &binds), "SMITH");
    // And after fetching from SELECT ... FOR UPDATE, the row just fetched.
    {
        Statement st(conn, "select empno from emp where empno = 7902 for update");
        int32_t empno = 0;
        OCIDefine* d = nullptr;
        // The define comes before execution here because executing a query with one iteration also
        // fetches that row. The ROWID attribute then names 7902's row, FORD.
        api().OCIDefineByPos(st.stmt, &d, conn.err, 1, &empno, 4, SQLT_INT, nullptr, nullptr, nullptr, OCI_DEFAULT);
        ASSERT_EQ(api().OCIStmtExecute(conn.svc, st.stmt, conn.err, 1, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS)
            << conn.errorText();
        ASSERT_EQ(api().OCIAttrGet(st.stmt, OCI_HTYPE_STMT, rid, nullptr, OCI_ATTR_ROWID, conn.err), OCI_SUCCESS)
            << conn.errorText();
    }
    EXPECT_EQ(conn.value("select ename from emp where rowid = :r", &binds), "FORD");
    api().OCIDescriptorFree(rid, OCI_DTYPE_ROWID);
}

// ROWIDs are written by the SQL layer and parsed by the OCI layer (and the
// other way round): the parts a client's descriptor holds are the ones
// DBMS_ROWID reads from the text, and the text bound back names the row.
TEST_F(OciTypes, RowidPartsAgreeBetweenSqlAndClient) {
    conn.ok("create table many (n number)");
    // EMP has 14 rows, so the three-way cross join inserts 14 × 14 × 14 = 2744 rows, and n = 2744
    // picks the last.
    conn.ok("insert into many select rownum from emp, emp, emp");  // 2744 rows
    OCIRowid* rid = nullptr;
    ASSERT_EQ(api().OCIDescriptorAlloc(conn.env, reinterpret_cast<void**>(&rid), OCI_DTYPE_ROWID, 0, nullptr),
              OCI_SUCCESS);
    // Each listed row is fetched into the descriptor. Its parts are compared with what DBMS_ROWID
    // reads from the text, and its text is bound back as a string.
    const std::pair<std::string, std::string> rows[] = {
        {"emp", "empno = 7369"}, {"emp", "empno = 7934"}, {"many", "n = 2744"}};
    for (const auto& [table, cond] : rows) {
        const std::string from = " from " + table + " where " + cond;
        {
            Statement st(conn, "select rowid" + from);
            OCIDefine* d = nullptr;
            ASSERT_EQ(api().OCIStmtExecute(conn.svc, st.stmt, conn.err, 0, 0, nullptr, nullptr, OCI_DEFAULT),
                      OCI_SUCCESS);
            api().OCIDefineByPos(st.stmt, &d, conn.err, 1, &rid, sizeof rid, SQLT_RDD, nullptr, nullptr, nullptr,
                                 OCI_DEFAULT);
            ASSERT_EQ(api().OCIStmtFetch(st.stmt, conn.err, 1, OCI_FETCH_NEXT, OCI_DEFAULT), OCI_SUCCESS)
                << conn.errorText();
        }
        const auto* parts = reinterpret_cast<const OCIRowidParts*>(rid);
        // Both sides become "object,file,block,row" strings, so one comparison covers all four
        // parts.
        EXPECT_EQ(conn.value("select dbms_rowid.rowid_object(rowid) || ',' || dbms_rowid.rowid_relative_fno(rowid) || "
                             "',' || dbms_rowid.rowid_block_number(rowid) || ',' || "
                             "dbms_rowid.rowid_row_number(rowid)" + from),
                  std::to_string(parts->objnum) + "," + std::to_string(parts->relfile) + "," +
                      std::to_string(parts->block) + "," + std::to_string(parts->row))
            << from;
        // The text, bound as a string, names the same row.
        std::vector<Bind> byText{Bind::text(":R", conn.value("select rowid" + from))};
        EXPECT_EQ(conn.value("select count(*) from " + table + " where rowid = :r and " + cond, &byText), "1")
            << from;
    }
    // '*' is not among the 64 characters a ROWID is written in, so the text does not parse and the
    // query fails with 1410.
    std::vector<Bind> bad{Bind::text(":R", "AAAAB0AAEAAAAB*AAC")};
    EXPECT_EQ(conn.run("select empno from emp where rowid = :r", &bad).code, 1410);
    api().OCIDescriptorFree(rid, OCI_DTYPE_ROWID);
}

// A ROWID names its table: the grids write back by ROWID, so a ROWID of
// another table, or of a table dropped and created again, must find and change
// no row, even where the row number inside it exists in the table named.
TEST_F(OciTypes, ForeignAndStaleRowidsChangeNoRow) {
    // Every DEPT row starts with loc other than 'X'. The same count after the loop shows that no
    // update reached one.
    ASSERT_EQ(conn.value("select count(*) from dept where loc <> 'X'"), "4");
    // Each of the 14 EMP rowids is tried against DEPT. None may select, update or delete a DEPT
    // row, and each must still select its own EMP row.
    Result empRowids = conn.ok("select rowid from emp order by rowid");
    ASSERT_EQ(empRowids.rows.size(), 14u);
    for (const auto& row : empRowids.rows) {
        SCOPED_TRACE(row[0]);
        std::vector<Bind> r{Bind::text(":R", row[0])};
        EXPECT_EQ(conn.ok("select deptno from dept where rowid = :r", &r).rows.size(), 0u);
        EXPECT_EQ(conn.ok("update dept set loc = 'X' where rowid = :r", &r).rowCount, 0u);
        EXPECT_EQ(conn.ok("delete from dept where rowid = :r", &r).rowCount, 0u);
        EXPECT_EQ(conn.ok("select empno from emp where rowid = :r", &r).rows.size(), 1u);
    }
    EXPECT_EQ(conn.value("select count(*) from dept where loc <> 'X'"), "4");

    conn.ok("create table again (n number, s varchar2(10))");
    for (const char* v : {"1, 'one'", "2, 'two'", "3, 'three'"})
        conn.ok(std::string("insert into again values (") + v + ")");
    // The ROWID of the n = 2 row in the first AGAIN table is kept as text across the drop and the
    // re-create.
    std::vector<Bind> stale{Bind::text(":R", conn.value("select rowid from again where n = 2"))};
    EXPECT_EQ(conn.value("select s from again where rowid = :r", &stale), "two");
    conn.ok("drop table again");
    conn.ok("create table again (n number, s varchar2(10))");
    for (const char* v : {"1, 'one'", "2, 'two'", "3, 'three'"})
        conn.ok(std::string("insert into again values (") + v + ")");
    // After the table is rebuilt with the same rows, the old ROWID must find and change nothing.
    EXPECT_EQ(conn.ok("select s from again where rowid = :r", &stale).rows.size(), 0u);
    EXPECT_EQ(conn.ok("update again set s = 'changed' where rowid = :r", &stale).rowCount, 0u);
    EXPECT_EQ(conn.ok("delete from again where rowid = :r", &stale).rowCount, 0u);
    // "3:two" shows all three rows untouched. The count is 3, and compared as strings 'two' is the
    // largest of 'one', 'three' and 'two'.
    EXPECT_EQ(conn.value("select count(*) || ':' || max(s) from again where s in ('one', 'two', 'three')"), "3:two");
    // The table's own ROWID still changes its row.
    std::vector<Bind> own{Bind::text(":R", conn.value("select rowid from again where n = 2"))};
    // A fresh ROWID of the new table's n = 2 row updates exactly that one row.
    EXPECT_EQ(conn.ok("update again set s = 'changed' where rowid = :r", &own).rowCount, 1u);
    EXPECT_EQ(conn.value("select s from again where n = 2"), "changed");
}

namespace {

// The access layer's LONG protocol: pieces of 2000, 4000, 8000, 16000, then
// 32000 bytes each, appended to one value.
struct LongPieces {
    // pieces holds one buffer per callback call, in order. lengths holds a slot per piece, set to
    // the buffer's size and handed to OCI, which overwrites it with the bytes actually written.
    // ind and rcode are shared by all pieces.
    std::vector<std::vector<char>> pieces;
    std::vector<ub4> lengths;
    sb2 ind = 0;
    ub2 rcode = 0;
    // Joins the pieces, taking lengths[i] bytes of each, so the unused tail of the final buffer is
    // left out.
    std::string value() const {
        std::string s;
        for (size_t i = 0; i < pieces.size(); ++i) s.append(pieces[i].data(), lengths[i]);
        return s;
    }
};

// OCI calls this for each piece of the dynamic define, with ctx being the LongPieces given to
// OCIDefineDynamic. Sizes start at 2000 and double up to a cap: 2000, 4000, 8000, 16000, 32000,
// 32000 and so on. Each call appends a buffer and points bufpp, alenp, indp and rcodep at the
// buffer, its length slot and the shared indicator and return code. Returning OCI_CONTINUE lets
// the fetch go on.
sb4 longCallback(dvoid* ctx, OCIDefine*, ub4, dvoid** bufpp, ub4** alenp, ub1* piecep, dvoid** indp, ub2** rcodep) {
    auto* lp = static_cast<LongPieces*>(ctx);
    size_t size = lp->pieces.empty() ? 2000 : std::min<size_t>(lp->pieces.back().size() * 2, 32000);
    lp->pieces.emplace_back(size);
    lp->lengths.push_back(static_cast<ub4>(size));
    *bufpp = lp->pieces.back().data();
    *alenp = &lp->lengths.back();
    *indp = &lp->ind;
    *rcodep = &lp->rcode;
    (void)piecep;
    return OCI_CONTINUE;
}

}  // namespace

TEST_F(OciTypes, LongValuesArriveInPiecesThroughDynamicDefines) {
    conn.ok("create table notes (id number, body long)");
    std::string big;
    // Lines are appended until the text reaches 100000 bytes. That is more than the first five
    // pieces hold (62000 bytes), so the value runs into the capped 32000-byte pieces.
    for (int i = 0; big.size() < 100000; ++i) big += "line " + std::to_string(i) + "\n";
    std::vector<Bind> binds{Bind::integer(":ID", 1), Bind::bytes(":BODY", SQLT_LNG, big.data(), big.size())};
    conn.ok("insert into notes values (:id, :body)", &binds);
    Statement st(conn, "select body from notes where id = 1");
    ASSERT_EQ(api().OCIStmtExecute(conn.svc, st.stmt, conn.err, 0, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS);
    LongPieces lp;
    OCIDefine* d = nullptr;
    // With OCI_DYNAMIC_FETCH the define has no buffer. 0x7FFFFFFF, the largest sb4, is the most
    // the value may take, and the callback supplies storage piece by piece.
    ASSERT_EQ(api().OCIDefineByPos(st.stmt, &d, conn.err, 1, nullptr, 0x7FFFFFFF, SQLT_LNG, nullptr, nullptr, nullptr,
                                   OCI_DYNAMIC_FETCH),
              OCI_SUCCESS);
    ASSERT_EQ(api().OCIDefineDynamic(d, conn.err, &lp, longCallback), OCI_SUCCESS);
    ASSERT_EQ(api().OCIStmtFetch(st.stmt, conn.err, 1, OCI_FETCH_NEXT, OCI_DEFAULT), OCI_SUCCESS) << conn.errorText();
    EXPECT_EQ(lp.value(), big);
    // At least five pieces are needed for lengths[4], the first 32000-byte piece, to exist.
    ASSERT_GE(lp.pieces.size(), 5u);
    EXPECT_EQ(lp.lengths[0], 2000u);
    EXPECT_EQ(lp.lengths[4], 32000u);
    EXPECT_EQ(lp.ind, 0);
}

TEST_F(OciTypes, ArrayInsertWithOffsetAndAFailingRow) {
    conn.ok("create table arr (id number primary key, name varchar2(10))");
    int32_t ids[5] = {1, 2, 3, 2, 5};  // the fourth element repeats a key
    // Each name slot has 11 bytes, room for 10 characters and the terminator SQLT_STR needs. 11 is
    // also the element size OCI steps by from one name to the next.
    char names[5][11] = {"one", "two", "three", "dup", "five"};
    // -1 marks the third name NULL, so id 3 is inserted without a name.
    sb2 nameInd[5] = {0, 0, -1, 0, 0};
    Statement st(conn, "insert into arr values (:id, :name)");
    OCIBind *b1 = nullptr, *b2 = nullptr;
    api().OCIBindByName(st.stmt, &b1, conn.err, reinterpret_cast<const OraText*>(":id"), -1, ids, sizeof(int32_t),
                        SQLT_INT, nullptr, nullptr, nullptr, 0, nullptr, OCI_DEFAULT);
    api().OCIBindByName(st.stmt, &b2, conn.err, reinterpret_cast<const OraText*>(":name"), -1, names, 11, SQLT_STR,
                        nameInd, nullptr, nullptr, 0, nullptr, OCI_DEFAULT);
    // Three iterations from offset 0 insert elements 0 to 2, ids 1, 2 and 3, and the row count
    // reports 3.
    EXPECT_EQ(api().OCIStmtExecute(conn.svc, st.stmt, conn.err, 3, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS);
    ub4 rows = 0;
    api().OCIAttrGet(st.stmt, OCI_HTYPE_STMT, &rows, nullptr, OCI_ATTR_ROW_COUNT, conn.err);
    EXPECT_EQ(rows, 3u);
    // Two iterations from offset 3 try ids 2 and 5. Id 2 already exists, so the execute fails with
    // error 1 and the row count is 0: id 5 is not inserted in this batch either.
    EXPECT_EQ(api().OCIStmtExecute(conn.svc, st.stmt, conn.err, 2, 3, nullptr, nullptr, OCI_DEFAULT), OCI_ERROR);
    EXPECT_EQ(conn.errorCode(), 1);
    api().OCIAttrGet(st.stmt, OCI_HTYPE_STMT, &rows, nullptr, OCI_ATTR_ROW_COUNT, conn.err);
    EXPECT_EQ(rows, 0u);
    // Offset 4 alone inserts id 5. The table then holds ids 1, 2, 3 and 5: row index 2 (id 3) has
    // a NULL name and index 3 is "five".
    EXPECT_EQ(api().OCIStmtExecute(conn.svc, st.stmt, conn.err, 1, 4, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS);
    Result r = conn.ok("select id, name from arr order by id");
    ASSERT_EQ(r.rows.size(), 4u);
    EXPECT_EQ(r.rows[2][1], "<null>");
    EXPECT_EQ(r.rows[3][1], "five");
}

TEST_F(OciTypes, DbmsOutputThroughAnonymousBlocks) {
    std::vector<Bind> enable{Bind::integer(":BUFFER_SIZE", 100000)};
    conn.ok("begin\n  sys.dbms_output.enable(buffer_size => :buffer_size);\nend;", &enable);
    // put('a') followed by put_line('b') forms one line, so two lines are waiting: "hello" and
    // "ab".
    conn.ok("begin dbms_output.put_line('hello'); dbms_output.put('a'); dbms_output.put_line('b'); end;");
    const char* expected[] = {"hello", "ab"};
    for (const char* line : expected) {
        // LINE gets a 256-byte buffer for the output. STATUS starts at -5 so that a value left
        // unwritten cannot pass as 0 or 1.
        std::vector<Bind> get{Bind::text(":LINE", "", 256), Bind::integer(":STATUS", -5)};
        conn.ok("begin\n  sys.dbms_output.get_line(line => :line, status => :status);\nend;", &get);
        EXPECT_EQ(get[0].str(), line);
        EXPECT_EQ(get[1].asInt(), 0);
    }
    std::vector<Bind> get{Bind::text(":LINE", "", 256), Bind::integer(":STATUS", -5)};
    conn.ok("begin\n  sys.dbms_output.get_line(line => :line, status => :status);\nend;", &get);
    // With both lines read, get_line reports status 1 because nothing is left.
    EXPECT_EQ(get[1].asInt(), 1);
}

// Every call passes no error handle. Each value goes into an OCINumber and back: a 64-bit integer
// beyond 32 bits, 2.5, which a double holds exactly, and "-0.125" as text.
TEST(OciNumberCalls, RoundTrips) {
    OCINumber n;
    int64_t in = -1234567890123LL, out = 0;
    EXPECT_EQ(api().OCINumberFromInt(nullptr, &in, sizeof in, OCI_NUMBER_SIGNED, &n), OCI_SUCCESS);
    EXPECT_EQ(api().OCINumberToInt(nullptr, &n, sizeof out, OCI_NUMBER_SIGNED, &out), OCI_SUCCESS);
    EXPECT_EQ(out, in);
    double d = 2.5, back = 0;
    api().OCINumberFromReal(nullptr, &d, sizeof d, &n);
    api().OCINumberToReal(nullptr, &n, sizeof back, &back);
    EXPECT_EQ(back, 2.5);
    char digits[40];
    // size starts as the buffer's capacity. OCINumberToText writes the digits, which EXPECT_STREQ
    // reads as a zero-terminated string.
    ub4 size = sizeof digits;
    EXPECT_EQ(api().OCINumberFromText(nullptr, reinterpret_cast<const OraText*>("-0.125"), 6, nullptr, 0, nullptr, 0, &n),
              OCI_SUCCESS);
    EXPECT_EQ(api().OCINumberToText(nullptr, &n, nullptr, 0, nullptr, 0, &size, reinterpret_cast<OraText*>(digits)),
              OCI_SUCCESS);
    EXPECT_STREQ(digits, "-0.125");
}

namespace {

// Builds a length-prefixed buffer. Prefix 2 writes the length as a native-order ub2, any other
// prefix as an sb4, and the data follows. So (2, "abc") gives 5 bytes: the length 3, then 'a',
// 'b', 'c'.
std::vector<char> lengthPrefixed(int prefix, const std::string& data) {
    std::vector<char> out(static_cast<size_t>(prefix), 0);
    if (prefix == 2) {
        ub2 n = static_cast<ub2>(data.size());
        std::memcpy(out.data(), &n, 2);
    } else {
        sb4 n = static_cast<sb4>(data.size());
        std::memcpy(out.data(), &n, 4);
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Returns the object's own bytes in native order; raw<int16_t>(-7) gives 2 bytes.
template <class T>
std::vector<char> raw(T v) {
    std::vector<char> out(sizeof v);
    std::memcpy(out.data(), &v, sizeof v);
    return out;
}

struct ExternalTypeCase {
    // Names the case in failure messages and in the generated test name.
    const char* label;
    ub2 type;
    std::vector<char> bound;  // the bind buffer
    const char* sql;          // selects the bound value; RAW values go through a RAW column
    const char* text;         // the bound value read back as text
};

}  // namespace

class OciExternalTypes : public OciTypes, public ::testing::WithParamInterface<ExternalTypeCase> {};

// Each external type bound, read back as text, and fetched into the same
// type again.
TEST_P(OciExternalTypes, BindAndFetch) {
    const ExternalTypeCase& c = GetParam();
    std::vector<Bind> binds{Bind::bytes(":V", c.type, c.bound.data(), c.bound.size())};
    std::string query = c.sql;
    // rfind at position 0 matches only at the start, so this tests whether the SQL starts with
    // "insert". Those RAW cases first store the value in a fresh raw(10) table and then select the
    // row whose column equals the bound value.
    if (query.rfind("insert", 0) == 0) {
        conn.ok("create table rb (b raw(10))");
        conn.ok(query, &binds);
        query = "select b from rb where b = :v";
    }
    EXPECT_EQ(conn.value(query, &binds), c.text) << c.label;
    // A second pass binds a copy of the buffer by hand and defines the result in the same external
    // type, to check the fetch direction.
    Statement st(conn, query);
    OCIBind* b = nullptr;
    std::vector<char> in = c.bound;
    api().OCIBindByName(st.stmt, &b, conn.err, reinterpret_cast<const OraText*>(":V"), -1, in.data(),
                        static_cast<sb4>(in.size()), c.type, nullptr, nullptr, nullptr, 0, nullptr, OCI_DEFAULT);
    // out has the bound size and starts filled with 0x55. Equality with the bound buffer therefore
    // shows that the fetch wrote every byte, including length prefixes, padding and terminators.
    std::vector<char> out(c.bound.size(), 0x55);
    ub2 len = 0;
    OCIDefine* d = nullptr;
    ASSERT_EQ(api().OCIStmtExecute(conn.svc, st.stmt, conn.err, 0, 0, nullptr, nullptr, OCI_DEFAULT), OCI_SUCCESS)
        << conn.errorText();
    api().OCIDefineByPos(st.stmt, &d, conn.err, 1, out.data(), static_cast<sb4>(out.size()), c.type, nullptr, &len,
                         nullptr, OCI_DEFAULT);
    ASSERT_EQ(api().OCIStmtFetch(st.stmt, conn.err, 1, OCI_FETCH_NEXT, OCI_DEFAULT), OCI_SUCCESS)
        << c.label << ": " << conn.errorText();
    EXPECT_EQ(out, c.bound) << c.label;
    // The returned length of a zero-terminated type leaves out the zero.
    EXPECT_EQ(len, c.type == SQLT_AVC ? c.bound.size() - 1 : c.bound.size()) << c.label;
}

// INT8 and UIN use values that do not fit a 32-bit signed int. AFC and AVC keep a trailing blank,
// and AVC adds a zero terminator after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, OciExternalTypes,
    ::testing::Values(
        ExternalTypeCase{"CHR", SQLT_CHR, {'a', 'b', 'c'}, "select :v from dual", "abc"},
        ExternalTypeCase{"VCS", SQLT_VCS, lengthPrefixed(2, "abc"), "select :v from dual", "abc"},
        ExternalTypeCase{"LVC", SQLT_LVC, lengthPrefixed(4, "abc"), "select :v from dual", "abc"},
        ExternalTypeCase{"LNG", SQLT_LNG, {'l', 'o', 'n', 'g'}, "select :v from dual", "long"},
        ExternalTypeCase{"INT8", SQLT_INT, raw<int64_t>(-5000000000LL), "select :v + 0 from dual", "-5000000000"},
        ExternalTypeCase{"INT2", SQLT_INT, raw<int16_t>(-7), "select :v + 0 from dual", "-7"},
        ExternalTypeCase{"UIN", SQLT_UIN, raw<uint32_t>(4000000000u), "select :v + 0 from dual", "4000000000"},
        ExternalTypeCase{"FLT4", SQLT_FLT, raw<float>(1.5f), "select :v + 0 from dual", "1.5"},
        ExternalTypeCase{"BIN", SQLT_BIN, {'\x01', '\xAB'}, "insert into rb values (:v)", "01AB"},
        ExternalTypeCase{"LBI", SQLT_LBI, {'\x01', '\xAB'}, "insert into rb values (:v)", "01AB"},
        ExternalTypeCase{"VBI", SQLT_VBI, lengthPrefixed(2, "\x01\xAB"), "insert into rb values (:v)", "01AB"},
        ExternalTypeCase{"LVB", SQLT_LVB, lengthPrefixed(4, "\x01\xAB"), "insert into rb values (:v)", "01AB"},
        ExternalTypeCase{"AFC", SQLT_AFC, {'x', 'y', ' '}, "select :v from dual", "xy "},
        ExternalTypeCase{"AVC", SQLT_AVC, {'x', 'y', ' ', '\0'}, "select :v from dual", "xy "}),
    [](const auto& c) { return testnames::caseName(c.index, c.param.label); });

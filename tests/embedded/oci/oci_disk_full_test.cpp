// A disk that fills up while users write: statements and commits that cannot
// write answer ORA-01653 (not an internal error), keep what was committed, and
// leave the session usable once there is room again.
//
// The instance and this test share the process's SQLite, so a VFS registered
// here as the default is the one every later logon's connection writes through;
// while `diskFull` is set, it refuses every write the way a full disk does.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <cstring>

#include "oci_client.h"

using namespace ocitest;

namespace {

std::atomic<bool> diskFull{false};
sqlite3_vfs* realVfs = nullptr;

struct ShimFile {
    sqlite3_file base;
    sqlite3_file* real;  // lives right after this struct
};

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real; }

int shimClose(sqlite3_file* f) { return real(f)->pMethods ? real(f)->pMethods->xClose(real(f)) : SQLITE_OK; }
int shimRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) {
    return real(f)->pMethods->xRead(real(f), buf, n, off);
}
int shimWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
    if (diskFull) return SQLITE_FULL;
    return real(f)->pMethods->xWrite(real(f), buf, n, off);
}
int shimTruncate(sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); }
int shimSync(sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); }
int shimFileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int shimLock(sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); }
int shimUnlock(sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
int shimCheckReservedLock(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int shimFileControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int shimSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int shimDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int shimShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
}
int shimShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void shimShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int shimShmUnmap(sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); }
// Memory-mapped reads stay off so that every page goes through xRead/xWrite.
int shimFetch(sqlite3_file*, sqlite3_int64, int, void** out) {
    *out = nullptr;
    return SQLITE_OK;
}
int shimUnfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

const sqlite3_io_methods kShimMethods = {
    3,
    shimClose,
    shimRead,
    shimWrite,
    shimTruncate,
    shimSync,
    shimFileSize,
    shimLock,
    shimUnlock,
    shimCheckReservedLock,
    shimFileControl,
    shimSectorSize,
    shimDeviceCharacteristics,
    shimShmMap,
    shimShmLock,
    shimShmBarrier,
    shimShmUnmap,
    shimFetch,
    shimUnfetch,
};

int shimOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    auto* shim = reinterpret_cast<ShimFile*>(f);
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    std::memset(shim->real, 0, static_cast<size_t>(realVfs->szOsFile));
    int rc = realVfs->xOpen(realVfs, name, shim->real, flags, outFlags);
    shim->base.pMethods = shim->real->pMethods ? &kShimMethods : nullptr;
    return rc;
}

sqlite3_vfs shimVfs;

void installShim() {
    if (realVfs) return;
    realVfs = sqlite3_vfs_find(nullptr);
    shimVfs = *realVfs;
    shimVfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + realVfs->szOsFile;
    shimVfs.zName = "orvix_disk_full_test";
    shimVfs.pAppData = nullptr;
    shimVfs.xOpen = shimOpen;
    shimVfs.pNext = nullptr;
    ASSERT_EQ(sqlite3_vfs_register(&shimVfs, 1), SQLITE_OK);
}

class OciDiskFull : public ::testing::Test {
protected:
    void SetUp() override {
        installShim();
        freshInstanceDirectory();
        ASSERT_EQ(c.logon("SCOTT", "TIGER"), OCI_SUCCESS) << c.errorText();
        c.ok("create table pad (n number, s varchar2(2000))");
        c.ok("insert into pad select rownum, rpad('k', 2000, 'k') from emp");
        ASSERT_EQ(c.commit(), OCI_SUCCESS) << c.errorText();
    }
    void TearDown() override { diskFull = false; }
    Connection c;
};

}  // namespace

// About 4 MB of new rows: more than a connection's page cache holds, so the
// statement itself has to write.
const char* const kBigInsert =
    "insert into pad select rownum, rpad('x', 2000, 'x') from emp a, emp b, emp c where rownum <= 2000";

TEST_F(OciDiskFull, AStatementThatCannotWriteAnswersOra1653AndTheSessionGoesOn) {
    diskFull = true;
    Result r = c.run(kBigInsert);
    diskFull = false;
    EXPECT_EQ(r.rc, OCI_ERROR);
    EXPECT_EQ(r.code, 1653) << r.message;
    // The statement was the whole transaction: nothing else to lose.
    EXPECT_EQ(c.commit(), OCI_SUCCESS) << c.errorText();
    EXPECT_EQ(c.value("select count(*) || '/' || sum(length(s)) from pad"), "14/28000");

    // With room again the same work goes through.
    c.ok(kBigInsert);
    ASSERT_EQ(c.commit(), OCI_SUCCESS) << c.errorText();
    EXPECT_EQ(c.value("select count(*) from pad"), "2014");
}

TEST_F(OciDiskFull, WorkLostWithAFailedStatementIsNeverCommittedLater) {
    c.ok("update pad set s = rpad('u', 2000, 'u') where n = 1");
    diskFull = true;
    Result r = c.run(kBigInsert);
    diskFull = false;
    EXPECT_EQ(r.code, 1653) << r.message;
    // The full disk took the update with it. What the user does next must not
    // be committed as though the transaction had been whole.
    c.ok("update pad set s = rpad('v', 2000, 'v') where n = 2");
    EXPECT_EQ(c.commit(), OCI_ERROR);
    EXPECT_EQ(c.errorCode(), 2091) << c.errorText();
    EXPECT_EQ(c.value("select count(*) from pad where s not like 'k%'"), "0");

    // The session starts afresh.
    c.ok("update pad set s = rpad('w', 2000, 'w') where n = 3");
    ASSERT_EQ(c.commit(), OCI_SUCCESS) << c.errorText();
    EXPECT_EQ(c.value("select n || substr(s, 1, 1) from pad where s not like 'k%'"), "3w");
}

TEST_F(OciDiskFull, ACommitThatCannotWriteFailsWithOra1653InsteadOfReportingSuccess) {
    c.ok("update pad set s = rpad('u', 2000, 'u') where n = 1");
    diskFull = true;
    sword rc = c.commit();
    diskFull = false;
    EXPECT_EQ(rc, OCI_ERROR);
    EXPECT_EQ(c.errorCode(), 1653) << c.errorText();
    // The file still holds what was committed before, and the session goes on.
    Connection other;
    ASSERT_EQ(other.logon("SCOTT", "TIGER"), OCI_SUCCESS) << other.errorText();
    EXPECT_EQ(other.value("select count(*) || substr(max(s), 1, 1) from pad"), "14k");
    // SQLite gave the transaction up with the failed commit; committing again
    // says so rather than pretending the update is in.
    EXPECT_EQ(c.commit(), OCI_ERROR);
    EXPECT_EQ(c.errorCode(), 2091) << c.errorText();
    EXPECT_EQ(other.value("select substr(s, 1, 1) from pad where n = 1"), "k");
    c.ok("delete from pad where n > 10");
    ASSERT_EQ(c.commit(), OCI_SUCCESS) << c.errorText();
    EXPECT_EQ(other.value("select count(*) from pad"), "10");
}

// Finding the Oracle home and the client library, the load log, and the
// entry-point groups of a loaded library.
#include "orvix/access/ociclient.h"
#include "orvix/access/oracleerror.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvix;

namespace {

// Parent directories are created first, so any relative path works. The ASSERT_TRUE only leaves
// this helper, not the calling test, when the file cannot be opened. The default content "x" keeps
// every touched file non-empty.
void touch(const QString &path, const QByteArray &content = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A fake machine: inventory, oratab, environment and command line.
struct Machine {
    // Each Machine owns its own temporary tree, which is removed with it, so every table case
    // below starts from empty disk state.
    QTemporaryDir root;
    QMap<QString, QString> env;
    // The first argument is the program name; tests append "scott", ORACLEHOME= or OCIDLL=
    // parameters after it.
    QStringList arguments{QStringLiteral("orvix")};

    QString path(const QString &relative) const { return root.filePath(relative); }

    // oraInst.loc points the inventory at path("inv"). Every generated inventory also holds a
    // "Gone" home with REMOVED="T", which the home list is expected to skip.
    void inventory(const QList<OracleHome> &homes)
    {
        touch(path("etc/oraInst.loc"), ("inventory_loc=" + path("inv") + "\ninst_group=oinstall\n").toUtf8());
        QByteArray xml = "<?xml version=\"1.0\"?>\n<INVENTORY>\n<HOME_LIST>\n";
        for (const OracleHome &h : homes)
            xml += "<HOME NAME=\"" + h.name.toUtf8() + "\" LOC=\"" + h.directory.toUtf8() + "\" TYPE=\"O\" IDX=\""
                   + QByteArray::number(h.number) + "\"/>\n";
        xml += "<HOME NAME=\"Gone\" LOC=\"/nowhere\" IDX=\"9\" REMOVED=\"T\"/>\n</HOME_LIST>\n</INVENTORY>\n";
        touch(path("inv/ContentsXML/inventory.xml"), xml);
    }

    // The env map is copied into the lambda by value, so later edits to Machine::env or arguments
    // reach the client only through a fresh environment() and setEnvironment call. A missing
    // variable reads as an empty QString via QMap::value.
    ClientEnvironment environment() const
    {
        ClientEnvironment e;
        e.oraInstLoc = path("etc/oraInst.loc");
        e.oratab = path("etc/oratab");
        e.executableDir = path("bin");
        const auto vars = env;
        e.env = [vars](const QString &name) { return vars.value(name); };
        e.arguments = arguments;
        return e;
    }
};

class ClientSearch : public ::testing::Test {
protected:
    // OciClient is a process-wide singleton, so each test resets its environment here to keep one
    // test's machine from leaking into the next.
    void TearDown() override { OciClient::instance().setEnvironment(ClientEnvironment{}); }
    // The codes these tests expect from chooseLibrary are 0 when a library was chosen, 1 when a
    // home was found but holds no client library, and 3 when there is neither a home nor the
    // embedded library.
    int choose(const Machine &m)
    {
        OciClient &client = OciClient::instance();
        client.setEnvironment(m.environment());
        return client.chooseLibrary();
    }
    // The load log joins its lines with CRLF, so splitting gives one entry per "OracleHomeKey",
    // "OracleHomeDir", "Found" or "Using" line.
    QStringList log() const { return OciClient::instance().loadLog().split(QStringLiteral("\r\n")); }
};

} // namespace

TEST(ClientGroups, NamesAreTheDocumentedGroups)
{
    // The group sizes are fixed counts, and the OCI8 group is expected to start at OCIInitialize
    // and end at OCICacheFlush.
    EXPECT_EQ(OciClient::v7Names().size(), 20u);
    EXPECT_EQ(OciClient::oci8Names().size(), 114u);
    EXPECT_STREQ(OciClient::oci8Names().front(), "OCIInitialize");
    EXPECT_STREQ(OciClient::oci8Names().back(), "OCICacheFlush");
}

// With no ORACLE_HOME, inventory or oratab, the log shows an empty home directory and falls back
// to liborvixdb.so in the executable's directory.
TEST_F(ClientSearch, NoHomeUsesTheEmbeddedLibraryBesideTheExecutable)
{
    Machine m;
    touch(m.path("bin/liborvixdb.so"));
    ASSERT_EQ(choose(m), 0);
    EXPECT_EQ(log(), (QStringList{"OracleHomeKey: ORACLE_HOME", "OracleHomeDir: ",
                                  "Using: " + m.path("bin/liborvixdb.so")}));
    EXPECT_TRUE(OciClient::instance().pathWasComputed());
}

TEST_F(ClientSearch, NoHomeAndNoEmbeddedLibraryIsNotInstalled)
{
    // Without even the embedded library, load() is expected to throw, and its message is the fixed
    // header followed by the load log.
    Machine m;
    EXPECT_EQ(choose(m), 3);
    try {
        OciClient::instance().load();
        FAIL() << "load succeeded";
    } catch (const EAccessError &error) {
        EXPECT_TRUE(error.Message().startsWith("Initialization error\r\nSQL*Net not properly installed\r\n\r\n"
                                               "OracleHomeKey: ORACLE_HOME\r\nOracleHomeDir: "))
            << error.Message().toStdString();
    }
}

TEST_F(ClientSearch, LibraryChoiceInAHome)
{
    struct Case {
        const char *what;
        QStringList files; // relative to the home
        QString expectedUsing;
        QStringList expectedFound;
    };
    // The plain libclntsh.so wins over versioned files and logs no Found lines. In the version
    // case the Found lines are in string order (12.1, 19.1, 9.2), yet 19.1 is chosen because 19 >
    // 12 > 9 numerically; "notaversion" is not even listed.
    const QList<Case> cases = {
        {"plain library in lib/", {"lib/libclntsh.so", "lib/libclntsh.so.19.1"}, "lib/libclntsh.so", {}},
        {"instant client directory", {"libclntsh.so"}, "libclntsh.so", {}},
        {"highest version wins, numerically",
         {"lib/libclntsh.so.9.2", "lib/libclntsh.so.19.1", "lib/libclntsh.so.12.1", "lib/libclntsh.so.notaversion"},
         "lib/libclntsh.so.19.1",
         {"libclntsh.so.12.1", "libclntsh.so.19.1", "libclntsh.so.9.2"}},
        {"nothing there", {"lib/libocci.so"}, QString(), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Machine m;
        const QString home = m.path("oracle/product");
        for (const QString &f : c.files)
            touch(home + "/" + f);
        m.env["ORACLE_HOME"] = home;
        const int result = choose(m);
        QStringList expected{"OracleHomeKey: ORACLE_HOME", "OracleHomeDir: " + home};
        for (const QString &found : c.expectedFound)
            expected << "Found: " + found;
        // A home without any client library gives code 1 and no Using line.
        if (c.expectedUsing.isEmpty()) {
            EXPECT_EQ(result, 1);
        } else {
            EXPECT_EQ(result, 0);
            expected << "Using: " + home + "/" + c.expectedUsing;
        }
        EXPECT_EQ(log(), expected);
    }
}

TEST_F(ClientSearch, HomeChoiceOverInventoryAndOratab)
{
    struct Case {
        const char *what;
        QString path;
        QString oracleHomeParameter;
        QString expectedHome;
    };
    // Each @A, @B and @T is replaced by its home's real path before PATH is set. In the third case
    // no home is on PATH and the oratab home T is expected.
    const QList<Case> cases = {
        {"second home first on PATH wins", "/usr/bin:@B/bin:@A/bin", QString(), "B"},
        {"the command line names the first home", "/usr/bin:@B/bin:@A/bin", "ORACLEHOME=home_a", "A"},
        {"no home on PATH: the last one examined", "/usr/bin", QString(), "T"},
        {"a home from oratab on PATH", "@T/bin", QString(), "T"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Machine m;
        const QString a = m.path("homes/a"), b = m.path("homes/b"), t = m.path("homes/t");
        m.inventory({{"Home_A", a, 0}, {"Home_B", b, 1}});
        // The oratab has a comment line, an entry for home t and a DUP entry repeating home a's
        // directory.
        touch(m.path("etc/oratab"), ("# comment\nORCL:" + t + ":N\nDUP:" + a + ":Y\n").toUtf8());
        for (const QString &h : {a, b, t})
            touch(h + "/lib/libclntsh.so");
        QString path = c.path;
        path.replace("@A", a).replace("@B", b).replace("@T", t);
        m.env["PATH"] = path;
        if (!c.oracleHomeParameter.isEmpty())
            m.arguments << "scott" << c.oracleHomeParameter;
        ASSERT_EQ(choose(m), 0);
        const QString expectedDir = c.expectedHome == "A" ? a : c.expectedHome == "B" ? b : t;
        EXPECT_EQ(OciClient::instance().homeDirectory(), expectedDir);
        EXPECT_EQ(log().last(), "Using: " + expectedDir + "/lib/libclntsh.so");
    }
}

TEST_F(ClientSearch, HomeListIsSortedAndSkipsRemovedHomes)
{
    Machine m;
    // The inventory is given out of order so that the sort is what puts Alpha first.
    m.inventory({{"zeta", "/z", 3}, {"Alpha", "/a", 1}});
    touch(m.path("etc/oratab"), "XE:/x:N\n*:/opt/client:N\n");
    const QList<OracleHome> homes = readHomeList(m.environment());
    QStringList names;
    for (const OracleHome &h : homes)
        names << h.name + "=" + h.directory + "#" + QString::number(h.number);
    // The order Alpha, client, XE, zeta ignores case. The oratab entries are numbered after the
    // highest inventory number 3, in file order: XE gets 4 and the "*" entry gets 5. The "*" entry
    // takes its name "client" from the last part of its directory.
    EXPECT_EQ(names, (QStringList{"Alpha=/a#1", "client=/opt/client#5", "XE=/x#4", "zeta=/z#3"}));
}

// Home a is both in the inventory and on PATH, yet ORACLE_HOME's own directory is expected to win.
TEST_F(ClientSearch, OracleHomeEnvironmentOutranksThePathRule)
{
    Machine m;
    const QString a = m.path("homes/a"), own = m.path("own");
    m.inventory({{"Home_A", a, 0}});
    touch(a + "/lib/libclntsh.so");
    touch(own + "/lib/libclntsh.so");
    m.env["PATH"] = a + "/bin";
    m.env["ORACLE_HOME"] = own;
    ASSERT_EQ(choose(m), 0);
    EXPECT_EQ(OciClient::instance().homeDirectory(), own);
}

// An ORACLEHOME= parameter naming Home_A beats an ORACLE_HOME that points elsewhere.
TEST_F(ClientSearch, AHomeNamedOnTheCommandLineOutranksOracleHome)
{
    Machine m;
    const QString a = m.path("homes/a"), own = m.path("own");
    m.inventory({{"Home_A", a, 0}});
    touch(a + "/lib/libclntsh.so");
    touch(own + "/lib/libclntsh.so");
    m.env["ORACLE_HOME"] = own;
    m.arguments << "scott"
                << "ORACLEHOME=home_a";
    ASSERT_EQ(choose(m), 0);
    EXPECT_EQ(OciClient::instance().homeDirectory(), a);
}

TEST_F(ClientSearch, OcidllParameterForcesTheLibrary)
{
    Machine m;
    m.env["ORACLE_HOME"] = m.path("home");
    touch(m.path("home/lib/libclntsh.so"));
    // The lowercase "ocidll" still matches. The forced path is never created by the test, yet code
    // 0 is expected and the log holds only the OCIDLL line.
    m.arguments << "scott/tiger" << "ocidll=/opt/my/libclntsh.so.21.1";
    ASSERT_EQ(choose(m), 0);
    EXPECT_EQ(log(), QStringList{"OCIDLL forced to /opt/my/libclntsh.so.21.1"});
    EXPECT_EQ(OciClient::instance().libraryPath(), "/opt/my/libclntsh.so.21.1");
    EXPECT_FALSE(OciClient::instance().pathWasComputed());
}

TEST_F(ClientSearch, CommandLineParameterRule)
{
    // The first matching argument wins, a leading "--" and any letter case are accepted, and a
    // missing name gives an empty string.
    const QStringList args{"orvix", "x", "--OracleHome=Ora_1", "ORACLEHOME=second"};
    EXPECT_EQ(commandLineParameter(args, "ORACLEHOME"), "Ora_1");
    EXPECT_EQ(commandLineParameter(args, "OCIDLL"), "");
    // A 300-character value is expected to come back cut to 255 characters.
    EXPECT_EQ(commandLineParameter({"OCIDLL=" + QString(300, 'a')}, "OCIDLL").size(), 255);
}

TEST_F(ClientSearch, AFileThatIsNoLibraryFailsToLoadWithTheLog)
{
    Machine m;
    touch(m.path("bin/liborvixdb.so"), "not an ELF file");
    // No choose() call is made here; load() itself is expected to pick the library from the
    // environment.
    OciClient::instance().setEnvironment(m.environment());
    try {
        OciClient::instance().load();
        FAIL() << "load succeeded";
    } catch (const EAccessError &error) {
        const QString quoted = "\"" + m.path("bin/liborvixdb.so") + "\"";
        EXPECT_TRUE(error.Message().startsWith("Initialization error\r\nCould not load " + quoted + "\r\n\r\n"))
            << error.Message().toStdString();
        EXPECT_TRUE(error.Message().contains("dlopen(" + m.path("bin/liborvixdb.so") + ") returned "));
    }
    EXPECT_FALSE(OciClient::instance().isLoaded());
    // After a failed load the client is unloaded and the path it computed is cleared.
    EXPECT_TRUE(OciClient::instance().libraryPath().isEmpty()) << "a computed path is forgotten on unload";
}

// Fake client libraries built beside this test, exporting chosen groups.
TEST_F(ClientSearch, GroupFlagsOfLoadedLibraries)
{
    struct Case {
        const char *library;
        bool forceV7;
        bool loads;
        bool v7, olog, opinit, oci8, oci8i, useOci8;
    };
    // The last case forces v7 mode on a library that has only OCI8 entry points, so initialization
    // is expected to fail.
    const QList<Case> cases = {
        {"fake_oci8i", false, true, false, false, false, true, true, true},
        {"fake_oci8_v7", false, true, true, true, true, true, false, true},
        // OCIDirPathPrepare present but OCICacheFlush missing: OCI8 is not used.
        {"fake_v7_partial_oci8", false, true, true, true, false, false, false, false},
        {"fake_oci8i", true, false, false, false, false, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.library) + (c.forceV7 ? " forced to v7" : ""));
        Machine m;
        const QString path = QStringLiteral(ORVIX_FAKE_OCI_DIR) + "/lib" + c.library + ".so";
        m.arguments << "OCIDLL=" + path;
        OciClient &client = OciClient::instance();
        client.setEnvironment(m.environment());
        // forceV7 is static, so it is reset on both the catch path and the success path; left set,
        // it would change later cases and tests.
        OciClient::forceV7 = c.forceV7;
        try {
            client.load();
            EXPECT_TRUE(c.loads);
        } catch (const EAccessError &error) {
            EXPECT_FALSE(c.loads) << error.Message().toStdString();
            EXPECT_TRUE(error.Message().startsWith("Initialization error\r\nCould not initialize \"" + path + "\""));
            OciClient::forceV7 = false;
            continue;
        }
        OciClient::forceV7 = false;
        EXPECT_EQ(client.v7Complete(), c.v7);
        EXPECT_EQ(client.oloPresent(), c.olog);
        EXPECT_EQ(client.opinitPresent(), c.opinit);
        EXPECT_EQ(client.oci8Complete(), c.oci8);
        EXPECT_EQ(client.oci8iPresent(), c.oci8i);
        EXPECT_EQ(client.useOci8(), c.useOci8);
        // Within a group the lookup stops at the first missing name.
        if (!c.oci8) {
            EXPECT_EQ(client.entry("OCIDirPathPrepare"), nullptr);
        }
        // OCIInitialize is the first OCI8 name, so it resolves in the partial library before the
        // lookup reaches the missing OCICacheFlush.
        EXPECT_EQ(client.entry("OCIInitialize") != nullptr, c.oci8 || QString(c.library).contains("partial"));
    }
}

TEST_F(ClientSearch, FeatureCheckMessages)
{
    Machine m;
    m.arguments << "OCIDLL=" + QStringLiteral(ORVIX_FAKE_OCI_DIR) + "/libfake_oci8i.so";
    OciClient &client = OciClient::instance();
    client.setEnvironment(m.environment());
    client.load();
    // With true no error is raised. With false the message depends on the library: one that uses
    // OCI8 reports OCI7 mode, while one with incomplete OCI8 reports Net8 as not detected.
    EXPECT_NO_THROW(client.featureCheck("A query with LOB's", true));
    try {
        client.featureCheck("A query with LOB's", false);
        FAIL();
    } catch (const EAccessError &error) {
        EXPECT_EQ(error.Message(), "A query with LOB's requires OCI8 mode, but OCI7 mode is used.");
    }
    // Because environment() copies the arguments, the new OCIDLL value takes effect only after
    // setEnvironment is called again before the second load.
    m.arguments.last() = "OCIDLL=" + QStringLiteral(ORVIX_FAKE_OCI_DIR) + "/libfake_v7_partial_oci8.so";
    client.setEnvironment(m.environment());
    client.load();
    try {
        client.featureCheck("A query with objects", false);
        FAIL();
    } catch (const EAccessError &error) {
        EXPECT_EQ(error.Message(), "A query with objects requires Net8, which is not detected on this PC");
    }
}

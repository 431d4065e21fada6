// orvixdb: the embedded instances' admin command.
//   orvixdb create ALIAS|PATH   new instance with SYS, SYSTEM and SCOTT
//   orvixdb list                instances of the instance directory
//   orvixdb drop ALIAS|PATH     remove an instance and its WAL files
//   orvixdb sql USER/PASSWORD[@DATABASE] [@FILE | FILE]
//                               run a SQL*Plus style script (or typed
//                               commands) through OCI
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "instance_directory.h"
#include "sql_runner.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: orvixdb create ALIAS|PATH\n"
                 "       orvixdb list\n"
                 "       orvixdb drop ALIAS|PATH\n"
                 "       orvixdb sql USER/PASSWORD[@DATABASE] [@FILE | FILE] [ARGUMENTS...]\n"
                 "Instances live in $ORVIX_DB_DIR (default ~/.local/share/Orvix/instances).\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace orvixdb::server;
    if (argc < 2) return usage();
    const std::string command = argv[1];
    if (command == "sql") {
        if (argc < 3) return usage();
        return orvixdb::sqlrunner::runSqlCommand(argc - 2, argv + 2);
    }
    try {
        if (command == "create" && argc == 3) {
            std::string path = createInstance(argv[2]);
            std::printf("Created %s\n  users SYS/CHANGE_ON_INSTALL, SYSTEM/MANAGER, SCOTT/TIGER\n", path.c_str());
            return 0;
        }
        if (command == "drop" && argc == 3) {
            std::string path = dropInstance(argv[2]);
            std::printf("Dropped %s\n", path.c_str());
            return 0;
        }
        if (command == "list" && argc == 2) {
            const std::string dir = instanceDirectory();
            auto instances = listInstances(dir);
            writeTnsnames(dir);  // keep the alias list in step with the files
            std::printf("Instances in %s:\n", dir.c_str());
            if (instances.empty()) std::printf("  (none)\n");
            for (const auto& e : instances) std::printf("  %-20s %s\n", e.alias.c_str(), e.path.c_str());
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvixdb: %s\n", e.what());
        return 1;
    }
    return usage();
}

// The shared library offers exactly the twenty functions callers look up by
// name, and nothing else.
#include "vaultix.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <set>
#include <string>

TEST(ExportTableTest, SharedLibraryExportsExactlyTheTwentyFunctions) {
    const std::set<std::string> expected = {
        VAULTIX_NAME_INIT,           VAULTIX_NAME_CLEANUP,
        VAULTIX_NAME_CONNECT,        VAULTIX_NAME_CONNECT_EXT,
        VAULTIX_NAME_DISCONNECT,     VAULTIX_NAME_GET_VERSION,
        VAULTIX_NAME_READ,           VAULTIX_NAME_READ_EXT,
        VAULTIX_NAME_READ_BY_GROUP,  VAULTIX_NAME_READ_BY_GROUP_EXT,
        VAULTIX_NAME_READ_GROUP,     VAULTIX_NAME_FLUSH,
        VAULTIX_NAME_FLUSH_BY_GROUP, VAULTIX_NAME_DELETE_GROUP,
        VAULTIX_NAME_WRITE_ONE_LOCK, VAULTIX_NAME_WRITE,
        VAULTIX_NAME_SYNC_TIME,      VAULTIX_NAME_READ_CONFIG,
        VAULTIX_NAME_SAVE_CONFIG,    VAULTIX_NAME_UPDATE,
    };
    ASSERT_EQ(expected.size(), 20u);

    void* library = dlopen(VAULTIX_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const auto& name : expected)
        EXPECT_NE(dlsym(library, name.c_str()), nullptr) << name;
    dlclose(library);

    // No other function is visible: list the dynamic symbol table.
    const std::string command = "nm -D --defined-only '" VAULTIX_LIBRARY_PATH "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> exported;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        char address[64], type[8], name[400];
        if (std::sscanf(line, "%63s %7s %399s", address, type, name) == 3 &&
            (type[0] == 'T' || type[0] == 't'))
            exported.insert(name);
    }
    pclose(pipe);
    EXPECT_EQ(exported, expected);
}

// The shared library offers exactly the twenty functions of the export table,
// and the .def file that links vaultix.dll gives each its Windows name.
#include "linklib/export_table.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

TEST(ExportTableTest, SharedLibraryExportsExactlyTheTwentyFunctions) {
    std::set<std::string> expected;
    for (const auto& entry : vaultix::kExports)
        expected.insert(std::string(vaultix::PlatformName(entry)));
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

// Each EXPORTS line of vaultix.def, "NAME = function@BYTES", matches the
// table: the Windows name bound to the __stdcall symbol of the function.
TEST(ExportTableTest, DefFileBindsEveryWindowsNameToItsStdcallSymbol) {
    std::ifstream def(VAULTIX_DEF_PATH);
    ASSERT_TRUE(def) << VAULTIX_DEF_PATH;
    std::map<std::string, std::string> bindings;
    bool inExports = false;
    std::string line;
    while (std::getline(def, line)) {
        std::istringstream words(line);
        std::string name, equals, symbol, rest;
        if (!(words >> name) || name[0] == ';')
            continue;
        if (name == "EXPORTS") {
            inExports = true;
            continue;
        }
        if (!inExports)
            continue;
        ASSERT_TRUE(words >> equals >> symbol && equals == "=" && !(words >> rest)) << line;
        EXPECT_TRUE(bindings.emplace(name, symbol).second) << "exported twice: " << name;
    }

    std::map<std::string, std::string> expected;
    for (const auto& entry : vaultix::kExports)
        expected[std::string(entry.windowsName)] =
            std::string(entry.function) + "@" + std::to_string(entry.argumentBytes);
    EXPECT_EQ(bindings, expected);
}

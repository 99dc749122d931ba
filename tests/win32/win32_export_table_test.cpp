// The export and import tables of the cross-built vaultix.dll, Quillon.exe
// and team-driver.exe, as the MinGW objdump reads them: exactly the twenty
// names callers look up, the machine type of the build (32-bit x86 for what
// operators install, x86-64 for the 64-bit twin), and nothing imported but
// the platform's own DLLs.
#include "linklib/export_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cctype>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ObjdumpOutput(const std::string& file = QUILLON_VAULTIX_DLL) {
    const std::string command =
        std::string("'") + QUILLON_MINGW_OBJDUMP + "' -p '" + file + "' 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    pclose(pipe);
    return output;
}

std::string Trim(const std::string& text) {
    const auto begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos)
        return {};
    const auto end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

struct PeTables {
    std::string format;
    std::string exportDllName;
    std::vector<std::string> exports;
    std::vector<std::string> imports;
};

PeTables Parse(const std::string& output) {
    PeTables tables;
    std::istringstream in(output);
    std::string line;
    bool inNames = false;
    while (std::getline(in, line)) {
        const std::string trimmed = Trim(line);
        if (const auto at = line.find("file format "); at != std::string::npos)
            tables.format = Trim(line.substr(at + 12));
        if (trimmed.rfind("Name ", 0) == 0 && tables.exportDllName.empty() &&
            trimmed.find(".dll") != std::string::npos)
            tables.exportDllName = trimmed.substr(trimmed.rfind(' ') + 1);
        if (trimmed.rfind("DLL Name:", 0) == 0)
            tables.imports.push_back(Trim(trimmed.substr(9)));
        if (trimmed == "[Ordinal/Name Pointer] Table") {
            inNames = true;
            continue;
        }
        if (inNames) {
            if (trimmed.empty()) {
                inNames = false;
                continue;
            }
            // "[   3] vaultix_connect"
            const auto close = trimmed.find(']');
            if (trimmed[0] == '[' && close != std::string::npos)
                tables.exports.push_back(Trim(trimmed.substr(close + 1)));
        }
    }
    return tables;
}

TEST(Win32Dll, ExportsExactlyTheTwentyNames) {
    const PeTables tables = Parse(ObjdumpOutput());
    std::set<std::string> expected;
    for (const auto& entry : vaultix::kExports)
        expected.insert(std::string(entry.windowsName));
    const std::set<std::string> actual(tables.exports.begin(), tables.exports.end());
    EXPECT_EQ(tables.exports.size(), actual.size()) << "a name is exported twice";
    for (const std::string& name : expected)
        EXPECT_TRUE(actual.count(name)) << "missing export " << name;
    for (const std::string& name : actual)
        EXPECT_TRUE(expected.count(name)) << "extra export " << name;
    EXPECT_EQ(tables.exportDllName, "vaultix.dll");
}

// What Windows brings: no MinGW runtime (libgcc_s, libstdc++, libwinpthread)
// and no zlib, libpq or OpenSSL DLL beside the program or the library.
// secur32 and crypt32 serve libpq's and OpenSSL's Windows parts.
bool IsSystemDll(const std::string& dll) {
    static const std::set<std::string> system = {
        "kernel32.dll", "msvcrt.dll",   "ntdll.dll",    "advapi32.dll", "user32.dll",
        "gdi32.dll",    "comdlg32.dll", "winspool.drv", "winmm.dll",    "shell32.dll",
        "comctl32.dll", "ole32.dll",    "oleaut32.dll", "uuid.dll",     "rpcrt4.dll",
        "uxtheme.dll",  "version.dll",  "wsock32.dll",  "shlwapi.dll",  "oleacc.dll",
        "ws2_32.dll",   "imm32.dll",    "setupapi.dll", "secur32.dll",  "crypt32.dll"};
    return system.count(Lower(dll)) != 0;
}

TEST(Win32Dll, IsADllOfTheBuildsMachineThatNeedsOnlyThePlatform) {
    const PeTables tables = Parse(ObjdumpOutput());
    EXPECT_EQ(tables.format, QUILLON_PE_FORMAT);
    const std::set<std::string> dllImports = {"kernel32.dll", "msvcrt.dll", "ntdll.dll",
                                              "advapi32.dll", "user32.dll"};
    EXPECT_FALSE(tables.imports.empty());
    for (const std::string& dll : tables.imports)
        EXPECT_TRUE(dllImports.count(Lower(dll))) << "imports " << dll;
}

TEST(Win32Program, IsAProgramOfTheBuildsMachineThatNeedsOnlyThePlatform) {
    const std::string program =
        std::filesystem::path(QUILLON_VAULTIX_DLL).parent_path() / "Quillon.exe";
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "no Quillon.exe in this build (wx for Windows not cached)";
    const PeTables tables = Parse(ObjdumpOutput(program));
    EXPECT_EQ(tables.format, QUILLON_PE_FORMAT);
    EXPECT_TRUE(tables.exports.empty());
    EXPECT_FALSE(tables.imports.empty());
    for (const std::string& dll : tables.imports)
        EXPECT_TRUE(IsSystemDll(dll)) << "imports " << dll;
}

// The team archive with libpq and OpenSSL linked in, as in the program:
// nothing but the platform's DLLs, and nothing of libpq exported.
TEST(Win32Team, IsAProgramOfTheBuildsMachineThatNeedsOnlyThePlatform) {
    const std::string program =
        std::filesystem::path(QUILLON_VAULTIX_DLL).parent_path() / "team-driver.exe";
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "no team-driver.exe in this build (libpq for Windows not cached)";
    const PeTables tables = Parse(ObjdumpOutput(program));
    EXPECT_EQ(tables.format, QUILLON_PE_FORMAT);
    EXPECT_TRUE(tables.exports.empty());
    std::set<std::string> imports;
    for (const std::string& dll : tables.imports) {
        EXPECT_TRUE(IsSystemDll(dll)) << "imports " << dll;
        imports.insert(Lower(dll));
    }
    // Sockets and the Windows security packages reach libpq through these.
    EXPECT_TRUE(imports.count("ws2_32.dll"));
    EXPECT_TRUE(imports.count("secur32.dll"));
}

} // namespace

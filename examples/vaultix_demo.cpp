// vaultix-demo: a small client of the vaultix link library.
//
// Connects to the first unlocker found on COM0..COM63, prints its port,
// battery and version, lists its groups and the records of the first group,
// writes two records into that group and reads them back.
//
//   vaultix-demo [--read-only]
//
// On Linux, VAULTIX_PORT_DIR=DIR makes port n mean DIR/COMn (that is how
// scripts/run.sh reaches unlocker-sim). The unlocker's texts are code page
// 936; they are converted to UTF-8 for the terminal. The write lines are
// built with the simulated unlocker's record-line formatters.
#include "linklib/vaultix.h"
#include "text/cp936.h"
#include "tools/unlocker-sim/record_lines.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

const int kGroupBufferSize = 131072;  // as the program sizes it
const int kRecordBufferSize = 262144; // one group's records

// Code page 936 to UTF-8 for the terminal; a byte that does not convert
// shows as a visible escape character instead of being dropped.
std::string ToTerminal(const std::string& cp936) {
    return text::Cp936ToUtf8Lossless(cp936);
}

// Splits a reply into lines at every CR and LF; empty lines vanish.
std::vector<std::string> Lines(const char* text) {
    std::vector<std::string> lines;
    std::string line;
    for (const char* p = text; *p; ++p) {
        if (*p == '\r' || *p == '\n') {
            if (!line.empty()) {
                lines.push_back(line);
            }
            line.clear();
        } else {
            line += *p;
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

// Splits at the first `count - 1` commas; the last field runs to the end.
// False when the line has fewer commas.
bool Fields(const std::string& line, size_t count, std::vector<std::string>* f) {
    f->clear();
    size_t start = 0;
    while (f->size() + 1 < count) {
        size_t comma = line.find(',', start);
        if (comma == std::string::npos) {
            return false;
        }
        f->push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
    f->push_back(line.substr(start));
    return true;
}

const char* StateText(const std::string& state) {
    return (state.empty() || state[0] == '1') ? "not unlocked" : "unlocked";
}

const char* MethodText(const std::string& method) {
    switch (method.empty() ? '\0' : method[0]) {
    case '1':
        return "scan";
    case '2':
        return "wireless";
    case '3':
        return "manual";
    default:
        return "-";
    }
}

int PrintRecords(const char* reply) {
    int shown = 0;
    std::vector<std::string> f;
    for (const std::string& line : Lines(reply)) {
        if (!Fields(line, 7, &f)) {
            continue; // fewer than six commas: not a lock line
        }
        std::printf("  %-16s  %-12s  %-32s  %-19s  %s\n", ToTerminal(f[1]).c_str(), StateText(f[3]),
                    f[4].empty() ? "-" : ToTerminal(f[4]).c_str(), ToTerminal(f[5]).c_str(),
                    MethodText(f[6]));
        ++shown;
    }
    if (shown == 0) {
        std::printf("  (no records)\n");
    }
    return shown;
}

int Fail(const char* what, int result) {
    std::fprintf(stderr, "vaultix-demo: %s (result %d)\n", what, result);
    vaultix_cleanup();
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    bool readOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--read-only") == 0) {
            readOnly = true;
        } else if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("Usage: vaultix-demo [--read-only]\n"
                        "Connects to the unlocker, shows its groups and the first group's\n"
                        "records, and (unless --read-only) writes two demo records into that\n"
                        "group and reads them back. VAULTIX_PORT_DIR=DIR makes port n DIR/COMn.\n");
            return 0;
        } else {
            std::fprintf(stderr, "vaultix-demo: unknown argument %s (try --help)\n", argv[i]);
            return 2;
        }
    }

    vaultix_init();

    char port[16] = "";
    char battery[8] = "";
    std::printf("Searching COM0..COM63 for the unlocker...\n");
    int rc = vaultix_connect(port, battery);
    if (rc != 0) {
        const char* dir = std::getenv("VAULTIX_PORT_DIR");
        std::fprintf(stderr, "vaultix-demo: no unlocker found on COM0..COM63%s%s%s (result %d)\n",
                     dir ? " (VAULTIX_PORT_DIR=" : "", dir ? dir : "", dir ? ")" : "", rc);
        vaultix_cleanup();
        return 1;
    }
    std::printf("Connected on %s, battery %s%%\n", port, battery);

    char version[16] = "";
    rc = vaultix_get_version(version);
    if (rc != 0) {
        return Fail("the unlocker did not tell its version", rc);
    }
    std::printf("Version %s\n", ToTerminal(version).c_str());

    std::vector<char> groups(kGroupBufferSize);
    rc = vaultix_read_group(groups.data(), kGroupBufferSize);
    if (rc < 0) {
        return Fail("reading the group list failed: no complete reply within 15 s, or it did not "
                    "fit into 131072 bytes",
                    rc);
    }
    int firstGroup = -1;
    int groupCount = 0;
    std::vector<std::string> f;
    std::printf("Groups:\n");
    for (const std::string& line : Lines(groups.data())) {
        if (!Fields(line, 3, &f)) {
            continue; // fewer than two commas: not a group line
        }
        char* end = nullptr;
        long number = std::strtol(f[0].c_str(), &end, 10);
        if (end == f[0].c_str() || *end != '\0') {
            continue;
        }
        std::printf("  %3ld  %-20s  created %s\n", number, ToTerminal(f[1]).c_str(),
                    ToTerminal(f[2]).c_str());
        if (groupCount++ == 0) {
            firstGroup = static_cast<int>(number);
        }
    }
    if (groupCount == 0) {
        std::printf("  (no groups)\n");
        firstGroup = 1;
        if (readOnly) {
            vaultix_cleanup();
            return 0;
        }
        std::printf("Writing into group 1, which the unlocker creates.\n");
    }

    std::vector<char> records(kRecordBufferSize);
    if (groupCount > 0) {
        rc = vaultix_read_by_group_ext(firstGroup, records.data(), kRecordBufferSize);
        if (rc < 0) {
            return Fail("reading the records of the first group failed: no complete reply within "
                        "15 s, or it did not fit into 262144 bytes",
                        rc);
        }
        std::printf("Records of group %d:\n", firstGroup);
        PrintRecords(records.data());
    }
    if (readOnly) {
        vaultix_cleanup();
        return 0;
    }

    // Two write lines "group,barcode,0,state,authcode": one not unlocked
    // without an authorization code, one unlocked with a 32-character code.
    // Barcodes of 16 characters: DEMO, eleven digits of the time, 0 or 1.
    std::string digits = std::to_string(static_cast<long long>(std::time(nullptr)));
    digits = std::string(11 - std::min<size_t>(11, digits.size()), '0') +
             digits.substr(digits.size() - std::min<size_t>(11, digits.size()));
    const std::string code1 = "DEMO" + digits + "0";
    const std::string code2 = "DEMO" + digits + "1";
    const char* barcode1 = code1.c_str();
    const char* barcode2 = code2.c_str();
    const std::string text =
        unlocker_sim::WriteLine(firstGroup, code1, "1", "") + "\n" +
        unlocker_sim::WriteLine(firstGroup, code2, "0", "00112233445566778899AABBCCDDEEFF") + "\n";
    std::printf("Writing two records into group %d: %s, %s\n", firstGroup, barcode1, barcode2);
    rc = vaultix_write(text.c_str());
    if (rc < 0) {
        return Fail("writing the records failed: no acceptable reply within 3 s", rc);
    }
    if (rc != 2) {
        std::fprintf(stderr, "vaultix-demo: the unlocker accepted %d of the 2 records\n", rc);
        vaultix_cleanup();
        return 1;
    }
    std::printf("The unlocker accepted both.\n");

    rc = vaultix_read_by_group_ext(firstGroup, records.data(), kRecordBufferSize);
    if (rc < 0) {
        return Fail("reading the records back failed", rc);
    }
    std::printf("Records of group %d now:\n", firstGroup);
    PrintRecords(records.data());
    const std::string back(records.data());
    if (back.find(barcode1) == std::string::npos || back.find(barcode2) == std::string::npos) {
        std::fprintf(stderr, "vaultix-demo: the written records are not in the group\n");
        vaultix_cleanup();
        return 1;
    }
    std::printf("Both records read back.\n");
    vaultix_cleanup();
    return 0;
}

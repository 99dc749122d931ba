/*
 * Reads and writes the simulator's state file. LoadState reads the whole file into one string,
 * cuts it into lines at LF, and fills local copies of battery, version and groups. Those copies
 * replace the ones in `options` only when every line has parsed. SaveState checks every text
 * against the field rules and builds the file in memory. It then writes the file to a temporary
 * file beside the target and renames that over the target.
 */
#include "tools/unlocker-sim/state_file.h"

#include "tools/unlocker-sim/decimal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace unlocker_sim {
namespace {

// Splits `line` at commas into exactly `count` fields, the last one running
// to the end of the line (it may hold commas). False if there are fewer.
bool SplitFields(const std::string& line, size_t count, std::vector<std::string>* fields) {
    fields->clear();
    size_t start = 0;
    while (fields->size() + 1 < count) {
        size_t comma = line.find(',', start);
        if (comma == std::string::npos) {
            return false;
        }
        fields->push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
    fields->push_back(line.substr(start));
    return true;
}

bool HasLineBreak(const std::string& s) {
    return s.find_first_of("\r\n") != std::string::npos;
}

// A field that is not the last of its line: no comma and no line break.
bool IsInnerField(const std::string& s) {
    return s.find(',') == std::string::npos && !HasLineBreak(s);
}

} // namespace

// A missing or unreadable file fails with the system's error text. An empty file has no lines and
// leaves `options` with no groups, since the groups are replaced, not merged.
bool LoadState(const std::string& path, Options& options, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) {
            *error = path + ": " + std::strerror(errno);
        }
        return false;
    }
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string text = whole.str();

    auto fail = [&](int lineNo, const std::string& why) {
        if (error) {
            *error = path + ":" + std::to_string(lineNo) + ": " + why;
        }
        return false;
    };
    std::vector<Group> groups;
    std::string battery = options.battery;
    std::string version = options.version;
    std::vector<std::string> f;
    int lineNo = 0;
    // Lines are cut at LF by hand, noting whether an LF ended each one; a final LF starts no extra
    // empty line because start then equals the size.
    for (size_t start = 0; start < text.size();) {
        ++lineNo;
        size_t end = text.find('\n', start);
        const bool ended = end != std::string::npos;
        if (!ended) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Only an LF-ended line loses a trailing CR, so "battery=85\r" as the last bytes of the
        // file, with no LF, is refused by the next check.
        if (ended && !line.empty() && line.back() == '\r') {
            line.pop_back(); // CR LF
        }
        // Any other CR would be a line break on the wire and could not be
        // saved back; refuse it here rather than lose the run's changes.
        if (line.find('\r') != std::string::npos) {
            return fail(lineNo, "a CR that does not end a line (lines end in LF or CR LF)");
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        if (line.rfind("battery=", 0) == 0) {
            battery = line.substr(8);
        } else if (line.rfind("version=", 0) == 0) {
            version = line.substr(8);
        } else if (line.rfind("G,", 0) == 0) {
            if (!SplitFields(line.substr(2), 3, &f)) {
                return fail(lineNo, "a group line needs number,label,createdAt");
            }
            // An empty optional from ParseGroupNumber counts as not a number.
            const std::optional<int> number = ParseGroupNumber(f[0]);
            if (!number) {
                return fail(lineNo, "group number is not a number: " + f[0]);
            }
            for (const Group& other : groups) {
                if (other.number == *number) {
                    return fail(lineNo, "group " + f[0] + " appears twice");
                }
            }
            // Aggregate order: number, label, createdAt, then no records.
            groups.push_back(Group{*number, f[1], f[2], {}});
        } else if (line.rfind("L,", 0) == 0) {
            if (!SplitFields(line.substr(2), 7, &f)) {
                return fail(
                    lineNo,
                    "a record line needs group,barcode,model,state,auth,collectedAt,method");
            }
            const std::optional<int> number = ParseGroupNumber(f[0]);
            if (!number) {
                return fail(lineNo, "group number is not a number: " + f[0]);
            }
            // Duplicate numbers are refused above, so at most one group matches.
            Group* group = nullptr;
            for (Group& g : groups) {
                if (g.number == *number) {
                    group = &g;
                }
            }
            if (!group) {
                return fail(lineNo, "record of group " + f[0] + " before its G line");
            }
            group->records.push_back(LockRecord{f[1], f[2], f[3], f[4], f[5], f[6]});
        } else {
            return fail(lineNo, "unknown line (expected battery=, version=, G, or L,)");
        }
    }
    options.battery = battery;
    options.version = version;
    options.groups = std::move(groups);
    return true;
}

// Validates each text before any file is touched, so a refused save leaves the old file as it was.
bool SaveState(const std::string& path, const Options& options, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) {
            *error = path + ": " + why;
        }
        return false;
    };
    if (HasLineBreak(options.battery) || HasLineBreak(options.version)) {
        return fail("battery or version text holds a line break");
    }
    std::ostringstream out;
    out << "# unlocker-sim state, code page 936 (see tools/unlocker-sim/README.md)\n";
    out << "battery=" << options.battery << "\n";
    out << "version=" << options.version << "\n";
    for (const Group& g : options.groups) {
        // createdAt and method end their lines, so they may hold commas but no line breaks.
        if (!IsInnerField(g.label) || HasLineBreak(g.createdAt)) {
            return fail("group " + std::to_string(g.number) +
                        ": label with a comma or line break, or createdAt with a line break");
        }
        out << "G," << g.number << ',' << g.label << ',' << g.createdAt << "\n";
        for (const LockRecord& r : g.records) {
            for (const std::string* field :
                 {&r.barcode, &r.model, &r.lockState, &r.authCode, &r.collectedAt}) {
                if (!IsInnerField(*field)) {
                    return fail("group " + std::to_string(g.number) +
                                ": a record field holds a comma or line break");
                }
            }
            if (HasLineBreak(r.method)) {
                return fail("group " + std::to_string(g.number) + ": method holds a line break");
            }
            out << "L," << g.number << ',' << r.barcode << ',' << r.model << ',' << r.lockState
                << ',' << r.authCode << ',' << r.collectedAt << ',' << r.method << "\n";
        }
    }
    // The temporary file sits beside the target and is named with the pid, so two processes saving
    // one path use different files. The inner block closes it before the rename.
    const std::string temp = path + ".tmp" + std::to_string(getpid());
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        if (!file) {
            return fail(std::string("cannot write: ") + std::strerror(errno));
        }
        const std::string text = out.str();
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
        file.flush();
        if (!file) {
            std::remove(temp.c_str());
            return fail("write failed");
        }
    }
    // rename replaces the target in one step; if it fails, the temporary file is removed and the
    // old file stays.
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        std::remove(temp.c_str());
        return fail("cannot replace: " + why);
    }
    return true;
}

} // namespace unlocker_sim

// Sample data, the state file and the text conversions of the simulator.
#include "unlocker_sim.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iconv.h>
#include <set>
#include <sstream>
#include <unistd.h>

namespace unlocker_sim {
namespace {

// Converts `in` from encoding `from` to `to` with iconv; *out is assigned only on success, so a
// failed call leaves it as it was. Empty input skips the loop and gives an empty string and true.
bool Convert(const char* to, const char* from, const std::string& in, std::string* out) {
    iconv_t cd = iconv_open(to, from);
    // iconv_open reports an unsupported pair of encodings with (iconv_t)-1, not with a null
    // handle.
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    std::string result;
    // First guess at the output size is twice the input plus 16, for example 36 bytes for 10 input
    // bytes; the E2BIG branch grows it as needed.
    result.resize(in.size() * 2 + 16);
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    size_t done = 0;
    bool ok = true;
    while (inLeft > 0) {
        // Rebuilt from `done` on every pass because resize may move the buffer; the progress
        // through the input lives on in inPtr and inLeft.
        char* outPtr = result.data() + done;
        size_t outLeft = result.size() - done;
        size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        done = result.size() - outLeft;
        if (rc == static_cast<size_t>(-1)) {
            if (errno == E2BIG) {
                // Output ran out of room, so double the buffer and go on where iconv stopped.
                result.resize(result.size() * 2);
                continue;
            }
            ok = false; // EILSEQ or EINVAL: not representable or cut short
            break;
        }
        // iconv counts irreversible conversions in rc; refuse those too.
        if (rc != 0) {
            ok = false;
        }
    }
    iconv_close(cd);
    if (!ok) {
        return false;
    }
    result.resize(done);
    *out = std::move(result);
    return true;
}

// splitmix64: a small deterministic generator, so that sample data is the
// same on every run.
struct Random {
    std::uint64_t state;
    // Each call adds a fixed odd step to state and mixes the sum, so one starting state always
    // gives the same sequence.
    std::uint64_t Next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // A value in [0, n): Below(26) gives 0 to 25. n must be positive, since a modulo by zero is
    // undefined.
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
};

// Formats in UTC with gmtime_r, so the text does not depend on the machine's time zone; its 19
// characters fit the 32-byte buffer.
std::string TimeText(std::time_t t) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &tm);
    return buffer;
}

// Splits `line` at commas into exactly `count` fields, the last one running
// to the end of the line (it may hold commas). False if there are fewer.
bool SplitFields(const std::string& line, size_t count, std::vector<std::string>* fields) {
    // Example: "1,a,b,c" with count 3 gives "1", "a" and "b,c"; "1,a" with count 3 fails.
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

// Takes an optional leading minus and then digits only, so "+5", " 5" and "-" are refused and
// "007" reads as 7; *number is written only on success.
bool ParseGroupNumber(const std::string& text, int* number) {
    // Eleven characters fit "-2147483648" and keep the accumulated value far inside long long, so
    // the loop cannot overflow before the range check.
    if (text.empty() || text.size() > 11) {
        return false;
    }
    size_t i = (text[0] == '-') ? 1 : 0;
    if (i == text.size()) {
        return false;
    }
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        value = value * 10 + (text[i] - '0');
    }
    if (text[0] == '-') {
        value = -value;
    }
    // A value outside the 32-bit range, for example "99999999999", is refused.
    if (value < INT32_MIN || value > INT32_MAX) {
        return false;
    }
    *number = static_cast<int>(value);
    return true;
}

bool HasLineBreak(const std::string& s) {
    return s.find_first_of("\r\n") != std::string::npos;
}

} // namespace

bool Utf8ToCp936(const std::string& utf8, std::string* cp936) {
    return Convert("CP936", "UTF-8", utf8, cp936);
}

bool Cp936ToUtf8(const std::string& cp936, std::string* utf8) {
    return Convert("UTF-8", "CP936", cp936, utf8);
}

std::vector<Group> SampleGroups(int groups, int recordsPerGroup) {
    return SampleGroups(groups, recordsPerGroup, Options().labelSuffix);
}

// Groups are numbered 1 to `groups`; a zero or negative count gives an empty vector.
std::vector<Group> SampleGroups(int groups, int recordsPerGroup, const std::string& labelSuffix) {
    static const char* const kModels[] = {"KFR-26W/BP3", "KFR-35W/BP2N1", "KFR-50W/NhAa3",
                                          "KFR-72LW/NhZBP2", "RFC-450MXS"};
    // This alphabet has 34 characters; sizeof also counts the terminating NUL, hence the minus one
    // where it is indexed.
    static const char kBarcodeChars[] = "0123456789ABCDEFGHJKLMNPQRSTUVWXYZ";
    static const char kHex[] = "0123456789ABCDEF";
    // 2024-05-06 09:00:00 UTC; group n was created n-1 days later.
    const std::time_t base = 1714986000;

    std::vector<Group> result;
    for (int g = 1; g <= groups; ++g) {
        Group group;
        group.number = g;
        group.label = std::to_string(g) + labelSuffix;
        // Example: group 3 is created 2 * 86400 + 3 * 1337 = 176811 seconds after base; for group
        // 5 the g % 5 term is zero.
        const std::time_t created = base + static_cast<std::time_t>(g - 1) * 86400 + (g % 5) * 1337;
        group.createdAt = TimeText(created);
        for (int r = 0; r < recordsPerGroup; ++r) {
            // Seeded from g and r alone, so record r of group g never depends on the requested
            // counts.
            Random rnd{static_cast<std::uint64_t>(g) * 1000003ULL + static_cast<std::uint64_t>(r)};
            LockRecord rec;
            // Barcodes: a two-letter plant code, then fourteen digits and letters.
            rec.barcode += static_cast<char>('A' + rnd.Below(26));
            rec.barcode += static_cast<char>('A' + rnd.Below(26));
            for (int i = 0; i < 14; ++i) {
                rec.barcode += kBarcodeChars[rnd.Below(static_cast<int>(sizeof kBarcodeChars) - 1)];
            }
            rec.model = kModels[rnd.Below(5)];
            // Four in five records get a 32-digit hex authorization code; the rest keep authCode
            // empty.
            const bool hasAuth = rnd.Below(5) != 0;
            if (hasAuth) {
                for (int i = 0; i < 32; ++i) {
                    rec.authCode += kHex[rnd.Below(16)];
                }
            }
            // Only a record with an auth code can be "0". The && skips the Below(3) draw when
            // there is no code, so reordering these draws would change every later value of the
            // record.
            rec.lockState = (hasAuth && rnd.Below(3) == 0) ? "0" : "1";
            // Collected 60 s, plus 97 s per record, plus 0 to 59 s after creation: record 2 lands
            // 254 to 313 seconds after it.
            rec.collectedAt =
                TimeText(created + 60 + static_cast<std::time_t>(r) * 97 + rnd.Below(60));
            rec.method = std::string(1, static_cast<char>('1' + rnd.Below(3)));
            group.records.push_back(std::move(rec));
        }
        result.push_back(std::move(group));
    }
    return result;
}

// The state file: code page 936 text, one item a line, LF or CR LF ended.
//   # comment                 (and empty lines) ignored
//   battery=85
//   version=V2.1
//   G,number,label,createdAt  a group; createdAt runs to the end of the line
//   L,group,barcode,model,state,auth,collectedAt,method
//                             a record of an earlier G line's group; method
//                             runs to the end of the line
// Fields are the wire texts, so the same rules hold as for group and lock
// lines: no comma inside a field except the last, no CR or LF anywhere.
bool LoadState(const std::string& path, Options& options, std::string* error) {
    // Parses into local copies of battery, version and groups and stores them in `options` only at
    // the end, so a failure leaves `options` untouched. Groups are replaced, not merged: a file
    // with no G line empties the store.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) {
            *error = path + ": " + std::strerror(errno);
        }
        return false;
    }
    // Reports the 1-based line number, counting comment and empty lines, and yields false for the
    // caller to return.
    auto fail = [&](int lineNo, const std::string& why) {
        if (error) {
            *error = path + ":" + std::to_string(lineNo) + ": " + why;
        }
        return false;
    };
    std::vector<Group> groups;
    std::string battery = options.battery;
    std::string version = options.version;
    std::string line;
    std::vector<std::string> f;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // rfind(prefix, 0) == 0 tests for a prefix. The value runs to the end of the line, so
        // "battery=" alone sets an empty text, and a later line wins over an earlier one.
        if (line.rfind("battery=", 0) == 0) {
            battery = line.substr(8);
        } else if (line.rfind("version=", 0) == 0) {
            version = line.substr(8);
        } else if (line.rfind("G,", 0) == 0) {
            if (!SplitFields(line.substr(2), 3, &f)) {
                return fail(lineNo, "a group line needs number,label,createdAt");
            }
            Group g;
            if (!ParseGroupNumber(f[0], &g.number)) {
                return fail(lineNo, "group number is not a number: " + f[0]);
            }
            // Numbers must be unique so each L line finds exactly one group.
            for (const Group& other : groups) {
                if (other.number == g.number) {
                    return fail(lineNo, "group " + f[0] + " appears twice");
                }
            }
            g.label = f[1];
            g.createdAt = f[2];
            groups.push_back(std::move(g));
        } else if (line.rfind("L,", 0) == 0) {
            if (!SplitFields(line.substr(2), 7, &f)) {
                return fail(
                    lineNo,
                    "a record line needs group,barcode,model,state,auth,collectedAt,method");
            }
            int number = 0;
            if (!ParseGroupNumber(f[0], &number)) {
                return fail(lineNo, "group number is not a number: " + f[0]);
            }
            Group* group = nullptr;
            for (Group& g : groups) {
                if (g.number == number) {
                    group = &g;
                }
            }
            // An L line must come after its group's G line.
            if (!group) {
                return fail(lineNo, "record of group " + f[0] + " before its G line");
            }
            // The file order barcode, model, state, auth, collectedAt, method matches the member
            // order of LockRecord.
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

// Checks every text before opening any file, so a refused save writes nothing. Battery and version
// end their lines, as do createdAt and method, so they may hold commas but no line breaks.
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
    out << "# unlocker-sim state, code page 936 (see unlocker-sim --help)\n";
    out << "battery=" << options.battery << "\n";
    out << "version=" << options.version << "\n";
    for (const Group& g : options.groups) {
        if (g.label.find(',') != std::string::npos || HasLineBreak(g.label) ||
            HasLineBreak(g.createdAt)) {
            return fail("group " + std::to_string(g.number) +
                        ": label with a comma or line break, or createdAt with a line break");
        }
        out << "G," << g.number << ',' << g.label << ',' << g.createdAt << "\n";
        for (const LockRecord& r : g.records) {
            for (const std::string* field :
                 {&r.barcode, &r.model, &r.lockState, &r.authCode, &r.collectedAt}) {
                if (field->find(',') != std::string::npos || HasLineBreak(*field)) {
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
    // Write beside the target and rename, so a failed save never leaves half a file.
    const std::string temp = path + ".tmp" + std::to_string(getpid());
    {
        // The pid in the temporary name keeps two processes saving one path apart; the end of the
        // block closes the file before the rename.
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        if (!file) {
            return fail(std::string("cannot write: ") + std::strerror(errno));
        }
        const std::string text = out.str();
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Flush so that a write error shows in the stream state checked next.
        file.flush();
        if (!file) {
            std::remove(temp.c_str());
            return fail("write failed");
        }
    }
    // A rename within the same directory replaces the target in one step; on failure the temporary
    // file is removed and the old state file stays.
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        std::remove(temp.c_str());
        return fail("cannot replace: " + why);
    }
    return true;
}

} // namespace unlocker_sim

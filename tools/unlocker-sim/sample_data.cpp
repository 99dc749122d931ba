/*
 * Builds deterministic sample groups. Each group gets a label from its number and a suffix, and a
 * creation time derived from its number. Each record's fields come from a splitmix64 generator
 * seeded from its group and record numbers alone, so the output depends only on the arguments.
 */
#include "tools/unlocker-sim/sample_data.h"

#include "tools/unlocker-sim/options.h"

#include <cstdint>
#include <ctime>

namespace unlocker_sim {
namespace {

// splitmix64: a small deterministic generator, so that sample data is the
// same on every run.
struct Random {
    std::uint64_t state;
    std::uint64_t Next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
};

std::string UtcText(std::time_t t) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    return TimeText(tm);
}

} // namespace

std::vector<Group> SampleGroups(int groups, int recordsPerGroup) {
    // Takes the suffix from a default-built Options, so both overloads share one default.
    return SampleGroups(groups, recordsPerGroup, Options().labelSuffix);
}

std::vector<Group> SampleGroups(int groups, int recordsPerGroup, const std::string& labelSuffix) {
    static const char* const kModels[] = {"KFR-26W/BP3", "KFR-35W/BP2N1", "KFR-50W/NhAa3",
                                          "KFR-72LW/NhZBP2", "RFC-450MXS"};
    static const char kBarcodeChars[] = "0123456789ABCDEFGHJKLMNPQRSTUVWXYZ";
    static const char kHex[] = "0123456789ABCDEF";
    // 2024-05-06 09:00:00 UTC; group n was created n-1 days later.
    const std::time_t base = 1714986000;

    std::vector<Group> result;
    for (int g = 1; g <= groups; ++g) {
        Group group;
        group.number = g;
        group.label = std::to_string(g) + labelSuffix;
        // The (g % 5) * 1337 seconds stagger the times of day: group 3 is created 2 days and 4011
        // seconds after base.
        const std::time_t created = base + static_cast<std::time_t>(g - 1) * 86400 + (g % 5) * 1337;
        group.createdAt = UtcText(created);
        for (int r = 0; r < recordsPerGroup; ++r) {
            // Because the seed depends only on g and r, record r of group g is the same whatever
            // recordsPerGroup is. The order of the rnd calls below fixes every field, so
            // reordering them changes all later values.
            Random rnd{static_cast<std::uint64_t>(g) * 1000003ULL + static_cast<std::uint64_t>(r)};
            LockRecord rec;
            // Barcodes: a two-letter plant code, then fourteen digits and letters.
            rec.barcode += static_cast<char>('A' + rnd.Below(26));
            rec.barcode += static_cast<char>('A' + rnd.Below(26));
            for (int i = 0; i < 14; ++i) {
                // The size minus one leaves out the string's terminating null, so it is never
                // picked.
                rec.barcode += kBarcodeChars[rnd.Below(static_cast<int>(sizeof kBarcodeChars) - 1)];
            }
            rec.model = kModels[rnd.Below(5)];
            // About four records in five get a 32-digit hex auth code. Only those can have lock
            // state "0", about one in three of them.
            const bool hasAuth = rnd.Below(5) != 0;
            if (hasAuth) {
                for (int i = 0; i < 32; ++i) {
                    rec.authCode += kHex[rnd.Below(16)];
                }
            }
            rec.lockState = (hasAuth && rnd.Below(3) == 0) ? "0" : "1";
            // Collection times follow creation: record 2 lands 254 to 313 seconds after its
            // group's creation time.
            rec.collectedAt =
                UtcText(created + 60 + static_cast<std::time_t>(r) * 97 + rnd.Below(60));
            rec.method = std::string(1, static_cast<char>('1' + rnd.Below(3)));
            group.records.push_back(std::move(rec));
        }
        result.push_back(std::move(group));
    }
    return result;
}

} // namespace unlocker_sim

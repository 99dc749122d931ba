// Invariants of the simulated unlocker's state file
// (tools/unlocker-sim/state_file.h), for any file bytes: no crash; a file that
// does not load leaves the options alone and says why; whatever loads saves,
// and the saved file loads back to the same battery, version, groups and
// records; saving that again gives the same bytes.
#include "fuzz/fuzz_check.h"
#include "tests/common/files.h"
#include "tools/unlocker-sim/options.h"
#include "tools/unlocker-sim/state_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// The files live in memory where the system offers it.
std::string ScratchPath(const char* name) {
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(dir) + "/quillon-fuzz-" + std::to_string(getpid()) + "-" + name;
}

using test_files::ReadFile;
using test_files::WriteFile;

bool SameRecords(const unlocker_sim::Group& a, const unlocker_sim::Group& b) {
    if (a.records.size() != b.records.size())
        return false;
    for (std::size_t i = 0; i < a.records.size(); ++i) {
        const auto& x = a.records[i];
        const auto& y = b.records[i];
        if (x.barcode != y.barcode || x.model != y.model || x.lockState != y.lockState ||
            x.authCode != y.authCode || x.collectedAt != y.collectedAt || x.method != y.method)
            return false;
    }
    return true;
}

bool SameState(const unlocker_sim::Options& a, const unlocker_sim::Options& b) {
    if (a.battery != b.battery || a.version != b.version || a.groups.size() != b.groups.size())
        return false;
    for (std::size_t i = 0; i < a.groups.size(); ++i) {
        const auto& x = a.groups[i];
        const auto& y = b.groups[i];
        if (x.number != y.number || x.label != y.label || x.createdAt != y.createdAt ||
            !SameRecords(x, y))
            return false;
    }
    return true;
}

const std::string kInput = ScratchPath("input");
const std::string kSaved = ScratchPath("saved");
const std::string kSavedAgain = ScratchPath("saved-again");

void RemoveScratchFiles() {
    for (const std::string* path : {&kInput, &kSaved, &kSavedAgain})
        std::remove(path->c_str());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::atexit(RemoveScratchFiles);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WriteFile(kInput, std::string(reinterpret_cast<const char*>(data), size));

    unlocker_sim::Options loaded;
    loaded.battery = "untouched";
    std::string error;
    if (!unlocker_sim::LoadState(kInput, loaded, &error)) {
        FUZZ_CHECK(loaded.battery == "untouched" && loaded.groups.empty());
        FUZZ_CHECK(!error.empty());
        return 0;
    }

    FUZZ_CHECK(unlocker_sim::SaveState(kSaved, loaded, &error));
    unlocker_sim::Options reloaded;
    FUZZ_CHECK(unlocker_sim::LoadState(kSaved, reloaded, &error));
    FUZZ_CHECK(SameState(loaded, reloaded));

    FUZZ_CHECK(unlocker_sim::SaveState(kSavedAgain, reloaded, &error));
    FUZZ_CHECK(ReadFile(kSaved) == ReadFile(kSavedAgain));
    return 0;
}

// The state file: the store, battery and version in code page 936 text, one
// item a line. Its format is described in README.md ("State file").
#pragma once

#include "tools/unlocker-sim/options.h"

#include <string>

namespace unlocker_sim {

// Replace battery, version and groups of `options` with the file's; on
// failure return false, leave `options` alone and fill *error with the path
// and the line. Whatever loads also saves.
bool LoadState(const std::string& path, Options& options, std::string* error);

// Writes beside the file and renames over it, so a failed save never leaves
// half a file; false and *error when a text cannot be written as a field.
bool SaveState(const std::string& path, const Options& options, std::string* error);

} // namespace unlocker_sim

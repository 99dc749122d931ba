/*
 * Formats the protocol's record lines. Join puts commas between fields, and the single-line
 * builders add CR LF to what the unlocker sends (group and lock lines) but not to the write line.
 * The plural forms concatenate lines over the groups in their stored order.
 */
#include "tools/unlocker-sim/record_lines.h"

#include <initializer_list>
#include <string_view>

namespace unlocker_sim {
namespace {

// Fields joined by commas; the line end is the caller's.
std::string Join(std::initializer_list<std::string_view> fields) {
    std::string line;
    bool first = true;
    for (std::string_view field : fields) {
        if (!first) {
            line += ',';
        }
        // Fields go in as they are, so an empty field still keeps its commas: {"1", "", "x"} gives
        // "1,,x".
        line += field;
        first = false;
    }
    return line;
}

template <class LineOf>
std::string LinesOf(const std::vector<Group>& groups, std::optional<int> only, LineOf lineOf) {
    std::string text;
    for (const Group& g : groups) {
        // An empty `only` takes every group; a number that no group has gives an empty string.
        if (!only || g.number == *only) {
            for (const LockRecord& r : g.records) {
                text += lineOf(g.number, r);
            }
        }
    }
    return text;
}

} // namespace

std::string GroupLine(const Group& group) {
    return Join({std::to_string(group.number), group.label, group.createdAt}) + "\r\n";
}

std::string LockLine(int group, const LockRecord& r) {
    return Join({std::to_string(group), r.barcode, r.model, r.lockState, r.authCode, r.collectedAt,
                 r.method}) +
           "\r\n";
}

std::string OlderLockLine(int group, const LockRecord& r) {
    return Join({std::to_string(group), r.barcode, r.lockState, r.authCode}) + "\r\n";
}

std::string WriteLine(int group, const std::string& barcode, const std::string& lockState,
                      const std::string& authCode) {
    // The third field is always the literal 0: WriteLine(2, "AB12", "1", "F0") gives
    // "2,AB12,0,1,F0".
    return Join({std::to_string(group), barcode, "0", lockState, authCode});
}

std::string GroupLines(const std::vector<Group>& groups) {
    std::string text;
    for (const Group& g : groups) {
        text += GroupLine(g);
    }
    return text;
}

std::string LockLines(const std::vector<Group>& groups, std::optional<int> only) {
    return LinesOf(groups, only, LockLine);
}

std::string OlderLockLines(const std::vector<Group>& groups, std::optional<int> only) {
    return LinesOf(groups, only, OlderLockLine);
}

} // namespace unlocker_sim

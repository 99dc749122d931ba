// The record lines of the unlocker's protocol, as the unlocker sends them
// (group lines, lock lines, ended by CR LF) and as the program writes them
// (write lines, without their line end). Standard C++ only: the tests, the
// benchmarks (the Windows one included) and the demo build their lines here;
// header only, so that the cross builds need nothing but this file.
#pragma once

#include "tools/unlocker-sim/store.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace unlocker_sim {
namespace record_lines_detail {

// Fields joined by commas; the line end is the caller's.
inline std::string Join(std::initializer_list<std::string_view> fields) {
    std::string line;
    bool first = true;
    for (std::string_view field : fields) {
        if (!first) {
            line += ',';
        }
        line += field;
        first = false;
    }
    return line;
}

template <class LineOf>
std::string LinesOf(const std::vector<Group>& groups, std::optional<int> only, LineOf lineOf) {
    std::string text;
    for (const Group& g : groups) {
        if (!only || g.number == *only) {
            for (const LockRecord& r : g.records) {
                text += lineOf(g.number, r);
            }
        }
    }
    return text;
}

} // namespace record_lines_detail

// "number,label,createdAt\r\n"
inline std::string GroupLine(const Group& group) {
    return record_lines_detail::Join({std::to_string(group.number), group.label, group.createdAt}) +
           "\r\n";
}

// "group,barcode,model,state,auth,collectedAt,method\r\n": the reply lines of
// AT+IREADLOCK2.
inline std::string LockLine(int group, const LockRecord& r) {
    return record_lines_detail::Join({std::to_string(group), r.barcode, r.model, r.lockState,
                                      r.authCode, r.collectedAt, r.method}) +
           "\r\n";
}

// "group,barcode,state,auth\r\n": the older AT+IREADLOCK, our choice of form.
inline std::string OlderLockLine(int group, const LockRecord& r) {
    return record_lines_detail::Join({std::to_string(group), r.barcode, r.lockState, r.authCode}) +
           "\r\n";
}

// "group,barcode,0,state,auth": the argument of AT+IWRITELOCK= (the program
// ends each with LF in the text it hands to vaultix_write).
inline std::string WriteLine(int group, const std::string& barcode, const std::string& lockState,
                             const std::string& authCode) {
    return record_lines_detail::Join({std::to_string(group), barcode, "0", lockState, authCode});
}

// Every group's line, in order.
inline std::string GroupLines(const std::vector<Group>& groups) {
    std::string text;
    for (const Group& g : groups) {
        text += GroupLine(g);
    }
    return text;
}

// The lock lines of group `only`, or of every group when it is empty.
inline std::string LockLines(const std::vector<Group>& groups,
                             std::optional<int> only = std::nullopt) {
    return record_lines_detail::LinesOf(groups, only, LockLine);
}

inline std::string OlderLockLines(const std::vector<Group>& groups,
                                  std::optional<int> only = std::nullopt) {
    return record_lines_detail::LinesOf(groups, only, OlderLockLine);
}

} // namespace unlocker_sim

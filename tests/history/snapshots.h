// Snapshots for the archive tests: a group of records with code page 936
// texts, as the unlocker gives them.
#pragma once

#include "history/snapshot.h"

#include <string>
#include <vector>

namespace history_test {

inline records::LockRecord Record(const std::string& barcode, const std::string& auth) {
    return {"1",
            "3",
            barcode,
            "-",
            "\xCE\xB4\xBD\xE2\xCB\xF8",
            auth,
            "2024-05-06 09:24:00",
            "\xC9\xA8\xC3\xE8\xC2\xBC\xC8\xEB"};
}

inline history::Snapshot Group(int group, std::vector<records::LockRecord> rows,
                               history::Action action = history::Action::Read,
                               std::int64_t at = 1000) {
    history::Snapshot s;
    s.takenAt = at;
    s.action = action;
    s.port = "COM3";
    s.version = "V2.1";
    s.group = group;
    s.label = "\xB2\xD6\xBF\xE2"; // 仓库
    s.groupCreated = "2024-01-01 08:00:00";
    s.records = std::move(rows);
    return s;
}

} // namespace history_test

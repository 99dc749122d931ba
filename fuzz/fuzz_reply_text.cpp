// Invariants of the unlocker's record replies (records/reply_text.h), for any
// bytes: no crash; every lock row has its eight cells, none holding a line
// break, numbered 1, 2, ... in order, model "-", and the lock state and the
// collection method mapped to one of their known texts; every group entry
// comes from one line of the reply, so it holds no line break either.
#include "fuzz/fuzz_check.h"
#include "records/lock_record.h"
#include "records/reply_text.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

bool IsKnownMethodText(const std::string& text) {
    return text == records::ScanEntryText() || text == records::WirelessReadText() ||
           text == records::ManualEntryText() || text == records::DashText();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view reply(reinterpret_cast<const char*>(data), size);

    for (const records::GroupEntry& group : records::ParseGroupReply(reply)) {
        FUZZ_CHECK(!HasLineBreak(group.label) && !HasLineBreak(group.creationTime));
        FUZZ_CHECK(group.label.find(',') == std::string::npos);
        (void)records::GroupComboText(group);
    }

    const auto rows = records::ParseLockReply(reply);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const records::LockRecord& row = rows[i];
        for (int column = 0; column < records::kColumnCount; ++column)
            FUZZ_CHECK(!HasLineBreak(records::CellOf(row, column)));
        FUZZ_CHECK(row.rowNumber == records::RowNumberText(i));
        FUZZ_CHECK(row.model == records::DashText());
        FUZZ_CHECK(row.lockState == records::LockedText() ||
                   row.lockState == records::UnlockedText());
        FUZZ_CHECK(IsKnownMethodText(row.collectionMethod));
    }
    return 0;
}

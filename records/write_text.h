// The five-field record line that goes to the unlocker and into the record
// files: group, barcode, the character 0, lock state code, authorization code,
// separated by commas, fields as shown in the list (code page 936 bytes).
// Model, collection time and collection method are not sent.
#pragma once

#include "records/lock_record.h"

#include <string>
#include <vector>

namespace records {

// "%s,%s,%s,%s,%s" of group, barcode, "0", LockStateCode(lockState) and
// authorization code, without a line end. This is the argument of one
// write command ("AT+IWRITELOCK=%s"), the one-by-one write included.
std::string WriteLine(const LockRecord& record);

// The text for vaultix_write: every record's WriteLine followed by LF, in
// order; empty for no records. Validate the records first: a field holding
// CR, LF or NUL would split or cut this text.
std::string WriteText(const std::vector<LockRecord>& records);

} // namespace records

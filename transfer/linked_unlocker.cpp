/*
 * Forwards each UnlockerOperations method straight to the matching vaultix call of the linked
 * library, passing strings as their C strings and returning the library's result unchanged.
 */
#include "transfer/linked_unlocker.h"

#include "linklib/vaultix.h"

namespace transfer {

int LinkedUnlocker::Flush() {
    return vaultix_flush();
}

int LinkedUnlocker::Write(const std::string& text) {
    return vaultix_write(text.c_str());
}

int LinkedUnlocker::WriteOneLock(const std::string& line) {
    return vaultix_write_one_lock(line.c_str());
}

// The caller owns the buffer and its size; transfers' ReadReply passes a zeroed buffer and retries
// larger when a failed read fills it.
int LinkedUnlocker::ReadGroup(char* buffer, int size) {
    return vaultix_read_group(buffer, size);
}

int LinkedUnlocker::ReadByGroupExt(int group, char* buffer, int size) {
    return vaultix_read_by_group_ext(group, buffer, size);
}

int LinkedUnlocker::ReadAllExt(char* buffer, int size) {
    return vaultix_read_ext(buffer, size);
}

int LinkedUnlocker::FlushByGroup(int group) {
    return vaultix_flush_by_group(group);
}

int LinkedUnlocker::DeleteGroup(int group) {
    return vaultix_delete_group(group);
}

} // namespace transfer

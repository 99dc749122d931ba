// Reading and writing the record files whole, with every failure told apart:
// a file that cannot be opened, a read that fails part way, a write or close
// that fails. Plain C++; paths are in the platform's file name encoding.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace records {

enum class ReadFileResult { Ok, Missing, NotRegularFile, CannotOpen, TooLarge, ReadError };

// Record files larger than this are refused (the unlocker holds far less; a
// list of 230,000 records still fills within a few seconds).
inline constexpr std::size_t kMaxRecordFileBytes = 16u << 20;

// Reads a whole regular file byte for byte into `bytes`. Anything else (a
// pipe that would block, a device such as /dev/zero behind a .txt name) is
// refused unread, and so is a file that grows past `maxBytes`. `opened` runs
// once the file is open and before anything is read (the import logs
// there); on Missing, NotRegularFile and CannotOpen it has not run. Unless
// Ok, `bytes` is empty. Throws std::bad_alloc when the heap refuses.
ReadFileResult ReadWholeFile(const std::string& path, std::string& bytes,
                             const std::function<void()>& opened = {},
                             std::size_t maxBytes = kMaxRecordFileBytes);

enum class WriteFileResult { Ok, CannotCreate, WriteError };

// Writes `bytes` as the new content of `path`. A regular file (or a new one)
// is written to a temporary file beside it that replaces it only when every
// write and the close succeeded, so a failed write leaves the earlier file as
// it was and no temporary file behind. A symbolic link is followed: the file
// it points to is replaced, and the link stays. Anything else that exists at
// `path` (a device, a pipe) is written directly and never replaced. `created` runs
// once the file to write is open (the export logs there); on CannotCreate it
// has not run.
WriteFileResult WriteWholeFile(const std::string& path, std::string_view bytes,
                               const std::function<void()>& created = {});

} // namespace records

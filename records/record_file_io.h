// Reading and writing the record files whole, with every failure told apart:
// a file that cannot be opened, a read that fails part way, a write or close
// that fails. Plain C++; paths are in the platform's file name encoding.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace records {

enum class ReadFileResult { Ok, CannotOpen, ReadError };

// Reads the whole file, whatever its size, byte for byte into `bytes`.
// `opened` runs once the file is open and before anything is read (the
// import logs there). On CannotOpen `opened` has not run; on ReadError
// `bytes` is empty. Throws std::bad_alloc when the heap refuses.
ReadFileResult ReadWholeFile(const std::string& path, std::string& bytes,
                             const std::function<void()>& opened = {});

enum class WriteFileResult { Ok, CannotCreate, WriteError };

// Writes `bytes` as the new content of `path`. A regular file (or a new one)
// is written to a temporary file beside it that replaces it only when every
// write and the close succeeded, so a failed write leaves the earlier file as
// it was and no temporary file behind. Anything else that exists at `path`
// (a device, a pipe) is written directly and never replaced. `created` runs
// once the file to write is open (the export logs there); on CannotCreate it
// has not run.
WriteFileResult WriteWholeFile(const std::string& path, std::string_view bytes,
                               const std::function<void()>& created = {});

} // namespace records

/*
 * Reads and writes whole record files through C stdio, with std::filesystem checks deciding what
 * may be touched. Reads take only regular files, in 64 KiB chunks, under a size limit. Writes to a
 * regular or new file go to a temporary sibling, which replaces the target by rename only after a
 * full write and close. A symbolic link is resolved to its target first.
 */
#include "records/record_file_io.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

namespace records {

namespace {

namespace fs = std::filesystem;

// A name beside `path` that does not exist yet.
std::string TemporaryNameBeside(const std::string& path) {
    // The suffix is up to six random digits, and names are drawn until one does not exist; an
    // error from exists counts as free.
    std::random_device seed;
    std::mt19937 random(seed());
    for (;;) {
        const std::string name = path + ".tmp" + std::to_string(random() % 1000000);
        std::error_code error;
        if (!fs::exists(name, error))
            return name;
    }
}

bool WriteAndClose(std::FILE* file, std::string_view bytes) {
    // fflush and fclose each run before `ok` is tested, so the file is always closed and any
    // failing step makes the result false.
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = std::fflush(file) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

} // namespace

ReadFileResult ReadWholeFile(const std::string& path, std::string& bytes,
                             const std::function<void()>& opened, std::size_t maxBytes) {
    bytes.clear();
    std::error_code error;
    const fs::file_status status = fs::status(fs::path(path), error);
    // A status error reads as not found, giving Missing.
    if (!fs::exists(status))
        return ReadFileResult::Missing;
    if (!fs::is_regular_file(status))
        return ReadFileResult::NotRegularFile;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return ReadFileResult::CannotOpen;
    if (opened)
        opened();
    char chunk[65536];
    std::string text;
    try {
        for (;;) {
            const std::size_t got = std::fread(chunk, 1, sizeof chunk, file);
            text.append(chunk, got);
            // Checked after each chunk, so at most maxBytes plus one chunk is ever held.
            if (text.size() > maxBytes) {
                std::fclose(file);
                return ReadFileResult::TooLarge;
            }
            // A short read ends the loop at end of file or on an error; ferror below tells which.
            if (got < sizeof chunk)
                break;
        }
    } catch (...) {
        std::fclose(file);
        throw;
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        return ReadFileResult::ReadError;
    bytes = std::move(text);
    return ReadFileResult::Ok;
}

WriteFileResult WriteWholeFile(const std::string& givenPath, std::string_view bytes,
                               const std::function<void()>& created) {
    std::error_code error;
    // A link's target is what the operator means to write.
    std::string path = givenPath;
    if (fs::is_symlink(fs::symlink_status(path, error))) {
        // On an error the link's own path is kept.
        const fs::path target = fs::weakly_canonical(fs::path(path), error);
        if (!error)
            path = target.string();
    }
    const fs::file_status status = fs::status(path, error);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        // A device or a pipe: written in place, never renamed over.
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file)
            return WriteFileResult::CannotCreate;
        if (created)
            created();
        return WriteAndClose(file, bytes) ? WriteFileResult::Ok : WriteFileResult::WriteError;
    }
    // Regular and new files are written beside the target, never in place.
    const std::string temporary = TemporaryNameBeside(path);
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return WriteFileResult::CannotCreate;
    if (created)
        created();
    if (!WriteAndClose(file, bytes)) {
        // A failed write removes the temporary, leaving the old file untouched.
        fs::remove(temporary, error);
        return WriteFileResult::WriteError;
    }
    // The replacement keeps the permissions of the file it replaces.
    if (fs::exists(status))
        fs::permissions(temporary, status.permissions(), error);
    // rename replaces an existing target in one step; when it fails the temporary is removed and
    // the old file stays.
    fs::rename(temporary, path, error);
    if (error) {
        fs::remove(temporary, error);
        return WriteFileResult::WriteError;
    }
    return WriteFileResult::Ok;
}

} // namespace records

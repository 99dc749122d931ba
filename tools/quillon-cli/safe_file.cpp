/*
 * Writes a file through a temporary sibling that is renamed over the target only after every step
 * succeeded. Each failure path removes the temporary file.
 */
#include "tools/quillon-cli/safe_file.h"

#include "tools/quillon-cli/system_error_text.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace cli {

namespace {

// The permissions a newly created file gets from open(2): 0666 less the umask.
mode_t NewFileMode() {
    // umask can only be read by setting it, so it is restored at once. With umask 022 the result
    // is 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

bool Fail(const std::string& what, int error, std::string& reason) {
    reason = what + "（" + SystemErrorText(error) + "）";
    return false;
}

} // namespace

bool WriteFileSafely(const std::string& path, std::string_view bytes, std::string& reason) {
    std::string pattern = path + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkstemp replaces the six X's and creates the file with mode 0600 in the directory of `path`,
    // which lets rename replace the target in one step.
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return Fail("无法创建文件：" + path, errno, reason);
    const std::string temporary(name.data());
    const auto abandon = [&](const std::string& what, int error) {
        close(fd);
        unlink(temporary.c_str());
        return Fail(what, error, reason);
    };

    if (fchmod(fd, NewFileMode()) != 0)
        return abandon("无法设置文件权限：" + path, errno);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        // Interrupted writes are retried. A write of zero bytes is reported as EIO, so the loop
        // cannot spin.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return abandon("写入文件失败：" + path, n < 0 ? errno : EIO);
        done += static_cast<std::size_t>(n);
    }
    // The bytes reach the disk before the rename makes them visible under `path`.
    if (fsync(fd) != 0)
        return abandon("写入文件失败：" + path, errno);
    // This path does not go through abandon because the descriptor is released by close even when
    // it fails, so only the unlink is left to do.
    if (close(fd) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        return Fail("写入文件失败：" + path, error, reason);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        return Fail("无法替换文件：" + path, error, reason);
    }
    return true;
}

} // namespace cli

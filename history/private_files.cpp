#include "history/private_files.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace history {

#ifdef _WIN32

void MakeFolderPrivate(const std::string&) {}
void MakeArchiveFilesPrivate(const std::string&) {}

#else

namespace {

// Only the owner's bits are kept: a read-only file stays read-only. Another
// user's file (root browsing someone's archive) is left as it is.
void RemoveOthersAccess(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || st.st_uid != geteuid())
        return;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        return;
    if ((st.st_mode & 077) != 0)
        chmod(path.c_str(), st.st_mode & 07700);
}

} // namespace

void MakeFolderPrivate(const std::string& folder) {
    RemoveOthersAccess(folder);
}

void MakeArchiveFilesPrivate(const std::string& path) {
    // O_EXCL: only a new file, never through a link or into anything else.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        fchmod(fd, 0600); // the umask may have taken more than group and other
        close(fd);
    }
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        RemoveOthersAccess(path + suffix);
}

#endif

} // namespace history

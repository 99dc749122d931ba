/*
 * Takes a per-user single-instance lock. On Windows it uses wxSingleInstanceChecker; elsewhere it
 * takes a non-blocking exclusive flock on a file in the home directory. Acquire answers false only
 * when another holder exists.
 */
#include "app/instance_lock.h"

#ifdef __WXMSW__
#include <wx/snglinst.h>
#else
#include <wx/filename.h>
#include <wx/utils.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

InstanceLock::InstanceLock() = default;

#ifdef __WXMSW__

InstanceLock::~InstanceLock() = default;

bool InstanceLock::Acquire(const wxString& name) {
    m_checker = std::make_unique<wxSingleInstanceChecker>();
    if (!m_checker->Create(name))
        return true;
    if (!m_checker->IsAnotherRunning())
        return true;
    m_checker.reset();
    return false;
}

#else

InstanceLock::~InstanceLock() {
    if (m_fd >= 0)
        close(m_fd); // also drops the lock; the file stays, harmless
}

bool InstanceLock::Acquire(const wxString& name) {
    const wxString path = wxFileName(wxGetHomeDir(), name).GetFullPath();
    // O_CLOEXEC keeps child processes from inheriting the descriptor, and with it the lock.
    m_fd = open(path.fn_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0)
        return true;
    if (flock(m_fd, LOCK_EX | LOCK_NB) == 0)
        return true;
    close(m_fd);
    // Resetting to -1 stops the destructor from closing the descriptor a second time.
    m_fd = -1;
    return false;
}

#endif

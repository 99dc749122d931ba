// One running copy of the program per user. The lock must die with the
// process however it ends (closed, crashed, killed, the machine reset), so
// that a lock left behind never refuses the next start.
#pragma once

#include <memory>

#include <wx/string.h>

class wxSingleInstanceChecker;

class InstanceLock {
public:
    InstanceLock();
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False only when another copy of this user holds the lock; true when
    // this process now holds it, or when no lock can be made at all (the
    // program then runs unguarded rather than not at all).
    bool Acquire(const wxString& name);

private:
#ifdef __WXMSW__
    // A named mutex, which Windows releases with its process.
    std::unique_ptr<wxSingleInstanceChecker> m_checker;
#else
    // An flock on a hidden file in the home directory, which the kernel
    // releases with the process. wx's own checker keeps a PID in the file
    // and refuses whenever that PID lives, also after a reboot.
    int m_fd = -1;
#endif
};

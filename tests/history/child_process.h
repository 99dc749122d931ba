// A piece of a test run in a child process as another user, for file modes
// to hold as they do for anyone (the superuser passes them all).
#pragma once

#include <cstdio>
#include <exception>
#include <functional>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace history_test {

// The child's exit status, 99 when root could not become "nobody" (65534),
// -1 when it did not exit. Another user than root stays who it is.
inline int RunAsAnotherUser(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
                               setresuid(65534, 65534, 65534) != 0))
            _exit(99);
        try {
            _exit(body());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "child: %s\n", e.what());
            _exit(98);
        }
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status)
                                                                           : -1;
}

} // namespace history_test

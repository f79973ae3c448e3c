// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/unprivileged.h"

#include <grp.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Runs work without root's rights in two ways: on a thread that changes only its own file-system
// user and group, or in a forked child that changes user and groups altogether and sends its
// output back through a pipe. When the effective user is not root, both keep the user as it is.
constexpr long kNobody = 65534;

}  // namespace

void dropFileSystemPrivileges()
{
    if (::geteuid() != 0) {
        return;
    }
    // The raw system calls: they change the calling thread only. Leaving user 0 also takes
    // away the thread's power to pass over permissions.
    ::syscall(SYS_setfsgid, kNobody);
    ::syscall(SYS_setfsuid, kNobody);
    // setfsuid returns the previous user whether it succeeded or not. The invalid id -1 changes
    // nothing, so this call tells which user is now in force.
    EXPECT_EQ(::syscall(SYS_setfsuid, -1), kNobody);
}

void runUnprivileged(const std::function<void()>& work)
{
    std::thread([&] {
        dropFileSystemPrivileges();
        work();
    }).join();
}

UnprivilegedRun runInUnprivilegedProcess(const std::function<int(std::ostream& output)>& work)
{
    int pipe[2];
    if (::pipe(pipe) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        // The groups go first: once the user is no longer root, the process may not change them.
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
            ::_exit(125);
        }
        std::ostringstream output;
        const int status = work(output);
        const std::string text = output.str();
        for (std::size_t sent = 0; sent < text.size();) {
            const ssize_t wrote = ::write(pipe[1], text.data() + sent, text.size() - sent);
            if (wrote <= 0) {
                break;
            }
            sent += static_cast<std::size_t>(wrote);
        }
        ::_exit(status);
    }
    ::close(pipe[1]);
    UnprivilegedRun run;
    char buffer[4096];
    // Reading comes before waitpid: a child with more output than the pipe holds would otherwise
    // block in write while the parent waits for it.
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;) {
        run.output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipe[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) {
        ADD_FAILURE() << "no child process";
        return run;
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

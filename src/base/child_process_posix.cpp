// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/child_process.h"

// The program is started with a fork and exec of our own rather than with QProcess.
// QProcess takes the program and its arguments as QStrings, and a QString cannot hold bytes
// that are not UTF-8: a folder named "caf\xe9" (Latin-1) would reach FFmpeg as
// "caf\xef\xbf\xbd", a file that does not exist. Paths are bytes on Linux, and here they
// stay bytes. (QProcess::setChildProcessModifier could set the parent-death signal, but not
// carry the bytes.) The child's part between fork and exec is kept to calls that are safe in
// a program with threads: everything it needs is made before the fork.

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/error_tail.h"

extern char** environ;

namespace {

// Without a pidfd the exit is watched by asking for it at this interval.
constexpr std::chrono::milliseconds kExitPollInterval{5};

// The program as exec takes it: a name without a slash is looked up on the search path,
// as a shell and QProcess do; empty when there is no such program.
std::string programPath(const std::string& program)
{
    if (program.empty() || program.find('/') != std::string::npos) {
        return program;
    }
    const char* searchPath = std::getenv("PATH");
    const std::string folders = searchPath ? searchPath : "/usr/local/bin:/usr/bin:/bin";
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = std::min(folders.find(':', begin), folders.size());
        const std::string folder = folders.substr(begin, end - begin);
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        if (end == folders.size()) {
            return {};
        }
        begin = end + 1;
    }
}

// Everything the child needs, made before the fork: between fork and exec a child of a
// program with threads may only call functions that are safe in a signal handler, so it
// neither allocates nor takes a lock.
struct ChildPlan {
    const char* path;
    char* const* argv;
    int errorPipe;    // write end, closed on exec; the exec's errno is written to it on failure
    int errorOutput;  // the write end that becomes standard error; -1 for the null device
    pid_t parent;     // the parent's PID, taken before the fork
    int highestDescriptor;
};

[[noreturn]] void failInChild(int errorPipe)
{
    const int error = errno;
    [[maybe_unused]] const ssize_t written = ::write(errorPipe, &error, sizeof error);
    ::_exit(127);
}

[[noreturn]] void runChild(const ChildPlan& plan)
{
    // Ended with its parent: the kernel sends SIGKILL once the thread that forked this
    // child ends. A parent that died before the request went in is seen by the changed
    // parent PID (the child has been given to another process): then the child goes at once.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) {
        failInChild(plan.errorPipe);
    }
    if (::getppid() != plan.parent) {
        ::_exit(127);
    }
    // The program starts with no signal blocked and every signal at its default action,
    // whatever the parent thread blocked or ignored.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) {
        ::sigaction(signal, &byDefault, nullptr);  // refused harmlessly for KILL and STOP
    }

    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0) {
        failInChild(plan.errorPipe);
    }
    for (int standard = 0; standard <= 2; ++standard) {
        const int source = standard == 2 && plan.errorOutput >= 0 ? plan.errorOutput : null;
        if (::dup2(source, standard) < 0) {
            failInChild(plan.errorPipe);
        }
    }
    if (null > 2) {
        ::close(null);
    }
    // No other descriptor of the parent (the job's lock, files other threads have open)
    // reaches the program. The error pipe closes on exec like the rest.
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
        for (int fd = 3; fd <= plan.highestDescriptor; ++fd) {
            if (fd != plan.errorPipe) {
                ::close(fd);
            }
        }
    }
    ::execve(plan.path, plan.argv, environ);
    failInChild(plan.errorPipe);
}

int highestDescriptor()
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return 65535;
    }
    return static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 1 << 20)) - 1;
}

void closeDescriptor(int& fd)
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// A pipe whose ends close on exec and are none of 0, 1 and 2, which the child makes its
// standard files (as when this program was started with its standard files closed).
bool makePipe(int (&ends)[2])
{
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        ends[0] = ends[1] = -1;
        return false;
    }
    for (int& end : ends) {
        if (end <= 2) {
            const int moved = ::fcntl(end, F_DUPFD_CLOEXEC, 3);
            ::close(end);
            end = moved;
        }
    }
    if (ends[0] < 0 || ends[1] < 0) {
        closeDescriptor(ends[0]);
        closeDescriptor(ends[1]);
        return false;
    }
    return true;
}

// The read end of a pipe for the child's standard error, with its reader started; none
// (and writeEnd -1) when either cannot be had, and the child's standard error is the null
// device.
std::unique_ptr<ErrorTail> startErrorTail(int& writeEnd)
{
    int ends[2];
    writeEnd = -1;
    if (!makePipe(ends) || ::fcntl(ends[0], F_SETFL, O_NONBLOCK) != 0) {
        closeDescriptor(ends[0]);
        closeDescriptor(ends[1]);
        return nullptr;
    }
    try {
        auto tail = std::make_unique<ErrorTail>(ends[0], kErrorTailBytes);
        writeEnd = ends[1];
        return tail;
    } catch (const std::exception&) {
        closeDescriptor(ends[1]);  // the read end went with the failed reader
        return nullptr;
    }
}

}  // namespace

struct ChildProcess::State {
    // Collects the exit of the program once it has exited, waiting for it when block is
    // set; true once it has exited or never started.
    bool reap(bool block);

    pid_t pid = -1;  // -1 when the program never started
    int pidfd = -1;  // a descriptor that becomes readable at the exit, when the kernel has one
    bool exited = false;
    std::optional<int> waitStatus;         // none when the exit was collected elsewhere
    std::unique_ptr<ErrorTail> errorTail;  // none when the pipe could not be made
};

// As /proc/PID/stat counts it, in clock ticks.
std::optional<std::chrono::nanoseconds> processorTime(ProcessId process)
{
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) {
        return std::nullopt;
    }
    // "pid (comm) state ppid ...": comm may hold blanks and parentheses, so the fields are
    // counted after its last ')'; utime and stime are the 14th and 15th.
    const auto commEnd = text.rfind(')');
    if (commEnd == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream fields(text.substr(commEnd + 1));
    std::string skipped;
    for (int field = 3; field <= 13; ++field) {
        fields >> skipped;
    }
    unsigned long long utime = 0;
    unsigned long long stime = 0;
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    if (!(fields >> utime >> stime) || ticksPerSecond <= 0) {
        return std::nullopt;
    }
    return std::chrono::nanoseconds((utime + stime) * (1'000'000'000ULL / ticksPerSecond));
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments)
    : state_(std::make_unique<State>())
{
    const std::string path = programPath(program);
    if (path.empty()) {
        return;
    }
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    int errorPipe[2];
    if (!makePipe(errorPipe)) {
        return;
    }
    int errorOutput = -1;
    state_->errorTail = startErrorTail(errorOutput);
    const ChildPlan plan{path.c_str(), argv.data(), errorPipe[1],
                         errorOutput,  ::getpid(),  highestDescriptor()};
    const pid_t pid = ::fork();
    if (pid == 0) {
        runChild(plan);
    }
    ::close(errorPipe[1]);
    closeDescriptor(errorOutput);
    if (pid < 0) {
        ::close(errorPipe[0]);
        return;
    }
    // The pipe closes without a word when exec succeeds; on failure it brings the errno.
    int execError = 0;
    ssize_t got;
    do {
        got = ::read(errorPipe[0], &execError, sizeof execError);
    } while (got < 0 && errno == EINTR);
    ::close(errorPipe[0]);
    State& state = *state_;
    state.pid = pid;
    if (got > 0) {
        state.reap(true);
        state.pid = -1;
        state.waitStatus.reset();
        state.errorTail.reset();
        return;
    }
    state.pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

ChildProcess::~ChildProcess()
{
    end();
    closeDescriptor(state_->pidfd);
}

bool ChildProcess::started() const
{
    return state_->pid > 0;
}

bool ChildProcess::running() const
{
    return !state_->reap(false);
}

bool ChildProcess::State::reap(bool block)
{
    if (pid <= 0 || exited) {
        return true;
    }
    int status = 0;
    pid_t got;
    do {
        got = ::waitpid(pid, &status, block ? 0 : WNOHANG);
    } while (got < 0 && errno == EINTR);
    if (got == pid) {
        exited = true;
        waitStatus = status;
        return true;
    }
    if (got < 0) {
        exited = true;  // collected elsewhere (SIGCHLD ignored): gone, its code unknown
        return true;
    }
    return false;
}

bool ChildProcess::waitForExit(std::chrono::milliseconds timeout)
{
    State& state = *state_;
    if (state.reap(false)) {
        return true;
    }
    if (timeout.count() < 0) {
        return state.reap(true);
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return state.reap(false);
        }
        if (state.pidfd >= 0) {
            pollfd exitShown{state.pidfd, POLLIN, 0};
            ::poll(&exitShown, 1, static_cast<int>(std::min<long long>(left.count(), 1 << 30)));
        } else {
            std::this_thread::sleep_for(std::min(left, kExitPollInterval));
        }
        if (state.reap(false)) {
            return true;
        }
    }
}

void ChildProcess::end()
{
    State& state = *state_;
    if (!state.reap(false)) {
        // Not yet reaped, so the PID is still this program's and no other process's.
        ::kill(state.pid, SIGKILL);
        state.reap(true);
    }
}

std::optional<std::chrono::nanoseconds> ChildProcess::processorTime() const
{
    if (state_->pid <= 0 || state_->exited) {
        return std::nullopt;
    }
    return ::processorTime(state_->pid);
}

std::string ChildProcess::errorTail()
{
    State& state = *state_;
    if (!state.errorTail) {
        return {};
    }
    if (state.reap(false)) {
        state.errorTail->finish();
    }
    return state.errorTail->text();
}

std::optional<int> ChildProcess::exitCode()
{
    State& state = *state_;
    if (!state.reap(false) || !state.waitStatus || !WIFEXITED(*state.waitStatus)) {
        return std::nullopt;
    }
    return WEXITSTATUS(*state.waitStatus);
}

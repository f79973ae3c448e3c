// SPDX-License-Identifier: GPL-3.0-or-later

#include "program_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/test_files.h"

// Runs the built program as a child process and reports on it. The constructor builds the argument
// and environment blocks, sends the child's output and errors to two files and spawns it. From
// then on waitFor is the one place that collects the child's end and stores its exit code or
// signal, so those values mean something only after waitFor has returned true. The output files
// can be read at any time, also while the child still writes.
extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

ProgramProcess::ProgramProcess(const std::vector<std::string>& arguments, const fs::path& folder,
                               const std::vector<std::string>& environment)
{
    std::vector<std::string> strings = {VEXILO_PROGRAM};
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv holds pointers into strings, so strings must not grow or change from here until the
    // spawn.
    for (std::string& argument : strings) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string entry = *variable;
        const std::string name = entry.substr(0, entry.find('='));
        // The "=" belongs to the prefix: a given LANGUAGE=fr does not push out an inherited LANG.
        const bool given = std::any_of(environment.begin(), environment.end(),
                                       [&](const auto& v) { return v.starts_with(name + "="); });
        if (!given && name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "QT_QPA_PLATFORM") {
            variables.push_back(entry);
        }
    }
    variables.insert(variables.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    for (std::string& variable : variables) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);

    const std::string out = (streams_ / "out").string();
    const std::string err = (streams_ / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The program starts as from a shell: nothing blocked, every signal's default handling.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) {
        sigaddset(&defaults, signal);
    }
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // posix_spawn returns the error number itself. The throw below leaves the object unfinished,
    // so its destructor does not run and kill is not called with pid_ still -1, which would signal
    // every process it may.
    const int failure =
        posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failure != 0) {
        throw std::runtime_error("cannot start " + strings.front());
    }
}

ProgramProcess::~ProgramProcess()
{
    if (!ended_) {
        ::kill(pid_, SIGKILL);
        // Collects the killed child, so that no zombie stays behind.
        waitFor(60s);
    }
}

bool ProgramProcess::waitFor(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!ended_) {
        int status = 0;
        // WNOHANG returns at once, so a timeout of 0ms makes one check without sleeping. Once
        // ended_ is set the child is not waited for again, as its number may by then belong to
        // another process.
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            ended_ = true;
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            endingSignal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        } else if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        } else {
            std::this_thread::sleep_for(10ms);
        }
    }
    return true;
}

std::string ProgramProcess::out() const
{
    return readAll(streams_ / "out");
}

std::string ProgramProcess::err() const
{
    return readAll(streams_ / "err");
}

bool processRuns(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) {
        return false;
    }
    // The name in parentheses may itself hold spaces or ")", so the state is read after the last
    // one: "7 (a) b) S 1" gives "S".
    std::istringstream rest(text.substr(text.rfind(')') + 1));
    std::string state;
    rest >> state;
    return state != "Z";
}

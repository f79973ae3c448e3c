// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/child_processes.h"

#include <unistd.h>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

bool childRunning(const fs::path& program)
{
    const std::string parent = std::to_string(getpid());
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string text;
        if (!std::getline(stat, text)) {
            continue;
        }
        // "pid (comm) state ppid ...": comm may hold blanks, so read after its last ')'.
        std::istringstream rest(text.substr(text.rfind(')') + 1));
        std::string state;
        std::string ppid;
        rest >> state >> ppid;
        if (ppid != parent || state == "Z") {
            continue;
        }
        // A child on its way out has lost its exe link but has not exited yet.
        std::error_code error;
        const fs::path exe = fs::read_symlink(entry.path() / "exe", error);
        if (program.empty() || error || exe == program) {
            return true;
        }
    }
    return false;
}

}  // namespace

void waitForChildProcesses(const fs::path& program)
{
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (childRunning(program) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
}

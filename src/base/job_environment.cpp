// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/job_environment.h"

#include <filesystem>

JobEnvironment productEnvironment(std::stop_token stop)
{
    JobEnvironment env;
    env.currentDir = std::filesystem::current_path().string();
    env.pause = interruptiblePause(stop);
    env.stop = std::move(stop);
    return env;
}

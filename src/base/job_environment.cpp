// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/job_environment.h"

#include <filesystem>

#include "base/path_text.h"

// Builds the environment from the process's working folder; the pause takes stop before stop is
// moved into env.
JobEnvironment productEnvironment(std::stop_token stop)
{
    JobEnvironment env;
    env.currentDir = textOf(std::filesystem::current_path());
    env.pause = interruptiblePause(stop);
    env.stop = std::move(stop);
    return env;
}

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <chrono>
#include <functional>
#include <iostream>
#include <stop_token>
#include <string>

#include "base/cancellation.h"

// What a job takes from its surroundings besides the request: injected so that tests
// and the benchmark can run it in a folder of their own, without real pauses.
struct JobEnvironment {
    std::string currentDir;  // the working folder, as the system reports it
    PauseFn pause;
    std::stop_token stop;
    std::ostream* out = &std::cout;  // diagnostic lines
    std::ostream* err = &std::cerr;  // why a job stopped
    // The time a made video is named by (in the local time zone).
    std::function<std::chrono::system_clock::time_point()> now = std::chrono::system_clock::now;
};

// The environment of the product: the process's current directory and real pauses.
JobEnvironment productEnvironment(std::stop_token stop);

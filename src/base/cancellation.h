// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>
#include <stdexcept>
#include <stop_token>

// Thrown where a job notices that it was asked to stop (the window is closing).
struct JobCancelled : std::runtime_error {
    JobCancelled() : std::runtime_error("the job was stopped") {}
};

void throwIfStopped(const std::stop_token& stop);

// Pauses of the job, in seconds. The product sleeps; tests record.
using PauseFn = std::function<void(double seconds)>;

// A real pause that ends early, throwing JobCancelled, once stop is requested.
PauseFn interruptiblePause(std::stop_token stop);

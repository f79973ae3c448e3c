// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <filesystem>

// Blocks until no child process of this test process runs any more (at most 60 s); one
// that has exited but is not yet reaped counts as gone. With a program given, only the
// children running that program count. Tests whose pauses are recorded, not slept, call it
// where the product's pause gives a child the time it needs.
void waitForChildProcesses(const std::filesystem::path& program = {});

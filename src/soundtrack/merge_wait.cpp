// SPDX-License-Identifier: GPL-3.0-or-later

#include "soundtrack/merge_wait.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>

#include "base/path_text.h"

namespace {

constexpr std::chrono::milliseconds kMissingFilePoll{100};

std::optional<std::uintmax_t> readSize(const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(pathOf(path), error);
    if (error) {
        return std::nullopt;
    }
    return size;
}

}  // namespace

void waitForMerge(const std::string& finalvideopath, ChildProcess& merge, const PauseFn& pause,
                  const std::stop_token& stop)
{
    std::optional<std::uintmax_t> previousSize;
    std::optional<std::chrono::nanoseconds> previousTime;  // none once it has exited
    for (;;) {
        throwIfStopped(stop);
        auto size = readSize(finalvideopath);
        if (!size) {
            if (!merge.waitForExit(kMissingFilePoll)) {
                continue;
            }
            // The merge may have made the file just before it exited.
            size = readSize(finalvideopath);
            if (!size) {
                return;
            }
        }
        // A merge that exits after the check is not reaped yet and still shows its count.
        const bool exited = merge.waitForExit(std::chrono::milliseconds(0));
        const auto time = exited ? std::nullopt : merge.processorTime();
        if (previousSize == size && (exited || time == previousTime)) {
            return;
        }
        previousSize = size;
        previousTime = time;
        pause(kMergeInterval);
    }
}

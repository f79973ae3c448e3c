// SPDX-License-Identifier: GPL-3.0-or-later

#include "storage/kept_video.h"

#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "base/path_text.h"
#include "base/work_folders.h"
#include "storage/disk_space.h"

namespace fs = std::filesystem;

namespace {

// More videos than this in one second come only from a loop gone wrong.
constexpr int kMostNamesOfASecond = 1000;

// localtime_r fills this function's own struct, where localtime would use one shared by all its
// callers.
std::tm localTime(std::chrono::system_clock::time_point when)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

[[noreturn]] void cannotKeep(const std::string& video, const std::string& why)
{
    throw std::runtime_error("cannot keep the video " + video + " (it stays where it is): " + why);
}

// Copies video to kept unless that name is taken; false when it is.
bool copyUnlessTaken(const std::string& video, const std::string& kept)
{
    std::error_code error;
    // With copy_options::none an existing target is an error, not overwritten, so a video kept
    // earlier under this name survives.
    fs::copy_file(pathOf(video), pathOf(kept), fs::copy_options::none, error);
    // This must be tested before the cleanup below: the file at that name belongs to another
    // video, and removing it would lose that one.
    if (error == std::errc::file_exists) {
        return false;
    }
    if (error) {
        // A separate code for the removal keeps the copy's own error for the message.
        std::error_code ignored;
        fs::remove(pathOf(kept), ignored);
        cannotKeep(video, "cannot copy it to " + kept + ": " + error.message());
    }
    return true;
}

}  // namespace

std::string keepVideo(const std::string& video, const std::string& videosdir,
                      std::chrono::system_clock::time_point made, const LinkFile& link)
{
    std::error_code error;
    // A folder that already exists is no error here, but only the last level is made: a missing
    // parent fails.
    fs::create_directory(pathOf(videosdir), error);
    if (error) {
        cannotKeep(video, "cannot make the folder " + videosdir + ": " + error.message());
    }
    const std::tm local = localTime(made);
    // Goes false once, at the first refused link. From then on the names are tried by copying
    // alone, so the link is not retried and the free space is checked once.
    bool linking = true;
    for (int nth = 1; nth <= kMostNamesOfASecond; ++nth) {
        const std::string kept = videosdir + "/" + keptVideoName(local, nth);
        if (linking) {
            error = link(video, kept);
            if (!error) {
                return kept;
            }
            if (error == std::errc::file_exists) {
                continue;
            }
            // A file at its link limit fails under every further name too, but a copy is a new
            // file with its own count, so this error also leads to copying.
            if (!refusesLinks(error) && error != std::errc::too_many_links) {
                cannotKeep(video, "cannot link it to " + kept + ": " + error.message());
            }
            // Control falls through to the copy below with the same nth, so the name whose link
            // was refused is the first one copied to.
            linking = false;
            const std::uintmax_t size = fs::file_size(pathOf(video), error);
            if (error) {
                cannotKeep(video, error.message());
            }
            try {
                ensureFreeSpace(onDisk(size), videosdir, "its copy");
            } catch (const std::runtime_error& failure) {
                // Thrown again through cannotKeep so that the message names the video and says
                // that it stays in place.
                cannotKeep(video, failure.what());
            }
        }
        if (copyUnlessTaken(video, kept)) {
            return kept;
        }
    }
    cannotKeep(video, "every name of its second in " + videosdir + " is taken");
}

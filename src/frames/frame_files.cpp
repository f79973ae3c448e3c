// SPDX-License-Identifier: GPL-3.0-or-later

#include "frames/frame_files.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <stdexcept>

#include "base/cancellation.h"
#include "base/file_access.h"
#include "base/path_text.h"
#include "base/work_folders.h"
#include "storage/disk_space.h"

namespace fs = std::filesystem;

namespace {

// Every frame file's name takes room in the folder itself, links as much as copies: an
// ext4 entry is 8 bytes and the name padded to 4, and 32 covers any frame number a job
// can reach. With links this is most of what a very long video costs.
constexpr std::uintmax_t kFolderEntryBytes = 32;

// An absurd frame count must read as "too much", not wrap around to a small number.
constexpr std::uintmax_t kTooMuch = std::numeric_limits<std::uintmax_t>::max();

std::uintmax_t saturatingProduct(std::uintmax_t a, std::uintmax_t b)
{
    return a != 0 && b > kTooMuch / a ? kTooMuch : a * b;
}

std::uintmax_t saturatingSum(std::uintmax_t a, std::uintmax_t b)
{
    return b > kTooMuch - a ? kTooMuch : a + b;
}

// Takes away the file at path; never a folder, which std::filesystem::remove takes when empty.
bool removeFile(const std::string& path)
{
    std::error_code error;
    const fs::path name = pathOf(path);
    const fs::file_status status = fs::symlink_status(name, error);
    return !error && !fs::is_directory(status) && fs::remove(name, error);
}

// Links newName to existing, first taking away a file left at newName (not a folder).
std::error_code linkReplacing(const LinkFile& link, const std::string& existing,
                              const std::string& newName)
{
    std::error_code error = link(existing, newName);
    if (error == std::errc::file_exists && removeFile(newName)) {
        error = link(existing, newName);
    }
    return error;
}

void copyFrame(const std::string& picture, const std::string& frameFile)
{
    std::error_code error;
    fs::copy_file(pathOf(picture), pathOf(frameFile), fs::copy_options::overwrite_existing, error);
    if (error) {
        throw std::runtime_error("cannot write the frame file " + frameFile + " (a copy of " +
                                 picture + "): " + error.message());
    }
}

// Tries frame 1 as a link to its picture and takes it away again.
bool firstFrameLinks(const FrameList& frames, const std::string& newpicsdir, const LinkFile& link)
{
    for (const FrameRun& run : frames) {
        if (run.frames > 0) {
            const std::string first = framePath(newpicsdir, 1);
            if (linkReplacing(link, run.picture, first)) {
                return false;
            }
            removeFile(first);
            return true;
        }
    }
    return false;
}

// How many names one file may have in the folder's file system; kTooMuch when unlimited or
// unknown. An unknown limit counts as none: a file system that refuses a link with EMLINK
// (ERROR_TOO_MANY_LINKS) before the end gets a fresh copy then (writeFrameFiles), which this
// check did not count.
std::uintmax_t linkLimit(const std::string& folder)
{
    return hardLinkLimit(folder).value_or(kTooMuch);
}

// The copies that frames frame files of one picture call for when each file takes at most
// limit names and the picture has names already: the picture takes links up to the
// limit, then each fresh copy is one frame and takes limit - 1 links more.
std::uintmax_t copiesNeeded(std::uintmax_t frames, std::uintmax_t names, std::uintmax_t limit)
{
    const std::uintmax_t ontoPicture = limit > names ? limit - names : 0;
    if (frames <= ontoPicture) {
        return 0;
    }
    const std::uintmax_t rest = frames - ontoPicture;
    return rest / limit + (rest % limit != 0 ? 1 : 0);
}

}  // namespace

void ensureSpaceForFrameFiles(const FrameList& frames, const std::string& newpicsdir,
                              const LinkFile& link)
{
    std::map<std::string, std::uintmax_t> framesOfPicture;
    for (const FrameRun& run : frames) {
        if (run.frames > 0) {
            auto& count = framesOfPicture[run.picture];
            count = saturatingSum(count, static_cast<std::uintmax_t>(run.frames));
        }
    }
    // Without links every frame is a copy: as if each file could have one name only.
    const std::uintmax_t limit =
        firstFrameLinks(frames, newpicsdir, link) ? linkLimit(newpicsdir) : 1;
    std::uintmax_t needed = 0;
    for (const auto& [picture, count] : framesOfPicture) {
        needed = saturatingSum(needed, saturatingProduct(count, kFolderEntryBytes));
        std::error_code error;
        const std::uintmax_t size = fs::file_size(pathOf(picture), error);
        const std::uintmax_t names = fs::hard_link_count(pathOf(picture), error);
        if (error) {
            continue;  // writing the frame files will name the picture that cannot be read
        }
        needed = saturatingSum(needed,
                               saturatingProduct(onDisk(size), copiesNeeded(count, names, limit)));
    }
    ensureFreeSpace(needed, newpicsdir, "the frame files");
}

void writeFrameFiles(const FrameList& frames, const std::string& newpicsdir,
                     const std::stop_token& stop, const LinkFile& link)
{
    bool linking = true;
    long long frame = 0;
    for (const FrameRun& run : frames) {
        std::string linkTarget = run.picture;
        for (long long i = 0; i < run.frames; ++i) {
            throwIfStopped(stop);
            const std::string frameFile = framePath(newpicsdir, ++frame);
            if (linking) {
                const std::error_code error = linkReplacing(link, linkTarget, frameFile);
                if (!error) {
                    continue;
                }
                if (error == std::errc::too_many_links) {
                    copyFrame(run.picture, frameFile);
                    linkTarget = frameFile;
                    continue;
                }
                if (!refusesLinks(error)) {
                    throw std::runtime_error("cannot write the frame file " + frameFile +
                                             " (a link to " + linkTarget + "): " + error.message());
                }
                linking = false;
            }
            copyFrame(run.picture, frameFile);
        }
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/file_helpers.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "base/child_process.h"
#include "base/file_content.h"
#include "base/name_order.h"
#include "base/path_text.h"

namespace fs = std::filesystem;

namespace {

// Compares ASCII letters case-insensitively and every other byte as it is: the system files'
// names are ASCII.
bool equalIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    // The sizes are compared first because std::equal is given no end for b and would read past a
    // shorter one.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// Whether the name's suffix, after its last dot, is one of suffixes in any letter case.
bool hasSuffixAmong(std::string_view name, std::initializer_list<std::string_view> suffixes)
{
    const auto dot = name.find_last_of('.');
    // A name without a dot has no suffix, so a file called just "json" is no match. A leading dot
    // does count: ".xmp" has the suffix "xmp".
    if (dot == std::string_view::npos) {
        return false;
    }
    const std::string_view suffix = name.substr(dot + 1);
    return std::any_of(suffixes.begin(), suffixes.end(), [&](std::string_view candidate) {
        return equalIgnoringAsciiCase(suffix, candidate);
    });
}

std::vector<std::string> listNames(const std::string& folder, bool visibleOnly)
{
    std::vector<std::string> names;
    std::error_code error;
    // Both the constructor and increment report through error instead of throwing, and a failure
    // of either ends the loop. The test after the loop tells that from a normal end.
    for (fs::directory_iterator entry(pathOf(folder), error), end; !error && entry != end;
         entry.increment(error)) {
        std::string name = textOf(entry->path().filename());
        if (!visibleOnly || !isHiddenEntryName(name)) {
            names.push_back(std::move(name));
        }
    }
    // A listing that breaks off halfway throws too, so a caller never takes part of a folder for
    // the whole.
    if (error) {
        throw std::runtime_error("cannot list the folder " + folder + ": " + error.message());
    }
    // Sorted while they are still bare names, so that the sort keys need not carry the folder.
    sortNaturally(names);
    for (std::string& name : names) {
        name = folder + "/" + name;
    }
    return names;
}

}  // namespace

std::vector<std::string> listFolder(const std::string& folder)
{
    return listNames(folder, false);
}

bool isHiddenEntryName(const std::string& name)
{
    if (name.starts_with('.')) {
        return true;
    }
    for (const std::string_view system : {"Thumbs.db", "ehthumbs.db", "desktop.ini"}) {
        if (equalIgnoringAsciiCase(name, system)) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> listVisibleEntries(const std::string& folder)
{
    return listNames(folder, true);
}

bool isSidecarName(const std::string& name)
{
    return hasSuffixAmong(name, {"aae", "xmp", "thm", "json"});
}

bool isSvgName(const std::string& name)
{
    return hasSuffixAmong(name, {"svg", "svgz"});
}

namespace {

constexpr std::string_view kCaptionsFileName = "captions.txt";

}  // namespace

bool isCaptionsFileName(const std::string& name)
{
    return name.size() == kCaptionsFileName.size() &&
           equalIgnoringAsciiCase(name, kCaptionsFileName);
}

std::string captionsFilePath(const std::string& folder)
{
    return folder + "/" + std::string(kCaptionsFileName);
}

PictureFolderListing listPictureEntries(const std::string& folder)
{
    PictureFolderListing listing;
    for (std::string& entry : listVisibleEntries(folder)) {
        // Drops the folder and the one "/" that listNames put in: with folder "pics", "pics/a.jpg"
        // is cut at 5 and gives "a.jpg".
        std::string name = entry.substr(folder.size() + 1);
        std::error_code error;
        // Follows links, so a link to a folder counts as one. On an error the answer is false and
        // the entry goes on to the tests below.
        if (fs::is_directory(pathOf(entry), error)) {
            listing.foldersPassedOver.push_back(std::move(name));
            continue;
        }
        // A file that cannot be read gives no bytes, which contentOf judges as other, so only its
        // name can still pass it over.
        const std::vector<unsigned char> start = readFileStart(entry);
        const FileContent content = contentOf(start.data(), start.size());
        if (isSidecarName(name) || isSvgName(name) || isCaptionsFileName(name) ||
            content == FileContent::video || content == FileContent::svgDrawing) {
            listing.passedOver.push_back(std::move(name));
        } else {
            listing.entries.push_back(std::move(entry));
        }
    }
    return listing;
}

bool canOpenToRead(const std::string& path)
{
    // The temporary ReadableFile closes the file again at the end of this statement.
    return ReadableFile(path).isRegularFile();
}

bool readFilePrefix(const std::string& path, std::size_t atMost, std::vector<unsigned char>& bytes)
{
    return ReadableFile(path).readPrefix(atMost, bytes);
}

bool readWholeFile(const std::string& path, std::vector<unsigned char>& bytes)
{
    // SIZE_MAX sets no bound of its own, so the file's size decides how much is read.
    return readFilePrefix(path, SIZE_MAX, bytes);
}

void removeImg(const std::string& path, const RemovalCommand& command)
{
    std::error_code error;
    const fs::path folder = pathOf(path);
    // Taken before the removal, because fs::remove_all reports no error for a missing path and
    // could not tell that case from success. symlink_status does not follow a link, so a link to a
    // folder does not count as existed.
    const bool existed = fs::is_directory(fs::symlink_status(folder, error));
    fs::remove_all(folder, error);
    if ((existed && !error) || command.program.empty()) {
        return;
    }
    auto arguments = command.leadingArguments;
    arguments.push_back(path);
    ChildProcess removal(command.program, arguments);
    removal.waitForExit(std::chrono::milliseconds(-1));
}

void removevd(const std::string& path, std::ostream& out)
{
    std::error_code error;
    // For a missing path fs::remove returns false and sets no error, so the return value has to be
    // tested.
    if (!fs::remove(pathOf(path), error) || error) {
        out << "not found:" << path << std::endl;
    }
}

void waitSettled(const std::string& path, const PauseFn& pause)
{
    // Starting from 0 lets an empty file return at once, without a pause. Sizes read as 5, 9 and 9
    // take two pauses: 5 differs from 0, 9 differs from 5, and the third reading agrees.
    std::uintmax_t previous = 0;
    for (;;) {
        std::error_code error;
        const auto size = fs::file_size(pathOf(path), error);
        if (error || size == previous) {
            return;
        }
        previous = size;
        pause(kSettleInterval);
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/file_helpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "base/child_process.h"
#include "base/file_content.h"
#include "base/name_order.h"

namespace fs = std::filesystem;

RemovalCommand systemRemovalCommand()
{
    return {"/bin/rm", {"-rf", "--"}};
}

namespace {

// Compares ASCII letters case-insensitively and every other byte as it is: the system files'
// names are ASCII.
bool equalIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

std::vector<std::string> listNames(const std::string& folder, bool visibleOnly)
{
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        std::string name = entry->path().filename().string();
        if (!visibleOnly || !isHiddenEntryName(name)) {
            names.push_back(std::move(name));
        }
    }
    if (error) {
        throw std::runtime_error("cannot list the folder " + folder + ": " + error.message());
    }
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
    const auto dot = name.find_last_of('.');
    if (dot == std::string::npos) {
        return false;
    }
    const std::string_view suffix = std::string_view(name).substr(dot + 1);
    for (const std::string_view sidecar : {"aae", "xmp", "thm", "json"}) {
        if (equalIgnoringAsciiCase(suffix, sidecar)) {
            return true;
        }
    }
    return false;
}

PictureFolderListing listPictureEntries(const std::string& folder)
{
    PictureFolderListing listing;
    for (std::string& entry : listVisibleEntries(folder)) {
        const std::string name = entry.substr(folder.size() + 1);
        const std::vector<unsigned char> start = readFileStart(entry);
        if (isSidecarName(name) || contentOf(start.data(), start.size()) == FileContent::video) {
            listing.passedOver.push_back(name);
        } else {
            listing.entries.push_back(std::move(entry));
        }
    }
    return listing;
}

namespace {

// Opens a file for reading without blocking, so that a FIFO or a device under a picture's
// name cannot hold the job: the type is checked before anything is read. Returns the
// descriptor and the file's facts, or -1 when it cannot be opened.
int openWithoutBlocking(const std::string& path, struct stat& info)
{
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0 && ::fstat(fd, &info) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

bool canOpenToRead(const std::string& path)
{
    struct stat info {};
    const int fd = openWithoutBlocking(path, info);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return S_ISREG(info.st_mode);
}

bool readFilePrefix(const std::string& path, std::size_t atMost, std::vector<unsigned char>& bytes)
{
    struct stat info {};
    const int fd = openWithoutBlocking(path, info);
    if (fd < 0) {
        return false;
    }
    bool ok =
        S_ISREG(info.st_mode) && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0;
    if (ok) {
        bytes.resize(std::min(static_cast<std::size_t>(info.st_size), atMost));
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                ok = got == 0;  // the file shrank while being read: take what is there
                bytes.resize(done);
                break;
            }
            done += static_cast<std::size_t>(got);
        }
    }
    ::close(fd);
    return ok;
}

bool readWholeFile(const std::string& path, std::vector<unsigned char>& bytes)
{
    return readFilePrefix(path, SIZE_MAX, bytes);
}

void removeImg(const std::string& path, const RemovalCommand& command)
{
    std::error_code error;
    const bool existed = fs::is_directory(fs::symlink_status(path, error));
    fs::remove_all(path, error);
    if (existed && !error) {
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
    if (!fs::remove(path, error) || error) {
        out << "not found:" << path << std::endl;
    }
}

void waitSettled(const std::string& path, const PauseFn& pause)
{
    std::uintmax_t previous = 0;
    for (;;) {
        std::error_code error;
        const auto size = fs::file_size(path, error);
        if (error || size == previous) {
            return;
        }
        previous = size;
        pause(kSettleInterval);
    }
}

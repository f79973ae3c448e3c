// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

std::error_code lastError()
{
    return {errno, std::generic_category()};
}

// What glibc's pathconf answers for the link limit of a file system it has no table entry
// for (tmpfs, btrfs, overlayfs, NFS, ZFS, ...): POSIX's minimum, LINK_MAX, not the file
// system's limit, which is mostly far higher. No file system glibc knows has this limit.
constexpr long kUnknownLinkLimit = 127;

}  // namespace

ReadableFile::ReadableFile(const std::string& path) : path_(path)
{
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error_ = lastError();
        return;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error_ = lastError();
        ::close(fd);
        return;
    }
    handle_ = fd;
    regular_ = S_ISREG(info.st_mode);
    size_ = static_cast<std::uint64_t>(info.st_size);
}

ReadableFile::~ReadableFile()
{
    if (handle_ >= 0) {
        ::close(static_cast<int>(handle_));
    }
}

bool ReadableFile::readPrefix(std::size_t atMost, std::vector<unsigned char>& bytes)
{
    const int fd = static_cast<int>(handle_);
    // Opened without blocking to be safe from FIFOs; a regular file's reads are read whole.
    if (!regular_ || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        return false;
    }
    bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size_, atMost)));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            bytes.resize(done);
            return got == 0;  // the file shrank while being read: take what is there
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

std::string ReadableFile::nameForReopening() const
{
    return "/proc/self/fd/" + std::to_string(handle_);
}

std::optional<FileIdentity> fileIdentity(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return FileIdentity{.volume = static_cast<std::uint64_t>(info.st_dev),
                        .file = static_cast<std::uint64_t>(info.st_ino)};
}

std::optional<std::uintmax_t> hardLinkLimit(const std::string& folder)
{
    const long limit = ::pathconf(folder.c_str(), _PC_LINK_MAX);
    if (limit < 0 || limit == kUnknownLinkLimit) {
        return std::nullopt;
    }
    return std::max<std::uintmax_t>(static_cast<std::uintmax_t>(limit), 1);
}

bool meansNoHardLinks(const std::error_code& error)
{
    // Linux's FAT answers EPERM, which also means a link that protected_hardlinks forbids.
    return error == std::errc::operation_not_supported || error == std::errc::not_supported;
}

std::error_code folderAccessError(const std::string& folder)
{
    return ::access(folder.c_str(), R_OK | X_OK) == 0 ? std::error_code() : lastError();
}

RemovalCommand systemRemovalCommand()
{
    return {"/bin/rm", {"-rf", "--"}};
}

HeldFolder::HeldFolder(const std::string& folder)
    : descriptor_(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC))
{
    if (descriptor_ < 0) {
        error_ = lastError();
    }
}

HeldFolder::~HeldFolder()
{
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

std::string HeldFolder::entryPath(std::string_view name) const
{
    return "/proc/self/fd/" + std::to_string(descriptor_) + "/" + std::string(name);
}

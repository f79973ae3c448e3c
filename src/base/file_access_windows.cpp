// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/file_access.h"

#include <windows.h>

#include <algorithm>

#include "base/wide_text.h"

namespace {

std::error_code lastError()
{
    return {static_cast<int>(::GetLastError()), std::system_category()};
}

// Opens what path names, a folder too (FILE_FLAG_BACKUP_SEMANTICS), sharing it with every
// other reader, writer and remover; INVALID_HANDLE_VALUE when it cannot.
HANDLE openShared(const std::string& path, DWORD access)
{
    return ::CreateFileW(wideOf(path).c_str(), access,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

HANDLE handleOf(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

// NTFS's limit of names per file.
constexpr std::uintmax_t kNtfsLinkLimit = 1023;

}  // namespace

ReadableFile::ReadableFile(const std::string& path) : path_(path)
{
    const HANDLE file = openShared(path, GENERIC_READ);
    if (file == INVALID_HANDLE_VALUE) {
        error_ = lastError();
        return;
    }
    handle_ = reinterpret_cast<std::intptr_t>(file);
    // A character device (NUL, CON, COM1) or a pipe is no regular file.
    if (::GetFileType(file) != FILE_TYPE_DISK) {
        return;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file, &info)) {
        error_ = lastError();
        return;
    }
    regular_ = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    size_ = (std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

ReadableFile::~ReadableFile()
{
    if (handle_ != -1) {
        ::CloseHandle(handleOf(handle_));
    }
}

bool ReadableFile::readPrefix(std::size_t atMost, std::vector<unsigned char>& bytes)
{
    if (!regular_) {
        return false;
    }
    bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size_, atMost)));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD wanted = DWORD(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD got = 0;
        if (!::ReadFile(handleOf(handle_), bytes.data() + done, wanted, &got, nullptr)) {
            bytes.resize(done);
            return false;
        }
        if (got == 0) {
            bytes.resize(done);  // the file shrank while being read: take what is there
            return true;
        }
        done += got;
    }
    return true;
}

std::string ReadableFile::nameForReopening() const
{
    return path_;
}

std::optional<FileIdentity> fileIdentity(const std::string& path)
{
    const HANDLE file = openShared(path, FILE_READ_ATTRIBUTES);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::optional<FileIdentity> identity;
    // The 128-bit id, unique on ReFS too, whose 64-bit file index need not be; the 64-bit one
    // where the file system cannot give it (FAT32 before Windows 10, older systems).
    FILE_ID_INFO id{};
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandleEx(file, FileIdInfo, &id, sizeof id)) {
        std::uint64_t high = 0;
        std::uint64_t low = 0;
        static_assert(sizeof id.FileId.Identifier == sizeof high + sizeof low);
        std::copy_n(id.FileId.Identifier, sizeof low, reinterpret_cast<BYTE*>(&low));
        std::copy_n(id.FileId.Identifier + sizeof low, sizeof high, reinterpret_cast<BYTE*>(&high));
        identity = FileIdentity{.volume = id.VolumeSerialNumber, .fileHigh = high, .file = low};
    } else if (::GetFileInformationByHandle(file, &info)) {
        identity =
            FileIdentity{.volume = info.dwVolumeSerialNumber,
                         .file = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    }
    ::CloseHandle(file);
    return identity;
}

std::optional<std::uintmax_t> hardLinkLimit(const std::string& folder)
{
    const std::wstring path = wideOf(folder);
    std::wstring volume(MAX_PATH + 1, L'\0');
    wchar_t fileSystem[MAX_PATH + 1] = {};
    if (!::GetVolumePathNameW(path.c_str(), volume.data(), DWORD(volume.size())) ||
        !::GetVolumeInformationW(volume.c_str(), nullptr, 0, nullptr, nullptr, nullptr, fileSystem,
                                 MAX_PATH + 1)) {
        return std::nullopt;
    }
    // Other file systems with links (ReFS) are left unknown: a link refused for the limit
    // gets a fresh copy all the same.
    if (std::wstring_view(fileSystem) == L"NTFS") {
        return kNtfsLinkLimit;
    }
    return std::nullopt;
}

bool meansNoHardLinks(const std::error_code& error)
{
    // MinGW's std::system_category keeps ERROR_INVALID_FUNCTION as it is and gives
    // ERROR_NOT_SUPPORTED as ENOSYS, neither of which std::errc's "not supported" matches.
    return error.category() == std::system_category() &&
           (error.value() == ERROR_INVALID_FUNCTION || error.value() == ERROR_NOT_SUPPORTED);
}

std::error_code folderAccessError(const std::string& folder)
{
    const HANDLE opened =
        ::CreateFileW(wideOf(folder).c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        return lastError();
    }
    ::CloseHandle(opened);
    return {};
}

RemovalCommand systemRemovalCommand()
{
    return {};
}

HeldFolder::HeldFolder(const std::string& folder) : folder_(folder) {}

HeldFolder::~HeldFolder() = default;

std::string HeldFolder::entryPath(std::string_view name) const
{
    return folder_ + "/" + std::string(name);
}

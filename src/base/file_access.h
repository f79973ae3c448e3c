// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// The file calls that differ between POSIX and Windows. A path is as everywhere in the
// program: its bytes on POSIX, UTF-8 on Windows.

// A file opened for reading without blocking, so that a FIFO or a device under its name cannot
// hold the caller: its type is known before anything is read. Closed on destruction.
class ReadableFile {
public:
    explicit ReadableFile(const std::string& path);
    ~ReadableFile();
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;

    // Why the file could not be opened, or its facts not read; none when it is open.
    const std::error_code& error() const { return error_; }

    // Whether it is open and a regular file: on Windows, a disk file that is no folder.
    bool isRegularFile() const { return regular_; }

    // Reads the file's first atMost bytes at most into bytes, reusing their storage; a file
    // that shrinks meanwhile gives what is left of it. False, bytes untouched, when it is no
    // regular file; false when a read fails.
    bool readPrefix(std::size_t atMost, std::vector<unsigned char>& bytes);

    // The name under which another library (FFmpeg) opens the file again. On POSIX it names
    // this very open file (/proc/self/fd/N), whatever has become of its path since; Windows
    // has no name for an open handle, and it is the path itself, as UTF-8.
    std::string nameForReopening() const;

private:
    std::intptr_t handle_ = -1;  // the descriptor, or the HANDLE on Windows; -1 when not open
    std::string path_;
    std::error_code error_;
    bool regular_ = false;
    std::uint64_t size_ = 0;  // when opened
};

// What tells one file from another: two paths have the same identity exactly when they
// name one file, such as two hard links to it. On POSIX the device and inode; on Windows the
// volume's serial number and the file's id on it.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t fileHigh = 0;  // on Windows, the upper half of the 128-bit ids of ReFS
    std::uint64_t file = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file path names, symbolic links followed; none when it cannot be
// reached.
std::optional<FileIdentity> fileIdentity(const std::string& path);

// How many names one file may have in the folder's file system; none when it is unlimited or
// unknown.
std::optional<std::uintmax_t> hardLinkLimit(const std::string& folder);

// Whether the error of a hard link (as std::filesystem::create_hard_link gives it) says that
// the file system makes no hard links at all, as FAT32 and exFAT do: the system's "not
// supported", which on Windows is ERROR_INVALID_FUNCTION or ERROR_NOT_SUPPORTED.
bool meansNoHardLinks(const std::error_code& error);

// Why this program cannot list the folder and reach its entries; none when it can.
std::error_code folderAccessError(const std::string& folder);

// The system's quiet, recursive folder removal, given the folder as the last argument. The
// program is empty where the system has none that starts without a shell: on Windows, whose
// rd is a cmd.exe built-in, and children are never started through a shell.
struct RemovalCommand {
    std::string program;
    std::vector<std::string> leadingArguments;
};

RemovalCommand systemRemovalCommand();

// A folder held open, so that its entries can be named whatever the bytes of its own path.
// For a path that a QString cannot carry, which only POSIX has (bytes that are no UTF-8):
// there the entries are named through the open folder, /proc/self/fd/N/<entry>, in plain
// ASCII. On Windows nothing is held and an entry is named by the folder's path. Closed on
// destruction.
class HeldFolder {
public:
    explicit HeldFolder(const std::string& folder);
    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    // Why the folder could not be opened; none when it is held.
    const std::error_code& error() const { return error_; }

    // The path of the folder's entry of this name, while the folder is held.
    std::string entryPath(std::string_view name) const;

private:
    int descriptor_ = -1;  // POSIX only
    std::string folder_;   // Windows only
    std::error_code error_;
};

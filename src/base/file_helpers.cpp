#include "base/file_helpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "base/child_process.h"
#include "base/name_order.h"

namespace fs = std::filesystem;

RemovalCommand systemRemovalCommand()
{
    return {"/bin/rm", {"-rf", "--"}};
}

std::vector<std::string> listFolder(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        names.push_back(entry->path().filename().string());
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

bool readWholeFile(const std::string& path, std::vector<unsigned char>& bytes)
{
    // Opened without blocking, so that a FIFO or a device under a picture's name cannot hold
    // the job: the type is checked before anything is read.
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
              ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(info.st_size));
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

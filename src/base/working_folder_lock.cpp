// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/working_folder_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QFile>
#include <QLockFile>
#include <QString>

namespace {

// The lock file's name as QLockFile takes it. A QString cannot hold bytes that are not
// UTF-8 (a folder named "caf\xe9" would become "caf\xef\xbf\xbd", another folder), so a
// path that does not survive the way there and back is reached through the open folder
// instead: /proc/self/fd/N/.vexilo.lock names the same file in plain ASCII.
QString lockFileName(const std::string& workingFolder, int& folder, std::string& failure)
{
    const std::string path = workingFolder + "/" + kLockFileName;
    const QString name = QFile::decodeName(QByteArray::fromStdString(path));
    if (QFile::encodeName(name).toStdString() == path) {
        return name;
    }
    folder = ::open(workingFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        failure = "cannot open the working folder " + workingFolder + ": " + std::strerror(errno);
        return {};
    }
    return QStringLiteral("/proc/self/fd/%1/%2").arg(folder).arg(QLatin1String(kLockFileName));
}

}  // namespace

WorkingFolderLock::WorkingFolderLock(const std::string& workingFolder)
{
    const QString name = lockFileName(workingFolder, folder_, refusal_);
    if (name.isEmpty()) {
        return;
    }
    lock_ = std::make_unique<QLockFile>(name);
    // A job may run for hours: a lock counts as stale only when the program that holds it
    // is gone (QLockFile reads its PID, program name and host from the file), never by age.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) {
        outcome_ = Outcome::taken;
        return;
    }
    const std::string lockFile = workingFolder + "/" + kLockFileName;
    switch (lock_->error()) {
        case QLockFile::LockFailedError: {
            outcome_ = Outcome::heldByAnotherJob;
            refusal_ = "another job is using the working folder " + workingFolder + ": ";
            qint64 pid = 0;
            QString host;
            QString program;
            if (lock_->getLockInfo(&pid, &host, &program)) {
                refusal_ += (program.isEmpty() ? std::string("a program") : program.toStdString()) +
                            " (process " + std::to_string(pid) +
                            (host.isEmpty() ? std::string() : " on " + host.toStdString()) +
                            ") holds its lock file " + lockFile;
            } else {
                refusal_ += "its lock file " + lockFile + " is held";
            }
            break;
        }
        case QLockFile::PermissionError:
            refusal_ = "cannot make the lock file " + lockFile +
                       ": no permission to write in the working folder";
            break;
        default:
            refusal_ = "cannot make the lock file " + lockFile;
            break;
    }
}

WorkingFolderLock::~WorkingFolderLock()
{
    lock_.reset();  // removes the lock file
    if (folder_ >= 0) {
        ::close(folder_);
    }
}

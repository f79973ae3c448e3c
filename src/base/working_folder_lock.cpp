// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/working_folder_lock.h"

#include <QLockFile>
#include <QString>

#include "base/file_access.h"
#include "base/path_text.h"

namespace {

// The lock file's name as QLockFile takes it. A QString cannot hold bytes that are not
// UTF-8 (a folder named "caf\xe9" would become "caf\xef\xbf\xbd", another folder), so a
// path that does not survive the way there and back is reached through the open folder
// instead (HeldFolder), by a name that does. Only POSIX has such paths.
QString lockFileName(const std::string& workingFolder, std::unique_ptr<HeldFolder>& folder,
                     std::string& failure)
{
    const std::string path = workingFolder + "/" + kLockFileName;
    const QString name = qtPathOf(path);
    if (textOfQtPath(name) == path) {
        return name;
    }
    folder = std::make_unique<HeldFolder>(workingFolder);
    if (folder->error()) {
        failure =
            "cannot open the working folder " + workingFolder + ": " + folder->error().message();
        return {};
    }
    return qtPathOf(folder->entryPath(kLockFileName));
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
    lock_.reset();  // removes the lock file, before the folder it is reached through goes
}

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <memory>
#include <string>

class HeldFolder;
class QLockFile;

// One job at a time in a working folder: the lock file .vexilo.lock in the folder, held
// while the object lives and removed when it goes. A lock file that a program left behind
// when it ended without removing it (a crash, a kill, a power cut) is taken over; one held
// by a program still running is not, however long it has been held.
class WorkingFolderLock {
public:
    enum class Outcome {
        taken,
        heldByAnotherJob,
        failed,  // the lock file cannot be made (a folder that cannot be written, ...)
    };

    explicit WorkingFolderLock(const std::string& workingFolder);
    ~WorkingFolderLock();
    WorkingFolderLock(const WorkingFolderLock&) = delete;
    WorkingFolderLock& operator=(const WorkingFolderLock&) = delete;

    Outcome outcome() const { return outcome_; }

    // One plain line on why the lock was not taken, naming the folder and, when known, the
    // program that holds it; empty when it was taken.
    const std::string& refusal() const { return refusal_; }

private:
    // The folder, when the lock file is reached through it; goes after the lock.
    std::unique_ptr<HeldFolder> folder_;
    std::unique_ptr<QLockFile> lock_;
    Outcome outcome_ = Outcome::failed;
    std::string refusal_;
};

// The name of the lock file in the working folder.
inline constexpr const char* kLockFileName = ".vexilo.lock";

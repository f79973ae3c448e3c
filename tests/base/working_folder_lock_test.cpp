// SPDX-License-Identifier: GPL-3.0-or-later

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <QString>
#include <QSysInfo>

#include "base/working_folder_lock.h"
#include "support/temp_work_folder.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

using Outcome = WorkingFolderLock::Outcome;

// Two takers of one folder's lock, one after the other, while the first still holds it.
void expectOneHolderAtATime(const fs::path& folder)
{
    {
        const WorkingFolderLock first(folder.string());
        ASSERT_EQ(first.outcome(), Outcome::taken) << first.refusal();
        EXPECT_EQ(first.refusal(), "");
        EXPECT_TRUE(fs::is_regular_file(folder / kLockFileName));

        const WorkingFolderLock second(folder.string());
        EXPECT_EQ(second.outcome(), Outcome::heldByAnotherJob);
        const std::string& refusal = second.refusal();
        EXPECT_EQ(refusal.rfind("another job is using the working folder " + folder.string(), 0),
                  0u)
            << refusal;
        EXPECT_NE(refusal.find("(process " + std::to_string(::getpid())), std::string::npos)
            << refusal;
        EXPECT_TRUE(fs::is_regular_file(folder / kLockFileName));
    }
    EXPECT_FALSE(fs::exists(folder / kLockFileName));
    const WorkingFolderLock next(folder.string());
    EXPECT_EQ(next.outcome(), Outcome::taken) << next.refusal();
}

}  // namespace

TEST(WorkingFolderLock, OneJobAtATimeHoldsIt)
{
    TempWorkFolder work;
    expectOneHolderAtATime(work.path());
    EXPECT_TRUE(fs::is_empty(work.path()));
}

// Paths are bytes: a folder name that is not UTF-8 is neither refused nor turned into
// another name.
TEST(WorkingFolderLock, AFolderNamedInBytesThatAreNoUtf8)
{
    TempWorkFolder work;
    const fs::path folder = work / "caf\xe9";
    fs::create_directory(folder);
    expectOneHolderAtATime(folder);
    EXPECT_EQ(entryNames(work.path()), std::vector<std::string>{"caf\xe9"});
    EXPECT_TRUE(fs::is_empty(folder));
}

// A lock file left by a program that was killed or crashed: its process is gone.
TEST(WorkingFolderLock, ALockLeftByAProgramThatIsGoneIsTakenOver)
{
    TempWorkFolder work;
    const pid_t gone = ::fork();
    if (gone == 0) {
        ::_exit(0);
    }
    ASSERT_GT(gone, 0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    // QLockFile's own lines: PID, program, host.
    writeBytes(work / kLockFileName, std::to_string(gone) + "\nvexilo\n" +
                                         QSysInfo::machineHostName().toStdString() + "\n");

    {
        const WorkingFolderLock lock(work.str());
        EXPECT_EQ(lock.outcome(), Outcome::taken) << lock.refusal();
        EXPECT_EQ(readAll(work / kLockFileName).rfind(std::to_string(::getpid()) + "\n", 0), 0u);
    }
    EXPECT_TRUE(fs::is_empty(work.path()));
}

TEST(WorkingFolderLock, AFolderThatIsNotThereCannotBeLocked)
{
    TempWorkFolder work;
    const WorkingFolderLock lock((work / "gone").string());
    EXPECT_EQ(lock.outcome(), Outcome::failed);
    EXPECT_EQ(lock.refusal(),
              "cannot make the lock file " + (work / "gone").string() + "/" + kLockFileName);
    EXPECT_TRUE(fs::is_empty(work.path()));
}

// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/working_folder.h"

#include <iostream>
#include <stdexcept>
#include <system_error>

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>

#include "base/work_folders.h"
#include "soundtrack/ffmpeg_runs.h"

namespace fs = std::filesystem;

namespace {

bool nameTaken(const fs::path& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// A translated text with its %1 replaced by a path, byte for byte.
std::string withPath(const QString& text, const fs::path& path)
{
    std::string result = text.toStdString();
    if (const auto at = result.find("%1"); at != std::string::npos) {
        result.replace(at, 2, path.string());
    }
    return result;
}

[[noreturn]] void fail(const std::string& what, const fs::path& path, const std::error_code& error)
{
    throw std::runtime_error(what + " " + path.string() + ": " + error.message());
}

}  // namespace

void prepareWorkingFolder(const fs::path& folder, const WorkingFolderSupplies& supplies)
{
    std::error_code error;
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder)) {
        fail(QCoreApplication::translate("CommandLine", "cannot make the working folder")
                 .toStdString(),
             folder, error ? error : std::make_error_code(std::errc::not_a_directory));
    }

    const fs::path backpic = WorkFolders(folder.string()).backpic;
    if (!nameTaken(backpic) && !fs::copy_file(supplies.templatePicture, backpic, error)) {
        fail(withPath(QCoreApplication::translate("CommandLine",
                                                  "cannot copy the template picture %1 to"),
                      supplies.templatePicture),
             backpic, error);
    }

    const fs::path ffmpeg = ffmpegPath(folder.string());
    if (!supplies.ffmpeg.empty() && !nameTaken(ffmpeg)) {
        fs::create_symlink(supplies.ffmpeg, ffmpeg, error);
        if (error) {
            fail(QCoreApplication::translate("CommandLine", "cannot make the link").toStdString(),
                 ffmpeg, error);
        }
    }
}

WorkingFolderSupplies installedSupplies()
{
    const fs::path program =
        QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    return {(program / VEXILO_DATA_FROM_PROGRAM / "backpic.png").lexically_normal(),
            QFile::encodeName(ffmpeg).toStdString()};
}

bool enterWorkingFolder(const fs::path& folder)
{
    try {
        prepareWorkingFolder(folder, installedSupplies());
        if (!nameTaken(ffmpegPath(folder.string()))) {
            std::cerr << withPath(QCoreApplication::translate(
                                      "CommandLine",
                                      "vexilo: no ffmpeg found on the search path; "
                                      "music can be added once %1 exists"),
                                  ffmpegPath(folder.string()))
                      << std::endl;
        }
        fs::current_path(folder);
        return true;
    } catch (const std::exception& failure) {
        std::cerr << "vexilo: " << failure.what() << std::endl;
        return false;
    }
}

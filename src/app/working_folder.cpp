// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/working_folder.h"

#include <iostream>
#include <stdexcept>
#include <system_error>

#include <QCoreApplication>
#include <QStandardPaths>

#include "base/path_text.h"
#include "base/work_folders.h"
#include "soundtrack/ffmpeg_runs.h"

namespace fs = std::filesystem;

namespace {

// Fills a working folder from the installed supplies and then makes it the current directory.
// enterWorkingFolder looks the supplies up, has prepareWorkingFolder put them in place, and turns
// an exception from either into a line on standard error and false. A supply goes in only where
// its name is free, so a second run leaves the entries of the first alone. Names are checked
// without following links, so even a dangling link counts as taken.
bool nameTaken(const fs::path& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// A translated text with its %1 replaced by a path, byte for byte.
std::string withPath(const QString& text, const fs::path& path)
{
    std::string result = text.toStdString();
    // The path goes in after the conversion to std::string, since a QString cannot hold bytes that
    // are not UTF-8. Only the first %1 is replaced.
    if (const auto at = result.find("%1"); at != std::string::npos) {
        result.replace(at, 2, textOf(path));
    }
    return result;
}

[[noreturn]] void fail(const std::string& what, const fs::path& path, const std::error_code& error)
{
    throw std::runtime_error(what + " " + textOf(path) + ": " + error.message());
}

}  // namespace

void prepareWorkingFolder(const fs::path& folder, const WorkingFolderSupplies& supplies)
{
    std::error_code error;
    fs::create_directories(folder, error);
    // error can be unset when the path is no directory; not_a_directory then gives the message its
    // reason.
    if (error || !fs::is_directory(folder)) {
        fail(QCoreApplication::translate("CommandLine", "cannot make the working folder")
                 .toStdString(),
             folder, error ? error : std::make_error_code(std::errc::not_a_directory));
    }

    const fs::path backpic = pathOf(WorkFolders(textOf(folder)).backpic);
    // copy_file without options refuses an existing target, so a file that appears after the check
    // is not overwritten either.
    if (!nameTaken(backpic) && !fs::copy_file(supplies.templatePicture, backpic, error)) {
        fail(withPath(QCoreApplication::translate("CommandLine",
                                                  "cannot copy the template picture %1 to"),
                      supplies.templatePicture),
             backpic, error);
    }

    const fs::path ffmpeg = pathOf(ffmpegPath(textOf(folder)));
    // With no ffmpeg known this step is skipped without failing; enterWorkingFolder then warns.
    if (!supplies.ffmpeg.empty() && !nameTaken(ffmpeg)) {
        fs::create_symlink(supplies.ffmpeg, ffmpeg, error);
        // Windows lets only administrators and developers make symbolic links: there the
        // folder gets a hard link, or on another drive a copy.
        if (error) {
            error.clear();
            fs::create_hard_link(supplies.ffmpeg, ffmpeg, error);
        }
        if (error) {
            error.clear();
            fs::copy_file(supplies.ffmpeg, ffmpeg, error);
        }
        // Only the last attempt's error is left here, so a failed symbolic link followed by a
        // working hard link passes.
        if (error) {
            fail(QCoreApplication::translate("CommandLine", "cannot make the link").toStdString(),
                 ffmpeg, error);
        }
    }
}

WorkingFolderSupplies installedSupplies()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    const fs::path program = pathOf(textOfQtPath(programFolder));
    // The ffmpeg that came with the program (the Windows build's ffmpeg.exe), else the one on
    // the search path.
    QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"), {programFolder});
    if (ffmpeg.isEmpty()) {
        ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    }
    // Normalised as text only: a missing template shows when it is copied.
    return {(program / VEXILO_DATA_FROM_PROGRAM / "backpic.png").lexically_normal(),
            ffmpeg.isEmpty() ? fs::path() : pathOf(textOfQtPath(ffmpeg))};
}

bool enterWorkingFolder(const fs::path& folder)
{
    try {
        prepareWorkingFolder(folder, installedSupplies());
        if (!nameTaken(pathOf(ffmpegPath(textOf(folder))))) {
            std::cerr << withPath(QCoreApplication::translate(
                                      "CommandLine",
                                      "vexilo: no ffmpeg found on the search path; "
                                      "music can be added once %1 exists"),
                                  pathOf(ffmpegPath(textOf(folder))))
                      << std::endl;
        }
        // Done last, so a relative folder means the same place in every step above.
        fs::current_path(folder);
        return true;
    } catch (const std::exception& failure) {
        std::cerr << "vexilo: " << failure.what() << std::endl;
        return false;
    }
}

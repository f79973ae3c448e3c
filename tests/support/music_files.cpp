// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/music_files.h"

#include <stdexcept>

#include <QProcess>
#include <QStringList>

namespace fs = std::filesystem;

// Runs outside programs for tests and uses ffmpeg to make music files.
std::string runTool(const std::string& program, const std::vector<std::string>& arguments)
{
    QStringList args;
    for (const auto& argument : arguments) {
        args << QString::fromStdString(argument);
    }
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QString::fromStdString(program), args);
    // Waits up to 60 seconds; false also comes back when the program could not be started.
    if (!process.waitForFinished(60000)) {
        throw std::runtime_error("cannot run " + program);
    }
    return process.readAllStandardOutput().toStdString();
}

void makeMusic(const fs::path& file, int seconds)
{
    runTool(kSystemFfmpeg,
            {"-v", "error", "-f", "lavfi", "-i",
             "sine=frequency=440:duration=" + std::to_string(seconds), file.string()});
    // runTool reports neither the exit code nor the error output, so a failed ffmpeg run shows
    // here by its missing file.
    if (!fs::exists(file)) {
        throw std::runtime_error("cannot make the music " + file.string());
    }
}

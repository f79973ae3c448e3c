// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <QProcessEnvironment>
#include <QStringList>

#include "job/job_request.h"

// What the command line asks the program to do.
struct StartOptions {
    enum class Action { window, job, help, version, fault };
    Action action = Action::window;
    // Set when the program is to prepare a working folder and work there; unset, the folder
    // it starts in is the working folder, as it is.
    std::optional<std::filesystem::path> workingFolder;
    JobRequest job;     // the job to run without the window, for Action::job
    std::string fault;  // what is wrong with the command line, for Action::fault
};

// Gives the program its name and version, for --version, the window system and the user's
// settings. Call first.
void nameProgram();

// Reads the program's arguments (the first is the program itself), as decodeArguments
// (app/argument_bytes.h) gives them, so that the paths of the options keep the bytes of argv;
// needs no application object. environment gives the per-user working folder of
// --user-folder. A job's paths are made absolute against the current directory; nothing is
// checked on the disk.
StartOptions parseStartOptions(const QStringList& arguments,
                               const QProcessEnvironment& environment);

// The system's environment for parseStartOptions, with the folders it reads (HOME and
// VEXILO_WORKING_FOLDER) decoded as decodeArguments decodes arguments, so that they keep
// their bytes too.
QProcessEnvironment startEnvironment();

// The per-user working folder: $VEXILO_WORKING_FOLDER when set, otherwise ~/Vexilo.
std::filesystem::path userWorkingFolder(const QProcessEnvironment& environment);

// What keeps an entry of this status from being read as music: "a folder, not a file", or
// "not a regular file" for a FIFO, a device or a socket, whose reading can wait for ever.
// Empty for a regular file and where nothing was found.
std::string musicKindFault(const std::filesystem::file_status& status);

// Why the job's inputs cannot be used, or an empty text: the picture folder must be a folder
// that can be listed and entered, the music (when given) a regular file that can be read and
// whose start decodes as sound (soundtrack/music_check). Reads the disk and changes nothing.
std::string jobInputFault(const JobRequest& job);

// Answers --help and --version on standard output and a faulty command line on standard
// error, and returns the exit code: 0, or 2 for a fault. Needs an application object.
int answerStartOptions(const StartOptions& options);

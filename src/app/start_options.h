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

// Gives the program its name and version, for --version and the window system. Call first.
void nameProgram();

// Reads the program's arguments (the first is the program itself); needs no application
// object. environment gives the per-user working folder of --user-folder.
StartOptions parseStartOptions(const QStringList& arguments,
                               const QProcessEnvironment& environment);

// The per-user working folder: $VEXILO_WORKING_FOLDER when set, otherwise ~/Vexilo.
std::filesystem::path userWorkingFolder(const QProcessEnvironment& environment);

// Answers --help and --version on standard output and a faulty command line on standard
// error, and returns the exit code: 0, or 2 for a fault. Needs an application object.
int answerStartOptions(const StartOptions& options);

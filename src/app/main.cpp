// SPDX-License-Identifier: GPL-3.0-or-later

#include <cstdio>
#include <iostream>
#include <memory>

#include <QApplication>

#include "app/argument_bytes.h"
#include "app/console.h"
#include "app/console_job.h"
#include "app/main_window.h"
#include "app/start_options.h"
#include "app/stop_signals.h"
#include "app/translations.h"
#include "app/window_loop.h"
#include "app/working_folder.h"
#include "pictures/picture_header.h"

namespace {

// Qt aborts when its platform plugin finds no display; say so plainly instead.
bool displayKnown()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

// The application object of a job without the window. Words are drawn with Qt's fonts, which
// only a QGuiApplication brings: a job that draws them gets one on the "offscreen" platform,
// which needs no display.
std::unique_ptr<QCoreApplication> jobApplication(int& argc, char** argv, const JobRequest& job)
{
    if (!job.captions && !job.dateCaptions && job.title.empty()) {
        return std::make_unique<QCoreApplication>(argc, argv);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

bool enterChosenFolder(const StartOptions& options)
{
    return !options.workingFolder || enterWorkingFolder(*options.workingFolder);
}

int runWindow(int& argc, char** argv, const StartOptions& options, StopSignals& stopSignals)
{
    if (!displayKnown()) {
        const QCoreApplication app(argc, argv);
        speakUsersLanguage();
        std::fputs(QCoreApplication::translate(
                       "CommandLine",
                       "vexilo: no display found; run it in a desktop session "
                       "(DISPLAY or WAYLAND_DISPLAY set) or set QT_QPA_PLATFORM, or run a job "
                       "with --pictures\n")
                       .toStdString()
                       .c_str(),
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    speakUsersLanguage();
    findPictureReaders();
    QGuiApplication::setDesktopFileName(QStringLiteral("vexilo"));
    if (!enterChosenFolder(options)) {
        return 1;
    }
    MainWindow window;
    return runWindowLoop(window, stopSignals);
}

// Does what the command line asks for; returns the exit status.
int run(int& argc, char** argv, StopSignals& stopSignals)
{
    // The paths keep the bytes of argv on POSIX, valid UTF-8 or not, and every character on
    // Windows.
    const QStringList arguments = programArguments(argc, argv);
    const QProcessEnvironment environment = startEnvironment();
    // The window needs an application object of its own kind, so the arguments are read
    // before there is one; that reading is taken as it is only for the window.
    const StartOptions forTheWindow = parseStartOptions(arguments, environment);
    if (forTheWindow.action == StartOptions::Action::window) {
        return runWindow(argc, argv, forTheWindow, stopSignals);
    }
    // Everything else runs without a display. The arguments are read again once the user's
    // language is installed, so that a fault is told in it.
    const std::unique_ptr<QCoreApplication> app = jobApplication(argc, argv, forTheWindow.job);
    speakUsersLanguage();
    findPictureReaders();
    const StartOptions options = parseStartOptions(arguments, environment);
    if (options.action != StartOptions::Action::job) {
        return answerStartOptions(options);
    }
    // The inputs are checked before the working folder is made or anything in it is touched.
    if (const std::string fault = jobInputFault(options.job); !fault.empty()) {
        std::cerr << "vexilo: " << fault << std::endl;
        return 2;
    }
    if (!enterChosenFolder(options)) {
        return 1;
    }
    return runConsoleJobUntilSignalled(options.job, stopSignals);
}

}  // namespace

int main(int argc, char* argv[])
{
    prepareConsole();
    nameProgram();
    // Before any thread starts, so that no signal finds the program without its handler.
    StopSignals stopSignals;
    const int exitStatus = run(argc, argv, stopSignals);
    // The job is over and its children are gone (the window joined its job thread): a handler
    // holding the program for the end of the session may let it end.
    stopSignals.finished();
    return exitStatus;
}

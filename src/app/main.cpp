#include <cstdio>
#include <iostream>

#include <QApplication>

#include "app/argument_bytes.h"
#include "app/console_job.h"
#include "app/main_window.h"
#include "app/start_options.h"
#include "app/stop_signals.h"
#include "app/window_loop.h"
#include "app/working_folder.h"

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

bool enterChosenFolder(const StartOptions& options)
{
    return !options.workingFolder || enterWorkingFolder(*options.workingFolder);
}

int runWindow(int& argc, char** argv, const StartOptions& options, StopSignals& stopSignals)
{
    if (!displayKnown()) {
        std::fputs(
            "vexilo: no display found; run it in a desktop session "
            "(DISPLAY or WAYLAND_DISPLAY set) or set QT_QPA_PLATFORM, or run a job with "
            "--pictures\n",
            stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("vexilo"));
    if (!enterChosenFolder(options)) {
        return 1;
    }
    MainWindow window;
    return runWindowLoop(window, stopSignals);
}

}  // namespace

int main(int argc, char* argv[])
{
    nameProgram();
    // Before any thread starts, so that no signal finds the program without its handler.
    StopSignals stopSignals;
    // The paths keep the bytes of argv, valid UTF-8 or not.
    const StartOptions options = parseStartOptions(decodeArguments(argc, argv), startEnvironment());
    if (options.action == StartOptions::Action::window) {
        return runWindow(argc, argv, options, stopSignals);
    }
    // Everything else runs without a display.
    QCoreApplication app(argc, argv);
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

#include <cstdio>

#include <QApplication>

#include "app/console_job.h"
#include "app/main_window.h"
#include "app/start_options.h"
#include "app/working_folder.h"
#include "base/job_environment.h"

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

int runWindow(int& argc, char** argv, const StartOptions& options)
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
    window.show();
    return app.exec();
}

}  // namespace

int main(int argc, char* argv[])
{
    nameProgram();
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    const StartOptions options =
        parseStartOptions(arguments, QProcessEnvironment::systemEnvironment());
    if (options.action == StartOptions::Action::window) {
        return runWindow(argc, argv, options);
    }
    // Everything else runs without a display.
    QCoreApplication app(argc, argv);
    if (options.action != StartOptions::Action::job) {
        return answerStartOptions(options);
    }
    if (!enterChosenFolder(options)) {
        return 1;
    }
    return runConsoleJob(options.job, productEnvironment({}));
}

#include <cstdio>

#include <QApplication>

#include "app/console_job.h"
#include "app/main_window.h"
#include "app/start_options.h"
#include "app/translations.h"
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
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The window needs an application object of its own kind, so the arguments are read
    // before there is one; that reading is taken as it is only for the window.
    const StartOptions forTheWindow = parseStartOptions(arguments, environment);
    if (forTheWindow.action == StartOptions::Action::window) {
        return runWindow(argc, argv, forTheWindow);
    }
    // Everything else runs without a display. The arguments are read again once the user's
    // language is installed, so that a fault is told in it.
    QCoreApplication app(argc, argv);
    speakUsersLanguage();
    const StartOptions options = parseStartOptions(arguments, environment);
    if (options.action != StartOptions::Action::job) {
        return answerStartOptions(options);
    }
    if (!enterChosenFolder(options)) {
        return 1;
    }
    return runConsoleJob(options.job, productEnvironment({}));
}

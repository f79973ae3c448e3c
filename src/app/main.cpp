#include <cstdio>

#include <QApplication>

#include "app/main_window.h"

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

}  // namespace

int main(int argc, char* argv[])
{
    if (!displayKnown()) {
        std::fputs(
            "vexilo: no display found; run it in a desktop session "
            "(DISPLAY or WAYLAND_DISPLAY set) or set QT_QPA_PLATFORM\n",
            stderr);
        return 1;
    }
    QApplication app(argc, argv);
    MainWindow window;
    window.show();
    return app.exec();
}

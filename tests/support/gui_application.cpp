// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/gui_application.h"

#include <QGuiApplication>

// Gives tests a Qt application that needs no display.
void needGuiApplication()
{
    if (QCoreApplication::instance()) {
        return;
    }
    // Static because QGuiApplication refers to argc and argv throughout its life.
    static int argc = 1;
    static char name[] = "vexilo_tests";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(argc, argv);
}

// SPDX-License-Identifier: GPL-3.0-or-later

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/start_options.h"
#include "pictures/picture_header.h"

int main(int argc, char* argv[])
{
    // Window tests run without a display unless one is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    nameProgram();
    // The windows remember their settings in a folder of this run's own, never in the user's
    // and never in one that a test program running beside this one shares.
    const QTemporaryDir settingsFolder;
    if (!settingsFolder.isValid()) {
        return 1;
    }
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
    QApplication app(argc, argv);
    // Tests close windows without an event loop to end.
    app.setQuitOnLastWindowClosed(false);
    testing::InitGoogleTest(&argc, argv);
    // As the program does before any job (pictures/picture_header.h says why).
    findPictureReaders();
    return RUN_ALL_TESTS();
}

// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/window_loop.h"

#include <QCoreApplication>
#include <QObject>

#include "app/main_window.h"
#include "app/stop_signals.h"

int runWindowLoop(MainWindow& window, StopSignals& stopSignals)
{
    const auto watcher = watchStopSignals(stopSignals, [&window](int signal) {
        window.stopAndClose();
        QCoreApplication::exit(stopExitCode(signal));
    });
    window.show();
    const int exitCode = QCoreApplication::exec();
    // Closing the last window may also have ended the loop, with its own code.
    const int signal = StopSignals::received();
    return signal != 0 ? stopExitCode(signal) : exitCode;
}

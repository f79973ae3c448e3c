// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/window_loop.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include "app/main_window.h"
#include "app/stop_signals.h"

int runWindowLoop(MainWindow& window, StopSignals& stopSignals)
{
    QSocketNotifier notifier(stopSignals.receiveDescriptor(), QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &window, [&] {
        const int signal = stopSignals.take();
        if (signal == 0) {
            return;
        }
        notifier.setEnabled(false);
        window.close();
        QCoreApplication::exit(128 + signal);
    });
    window.show();
    const int exitCode = QCoreApplication::exec();
    // Closing the last window may also have ended the loop, with its own code.
    return StopSignals::received() != 0 ? 128 + StopSignals::received() : exitCode;
}

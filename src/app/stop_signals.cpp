// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/stop_signals.h"

// Builds the callback for a wake-up: when take() gives 0 it does nothing, otherwise it stops the
// watching before onSignal, so an event loop inside onSignal cannot re-enter it.
std::function<void()> stopSignalHandler(StopSignals& stopSignals,
                                        std::function<void()> stopWatching,
                                        std::function<void(int)> onSignal)
{
    return [&stopSignals, stopWatching = std::move(stopWatching), onSignal = std::move(onSignal)] {
        const int signal = stopSignals.take();
        if (signal == 0) {
            return;
        }
        stopWatching();
        onSignal(signal);
    };
}

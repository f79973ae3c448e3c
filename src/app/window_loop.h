// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class MainWindow;
class StopSignals;

// Shows the window and runs the application's event loop until the user closes the window,
// and returns the loop's exit code. A stop signal (app/stop_signals.h) closes the window
// without the question a user's close may ask (MainWindow::stopAndClose), which asks a running
// job to stop, ends every event loop (a chooser's or a question's included) and makes the
// result the signal's exit status (stopExitCode). The job thread is joined when the window is
// destroyed. Needs a QApplication.
int runWindowLoop(MainWindow& window, StopSignals& stopSignals);

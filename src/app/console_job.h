// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "base/job_environment.h"
#include "job/job_request.h"

class StopSignals;

// Runs one job without the window, in env's working folder, with the driver the window uses.
// Every status text and progress text goes to *env.out as a line of its own, and when a video
// is kept, the path it is kept under in the videos folder last: the video made, also without
// its music when that could not be added, or the video a stop kept once it was whole (the
// silent one, when the stop came while the music was added); the status is 1 for these but
// the first. The reason a job stopped or lost its music goes to *env.err. A working folder
// without backpic.png runs no job: it touches nothing and says how to get a prepared folder.
// Returns the exit status: 0 when the video was made, 1 when the job stopped or did not
// start, or its music could not be added.
int runConsoleJob(const JobRequest& request, const JobEnvironment& env);

// Runs the job as runConsoleJob does in the product's environment (the current directory,
// real pauses, the standard streams), and asks it to stop when one of the stop signals
// arrives, as closing the window does. Returns runConsoleJob's status, or the signal's exit
// status (stopExitCode) when a signal stopped the job.
int runConsoleJobUntilSignalled(const JobRequest& request, StopSignals& stopSignals);

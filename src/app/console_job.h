#pragma once

#include "base/job_environment.h"
#include "job/job_request.h"

// Runs one job without the window, in env's working folder, with the driver the window uses.
// Every status text and progress text goes to *env.out as a line of its own; the reason a
// job stopped or lost its music goes to *env.err. Returns the exit status: 0 when the video
// was made, 1 when the job stopped or its music could not be added.
int runConsoleJob(const JobRequest& request, const JobEnvironment& env);

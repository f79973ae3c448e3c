#pragma once

#include "job/job_environment.h"
#include "job/job_request.h"
#include "job/status_channel.h"

// Runs one whole job on the calling thread: clears and makes the work folders, fits the
// pictures, writes the frame files, encodes the video and, with music, adds the
// soundtrack, writing its progress to status between the stages. A failure stops the
// job where it happens by throwing, leaving the work folders as they are.
void mainexe(const JobRequest& request, StatusChannel& status, const JobEnvironment& env);

// Runs mainexe and turns a failure into one line on env.err; never throws.
// Returns true when the job ran to its end.
bool runJob(const JobRequest& request, StatusChannel& status, const JobEnvironment& env);

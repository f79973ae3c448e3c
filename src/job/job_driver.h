// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "base/job_environment.h"
#include "base/status_channel.h"
#include "job/job_request.h"

// Runs one whole job on the calling thread: clears and makes the work folders, fits the
// pictures, writes the frame files, encodes the video and, with music, adds the
// soundtrack, writing its progress to status between the stages. A failure stops the
// job where it happens by throwing, leaving the work folders as they are.
void mainexe(const JobRequest& request, StatusChannel& status, const JobEnvironment& env);

// Runs mainexe and tells why a failure stopped it: one line on env.err that is also the
// channel's reason. Returns true when the job ran to its end. Throws nothing but a
// JobCancelled of the channel's own, once stop is requested.
bool runJob(const JobRequest& request, StatusChannel& status, const JobEnvironment& env);

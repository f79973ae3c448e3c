// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The side-by-side scenario of vexilo_bench (--side-by-side): two command-line jobs, each the
// built vexilo program making a portrait video of seconds from the ten assorted pictures in a
// working folder of its own (--working-folder), run one after the other and then side by side,
// as `xargs -P 2` runs them. Each job is a whole run of the program, its pauses slept. Prints,
// for each way and each run, the wall-clock time, the videos an hour and the peak resident
// memory (one after the other: the larger job's peak; side by side: the two jobs' peaks
// added, which the two never exceed together), then the medians over repeat runs and the
// side-by-side throughput as a multiple of the other. Returns the program's exit status.
int runSideBySideBench(int repeat, int seconds);

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The effects scenario of vexilo_bench (--effects): the usual portrait job of ten assorted
// pictures, seconds long, run plain, with crossfade, with zoom and with both, in turn, in one
// fresh working folder under the system's temporary folder (removed afterwards), without music
// and without the pauses. Prints for each the job's time, its processor time, its peak
// resident memory, its video's size per minute and its time against the plain job's; repeat
// runs the four that many times and prints the medians. Returns the program's exit status.
int runEffectsBench(int repeat, int seconds);

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The big-folder scenario of vexilo_bench (--big-folder): a camera folder of 200 photographs of
// 4032 x 3024 and a 10 s portrait video, which shows the first 10 of them, set against the same
// job on a folder that holds only those 10, in the same run. Both jobs run without music and
// without their pauses, in one fresh working folder under the system's temporary folder,
// removed afterwards; repeat runs the pair that many times, in alternating order, and prints
// each run and the medians, in wall-clock time and in processor time (which other work on the
// machine does not stretch). Also times the header check alone over the big folder's entries.
// Returns the program's exit status.
int runBigFolderBench(int repeat);

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

// The effects scenario of vexilo_bench (--effects): the usual portrait job of ten assorted
// pictures, seconds long, run plain, with crossfade, with zoom and with both, in turn, in one
// fresh working folder under the system's temporary folder (removed afterwards), without music
// and without the pauses. Prints for each the job's time, its processor time, its peak
// resident memory, its video's size per minute and its time against the plain job's; repeat
// runs the four that many times and prints the medians. With words, the four are plain, plain
// with words (captions from a captions.txt of Chinese and English lines, the dates and a title;
// target: at most 5 % over plain), crossfade with words and zoom with words; each frame's PSNR
// is taken against the frame as drawn, words and all. Needs a QGuiApplication for the words.
// Each scenario's sharpness is the mean, over its P-frames and over its B-frames, of each
// frame's Laplacian variance against the frame as drawn's (measure/frame_quality), and how much
// sharper the P-frames are: a zoom whose P-frames stand out shimmers at a quarter of the frame
// rate. With picture, the job shows that picture alone (fine detail, such as wood grain), plain
// and zoomed; with woodGrain, so it does a 1080 x 1920 picture of fine wood grain that it makes
// (bench_inputs). Returns the program's exit status.
int runEffectsBench(int repeat, int seconds, bool words = false, const std::string& picture = {},
                    bool woodGrain = false);

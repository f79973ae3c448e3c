// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

#include "pictures/fitting_folder.h"

// One line on what fitting the folder went on without, empty when nothing, in the user's
// language (context "Note"; the texts below are the English ones), its parts joined by "; ":
// - "passed over 3 files that are not pictures: A.AAE, B.MOV, C.json, …" and "passed over 2
//   folders: edited, Originals": the count and the first three names, then an ellipsis when
//   there are more;
// - for each picture cut short, "IMG_7.JPG is cut short: its lower part is missing";
// - "passed over captions.txt: line 3 is not UTF-8" and "captions.txt names 2 pictures that are
//   not there: IMG_9.JPG, old.png";
// - "280 pictures were left out: the video has room for 20".
// The names are put in byte for byte, whatever their encoding.
std::string fittingNote(const FittedFolder& fitted);

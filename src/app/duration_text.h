// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>

#include <QString>

// The video length typed into the duration entry, as a whole number of seconds.
// A whole number (optionally signed) is taken as it is; a finite real number written with a
// decimal point or an exponent is truncated toward zero; blanks around the number are
// ignored. Anything else, and any number outside the range of int, gives nothing.
std::optional<int> readDuration(const QString& text);

// The shortest video a job makes, in seconds: a shorter duration starts no job.
inline constexpr int kShortestVideo = 1;

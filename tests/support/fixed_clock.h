// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <chrono>

// The moment the local clock reads the given date and time (month and day from 1).
std::chrono::system_clock::time_point localTimePoint(int year, int month, int day, int hour,
                                                     int minute, int second);

// 2026-12-16 14:30:05 in the local time zone; videos made then are kept as
// "2026-12-16 14.30.05.mp4".
std::chrono::system_clock::time_point madeAt();

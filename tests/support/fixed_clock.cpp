// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/fixed_clock.h"

#include <ctime>

// Turns local calendar times into system clock points, including one fixed moment for tests that
// need a known time.
std::chrono::system_clock::time_point localTimePoint(int year, int month, int day, int hour,
                                                     int minute, int second)
{
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // A negative value lets mktime work out whether daylight saving time applies.
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

std::chrono::system_clock::time_point madeAt()
{
    return localTimePoint(2026, 12, 16, 14, 30, 5);
}

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <vector>

// The order in which a video shows the pictures of its folder.
enum class PictureOrder {
    name,  // natural name order (base/name_order.h)
    date,  // the order they were taken in (pictures/date_taken.h)
};

// The pictures (paths) in the order they were taken, by dateTaken: the dated ones first, from
// the earliest, then those without a date; pictures of one date, and the undated ones among
// themselves, in natural name order. Reads each picture's date once, from its headers.
std::vector<std::string> inTakenOrder(std::vector<std::string> pictures);

// The pictures in the order given: unchanged for PictureOrder::name (they come in name order),
// inTakenOrder for PictureOrder::date.
std::vector<std::string> inPictureOrder(std::vector<std::string> pictures, PictureOrder order);

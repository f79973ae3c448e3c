// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <vector>

// Natural name order, the order a file manager shows, the same on every machine whatever its
// locale: names are compared character by character with case folded (Unicode simple case
// folding of the UTF-8 name), except that a run of ASCII digits is one number compared by its
// value (2 before 10, IMG_9 before IMG_10) and sorts where the digit characters would. Names
// equal in this sense (a.jpg and A.jpg, 01 and 1) are ordered by their plain bytes, so the
// order is total.
bool naturalNameLess(const std::string& a, const std::string& b);

// Sorts the names in natural name order.
void sortNaturally(std::vector<std::string>& names);

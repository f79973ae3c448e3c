// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictures/picture_order.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/name_order.h"
#include "pictures/date_taken.h"

// Sorts pictures by the date each one carries: every path is paired with its date, the pairs are
// sorted, and the paths go back into the same vector.
std::vector<std::string> inTakenOrder(std::vector<std::string> pictures)
{
    std::vector<std::pair<std::optional<TakenAt>, std::string>> dated;
    dated.reserve(pictures.size());
    for (std::string& picture : pictures) {
        // The string is moved only inside emplace_back, once dateTaken has read the path.
        dated.emplace_back(dateTaken(picture), std::move(picture));
    }
    std::sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) {
        if (a.first.has_value() != b.first.has_value()) {
            return a.first.has_value();
        }
        // Both dates are set or both missing here; two missing ones compare equal, so neither
        // empty optional is dereferenced.
        if (a.first != b.first) {
            return *a.first < *b.first;
        }
        return naturalNameLess(a.second, b.second);
    });
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        pictures[i] = std::move(dated[i].second);
    }
    return pictures;
}

std::vector<std::string> inPictureOrder(std::vector<std::string> pictures, PictureOrder order)
{
    return order == PictureOrder::date ? inTakenOrder(std::move(pictures)) : pictures;
}

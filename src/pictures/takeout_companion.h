// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <vector>

#include <QJsonObject>

// The paths a Google Takeout companion of the picture at path may have, in the order they are
// tried: "<name>.json" beside it, then "<name without its suffix>.json".
std::vector<std::string> takeoutCompanionPaths(const std::string& path);

// The JSON object of the companion file at companion; empty when it cannot be read, is far
// larger than a companion is or holds no object.
QJsonObject takeoutCompanionObject(const std::string& companion);

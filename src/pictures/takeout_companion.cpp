// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictures/takeout_companion.h"

#include <QByteArray>
#include <QJsonDocument>

#include "base/file_content.h"

namespace {

// A Takeout companion is a few hundred bytes; anything far larger is none.
constexpr std::size_t kCompanionBytes = std::size_t{1} << 20;

}  // namespace

// For "trip/a.jpg" the candidates are "trip/a.jpg.json", then "trip/a.json".
std::vector<std::string> takeoutCompanionPaths(const std::string& path)
{
    std::vector<std::string> paths = {path + ".json"};
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of("/\\");
    // A dot in a folder's name starts no suffix: "my.trip/photo" yields only "my.trip/photo.json".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        paths.push_back(path.substr(0, dot) + ".json");
    }
    return paths;
}

QJsonObject takeoutCompanionObject(const std::string& companion)
{
    const std::vector<unsigned char> bytes = readFileStart(companion, kCompanionBytes);
    // Content that fills the limit may have been cut off, so it is refused rather than parsed.
    if (bytes.empty() || bytes.size() == kCompanionBytes) {
        return {};
    }
    // Malformed JSON gives a null document, and object() returns an empty object for that as for
    // an array.
    return QJsonDocument::fromJson(
               QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())))
        .object();
}

// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/status_text.h"

#include <charconv>
#include <optional>

#include <QCoreApplication>

#include "base/status_channel.h"

namespace {

// The form of progressText(); a test holds the two together.
const char* const kProgressForm = QT_TRANSLATE_NOOP("Status", "当前进度%1%");

// The number of a progress text, or none when text is no progress text.
std::optional<int> progressValue(const std::string& text)
{
    const auto first = text.find_first_of("0123456789");
    if (first == std::string::npos) {
        return std::nullopt;
    }
    int value = 0;
    if (std::from_chars(text.data() + first, text.data() + text.size(), value).ec != std::errc() ||
        progressText(value) != text) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

QString shownStatus(const std::string& text)
{
    if (const std::optional<int> percent = progressValue(text)) {
        return QCoreApplication::translate("Status", kProgressForm).arg(*percent);
    }
    return QCoreApplication::translate("Status", text.c_str());
}

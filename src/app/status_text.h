// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

#include <QString>

// A status text of the job as the user reads it. The job library writes the original Chinese
// texts, each marked for lupdate in the context "Status"; they are translated here, where they
// are shown. A progress text ("当前进度70%", base/status_channel.h) is translated as the form
// "当前进度%1%" with its number. A text without a translation shows as it is.
QString shownStatus(const std::string& text);

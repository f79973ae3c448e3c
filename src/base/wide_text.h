// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <string_view>

// Windows only: UTF-8 to the UTF-16 of the system's W functions and back. An invalid
// sequence becomes U+FFFD either way.
std::wstring wideOf(std::string_view utf8);
std::string utf8Of(std::wstring_view wide);

// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/wide_text.h"

#include <windows.h>

// Both conversions call the system twice: the first call, given no output buffer, returns the
// length needed, and the second fills a string of exactly that size.
std::wstring wideOf(std::string_view utf8)
{
    if (utf8.empty()) {
        // The system call fails on a length of 0, so empty text is answered here.
        return {};
    }
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring wide(std::size_t(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), size);
    return wide;
}

std::string utf8Of(std::wstring_view wide)
{
    if (wide.empty()) {
        return {};
    }
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string utf8(std::size_t(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), utf8.data(), size, nullptr,
                          nullptr);
    return utf8;
}

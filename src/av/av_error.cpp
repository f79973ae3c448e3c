// SPDX-License-Identifier: GPL-3.0-or-later

#include "av/av_error.h"

#include <cstdarg>
#include <mutex>
#include <utility>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

namespace {

// The last error line the libraries logged on this thread since the last check.
thread_local std::string lastLoggedError;

// Runs as the libraries' log callback and keeps one line per thread, a newer error replacing the
// older, until a check takes it. Less severe messages have higher levels and are dropped.
void keepErrors(void* context, int level, const char* format, va_list arguments)
{
    if (level > AV_LOG_ERROR) {
        return;
    }
    char line[1024];
    // Zero leaves out the prefix that names the logging component.
    int printPrefix = 0;
    va_list copy;
    va_copy(copy, arguments);
    av_log_format_line2(context, level, format, copy, line, sizeof line, &printPrefix);
    va_end(copy);
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    // A blank line does not wipe out the error kept before it.
    if (!text.empty()) {
        lastLoggedError = text;
    }
}

std::string takeLoggedError()
{
    return std::exchange(lastLoggedError, {});
}

}  // namespace

std::string avErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    // A negative result means the code is unknown to the libraries, so its number is given
    // instead.
    if (av_strerror(code, text, sizeof text) < 0) {
        return "error " + std::to_string(code);
    }
    return text;
}

int checkAv(int code, const std::string& what)
{
    // Taken even when code is a success; otherwise an old error would be blamed for a later
    // failure.
    std::string logged = takeLoggedError();
    if (code >= 0) {
        return code;
    }
    throw AvError(what + ": " + avErrorText(code) + (logged.empty() ? "" : " (" + logged + ")"));
}

void throwAvError(const std::string& what)
{
    const std::string logged = takeLoggedError();
    throw AvError(logged.empty() ? what : what + ": " + logged);
}

void forgetLoggedErrors()
{
    lastLoggedError.clear();
}

void keepLibraryLogForChecks()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(keepErrors); });
}

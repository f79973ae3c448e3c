// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <stdexcept>
#include <string>

// A call into FFmpeg's libraries (libavformat, libavcodec, libswscale, libavutil) failed. The
// message names what failed and gives the libraries' reason.
struct AvError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The libraries' text for an error code, as av_strerror gives it.
std::string avErrorText(int code);

// Returns code when it is no error (0 or more); otherwise throws AvError: what, the text of
// code and the last error the libraries logged on this thread since the check before, e.g.
// "cannot open the encoder libx264: Generic error in an external library (width not
// divisible by 2)".
int checkAv(int code, const std::string& what);

// Throws AvError with what and the last error the libraries logged on this thread, if any.
[[noreturn]] void throwAvError(const std::string& what);

// Forgets the errors the libraries logged on this thread, as after a call that may fail
// without its failure counting.
void forgetLoggedErrors();

// Keeps the libraries' log off standard error, once per process: their errors are kept for the
// next check on the thread that logged them, everything else is dropped.
void keepLibraryLogForChecks();

// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace {

UINT codePageFound = 0;

// The console's code page outlives the program: the shell that started it would go on showing
// its other programs' output as UTF-8. What is still buffered is shown first, while it is
// still UTF-8.
void restoreCodePage()
{
    std::fflush(stdout);
    std::fflush(stderr);
    ::SetConsoleOutputCP(codePageFound);
}

bool isConsole(std::FILE* stream)
{
    DWORD mode = 0;
    const intptr_t handle = _get_osfhandle(_fileno(stream));
    return handle != -1 && ::GetConsoleMode(reinterpret_cast<HANDLE>(handle), &mode);
}

}  // namespace

void prepareConsole()
{
    codePageFound = ::GetConsoleOutputCP();  // 0: no console
    if (codePageFound == 0) {
        return;
    }
    if (codePageFound != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) {
        std::atexit(restoreCodePage);
    }
    // A stream on the console gets the program's bytes unchanged and a whole line or message at
    // a time: in text mode the C runtime may translate them again from the ANSI code page
    // (Wine's does), and unbuffered it may write a character's bytes one by one, which a
    // console (Wine's again) shows as U+FFFD each. The console starts a new line at '\n' alone.
    // std::cerr still flushes after every output, but C stdio writes to stderr now wait for
    // a flush or the exit. Files and pipes keep text mode, with CRLF line ends.
    for (std::FILE* stream : {stdout, stderr}) {
        if (isConsole(stream)) {
            _setmode(_fileno(stream), _O_BINARY);
            std::setvbuf(stream, nullptr, _IOFBF, 4096);
        }
    }
}

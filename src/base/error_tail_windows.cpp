// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/error_tail.h"

#include <windows.h>

#include <algorithm>
#include <system_error>

// The pipe is read with overlapped reads: a read that waits for a writer which never writes
// again (a process the program started holds the pipe open) is then given up with
// CancelIoEx, where a blocking read on an anonymous pipe could only be cut short by
// CancelSynchronousIo, which a thread may miss if it calls it just before the read begins.

namespace {

// What the child's pipe is made to hold (see child_process_windows.cpp).

HANDLE handleOf(ErrorTail::PipeEnd end)
{
    return reinterpret_cast<HANDLE>(end);
}

}  // namespace

ErrorTail::ErrorTail(PipeEnd readEnd, std::size_t keep)
    : pipe_(readEnd),
      wake_(reinterpret_cast<PipeEnd>(::CreateEventW(nullptr, TRUE, FALSE, nullptr))),
      keep_(keep)
{
    if (!wake_) {
        const DWORD error = ::GetLastError();
        ::CloseHandle(handleOf(pipe_));
        throw std::system_error(int(error), std::system_category(), "CreateEventW");
    }
    reader_ = std::thread([this] { readUntilStopped(); });
}

ErrorTail::~ErrorTail()
{
    finish();
    ::CloseHandle(handleOf(pipe_));
    ::CloseHandle(handleOf(wake_));
}

void ErrorTail::readUntilStopped()
{
    const HANDLE pipe = handleOf(pipe_);
    const HANDLE wake = handleOf(wake_);
    OVERLAPPED request{};
    request.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!request.hEvent) {
        return;  // finish() takes what the pipe holds
    }
    char chunk[kChunk];
    while (::WaitForSingleObject(wake, 0) != WAIT_OBJECT_0) {
        if (!::ReadFile(pipe, chunk, DWORD{kChunk}, nullptr, &request) &&
            ::GetLastError() != ERROR_IO_PENDING) {
            break;  // every writer has closed the pipe
        }
        const HANDLE events[] = {request.hEvent, wake};
        if (::WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0) {
            ::CancelIoEx(pipe, &request);
        }
        // Whether it completed or was cancelled, the read is over once this returns; a read
        // cancelled too late brings its bytes all the same.
        DWORD got = 0;
        const bool read = ::GetOverlappedResult(pipe, &request, &got, TRUE);
        keep(chunk, got);
        if (!read) {
            break;  // cancelled, or the pipe ended
        }
    }
    ::CloseHandle(request.hEvent);
}

ErrorTail::Read ErrorTail::readOnce()
{
    const HANDLE pipe = handleOf(pipe_);
    DWORD available = 0;
    if (!::PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) {
        return Read::ended;
    }
    if (available == 0) {
        return Read::empty;
    }
    OVERLAPPED request{};
    request.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!request.hEvent) {
        return Read::ended;
    }
    // No more than the pipe holds, so the read completes at once.
    char chunk[kChunk];
    DWORD got = 0;
    if (::ReadFile(pipe, chunk, std::min<DWORD>(available, kChunk), nullptr, &request) ||
        ::GetLastError() == ERROR_IO_PENDING) {
        ::GetOverlappedResult(pipe, &request, &got, TRUE);
    }
    ::CloseHandle(request.hEvent);
    if (got == 0) {
        return Read::ended;
    }
    keep(chunk, got);
    return Read::some;
}

void ErrorTail::wakeReader()
{
    ::SetEvent(handleOf(wake_));
}

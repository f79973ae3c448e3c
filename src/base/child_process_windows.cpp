// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/child_process.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cwctype>
#include <string>

#include "base/command_line_quoting.h"
#include "base/error_tail.h"
#include "base/wide_text.h"

namespace {

// What the standard error pipe is made to hold (a size the system takes as advice).
constexpr DWORD kPipeCapacity = 65536;

bool endsWithIgnoringCase(const std::wstring& text, std::wstring_view end)
{
    return text.size() >= end.size() &&
           std::equal(end.begin(), end.end(), text.end() - std::ptrdiff_t(end.size()),
                      [](wchar_t a, wchar_t b) { return std::towlower(a) == std::towlower(b); });
}

// The program as CreateProcessW takes it: a name without a slash, backslash or drive is
// looked up in the folders of PATH alone (not in this program's folder nor the current one,
// where CreateProcessW and SearchPathW would look first), with ".exe" added when it has no
// extension; empty when there is no such program.
std::wstring programPath(const std::string& program)
{
    const std::wstring name = wideOf(program);
    if (name.empty() || name.find_first_of(L"/\\:") != std::wstring::npos) {
        return name;
    }
    const DWORD pathSize = ::GetEnvironmentVariableW(L"PATH", nullptr, 0);
    if (pathSize == 0) {
        return {};
    }
    std::wstring folders(pathSize, L'\0');
    folders.resize(::GetEnvironmentVariableW(L"PATH", folders.data(), pathSize));
    std::wstring found(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = ::SearchPathW(folders.c_str(), name.c_str(), L".exe",
                                         DWORD(found.size()), found.data(), nullptr);
        if (size == 0) {
            return {};
        }
        if (size < found.size()) {
            found.resize(size);
            return found;
        }
        found.resize(size);
    }
}

// A handle of the null device, inherited by the program it is listed for.
HANDLE openNullDevice()
{
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const HANDLE null =
        ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      &inherited, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    return null == INVALID_HANDLE_VALUE ? nullptr : null;
}

// The reader of a new pipe for the child's standard error, and writeEnd, the pipe's end the
// child inherits; none (and writeEnd null) when either cannot be had, and the child's
// standard error is the null device. The pipe is a named one, as only those read overlapped;
// its name is this program's own, and the one instance it may have is taken by writeEnd.
// writeEnd is inheritable until it is closed after the start, so a program another thread
// starts meanwhile with all inheritable handles (as QProcess does) may hold it too: the tail
// is finished at the child's exit, not at the pipe's end, so that delays nothing.
std::unique_ptr<ErrorTail> startErrorTail(HANDLE& writeEnd)
{
    static std::atomic<unsigned> made{0};
    writeEnd = nullptr;
    const std::wstring name = L"\\\\.\\pipe\\vexilo-stderr-" +
                              std::to_wstring(::GetCurrentProcessId()) + L"-" +
                              std::to_wstring(made++) + L"-" + std::to_wstring(::GetTickCount64());
    const HANDLE readEnd = ::CreateNamedPipeW(
        name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0,
        kPipeCapacity, 0, nullptr);
    if (readEnd == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const HANDLE written = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inherited, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (written == INVALID_HANDLE_VALUE) {
        ::CloseHandle(readEnd);
        return nullptr;
    }
    try {
        auto tail = std::make_unique<ErrorTail>(reinterpret_cast<ErrorTail::PipeEnd>(readEnd),
                                                kErrorTailBytes);
        writeEnd = written;
        return tail;
    } catch (const std::exception&) {
        ::CloseHandle(written);  // the read end went with the failed reader
        return nullptr;
    }
}

// This program's job object, which ends every process in it once its last handle closes:
// the handle is never closed, and is not inheritable, so the system closes it when this
// program ends, however it ends. Null when it cannot be made.
HANDLE childJob()
{
    static const HANDLE job = [] {
        HANDLE made = ::CreateJobObjectW(nullptr, nullptr);
        if (!made) {
            return HANDLE(nullptr);
        }
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!::SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits,
                                       sizeof limits)) {
            ::CloseHandle(made);
            return HANDLE(nullptr);
        }
        return made;
    }();
    return job;
}

// Starts the program suspended with the standard handles given, which are inheritable and
// are all it inherits. Where the list of inherited handles is refused, it inherits every
// inheritable handle of this program instead: this program makes no others (the C
// runtime's and Qt's files are not inheritable), but a library might.
bool createSuspended(const std::wstring& path, std::wstring& commandLine, HANDLE input,
                     HANDLE output, HANDLE error, PROCESS_INFORMATION& process)
{
    constexpr DWORD kFlags = CREATE_SUSPENDED | CREATE_NO_WINDOW;
    STARTUPINFOEXW info{};
    info.StartupInfo.cb = sizeof info;
    info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    info.StartupInfo.hStdInput = input;
    info.StartupInfo.hStdOutput = output;
    info.StartupInfo.hStdError = error;

    // The list may not name a handle twice.
    HANDLE inherited[3];
    DWORD count = 0;
    for (const HANDLE handle : {input, output, error}) {
        if (std::find(inherited, inherited + count, handle) == inherited + count) {
            inherited[count++] = handle;
        }
    }
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::string attributes(size, '\0');
    const auto list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    if (size > 0 && ::InitializeProcThreadAttributeList(list, 1, 0, &size)) {
        bool created = false;
        if (::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                        count * sizeof(HANDLE), nullptr, nullptr)) {
            info.lpAttributeList = list;
            created = ::CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                       kFlags | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                                       &info.StartupInfo, &process);
        }
        const DWORD error = ::GetLastError();
        ::DeleteProcThreadAttributeList(list);
        if (created || (info.lpAttributeList && error != ERROR_INVALID_PARAMETER)) {
            return created;
        }
    }
    info.StartupInfo.cb = sizeof info.StartupInfo;
    return ::CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE, kFlags,
                            nullptr, nullptr, &info.StartupInfo, &process);
}

// The kernel and user time a process has used; none when it cannot be read.
std::optional<std::chrono::nanoseconds> timeUsed(HANDLE process)
{
    FILETIME creation, exit, kernel, user;
    if (!::GetProcessTimes(process, &creation, &exit, &kernel, &user)) {
        return std::nullopt;
    }
    const auto ticks = [](const FILETIME& time) {  // of 100 ns
        return (ULONGLONG(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    return std::chrono::nanoseconds((ticks(kernel) + ticks(user)) * 100);
}

}  // namespace

struct ChildProcess::State {
    // True once the program has exited or never started, waiting at most milliseconds.
    bool exitSeen(DWORD milliseconds);

    HANDLE process = nullptr;  // null when the program never started
    bool exited = false;
    bool ended = false;                    // by end(), so without an exit code of its own
    std::unique_ptr<ErrorTail> errorTail;  // none when the pipe could not be made
};

std::optional<std::chrono::nanoseconds> processorTime(ProcessId process)
{
    if (process < 0 || process > ProcessId(MAXDWORD)) {
        return std::nullopt;
    }
    const HANDLE opened = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(process));
    if (!opened) {
        return std::nullopt;
    }
    const auto time = timeUsed(opened);
    ::CloseHandle(opened);
    return time;
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments)
    : state_(std::make_unique<State>())
{
    const std::wstring path = programPath(program);
    // A batch file would be run by cmd.exe, which reads the arguments with rules of its own.
    if (path.empty() || endsWithIgnoringCase(path, L".bat") ||
        endsWithIgnoringCase(path, L".cmd")) {
        return;
    }
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::wstring commandLine = wideOf(quotedCommandLine(words));
    const HANDLE job = childJob();
    const HANDLE null = openNullDevice();
    if (!job || !null) {
        if (null) {
            ::CloseHandle(null);
        }
        return;
    }
    HANDLE errorOutput = nullptr;
    state_->errorTail = startErrorTail(errorOutput);

    PROCESS_INFORMATION process{};
    const bool created =
        createSuspended(path, commandLine, null, null, errorOutput ? errorOutput : null, process);
    ::CloseHandle(null);
    if (errorOutput) {
        ::CloseHandle(errorOutput);
    }
    if (!created) {
        state_->errorTail.reset();
        return;
    }
    // It runs only once it is in the job, so neither it nor a process it starts can outlive
    // this program.
    if (!::AssignProcessToJobObject(job, process.hProcess)) {
        ::TerminateProcess(process.hProcess, 1);
        ::WaitForSingleObject(process.hProcess, INFINITE);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
        state_->errorTail.reset();
        return;
    }
    ::ResumeThread(process.hThread);
    ::CloseHandle(process.hThread);
    state_->process = process.hProcess;
}

ChildProcess::~ChildProcess()
{
    end();
    if (state_->process) {
        ::CloseHandle(state_->process);
    }
}

bool ChildProcess::State::exitSeen(DWORD milliseconds)
{
    if (!process || exited) {
        return true;
    }
    exited = ::WaitForSingleObject(process, milliseconds) == WAIT_OBJECT_0;
    return exited;
}

bool ChildProcess::started() const
{
    return state_->process != nullptr;
}

bool ChildProcess::running() const
{
    return !state_->exitSeen(0);
}

bool ChildProcess::waitForExit(std::chrono::milliseconds timeout)
{
    if (timeout.count() < 0) {
        return state_->exitSeen(INFINITE);
    }
    return state_->exitSeen(DWORD(std::min<long long>(timeout.count(), INFINITE - 1)));
}

void ChildProcess::end()
{
    State& state = *state_;
    if (!state.exitSeen(0)) {
        // Refused when the program has just exited by itself, whose exit code then stands.
        state.ended = ::TerminateProcess(state.process, 1);
        state.exitSeen(INFINITE);
    }
}

std::optional<std::chrono::nanoseconds> ChildProcess::processorTime() const
{
    if (!state_->process || state_->exited) {
        return std::nullopt;
    }
    return timeUsed(state_->process);
}

std::string ChildProcess::errorTail()
{
    State& state = *state_;
    if (!state.errorTail) {
        return {};
    }
    if (state.exitSeen(0)) {
        state.errorTail->finish();
    }
    return state.errorTail->text();
}

std::optional<int> ChildProcess::exitCode()
{
    State& state = *state_;
    DWORD code = 0;
    if (!state.process || !state.exitSeen(0) || state.ended ||
        !::GetExitCodeProcess(state.process, &code)) {
        return std::nullopt;
    }
    return static_cast<int>(code);
}

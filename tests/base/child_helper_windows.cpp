// SPDX-License-Identifier: GPL-3.0-or-later

// The program child_process_windows_test starts, told what to do by its arguments:
//   echo WORD...          writes each WORD to standard error as UTF-8, each followed by a NUL
//   exit CODE             exits with CODE
//   sleep SECONDS         sleeps, then exits with 0
//   spin                  works the processor until it is ended
//   flood LINES           writes LINES numbered lines and "the last words" to standard error,
//                         then exits with 1
//   standard-files HANDLE NAME
//                         writes to standard error what reading standard input gives ("end"
//                         or "read"), whether standard output is a character device ("char"),
//                         and whether HANDLE (a number) is a file whose path ends with NAME
//                         ("inherited" or "not inherited"), separated by blanks
//   pid-sleep FILE        writes its process ID and a newline to FILE, then sleeps 60 s
//   leave-sleeper FILE    writes "said\n" to standard error, starts "pid-sleep FILE", which
//                         inherits its standard error, and exits with 0 without waiting
//   parent FILE           starts "pid-sleep FILE" as a ChildProcess and waits for ever
// Its arguments are split by CommandLineToArgvW, as FFmpeg splits its own. Standard error is
// written with WriteFile, unchanged (the C runtime would write "\n" as "\r\n").

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "base/child_process.h"
#include "base/wide_text.h"

namespace {

void writeError(const std::string& bytes)
{
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), bytes.data(), DWORD(bytes.size()), &written,
                nullptr);
}

// Whole or not at all: written aside, then moved in.
void writeFile(const std::wstring& file, const std::string& bytes)
{
    const std::wstring part = file + L".part";
    const HANDLE out = ::CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    ::WriteFile(out, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    ::CloseHandle(out);
    ::MoveFileExW(part.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING);
}

std::wstring ownPath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = ::GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (size < path.size()) {
            path.resize(size);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::string standardFiles(HANDLE handle, const std::wstring& name)
{
    char byte = 0;
    DWORD got = 0;
    const bool read = ::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &got, nullptr);
    std::string said = read && got == 0 ? "end" : "read";
    said += ::GetFileType(::GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_CHAR ? " char" : " other";
    std::wstring path(32768, L'\0');
    const DWORD size = ::GetFinalPathNameByHandleW(handle, path.data(), DWORD(path.size()), 0);
    path.resize(size < path.size() ? size : 0);
    const bool inherited = path.size() >= name.size() &&
                           path.compare(path.size() - name.size(), name.size(), name) == 0;
    return said + (inherited ? " inherited" : " not inherited");
}

// Starts "pid-sleep file" with this program's standard error, and lets it run.
void leaveSleeper(const std::wstring& file)
{
    const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    ::SetHandleInformation(error, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    std::wstring commandLine = L"child_helper pid-sleep \"" + file + L"\"";
    STARTUPINFOW info{};
    info.cb = sizeof info;
    info.dwFlags = STARTF_USESTDHANDLES;
    info.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    info.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    info.hStdError = error;
    PROCESS_INFORMATION process{};
    if (::CreateProcessW(ownPath().c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                         CREATE_NO_WINDOW, nullptr, nullptr, &info, &process)) {
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
}

}  // namespace

int main()
{
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> words;
    for (int i = 1; i < count; ++i) {
        words.push_back(utf8Of(wide[i]));
    }
    const std::string command = words.empty() ? "" : words[0];
    const std::wstring first = count > 2 ? wide[2] : L"";
    if (command == "echo") {
        for (std::size_t i = 1; i < words.size(); ++i) {
            writeError(words[i] + '\0');
        }
        return 0;
    }
    if (command == "exit" && words.size() == 2) {
        return std::stoi(words[1]);
    }
    if (command == "sleep" && words.size() == 2) {
        ::Sleep(DWORD(std::stoul(words[1]) * 1000));
        return 0;
    }
    if (command == "spin") {
        volatile unsigned long long turns = 0;
        for (;;) {
            turns = turns + 1;
        }
    }
    if (command == "flood" && words.size() == 2) {
        const int lines = std::stoi(words[1]);
        for (int i = 0; i < lines; ++i) {
            writeError("line " + std::to_string(i) + " of a program that says a lot\n");
        }
        writeError("the last words\n");
        return 1;
    }
    if (command == "standard-files" && words.size() == 3) {
        const auto handle = reinterpret_cast<HANDLE>(std::stoull(words[1]));
        writeError(standardFiles(handle, wide[3]));
        return 0;
    }
    if (command == "pid-sleep" && words.size() == 2) {
        writeFile(first, std::to_string(::GetCurrentProcessId()) + "\n");
        ::Sleep(60'000);
        return 0;
    }
    if (command == "leave-sleeper" && words.size() == 2) {
        writeError("said\n");
        leaveSleeper(first);
        return 0;
    }
    if (command == "parent" && words.size() == 2) {
        ChildProcess child(utf8Of(ownPath()), {"pid-sleep", words[1]});
        ::Sleep(INFINITE);
    }
    writeError("child_helper: unknown command\n");
    return 2;
}

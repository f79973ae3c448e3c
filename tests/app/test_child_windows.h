// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <windows.h>

#include <string>

// Runs the current test of this test program again in a child process, for what must not
// reach the program running the tests: a console event, which Windows sends to every program
// on the console, or a command line of the test's own. The test's body does its part as the
// parent or as the child by inTestChild().

// True in the child.
bool inTestChild();

struct TestChildRun {
    bool ended = false;  // false: it still ran after a minute and was killed
    DWORD exitCode = 0;
    std::string output;  // its standard output and error
};

// Runs the current test in a child on a console of its own, which has no window shown, with
// extraArguments appended to its command line.
TestChildRun runTestInChild(const std::wstring& extraArguments = {});

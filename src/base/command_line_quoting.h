// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <vector>

// The command line that gives a Windows program exactly these words (UTF-8) as its arguments
// when the Microsoft C runtime or CommandLineToArgvW splits it, the first word being the
// program's name. A word with no blank, tab, newline, vertical tab or double quote, and not
// empty, goes as it is; any other is put in double quotes, where a double quote is escaped
// with a backslash and the backslashes before it, or before the closing quote, are doubled.
// Characters that mean something to cmd.exe (&, ^, %, |, <, >) are not escaped: the line
// is for CreateProcessW, never for a shell.
// The runtime reads the first word without escapes, which gives it back as it is for a
// word with no double quote and no trailing backslash, as every Windows file name is.
std::string quotedCommandLine(const std::vector<std::string>& words);

// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/command_line_quoting.h"

#include <cstddef>

namespace {

// Builds the line in one pass: quotedCommandLine puts a space between words, and appendQuoted
// holds back each run of backslashes until what follows it shows how many to write.
void appendQuoted(std::string& line, const std::string& word)
{
    if (!word.empty() && word.find_first_of(" \t\n\v\"") == std::string::npos) {
        line += word;
        return;
    }
    line += '"';
    std::size_t backslashes = 0;
    for (const char c : word) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // One backslash before a quote becomes three: two for itself, one for the quote.
            line.append(2 * backslashes + 1, '\\');
        } else {
            line.append(backslashes, '\\');
        }
        backslashes = 0;
        line += c;
    }
    line.append(2 * backslashes, '\\');
    line += '"';
}

}  // namespace

std::string quotedCommandLine(const std::vector<std::string>& words)
{
    std::string line;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) {
            line += ' ';
        }
        appendQuoted(line, words[i]);
    }
    return line;
}

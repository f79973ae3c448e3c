// SPDX-License-Identifier: GPL-3.0-or-later

#include "soundtrack/ffmpeg_words.h"

#include <vector>

namespace {

constexpr std::size_t kLinesKept = 2;

bool isErrorLine(const std::string& line)
{
    return !line.empty() && line.front() != ' ' && line.front() != '\t' && line.back() != ':' &&
           line.rfind("size=", 0) != 0 && line.rfind("frame=", 0) != 0;
}

std::string trimmed(const std::string& line)
{
    const auto end = line.find_last_not_of(" \t");
    return end == std::string::npos ? std::string() : line.substr(0, end + 1);
}

}  // namespace

std::string ffmpegErrorLines(const std::string& tail, bool cut)
{
    // Progress lines end with a carriage return, to be overwritten in a terminal.
    std::vector<std::string> lines;
    std::string line;
    for (const char c : tail) {
        if (c == '\n' || c == '\r') {
            lines.push_back(trimmed(line));
            line.clear();
        } else {
            line += c;
        }
    }
    lines.push_back(trimmed(line));
    std::string partial;
    if (cut) {
        partial = lines.front();
        lines.erase(lines.begin());
    }

    std::vector<std::string> kept;
    for (auto it = lines.rbegin(); it != lines.rend() && kept.size() < kLinesKept; ++it) {
        if (isErrorLine(*it)) {
            kept.insert(kept.begin(), *it);
        }
    }
    if (kept.empty() && !partial.empty() && isErrorLine(partial)) {
        kept.push_back("..." + partial);
    }
    std::string words;
    for (const std::string& error : kept) {
        words += (words.empty() ? "" : "; ") + error;
    }
    return words;
}

std::string ffmpegErrorLines(ChildProcess& run)
{
    const std::string tail = run.errorTail();
    return ffmpegErrorLines(tail, tail.size() >= kErrorTailBytes);
}

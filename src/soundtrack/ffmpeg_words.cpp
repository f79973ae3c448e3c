// SPDX-License-Identifier: GPL-3.0-or-later

#include "soundtrack/ffmpeg_words.h"

#include <algorithm>
#include <cstring>
#include <vector>

extern "C" {
#include <libavutil/error.h>
}

#include "av/av_error.h"
#include "av/system_error_text.h"

namespace {

constexpr std::size_t kLinesKept = 2;

bool isErrorLine(const std::string& line)
{
    // Besides its errors FFmpeg writes, unindented: its banner's first line, the prompt of a
    // run that reads the terminal, its progress, the size summary and the AAC encoder's
    // statistics at its end.
    for (const char* start : {"size=", "frame=", "ffmpeg version ", "Press [q]", "video:"}) {
        if (line.starts_with(start)) {
            return false;
        }
    }
    return !line.empty() && line.front() != ' ' && line.front() != '\t' && line.back() != ':' &&
           line.find("] Qavg: ") == std::string::npos;
}

// The texts FFmpeg ends a line with when it names why something failed: the descriptions of
// the system's error numbers (untranslated, as FFmpeg's C locale gives them) and of FFmpeg's
// own error codes.
const std::vector<std::string>& causeTexts()
{
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> found;
        for (int error = 1; error < 256; ++error) {
            if (const char* text = systemErrorText(error)) {
                found.emplace_back(text);
            }
        }
        for (const int code : {AVERROR_BSF_NOT_FOUND,
                               AVERROR_BUG,
                               AVERROR_BUFFER_TOO_SMALL,
                               AVERROR_DECODER_NOT_FOUND,
                               AVERROR_DEMUXER_NOT_FOUND,
                               AVERROR_ENCODER_NOT_FOUND,
                               AVERROR_EOF,
                               AVERROR_EXIT,
                               AVERROR_EXTERNAL,
                               AVERROR_FILTER_NOT_FOUND,
                               AVERROR_INVALIDDATA,
                               AVERROR_MUXER_NOT_FOUND,
                               AVERROR_OPTION_NOT_FOUND,
                               AVERROR_PATCHWELCOME,
                               AVERROR_PROTOCOL_NOT_FOUND,
                               AVERROR_STREAM_NOT_FOUND,
                               AVERROR_UNKNOWN,
                               AVERROR_EXPERIMENTAL,
                               AVERROR_INPUT_CHANGED,
                               AVERROR_OUTPUT_CHANGED}) {
            found.push_back(avErrorText(code));
        }
        return found;
    }();
    return texts;
}

// Whether line says why something failed, as FFmpeg words it: "...: " and an error's
// description at its end ("Error closing file final.mp4: No space left on device").
bool namesCause(const std::string& line)
{
    for (const std::string& text : causeTexts()) {
        if (line.size() > text.size() + 2 && line.ends_with(text) &&
            line.compare(line.size() - text.size() - 2, 2, ": ") == 0) {
            return true;
        }
    }
    return false;
}

// line without the bytes that continue a UTF-8 character begun before it.
std::string fromCharacterStart(const std::string& line)
{
    std::size_t start = 0;
    while (start < line.size() && (static_cast<unsigned char>(line[start]) & 0xC0) == 0x80) {
        ++start;
    }
    return line.substr(start);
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
        partial = fromCharacterStart(lines.front());
        lines.erase(lines.begin());
    }

    std::vector<std::string> errors;
    for (const std::string& candidate : lines) {
        if (isErrorLine(candidate)) {
            errors.push_back(candidate);
        }
    }
    // FFmpeg closes with a summary ("Conversion failed!") and its encoders' statistics, which
    // can push the line that names the cause out of the last two: that line then comes first.
    std::vector<std::string> kept(errors.end() - std::min(errors.size(), kLinesKept), errors.end());
    const auto cause = std::find_if(errors.rbegin(), errors.rend(), namesCause);
    if (cause != errors.rend() && std::find(kept.begin(), kept.end(), *cause) == kept.end()) {
        kept = {*cause, errors.back()};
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

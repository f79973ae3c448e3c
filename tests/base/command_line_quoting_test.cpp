// SPDX-License-Identifier: GPL-3.0-or-later

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/command_line_quoting.h"

namespace {

struct QuotingCase {
    std::vector<std::string> words;
    std::string line;
};

}  // namespace

// Each line splits back into its words by the Microsoft C runtime's rules: outside quotes a
// backslash is itself; in quotes 2n backslashes before a quote are n backslashes and the
// closing quote, 2n+1 are n backslashes and a quote.
TEST(CommandLineQuoting, EachWordComesBackAsItIsWhenTheRuntimeSplitsTheLine)
{
    const std::vector<QuotingCase> cases = {
        {{}, ""},
        {{"ffmpeg", "-i", "a.mp3"}, "ffmpeg -i a.mp3"},
        {{"C:\\Program Files\\FFmpeg\\ffmpeg.exe", "my music.mp3"},
         "\"C:\\Program Files\\FFmpeg\\ffmpeg.exe\" \"my music.mp3\""},
        // Nothing is said to cmd.exe, so its characters stay as they are.
        {{"p", "a&b", "x^y", "%PATH%", "100%", "a|b", "<in>"}, "p a&b x^y %PATH% 100% a|b <in>"},
        {{"p", "rock & roll"}, "p \"rock & roll\""},
        {{"p", "say \"hi\""}, "p \"say \\\"hi\\\"\""},
        {{"p", "a\"b"}, "p \"a\\\"b\""},
        {{"p", "\""}, "p \"\\\"\""},
        // Backslashes are themselves except before a quote, the closing one included.
        {{"p", "C:\\folder\\"}, "p C:\\folder\\"},
        {{"p", "C:\\my folder\\"}, "p \"C:\\my folder\\\\\""},
        {{"p", "C:\\my folder\\\\"}, "p \"C:\\my folder\\\\\\\\\""},
        {{"p", "a\\\"b"}, "p \"a\\\\\\\"b\""},
        {{"p", "a\\\\\"b"}, "p \"a\\\\\\\\\\\"b\""},
        {{"p", "a\\\\b c"}, "p \"a\\\\b c\""},
        {{"p", "\\\\server\\share"}, "p \\\\server\\share"},
        {{"p", ""}, "p \"\""},
        {{"p", "", ""}, "p \"\" \"\""},
        {{"p", "a\tb", "c\nd", "e\vf"}, "p \"a\tb\" \"c\nd\" \"e\vf\""},
        {{"p", "\xe9\x9f\xb3\xe4\xb9\x90 \xe6\x96\x87\xe4\xbb\xb6.mp3", "\xe6\xad\x8c"},
         "p \"\xe9\x9f\xb3\xe4\xb9\x90 \xe6\x96\x87\xe4\xbb\xb6.mp3\" \xe6\xad\x8c"},
    };
    for (const QuotingCase& c : cases) {
        EXPECT_EQ(quotedCommandLine(c.words), c.line) << "expected: " << c.line;
    }
}

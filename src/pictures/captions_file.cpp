// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictures/captions_file.h"

#include <set>

#include <QByteArray>
#include <QStringDecoder>

#include "base/file_content.h"
#include "base/file_helpers.h"
#include "pictures/fitting.h"

namespace {

// A captions file of a folder of thousands of photos is some hundred KiB.
constexpr std::size_t kCaptionsBytes = std::size_t{16} << 20;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// How the names a line may give lead to the pictures' file names: each name itself, and each
// stem that only one picture has.
class PictureNames {
public:
    // Names are gone through twice because a stem counts only if no other picture shares it, which
    // is known once all are counted. With "a.jpg" and "b.jpg" the stem "a" finds the first; add
    // "a.png" and "a" finds neither.
    explicit PictureNames(const std::vector<std::string>& names)
    {
        std::map<std::string, int> stemCounts;
        for (const std::string& name : names) {
            byName_[name] = name;
            ++stemCounts[pictureStem(name)];
        }
        // A stem that equals some picture's full file name is left alone, so a full name wins over
        // a stem whatever the order of names.
        for (const std::string& name : names) {
            if (const std::string stem = pictureStem(name);
                stemCounts[stem] == 1 && !byName_.contains(stem)) {
                byName_[stem] = name;
            }
        }
    }

    // The file name a line's name stands for; empty when none.
    std::string find(const std::string& given) const
    {
        const auto found = byName_.find(given);
        return found == byName_.end() ? std::string() : found->second;
    }

private:
    std::map<std::string, std::string> byName_;
};

std::string trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace

CaptionsFile parseCaptions(const std::string& bytes, const std::vector<std::string>& names)
{
    const PictureNames pictures(names);
    std::string_view text(bytes);
    // Left in place, the mark would become part of the first line's name, which would then match
    // no picture, and would hide a "#" there.
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    CaptionsFile captions;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        // Counted before any line is passed over, so blank and "#" lines count too and lineNotUtf8
        // matches what an editor shows.
        ++lineNumber;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        // A fresh stateless decoder for each line makes a character cut off at the line's end an
        // error of that line, not something carried into the next. The decoding runs when the
        // result becomes a QString, so hasError() tells something only after that.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = decoder.decode(QByteArray(line.data(), qsizetype(line.size())));
        if (decoder.hasError()) {
            // Drops the words and unknown names gathered from earlier lines as well.
            return CaptionsFile{{}, {}, lineNumber};
        }
        // Blanks after the separator count: "name: " names a picture without words.
        const std::string whole(line.substr(std::min(line.size(), line.find_first_not_of(" \t"))));
        if (trimmed(whole).empty() || whole.starts_with('#')) {
            continue;
        }
        std::string name;
        std::string_view words;
        // A tab decides even when the part before it names no picture, so a name holding ": " can
        // be given without the search below.
        if (const std::size_t tab = whole.find('\t'); tab != std::string::npos) {
            name = trimmed(std::string_view(whole).substr(0, tab));
            words = std::string_view(whole).substr(tab + 1);
        } else {
            // The first ": " that ends a picture's name, else the first of all.
            std::size_t split = whole.find(": ");
            // With a picture "Rome: day 1.jpg", the line "Rome: day 1.jpg: Forum" is tried at 4,
            // where "Rome" names nothing, then at 15, where the name is found; the words are
            // "Forum". If no part matches, split stays at 4 and "Rome" is reported as unknown.
            for (std::size_t at = split; at != std::string::npos; at = whole.find(": ", at + 1)) {
                if (!pictures.find(trimmed(std::string_view(whole).substr(0, at))).empty()) {
                    split = at;
                    break;
                }
            }
            name = trimmed(split == std::string::npos ? whole : whole.substr(0, split));
            words = split == std::string::npos ? std::string_view()
                                               : std::string_view(whole).substr(split + 2);
        }
        const std::string picture = pictures.find(name);
        if (picture.empty()) {
            captions.unknownNames.push_back(name);
            continue;
        }
        const std::string kept = trimmed(words);
        // A line without words neither counts as unknown nor clears words that an earlier line
        // gave the same picture.
        if (kept.empty()) {
            continue;
        }
        // Keyed by the full file name even where the line gave a stem; a later line for the same
        // picture replaces the earlier one's words.
        captions.words[picture] = QString::fromUtf8(kept.data(), qsizetype(kept.size()));
    }
    return captions;
}

CaptionsFile readCaptionsFile(const std::string& folder, const std::vector<std::string>& names)
{
    const std::string path = captionsFilePath(folder);
    if (!canOpenToRead(path)) {
        return {};
    }
    const std::vector<unsigned char> bytes = readFileStart(path, kCaptionsBytes);
    return parseCaptions(std::string(bytes.begin(), bytes.end()), names);
}

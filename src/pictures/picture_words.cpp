// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictures/picture_words.h"

#include "pictures/caption_text.h"
#include "pictures/date_taken.h"
#include "pictures/picture_description.h"

// Gathers a picture's caption, date and title separately, each only if its option or position
// calls for it, leaving the others as PictureWords starts them.
PictureWords pictureWords(const std::string& path, bool first, const CaptionOptions& options,
                          const CaptionsFile& captionsFile)
{
    PictureWords words;
    if (options.captions) {
        const auto slash = path.find_last_of('/');
        // The captions file is looked up by file name alone: "trip/a.jpg" is sought as "a.jpg".
        const auto fromFile =
            captionsFile.words.find(slash == std::string::npos ? path : path.substr(slash + 1));
        // An entry wins even if its words are empty; pictureDescription is then not called.
        words.words = cleanWords(fromFile != captionsFile.words.end() ? fromFile->second
                                                                      : pictureDescription(path));
    }
    if (options.date) {
        if (const auto day = dayTaken(path)) {
            words.date = writtenDate(*day, usersLanguageLocale());
        }
    }
    if (first) {
        words.title = cleanWords(QString::fromStdString(options.title));
    }
    return words;
}

// SPDX-License-Identifier: GPL-3.0-or-later

#include "pictures/fitting_note.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <vector>

#include <QCoreApplication>

namespace {

// The names of passed-over entries a note spells out before it ends in an ellipsis.
constexpr std::size_t kNamesInNote = 3;

// The translation of a note's text with %1, %2, ... replaced by values in one pass. The
// values are put in as bytes: a file's name need not be UTF-8, which a QString would not
// carry unchanged.
std::string noteText(const char* source, std::initializer_list<std::string_view> values)
{
    const std::string form = QCoreApplication::translate("Note", source).toStdString();
    std::string text;
    for (std::size_t i = 0; i < form.size(); ++i) {
        const std::size_t number = i + 1 < form.size() ? std::size_t(form[i + 1] - '0') : 0;
        if (form[i] == '%' && number >= 1 && number <= values.size()) {
            text += values.begin()[number - 1];
            ++i;
        } else {
            text += form[i];
        }
    }
    return text;
}

// "A, B, C, …": the first kNamesInNote names, then an ellipsis when there are more.
std::string namesInNote(const std::vector<std::string>& names)
{
    std::string list = names.front();
    for (std::size_t i = 1; i < std::min(names.size(), kNamesInNote); ++i) {
        //: Names in a list.
        list = noteText(QT_TRANSLATE_NOOP("Note", "%1, %2"), {list, names[i]});
    }
    //: A list of names that goes on.
    return names.size() > kNamesInNote ? noteText(QT_TRANSLATE_NOOP("Note", "%1, …"), {list})
                                       : list;
}

// The note of named entries: their count and names, in the text for one or for more.
std::string namedEntriesNote(const char* one, const char* more,
                             const std::vector<std::string>& names)
{
    return noteText(names.size() == 1 ? one : more,
                    {std::to_string(names.size()), namesInNote(names)});
}

}  // namespace

std::string fittingNote(const FittedFolder& fitted)
{
    std::vector<std::string> parts;
    if (!fitted.passedOver.empty()) {
        parts.push_back(namedEntriesNote(
            QT_TRANSLATE_NOOP("Note", "passed over %1 file that is not a picture: %2"),
            QT_TRANSLATE_NOOP("Note", "passed over %1 files that are not pictures: %2"),
            fitted.passedOver));
    }
    if (!fitted.foldersPassedOver.empty()) {
        parts.push_back(namedEntriesNote(QT_TRANSLATE_NOOP("Note", "passed over %1 folder: %2"),
                                         QT_TRANSLATE_NOOP("Note", "passed over %1 folders: %2"),
                                         fitted.foldersPassedOver));
    }
    for (const std::string& name : fitted.cutShort) {
        parts.push_back(noteText(
            QT_TRANSLATE_NOOP("Note", "%1 is cut short: its lower part is missing"), {name}));
    }
    if (fitted.captionsLineNotUtf8 > 0) {
        parts.push_back(
            noteText(QT_TRANSLATE_NOOP("Note", "passed over captions.txt: line %1 is not UTF-8"),
                     {std::to_string(fitted.captionsLineNotUtf8)}));
    }
    if (!fitted.unknownCaptionNames.empty()) {
        parts.push_back(namedEntriesNote(
            QT_TRANSLATE_NOOP("Note", "captions.txt names %1 picture that is not there: %2"),
            QT_TRANSLATE_NOOP("Note", "captions.txt names %1 pictures that are not there: %2"),
            fitted.unknownCaptionNames));
    }
    if (fitted.leftOut > 0) {
        parts.push_back(noteText(
            fitted.leftOut == 1
                ? QT_TRANSLATE_NOOP("Note", "%1 picture was left out: the video has room for %2")
                : QT_TRANSLATE_NOOP("Note", "%1 pictures were left out: the video has room for %2"),
            {std::to_string(fitted.leftOut), std::to_string(fitted.pictures.size())}));
    }
    std::string note;
    for (const std::string& part : parts) {
        //: One part of a note after another.
        note = note.empty() ? part : noteText(QT_TRANSLATE_NOOP("Note", "%1; %2"), {note, part});
    }
    return note;
}

// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/start_options.h"

#include <iostream>
#include <system_error>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include "app/argument_bytes.h"
#include "base/file_access.h"
#include "base/path_text.h"
#include "soundtrack/music_check.h"

namespace fs = std::filesystem;

namespace {

// Turns the program's arguments into a StartOptions, checks a job's inputs on the disk and answers
// the requests that need neither window nor job. parseStartOptions reads the arguments through the
// option table of describeOptions and hands back the first fault it meets as a value, without
// printing. The disk is left to jobInputFault, a separate step for the caller to take before the
// job runs. answerStartOptions prints help, version or fault and gives the exit code. The option
// names below are shared by the table and the parsing, and the name and version set by nameProgram
// are read back for --version.
const QString kHelp = QStringLiteral("help");
const QString kVersion = QStringLiteral("version");
const QString kWorkingFolder = QStringLiteral("working-folder");
const QString kUserFolder = QStringLiteral("user-folder");
const QString kPictures = QStringLiteral("pictures");
const QString kSeconds = QStringLiteral("seconds");
const QString kPortrait = QStringLiteral("portrait");
const QString kLandscape = QStringLiteral("landscape");
const QString kMusic = QStringLiteral("music");
const QString kCrossfade = QStringLiteral("crossfade");
const QString kZoom = QStringLiteral("zoom");
const QString kFadeOut = QStringLiteral("fade-out");
const QString kLoopMusic = QStringLiteral("loop-music");
const QString kOrder = QStringLiteral("order");
const QString kCaptions = QStringLiteral("captions");
const QString kDate = QStringLiteral("date");
const QString kTitle = QStringLiteral("title");

// startEnvironment has this variable decoded and userWorkingFolder looks it up, so both go by this
// one constant. The help texts spell the name out and have to be changed along with it.
const char* const kUserFolderVariable = "VEXILO_WORKING_FOLDER";

// Only marked for translation here; describeOptions looks it up in the same context,
// "CommandLine". The English text is the key of that lookup, so a changed word shows in English
// until the translations follow.
const char* const kDescription = QT_TRANSLATE_NOOP(
    "CommandLine",
    "Turns a folder of pictures into a slideshow video.\n"
    "\n"
    "Without --pictures it opens the window. The working folder holds the template\n"
    "backpic.png (its width and height set the frame size: portrait as it is, landscape\n"
    "turned on its side), the ffmpeg program that adds the music, and the folders a job\n"
    "makes. Every video made is kept in its videos folder, named by the local date and\n"
    "time it was made (videos/2026-12-16 14.30.05.mp4), with the music when it was added.\n"
    "\n"
    "The working folder is the folder the program starts in, taken as it is. With\n"
    "--working-folder or --user-folder the program works in that folder instead, made\n"
    "if it is missing and prepared: the installed template is copied in unless a\n"
    "backpic.png is there, and a link to the installed ffmpeg is made unless an ffmpeg\n"
    "is there. The menu entry starts the program with --user-folder.\n"
    "\n"
    "With --pictures and --seconds it runs one job without the window and without a\n"
    "display: each status text and the progress are printed as lines on standard\n"
    "output, the reason a job stopped on standard error. The picture folder and the\n"
    "music file are checked before anything is touched. When the video is made, the\n"
    "last line on standard output is its path. SIGTERM, SIGINT or SIGHUP stops a job\n"
    "as closing the window does; a job stopped once its video is whole keeps it, and\n"
    "its path is the last line all the same.\n"
    "\n"
    "Exit status: 0 when the video was made; 1 when the job stopped, when its music\n"
    "could not be added (the video without music is kept) or when the working folder\n"
    "could not be prepared or holds no backpic.png; 2 for a faulty command line, a\n"
    "picture folder or music file that cannot be read; 128 + the signal's number when\n"
    "a signal stopped the program.\n"
    "\n"
    "Environment:\n"
    "  VEXILO_WORKING_FOLDER          the working folder of --user-folder\n"
    "                                 (default: ~/Vexilo)");

// Qt's command-line parser writes these texts itself, through its tr() in the context
// QCommandLineParser. Marked here, they are carried by the program's own translation too.
[[maybe_unused]] const char* const kParserTexts[] = {
    QT_TRANSLATE_NOOP("QCommandLineParser", "Unknown option '%1'."),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Unknown options: %1."),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Missing value after '%1'."),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Unexpected value after '%1'."),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Usage: %1"),
    QT_TRANSLATE_NOOP("QCommandLineParser", "[options]"),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Options:"),
};

// parseStartOptions and answerStartOptions each fill a parser of their own here, so the help lists
// the same options that are parsed. A new job option also needs a place in the list
// parseStartOptions goes through when --pictures is missing.
void describeOptions(QCommandLineParser& parser)
{
    // Translated at the moment of the call: a translator has to be installed before this runs to
    // have an effect on the help.
    parser.setApplicationDescription(QCoreApplication::translate("CommandLine", kDescription));
    // The last text of an entry, such as "folder", names the value the option takes. Entries
    // without one are flags, and a value given to a flag, as in --zoom=1, makes parse() fail.
    parser.addOptions({
        {{QStringLiteral("h"), kHelp},
         QCoreApplication::translate("CommandLine", "Show this help and exit.")},
        {{QStringLiteral("v"), kVersion},
         QCoreApplication::translate("CommandLine", "Show the version and exit.")},
        {{QStringLiteral("w"), kWorkingFolder},
         QCoreApplication::translate("CommandLine", "Work in <folder>, made and prepared first."),
         QStringLiteral("folder")},
        {kUserFolder,
         QCoreApplication::translate("CommandLine",
                                     "Work in your own working folder, made and prepared first: "
                                     "$VEXILO_WORKING_FOLDER, or ~/Vexilo when that is not set.")},
        {kPictures,
         QCoreApplication::translate(
             "CommandLine",
             "Make a video of the pictures in <folder> without the window. Hidden "
             "entries, subfolders, videos and the other files beside photos are passed over."),
         QStringLiteral("folder")},
        {kSeconds,
         QCoreApplication::translate(
             "CommandLine", "The video's length in whole seconds, 1 or more (with --pictures)."),
         QStringLiteral("seconds")},
        {kPortrait, QCoreApplication::translate(
                        "CommandLine", "A portrait video, the template's size (with --pictures).")},
        {kLandscape, QCoreApplication::translate(
                         "CommandLine",
                         "A landscape video, the template turned on its side (with --pictures; "
                         "the default).")},
        {kMusic,
         QCoreApplication::translate("CommandLine",
                                     "Add the music of <file> to the video (with --pictures)."),
         QStringLiteral("file")},
        {kCrossfade, QCoreApplication::translate(
                         "CommandLine",
                         "Blend each picture into the next over half a second (with --pictures).")},
        {kZoom, QCoreApplication::translate("CommandLine",
                                            "Zoom slowly into each picture about the frame's "
                                            "centre while it is shown (with --pictures).")},
        {kFadeOut, QCoreApplication::translate(
                       "CommandLine",
                       "Fade the music out to silence over its last 2 seconds (with --pictures and "
                       "--music).")},
        {kLoopMusic, QCoreApplication::translate("CommandLine",
                                                 "Play music shorter than the video again from "
                                                 "its start until the end (with --pictures and "
                                                 "--music).")},
        {kOrder,
         QCoreApplication::translate(
             "CommandLine",
             "Show the pictures in the order of their names (name, the default) or in the order "
             "they were taken (date: by their EXIF date or Google Takeout .json; those without "
             "come last, by name) (with --pictures)."),
         QStringLiteral("name|date")},
        {kCaptions,
         QCoreApplication::translate(
             "CommandLine",
             "Write each picture's words on it: its line in the picture folder's captions.txt "
             "(UTF-8; one line a picture, its file name, a colon and a blank, then the words, "
             "as in \"IMG_0001.jpg: At the lake\"; lines starting with # are passed over), "
             "else the description the photo carries (EXIF, XMP or Google Takeout .json) "
             "(with --pictures).")},
        {kDate, QCoreApplication::translate(
                    "CommandLine",
                    "Write the day each picture was taken on it, after its words (from its EXIF "
                    "date or Google Takeout .json) (with --pictures).")},
        {kTitle,
         QCoreApplication::translate(
             "CommandLine", "Write <text> large over the first picture (with --pictures)."),
         QStringLiteral("text")},
    });
}

// Starts from fresh options, so whatever was read before the fault, such as a working folder, is
// dropped.
StartOptions faultOf(const QString& text)
{
    StartOptions options;
    options.action = StartOptions::Action::fault;
    // The text may quote an argument, so it is encoded the way the paths are.
    options.fault = encodeArgument(text);
    return options;
}

// The path's bytes as given (see app/argument_bytes.h), made absolute.
fs::path absolutePath(const QString& path)
{
    // Started in /home/u on POSIX, pics/../a becomes /home/u/pics/../a: nothing is resolved and
    // the path need not exist. The result depends on the current directory at the time of the
    // call.
    return fs::absolute(pathOf(encodeArgument(path)));
}

// Gives the first reason found, or an empty text for a usable folder. The text starts with the
// option and the path, so the user sees which argument is meant.
std::string pictureFolderFault(const std::string& folder)
{
    std::error_code error;
    const fs::file_status status = fs::status(pathOf(folder), error);
    // A missing folder ends here too, since fs::status reports it through error instead of
    // throwing.
    if (error) {
        return "--pictures " + folder + ": " + error.message();
    }
    // fs::status follows symbolic links, so a link to a folder passes.
    if (!fs::is_directory(status)) {
        return "--pictures " + folder + ": not a folder";
    }
    // A folder that may not be listed still passes both checks above, so access is tested by
    // itself.
    if (const std::error_code denied = folderAccessError(folder)) {
        return "--pictures " + folder + ": " + denied.message();
    }
    return {};
}

// The checks build on each other: the entry exists, is of a readable kind, opens, and then decodes
// as sound.
std::string musicFileFault(const std::string& file)
{
    std::error_code error;
    const fs::file_status status = fs::status(pathOf(file), error);
    if (error) {
        return "--music " + file + ": " + error.message();
    }
    // Has to come before the file is opened, because opening a FIFO can block until something
    // writes to it.
    if (const std::string kind = musicKindFault(status); !kind.empty()) {
        return "--music " + file + ": " + kind;
    }
    // opened lives only as long as this if statement, so it is gone before musicSoundFault is
    // given the path.
    if (const ReadableFile opened(file); opened.error()) {
        return "--music " + file + ": " + opened.error().message();
    }
    // Last, since a reason about the sound means something only for a file that is known to open.
    if (const std::string sound = musicSoundFault(file); !sound.empty()) {
        return "--music " + file + ": " + sound;
    }
    return {};
}

}  // namespace

// These are static setters, so no application object has to exist yet.
void nameProgram()
{
    // The user's settings (QSettings) are kept under these names, in ~/.config/vexilo/.
    QCoreApplication::setOrganizationName(QStringLiteral("vexilo"));
    QCoreApplication::setApplicationName(QStringLiteral("vexilo"));
    // QStringLiteral takes a string literal, so the build has to define VEXILO_VERSION with its
    // quotes.
    QCoreApplication::setApplicationVersion(QStringLiteral(VEXILO_VERSION));
}

QProcessEnvironment startEnvironment()
{
    // These are the variables userWorkingFolder looks up; another one read there as a path belongs
    // in this list too.
    return programEnvironment({"HOME", kUserFolderVariable});
}

fs::path userWorkingFolder(const QProcessEnvironment& environment)
{
    const QString chosen = environment.value(QString::fromLatin1(kUserFolderVariable));
    // value() gives an empty text for an unset variable as for an empty one, so both fall through
    // to the home folder. A relative value is taken from the current directory: with "work",
    // started in /home/u, the result is /home/u/work.
    if (!chosen.isEmpty()) {
        return absolutePath(chosen);
    }
    QString home = environment.value(QStringLiteral("HOME"));
    // HOME need not be set, on Windows above all; Qt then finds the home folder.
    if (home.isEmpty()) {
        home = QDir::homePath();
    }
    // HOME=/home/u gives /home/u/Vexilo. The folder is neither looked for nor made here.
    return pathOf(encodeArgument(home)) / "Vexilo";
}

// The order of the checks decides which of several faults is told. The action stays window until
// the job's options have all passed, and relative paths are resolved here, so call it before the
// current directory changes.
StartOptions parseStartOptions(const QStringList& arguments, const QProcessEnvironment& environment)
{
    QCommandLineParser parser;
    describeOptions(parser);
    // parse() only reports, where process() would print and end the program itself. An unknown
    // option is therefore a fault even beside --help.
    if (!parser.parse(arguments)) {
        return faultOf(parser.errorText());
    }
    StartOptions options;
    // Help wins when both are given. The checks below are skipped, so a stray argument beside
    // --help is passed over.
    if (parser.isSet(kHelp) || parser.isSet(kVersion)) {
        options.action =
            parser.isSet(kHelp) ? StartOptions::Action::help : StartOptions::Action::version;
        return options;
    }
    if (!parser.positionalArguments().isEmpty()) {
        return faultOf(QCoreApplication::translate("CommandLine", "Unexpected argument '%1'.")
                           .arg(parser.positionalArguments().constFirst()));
    }

    // Neither option takes precedence over the other, so giving both is refused.
    if (parser.isSet(kWorkingFolder) && parser.isSet(kUserFolder)) {
        return faultOf(QCoreApplication::translate(
            "CommandLine", "Give --working-folder or --user-folder, not both."));
    }
    if (parser.isSet(kWorkingFolder)) {
        // --working-folder= counts as set with an empty value, which names no folder.
        if (parser.value(kWorkingFolder).isEmpty()) {
            return faultOf(
                QCoreApplication::translate("CommandLine", "--working-folder needs a folder."));
        }
        // value() gives the last one when the option is repeated.
        options.workingFolder = absolutePath(parser.value(kWorkingFolder));
    } else if (parser.isSet(kUserFolder)) {
        options.workingFolder = userWorkingFolder(environment);
    }

    // Without --pictures the window opens, and a job option would have no effect there, so it is
    // refused instead of ignored. The list's order picks the one named: --title x --zoom complains
    // about --zoom.
    if (!parser.isSet(kPictures)) {
        for (const QString& name : {kSeconds, kPortrait, kLandscape, kMusic, kCrossfade, kZoom,
                                    kFadeOut, kLoopMusic, kOrder, kCaptions, kDate, kTitle}) {
            if (parser.isSet(name)) {
                return faultOf(QCoreApplication::translate(
                                   "CommandLine", "--%1 belongs to a job: give --pictures too.")
                                   .arg(name));
            }
        }
        // The action is still window here; a working folder may have been set above.
        return options;
    }
    if (parser.value(kPictures).isEmpty()) {
        return faultOf(QCoreApplication::translate("CommandLine", "--pictures needs a folder."));
    }
    if (!parser.isSet(kSeconds)) {
        return faultOf(QCoreApplication::translate("CommandLine", "--pictures needs --seconds."));
    }
    bool whole = false;
    // whole becomes false for "2.5", "10s" and an empty text, and also for a number too large for
    // an int, such as 3000000000.
    const int seconds = parser.value(kSeconds).toInt(&whole);
    if (!whole) {
        return faultOf(QCoreApplication::translate(
                           "CommandLine", "--seconds takes a whole number of seconds, not '%1'.")
                           .arg(parser.value(kSeconds)));
    }
    // 0 and -3 are whole numbers, so they get past the check above and need this one.
    if (seconds < 1) {
        return faultOf(QCoreApplication::translate(
                           "CommandLine", "--seconds takes a length of 1 second or more, not '%1'.")
                           .arg(parser.value(kSeconds)));
    }
    if (parser.isSet(kPortrait) && parser.isSet(kLandscape)) {
        return faultOf(QCoreApplication::translate("CommandLine",
                                                   "Give --portrait or --landscape, not both."));
    }
    // Music is optional: leaving it out is fine, an empty value such as --music= is not.
    if (parser.isSet(kMusic) && parser.value(kMusic).isEmpty()) {
        return faultOf(QCoreApplication::translate("CommandLine", "--music needs a file."));
    }
    const QString order = parser.value(kOrder);
    // order is empty when the option is not given, so without the isSet test a missing --order
    // would be a fault. The comparison is exact: "Date" is refused.
    if (parser.isSet(kOrder) && order != QStringLiteral("name") &&
        order != QStringLiteral("date")) {
        return faultOf(
            QCoreApplication::translate("CommandLine", "--order takes name or date, not '%1'.")
                .arg(order));
    }
    // No fault is returned from here on; the values checked above are copied into the job.
    options.action = StartOptions::Action::job;
    options.job.videotime = seconds;
    // Taken from the folder the program starts in, before it moves to its working folder.
    options.job.orpicsdir = textOf(absolutePath(parser.value(kPictures)));
    // Without --music the path stays empty, which is how jobInputFault knows that there is no
    // music to check.
    if (parser.isSet(kMusic)) {
        options.job.musicpath = textOf(absolutePath(parser.value(kMusic)));
    }
    // 1 stands for portrait, 0 for landscape; with neither option given it is 0.
    options.job.colorx = parser.isSet(kPortrait) ? 1 : 0;
    options.job.frameEffects = {.crossfade = parser.isSet(kCrossfade), .zoom = parser.isSet(kZoom)};
    // Carried over as given, even without --music, which is no fault here.
    options.job.musicEffects = {.fadeOut = parser.isSet(kFadeOut),
                                .loop = parser.isSet(kLoopMusic)};
    // Only "name", "date" or an empty text can arrive here, and the empty one means by name.
    options.job.pictureOrder =
        order == QStringLiteral("date") ? PictureOrder::date : PictureOrder::name;
    options.job.captions = parser.isSet(kCaptions);
    options.job.dateCaptions = parser.isSet(kDate);
    // A missing --title and an empty one both give an empty title.
    options.job.title = encodeArgument(parser.value(kTitle));
    return options;
}

std::string musicKindFault(const fs::file_status& status)
{
    // Asked first because a folder is no regular file either and would get the vaguer text below.
    if (fs::is_directory(status)) {
        return "a folder, not a file";
    }
    // A status of "not found" gives an empty text, so the caller has to report a missing file
    // itself, as musicFileFault does beforehand.
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        return "not a regular file";
    }
    return {};
}

// Reports one fault at a time: the music is looked at only once the folder has passed. The answer
// holds for the moment of the call, as the files can change afterwards.
std::string jobInputFault(const JobRequest& job)
{
    std::string fault = pictureFolderFault(job.orpicsdir);
    if (fault.empty() && !job.musicpath.empty()) {
        fault = musicFileFault(job.musicpath);
    }
    return fault;
}

int answerStartOptions(const StartOptions& options)
{
    switch (options.action) {
        case StartOptions::Action::help: {
            // A parser that has parsed nothing is enough, since the help text comes from the
            // option table alone.
            QCommandLineParser parser;
            describeOptions(parser);
            std::cout << parser.helpText().toStdString() << std::flush;
            return 0;
        }
        case StartOptions::Action::version:
            std::cout << QCoreApplication::applicationName().toStdString() << ' '
                      << QCoreApplication::applicationVersion().toStdString() << std::endl;
            return 0;
        // Meant for a fault. window and job would land here as well, with an empty fault text and
        // exit code 2, so the caller has to deal with those two before calling.
        default:
            // A missing length prints "vexilo: --pictures needs --seconds." and the hint on the
            // next line.
            std::cerr << "vexilo: " << options.fault << '\n'
                      << QCoreApplication::translate("CommandLine",
                                                     "Try 'vexilo --help' for more information.")
                             .toStdString()
                      << std::endl;
            return 2;
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/start_options.h"

#include <unistd.h>

#include <vector>

#include <QSettings>

#include <gtest/gtest.h>

#include "app/argument_bytes.h"
#include "app/remembered_effects.h"
#include "support/music_files.h"
#include "support/temp_work_folder.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

using Action = StartOptions::Action;

// Checks how a command line and an environment become StartOptions, and how the inputs of a job
// are checked on disk. Most tests go through parse, which puts the program name in front and
// passes an empty environment unless one is given, so the variables of the machine running the
// tests do not count. The tests on raw bytes decode an argv array themselves instead. The
// JobInputs tests use real files in a temporary folder. Two tests store remembered effects in the
// settings and clear them at their end, so that later tests start without them.
StartOptions parse(QStringList arguments, const QProcessEnvironment& environment = {})
{
    arguments.prepend(QStringLiteral("vexilo"));
    return parseStartOptions(arguments, environment);
}

// The result holds this one variable and nothing of the real environment, so a test states all
// that the parser can see.
QProcessEnvironment environmentWith(const QString& name, const QString& value)
{
    QProcessEnvironment environment;
    environment.insert(name, value);
    return environment;
}

TEST(StartOptions, WithoutArgumentsOpensTheWindowInTheCurrentFolder)
{
    const StartOptions options = parse({});
    EXPECT_EQ(options.action, Action::window);
    // An unset folder means that none was asked for, which is distinct from a folder with an empty
    // path.
    EXPECT_FALSE(options.workingFolder.has_value());
}

TEST(StartOptions, HelpAndVersion)
{
    EXPECT_EQ(parse({"--help"}).action, Action::help);
    EXPECT_EQ(parse({"-h"}).action, Action::help);
    EXPECT_EQ(parse({"--version"}).action, Action::version);
    EXPECT_EQ(parse({"-v"}).action, Action::version);
}

// Each case expects the action fault and the whole message, so a change of wording in the parser
// has to be made here too.
TEST(StartOptions, FaultyCommandLinesAreNamed)
{
    struct Case {
        QStringList arguments;
        std::string fault;
    };
    // An option without its value and an option with an empty value are different faults:
    // "--working-folder" at the end misses its value, while "--working-folder" followed by "" has
    // one that names no folder. A negative number after --seconds is taken as its value, not as an
    // option. -2147483648, the lowest 32-bit int, still counts as a whole number and so gets the
    // message about the length, not the one about whole numbers.
    const std::vector<Case> cases = {
        {{"--bogus"}, "Unknown option 'bogus'."},
        {{"--help-all"}, "Unknown option 'help-all'."},
        {{"slides"}, "Unexpected argument 'slides'."},
        {{"--working-folder"}, "Missing value after '--working-folder'."},
        {{"--working-folder", ""}, "--working-folder needs a folder."},
        {{"-w", "a", "--user-folder"}, "Give --working-folder or --user-folder, not both."},
        {{"--seconds", "5"}, "--seconds belongs to a job: give --pictures too."},
        {{"--portrait"}, "--portrait belongs to a job: give --pictures too."},
        {{"--music", "song.mp3"}, "--music belongs to a job: give --pictures too."},
        {{"--crossfade"}, "--crossfade belongs to a job: give --pictures too."},
        {{"--zoom"}, "--zoom belongs to a job: give --pictures too."},
        {{"-w", "w", "--fade-out"}, "--fade-out belongs to a job: give --pictures too."},
        {{"--user-folder", "--loop-music"}, "--loop-music belongs to a job: give --pictures too."},
        {{"--pictures", "p"}, "--pictures needs --seconds."},
        {{"--pictures", "", "--seconds", "5"}, "--pictures needs a folder."},
        {{"--pictures", "p", "--seconds", "2.5"},
         "--seconds takes a whole number of seconds, not '2.5'."},
        {{"--pictures", "p", "--seconds", "ten"},
         "--seconds takes a whole number of seconds, not 'ten'."},
        {{"--pictures", "p", "--seconds", "0"},
         "--seconds takes a length of 1 second or more, not '0'."},
        {{"--pictures", "p", "--seconds", "-3"},
         "--seconds takes a length of 1 second or more, not '-3'."},
        {{"--pictures", "p", "--seconds", "-2147483648"},
         "--seconds takes a length of 1 second or more, not '-2147483648'."},
        {{"--pictures", "p", "--seconds", "5", "--portrait", "--landscape"},
         "Give --portrait or --landscape, not both."},
        {{"--pictures", "p", "--seconds", "5", "--music", ""}, "--music needs a file."},
        {{"--order", "date"}, "--order belongs to a job: give --pictures too."},
        {{"--pictures", "p", "--seconds", "5", "--order"}, "Missing value after '--order'."},
        {{"--pictures", "p", "--seconds", "5", "--order", "size"},
         "--order takes name or date, not 'size'."},
        {{"--pictures", "p", "--seconds", "5", "--order", ""},
         "--order takes name or date, not ''."},
    };
    for (const Case& c : cases) {
        // Names the command line in a failure, since all cases fail on the same lines.
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const StartOptions options = parse(c.arguments);
        EXPECT_EQ(options.action, Action::fault);
        EXPECT_EQ(options.fault, c.fault);
    }
}

// A relative path is joined to the current folder, so "trip" becomes here/trip, while the absolute
// music path stays as given. The job carries full paths because the working folder may be another
// one than the folder the program was started in.
TEST(StartOptions, AJobTakesItsPathsFromTheFolderItStartsIn)
{
    const fs::path here = fs::current_path();
    const StartOptions options =
        parse({"--pictures", "trip", "--seconds", "30", "--portrait", "--music", "/m/song.mp3"});
    ASSERT_EQ(options.action, Action::job);
    EXPECT_EQ(options.job.orpicsdir, (here / "trip").string());
    EXPECT_EQ(options.job.musicpath, "/m/song.mp3");
    EXPECT_EQ(options.job.videotime, 30);
    // colorx is 1 for portrait and 0 for landscape.
    EXPECT_EQ(options.job.colorx, 1);
    EXPECT_FALSE(options.workingFolder.has_value());
}

TEST(StartOptions, AJobIsLandscapeWithoutMusicByDefault)
{
    // The empty list stands for no orientation flag, which must give the same job as --landscape.
    for (const QStringList& orientation : {QStringList{}, QStringList{"--landscape"}}) {
        const StartOptions options =
            parse(QStringList{"--pictures", "/p", "--seconds", "1"} + orientation);
        ASSERT_EQ(options.action, Action::job);
        EXPECT_EQ(options.job.colorx, 0);
        EXPECT_EQ(options.job.videotime, 1);  // the shortest video
        EXPECT_EQ(options.job.musicpath, "");
    }
}

// Each effect is off unless its flag is given, and a flag turns on only its own effect,
// whatever the window remembered.
TEST(StartOptions, EachEffectFlagTurnsOnItsEffect)
{
    // All four effects are remembered as on first, so a job that took any of them from the
    // settings would fail at the case without flags.
    rememberEffects({{.crossfade = true, .zoom = true}, {.fadeOut = true, .loop = true}});
    struct Case {
        QStringList flags;
        FrameEffects frame;
        MusicEffects music;
    };
    // The members not named in a case are expected to be off, so each row also checks that a flag
    // leaves the other effects alone. The last row gives the flags in another order than the
    // fields, as their order must not matter. --loop-music without --music is still a job, not a
    // fault.
    const std::vector<Case> cases = {
        {{}, {}, {}},
        {{"--crossfade"}, {.crossfade = true}, {}},
        {{"--zoom"}, {.zoom = true}, {}},
        {{"--fade-out"}, {}, {.fadeOut = true}},
        {{"--loop-music"}, {}, {.loop = true}},
        {{"--zoom", "--loop-music", "--music", "song.mp3"}, {.zoom = true}, {.loop = true}},
        {{"--loop-music", "--fade-out", "--zoom", "--crossfade"},
         {.crossfade = true, .zoom = true},
         {.fadeOut = true, .loop = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags.join(' ').toStdString());
        // --portrait is in every case to show that the effect flags leave the orientation as it
        // was chosen.
        const StartOptions options =
            parse(QStringList{"--pictures", "p", "--seconds", "5", "--portrait"} + c.flags);
        ASSERT_EQ(options.action, Action::job);
        EXPECT_EQ(options.job.frameEffects, c.frame);
        EXPECT_EQ(options.job.musicEffects, c.music);
        EXPECT_EQ(options.job.colorx, 1);
    }
    // The settings outlast this test, so what it remembered is removed.
    QSettings().clear();
}

// The words are off unless asked for, whatever the window remembered; the title keeps its bytes.
TEST(StartOptions, WordsAreDrawnOnlyWhenAskedFor)
{
    // Captions, date and title are all remembered, so the case without flags shows that none of
    // them reaches a job from the settings.
    ChosenEffects remembered;
    remembered.captions = remembered.date = true;
    remembered.title = "remembered";
    rememberEffects(remembered);
    struct Case {
        QStringList flags;
        bool captions;
        bool date;
        std::string title;
    };
    // The title is given both as a separate argument and after "=", and one holds Chinese
    // characters, which must come out as the same UTF-8 bytes.
    const std::vector<Case> cases = {
        {{}, false, false, ""},
        {{"--captions"}, true, false, ""},
        {{"--date"}, false, true, ""},
        {{"--title", "夏天 Summer"}, false, false, "夏天 Summer"},
        {{"--captions", "--date", "--title=x"}, true, true, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags.join(' ').toStdString());
        const StartOptions options =
            parse(QStringList{"--pictures", "p", "--seconds", "5"} + c.flags);
        ASSERT_EQ(options.action, Action::job);
        EXPECT_EQ(options.job.captions, c.captions);
        EXPECT_EQ(options.job.dateCaptions, c.date);
        EXPECT_EQ(options.job.title, c.title);
    }
    QSettings().clear();
    EXPECT_EQ(parse({"--captions"}).action, Action::fault);  // no job to put them on
}

TEST(StartOptions, PicturesAreInNameOrderUnlessDateIsAsked)
{
    struct Case {
        QStringList flags;
        PictureOrder order;
    };
    // Name order holds both by default and when asked for, and the value may follow a space or
    // "=".
    const std::vector<Case> cases = {
        {{}, PictureOrder::name},
        {{"--order", "name"}, PictureOrder::name},
        {{"--order", "date"}, PictureOrder::date},
        {{"--order=date", "--zoom"}, PictureOrder::date},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags.join(' ').toStdString());
        const StartOptions options =
            parse(QStringList{"--pictures", "p", "--seconds", "5"} + c.flags);
        ASSERT_EQ(options.action, Action::job);
        EXPECT_EQ(options.job.pictureOrder, c.order);
    }
}

TEST(StartOptions, WorkingFolderOptionIsTakenFromTheCurrentFolder)
{
    // The folder need not exist: the option is only joined to the current folder here, and an
    // absolute one replaces it.
    EXPECT_EQ(parse({"--working-folder", "slides"}).workingFolder, fs::current_path() / "slides");
    EXPECT_EQ(parse({"-w", "/srv/slides"}).workingFolder, fs::path("/srv/slides"));
}

TEST(StartOptions, UserFolderIsVexiloInTheHomeFolderUnlessTheEnvironmentNamesOne)
{
    // Three steps build on the same HOME: alone it gives its Vexilo folder, a
    // VEXILO_WORKING_FOLDER takes its place, and an empty one counts as not set, so that HOME is
    // used again.
    const auto home = environmentWith("HOME", "/home/ada");
    EXPECT_EQ(parse({"--user-folder"}, home).workingFolder, fs::path("/home/ada/Vexilo"));

    auto chosen = home;
    chosen.insert("VEXILO_WORKING_FOLDER", "/data/slides");
    EXPECT_EQ(parse({"--user-folder"}, chosen).workingFolder, fs::path("/data/slides"));

    auto empty = home;
    empty.insert("VEXILO_WORKING_FOLDER", "");
    EXPECT_EQ(parse({"--user-folder"}, empty).workingFolder, fs::path("/home/ada/Vexilo"));
}

// The variable is ignored without --user-folder: no option leaves the folder unset, and -w gives
// its own folder.
TEST(StartOptions, TheEnvironmentCountsOnlyWithUserFolder)
{
    const auto chosen = environmentWith("VEXILO_WORKING_FOLDER", "/data/slides");
    EXPECT_FALSE(parse({}, chosen).workingFolder.has_value());
    EXPECT_EQ(parse({"-w", "/elsewhere"}, chosen).workingFolder, fs::path("/elsewhere"));
}

// Folder names need not be valid UTF-8: the paths keep the bytes of argv.
TEST(StartOptions, PathsKeepTheBytesOfTheArguments)
{
    // The byte e9 is é in Latin-1 but no complete character in UTF-8, and ff and fe never occur in
    // UTF-8. A plain conversion to QString and back would replace such bytes, and the path would
    // then name another file.
    const char* argv[] = {"vexilo",
                          "-w",
                          "/srv/caf\xe9",
                          "--pictures",
                          "/p/\xff\xfe x",
                          "--seconds",
                          "3",
                          "--music=/m/\xe9t\xe9.mp3"};
    // The array has no closing null pointer, so the count passed must be exactly its size, here 8.
    const StartOptions options =
        parseStartOptions(decodeArguments(std::size(argv), argv), QProcessEnvironment());
    ASSERT_EQ(options.action, Action::job);
    EXPECT_EQ(options.workingFolder->string(), "/srv/caf\xe9");
    EXPECT_EQ(options.job.orpicsdir, "/p/\xff\xfe x");
    EXPECT_EQ(options.job.musicpath, "/m/\xe9t\xe9.mp3");

    // A relative one is taken from the current directory, with its bytes too.
    const char* relative[] = {"vexilo",          "--working-folder", "caf\xe9",
                              "--pictures=\xe9", "--seconds",        "1"};
    const StartOptions fromHere =
        parseStartOptions(decodeArguments(std::size(relative), relative), QProcessEnvironment());
    EXPECT_EQ(fromHere.workingFolder, fs::current_path() / "caf\xe9");
    EXPECT_EQ(fromHere.job.orpicsdir, (fs::current_path() / "\xe9").string());

    // And a fault names the argument as it was given.
    const char* stray[] = {"vexilo", "caf\xe9"};
    // The message holds the raw byte as well, so it is compared as bytes and is itself not valid
    // UTF-8.
    EXPECT_EQ(parseStartOptions(decodeArguments(2, stray), QProcessEnvironment()).fault,
              "Unexpected argument 'caf\xe9'.");
}

// So does the per-user folder named in the environment.
TEST(StartOptions, TheUserFolderKeepsTheBytesOfTheEnvironment)
{
    // The variable belongs to the whole process, so its old state is put back before the check.
    // The value alone cannot tell an unset variable from an empty one, which is why wasSet is kept
    // beside it.
    const QByteArray saved = qgetenv("VEXILO_WORKING_FOLDER");
    const bool wasSet = qEnvironmentVariableIsSet("VEXILO_WORKING_FOLDER");
    ::setenv("VEXILO_WORKING_FOLDER", "/srv/caf\xe9 slides", 1);
    const char* argv[] = {"vexilo", "--user-folder"};
    // startEnvironment reads the real environment of the process, so the variable is set with
    // setenv and not in an environment built by hand.
    const StartOptions options = parseStartOptions(decodeArguments(2, argv), startEnvironment());
    if (wasSet) {
        qputenv("VEXILO_WORKING_FOLDER", saved);
    } else {
        qunsetenv("VEXILO_WORKING_FOLDER");
    }
    EXPECT_EQ(options.workingFolder, fs::path("/srv/caf\xe9 slides"));
}

// The inputs of a job on the command line are checked before anything is touched.
class JobInputs : public ::testing::Test {
protected:
    JobInputs()
    {
        fs::create_directory(pics);
        makeMusic(song, 1);
    }
    // Gives the fault of a job with these two inputs, or an empty string when both can be used.
    // Leaving out music passes an empty path, which stands for a job without music.
    std::string faultOf(const fs::path& pictures, const fs::path& music = {}) const
    {
        return jobInputFault({3, pictures.string(), music.string(), 0});
    }

    // The order of these members matters: pics and song are built from work, which has to be
    // initialised before them.
    TempWorkFolder work;
    fs::path pics = work / "pics";
    fs::path song = work / "song.mp3";
};

TEST_F(JobInputs, AReadableFolderAndAReadableFileAreFine)
{
    EXPECT_EQ(faultOf(pics), "");
    EXPECT_EQ(faultOf(pics, song), "");
}

TEST_F(JobInputs, APictureFolderThatIsMissingOrNoFolderIsNamedWithTheReason)
{
    EXPECT_EQ(faultOf(work / "pcis"),
              "--pictures " + (work / "pcis").string() + ": No such file or directory");
    EXPECT_EQ(faultOf(song), "--pictures " + song.string() + ": not a folder");
    // A path that leads through a file fails in the system call, with the system's own words "Not
    // a directory". The song itself does exist, so the case before it gets the program's "not a
    // folder".
    EXPECT_EQ(faultOf(song / "pics"),
              "--pictures " + (song / "pics").string() + ": Not a directory");
}

TEST_F(JobInputs, MusicThatIsMissingOrNoFileIsNamedWithTheReason)
{
    EXPECT_EQ(faultOf(pics, work / "snog.mp3"),
              "--music " + (work / "snog.mp3").string() + ": No such file or directory");
    EXPECT_EQ(faultOf(pics, pics), "--music " + pics.string() + ": a folder, not a file");
    // /dev/null exists and is no folder, but it is a device, so it reaches the third reason.
    EXPECT_EQ(faultOf(pics, "/dev/null"), "--music /dev/null: not a regular file");
}

// A file whose start decodes as no sound is named with the reason, whatever its name says.
TEST_F(JobInputs, MusicThatHoldsNoSoundIsNamedWithTheReason)
{
    writeBytes(work / "notes.mp3", "not music, only a few words\n");
    const std::string notes = faultOf(pics, work / "notes.mp3");
    const std::string unreadable =
        "--music " + (work / "notes.mp3").string() + ": FFmpeg cannot read it as sound: ";
    // Only the start is compared, as the rest is the reason for the failure. The size check makes
    // sure that some reason follows.
    EXPECT_TRUE(notes.starts_with(unreadable) && notes.size() > unreadable.size()) << notes;
    // A picture under a music name is a different case from the text: it is read, but has no sound
    // in it, so the fault has a fixed text without a further reason.
    writeSolidPicture(work / "cover.png", 8, 8, {0, 0, 255});
    fs::rename(work / "cover.png", work / "cover.mp3");
    EXPECT_EQ(faultOf(pics, work / "cover.mp3"),
              "--music " + (work / "cover.mp3").string() + ": it holds no sound");
}

TEST_F(JobInputs, UnreadableInputsAreNamed)
{
    // Permission bits do not keep root from reading, so the faults expected below would not
    // appear.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads every file";
    }
    fs::permissions(pics, fs::perms::owner_read, fs::perm_options::remove);
    fs::permissions(song, fs::perms::owner_read, fs::perm_options::remove);
    EXPECT_EQ(faultOf(pics), "--pictures " + pics.string() + ": Permission denied");
    // The folder is made readable again so that the next fault can come only from the song, which
    // is still locked.
    fs::permissions(pics, fs::perms::owner_read, fs::perm_options::add);
    EXPECT_EQ(faultOf(pics, song), "--music " + song.string() + ": Permission denied");
}

}  // namespace

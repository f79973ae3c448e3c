#include "app/start_options.h"

#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

using Action = StartOptions::Action;

StartOptions parse(QStringList arguments, const QProcessEnvironment& environment = {})
{
    arguments.prepend(QStringLiteral("vexilo"));
    return parseStartOptions(arguments, environment);
}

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
    EXPECT_FALSE(options.workingFolder.has_value());
}

TEST(StartOptions, HelpAndVersion)
{
    EXPECT_EQ(parse({"--help"}).action, Action::help);
    EXPECT_EQ(parse({"-h"}).action, Action::help);
    EXPECT_EQ(parse({"--version"}).action, Action::version);
    EXPECT_EQ(parse({"-v"}).action, Action::version);
}

TEST(StartOptions, FaultyCommandLinesAreNamed)
{
    struct Case {
        QStringList arguments;
        std::string fault;
    };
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
        {{"--pictures", "p"}, "--pictures needs --seconds."},
        {{"--pictures", "", "--seconds", "5"}, "--pictures needs a folder."},
        {{"--pictures", "p", "--seconds", "2.5"},
         "--seconds takes a whole number of seconds, not '2.5'."},
        {{"--pictures", "p", "--seconds", "ten"},
         "--seconds takes a whole number of seconds, not 'ten'."},
        {{"--pictures", "p", "--seconds", "5", "--portrait", "--landscape"},
         "Give --portrait or --landscape, not both."},
        {{"--pictures", "p", "--seconds", "5", "--music", ""}, "--music needs a file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const StartOptions options = parse(c.arguments);
        EXPECT_EQ(options.action, Action::fault);
        EXPECT_EQ(options.fault, c.fault);
    }
}

TEST(StartOptions, AJobTakesItsPathsFromTheFolderItStartsIn)
{
    const fs::path here = fs::current_path();
    const StartOptions options =
        parse({"--pictures", "trip", "--seconds", "30", "--portrait", "--music", "/m/song.mp3"});
    ASSERT_EQ(options.action, Action::job);
    EXPECT_EQ(options.job.orpicsdir, (here / "trip").string());
    EXPECT_EQ(options.job.musicpath, "/m/song.mp3");
    EXPECT_EQ(options.job.videotime, 30);
    EXPECT_EQ(options.job.colorx, 1);
    EXPECT_FALSE(options.workingFolder.has_value());
}

TEST(StartOptions, AJobIsLandscapeWithoutMusicByDefault)
{
    for (const QStringList& orientation : {QStringList{}, QStringList{"--landscape"}}) {
        const StartOptions options =
            parse(QStringList{"--pictures", "/p", "--seconds", "-3"} + orientation);
        ASSERT_EQ(options.action, Action::job);
        EXPECT_EQ(options.job.colorx, 0);
        EXPECT_EQ(options.job.videotime, -3);  // the window takes any whole number too
        EXPECT_EQ(options.job.musicpath, "");
    }
}

TEST(StartOptions, WorkingFolderOptionIsTakenFromTheCurrentFolder)
{
    EXPECT_EQ(parse({"--working-folder", "slides"}).workingFolder, fs::current_path() / "slides");
    EXPECT_EQ(parse({"-w", "/srv/slides"}).workingFolder, fs::path("/srv/slides"));
}

TEST(StartOptions, UserFolderIsVexiloInTheHomeFolderUnlessTheEnvironmentNamesOne)
{
    const auto home = environmentWith("HOME", "/home/ada");
    EXPECT_EQ(parse({"--user-folder"}, home).workingFolder, fs::path("/home/ada/Vexilo"));

    auto chosen = home;
    chosen.insert("VEXILO_WORKING_FOLDER", "/data/slides");
    EXPECT_EQ(parse({"--user-folder"}, chosen).workingFolder, fs::path("/data/slides"));

    auto empty = home;
    empty.insert("VEXILO_WORKING_FOLDER", "");
    EXPECT_EQ(parse({"--user-folder"}, empty).workingFolder, fs::path("/home/ada/Vexilo"));
}

TEST(StartOptions, TheEnvironmentCountsOnlyWithUserFolder)
{
    const auto chosen = environmentWith("VEXILO_WORKING_FOLDER", "/data/slides");
    EXPECT_FALSE(parse({}, chosen).workingFolder.has_value());
    EXPECT_EQ(parse({"-w", "/elsewhere"}, chosen).workingFolder, fs::path("/elsewhere"));
}

}  // namespace

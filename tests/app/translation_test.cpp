// SPDX-License-Identifier: GPL-3.0-or-later

// The program's languages: which one the user's languages choose, what each translation
// carries, and the window in each.
#include "app/translations.h"

#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QRegularExpression>
#include <QTranslator>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/start_options.h"
#include "app/status_text.h"
#include "app/time_left_text.h"
#include "base/status_channel.h"
#include "pictures/fitting_note.h"
#include "window_children.h"

namespace {

// Checks which language a user's list of languages selects, and how statuses, command-line faults,
// job notes, remaining times and window labels read in Chinese and English. The Speaking fixture
// installs translators on the application, which all tests share, and takes them off afterwards,
// so each test starts without a translation. A window test therefore speaks a language first,
// builds a MainWindow, and then reads its widgets by name. Tests that measure geometry also show
// the window and process events, so that the layout has placed the widgets.
void noJob(const JobRequest&, StatusChannel&, std::stop_token) {}

bool hasChinese(const QString& text)
{
    // Covers ideographs only: full-width punctuation such as "：" (U+FF1A) lies outside the range
    // and does not count as Chinese.
    static const QRegularExpression han(QStringLiteral("[\\x{3400}-\\x{9fff}]"));
    return han.match(text).hasMatch();
}

std::string faultOf(QStringList arguments)
{
    // The program's name comes first, as in the arguments of main(), so the tests list only the
    // options.
    arguments.prepend(QStringLiteral("vexilo"));
    return parseStartOptions(arguments, {}).fault;
}

TEST(ChosenLanguage, TheFirstChineseOrEnglishOfTheUsersLanguagesDecidesElseEnglish)
{
    struct Case {
        QStringList languages;
        Language chosen;
    };
    // Order decides, not the best match: in fr-FR, zh-CN, en-GB the French is passed over and
    // zh-CN wins before en-GB is looked at. A list with neither language, or an empty one, gives
    // English.
    const std::vector<Case> cases = {
        {{"zh-CN"}, Language::chinese},
        {{"zh-Hant-TW"}, Language::chinese},
        {{"zh"}, Language::chinese},
        {{"en-US"}, Language::english},
        {{"de-DE"}, Language::english},
        {{"C"}, Language::english},
        {{}, Language::english},
        {{"fr-FR", "zh-CN", "en-GB"}, Language::chinese},  // LANGUAGE=fr:zh_CN:en_GB
        {{"de", "en", "zh"}, Language::english},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chosenLanguage(c.languages), c.chosen) << c.languages.join(' ').toStdString();
    }
    // The same rule on lists that Qt builds from a locale, which may name one language in several
    // forms.
    EXPECT_EQ(chosenLanguage(QLocale(QStringLiteral("zh_CN")).uiLanguages()), Language::chinese);
    EXPECT_EQ(chosenLanguage(QLocale(QStringLiteral("en_US")).uiLanguages()), Language::english);
}

// No translator is installed here, so each text has to come back unchanged.
TEST(StatusTexts, WithoutATranslationShowAsTheJobWritesThem)
{
    // Every percentage is tried, because the number is part of the text that shownStatus()
    // receives.
    for (int percent = 0; percent <= 100; ++percent) {
        EXPECT_EQ(shownStatus(progressText(percent)),
                  QString::fromStdString(progressText(percent)));
    }
    EXPECT_EQ(shownStatus("生成视频，耐心等待~"), QStringLiteral("生成视频，耐心等待~"));
    // An unknown text passes through whole, even when it ends in a percentage as the progress text
    // does.
    EXPECT_EQ(shownStatus("a text nobody translated 42%"), "a text nobody translated 42%");
}

// Installs a language's translation from the build tree, or Qt's own from Qt's folder, and
// removes them after the test.
class Speaking : public testing::Test {
protected:
    // A failed ASSERT leaves only this function, not the test that called it. It also keeps a null
    // translator out of the list that TearDown() deletes.
    void speak(Language language)
    {
        QTranslator* translator = installTranslation(language, VEXILO_TRANSLATIONS);
        ASSERT_NE(translator, nullptr) << "no translation in " VEXILO_TRANSLATIONS;
        translators_.push_back(translator);
    }

    // Returns whether a translation was installed.
    bool speakQt(Language language)
    {
        // Null is an ordinary result here, as for English, so the caller decides whether it is a
        // failure.
        QTranslator* translator = installQtTranslation(language, qtTranslationsFolder());
        if (translator != nullptr) {
            translators_.push_back(translator);
        }
        return translator != nullptr;
    }

    // Runs after a failed test too, so that no language carries over into the next one.
    void TearDown() override
    {
        for (QTranslator* translator : translators_) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }

private:
    // Owned by the fixture from installation until TearDown().
    std::vector<QTranslator*> translators_;
};

using InEnglish = Speaking;
using InChinese = Speaking;

// InEnglish is only another name for Speaking: the language comes from the call to speak(), not
// from the fixture.
TEST_F(InEnglish, TheWindowTheStatusAndTheProgressAreEnglishAndTheCommandLineAsItIs)
{
    speak(Language::english);
    // The window's source texts are Chinese, so English needs a translation for them.
    EXPECT_EQ(QCoreApplication::translate("Window", "1.选择图片文件夹"), "1. Choose pictures");
    EXPECT_EQ(QCoreApplication::translate("Window", "竖版"), "Portrait");
    EXPECT_EQ(shownStatus("清理文件残留~"), "Clearing out old files...");
    EXPECT_EQ(shownStatus("生成视频，耐心等待~"), "Encoding the video, please wait...");
    EXPECT_EQ(shownStatus("添加音乐失败~"), "Adding the music failed");
    // The job puts the number into its Chinese text; the translation has to carry it over, at 0 as
    // well as at 70.
    EXPECT_EQ(shownStatus(progressText(0)), "Progress 0%");
    EXPECT_EQ(shownStatus(progressText(70)), "Progress 70%");
    EXPECT_EQ(faultOf({"--pictures", "p"}), "--pictures needs --seconds.");
    EXPECT_EQ(faultOf({"--bogus"}), "Unknown option 'bogus'.");
    // The command line's source texts are English already and stay the same under the English
    // translation.
    EXPECT_EQ(QCoreApplication::translate("Reason", "vexilo: the job stopped:"),
              "vexilo: the job stopped:");
    // Minutes are rounded to the nearest: 3675 s is 61.25 and gives 61, with no change to hours;
    // 90 s is 1.5 and gives 2; 89 s is just below that and gives 1. 29 s is under half a minute
    // and gets the text without a number.
    EXPECT_EQ(timeLeftText(3675), "About 61 min left");
    EXPECT_EQ(timeLeftText(90), "About 2 min left");
    EXPECT_EQ(timeLeftText(89), "About 1 min left");
    EXPECT_EQ(timeLeftText(29), "Less than a minute left");
}

TEST_F(InChinese, TheCommandLineAndTheReasonsAreChineseAndTheOriginalTextsAsTheyAre)
{
    speak(Language::chinese);
    EXPECT_EQ(faultOf({"--pictures", "p"}), "--pictures 需要 --seconds。");
    // The reverse of the case above: each of the two options needs the other.
    EXPECT_EQ(faultOf({"--seconds", "5"}), "--seconds 属于一个任务：请同时给出 --pictures。");
    // Texts of Qt's own parser, carried by the program's translation.
    EXPECT_EQ(faultOf({"--bogus"}), "未知选项“bogus”。");
    EXPECT_EQ(faultOf({"--working-folder"}), "“--working-folder”后面缺少值。");
    EXPECT_EQ(QCoreApplication::translate("Reason", "vexilo: the job stopped:"),
              "vexilo: 任务已中止:");
    // Statuses are written in Chinese, so here the source text is also the expected one.
    EXPECT_EQ(shownStatus("生成视频，耐心等待~"), QStringLiteral("生成视频，耐心等待~"));
    EXPECT_EQ(shownStatus(progressText(70)), QStringLiteral("当前进度70%"));
    // 150 s is 2.5 minutes and rounds up to 3.
    EXPECT_EQ(timeLeftText(150), QStringLiteral("大约还需3分钟"));
    EXPECT_EQ(timeLeftText(0), QStringLiteral("还需不到1分钟"));
}

// Qt's own texts: the buttons of a message box and of a chooser, a chooser's label.
struct QtText {
    // The context and the source together are the key of a translation, so both must match Qt's
    // own spelling.
    const char* context;
    const char* source;
    // The "&" marks the shortcut letter, which the Chinese texts put in brackets after the word.
    QString chinese;
};
const std::vector<QtText> kQtTexts = {
    {"QPlatformTheme", "Cancel", QStringLiteral("取消")},
    {"QPlatformTheme", "&Yes", QStringLiteral("是(&Y)")},
    {"QPlatformTheme", "&No", QStringLiteral("否(&N)")},
    {"QPlatformTheme", "OK", QStringLiteral("确定")},
    {"QFileDialog", "&Choose", QStringLiteral("选择(&C)")},
    {"QFileDialog", "Look in:", QStringLiteral("查找范围：")},
};

// Qt's own texts speak the program's language: Chinese from Qt's translations beside the
// program's own, which is asked first; English as Qt writes them.
TEST_F(Speaking, QtsOwnTextsAreChineseUnderChineseAndQtsOwnUnderEnglish)
{
    // Nothing is installed for English, so the loop below sees the source texts themselves.
    EXPECT_FALSE(speakQt(Language::english));
    for (const QtText& text : kQtTexts) {
        EXPECT_EQ(QCoreApplication::translate(text.context, text.source),
                  QString::fromLatin1(text.source));
    }
    ASSERT_TRUE(speakQt(Language::chinese))
        << "no qtbase_zh_CN.qm in " << qtTranslationsFolder()
        << " (Debian's qt6-translations-l10n, which scripts/install-deps.sh installs)";
    // Installed after Qt's because the last translator installed is asked first; a text it does
    // not have falls through to the one before.
    speak(Language::chinese);
    for (const QtText& text : kQtTexts) {
        // Compared as UTF-8 strings, which a failure prints as readable text.
        EXPECT_EQ(QCoreApplication::translate(text.context, text.source).toStdString(),
                  text.chinese.toStdString())
            << text.context;
    }
    // With both installed, the program's own texts must still come through.
    EXPECT_EQ(QCoreApplication::translate("Window", "1.选择图片文件夹"),
              QStringLiteral("1.选择图片文件夹"));
}

// What a job went on without, as fitting a camera's folder notes it.
const FittedFolder kCameraFolderFitted = {
    .pictures = std::vector<std::string>(20, "/w/midpics/x.png"),
    .passedOver = {"00001.MTS", "IMG_0001.AAE", "IMG_0001.MOV", "logo.svg"},
    .foldersPassedOver = {"edited"},
    .cutShort = {"IMG_0007.JPG"},
    .leftOut = 280,
};

TEST_F(InChinese, TheJobsNotesAreChinese)
{
    speak(Language::chinese);
    // Four files were passed over but only three are named, and "等" stands for the rest. The 20 at
    // the end is the number of pictures that were fitted.
    EXPECT_EQ(fittingNote(kCameraFolderFitted),
              "跳过了 4 个不是图片的文件：00001.MTS、IMG_0001.AAE、IMG_0001.MOV 等；"
              "跳过了 1 个文件夹：edited；IMG_0007.JPG 不完整：缺少下半部分；"
              "280 张图片未放进视频：视频只放得下 20 张");
    // The other side of each choice: a single file is named without "等", two folders are both
    // listed, and with no picture cut short that part is left out together with its separator.
    const FittedFolder one = {.pictures = {"/w/midpics/x.png"},
                              .passedOver = {"IMG_0001.AAE"},
                              .foldersPassedOver = {"Originals", "edited"},
                              .leftOut = 1};
    EXPECT_EQ(fittingNote(one),
              "跳过了 1 个不是图片的文件：IMG_0001.AAE；"
              "跳过了 2 个文件夹：Originals、edited；"
              "1 张图片未放进视频：视频只放得下 1 张");
}

TEST_F(InEnglish, TheJobsNotesAreAsTheJobWritesThem)
{
    speak(Language::english);
    // The English wording follows the number, "4 files" but "1 folder", and "…" marks the names
    // not listed.
    EXPECT_EQ(fittingNote(kCameraFolderFitted),
              "passed over 4 files that are not pictures: 00001.MTS, IMG_0001.AAE, IMG_0001.MOV, "
              "…; passed over 1 folder: edited; IMG_0007.JPG is cut short: its lower part is "
              "missing; 280 pictures were left out: the video has room for 20");
}

// One list serves both languages: under Chinese each text must match exactly, under English the
// same widgets must show no Chinese.
struct TextCase {
    const char* name;
    QString text;
};

// The original texts of the window at start; l0 shows the working folder.
const std::vector<TextCase> kOriginalTexts = {
    {"l01", QStringLiteral("图片文件夹名")},
    {"l02", QStringLiteral("背景音乐名")},
    {"l1", QStringLiteral("   2.输入视频时间(秒):")},
    {"l16", QStringLiteral("选择视频样式")},
    {"lp1", QStringLiteral("当前进度0%")},
    {"lalert", QStringLiteral("请按步骤开始~")},
    {"b1", QStringLiteral("1.选择图片文件夹")},
    {"b2", QStringLiteral("3.开始生成视频   ")},
    {"b8", QStringLiteral("添加背景音频(可选)")},
    {"r1", QStringLiteral("横版")},
    {"r2", QStringLiteral("竖版")},
    {"crossfade", QStringLiteral("转场淡化")},
    {"zoom", QStringLiteral("缓慢推近")},
    {"fadeOut", QStringLiteral("音乐淡出")},
    {"loopMusic", QStringLiteral("音乐循环")},
    {"captions", QStringLiteral("图片文字")},
    {"dateTaken", QStringLiteral("拍摄日期")},
    {"lorder", QStringLiteral("顺序:")},
    {"ltitle", QStringLiteral("标题:")},
};

// The name must belong to a label or a button: whatever is not a label is read as a button.
QString shownText(const QWidget& window, const char* name)
{
    const QWidget* widget = child<QWidget>(window, name);
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        return label->text();
    }
    return qobject_cast<const QAbstractButton*>(widget)->text();
}

// Widgets that share a cell of the grid (row 4 and row 6) must not cover each other.
void expectNoOverlaps(const QWidget& window)
{
    // Geometry is relative to the parent widget, so only widgets with the same parent can be
    // compared this way. It is also meaningful only once the window has been laid out.
    const std::vector<std::vector<const char*>> cellmates = {
        {"l1", "e1"}, {"l16", "r1", "r2"}, {"p1", "lp1"}};
    for (const auto& names : cellmates) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            // Starting at i + 1 takes each pair once: l16 with r1, l16 with r2, then r1 with r2.
            for (std::size_t j = i + 1; j < names.size(); ++j) {
                EXPECT_FALSE(child<QWidget>(window, names[i])
                                 ->geometry()
                                 .intersects(child<QWidget>(window, names[j])->geometry()))
                    << names[i] << " covers " << names[j];
            }
        }
    }
}

// The rows of the effects, the words and the title are narrower than the two columns above
// them: the window is as wide with them as without them.
void expectTheEffectsWidenNothing(QWidget& window)
{
    // Measured before anything is hidden. The widgets stay hidden afterwards, so a test calls this
    // last.
    const int withEffects = window.sizeHint().width();
    for (const char* name : {"crossfade", "zoom", "fadeOut", "loopMusic", "captions", "dateTaken",
                             "lorder", "order", "ltitle", "title"}) {
        child<QWidget>(window, name)->hide();
    }
    // Drops the sizes the layout has cached, so that the next hint is worked out without the
    // hidden widgets.
    window.layout()->invalidate();
    EXPECT_EQ(window.sizeHint().width(), withEffects);
}

void expectEveryButtonLabelFits(const QWidget& window)
{
    for (const char* name : {"b1", "b2", "b8"}) {
        const auto* button = child<QAbstractButton>(window, name);
        // Measured in the button's own font, since it may differ from the application's.
        EXPECT_LT(button->fontMetrics().horizontalAdvance(button->text()), button->width()) << name;
    }
}

TEST_F(InChinese, TheWindowShowsItsOriginalTextsExactly)
{
    speak(Language::chinese);
    MainWindow window(noJob);
    window.show();
    QCoreApplication::processEvents();
    for (const TextCase& c : kOriginalTexts) {
        // Spaces count too: b2 must keep the three at its end.
        EXPECT_EQ(shownText(window, c.name), c.text) << c.name;
    }
    expectNoOverlaps(window);
    expectTheEffectsWidenNothing(window);
}

TEST_F(InEnglish, TheWindowIsEnglishAndItsLongerTextsFit)
{
    speak(Language::english);
    MainWindow window(noJob);
    window.show();
    QCoreApplication::processEvents();
    for (const TextCase& c : kOriginalTexts) {
        EXPECT_FALSE(hasChinese(shownText(window, c.name))) << c.name;
    }
    EXPECT_EQ(shownText(window, "b1"), "1. Choose pictures");
    EXPECT_EQ(shownText(window, "lp1"), "Progress 0%");
    // The rest of this label is the working folder, which differs between machines, so only the
    // beginning is compared.
    EXPECT_TRUE(shownText(window, "l0").startsWith(QStringLiteral("Saved in: ")))
        << shownText(window, "l0").toStdString();
    EXPECT_EQ(shownText(window, "crossfade"), "Crossfade");
    EXPECT_EQ(shownText(window, "zoom"), "Slow zoom");
    EXPECT_EQ(shownText(window, "fadeOut"), "Fade out music");
    EXPECT_EQ(shownText(window, "loopMusic"), "Loop music");
    EXPECT_EQ(shownText(window, "captions"), "Captions");
    EXPECT_EQ(shownText(window, "dateTaken"), "Date taken");
    EXPECT_EQ(shownText(window, "ltitle"), "Title:");
    // English labels are longer than the Chinese ones, so the widths are checked in this language.
    expectEveryButtonLabelFits(window);
    expectNoOverlaps(window);
    expectTheEffectsWidenNothing(window);
}

// A platform whose system font is small makes the list boxes, and so the columns, narrow,
// while the step labels keep their own larger font: Wine's fonts did that.
TEST_F(Speaking, CellmatesStayApartWhateverTheSystemFont)
{
    // Kept to be put back at the end: the font belongs to the application and would otherwise
    // reach later tests.
    const QFont systemFont = QApplication::font();
    QFont small = systemFont;
    small.setPointSize(6);
    // Set before the windows are built, so that they are laid out with it from the start.
    QApplication::setFont(small);
    for (const Language language : {Language::chinese, Language::english}) {
        // The second pass installs English on top of Chinese, and English is then asked first.
        // TearDown() removes both.
        speak(language);
        MainWindow window(noJob);
        window.show();
        QCoreApplication::processEvents();
        expectNoOverlaps(window);
    }
    QApplication::setFont(systemFont);
}

// Run by CTest under LANG=zh_CN.UTF-8 and LANG=en_US.UTF-8 too: the window speaks the
// system's language, the original texts exactly under Chinese, and so do Qt's own texts.
TEST_F(Speaking, TheWindowSpeaksTheSystemsLanguage)
{
    const Language language = chosenLanguage(QLocale::system().uiLanguages());
    // These three variables take precedence over LANG, so LANG alone foretells the language only
    // when they are unset or empty. LANG=zh_CN.UTF-8 then means Chinese, and en_US.UTF-8 means
    // English.
    if (qEnvironmentVariableIsEmpty("LC_ALL") && qEnvironmentVariableIsEmpty("LC_MESSAGES") &&
        qEnvironmentVariableIsEmpty("LANGUAGE")) {
        EXPECT_EQ(language, qEnvironmentVariable("LANG").startsWith(QStringLiteral("zh"))
                                ? Language::chinese
                                : Language::english);
    }
    speak(language);
    // The result is not checked here, because false is right for English. Under Chinese a missing
    // translation shows in the "Cancel" check that follows.
    speakQt(language);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(),
              language == Language::chinese ? "取消" : "Cancel");
    // The window is never shown: only texts are read, and they need no layout.
    MainWindow window(noJob);
    for (const TextCase& c : kOriginalTexts) {
        if (language == Language::chinese) {
            EXPECT_EQ(shownText(window, c.name), c.text) << c.name;
        } else {
            EXPECT_FALSE(hasChinese(shownText(window, c.name))) << c.name;
        }
    }
}

}  // namespace

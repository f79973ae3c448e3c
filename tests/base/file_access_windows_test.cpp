// SPDX-License-Identifier: GPL-3.0-or-later

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/file_access.h"
#include "base/wide_text.h"

namespace fs = std::filesystem;

namespace {

fs::path pathOfUtf8(const std::string& utf8)
{
    return fs::path(wideOf(utf8));
}

// A fresh folder under the temporary folder, its path as UTF-8, removed afterwards.
class FileAccess : public ::testing::Test {
protected:
    FileAccess()
    {
        static std::atomic<int> count = 0;
        const fs::path made = fs::temp_directory_path() /
                              ("vexilo-file-access-" + std::to_string(::GetCurrentProcessId()) +
                               "-" + std::to_string(++count));
        fs::create_directory(made);
        folder = utf8Of(made.native());
    }
    ~FileAccess() override
    {
        std::error_code ignored;
        fs::remove_all(pathOfUtf8(folder), ignored);
    }

    // Writes the bytes as the file name in the folder; its path.
    std::string write(const std::string& name, const std::string& bytes) const
    {
        const std::string path = folder + "/" + name;
        std::ofstream(pathOfUtf8(path), std::ios::binary) << bytes;
        return path;
    }

    std::string folder;
};

// Bytes that a text-mode read would change: CR LF becomes LF, and Ctrl-Z ends the file.
std::string binaryBytes(std::size_t size)
{
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) {
        bytes.push_back("a\r\n\x1a\0"[i % 5]);
    }
    return bytes;
}

std::vector<unsigned char> asBytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

TEST_F(FileAccess, APrefixIsTheFilesFirstBytesExactly)
{
    const std::string content = binaryBytes(5000);
    const ReadableFile file(write("a.png", content));
    ASSERT_TRUE(file.isRegularFile()) << file.error().message();
    const struct {
        std::size_t atMost;
        std::size_t expected;
    } cases[] = {{0, 0}, {7, 7}, {4999, 4999}, {5000, 5000}, {SIZE_MAX, 5000}};
    std::vector<unsigned char> bytes(9000, 'x');
    for (const auto& c : cases) {
        ReadableFile again(folder + "/a.png");
        EXPECT_TRUE(again.readPrefix(c.atMost, bytes)) << c.atMost;
        EXPECT_EQ(bytes, asBytes(content.substr(0, c.expected))) << c.atMost;
    }
}

// A pipe that nobody writes would hold a read for ever.
TEST_F(FileAccess, OnlyARegularFileIsReadAndAnythingElseLeavesTheBytesAlone)
{
    write("a.png", "picture");
    fs::create_directory(pathOfUtf8(folder + "/folder.png"));
    const std::string pipeName =
        "\\\\.\\pipe\\vexilo-file-access-" + std::to_string(::GetCurrentProcessId());
    const HANDLE pipe = ::CreateNamedPipeW(wideOf(pipeName).c_str(), PIPE_ACCESS_OUTBOUND,
                                           PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    const struct {
        const char* what;
        std::string path;
        bool regular;
    } cases[] = {
        {"a regular file", folder + "/a.png", true},
        {"a folder", folder + "/folder.png", false},
        {"the NUL device", "NUL", false},
        {"a pipe", pipeName, false},
        {"a missing file", folder + "/missing.png", false},
    };
    for (const auto& c : cases) {
        ReadableFile file(c.path);
        std::vector<unsigned char> bytes = asBytes("\1\2\3");
        EXPECT_EQ(file.isRegularFile(), c.regular) << c.what;
        EXPECT_EQ(file.readPrefix(100, bytes), c.regular) << c.what;
        EXPECT_EQ(bytes, asBytes(c.regular ? "picture" : "\1\2\3")) << c.what;
    }
    EXPECT_EQ(ReadableFile(folder + "/missing.png").error(), std::errc::no_such_file_or_directory);
    ::CloseHandle(pipe);
}

TEST_F(FileAccess, TwoNamesOfOneFileShareItsIdentityAndACopyHasItsOwn)
{
    const std::string picture = write("p.png", "picture");
    const std::string link = folder + "/1.png";
    const std::string copy = folder + "/2.png";
    fs::create_hard_link(pathOfUtf8(picture), pathOfUtf8(link));
    fs::copy_file(pathOfUtf8(picture), pathOfUtf8(copy));

    const auto original = fileIdentity(picture);
    ASSERT_TRUE(original.has_value());
    EXPECT_EQ(fileIdentity(link), original);
    ASSERT_TRUE(fileIdentity(copy).has_value());
    EXPECT_NE(fileIdentity(copy), original);
    EXPECT_FALSE(fileIdentity(folder + "/missing.png").has_value());
}

// Windows names are UTF-16; every call must take the UTF-8 path through the W functions, never
// the ANSI code page, which has no Chinese on most systems.
TEST_F(FileAccess, AUtf8PathWithChineseAndSpacesReachesTheFile)
{
    const std::string album = folder + "/相册 二〇二四 年";
    fs::create_directory(pathOfUtf8(album));
    const std::string picture = album + "/我的 照片 1.png";
    std::ofstream(pathOfUtf8(picture), std::ios::binary) << "picture";
    const std::string link = album + "/第 2 帧.png";
    fs::create_hard_link(pathOfUtf8(picture), pathOfUtf8(link));

    ReadableFile file(picture);
    std::vector<unsigned char> bytes;
    EXPECT_TRUE(file.readPrefix(100, bytes)) << file.error().message();
    EXPECT_EQ(bytes, asBytes("picture"));
    std::ifstream reopened(pathOfUtf8(file.nameForReopening()), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reopened), {}), "picture");

    ASSERT_TRUE(fileIdentity(picture).has_value());
    EXPECT_EQ(fileIdentity(link), fileIdentity(picture));
    EXPECT_FALSE(folderAccessError(album)) << folderAccessError(album).message();

    const HeldFolder held(album);
    EXPECT_FALSE(held.error());
    EXPECT_EQ(fileIdentity(held.entryPath("我的 照片 1.png")), fileIdentity(picture));
}

TEST_F(FileAccess, AFolderThatCannotBeReachedIsNamedWithTheSystemsReason)
{
    EXPECT_FALSE(folderAccessError(folder));
    EXPECT_EQ(folderAccessError(folder + "/missing"), std::errc::no_such_file_or_directory);
}

// std::filesystem gives a failed link the system's own code, in std::system_category, which
// meansNoHardLinks reads: MinGW's mapping to std::errc knows neither of the codes of a file
// system without hard links as "not supported".
TEST(HardLinkErrors, OnlyTheCodesOfAFileSystemWithoutLinksMeanNoLinks)
{
    std::error_code failed;
    fs::create_hard_link(fs::temp_directory_path() / L"vexilo-missing-\u4e00",
                         fs::temp_directory_path() / L"vexilo-link-\u4e00", failed);
    EXPECT_EQ(failed, std::error_code(ERROR_FILE_NOT_FOUND, std::system_category()));

    const struct {
        DWORD code;
        bool noLinks;
    } cases[] = {
        {ERROR_INVALID_FUNCTION, true}, {ERROR_NOT_SUPPORTED, true},  {ERROR_TOO_MANY_LINKS, false},
        {ERROR_NOT_SAME_DEVICE, false}, {ERROR_ACCESS_DENIED, false}, {ERROR_ALREADY_EXISTS, false},
        {ERROR_FILE_NOT_FOUND, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(meansNoHardLinks({int(c.code), std::system_category()}), c.noLinks) << c.code;
    }
    // The same number in another category is another error: 1 is EPERM.
    EXPECT_FALSE(meansNoHardLinks({ERROR_INVALID_FUNCTION, std::generic_category()}));
}

// Writing frame files takes a fresh copy at the link limit, which it knows as EMLINK.
TEST(HardLinkErrors, TheLinkLimitReadsAsTooManyLinks)
{
    EXPECT_EQ(std::error_code(ERROR_TOO_MANY_LINKS, std::system_category()),
              std::errc::too_many_links);
}

}  // namespace

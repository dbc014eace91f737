// A name made of 8-bit text becomes the file name every other program reads, and back.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/TempAppDir.h"
#include "toolkit/FilePaths.h"
#include "toolkit/TextCodec.h"

TEST(FilePaths, NamesFromTextAreTheFileSystemsOwnNames)
{
    TempAppDir dir(false);
    // GBK characters, a character only GB18030's four-byte form holds, and plain ASCII.
    for (const char* utf8 : {"规则文件.XML", "𠀀书.txt", "plain.txt"}) {
        const std::string text = Utf8ToGb(utf8);
        const std::filesystem::path path = std::filesystem::path(dir.Path()) / PathFromText(text);
        WriteFileBytes(path.string(), "x");
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir.Path()) / utf8)) << utf8;
        EXPECT_EQ(PathToText(path.filename()), text) << utf8;
    }
}

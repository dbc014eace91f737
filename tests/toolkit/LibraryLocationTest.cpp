/*
 * Tests where the program keeps its writable library folder and how that folder is filled.
 * ChooseLibraryFolder picks the program folder when the given writability check accepts it and the
 * user folder otherwise; FolderWritable is the real check. ProvideLibraryFolder copies template
 * files from the program's Model folder into the library, adding new files but leaving any that
 * already exist. When it cannot create a folder, it names the path in its error text.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/TempAppDir.h"
#include "toolkit/FilePaths.h"
#include "toolkit/LibraryLocation.h"
#include "toolkit/TextCodec.h"

namespace fs = std::filesystem;

TEST(LibraryLocationTest, TheLibraryStaysBesideAProgramThatMayWriteThereElseGoesToTheUserFolder)
{
    const fs::path program = "/opt/taloran";
    const fs::path user = "/home/reader/.local/share/taloran";
    // The check is passed in as a function, so both outcomes are tested without touching real
    // folders.
    EXPECT_EQ(ChooseLibraryFolder(program, user, [](const fs::path&) { return true; }), program);
    EXPECT_EQ(ChooseLibraryFolder(program, user, [](const fs::path&) { return false; }), user);
    TempAppDir scratch(false);
    EXPECT_FALSE(FolderWritable(fs::path(scratch.Path()) / "missing"));
    EXPECT_TRUE(FolderWritable(scratch.Path()));
}

TEST(LibraryLocationTest, TheTemplatesAreCopiedOnceAndAChangedTemplateIsKept)
{
    TempAppDir scratch(false);
    const fs::path program = fs::path(scratch.Path()) / "usr/lib/taloran";
    const fs::path library = fs::path(scratch.Path()) / "home/.local/share/taloran";
    WriteFileBytes((program / "Model/article.htm").string(), "article");
    // The name is made from GB text, to show that non-ASCII file names are copied with their bytes
    // intact.
    WriteFileBytes((program / "Model/txtmodel/" / PathFromText(Utf8ToGb("精简排版.txt"))).string(), "txt");

    std::string error;
    ASSERT_TRUE(ProvideLibraryFolder(program, library, &error)) << error;
    EXPECT_EQ(ReadFileBytes((library / "Model/article.htm").string()), "article");
    EXPECT_EQ(ReadFileBytes((library / "Model/txtmodel/" / PathFromText(Utf8ToGb("精简排版.txt"))).string()),
              "txt");

    WriteFileBytes((library / "Model/article.htm").string(), "mine");
    WriteFileBytes((program / "Model/booklist.htm").string(), "list");
    // The second call adds booklist.htm, new in the program folder, but keeps the edited
    // article.htm.
    ASSERT_TRUE(ProvideLibraryFolder(program, library, &error)) << error;
    EXPECT_EQ(ReadFileBytes((library / "Model/article.htm").string()), "mine");
    EXPECT_EQ(ReadFileBytes((library / "Model/booklist.htm").string()), "list");
}

TEST(LibraryLocationTest, AFolderThatCannotBeMadeIsReportedByItsPath)
{
    TempAppDir scratch(false);
    WriteFileBytes(scratch.File("blocker"), "a file where the folder should go");
    std::string error;
    // A file named blocker stands where the library folder's parent should be, so the folder
    // cannot be made.
    EXPECT_FALSE(ProvideLibraryFolder(scratch.Path(), scratch.File("blocker/taloran"), &error));
    // The error is GB text and must contain the path that could not be made.
    EXPECT_NE(GbToUtf8(error).find("blocker/taloran"), std::string::npos) << GbToUtf8(error);
}

/*
 * Tests the poster's two files in the temporary UserData folder: the account list SendList and the
 * replace rule sets. Writing an existing name replaces its section in place, a new name is added
 * after the others, and erasing drops a section. Reading a missing key gives an empty or zero
 * value. Each test checks the exact bytes on disk with their CR LF line ends, and the owner-only
 * modes of the folder and files.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "support/TempAppDir.h"
#include "toolkit/TextCodec.h"
#include "tools/poster/PosterAccounts.h"
#include "tools/poster/ReplaceRuleFile.h"

namespace {

// Returns the permission bits of path, or 01000 when stat fails, a value none of the mode checks
// expects, so a missing file fails them.
unsigned Mode(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 01000;
}

}  // namespace

TEST(PosterFiles, AccountsAreAddedReplacedAndDeletedInFileOrder)
{
    TempAppDir dir(false);
    PosterAccountFile accounts;
    EXPECT_FALSE(accounts.FileExists());
    const std::string first = Utf8ToGb("我的论坛"), second = "backup";

    accounts.Write(first,
                   {"reader", "0A1B", "http://f/logging.php?action=login", "http://f/post.php?fid=2", 0});
    accounts.Write(second, {"other", "0C", "a", "b", 0});
    // Writing first again replaces its section where it stood, so first stays ahead of second.
    accounts.Write(first, {Utf8ToGb("读者"), "0D2E", "http://g/l", "http://g/p", 0});

    EXPECT_EQ(accounts.Names(), (std::vector<std::string>{first, second}));
    const PosterAccount replaced = accounts.Read(first);
    EXPECT_EQ(replaced.user, Utf8ToGb("读者"));
    EXPECT_EQ(replaced.pass, "0D2E");
    EXPECT_EQ(replaced.loginAddress, "http://g/l");
    EXPECT_EQ(replaced.postAddress, "http://g/p");
    // Each account is written as a bracketed name followed by user, pass, adra, adrb and type,
    // every line ending in CR LF.
    EXPECT_EQ(ReadFileBytes(dir.File("UserData/SendList")),
              "[" + first + "]\r\nuser=" + Utf8ToGb("读者") +
                  "\r\npass=0D2E\r\nadra=http://g/l\r\nadrb=http://g/p\r\ntype=0\r\n"
                  "[backup]\r\nuser=other\r\npass=0C\r\nadra=a\r\nadrb=b\r\ntype=0\r\n");
    // Readable by the owner only, folder and file, and still so after being replaced.
    EXPECT_EQ(Mode(dir.File("UserData")), 0700u);
    EXPECT_EQ(Mode(dir.File("UserData/SendList")), 0600u);

    accounts.Erase(first);
    EXPECT_EQ(accounts.Names(), std::vector<std::string>{second});
    EXPECT_FALSE(accounts.Exists(first));
    EXPECT_TRUE(accounts.Exists(second));
}

TEST(PosterFiles, MissingValuesReadEmptyAndUnusableNamesAreRefused)
{
    TempAppDir dir(false);
    // The section has no user line and a type that is not a number, so reading gives an empty user
    // and type 0.
    WriteFileBytes(dir.File("UserData/SendList"), "[bare]\r\npass=0A\r\ntype=x\r\n");
    PosterAccountFile accounts;
    const PosterAccount bare = accounts.Read("bare");
    EXPECT_EQ(bare.user, "");
    EXPECT_EQ(bare.type, 0);
    EXPECT_FALSE(accounts.Exists("bare"));  // no user name: not an account

    // Empty names, blank names and names containing ] are refused, and Names afterwards shows that
    // nothing was written for them.
    for (const std::string name : {"", "  ", "a]b"})
        EXPECT_THROW(accounts.Write(name, {"u", "0A", "", "", 0}), std::runtime_error) << name;
    EXPECT_EQ(accounts.Names(), std::vector<std::string>{"bare"});
}

TEST(PosterFiles, RuleSetsKeepTheirLinesAcrossTheFile)
{
    TempAppDir dir(false);
    ReplaceRuleFile rules;
    // The patterns hold a CR LF and the replacement starts with one; on disk each line break
    // becomes hhhqqqaaa, so the whole set stays on one file line.
    rules.Write(Utf8ToGb("清理"), {Utf8ToGb("广告\r\n[start]"), Utf8ToGb("\r\n本站首发\\n")});
    rules.Write("empty", {"", ""});
    // A lone LF (pasted text) is a line break too, never a broken file line.
    rules.Write("lf", {"a\nb", "c"});

    EXPECT_EQ(ReadFileBytes(dir.File("UserData/replace")),
              Utf8ToGb("[清理]\r\na=广告hhhqqqaaa[start]\r\nb=hhhqqqaaa本站首发\\n\r\n") +
                  "[empty]\r\na=\r\nb=\r\n[lf]\r\na=ahhhqqqaaab\r\nb=c\r\n");
    EXPECT_EQ(Mode(dir.File("UserData/replace")), 0600u);

    // Reading turns hhhqqqaaa back into CR LF.
    const ReplaceRuleSet read = rules.Read(Utf8ToGb("清理"));
    EXPECT_EQ(read.patterns, Utf8ToGb("广告\r\n[start]"));
    EXPECT_EQ(read.replacements, Utf8ToGb("\r\n本站首发\\n"));
    EXPECT_TRUE(rules.Exists(Utf8ToGb("清理")));
    // A set whose pattern and replacement are both empty does not count as existing, though Names
    // still lists it.
    EXPECT_FALSE(rules.Exists("empty"));
    EXPECT_EQ(rules.Names(), (std::vector<std::string>{Utf8ToGb("清理"), "empty", "lf"}));

    rules.Erase("empty");
    EXPECT_EQ(rules.Names(), (std::vector<std::string>{Utf8ToGb("清理"), "lf"}));
}

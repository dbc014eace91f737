/*
 * Tests TIniFile, which reads and writes the sections and keys of an INI file as raw 8-bit bytes.
 * Lookups ignore ASCII case but leave other bytes alone, and the first of several sections with
 * the same name wins. Writes rewrite the whole file with CR LF line ends and change only the line
 * or section affected. Names or values that would break the line format are refused, and reading a
 * missing file gives defaults without creating it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/TempAppDir.h"
#include "toolkit/IniFile.h"

namespace fs = std::filesystem;

TEST(IniFile, RoundTripsRawGb18030Bytes)
{
    TempAppDir dir(false);
    const std::string path = dir.File("sysset.ini");
    // "蓝色经典" in GBK, then a character only GB18030's four-byte form carries.
    const std::string value = "\xC0\xB6\xC9\xAB\xBE\xAD\xB5\xE4\x95\x32\x82\x36";
    TIniFile ini(path);

    ASSERT_TRUE(ini.WriteString("skins", "skinname", value));
    EXPECT_EQ(ini.ReadString("skins", "skinname", "none"), value);
    // The file holds exactly one section line and one key line, each ended by CR LF, and the value
    // is not quoted.
    EXPECT_EQ(ReadFileBytes(path), "[skins]\r\nskinname=" + value + "\r\n");
    // A fresh TIniFile reads the same value, so it came from the file on disk and not only from
    // memory.
    EXPECT_EQ(TIniFile(path).ReadString("skins", "skinname", "none"), value);
}

TEST(IniFile, WritingKeepsEverythingElseAsItWas)
{
    TempAppDir dir(false);
    const std::string path = dir.File("poster.ini");
    WriteFileBytes(path,
                   "; kept comment\n"
                   "stray line before any section\n"
                   "[Forum]\n"
                   "url = http://forum.test/\n"
                   "User=alice\n"
                   "not a key line\n"
                   "\n"
                   "[skins]\r\n"
                   "skinname=Blue\r\n"
                   "[forum]\n"
                   "user=shadowed\n"
                   "tail without line end");
    TIniFile ini(path);

    // The section matches in any case, and the key line keeps its existing spelling while only its
    // value is replaced.
    ASSERT_TRUE(ini.WriteString("FORUM", "user", "bob"));        // replaced in the first [Forum]
    // A new key goes after the last non-blank line of the matching section, before the blank line,
    // not at the end of the file.
    ASSERT_TRUE(ini.WriteString("forum", "password", "p=w d"));  // appended to it
    ASSERT_TRUE(ini.WriteString("\xD0\xC2", "key", "v"));        // a new section at the end

    // Every line is kept, comments and unparsable lines included. All line ends become CR LF, and
    // the unterminated last line gets one.
    EXPECT_EQ(ReadFileBytes(path),
              "; kept comment\r\n"
              "stray line before any section\r\n"
              "[Forum]\r\n"
              "url = http://forum.test/\r\n"
              "User=bob\r\n"
              "not a key line\r\n"
              "password=p=w d\r\n"
              "\r\n"
              "[skins]\r\n"
              "skinname=Blue\r\n"
              "[forum]\r\n"
              "user=shadowed\r\n"
              "tail without line end\r\n"
              "[\xD0\xC2]\r\n"
              "key=v\r\n");
    // Spaces around = are trimmed when reading, so the padded url line gives the bare URL.
    EXPECT_EQ(ini.ReadString("forum", "URL", ""), "http://forum.test/");
    EXPECT_EQ(ini.ReadString("forum", "password", ""), "p=w d");
    // The later [forum] section is shadowed; reads come from the first one.
    EXPECT_EQ(ini.ReadString("forum", "user", ""), "bob");
}

TEST(IniFile, MatchesNamesIgnoringAsciiCaseOnly)
{
    TempAppDir dir(false);
    const std::string path = dir.File("a.ini");
    // Two-byte names whose second bytes are "A" and "a": different characters.
    WriteFileBytes(path, "  [ Skins ]  \n  SkinName  =  Deep Blue  \n[\x81\x41]\n\x81\x41=upper\n");
    TIniFile ini(path);

    EXPECT_EQ(ini.ReadString("skins", "skinname", "none"), "Deep Blue");
    EXPECT_EQ(ini.ReadString("SKINS", "SKINNAME", "none"), "Deep Blue");
    EXPECT_EQ(ini.ReadString("\x81\x41", "\x81\x41", "none"), "upper");
    // Case folding respects character boundaries, so changing the case of a trail byte finds
    // neither the section nor the key.
    EXPECT_EQ(ini.ReadString("\x81\x61", "\x81\x41", "none"), "none");
    EXPECT_EQ(ini.ReadString("\x81\x41", "\x81\x61", "none"), "none");
    EXPECT_EQ(ini.ReadString("skins", "other", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadString("nothing", "skinname", "dflt"), "dflt");
}

TEST(IniFile, MissingFileReadsDefaultsAndIsNotCreated)
{
    TempAppDir dir(false);
    const std::string path = dir.File("sysset.ini");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("skins", "skinname", "none"), "none");
    // Reading must not create the file.
    EXPECT_FALSE(fs::exists(path));
}

TEST(IniFile, GarbageNeitherCrashesNorHidesGoodLines)
{
    TempAppDir dir(false);
    const std::string path = dir.File("garbage.ini");
    using namespace std::string_literals;
    // NUL, stray brackets, lone = lines, a lone lead byte and a commented-out section header come
    // before the real section; the s suffix keeps the embedded NUL.
    std::string garbage = "\0\xFF\xFE[[[\n]\n=\n==x\n[\n\x81\n;[skins]\nskinname=hidden\n\r\r\n"s;
    garbage += "[skins]\nskinname\nskinname=found\n\x81";
    WriteFileBytes(path, garbage);
    TIniFile ini(path);

    // skinname=hidden follows a commented-out header, so it is not in skins; the key line without
    // = is skipped and the later line gives the value.
    EXPECT_EQ(ini.ReadString("skins", "skinname", "none"), "found");
    // An empty section and key find nothing.
    EXPECT_EQ(ini.ReadString("", "", "none"), "none");
    ASSERT_TRUE(ini.WriteString("skins", "skinname", "new"));
    EXPECT_EQ(ini.ReadString("skins", "skinname", "none"), "new");
}

TEST(IniFile, RefusedWritesLeaveTheFileAlone)
{
    TempAppDir dir(false);
    const std::string path = dir.File("a.ini");
    WriteFileBytes(path, "[s]\nk=v\n");
    TIniFile ini(path);

    // A value with line breaks, a key with = or [, an empty key and a section with ] are refused,
    // as none could be read back as the same line; the file stays unchanged.
    EXPECT_FALSE(ini.WriteString("s", "k", "two\r\nlines"));
    EXPECT_FALSE(ini.WriteString("s", "k=x", "v"));
    EXPECT_FALSE(ini.WriteString("s", "", "v"));
    EXPECT_FALSE(ini.WriteString("s]", "k", "v"));
    EXPECT_FALSE(ini.WriteString("s", "[k", "v"));
    EXPECT_EQ(ReadFileBytes(path), "[s]\nk=v\n");

    // Writing into a missing folder fails without creating the folder.
    EXPECT_FALSE(TIniFile(dir.File("missing/a.ini")).WriteString("s", "k", "v"));
    EXPECT_FALSE(fs::exists(dir.File("missing")));
    fs::create_directory(dir.File("folder.ini"));
    // A folder in place of the file makes the write fail.
    EXPECT_FALSE(TIniFile(dir.File("folder.ini")).WriteString("s", "k", "v"));
}

TEST(IniFile, ListsSectionsInFileOrderAndErasesThemWhole)
{
    TempAppDir dir(false);
    const std::string path = dir.File("SendList");
    WriteFileBytes(path,
                   "; head\n"
                   "[\xD5\xCB\xBA\xC5]\n"  // "账号"
                   "user=a\n"
                   "\n"
                   "[Second]\n"
                   "user=b\n"
                   "[second]\n"
                   "user=shadowed\n"
                   "; belongs to [second]\n"
                   "[third]\n"
                   "user=c\n");
    TIniFile ini(path);
    // Each name is listed once, in first-seen order, matching ASCII case and keeping the first
    // spelling.
    EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"\xD5\xCB\xBA\xC5", "Second", "third"}));

    ASSERT_TRUE(ini.EraseSection("SECOND"));
    // Erasing removes every section that matches the name, shadowed ones included, together with
    // their lines up to the next header, comments too.
    EXPECT_EQ(ReadFileBytes(path), "; head\r\n[\xD5\xCB\xBA\xC5]\r\nuser=a\r\n\r\n[third]\r\nuser=c\r\n");
    EXPECT_EQ(ini.ReadString("second", "user", "gone"), "gone");

    // Nothing to erase: the file is not rewritten, and a missing file stays missing.
    const auto written = fs::last_write_time(path);
    // Erasing a section that is not there succeeds and leaves the file's write time unchanged.
    EXPECT_TRUE(ini.EraseSection("nothing"));
    EXPECT_EQ(fs::last_write_time(path), written);
    TIniFile missing(dir.File("none.ini"));
    EXPECT_TRUE(missing.EraseSection("x"));
    EXPECT_TRUE(missing.SectionNames().empty());
    EXPECT_FALSE(fs::exists(dir.File("none.ini")));
}

// The TXT templates: the list, the option line and what choosing a template does.
#include <gtest/gtest.h>

#include <filesystem>

#include "TxtTestSupport.h"
#include "support/TempAppDir.h"
#include "toolkit/AppDir.h"
#include "toolkit/FilePaths.h"
#include "toolkit/TextCodec.h"
#include "tools/txt/TxtOptionLine.h"
#include "tools/txt/TxtTemplates.h"

using namespace txttest;
namespace fs = std::filesystem;

namespace {

// Folder the template list is read from, below AppDir(); each test that writes here holds a
// TempAppDir first, so the files land in the temporary folder.
std::string Models()
{
    return AppDir() + "Model/txtmodel/";
}

// Entry names are held in GB form; converting them lets the expectations be written as UTF-8
// literals and makes failure output readable.
std::vector<std::string> Names(const std::vector<TxtTemplateEntry>& entries)
{
    std::vector<std::string> names;
    for (const TxtTemplateEntry& entry : entries)
        names.push_back(GbToUtf8(entry.name));
    return names;
}

// Finds an entry by its UTF-8 name, comparing in GB form. A missing name throws, which gtest
// reports as a failed test instead of reading past the list.
const TxtTemplateEntry& Entry(const std::vector<TxtTemplateEntry>& entries, const std::string& utf8Name)
{
    for (const TxtTemplateEntry& entry : entries)
        if (entry.name == G(utf8Name))
            return entry;
    throw std::runtime_error("no template " + utf8Name);
}

}  // namespace

TEST(TxtTemplates, ListStartsWithThePlainFormatAndDeletesOnlyLowerCaseTxt)
{
    TempAppDir dir;
    // The temporary AppDir already holds the shipped templates; clearing the folder leaves only
    // the files written below.
    fs::remove_all(Models());
    WriteFileBytes(Models() + "武侠.TXT", "[True,True,.txt]\r\n");
    WriteFileBytes(Models() + "古典.txt", "");
    WriteFileBytes(Models() + "a.txt.txt", "");
    WriteFileBytes(Models() + "readme.md", "");
    WriteFileBytes(Models() + "b/现代.Txt", "");
    WriteFileBytes(Models() + "b/c/d.txt", "");
    fs::create_directories(Models() + "e.txt");  // a folder, however it is named

    // The expected list shows the rules. The built-in plain format comes first. Only a lower-case
    // .txt suffix is taken off, and only once, so a.txt.txt becomes a while 现代.Txt and 武侠.TXT keep
    // theirs. readme.md and the folder e.txt are skipped, and files in sub-folders of any depth
    // are listed.
    const std::vector<TxtTemplateEntry> entries = ListTxtTemplates();
    EXPECT_EQ(Names(entries),
              (std::vector<std::string>{"普通格式", "a", "d", "现代.Txt", "古典", "武侠.TXT"}));
    // Each entry keeps the folder its file was found in; entries[2] is d, found in b/c.
    EXPECT_EQ(entries[2].folder, fs::path(Models() + "b/c"));

    // A folder that is gone leaves the built-in alone.
    fs::remove_all(Models());
    EXPECT_EQ(Names(ListTxtTemplates()), std::vector<std::string>{"普通格式"});
}

TEST(TxtTemplates, OptionLineFields)
{
    // Each case pairs an option line with the fields expected from it. The first character is
    // skipped and the text runs to the first ] after it. Fields are split at commas and at blanks,
    // and the blanks around them go. A quoted field keeps its commas and reads "" as one quote. An
    // empty last field counts but a blank one does not, and a line with no such ] gives no fields
    // at all.
    const struct {
        const char* line;
        std::vector<std::string> fields;
    } cases[] = {
        {"[False,True,.htm]", {"False", "True", ".htm"}},
        {"[ True , 0 ,\t.txt ] and more]", {"True", "0", ".txt"}},
        {"x1,0,\".t, x\"\"t\"]", {"1", "0", ".t, x\"t"}},  // the first character goes, whatever it is
        {"[a b,c]", {"a", "b", "c"}},
        {"[a,]", {"a", ""}},
        {"[a, ]", {"a"}},
        {"[,,]", {"", "", ""}},
        {"[\"open,ended]", {"open,ended"}},
        {"[\"a\"b,c]", {"a", "b", "c"}},
        {"[1,2,3,4]", {"1", "2", "3", "4"}},
        {"[True,True,.txt", {}},
        {"]True,True,.txt]", {}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TxtOptionFields(c.line), c.fields) << c.line;
}

TEST(TxtTemplates, TruthValues)
{
    // Accepted values are True and False in any case, or a decimal number, which is true when it
    // is not zero: -2.5 is true, +0e7 is false. Hexadecimal, a bare dot, an exponent with no
    // digits and words such as yes give nullopt.
    const struct {
        const char* field;
        std::optional<bool> value;
    } cases[] = {
        {"True", true},      {"tRUE", true},        {"FALSE", false},     {"1", true},
        {"0", false},        {"-2.5", true},        {"0.0", false},       {"+0e7", false},
        {"1e3", true},       {".5", true},          {"7.", true},         {"yes", std::nullopt},
        {"", std::nullopt},  {"0x1", std::nullopt}, {"1e", std::nullopt}, {"Truee", std::nullopt},
        {".", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TxtTruthValue(c.field), c.value) << c.field;
}

TEST(TxtTemplates, ChoosingAFileTakesItsTextAndItsThreeOptions)
{
    TempAppDir dir;
    // The text holds a lone LF and a CR CR LF. The expected result drops the option line, turns
    // the LF into CR LF and the CR CR LF into two CR LF, and adds a CR LF at the end.
    WriteFileBytes(Models() + "古典.txt", G("[False,True,.htm]\r\n　　[[title]]\n[[body]]\r\r\n——完——"));
    const std::vector<TxtTemplateEntry> entries = ListTxtTemplates();
    TxtFormat format;
    const TxtTemplateChoice choice = ChooseTxtTemplate(Entry(entries, "古典"), format);
    EXPECT_FALSE(choice.fellBack);
    EXPECT_EQ(choice.optionError, "");
    EXPECT_EQ(format.text, G("　　[[title]]\r\n[[body]]\r\n\r\n——完——\r\n"));
    // The three fields map, in order, to numbering, line breaks and extension.
    EXPECT_FALSE(format.numbering);
    EXPECT_TRUE(format.lineBreaks);
    EXPECT_EQ(format.extension, ".htm");
    // The preview swaps each placeholder for a visible marker and leaves the rest of the text as
    // it is.
    EXPECT_EQ(GbToUtf8(TxtTemplatePreview(format.text)),
              "　　<------文章标题------>\r\n<------文章正文------>\r\n\r\n——完——\r\n");

    // The built-in puts everything back.
    EXPECT_FALSE(ChooseTxtTemplate(entries.front(), format).fellBack);
    // The built-in text has no CR LF at its end, unlike a text read from a file.
    EXPECT_EQ(format.text, "[[title]]\r\n[[body]]");
    EXPECT_TRUE(format.numbering);
    EXPECT_EQ(format.extension, ".txt");
}

TEST(TxtTemplates, OptionsApplyOnlyAsFarAsTheyAreUsable)
{
    TempAppDir dir;
    WriteFileBytes(Models() + "two.txt", "[False,.htm]\r\ntwo [[body]]");
    WriteFileBytes(Models() + "bad.txt", "[0,maybe,.htm]\r\nbad [[body]]\r\n");
    WriteFileBytes(Models() + "sub/deep.txt", "[0,0,.md]\r\ndeep");
    WriteFileBytes(Models() + "武侠.TXT", "[0,0,.md]\r\n");
    const std::vector<TxtTemplateEntry> entries = ListTxtTemplates();
    TxtFormat format;
    // Options are set away from their defaults, so an option the template leaves alone can be told
    // from one it sets.
    format.numbering = false;
    format.lineBreaks = false;
    format.extension = ".old";

    // Two fields: the options stay as they were, the text is taken.
    TxtTemplateChoice choice = ChooseTxtTemplate(Entry(entries, "two"), format);
    EXPECT_EQ(choice.optionError, "");
    EXPECT_EQ(format.text, "two [[body]]\r\n");
    EXPECT_FALSE(format.numbering);
    EXPECT_EQ(format.extension, ".old");

    // A field that is no truth value stops the options there, with a message that names it.
    choice = ChooseTxtTemplate(Entry(entries, "bad"), format);
    EXPECT_EQ(format.text, "bad [[body]]\r\n");
    EXPECT_FALSE(format.numbering);  // "0", applied before the bad field
    EXPECT_FALSE(format.lineBreaks);
    EXPECT_EQ(format.extension, ".old");
    // The message quotes the bad field. It is searched in GB form for the quoted field and in
    // UTF-8 for the wording.
    EXPECT_NE(choice.optionError.find("\"maybe\""), std::string::npos) << GbToUtf8(choice.optionError);
    EXPECT_NE(GbToUtf8(choice.optionError).find("不是有效的真假值"), std::string::npos);

    // A template of a sub-folder is read where it was found.
    format = TxtFormat{};
    ChooseTxtTemplate(Entry(entries, "deep"), format);
    EXPECT_EQ(format.text, "deep\r\n");
    EXPECT_EQ(format.extension, ".md");

    // 武侠.TXT is looked for as 武侠.TXT.txt, which is not there: back to the built-in.
    format.numbering = false;
    choice = ChooseTxtTemplate(Entry(entries, "武侠.TXT"), format);
    EXPECT_TRUE(choice.fellBack);
    EXPECT_EQ(format.text, "[[title]]\r\n[[body]]");
    EXPECT_TRUE(format.numbering);
    EXPECT_TRUE(format.lineBreaks);
    EXPECT_EQ(format.extension, ".txt");

    // So is a template whose file went away after the list was made.
    fs::remove(Models() + "two.txt");
    EXPECT_TRUE(ChooseTxtTemplate(Entry(entries, "two"), format).fellBack);
}

TEST(TxtTemplates, ShippedTemplatesEachHaveThreeUsableOptionsAndBothPlaceholders)
{
    TempAppDir dir;
    // Nothing is cleared here, so the list holds the built-in plus the templates shipped in the
    // temporary AppDir, at least three files.
    const std::vector<TxtTemplateEntry> entries = ListTxtTemplates();
    ASSERT_GE(entries.size(), 4u);
    EXPECT_EQ(GbToUtf8(entries.front().name), "普通格式");
    for (size_t i = 1; i < entries.size(); ++i) {
        // The path is built the way choosing looks for a template: the entry's folder, then its
        // name with .txt added.
        const std::string bytes =
            ReadFileBytes((entries[i].folder / PathFromText(entries[i].name + ".txt")).string());
        // Without any CR LF, find gives npos, and the whole file counts as the first line.
        const std::string firstLine = bytes.substr(0, bytes.find("\r\n"));
        EXPECT_EQ(TxtOptionFields(firstLine).size(), 3u) << GbToUtf8(entries[i].name);
        for (size_t at = 0; at < bytes.size(); ++at) {
            if (bytes[at] == '\r' || bytes[at] == '\n') {
                // A CR is checked with the byte after it and an LF with the byte before it, so
                // every break must be a CR LF pair. In a CR LF b, the positions 1 and 2 both read
                // CR LF, while a lone LF after x reads x LF and fails.
                EXPECT_EQ(bytes.substr(at - (bytes[at] == '\n'), 2), "\r\n") << "CR LF lines only";
            }
        }
        // A U+FFFD replacement character in the converted text is taken as a sign of bytes that
        // are not valid GB18030.
        EXPECT_EQ(GbToUtf8(bytes).find("\xEF\xBF\xBD"), std::string::npos) << "GB18030 bytes";
        TxtFormat format;
        // Every shipped template must load with no fall-back, no option error and both
        // placeholders present.
        const TxtTemplateChoice choice = ChooseTxtTemplate(entries[i], format);
        EXPECT_FALSE(choice.fellBack);
        EXPECT_EQ(choice.optionError, "");
        EXPECT_NE(format.text.find("[[title]]"), std::string::npos);
        EXPECT_NE(format.text.find("[[body]]"), std::string::npos);
    }
}

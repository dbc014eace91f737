#pragma once
// The text templates of the TXT export: the built-in "普通格式" and the files "<name>.txt" below
// Model/txtmodel. A file's first line holds its options (tools/TxtOptionLine.h); the lines after
// it are the template text, in which "[[title]]" and "[[body]]" stand for a chapter's title and
// text. Texts are 8-bit text.
#include <filesystem>
#include <string>
#include <vector>

// What a template decides about the files an export writes.
struct TxtFormat {
    std::string text = "[[title]]\r\n[[body]]";
    bool numbering = true;   // "自动序号": file names start with a six-digit number
    bool lineBreaks = true;  // "处理换行": runs of line breaks shrink to one
    std::string extension = ".txt";
};

struct TxtTemplateEntry {
    std::string name;              // as listed
    std::filesystem::path folder;  // where the listing found the file; empty for the built-in
};

// "普通格式".
std::string PlainTxtTemplateName();

// "普通格式", then every file below Model/txtmodel whose extension is ".txt" in any letter case,
// sub-folders searched where they stand among the entries, each folder's entries in name order.
// A name is the bare file name with every ".txt" in exactly this letter case deleted.
std::vector<TxtTemplateEntry> ListTxtTemplates();

struct TxtTemplateChoice {
    // The template's file is gone (or unreadable): the built-in was taken instead.
    bool fellBack = false;
    // Set when an option of the file was not a truth value: the options from that one on were
    // not applied; the template text was taken all the same.
    std::string optionError;
};

// Makes `format` follow the chosen template. The built-in resets all of it. A file gives its
// template text, and its options only when its first line has exactly three fields; otherwise
// the options stay as they were. The file is looked for as <name>.txt in the folder where the
// listing found it.
TxtTemplateChoice ChooseTxtTemplate(const TxtTemplateEntry& entry, TxtFormat& format);

// The template text with "[[title]]" and "[[body]]" shown as "<------文章标题------>" and
// "<------文章正文------>".
std::string TxtTemplatePreview(const std::string& templateText);

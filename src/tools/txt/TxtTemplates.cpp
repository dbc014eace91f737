/*
 * Lists the TXT export's templates and loads a chosen one into a TxtFormat. ListTxtTemplates puts
 * the built-in plain template first, then walks Model/txtmodel under the program folder
 * depth-first, adding each file whose last four characters from its last dot are ".txt" in any
 * case, with each folder's entries sorted by file name. ChooseTxtTemplate reads a listed file back
 * from its recorded folder: the lines after the first become the template text, each ending in CR
 * LF. A first line of exactly three fields sets numbering, line breaks and extension.
 * TxtTemplatePreview swaps the two placeholders for visible markers.
 */
#include "tools/txt/TxtTemplates.h"

#include <algorithm>
#include <system_error>

#include "toolkit/AppDir.h"
#include "toolkit/AtomicFile.h"
#include "toolkit/FilePaths.h"
#include "toolkit/TextCodec.h"
#include "tools/common/ReplaceRule.h"
#include "tools/txt/TxtOptionLine.h"

namespace fs = std::filesystem;

namespace {

// As the old listing took extensions: from the last dot of the name, so ".txt" alone counts.
bool HasTxtExtension(const std::string& fileName)
{
    // Only the last dot counts, so "a.b.TXT" is judged by ".TXT"; the size test needs exactly four
    // characters from the dot, e.g. "x.txt" has size 5 and dot 1, and 5 - 1 = 4.
    const size_t dot = fileName.rfind('.');
    if (dot == std::string::npos || fileName.size() - dot != 4)
        return false;
    std::string extension = fileName.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".txt";
}

// The file system lists a folder in no useful order; names sort as a user expects to find them.
std::vector<fs::directory_entry> SortedEntries(const fs::path& folder)
{
    std::vector<fs::directory_entry> entries;
    std::error_code error;
    // An error ends the listing without raising; the entries read before it are kept, and a
    // missing or unreadable folder gives none.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(*it);
    // Folders and files are sorted together, so a sub-folder is searched at its place among its
    // siblings rather than before or after them.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    return entries;
}

void ListFolder(const fs::path& folder, std::vector<TxtTemplateEntry>& found)
{
    for (const fs::directory_entry& entry : SortedEntries(folder)) {
        std::error_code error;
        // A linked folder is not followed: it could lead back here.
        if (entry.is_directory(error) && !entry.is_symlink(error)) {
            ListFolder(entry.path(), found);
        } else if (HasTxtExtension(entry.path().filename().native()) && !entry.is_directory(error)) {
            // The entry records the folder the file sits in, not the root, so files of the same
            // name in different sub-folders stay apart.
            found.push_back({ReplacedAll(PathToText(entry.path().filename()), ".txt", ""), folder});
        }
    }
}

}  // namespace

std::string PlainTxtTemplateName()
{
    return Utf8ToGb("普通格式");
}

std::vector<TxtTemplateEntry> ListTxtTemplates()
{
    // The built-in entry has an empty folder, and an empty folder is also how ChooseTxtTemplate
    // recognises it.
    std::vector<TxtTemplateEntry> found{{PlainTxtTemplateName(), {}}};
    ListFolder(fs::path(AppDir()) / "Model" / "txtmodel", found);
    return found;
}

TxtTemplateChoice ChooseTxtTemplate(const TxtTemplateEntry& entry, TxtFormat& format)
{
    TxtTemplateChoice choice;
    std::string bytes;
    const bool builtIn = entry.name == PlainTxtTemplateName() || entry.folder.empty();
    // Only a file that cannot be read sets fellBack; the built-in resets the format to its
    // defaults with fellBack left false.
    if (builtIn || !ReadFileBytes((entry.folder / PathFromText(entry.name + ".txt")).native(), bytes)) {
        format = TxtFormat{};
        choice.fellBack = !builtIn;
        return choice;
    }

    const std::vector<std::string> lines = RuleLines(bytes);
    format.text.clear();
    for (size_t i = 1; i < lines.size(); ++i)
        format.text += lines[i] + "\r\n";

    // A file with no lines is read as an empty first line, which gives no fields and so leaves the
    // options alone.
    const std::vector<std::string> fields = TxtOptionFields(lines.empty() ? std::string() : lines[0]);
    if (fields.size() != 3)
        return choice;
    // The flags are set in order, so "[True,maybe,.doc]" sets numbering, then stops at "maybe"
    // with lineBreaks and extension unchanged.
    for (int i = 0; i < 2; ++i) {
        const std::optional<bool> value = TxtTruthValue(fields[i]);
        if (!value) {
            choice.optionError =
                Utf8ToGb("排版格式\"") + entry.name + Utf8ToGb("\"第一行的选项\"") + fields[i] +
                Utf8ToGb("\"不是有效的真假值(应为 True、False 或数字),此项及其后的选项未采用。");
            return choice;
        }
        (i == 0 ? format.numbering : format.lineBreaks) = *value;
    }
    // The extension is taken as written, with no check for a leading dot.
    format.extension = fields[2];
    return choice;
}

std::string TxtTemplatePreview(const std::string& templateText)
{
    return ReplacedAll(ReplacedAll(templateText, "[[title]]", Utf8ToGb("<------文章标题------>")), "[[body]]",
                       Utf8ToGb("<------文章正文------>"));
}

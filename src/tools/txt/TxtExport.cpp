/*
 * Exports a book's chapters as text files under the program folder's Book/Txt/<book name>.
 * ExportTxt keeps only the request's chapters that belong to the book, checks the book name, the
 * extension and every file name before anything is written, then creates the folder. Each
 * chapter's page is loaded and put into the template. A chapter whose page or content element is
 * missing is counted as skipped and gets no file. In one-file mode the texts are joined and
 * written once at the end, and every write goes through WriteFileAtomically with CR LF lines.
 */
#include "tools/txt/TxtExport.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "toolkit/AppDir.h"
#include "toolkit/AtomicFile.h"
#include "toolkit/FilePaths.h"
#include "toolkit/RegExp.h"
#include "toolkit/TextCodec.h"
#include "toolkit/TextLines.h"
#include "toolkit/html/DxHtmlParser.h"
#include "tools/common/ReplaceRule.h"
#include "tools/common/StoredChapters.h"

namespace fs = std::filesystem;

namespace {

// In quotes for a message, which ends at a NUL.
std::string Quoted(const std::string& text)
{
    // A NUL would cut the message short, so it is shown as the two characters \0.
    return "\"" + ReplacedAll(text, std::string(1, '\0'), "\\0") + "\"";
}

bool HasSeparatorOrNul(const std::string& utf8Text)
{
    // The explicit length 2 puts the NUL into the set; the literal alone would stop before it.
    return utf8Text.find_first_of(std::string("/\0", 2)) != std::string::npos;
}

// One name inside the output folder, never a way out of it.
bool IsSingleFileName(const std::string& utf8Name)
{
    return !utf8Name.empty() && utf8Name != "." && utf8Name != ".." && !HasSeparatorOrNul(utf8Name);
}

// The file of chapter `number`: with numbering, the last six digits of 1000000 + number; then
// the title with each of \ / * < > : " ? | replaced by "-"; then the extension.
std::string FileName(TRegExp& unsafeCharacters, int number, const std::string& title, const TxtFormat& format)
{
    std::string name;
    // The added 1000000 supplies the leading zeros: number 7 gives "1000007", whose last six
    // digits are "000007". Using long long keeps the sum from overflowing int.
    if (format.numbering)
        name = std::to_string(1000000 + static_cast<long long>(number));
    // Without numbering, name is empty and nothing is cut. A number of 1000000 or more keeps only
    // its last six digits, e.g. 1234567 gives "234567".
    if (name.size() > 6)
        name.erase(0, name.size() - 6);
    // Example: number 7, title "a:b" and ".txt" give "000007a-b.txt".
    return name + unsafeCharacters.Replace(title, "-") + format.extension;
}

TRegExp FileNameCleaner()
{
    TRegExp regExp;
    regExp.SetIgnoreCase(true);
    // Global, so every unsafe character is replaced, not just the first.
    regExp.SetGlobal(true);
    regExp.SetPattern(kFileNamePattern);
    return regExp;
}

void Write(const fs::path& file, const std::string& text)
{
    std::string error;
    // Throwing ends the export; files already written stay in the folder.
    if (!WriteFileAtomically(file.native(), WithCrLfLines(text), &error))
        throw std::runtime_error(Utf8ToGb("无法写入文件 ") + Quoted(PathToText(file)) + "\r\n" + error);
}

// The chapter's text, or false when its page or the page's element "content" is missing.
bool ChapterText(TDxHtmlParser& html, const std::string& bookKey, const ChapterRow& row,
                 const TxtFormat& format, std::string& text)
{
    TDxHtmlElement* content = nullptr;
    // Any result other than Found counts as missing.
    if (LoadChapterContent(html, bookKey, row.address, content) != ChapterContent::Found)
        return false;
    // Every [[title]] is replaced first, then every [[body]].
    text = ReplacedAll(ReplacedAll(format.text, "[[title]]", row.namec), "[[body]]", content->innerText());
    if (format.lineBreaks)
        text = RemoveBlankLines(text);
    return true;
}

bool EndsWithLineBreak(const std::string& text)
{
    // A trailing LF and a trailing CR both count.
    return !text.empty() && (text.back() == '\n' || text.back() == '\r');
}

fs::path OutputFolder(const std::string& bookName)
{
    return fs::path(AppDir()) / "Book" / "Txt" / PathFromText(bookName);
}

}  // namespace

TxtExportResult ExportTxt(const TxtExportRequest& request, const TxtExportProgress& progress)
{
    std::vector<const ChapterRow*> rows;
    for (const ChapterRow& row : request.chapters)
        if (row.type != -1 && row.name == request.book.id)
            rows.push_back(&row);
    TxtExportResult result;
    result.collected = static_cast<int>(rows.size());
    // With nothing collected, the function returns before any check, and no folder is made.
    if (rows.empty())
        return result;

    // Everything that names a file is checked before the first file is written.
    if (!IsSingleFileName(PathFromText(request.book.name).native()))
        throw std::runtime_error(Utf8ToGb("书名") + Quoted(request.book.name) +
                                 Utf8ToGb("不能用作文件夹名(不能为空、\".\"或\"..\",也不能含有\"/\"),"
                                          "没有制作TXT文本。请先在书籍属性中修改书名。"));
    // Only a separator or NUL is refused; an empty extension is allowed.
    if (HasSeparatorOrNul(PathFromText(request.format.extension).native()))
        throw std::runtime_error(Utf8ToGb("排版格式的扩展名") + Quoted(request.format.extension) +
                                 Utf8ToGb("不能用在文件名中,没有制作TXT文本。"));
    TRegExp cleaner = FileNameCleaner();
    std::vector<fs::path> files;
    if (request.oneFile) {
        files.push_back(PathFromText(request.book.name + request.format.extension));
    } else {
        for (size_t i = 0; i < rows.size(); ++i) {
            // Numbered by position among the kept rows, from 1, which matches n in the loop below,
            // so files[n - 1] belongs to chapter n.
            const fs::path name =
                PathFromText(FileName(cleaner, static_cast<int>(i + 1), rows[i]->namec, request.format));
            // For example, an empty title without numbering or extension gives an empty name; the
            // hint to turn on numbering is added only when it is off.
            if (!IsSingleFileName(name.native()))
                throw std::runtime_error(
                    Utf8ToGb("章节") + Quoted(rows[i]->namec) + Utf8ToGb("的文件名") +
                    Quoted(PathToText(name)) + Utf8ToGb("不能使用,没有制作TXT文本。") +
                    (request.format.numbering ? "" : Utf8ToGb("请打开\"自动序号\"后再试。")));
            files.push_back(name);
        }
    }

    const fs::path folder = OutputFolder(request.book.name);
    std::error_code error;
    // This overload reports failure through `error` instead of throwing; an existing folder is no
    // error.
    fs::create_directories(folder, error);
    if (error)
        throw std::runtime_error(Utf8ToGb("无法建立文件夹 ") + Quoted(PathToText(folder)) + "\r\n" +
                                 error.message());

    TDxHtmlParser html;
    std::string book;
    const int total = static_cast<int>(rows.size());
    // Progress is reported before the chapter is loaded, so skipped chapters are reported too.
    for (int n = 1; n <= total; ++n) {
        const ChapterRow& row = *rows[n - 1];
        if (progress)
            progress(n, total, row.namec);
        std::string text;
        if (!ChapterText(html, request.book.id, row, request.format, text)) {
            // The skipped chapter's number is not reused, so the numbered file names then have a
            // gap.
            ++result.skipped;
            continue;
        }
        if (!request.oneFile) {
            Write(folder / files[n - 1], text);
            continue;
        }
        // A chapter whose text ends in the middle of a line must not run into the next title.
        if (!book.empty() && !EndsWithLineBreak(book))
            book += "\r\n";
        book += text;
    }
    if (request.oneFile)
        Write(folder / files.front(), book);
    return result;
}

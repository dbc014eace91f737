/*
 * Builds and writes a book's List.htm. TocPageCell makes one chapter's cell and TocPageRows pairs
 * the cells into rows. WriteTocPage then places those rows after the ones already on the page, or
 * after the volume row alone, and fills the template through FillBookListTemplate. In Append mode
 * the earlier rows are read back from the existing page's table "t_body" through the shared
 * parser. The result replaces the file through WriteFileAtomically.
 */
#include "engine/TocPage.h"

#include <filesystem>
#include <stdexcept>

#include "db/LibraryFiles.h"
#include "engine/ChapterMarkup.h"
#include "toolkit/AtomicFile.h"
#include "toolkit/FilePaths.h"
#include "toolkit/TextCodec.h"
#include "toolkit/TextReplace.h"
#include "toolkit/html/DxHtmlParser.h"

// "正文" in the 8-bit text.
const char* const kTocVolumeRow =
    "<tr><td bgcolor=#F6F6F6 align=center colspan=2 class=volumestyle>\xD5\xFD\xCE\xC4</td></tr>";

std::string TocPageCell(const std::string& number, const std::string& title)
{
    // The link target is the chapter's local number plus ".htm": number "100002" links to
    // "100002.htm", the page stored under that number in the book's folder.
    return "<td width=50% align=left>&nbsp;<a href=\"" + number + ".htm\">" + TitleForPage(title, true) +
           "</a></td>";
}

std::string TocPageRows(const std::vector<std::string>& cells)
{
    std::string rows;
    // Steps two cells at a time: five cells give rows of cells 0 and 1, 2 and 3, then 4 alone; no
    // cells give "".
    for (size_t i = 0; i < cells.size(); i += 2) {
        rows += "<tr>" + cells[i];
        if (i + 1 < cells.size())
            rows += cells[i + 1];
        rows += "</tr>\r\n";
    }
    return rows;
}

std::string FillBookListTemplate(const std::string& bookListTemplate, const std::string& tableContent,
                                 const std::string& bookName)
{
    std::string page = bookListTemplate;
    ReplaceAll(page, "[[Content]]", tableContent);
    ReplaceAll(page, "[[BookName]]", bookName);
    ReplaceAll(page, "[[author]]", "");
    ReplaceAll(page, "[[BookImg]]", "");
    ReplaceAll(page, "[[brief]]", "");
    return page;
}

namespace {

// The rows already on the page, volume row included; "" when the page has no table "t_body".
std::string EarlierRows(TDxHtmlParser& html, const std::string& page)
{
    // Loading the page replaces whatever the caller's parser held before, so its earlier content
    // is gone after this call.
    html.LoadHtml(page);
    TDxWebTable* table = html.Tables().TableByName("t_body");
    if (!table)
        return {};
    // The inner html holds the volume row written last time, so it is carried over from here and
    // not added a second time; only the uppercase TBODY tags are removed, leaving the bare rows.
    std::string rows = table->InnerHtml();
    ReplaceAll(rows, "<TBODY>", "");
    ReplaceAll(rows, "</TBODY>", "");
    return rows;
}

}  // namespace

void WriteTocPage(const std::string& bookListTemplate, TDxHtmlParser& html, const std::string& bookKey,
                  const std::string& bookName, const std::string& rows, TocPageMode mode)
{
    const std::string path = BookListPagePath(bookKey);
    // A page that is missing, and every Rebuild, starts from the volume row alone.
    std::string earlier = kTocVolumeRow;
    if (mode == TocPageMode::Append) {
        std::error_code missing;
        // With an error_code, a failed check returns false, so a page whose existence cannot be
        // checked is treated as missing and written anew.
        if (std::filesystem::exists(path, missing)) {
            // A page that exists but cannot be read is not replaced: its rows would be lost.
            std::string page;
            if (!ReadFileBytes(path, page))
                throw std::runtime_error(Utf8ToGb("无法读取") + " \"" + PathToText(path) + "\"");
            // A page without table "t_body" yields "", so the new page then has no volume row and
            // holds only the new rows.
            earlier = EarlierRows(html, page);
        }
    }
    std::error_code ignored;
    std::filesystem::create_directories(BookFolder(bookKey), ignored);
    std::string error;
    // CR LF separates the earlier rows from the new ones; an empty `rows` still leaves the
    // trailing CR LF.
    if (!WriteFileAtomically(path, FillBookListTemplate(bookListTemplate, earlier + "\r\n" + rows, bookName),
                             &error))
        throw std::runtime_error(error);
}

/*
 * Reads a book's chapter rows from the library and loads a stored chapter page to find its text.
 * BookChapters copies each query row into a ChapterRow. LoadChapterContent reads the page file
 * into the caller's parser and looks up the element named "content". A missing page or a missing
 * element is reported as a ChapterContent value rather than thrown.
 */
#include "tools/common/StoredChapters.h"

#include <cstdlib>

#include "db/DbQuery.h"
#include "db/Statements.h"
#include "toolkit/AtomicFile.h"
#include "toolkit/html/DxHtmlParser.h"

std::vector<ChapterRow> BookChapters(DbConnection& connection, const std::string& bookKey)
{
    DbQuery query(connection);
    query.Open(Sql::SelectBookChapters(bookKey));
    std::vector<ChapterRow> chapters;
    // RecordCount only reserves room in advance; the loop reads until Eof.
    chapters.reserve(static_cast<size_t>(query.RecordCount()));
    for (query.First(); !query.Eof(); query.Next()) {
        ChapterRow row;
        row.address = query.AsString("address");
        row.addressb = query.AsString("addressb");
        row.namec = query.AsString("namec");
        row.nameb = query.AsString("nameb");
        row.name = query.AsString("name");
        row.dtime = query.AsString("dtime");
        // type and typeb are read as text, and atoi turns anything that is not a number into 0.
        row.type = std::atoi(query.AsString("type").c_str());
        row.typeb = std::atoi(query.AsString("typeb").c_str());
        chapters.push_back(std::move(row));
    }
    return chapters;
}

ChapterContent LoadChapterContent(TDxHtmlParser& html, const std::string& bookKey, const std::string& address,
                                  TDxHtmlElement*& element)
{
    // Cleared first so that an early return never leaves `element` pointing into an earlier page.
    element = nullptr;
    std::string page;
    if (!ReadFileBytes(ChapterPagePath(bookKey, address), page))
        return ChapterContent::MissingPage;
    // Loading replaces the parser's previous document, so elements taken from it before are no
    // longer valid.
    html.LoadHtml(page);
    try {
        element = html.Elements().ItemByName("content");
    } catch (const std::runtime_error&) {
        // Several elements named "content": the page is not one of ours.
        element = nullptr;
    }
    return element ? ChapterContent::Found : ChapterContent::NoContentElement;
}

// Fetching chapters again: the selected ones, the blank ones (never stored) or those that also
// miss pictures. The commands only fill the chapter queue; the fetching and storing is that of
// an ordinary update. And the rebuild of a book's contents page from the database.
#include <algorithm>
#include <stdexcept>

#include "db/DbConnection.h"
#include "db/LibraryFiles.h"
#include "db/Statements.h"
#include "engine/CollectionEngine.h"
#include "engine/EngineHost.h"
#include "engine/TocPage.h"
#include "toolkit/MyFunction.h"
#include "toolkit/TextCodec.h"
#include "toolkit/html/DxHtmlParser.h"

void CollectionEngine::RefetchChapters(const TMType& book, const std::vector<ChapterRow>& selected)
{
    // Also reached from the reading toolbar while an update runs: it must not start a second one.
    if (shutDown_ || updateState_ != Idle || selected.empty())
        return;
    ClearQueues();
    for (const ChapterRow& row : selected)
        if (!row.addressb.empty())
            chapterQueue_.push_back({.address = row.addressb,
                                     .title = row.namec,
                                     .titleSpacesAsNbsp = false,
                                     .bookName = row.nameb,
                                     .bookKey = row.name,
                                     .number = row.address,
                                     .ddimg = book.ddimg});
    LoadRuleAndGo(book);
}

void CollectionEngine::RefetchBlankChapters(const TMType& book)
{
    RefetchStoredRows(book, Sql::SelectBlankChapters(book.id), "没有找到空白章节");
}

void CollectionEngine::RefetchChaptersMissingPictures(const TMType& book)
{
    RefetchStoredRows(book, Sql::SelectChaptersMissingPictures(book.id), "没有找到缺图章节");
}

void CollectionEngine::RefetchStoredRows(const TMType& book, const SqlStatement& rows,
                                         const char* utf8NoneFound)
{
    if (shutDown_ || updateState_ != Idle)
        return;
    ClearQueues();
    if (!OpenSql(query_, rows))
        throw std::runtime_error(Utf8ToGb("无法读取章节列表"));
    for (query_.First(); !query_.Eof(); query_.Next())
        chapterQueue_.push_back({.address = query_.AsString(0),
                                 .title = query_.AsString(1),
                                 .titleSpacesAsNbsp = false,
                                 .bookName = book.name,
                                 .bookKey = book.id,
                                 .number = query_.AsString(2),
                                 .ddimg = book.ddimg});
    if (chapterQueue_.empty()) {
        host_.Inform(Utf8ToGb(utf8NoneFound));
        return;
    }
    LoadRuleAndGo(book);
}

void CollectionEngine::LoadRuleAndGo(const TMType& book)
{
    if (chapterQueue_.empty())
        return;
    errors_.Clear();
    abandonedBook_.clear();
    if (!TemplatesReady(true) || !LoadRule(book.address, book.name)) {
        // The reason is in the first panel; nothing was started, so nothing is left queued.
        errors_.Clear();
        ClearQueues();
        return;
    }
    // The chapters are the selected book's; each row names its book, so each book is tidied.
    std::vector<std::string> books;
    for (const ChapterEntry& chapter : chapterQueue_)
        if (std::find(books.begin(), books.end(), chapter.bookKey) == books.end())
            books.push_back(chapter.bookKey);
    for (const std::string& bookKey : books)
        RemoveStaleTemporaryFiles(bookKey);
    NextChapterDownload();
}

void CollectionEngine::RebuildTocPage(const std::string& bookKey)
{
    if (shutDown_ || updateState_ != Idle || bookKey.empty())
        return;
    if (!OpenSql(query_, Sql::SelectBookChapters(bookKey)))
        throw std::runtime_error(Utf8ToGb("无法读取章节列表"));
    if (query_.RecordCount() > 0) {
        if (BookListTemplate.find("[[Content]]") == std::string::npos)
            throw std::runtime_error(Utf8ToGb("页面模板 \"Model/booklist.htm\" 缺失或不含 [[Content]]"));
        query_.First();
        ShowStatus(0, Utf8ToGb("重新生成 ") + query_.AsString("nameb") + Utf8ToGb(" 目录"));
        std::vector<std::string> cells;
        std::string key;
        std::string name;
        for (; !query_.Eof(); query_.Next()) {
            cells.push_back(TocPageCell(query_.AsString("address"), query_.AsString("namec")));
            key = query_.AsString("name");
            name = query_.AsString("nameb");
        }
        WriteTocPage(BookListTemplate, *html_, key, name, TocPageRows(cells), TocPageMode::Rebuild);
        host_.ShowPage(BookListPagePath(key));
    }
    ShowStatus(0, Utf8ToGb("目录生成完成"));
}

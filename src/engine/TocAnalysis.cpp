// The contents analysis: the chapter list is cut out of a fetched table of contents, each link
// made absolute and filtered, and every new chapter numbered, stored, listed on the book's
// List.htm and queued. Chapters listed earlier but never stored are queued again.
#include <charconv>
#include <filesystem>
#include <stdexcept>

#include "db/DbConnection.h"
#include "db/LibraryFiles.h"
#include "db/Statements.h"
#include "engine/CollectionEngine.h"
#include "engine/Downloader.h"
#include "engine/EngineHost.h"
#include "engine/PageCuts.h"
#include "engine/TocPage.h"
#include "toolkit/html/DxHtmlParser.h"
#include "toolkit/MyFunction.h"
#include "toolkit/TextCodec.h"

namespace {

struct ListedLink {
    std::string address;
    std::string title;
};

long long FirstFreeNumber(DbQuery& query, const std::string& bookKey)
{
    if (!OpenSql(query, Sql::SelectMaxChapterNumber(bookKey)))
        throw std::runtime_error(Utf8ToGb("无法读取章节编号"));
    const std::string highest = query.RecordCount() > 0 ? query.AsString(0) : std::string();
    // No chapter yet: the first one is 100001.
    if (highest.size() < 2)
        return 100000;
    long long number = 0;
    auto [end, ec] = std::from_chars(highest.data(), highest.data() + highest.size(), number);
    if (ec != std::errc() || end != highest.data() + highest.size())
        throw std::runtime_error(Utf8ToGb("章节编号不是数字: ") + highest);
    return number;
}

}  // namespace

void CollectionEngine::Timer1Timer()
{
    Timer1.stop();
    Guarded([this] {
        if (TocQueue.empty()) {
            NextTocDownload();
            return;
        }
        const TocEntry entry = TocQueue.front();
        try {
            if (!Abandoned(entry.bookKey))
                AnalyseToc(entry);
            if (!Abandoned(entry.bookKey)) {
                TocQueue.pop_front();
                host_.ChaptersChanged(entry.bookKey);
                if (TocOnly == 1)
                    ChapterQueue.clear();
                NextChapterDownload();
                return;
            }
        } catch (const StepAbandoned&) {
        } catch (const std::exception& e) {
            NoteError(entry.bookName, "", e.what());
        }
        if (!TocQueue.empty())
            TocQueue.pop_front();
        NextTocDownload();
    });
}

void CollectionEngine::AnalyseToc(const TocEntry& entry)
{
    ShowStatus(0, Utf8ToGb("正在分析 ") + entry.bookName + Utf8ToGb(" 目录"));
    if (DownloadResult == kDownloadNotFound)
        throw std::runtime_error(Utf8ToGb("目录页不存在 (404): ") + entry.address);
    const std::string fragment = CutTocFragment(DownloadResult, CurrentRule.mlstart, CurrentRule.mlend);
    if (fragment.empty())
        throw std::runtime_error(Utf8ToGb("目录页中没有找到目录开始和结束标志: ") + entry.address);

    // First the links, with the window kept responsive; the database is not touched meanwhile,
    // so whatever the window does in between never meets a transaction of ours.
    html_->LoadHtml(fragment);
    FRegExp.SetIgnoreCase(true);
    FRegExp.SetGlobal(true);
    const bool byChapterId = !ChapterIdHost.empty() && CurrentRule.yuming == ChapterIdHost;
    const std::string attribute = byChapterId ? "chapterId" : "href";
    const std::string siteId = byChapterId ? UrlFileStem(entry.address) : std::string();
    std::vector<ListedLink> links;
    TDxWebElementCollection& elements = html_->Elements();
    const int count = elements.Count();
    for (int i = 0; i < count; ++i) {
        const TDxHtmlElement* element = elements.ItemByIndex(i);
        if (element && element->tagName() == "A") {
            std::string link = element->getAttribute(attribute);
            if (!link.empty()) {
                link = byChapterId ? "http://" + ChapterIdHost + "/chapter/" + siteId + "/" + link + ".html"
                                   : ResolveLink(link, entry.address);
                std::string title = link.empty() ? std::string() : element->innerText();
                bool dropped = link.empty() || title.empty();
                if (!dropped && !CurrentRule.dellink.empty()) {
                    FRegExp.SetPattern(CurrentRule.dellink);
                    dropped = FRegExp.Execute(link).Count() > 0;
                }
                if (!dropped)
                    links.push_back({std::move(link), std::move(title)});
            }
        }
        if (!LetWindowBreathe(entry.bookKey))
            throw StepAbandoned{};
        ShowPercent(static_cast<int>(static_cast<long long>(i) * 100 / count));
    }

    // Then the rows, all in one transaction: a book is analysed completely or not at all.
    std::vector<ChapterEntry> queued;
    std::vector<std::string> cells;
    {
        DbConnection::Batch batch(database_);
        long long number = FirstFreeNumber(query_, entry.bookKey);
        for (const ListedLink& link : links) {
            if (!OpenSql(query_, Sql::SelectChapterBySource(entry.bookKey, link.address)))
                throw std::runtime_error(Utf8ToGb("无法查询章节: ") + database_.EngineMessage());
            if (query_.RecordCount() > 0) {
                query_.First();
                // Listed before but never stored: fetched again. Stored or removed: left alone.
                if (query_.AsInteger(3) == 0)
                    queued.push_back({query_.AsString(0), query_.AsString(1), false, entry.bookName,
                                      entry.bookKey, query_.AsString(2), entry.ddimg});
                continue;
            }
            const std::string text = std::to_string(++number);
            if (!ExecSql(query_, Sql::InsertChapter(entry.bookKey, entry.bookName, link.title, text,
                                                    link.address)))
                throw std::runtime_error(Utf8ToGb("无法保存新章节: ") + database_.EngineMessage());
            cells.push_back(TocPageCell(text, link.title));
            queued.push_back({link.address, link.title, true, entry.bookName, entry.bookKey, text,
                              entry.ddimg});
        }
        if (!batch.Commit())
            throw std::runtime_error(Utf8ToGb("无法保存新章节: ") + database_.EngineMessage());
    }

    std::error_code ignored;
    std::filesystem::create_directories(BookFolder(entry.bookKey), ignored);
    if (!cells.empty()) {
        // The chapters are stored by now; a contents page that cannot be written is reported and
        // can be made again with "重新生成目录".
        try {
            WriteTocPage(BookListTemplate, *html_, entry.bookKey, entry.bookName, TocPageRows(cells),
                         TocPageMode::Append);
        } catch (const std::exception& e) {
            NoteError(entry.bookName, "", e.what());
        }
        host_.AddUnread(entry.bookKey, static_cast<int>(cells.size()));
    }
    shownPercent_ = -1;
    ShowPercent(100);
    ShowStatus(0, Utf8ToGb("目录更新完成"));
    for (ChapterEntry& chapter : queued)
        ChapterQueue.push_back(std::move(chapter));
}

// The contents analysis: the chapter links listed on a fetched table of contents (PageWork),
// every new chapter numbered, stored, listed on the book's List.htm and queued. Chapters listed
// earlier but never stored are queued again.
#include <charconv>
#include <filesystem>
#include <stdexcept>

#include "db/DbConnection.h"
#include "db/LibraryFiles.h"
#include "db/Statements.h"
#include "engine/CollectionEngine.h"
#include "engine/EngineHost.h"
#include "engine/PageWork.h"
#include "engine/TocPage.h"
#include "toolkit/MyFunction.h"
#include "toolkit/TextCodec.h"
#include "toolkit/html/DxHtmlParser.h"

namespace {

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
        if (tocQueue_.empty()) {
            TocStepEnded(false, {});
            return;
        }
        const TocEntry entry = tocQueue_.front();
        bool listed = false;
        std::vector<ChapterEntry> found;
        try {
            if (!Abandoned(entry.bookKey)) {
                RemoveStaleTemporaryFiles(entry.bookKey);
                AnalyseToc(entry, found);
                listed = true;
            }
            if (listed && !Abandoned(entry.bookKey))
                host_.ChaptersChanged(entry.bookKey);
        } catch (const StepAbandoned&) {
        } catch (const std::exception& e) {
            NoteError(UpdateLogEntry{.book = entry.bookName,
                                     .bookKey = entry.bookKey,
                                     .address = entry.address,
                                     .kind = TocDownload,
                                     .reason = e.what()});
        }
        TocStepEnded(listed && !Abandoned(entry.bookKey), std::move(found));
    });
}

void CollectionEngine::AnalyseToc(const TocEntry& entry, std::vector<ChapterEntry>& queued)
{
    ShowStatus(0, Utf8ToGb("正在分析 ") + entry.bookName + Utf8ToGb(" 目录"));
    // First the links, with the window kept responsive; the database is not touched meanwhile,
    // so whatever the window does in between never meets a transaction of ours.
    const TocListing listing =
        ListTocLinks(downloadResult_, currentRule_, entry.address, ChapterIdHost, *html_, FRegExp,
                     [&](int done, int count) {
                         if (!LetWindowBreathe(entry.bookKey))
                             return false;
                         ShowPercent(static_cast<int>(static_cast<long long>(done) * 100 / count));
                         return true;
                     });
    if (listing.abandoned)
        throw StepAbandoned{};
    if (!listing.listed)
        throw std::runtime_error(listing.failure);
    // The markers are there but nothing between them is a chapter: most likely the site moved
    // its list, and the book would silently never get a chapter again.
    if (listing.links.empty())
        NoteError(UpdateLogEntry{.book = entry.bookName,
                                 .bookKey = entry.bookKey,
                                 .address = entry.address,
                                 .kind = TocDownload,
                                 .reason = Utf8ToGb("目录页中没有找到章节: ") + entry.address});

    // Then the rows, all in one transaction: a book is analysed completely or not at all.
    std::vector<std::string> cells;
    {
        DbConnection::Batch batch(database_);
        // Another program holding the library's write lock: the rows are not written one by
        // one outside a transaction, the book waits for its next update.
        if (!batch.Started())
            throw std::runtime_error(Utf8ToGb("无法保存新章节: ") + database_.EngineMessage());
        long long number = FirstFreeNumber(query_, entry.bookKey);
        for (const ListedLink& link : listing.links) {
            if (!OpenSql(query_, Sql::SelectChapterBySource(entry.bookKey, link.address)))
                throw std::runtime_error(Utf8ToGb("无法查询章节: ") + database_.EngineMessage());
            if (query_.RecordCount() > 0) {
                query_.First();
                // Listed before but never stored: fetched again. Stored or removed: left alone.
                if (query_.AsInteger(3) == static_cast<int>(ChapterState::Listed))
                    queued.push_back({.address = query_.AsString(0),
                                      .title = query_.AsString(1),
                                      .titleSpacesAsNbsp = false,
                                      .bookName = entry.bookName,
                                      .bookKey = entry.bookKey,
                                      .number = query_.AsString(2),
                                      .ddimg = entry.ddimg});
                continue;
            }
            const std::string text = std::to_string(++number);
            if (!ExecSql(query_,
                         Sql::InsertChapter(entry.bookKey, entry.bookName, link.title, text, link.address)))
                throw std::runtime_error(Utf8ToGb("无法保存新章节: ") + database_.EngineMessage());
            cells.push_back(TocPageCell(text, link.title));
            queued.push_back({.address = link.address,
                              .title = link.title,
                              .titleSpacesAsNbsp = true,
                              .bookName = entry.bookName,
                              .bookKey = entry.bookKey,
                              .number = text,
                              .ddimg = entry.ddimg});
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
        errors_.NoteNewChapters(entry.bookKey, static_cast<int>(cells.size()));
    }
    shownPercent_ = -1;
    ShowPercent(100);
    ShowStatus(0, Utf8ToGb("目录更新完成"));
}

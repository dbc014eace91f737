// The chapter step: a fetched chapter page becomes the stored chapter. Its body is cut out by
// the rule's markers, its pictures are named and queued, the text is filtered and marked up,
// and the page is written from the template. A page that names its own further pages is
// handed to the multi-page step instead.
#include <filesystem>
#include <stdexcept>

#include "db/LibraryFiles.h"
#include "db/Statements.h"
#include "engine/ChapterMarkup.h"
#include "engine/CollectionEngine.h"
#include "engine/Downloader.h"
#include "engine/EngineHost.h"
#include "engine/PageCuts.h"
#include "engine/TagScan.h"
#include "toolkit/AtomicFile.h"
#include "toolkit/html/DxHtmlParser.h"
#include "toolkit/MyFunction.h"
#include "toolkit/TextCodec.h"

void CollectionEngine::Timer2Timer()
{
    Timer2.stop();
    Guarded([this] {
        if (ChapterQueue.empty()) {
            NextChapterDownload();
            return;
        }
        const ChapterEntry entry = ChapterQueue.front();
        if (Abandoned(entry.bookKey)) {
            SkipChapter();
            return;
        }
        try {
            ExtractChapter(entry);
        } catch (const StepAbandoned&) {
            SkipChapter();
        } catch (const std::exception& e) {
            NoteError(entry.bookName, entry.title, e.what());
            SkipChapter();
        }
    });
}

void CollectionEngine::SkipChapter()
{
    if (!ChapterQueue.empty())
        ChapterQueue.pop_front();
    // Pictures are only queued once their chapter's page is written; none belong to it.
    PictureQueue.clear();
    NextChapterDownload();
}

void CollectionEngine::WriteChapterPage(const std::string& bookKey, const std::string& number,
                                        const std::string& content, const std::string& pageTitle)
{
    std::error_code ignored;
    std::filesystem::create_directories(BookFolder(bookKey), ignored);
    std::string error;
    if (!WriteFileAtomically(ChapterPagePath(bookKey, number),
                             FillArticleTemplate(ArticleTemplate, content, pageTitle), &error))
        throw std::runtime_error(error);
}

namespace {

std::string NoBodyReason(const std::string& page, const std::string& address)
{
    if (page == kDownloadNotFound)
        return Utf8ToGb("章节页面不存在 (404): ") + address;
    return Utf8ToGb("页面中没有找到内容开始和结束标志: ") + address;
}

}  // namespace

void CollectionEngine::ExtractChapter(const ChapterEntry& entry)
{
    ShowStatus(0, Utf8ToGb("正在分析章节 ") + entry.title);

    const std::string stem = UrlFileStem(entry.address);
    const std::string extension = UrlExtension(entry.address);
    if (DownloadResult.find(stem + "_1." + extension) != std::string::npos ||
        DownloadResult.find(stem + "_2." + extension) != std::string::npos) {
        Fypage = TMFypage{};
        Fypage.title = entry.title;
        Fypage.titleSpacesAsNbsp = entry.titleSpacesAsNbsp;
        Fypage.pagePrefix = UrlPagePrefix(entry.address);
        Fypage.firstPageAddress = entry.address;
        Fypage.extension = extension;
        Fypage.bookKey = entry.bookKey;
        Fypage.number = entry.number;
        Fypage.pictureFlag = entry.ddimg;
        Timer4.start();
        return;
    }

    std::string body;
    if (!CutChapterBody(DownloadResult, CurrentRule.nrstart, CurrentRule.nrend, body)) {
        // The row keeps its state; "空白章节" fetches it again later.
        NoteError(entry.bookName, entry.title, NoBodyReason(DownloadResult, entry.address));
        ChapterQueue.pop_front();
        NextChapterDownload();
        return;
    }

    const TagScanSetup setup{entry.address, entry.ddimg, entry.bookKey, entry.number, "",
                             CurrentRule.dellink, entry.title};
    std::vector<PictureEntry> pictures;
    if (!RewriteTags(body, setup, FRegExp, pictures, [&] { return LetWindowBreathe(entry.bookKey); }))
        throw StepAbandoned{};

    html_->LoadHtml(body);
    const TDxHtmlElement* all = html_->Elements().ItemByIndex(0);
    std::string text = all ? all->innerText() : std::string();
    if (!CurrentRule.delword.empty()) {
        FRegExp.SetPattern(CurrentRule.delword);
        text = FRegExp.Replace(text, "");
    }
    WriteChapterPage(entry.bookKey, entry.number, MarkUpChapterText(std::move(text)),
                     TitleForPage(entry.title, entry.titleSpacesAsNbsp));

    const std::string today = TodayText();
    ExecSql(query_, pictures.empty() ? Sql::MarkChapterStored(entry.bookKey, entry.address, today)
                                     : Sql::MarkChapterPicturesPending(entry.bookKey, entry.address));
    ShowStatus(0, entry.title + Utf8ToGb("更新完成"));
    ChapterQueue.pop_front();
    PictureFailed = 0;
    if (!pictures.empty()) {
        for (PictureEntry& picture : pictures)
            PictureQueue.push_back(std::move(picture));
        NextPictureDownload();
        return;
    }
    host_.ChapterStateChanged(entry.bookKey, entry.address);
    NextChapterDownload();
}

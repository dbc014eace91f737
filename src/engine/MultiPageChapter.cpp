// Chapters split over several pages: the first page is followed by page prefix + 1, 2, 3 ...
// + extension, each cut and scanned like a one-page chapter, gathered with a separator line
// between pages, until a page is missing; then the gathered text becomes the chapter's page.
#include <stdexcept>

#include "db/Statements.h"
#include "engine/ChapterMarkup.h"
#include "engine/CollectionEngine.h"
#include "engine/Downloader.h"
#include "engine/EngineHost.h"
#include "engine/PageCuts.h"
#include "engine/TagScan.h"
#include "toolkit/html/DxHtmlParser.h"
#include "toolkit/TextCodec.h"

void CollectionEngine::Timer4Timer()
{
    Timer4.stop();
    Guarded([this] {
        if (ChapterQueue.empty() || Abandoned(Fypage.bookKey)) {
            SkipChapter();
            return;
        }
        try {
            ProcessMultiPage();
        } catch (const StepAbandoned&) {
            SkipChapter();
        } catch (const std::exception& e) {
            NoteError(ChapterQueue.front().bookName, Fypage.title, e.what());
            SkipChapter();
        }
    });
}

void CollectionEngine::ProcessMultiPage()
{
    const std::string page = std::to_string(Fypage.pageNumber);
    if (!Fypage.content.empty())
        Fypage.content += "\r\n<p>----------------------" + Utf8ToGb("页面[") + page +
                          "]-------------------<p>\r\n";
    if (DownloadResult != kDownloadNotFound) {
        ShowStatus(0, Utf8ToGb("正在分析章节 ") + Fypage.title + Utf8ToGb(" 页面[") + page + "]");
        std::string body;
        if (CutChapterBody(DownloadResult, CurrentRule.nrstart, CurrentRule.nrend, body) && !body.empty()) {
            const TagScanSetup setup{Fypage.firstPageAddress, Fypage.pictureFlag, Fypage.bookKey,
                                     Fypage.number,           page + "_",         CurrentRule.dellink,
                                     Fypage.title};
            std::vector<PictureEntry> pictures;
            if (!RewriteTags(body, setup, FRegExp, pictures,
                             [&] { return LetWindowBreathe(Fypage.bookKey); }))
                throw StepAbandoned{};
            for (PictureEntry& picture : pictures)
                PictureQueue.push_back(std::move(picture));
            Fypage.content += body;
            Fypage.barrenPages = 0;
        } else {
            ++Fypage.barrenPages;
        }
        NextPageDownload();
        return;
    }
    // Some sites number the further pages from 2.
    if (Fypage.pageNumber == 1) {
        NextPageDownload();
        return;
    }
    FinishMultiPage();
}

void CollectionEngine::FinishMultiPage()
{
    if (ChapterQueue.empty()) {
        NextChapterDownload();
        return;
    }
    const ChapterEntry entry = ChapterQueue.front();
    try {
        html_->LoadHtml(Fypage.content);
        const TDxHtmlElement* all = html_->Elements().ItemByIndex(0);
        std::string text = all ? all->innerText() : std::string();
        if (!CurrentRule.delword.empty()) {
            FRegExp.SetIgnoreCase(true);
            FRegExp.SetGlobal(true);
            FRegExp.SetPattern(CurrentRule.delword);
            text = FRegExp.Replace(text, "");
        }
        WriteChapterPage(Fypage.bookKey, Fypage.number, MarkUpGatheredText(std::move(text)),
                         TitleForPage(Fypage.title, Fypage.titleSpacesAsNbsp));
    } catch (const std::exception& e) {
        NoteError(entry.bookName, Fypage.title, e.what());
        SkipChapter();
        return;
    }
    ExecSql(query_, Sql::MarkChapterStored(Fypage.bookKey, Fypage.firstPageAddress, TodayText()));
    ShowStatus(0, Fypage.title + Utf8ToGb("更新完成"));
    ChapterQueue.pop_front();
    PictureFailed = 0;
    host_.ChapterStateChanged(Fypage.bookKey, Fypage.firstPageAddress);
    NextPictureDownload();
}

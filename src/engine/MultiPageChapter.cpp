// Chapters split over several pages: the first page is followed by page prefix + 1, 2, 3 ...
// + extension, each cut and scanned like a one-page chapter (PageWork), gathered with a
// separator line between pages, until a page is missing; then the gathered text becomes the
// chapter's page.
#include <stdexcept>

#include "db/Statements.h"
#include "engine/CollectionEngine.h"
#include "engine/Downloader.h"
#include "engine/EngineHost.h"
#include "engine/PageWork.h"
#include "toolkit/TextCodec.h"

namespace {

// A multi-page chapter fails as a whole: the log names its first page, where a retry starts.
UpdateLogEntry FailedChapterEntry(const TMFypage& chapter, const std::string& reason)
{
    return UpdateLogEntry{.book = chapter.bookName,
                          .bookKey = chapter.bookKey,
                          .chapter = chapter.title,
                          .chapterAddress = chapter.firstPageAddress,
                          .address = chapter.firstPageAddress,
                          .kind = CollectionEngine::PageDownload,
                          .reason = reason};
}

}  // namespace

void CollectionEngine::Timer4Timer()
{
    Timer4.stop();
    Guarded([this] {
        if (chapterQueue_.empty() || Abandoned(fypage_.bookKey)) {
            SkipChapter();
            return;
        }
        try {
            ProcessMultiPage();
        } catch (const StepAbandoned&) {
            SkipChapter();
        } catch (const std::exception& e) {
            NoteError(FailedChapterEntry(fypage_, e.what()));
            SkipChapter();
        }
    });
}

void CollectionEngine::ProcessMultiPage()
{
    if (!fypage_.content.empty())
        fypage_.content += PageSeparator(fypage_.pageNumber);
    if (downloadResult_ == kDownloadNotFound) {
        PageStepEnded(true);
        return;
    }
    ShowStatus(0, Utf8ToGb("正在分析章节 ") + fypage_.title + Utf8ToGb(" 页面[") +
                      std::to_string(fypage_.pageNumber) + "]");
    PagePart part = WorkFurtherPage(downloadResult_, currentRule_, fypage_, FRegExp,
                                    [&] { return LetWindowBreathe(fypage_.bookKey); });
    if (part.abandoned)
        throw StepAbandoned{};
    if (part.hasBody) {
        for (PictureEntry& picture : part.pictures)
            pictureQueue_.push_back(std::move(picture));
        fypage_.content += part.body;
        fypage_.barrenPages = 0;
    } else {
        ++fypage_.barrenPages;
    }
    PageStepEnded(false);
}

void CollectionEngine::FinishMultiPage()
{
    if (chapterQueue_.empty()) {
        SkipChapter();
        return;
    }
    try {
        const std::string content = JoinedChapterBody(fypage_.content, currentRule_, *html_, FRegExp);
        WriteChapterPage(fypage_.bookKey, fypage_.number,
                         ChapterPageText(ArticleTemplate, content, fypage_.title, fypage_.titleSpacesAsNbsp));
    } catch (const std::exception& e) {
        NoteError(FailedChapterEntry(fypage_, e.what()));
        SkipChapter();
        return;
    }
    if (StoreChapterState(Sql::MarkChapterStored(fypage_.bookKey, fypage_.firstPageAddress, TodayText()),
                          fypage_.bookName, fypage_.title))
        ShowStatus(0, fypage_.title + Utf8ToGb("更新完成"));
    host_.ChapterStateChanged(fypage_.bookKey, fypage_.firstPageAddress);
    MultiPageStored();
}

// The chain of downloads: starting one, routing its outcome to the step that handles it, the
// four "next" operations that keep the update going, and what follows each step's end. This is
// the one place that takes items off the queues and decides what is fetched next.
#include <exception>

#include "engine/CollectionEngine.h"
#include "engine/Downloader.h"
#include "engine/EngineHost.h"
#include "engine/PageWork.h"
#include "toolkit/TextCodec.h"

// The step runs inside a try. Any exception is recorded as an update error with no book or
// chapter, the worker in flight is aborted and dropped, and the update is finished as stopped.
// After Shutdown, nothing is recorded.
void CollectionEngine::Guarded(const std::function<void()>& step)
{
    std::string reason;
    try {
        step();
        return;
    } catch (const std::exception& e) {
        reason = e.what();
    } catch (...) {
        reason = Utf8ToGb("未知错误");
    }
    if (shutDown_)
        return;
    errors_.Add("", "", reason);
    if (worker_) {
        worker_->Abort();
        worker_.reset();
    }
    // The serial is raised even when there is no worker, so any report still queued from an
    // earlier worker is ignored.
    ++workerSerial_;
    FinishUpdate("已经停止更新", "停止");
}

void CollectionEngine::StartDownload(const std::string& url, const std::string& savePath, DownloadMode mode,
                                     int kind)
{
    if (shutDown_)
        return;
    // A stop takes effect here, between steps: the next download a step asks for ends the update
    // instead.
    if (updateState_ == Stopping) {
        FinishUpdate("已经停止更新", "停止");
        return;
    }
    // Only the first download of an update switches the state and tells the host.
    if (updateState_ != Running) {
        updateState_ = Running;
        host_.ShowEngineRunning(true);
    }
    worker_ = std::make_unique<downloader>(url, savePath, mode, kind, share_.get(), site_);
    // A report of a worker given up on (aborted and dropped) may still arrive: only the current
    // worker's reports count.
    const std::uint64_t serial = ++workerSerial_;
    worker_->SetWaitCallback([this, serial](const std::string& text) {
        if (serial == workerSerial_)
            ShowWait(text);
    });
    worker_->Start(
        this,
        [this, serial](std::int64_t count, std::int64_t total) {
            if (serial == workerSerial_)
                OnDownloadProgress(count, total);
        },
        [this, serial](const std::string& outcome, int doneKind) {
            // The done handling runs under Guarded, so an error inside any step ends the update
            // cleanly rather than leaving it with nothing in flight.
            if (serial == workerSerial_)
                Guarded([&] { OnDownloadDone(outcome, doneKind); });
        });
    shownPercent_ = -1;
    ShowPercent(0);
}

void CollectionEngine::NextTocDownload()
{
    if (shutDown_)
        return;
    // Books that were deleted, or whose rule fails to load, are dropped one by one. Once the queue
    // is empty, the whole update is finished as done.
    while (!tocQueue_.empty()) {
        const TocEntry& head = tocQueue_.front();
        // A book deleted while it waited is not updated.
        if (!host_.HasBook(head.bookKey) || !LoadRule(head.address, head.bookName)) {
            tocQueue_.pop_front();
            continue;
        }
        host_.MarkBusyBook(head.bookKey);
        updatingNode_ = head.bookKey;
        ShowStatus(0, Utf8ToGb("正在下载 ") + head.bookName + Utf8ToGb(" 目录"));
        StartDownload(head.address, "", DownloadMode::Text, TocDownload);
        return;
    }
    FinishUpdate("全部更新完成", "DONE");
}

void CollectionEngine::NextChapterDownload()
{
    if (shutDown_)
        return;
    // An empty queue falls back one level: pictures to chapters, chapters to books of contents,
    // and books to the end of the update.
    if (chapterQueue_.empty()) {
        NextTocDownload();
        return;
    }
    const ChapterEntry& head = chapterQueue_.front();
    ShowStatus(0, Utf8ToGb("正在下载章节 ") + head.title);
    StartDownload(head.address, "", DownloadMode::Text, ChapterDownload);
}

void CollectionEngine::NextPictureDownload()
{
    if (shutDown_)
        return;
    if (pictureQueue_.empty()) {
        NextChapterDownload();
        return;
    }
    const PictureEntry& head = pictureQueue_.front();
    ShowStatus(0, Utf8ToGb("正在下载章节 ") + head.chapterTitle + " " + head.address);
    StartDownload(head.address, head.path, DownloadMode::File, PictureDownload);
}

void CollectionEngine::NextPageDownload()
{
    if (shutDown_)
        return;
    // A site that answers every page number (or none) would keep the chapter going for ever.
    if (updateState_ != Stopping &&
        (fypage_.barrenPages >= kMaxBarrenPages || fypage_.pageNumber >= kMaxChapterPages)) {
        FinishMultiPage();
        return;
    }
    ++fypage_.pageNumber;
    ShowStatus(0, Utf8ToGb("正在下载章节 ") + fypage_.title + Utf8ToGb(" 页面[") +
                      std::to_string(fypage_.pageNumber) + "]");
    StartDownload(FurtherPageAddress(fypage_, fypage_.pageNumber), "", DownloadMode::Text, PageDownload);
}

void CollectionEngine::OnDownloadProgress(std::int64_t count, std::int64_t total)
{
    EndWait();
    // An unknown length (total 0) shows no percent. Example: 250 of 1000 bytes shows 25.
    if (total > 0)
        ShowPercent(static_cast<int>(static_cast<double>(count) / static_cast<double>(total) * 100.0));
}

void CollectionEngine::OnDownloadDone(const std::string& text, int kind)
{
    downloadReason_.clear();
    downloadFailure_ = HttpFailure::None;
    if (worker_) {
        // The thread is joined before its reason and failure are read, because the worker writes
        // them on its own thread.
        worker_->Wait();
        downloadReason_ = worker_->FailureReason();
        downloadFailure_ = worker_->Failure();
        worker_.reset();
    }
    if (shutDown_)
        return;
    EndWait();
    downloadResult_ = text;
    DownloadFinished(kind);
}

void CollectionEngine::DownloadFinished(int kind)
{
    // A download the user stopped is no failure of the site's.
    const bool stopped = updateState_ == Stopping && downloadFailure_ == HttpFailure::Aborted;
    const std::string why = downloadReason_.empty() ? std::string() : " (" + downloadReason_ + ")";
    // Only "downerr" counts as failure here. "notfound" reaches the step's timer just as page text
    // does.
    if (downloadResult_ == kDownloadFailed) {
        switch (kind) {
        case TocDownload:
            if (!stopped)
                NoteDownloadFailure(kind);
            if (!tocQueue_.empty())
                tocQueue_.pop_front();
            NextTocDownload();
            return;
        case ChapterDownload:
            if (!stopped)
                NoteDownloadFailure(kind);
            if (!chapterQueue_.empty())
                chapterQueue_.pop_front();
            NextChapterDownload();
            return;
        // The picture stays at the head of its queue; the picture step runs on the failed result.
        case PictureDownload:
            // The chapter is marked as missing pictures; the status bar says why.
            if (!pictureQueue_.empty() && !stopped)
                ShowStatus(0, Utf8ToGb("图片下载失败: ") + pictureQueue_.front().address + why);
            Timer3.start();
            return;
        // A failed further page counts as barren, and the next page is fetched without running a
        // step.
        default:
            ++fypage_.barrenPages;
            NextPageDownload();
            return;
        }
    }
    switch (kind) {
    case TocDownload: Timer1.start(); break;
    case ChapterDownload: Timer2.start(); break;
    case PictureDownload: Timer3.start(); break;
    default: Timer4.start(); break;
    }
}

void CollectionEngine::TocStepEnded(bool listed, std::vector<ChapterEntry> found)
{
    if (!tocQueue_.empty())
        tocQueue_.pop_front();
    // A book whose contents were not listed is skipped and does not count as a success.
    if (!listed) {
        NextTocDownload();
        return;
    }
    errors_.NoteSuccess();
    // When only the contents are updated, the new chapters are listed but none is queued for
    // fetching.
    if (tocOnly_ == 1)
        found.clear();
    for (ChapterEntry& chapter : found)
        chapterQueue_.push_back(std::move(chapter));
    NextChapterDownload();
}

void CollectionEngine::ChapterStored(std::vector<PictureEntry> pictures)
{
    if (!chapterQueue_.empty())
        chapterQueue_.pop_front();
    errors_.NoteSuccess();
    // The count of failed pictures starts again for each chapter.
    pictureFailed_ = 0;
    if (pictures.empty()) {
        NextChapterDownload();
        return;
    }
    for (PictureEntry& picture : pictures)
        pictureQueue_.push_back(std::move(picture));
    NextPictureDownload();
}

void CollectionEngine::ChapterContinues(TMFypage chapter)
{
    // The chapter stays at the head of its queue while its further pages are fetched;
    // MultiPageStored or SkipChapter removes it.
    fypage_ = std::move(chapter);
    Timer4.start();
}

void CollectionEngine::SkipChapter()
{
    if (!chapterQueue_.empty())
        chapterQueue_.pop_front();
    // Pictures are only queued once their chapter's page is written; none belong to it.
    pictureQueue_.clear();
    NextChapterDownload();
}

void CollectionEngine::PageStepEnded(bool pageMissing)
{
    // Some sites number the further pages from 2.
    if (!pageMissing || fypage_.pageNumber == 1)
        NextPageDownload();
    else
        FinishMultiPage();
}

void CollectionEngine::MultiPageStored()
{
    if (!chapterQueue_.empty())
        chapterQueue_.pop_front();
    errors_.NoteSuccess();
    pictureFailed_ = 0;
    // When the chapter has no pictures queued, NextPictureDownload passes straight on to the next
    // chapter.
    NextPictureDownload();
}

void CollectionEngine::PictureStepEnded()
{
    // This guards against an empty queue, so pop_front is never called on it.
    if (pictureQueue_.empty()) {
        NextChapterDownload();
        return;
    }
    pictureQueue_.pop_front();
    if (pictureQueue_.empty())
        NextChapterDownload();
    else
        NextPictureDownload();
}

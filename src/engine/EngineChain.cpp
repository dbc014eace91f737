// The chain of downloads: starting one, routing its outcome to the step that handles it, and the
// four "next" operations that keep the update going.
#include <exception>

#include "engine/CollectionEngine.h"
#include "engine/Downloader.h"
#include "engine/EngineHost.h"
#include "toolkit/TextCodec.h"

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
    errors_.Add("", "", reason);
    if (worker_) {
        worker_->Abort();
        worker_.reset();
    }
    ++workerSerial_;
    FinishUpdate("已经停止更新", "停止");
}

void CollectionEngine::StartDownload(const std::string& url, const std::string& savePath, int mode, int kind)
{
    if (shutDown_)
        return;
    if (UpdateState == 2) {
        FinishUpdate("已经停止更新", "停止");
        return;
    }
    if (UpdateState != 1) {
        UpdateState = 1;
        host_.ShowEngineRunning(true);
    }
    worker_ = std::make_unique<downloader>(url, savePath, mode == 1 ? DownloadMode::File : DownloadMode::Text,
                                           kind, share_.get());
    // A report of a worker given up on (aborted and dropped) may still arrive: only the current
    // worker's reports count.
    const std::uint64_t serial = ++workerSerial_;
    worker_->Start(
        this,
        [this, serial](std::int64_t count, std::int64_t total) {
            if (serial == workerSerial_)
                OnDownloadProgress(count, total);
        },
        [this, serial](const std::string& outcome, int doneKind) {
            if (serial == workerSerial_)
                Guarded([&] { OnDownloadDone(outcome, doneKind); });
        });
    shownPercent_ = -1;
    ShowPercent(0);
}

void CollectionEngine::NextTocDownload()
{
    while (!TocQueue.empty()) {
        const TocEntry& head = TocQueue.front();
        // A book deleted while it waited is not updated.
        if (!host_.HasBook(head.bookKey) || !LoadRule(head.address, head.bookName)) {
            TocQueue.pop_front();
            continue;
        }
        host_.MarkBusyBook(head.bookKey);
        UpdatingNode = head.bookKey;
        ShowStatus(0, Utf8ToGb("正在下载 ") + head.bookName + Utf8ToGb(" 目录"));
        StartDownload(head.address, "", 2, 1);
        return;
    }
    FinishUpdate("全部更新完成", "DONE");
}

void CollectionEngine::NextChapterDownload()
{
    if (ChapterQueue.empty()) {
        NextTocDownload();
        return;
    }
    const ChapterEntry& head = ChapterQueue.front();
    ShowStatus(0, Utf8ToGb("正在下载章节 ") + head.title);
    StartDownload(head.address, "", 2, 2);
}

void CollectionEngine::NextPictureDownload()
{
    if (PictureQueue.empty()) {
        NextChapterDownload();
        return;
    }
    const PictureEntry& head = PictureQueue.front();
    ShowStatus(0, Utf8ToGb("正在下载章节 ") + head.chapterTitle + " " + head.address);
    StartDownload(head.address, head.path, 1, 3);
}

void CollectionEngine::NextPageDownload()
{
    // A site that answers every page number (or none) would keep the chapter going for ever.
    if (UpdateState != 2 &&
        (Fypage.barrenPages >= kMaxBarrenPages || Fypage.pageNumber >= kMaxChapterPages)) {
        FinishMultiPage();
        return;
    }
    ++Fypage.pageNumber;
    const std::string page = std::to_string(Fypage.pageNumber);
    ShowStatus(0, Utf8ToGb("正在下载章节 ") + Fypage.title + Utf8ToGb(" 页面[") + page + "]");
    StartDownload(Fypage.pagePrefix + page + "." + Fypage.extension, "", 2, 4);
}

void CollectionEngine::OnDownloadProgress(std::int64_t count, std::int64_t total)
{
    if (total > 0)
        ShowPercent(static_cast<int>(static_cast<double>(count) / static_cast<double>(total) * 100.0));
}

void CollectionEngine::OnDownloadDone(const std::string& text, int kind)
{
    if (worker_) {
        worker_->Wait();
        worker_.reset();
    }
    if (shutDown_)
        return;
    DownloadResult = text;
    DownloadFinished(kind);
}

void CollectionEngine::DownloadFinished(int kind)
{
    if (DownloadResult == kDownloadFailed) {
        switch (kind) {
        case 1:
            if (!TocQueue.empty()) {
                if (!Abandoned(TocQueue.front().bookKey))
                    errors_.Add(TocQueue.front().bookName, "",
                            Utf8ToGb("目录页下载失败: ") + TocQueue.front().address);
                TocQueue.pop_front();
            }
            NextTocDownload();
            return;
        case 2:
            if (!ChapterQueue.empty()) {
                if (!Abandoned(ChapterQueue.front().bookKey))
                    errors_.Add(ChapterQueue.front().bookName, ChapterQueue.front().title,
                            Utf8ToGb("章节下载失败: ") + ChapterQueue.front().address);
                ChapterQueue.pop_front();
            }
            NextChapterDownload();
            return;
        case 3:
            Timer3.start();
            return;
        default:
            ++Fypage.barrenPages;
            NextPageDownload();
            return;
        }
    }
    switch (kind) {
    case 1: Timer1.start(); break;
    case 2: Timer2.start(); break;
    case 3: Timer3.start(); break;
    default: Timer4.start(); break;
    }
}

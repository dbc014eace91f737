/*
 * Fetches one address over HTTP on a thread of its own and turns what comes back into a single
 * outcome text. Start stores the callbacks and launches the thread, which runs Execute; Execute
 * picks DownloadText or DownloadFile by Mode and posts exactly one done call, as a queued call, to
 * the receiver's thread. Progress goes through a ProgressThrottle to PostProgress, and
 * PoliteFetch's wait notices are posted as status text when a wait callback was set before Start.
 * failure_ and reason_ are written on the worker thread and are meant to be read only after Wait.
 * Abort and StopSoon both go to fetch_.Stop, so either may be called from any thread.
 */
#include "engine/Downloader.h"

#include <QMetaObject>
#include <QObject>

#include <chrono>
#include <optional>
#include <utility>

#include "toolkit/PendingFile.h"
#include "toolkit/TextCodec.h"

const char* const kDownloadNotFound = "notfound";
const char* const kDownloadFailed = "downerr";
const char* const kDownloadSaved = "\xCF\xC2\xD4\xD8\xCD\xEA\xB3\xC9";  // "下载完成" in GB18030

namespace {

// libcurl reports progress many times a second and for every block it receives; the receiver
// only shows it. A change is passed on at most every 50 ms, the last count of a transfer
// always.
class ProgressThrottle {
public:
    explicit ProgressThrottle(std::function<void(std::int64_t, std::int64_t)> send) : send_(std::move(send))
    {}

    // The latest pair is always stored, so Flush can still send it later. A pair equal to the last
    // one sent is dropped. The first change always passes because sent_ is still false, and a
    // complete pair (total above 0 and count equal to total) ignores the 50 ms window. Example:
    // reports at 0, 20 and 40 ms send only the first; Flush then sends the 40 ms pair.
    void Report(std::int64_t count, std::int64_t total)
    {
        count_ = count;
        total_ = total;
        if (count == sentCount_ && total == sentTotal_)
            return;
        const auto now = std::chrono::steady_clock::now();
        const bool complete = total > 0 && count == total;
        if (!complete && sent_ && now - sentAt_ < std::chrono::milliseconds(50))
            return;
        sent_ = true;
        sentAt_ = now;
        Send();
    }

    // The last count of the transfer, when the throttle held it back.
    void Flush()
    {
        // Sends only what Report held back; when the last pair was already sent, nothing is posted
        // twice.
        if (count_ != sentCount_ || total_ != sentTotal_)
            Send();
    }

private:
    void Send()
    {
        sentCount_ = count_;
        sentTotal_ = total_;
        send_(count_, total_);
    }

    std::function<void(std::int64_t, std::int64_t)> send_;
    std::int64_t count_ = 0, total_ = 0;
    std::int64_t sentCount_ = 0, sentTotal_ = 0;
    bool sent_ = false;
    std::chrono::steady_clock::time_point sentAt_;
};

}  // namespace

downloader::downloader(std::string url, std::string savePath, DownloadMode mode, int kind,
                       DownloadShare* share, const DownloadSite& site)
    : Url(std::move(url))
    , SavePath(std::move(savePath))
    , Mode(mode)
    , Kind(kind)
    , share_(share)
    , transport_(EngineHttpSettings(site.options, site.proxy, mode == DownloadMode::File),
                 share ? &share->connections : nullptr)
    , fetch_(transport_, share ? &share->pacer : nullptr, clock_)
{
    fetch_.SetInterval(site.options.interval);
}

downloader::~downloader()
{
    // Abort comes before Wait so the join does not sit out a whole transfer. The thread must also
    // be joined here, because it uses this object and a joinable std::thread must not be
    // destroyed.
    Abort();
    Wait();
}

void downloader::Start(QObject* receiver, ProgressCallback onProgress, DoneCallback onDone)
{
    // A second Start is ignored; launching again would assign to a joinable thread_.
    if (started_)
        return;
    started_ = true;
    receiver_ = receiver;
    onProgress_ = std::move(onProgress);
    onDone_ = std::move(onDone);
    // The notice sink is installed only when SetWaitCallback ran before Start. Each posted call
    // carries its own copy of the callback and of the text.
    if (onWait_)
        fetch_.SetNoticeSink([this](const WaitNotice& notice) {
            Post([onWait = onWait_, text = WaitNoticeText(notice)] { onWait(text); });
        });
    // The thread starts last, so Execute sees every callback already stored.
    thread_ = std::thread([this] { Execute(); });
}

void downloader::Abort()
{
    fetch_.Stop();
}

void downloader::StopSoon(std::chrono::milliseconds grace)
{
    fetch_.Stop(grace);
}

void downloader::Wait()
{
    if (thread_.joinable())
        thread_.join();
}

void downloader::Post(std::function<void()> call) const
{
    if (receiver_)
        QMetaObject::invokeMethod(receiver_, std::move(call), Qt::QueuedConnection);
}

void downloader::PostProgress(std::int64_t count, std::int64_t total) const
{
    // The callback is copied into the posted call, so that call never reads this object's members.
    if (onProgress_)
        Post([onProgress = onProgress_, count, total] { onProgress(count, total); });
}

void downloader::Execute()
{
    // The default stays "failed", so an exception still ends in exactly one outcome.
    std::string outcome = kDownloadFailed;
    try {
        outcome = Mode == DownloadMode::File ? DownloadFile() : DownloadText();
    } catch (...) {
        // Out of memory for a page, most likely; the engine must hear of it all the same.
        outcome = kDownloadFailed;
        failure_ = HttpFailure::Other;
        reason_ = Utf8ToGb("内存不足");
    }
    // The outcome is moved into the posted call together with Kind, so the receiver can tell which
    // step the download belongs to.
    if (onDone_)
        Post([onDone = onDone_, outcome = std::move(outcome), kind = Kind] { onDone(outcome, kind); });
}

std::string downloader::DownloadText()
{
    ProgressThrottle progress([this](std::int64_t count, std::int64_t total) { PostProgress(count, total); });
    FetchedPage page = FetchPageText(
        Url, fetch_, [&progress](std::int64_t count, std::int64_t total) { progress.Report(count, total); });
    progress.Flush();
    failure_ = page.failure;
    // failure_ is set on every path, but reason_ only on failure; the header documents reading it
    // only after "downerr".
    switch (page.outcome) {
    case PageOutcome::Text: return std::move(page.text);
    case PageOutcome::NotFound: return kDownloadNotFound;
    default: reason_ = std::move(page.reason); return kDownloadFailed;
    }
}

std::string downloader::DownloadFile()
{
    // A try after a broken one starts the file over.
    std::optional<PendingFile> file;
    // The file is held in an optional so that the retry callback below can close it and open it
    // afresh.
    file.emplace(SavePath);
    if (!file->IsOpen()) {
        failure_ = HttpFailure::Sink;
        reason_ = file->Error();
        return kDownloadFailed;
    }
    ProgressThrottle progress([this](std::int64_t count, std::int64_t total) { PostProgress(count, total); });
    HttpRequest request;
    request.url = Url;
    request.sink = [&file](const char* data, std::size_t size) { return file->Write(data, size); };
    request.progress = [&progress](std::int64_t count, std::int64_t total) { progress.Report(count, total); };
    // Before another try, the partial file is dropped and reopened; the callback returns whether
    // the new file opened.
    const HttpResponse answer = fetch_.Perform(request, [&file, this] {
        file.reset();
        file.emplace(SavePath);
        return file->IsOpen();
    });
    progress.Flush();
    failure_ = answer.failure;
    if (!answer.Ok()) {
        // Only this exact status line counts as not found; a 404 given in any other form ends as
        // "downerr".
        if (answer.failure == HttpFailure::Status && answer.statusLine == "HTTP/1.1 404 Not Found")
            return kDownloadNotFound;
        // A sink failure reports the file's own error when it has one; otherwise the transport's
        // description is used.
        reason_ = answer.failure == HttpFailure::Sink && !file->Error().empty() ? file->Error()
                                                                                : ::FailureReason(answer);
        return kDownloadFailed;
    }
    // Aborted as the last bytes came in: the picture is not wanted any more.
    if (transport_.Aborted()) {
        failure_ = HttpFailure::Aborted;
        reason_ = Utf8ToGb("下载已停止");
        return kDownloadFailed;
    }
    // The outcome is "saved" only after Commit succeeds; a failed Commit is reported as a sink
    // failure with the file's error.
    if (!file->Commit()) {
        failure_ = HttpFailure::Sink;
        reason_ = file->Error();
        return kDownloadFailed;
    }
    return kDownloadSaved;
}

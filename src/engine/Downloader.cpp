#include "engine/Downloader.h"

#include <curl/curl.h>

#include <QMetaObject>
#include <QObject>

#include <chrono>
#include <utility>

#include "engine/HttpFetch.h"
#include "toolkit/PendingFile.h"
#include "toolkit/CurlGlobal.h"
#include "toolkit/MyFunction.h"
#include "toolkit/TextCodec.h"

const char* const kDownloadNotFound = "notfound";
const char* const kDownloadFailed = "downerr";
const char* const kDownloadSaved = "\xCF\xC2\xD4\xD8\xCD\xEA\xB3\xC9";  // "下载完成" in GB18030

namespace {

const long kTextIdleSeconds = 30;
// Pictures come from slower servers than pages.
const long kFileIdleSeconds = 120;

// libcurl reports progress many times a second and for every block it receives; the receiver
// only shows it. A change is passed on at most every 50 ms, the last count of a transfer
// always.
class ProgressThrottle {
public:
    explicit ProgressThrottle(std::function<void(std::int64_t, std::int64_t)> send)
        : send_(std::move(send))
    {
    }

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

} // namespace

downloader::downloader(std::string url, std::string savePath, DownloadMode mode, int kind,
                       DownloadShare* share)
    : Url(std::move(url)), SavePath(std::move(savePath)), Mode(mode), Kind(kind), share_(share)
{
}

downloader::~downloader()
{
    Abort();
    Wait();
}

void downloader::Start(QObject* receiver, ProgressCallback onProgress, DoneCallback onDone)
{
    if (started_)
        return;
    started_ = true;
    receiver_ = receiver;
    onProgress_ = std::move(onProgress);
    onDone_ = std::move(onDone);
    thread_ = std::thread([this] { Execute(); });
}

void downloader::Abort()
{
    aborted_ = true;
    std::lock_guard lock(multiMutex_);
    if (multi_)
        curl_multi_wakeup(static_cast<CURLM*>(multi_));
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
    if (onProgress_)
        Post([onProgress = onProgress_, count, total] { onProgress(count, total); });
}

void downloader::Execute()
{
    std::string outcome = kDownloadFailed;
    try {
        InitCurlOnce();
        {
            std::lock_guard lock(multiMutex_);
            multi_ = curl_multi_init();
        }
        if (multi_)
            outcome = Mode == DownloadMode::File ? DownloadFile() : DownloadText();
    } catch (...) {
        // Out of memory for a page, most likely; the engine must hear of it all the same.
        outcome = kDownloadFailed;
    }
    {
        std::lock_guard lock(multiMutex_);
        curl_multi_cleanup(static_cast<CURLM*>(multi_));
        multi_ = nullptr;
    }
    if (onDone_)
        Post([onDone = onDone_, outcome = std::move(outcome), kind = Kind] { onDone(outcome, kind); });
}

std::string downloader::DownloadText()
{
    HttpFetch http(share_ ? share_->Handle() : nullptr, multi_, aborted_);
    for (int followed = 0;; ++followed) {
        std::string body;
        ProgressThrottle progress(
            [this](std::int64_t count, std::int64_t total) { PostProgress(count, total); });
        const FetchOutcome fetched = http.Get(
            Url, kTextIdleSeconds, kMaxTextBytes,
            [&body](const char* data, std::size_t size) {
                body.append(data, size);
                return true;
            },
            [&progress](std::int64_t count, std::int64_t total) { progress.Report(count, total); });
        progress.Flush();
        if (fetched == FetchOutcome::NotFound)
            return kDownloadNotFound;
        if (fetched == FetchOutcome::Failed)
            return kDownloadFailed;

        std::string text = !body.empty() && IsValidUtf8(body) ? Utf8ToGb(body) : std::move(body);
        // A page that refreshes to itself (or a ring of them) would be fetched for ever.
        if (followed == kMaxRefreshPages)
            return text;
        const std::string target = RefreshPageTarget(text);
        if (target.empty())
            return text;
        // Relative to the page that carried it, which is not the address asked for when a
        // redirect led there. A target that resolves to nothing is fetched as the empty
        // address, and fails.
        const std::string redirected = http.RedirectedUrl();
        Url = ResolveLink(target, redirected.empty() ? Url : redirected);
    }
}

std::string downloader::DownloadFile()
{
    PendingFile file(SavePath);
    if (!file.IsOpen())
        return kDownloadFailed;
    HttpFetch http(share_ ? share_->Handle() : nullptr, multi_, aborted_);
    ProgressThrottle progress([this](std::int64_t count, std::int64_t total) { PostProgress(count, total); });
    const FetchOutcome fetched = http.Get(
        Url, kFileIdleSeconds, kMaxFileBytes,
        [&file](const char* data, std::size_t size) { return file.Write(data, size); },
        [&progress](std::int64_t count, std::int64_t total) { progress.Report(count, total); });
    progress.Flush();
    if (fetched == FetchOutcome::NotFound)
        return kDownloadNotFound;
    if (fetched == FetchOutcome::Failed || aborted_ || !file.Commit())
        return kDownloadFailed;
    return kDownloadSaved;
}

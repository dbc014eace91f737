#pragma once
// The download worker: fetches one address over HTTP on a thread of its own, either as a page
// of text or into a file, reports progress while it runs and exactly one outcome when it ends.
// It knows nothing of books, chapters or queues.
//
// Outcomes: the page text (text mode, 8-bit text), "下载完成" (file mode), "notfound" (the
// answer's status line was exactly "HTTP/1.1 404 Not Found"), "downerr" (anything else that
// went wrong, including an abort, a time-out and a file that cannot be written).
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "engine/PageFetch.h"
#include "net/HttpTransport.h"
#include "net/PoliteFetch.h"
#include "net/Politeness.h"
#include "net/ProxySettings.h"
#include "net/SiteOptions.h"

class QObject;

// Outcome texts of a download, in the program's 8-bit text.
extern const char* const kDownloadNotFound;  // "notfound"
extern const char* const kDownloadFailed;    // "downerr"
extern const char* const kDownloadSaved;     // "下载完成"

// What the workers of one engine share: the connections and DNS answers, so that a book's
// pages come over one kept-alive connection, and the end of the last request to each host, so
// that a site's pause holds from one worker to the next. Cookies are not shared: every worker
// starts with none. Thread-safe; must outlive every worker that uses it.
struct DownloadShare {
    HttpConnectionShare connections;
    HostPacer pacer;
};

// What the requests to a site need: its own options (pause, agent, extra lines) and the user's
// proxy.
struct DownloadSite {
    SiteOptions options;
    ProxySettings proxy;
};

enum class DownloadMode { File = 1, Text = 2 };

class downloader {
public:
    using ProgressCallback = std::function<void(std::int64_t count, std::int64_t total)>;
    using DoneCallback = std::function<void(const std::string& outcome, int kind)>;
    // What the worker waits for before its next try, in words for the status bar.
    using WaitCallback = std::function<void(const std::string& text)>;

    // `savePath` is the file to write in file mode (a native path), empty in text mode.
    // `share` may be null (no connection reuse, no pause between requests).
    downloader(std::string url, std::string savePath, DownloadMode mode, int kind, DownloadShare* share,
               const DownloadSite& site = {});
    // Aborts a transfer still running and waits for the thread.
    ~downloader();
    downloader(const downloader&) = delete;
    downloader& operator=(const downloader&) = delete;

    // Starts the thread (once; a second call does nothing). Both callbacks run on `receiver`'s
    // thread as queued calls, in the order the worker made them; `onDone` exactly once, also
    // after Abort(). A call whose receiver is gone by then is dropped. The receiver must not be
    // destroyed while the thread runs: destroy the worker (or Wait()) first.
    void Start(QObject* receiver, ProgressCallback onProgress, DoneCallback onDone);
    // Before Start(): every wait is announced on the receiver's thread.
    void SetWaitCallback(WaitCallback onWait) { onWait_ = std::move(onWait); }
    // Any thread: ends a wait and the transfer in flight now; it then reports "downerr".
    void Abort();
    // Any thread: ends a wait now and lets no other try begin; a transfer in flight is aborted
    // once it has run for `grace`, a quicker one finishes.
    void StopSoon(std::chrono::milliseconds grace);
    // Waits until the thread has ended (returns at once when it never started).
    void Wait();

    // Once the outcome is "downerr" and the thread is over (after Wait()): why, in words (8-bit
    // text), and the transport's word for it.
    const std::string& FailureReason() const { return reason_; }
    HttpFailure Failure() const { return failure_; }

    // Limits beyond which a download is "downerr"; refresh pages followed in a row before the
    // last one is reported as it is.
    static constexpr std::int64_t kMaxTextBytes = 64LL << 20;
    static constexpr std::int64_t kMaxFileBytes = 512LL << 20;
    static constexpr int kMaxRefreshPages = ::kMaxRefreshPages;
    static constexpr long kMaxRedirects = 20;

private:
    void Execute();
    std::string DownloadText();
    std::string DownloadFile();
    void Post(std::function<void()> call) const;
    void PostProgress(std::int64_t count, std::int64_t total) const;

    std::string Url;
    std::string SavePath;
    DownloadMode Mode;
    int Kind;
    DownloadShare* share_;
    RealClock clock_;
    HttpTransport transport_;
    PoliteFetch fetch_;
    std::string reason_;
    HttpFailure failure_ = HttpFailure::None;
    bool started_ = false;
    std::thread thread_;
    QObject* receiver_ = nullptr;
    ProgressCallback onProgress_;
    DoneCallback onDone_;
    WaitCallback onWait_;
};

// The address a short "refresh" page sends the browser on to, as written on the page (not
// resolved), or "" when `page` (8-bit text) is not such a page or names no address.
std::string RefreshPageTarget(const std::string& page);

#pragma once
// The download worker: fetches one address over HTTP on a thread of its own, either as a page
// of text or into a file, reports progress while it runs and exactly one outcome when it ends.
// It knows nothing of books, chapters or queues.
//
// Outcomes: the page text (text mode, 8-bit text), "下载完成" (file mode), "notfound" (the
// answer's status line was exactly "HTTP/1.1 404 Not Found"), "downerr" (anything else that
// went wrong, including an abort, a time-out and a file that cannot be written).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class QObject;

// Outcome texts of a download, in the program's 8-bit text.
extern const char* const kDownloadNotFound;  // "notfound"
extern const char* const kDownloadFailed;    // "downerr"
extern const char* const kDownloadSaved;     // "下载完成"

// The connections and DNS answers that the workers of one engine share (libcurl's share
// interface), so that a book's pages come over one kept-alive connection. Cookies are not
// shared: every worker starts with none. Thread-safe; must outlive every worker that uses it.
class DownloadShare {
public:
    DownloadShare();
    ~DownloadShare();
    DownloadShare(const DownloadShare&) = delete;
    DownloadShare& operator=(const DownloadShare&) = delete;
    void* Handle() const;  // CURLSH*

private:
    struct State;
    std::unique_ptr<State> state_;
};

enum class DownloadMode { File = 1, Text = 2 };

class downloader {
public:
    using ProgressCallback = std::function<void(std::int64_t count, std::int64_t total)>;
    using DoneCallback = std::function<void(const std::string& outcome, int kind)>;

    // `savePath` is the file to write in file mode (a native path), empty in text mode.
    // `share` may be null (no connection reuse).
    downloader(std::string url, std::string savePath, DownloadMode mode, int kind,
               DownloadShare* share);
    // Aborts a transfer still running and waits for the thread.
    ~downloader();
    downloader(const downloader&) = delete;
    downloader& operator=(const downloader&) = delete;

    // Starts the thread (once; a second call does nothing). Both callbacks run on `receiver`'s
    // thread as queued calls, in the order the worker made them; `onDone` exactly once, also
    // after Abort(). A call whose receiver is gone by then is dropped. The receiver must not be
    // destroyed while the thread runs: destroy the worker (or Wait()) first.
    void Start(QObject* receiver, ProgressCallback onProgress, DoneCallback onDone);
    // Any thread: ends the transfer in flight soon; it then reports "downerr".
    void Abort();
    // Waits until the thread has ended (returns at once when it never started).
    void Wait();

    // Limits beyond which a download is "downerr"; refresh pages followed in a row before the
    // last one is reported as it is.
    static constexpr std::int64_t kMaxTextBytes = 64LL << 20;
    static constexpr std::int64_t kMaxFileBytes = 512LL << 20;
    static constexpr int kMaxRefreshPages = 5;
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
    std::atomic<bool> aborted_{false};
    std::mutex multiMutex_;  // guards multi_ against Abort() from another thread
    void* multi_ = nullptr;  // CURLM*, alive while the thread runs; Abort() wakes it
    bool started_ = false;
    std::thread thread_;
    QObject* receiver_ = nullptr;
    ProgressCallback onProgress_;
    DoneCallback onDone_;
};

// The address a short "refresh" page sends the browser on to, as written on the page (not
// resolved), or "" when `page` (8-bit text) is not such a page or names no address.
std::string RefreshPageTarget(const std::string& page);

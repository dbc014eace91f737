#pragma once
// The download worker's HTTP client: one libcurl handle for the fetches of one worker (a page
// and the refresh pages it leads to), driven through the worker's multi handle so that an
// abort wakes a transfer that is waiting, even while it connects.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

enum class FetchOutcome {
    Ok,        // a 2xx answer, its whole body delivered
    NotFound,  // the status line was exactly "HTTP/1.1 404 Not Found"
    Failed,    // any other answer, a network failure, a time-out, a limit, an abort
};

class HttpFetch {
public:
    // Receives the body of a 2xx answer as it arrives; false stops the transfer (Failed).
    using BodySink = std::function<bool(const char* data, std::size_t size)>;
    // Bytes of the current answer so far and its announced size (0 when unknown).
    using ProgressSink = std::function<void(std::int64_t count, std::int64_t total)>;

    // `share` (CURLSH*, may be null) and `multi` (CURLM*) must outlive this object. `aborted`
    // is polled during the transfer; whoever sets it wakes `multi` with curl_multi_wakeup.
    HttpFetch(void* share, void* multi, const std::atomic<bool>& aborted);
    ~HttpFetch();
    HttpFetch(const HttpFetch&) = delete;
    HttpFetch& operator=(const HttpFetch&) = delete;

    // A GET of `url`, redirects followed. The transfer fails when nothing arrives for
    // `idleSeconds` or when the body (decoded) grows past `maxBytes`.
    FetchOutcome Get(const std::string& url, long idleSeconds, std::int64_t maxBytes,
                     const BodySink& body, const ProgressSink& progress);

    // The address that gave the last answer when redirects led there, else "".
    std::string RedirectedUrl() const;

private:
    void* easy_ = nullptr;   // CURL*
    void* multi_ = nullptr;  // CURLM*
    const std::atomic<bool>& aborted_;
};

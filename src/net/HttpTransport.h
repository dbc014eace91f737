#pragma once
// The program's HTTP client over libcurl, for the engine and the poster alike: one request at a
// time, abortable from any thread, with every limit a real site calls for (body cap, http and
// https only, also for redirects; connect and idle time-outs; a deadline for the whole request)
// and the user's proxy.
//
// The engine's download worker and the forum poster only configure it (user agent, headers,
// cookies, redirects, where the body goes); it never retries and never waits between requests:
// that is PoliteFetch's job (net/PoliteFetch.h).
//
//   HttpTransport http(settings, &share);
//   HttpResponse answer = http.Get(url);
//   if (!answer.Ok()) log(answer.error);   // says what happened, in the program's 8-bit text
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "net/ProxySettings.h"

// What a request came to. Everything but None is a failure; the response's `error` says it in
// words.
enum class HttpFailure {
    None,            // a 2xx answer, its whole body delivered
    Status,          // the server answered with another status (see statusLine)
    Unresolved,      // the site's host name is unknown
    Refused,         // the site refused the connection
    ConnectTimeout,  // no connection within the connect time-out
    IdleTimeout,     // less than 1 byte a second for the idle time-out
    Deadline,        // the whole request took longer than its deadline
    Reset,           // the connection broke off (reset, closed before the answer was complete)
    Proxy,           // the proxy is unknown, down, refused the request or wants a login
    TooLarge,        // the body grew past the cap
    Tls,             // the secure connection failed
    Aborted,         // Abort() ended it
    Sink,            // the body's receiver refused it (a file that cannot be written)
    Other,
};

struct HttpResponse {
    HttpFailure failure = HttpFailure::Other;
    long status = 0;         // the last answer's status code, 0 when none came
    std::string statusLine;  // the last answer's status line as sent, without its line end
    std::vector<std::pair<std::string, std::string>> headers;  // the last answer's, in order
    std::string body;          // the body, when the request had no sink (capped)
    std::string effectiveUrl;  // the address that gave the last answer
    long redirects = 0;        // redirects followed on the way there
    std::string error;         // what went wrong, 8-bit text; empty on success
    std::string detail;        // the network library's own words for a failure, when it had any

    bool Ok() const { return failure == HttpFailure::None; }
    // The first header of that name (any letter case), or "".
    std::string Header(const std::string& name) const;
};

// The connections and DNS answers that several transports share, so that a book's pages come
// over one kept-alive connection even though every download has a transport of its own.
// Cookies are never shared. Thread-safe; must outlive every transport that uses it.
class HttpConnectionShare {
public:
    HttpConnectionShare();
    ~HttpConnectionShare();
    HttpConnectionShare(const HttpConnectionShare&) = delete;
    HttpConnectionShare& operator=(const HttpConnectionShare&) = delete;

private:
    friend class HttpTransport;
    struct State;
    std::unique_ptr<State> state_;
};

struct HttpSettings {
    // The agent the program has always announced itself with.
    static constexpr const char* kDefaultUserAgent =
        "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; .NET CLR 1.0.3705)";

    std::string userAgent = kDefaultUserAgent;
    // Whole lines, "Name: value"; a line with a line break in it is never sent.
    std::vector<std::string> headers;
    bool followRedirects = true;
    long maxRedirects = 20;
    // Asks for compressed answers and unpacks them; the cap counts unpacked bytes.
    bool compressed = true;
    std::int64_t maxBodyBytes = 64LL << 20;
    std::chrono::milliseconds connectTimeout{10000};
    // The transfer fails when less than 1 byte a second arrives for this long.
    std::chrono::seconds idleTimeout{30};
    // For the whole request, redirects included; 0: none.
    std::chrono::milliseconds deadline{120000};
    ProxySettings proxy;
};

// The deadlines of the download worker: a page, a picture.
inline constexpr std::chrono::minutes kPageDeadline{2};
inline constexpr std::chrono::minutes kPictureDeadline{10};

struct HttpRequest {
    // Receives a 2xx answer's body as it arrives; false stops the transfer (HttpFailure::Sink).
    using BodySink = std::function<bool(const char* data, std::size_t size)>;
    // Bytes of the current answer so far and its announced size (0 when unknown).
    using ProgressSink = std::function<void(std::int64_t count, std::int64_t total)>;

    std::string url;
    // A POST of this body when set, else a GET.
    std::optional<std::string> postBody;
    std::string contentType = "application/x-www-form-urlencoded";
    BodySink sink;  // unset: the body goes to HttpResponse::body
    ProgressSink progress;
};

class HttpTransport {
public:
    // `share` may be null (no connections shared with other transports). With `cookies` the
    // transport keeps a cookie store in memory for its whole life (a forum login, or a page and
    // the refresh pages it leads to); nothing is read from or written to a file.
    explicit HttpTransport(HttpSettings settings = {}, HttpConnectionShare* share = nullptr,
                           bool cookies = true);
    ~HttpTransport();
    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;

    // Applied from the next request on; changed on the thread that performs the requests.
    HttpSettings& Settings() { return settings_; }
    const HttpSettings& Settings() const { return settings_; }

    // One request at a time, on the calling thread, which it blocks.
    HttpResponse Perform(const HttpRequest& request);
    HttpResponse Get(const std::string& url);

    void ClearCookies();

    // Any thread: the transfer in flight fails now (HttpFailure::Aborted), and so does every
    // later one until ResetAbort().
    void Abort();
    // Any thread: the transfer in flight, and every later one until ResetAbort(), is aborted
    // once it has run for `grace`; a quicker one finishes.
    void AbortAfter(std::chrono::milliseconds grace);
    void ResetAbort();
    bool Aborted() const { return aborted_; }

private:
    struct Handles;

    HttpSettings settings_;
    std::unique_ptr<Handles> handles_;
    std::atomic<bool> aborted_{false};
    std::atomic<std::int64_t> graceMs_{-1};  // -1: no soft abort asked for
};

// The host of an address as requests to it are paced: lower case, with the port when the
// address names one ("www.example.com", "127.0.0.1:8080"); "" when it has none.
std::string PacingHost(const std::string& url);

// What the network settings' "测试" says (8-bit text): a GET of `url` through `proxy` (none
// when it is not in use), with nothing kept but the outcome: "成功：HTTP/1.1 200 OK（1234 字节）"
// or the failure's text. Blocks for up to `deadline`: call it off the window's thread.
std::string ProbeConnection(const ProxySettings& proxy, const std::string& url,
                            std::chrono::milliseconds deadline = std::chrono::seconds(30));

#include "engine/HttpFetch.h"

#include <curl/curl.h>

#include <string_view>

#include "engine/Downloader.h"
#include "toolkit/CurlGlobal.h"

namespace {

const char* const kUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; .NET CLR 1.0.3705)";
const long kConnectSeconds = 10;
const char* const kNotFoundStatusLine = "HTTP/1.1 404 Not Found";

// What the callbacks of one transfer see.
struct Transfer {
    CURL* easy;
    const std::atomic<bool>& aborted;
    const HttpFetch::BodySink& body;
    const HttpFetch::ProgressSink& progress;
    std::int64_t maxBytes;
    std::int64_t received = 0;
    std::string statusLine;
};

// Addresses come from pages as they were written: a space or an 8-bit character in a picture's
// name is common. They go on the wire percent-encoded, byte by byte, as a browser sends them;
// what is already encoded stays as it is.
std::string WireAddress(const std::string& address)
{
    static const char* const hex = "0123456789ABCDEF";
    std::string wire;
    wire.reserve(address.size());
    for (const char c : address) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b >= 0x7F || std::string_view("\"<>\\^`{|}").find(c) != std::string_view::npos) {
            wire += '%';
            wire += hex[b >> 4];
            wire += hex[b & 0x0F];
        } else {
            wire += c;
        }
    }
    return wire;
}

bool IsSuccess(long status)
{
    return status >= 200 && status <= 299;
}

size_t OnBody(char* data, size_t size, size_t count, void* context)
{
    auto& transfer = *static_cast<Transfer*>(context);
    const size_t bytes = size * count;
    transfer.received += static_cast<std::int64_t>(bytes);
    // A compressed answer can unpack to far more than it announced, so the limit is checked
    // here and not only against the announced length.
    if (transfer.aborted || transfer.received > transfer.maxBytes)
        return 0;
    long status = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    // The body of an error answer is read (the connection stays usable) but goes nowhere.
    if (IsSuccess(status) && !transfer.body(data, bytes))
        return 0;
    return bytes;
}

// The status line as the server wrote it, without its line end; with redirects the last
// answer's line is the one that stays.
size_t OnHeader(char* data, size_t size, size_t count, void* context)
{
    const size_t bytes = size * count;
    std::string line(data, bytes);
    if (line.compare(0, 5, "HTTP/") == 0) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        static_cast<Transfer*>(context)->statusLine = std::move(line);
    }
    return bytes;
}

int OnProgress(void* context, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t, curl_off_t)
{
    auto& transfer = *static_cast<Transfer*>(context);
    if (transfer.aborted)
        return 1;
    if (transfer.progress)
        transfer.progress(downloaded, downloadTotal);
    return 0;
}

CURL* Easy(void* handle)
{
    return static_cast<CURL*>(handle);
}

CURLM* Multi(void* handle)
{
    return static_cast<CURLM*>(handle);
}

// Runs the transfer to its end, or until an abort; CURLE_ABORTED_BY_CALLBACK for an abort.
CURLcode Run(CURLM* multi, CURL* easy, const std::atomic<bool>& aborted)
{
    if (curl_multi_add_handle(multi, easy) != CURLM_OK)
        return CURLE_FAILED_INIT;
    CURLcode result = CURLE_FAILED_INIT;
    for (;;) {
        if (aborted) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            break;
        if (running == 0) {
            int queued = 0;
            while (const CURLMsg* message = curl_multi_info_read(multi, &queued))
                if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
                    result = message->data.result;
            break;
        }
        // Also returns at once when Abort() wakes the multi handle.
        if (curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK)
            break;
    }
    curl_multi_remove_handle(multi, easy);
    return result;
}

} // namespace

HttpFetch::HttpFetch(void* share, void* multi, const std::atomic<bool>& aborted)
    : multi_(multi), aborted_(aborted)
{
    InitCurlOnce();
    CURL* easy = curl_easy_init();
    easy_ = easy;
    if (!easy)
        return;
    if (share)
        curl_easy_setopt(easy, CURLOPT_SHARE, static_cast<CURLSH*>(share));
    curl_easy_setopt(easy, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    // The status line must read "HTTP/1.1 ..." for "notfound" to mean what it says.
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, downloader::kMaxRedirects);
    // A page, a redirect or a refresh page must never make the worker read a local file or
    // talk another protocol.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_PROXY, "");  // no proxy, not even one from the environment
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Cookies a site sets on its way through redirects and refresh pages are sent back within
    // this worker; they live in memory only and die with it.
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
}

HttpFetch::~HttpFetch()
{
    curl_easy_cleanup(Easy(easy_));
}

FetchOutcome HttpFetch::Get(const std::string& url, long idleSeconds, std::int64_t maxBytes,
                            const BodySink& body, const ProgressSink& progress)
{
    CURL* easy = Easy(easy_);
    if (!easy || !multi_ || aborted_)
        return FetchOutcome::Failed;

    Transfer transfer{easy, aborted_, body, progress, maxBytes, 0, {}};
    const std::string wire = WireAddress(url);
    curl_easy_setopt(easy, CURLOPT_URL, wire.c_str());
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, idleSeconds);
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);

    const CURLcode result = Run(Multi(multi_), easy, aborted_);

    // The handle keeps no pointer into this frame.
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, nullptr);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, nullptr);

    if (result != CURLE_OK || aborted_)
        return FetchOutcome::Failed;
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (IsSuccess(status))
        return FetchOutcome::Ok;
    return transfer.statusLine == kNotFoundStatusLine ? FetchOutcome::NotFound : FetchOutcome::Failed;
}

std::string HttpFetch::RedirectedUrl() const
{
    CURL* easy = Easy(easy_);
    long redirects = 0;
    const char* url = nullptr;
    if (!easy || curl_easy_getinfo(easy, CURLINFO_REDIRECT_COUNT, &redirects) != CURLE_OK || redirects == 0 ||
        curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url) != CURLE_OK || !url)
        return {};
    return url;
}

/*
 * Carries out one HTTP request at a time on a libcurl easy handle driven through a multi handle of
 * its own, so that the wait can be woken by Abort() or AbortAfter() and cut off by a deadline for
 * the whole request. Perform() sets the options for each request and points the body, header and
 * progress callbacks at a Transfer on its own stack. It then runs the multi loop, clears those
 * pointers, and turns the outcome into an HttpFailure with 8-bit text. The outcome is read from
 * how the loop ended, the Transfer's flags, libcurl's result, the proxy's CONNECT code and the
 * status. HttpConnectionShare wraps a libcurl share handle for connections and DNS answers, which
 * a transport attaches to when it is built.
 */
#include "net/HttpTransport.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <stdexcept>
#include <string_view>

#include "toolkit/CurlGlobal.h"
#include "toolkit/TextCodec.h"

namespace {

// Deleters that let unique_ptr own each kind of libcurl handle and free it with the cleanup call
// that matches it.
struct EasyCleanup {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiCleanup {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct ShareCleanup {
    void operator()(CURLSH* share) const { curl_share_cleanup(share); }
};
struct SlistCleanup {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct UrlCleanup {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

using Easy = std::unique_ptr<CURL, EasyCleanup>;
using Multi = std::unique_ptr<CURLM, MultiCleanup>;
using Share = std::unique_ptr<CURLSH, ShareCleanup>;
using Slist = std::unique_ptr<curl_slist, SlistCleanup>;

// One lock per kind of shared data, so that a DNS look-up never waits for the connection cache.
using ShareLocks = std::array<std::mutex, CURL_LOCK_DATA_LAST>;

// The lock callback libcurl calls around shared data; the requested access kind is ignored, so
// every lock is exclusive. `locks` is the ShareLocks array given as CURLSHOPT_USERDATA, indexed by
// the kind of data.
void LockShared(CURL*, curl_lock_data data, curl_lock_access, void* locks)
{
    static_cast<ShareLocks*>(locks)->at(data).lock();
}

void UnlockShared(CURL*, curl_lock_data data, void* locks)
{
    static_cast<ShareLocks*>(locks)->at(data).unlock();
}

// Turns a UTF-8 literal into the program's 8-bit text through Utf8ToGb; every text a user reads
// passes through here.
std::string G(const char* utf8)
{
    return Utf8ToGb(utf8);
}

// Addresses come from pages as they were written: a space or an 8-bit character in a picture's
// name is common. They go on the wire percent-encoded, byte by byte, as a browser sends them;
// what is already encoded stays as it is.
std::string WireAddress(const std::string& address)
{
    // Worked: a space (0x20) gives hex[2] and hex[0], so "%20"; a byte 0xE4 gives "%E4". '%' is
    // not in the escaped set, so "%20" already in the address passes through unchanged.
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

// "www.example.com" or "127.0.0.1:8080", for the texts that name the site; the address itself
// when it cannot be taken apart.
std::string HostOf(const std::string& wireUrl)
{
    // Parses with libcurl's URL API. On any failure it returns its input unchanged, which
    // PacingHost relies on to tell failure apart.
    const std::unique_ptr<CURLU, UrlCleanup> url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, wireUrl.c_str(), 0) != CURLUE_OK)
        return wireUrl;
    char* host = nullptr;
    if (curl_url_get(url.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK)
        return wireUrl;
    std::string text(host);
    curl_free(host);
    char* port = nullptr;
    if (curl_url_get(url.get(), CURLUPART_PORT, &port, 0) == CURLUE_OK) {
        text += ":";
        text += port;
        curl_free(port);
    }
    return text;
}

std::string DurationText(std::int64_t ms)
{
    // Picks the largest unit that divides exactly: 120000 gives 2 minutes, 30000 gives 30 seconds,
    // and 1500 stays 1500 milliseconds.
    if (ms >= 60000 && ms % 60000 == 0)
        return std::to_string(ms / 60000) + G(" 分钟");
    if (ms >= 1000 && ms % 1000 == 0)
        return std::to_string(ms / 1000) + G(" 秒");
    return std::to_string(ms) + G(" 毫秒");
}

std::string SizeText(std::int64_t bytes)
{
    // The default cap of 64 << 20 reads "64 MB"; 1000000 is not a whole number of MB and stays in
    // bytes.
    if (bytes >= (1 << 20) && bytes % (1 << 20) == 0)
        return std::to_string(bytes >> 20) + " MB";
    return std::to_string(bytes) + G(" 字节");
}

bool IsSuccess(long status)
{
    // Only 2xx counts; redirects have already been followed when this is checked on the final
    // status.
    return status >= 200 && status <= 299;
}

// A header line that can go on the wire as it is: a name, a colon, no line break (which would
// let a setting add lines of its own to the request).
bool IsSendableHeader(const std::string& line)
{
    // colon > 0 rejects an empty name such as ": x". "Expect:" passes; libcurl treats a name with
    // an empty value as "remove this header". Perform also uses this to screen the Content-Type
    // line.
    const std::size_t colon = line.find(':');
    return colon != std::string::npos && colon > 0 && line.find_first_of("\r\n") == std::string::npos;
}

// What the callbacks of one transfer see.
struct Transfer {
    // Holds references into Perform's frame; it is valid only while the easy handle sits in the
    // multi handle and its data pointers name it.
    CURL* easy;
    const HttpRequest& request;
    HttpResponse& response;
    const std::atomic<bool>& aborted;
    std::int64_t maxBytes;
    // Counts every delivered byte, including those of error answers and those refused after an
    // abort.
    std::int64_t received = 0;
    // tooLarge and sinkRefused tell Perform why the write callback returned 0, since libcurl
    // reports either case only as a write error.
    bool tooLarge = false;
    bool sinkRefused = false;
};

// Returning 0 (fewer bytes than given) makes libcurl end the transfer with a write error; Perform
// checks the abort flag and these flags before it looks at libcurl's result.
size_t OnBody(char* data, size_t size, size_t count, void* context)
{
    auto& transfer = *static_cast<Transfer*>(context);
    const size_t bytes = size * count;
    transfer.received += static_cast<std::int64_t>(bytes);
    if (transfer.aborted)
        return 0;
    // A compressed answer can unpack to far more than it announced, so the cap is checked here
    // and not only against the announced length.
    if (transfer.received > transfer.maxBytes) {
        transfer.tooLarge = true;
        return 0;
    }
    // The status is read for each chunk because the answer that is currently arriving decides
    // whether the sink gets it.
    long status = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    // Without a sink, the body is kept whatever the status, so an error page lands in
    // response.body; with a sink, only 2xx bytes go to it and the others are dropped.
    if (!transfer.request.sink) {
        transfer.response.body.append(data, bytes);
    } else if (IsSuccess(status) && !transfer.request.sink(data, bytes)) {
        // The body of an error answer is read (the connection stays usable) but goes nowhere.
        transfer.sinkRefused = true;
        return 0;
    }
    return bytes;
}

// Keeps the status line and the headers of the last answer (after redirects, after a proxy's
// "Connection established", after "100 Continue").
size_t OnHeader(char* data, size_t size, size_t count, void* context)
{
    // libcurl passes one header line per call, line end included. A new status line starts a fresh
    // answer, so headers of earlier answers (redirects, 100 Continue, a proxy's CONNECT reply) are
    // dropped. The blank line that ends the headers has no colon and is skipped.
    auto& response = static_cast<Transfer*>(context)->response;
    const size_t bytes = size * count;
    std::string line(data, bytes);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    if (line.compare(0, 5, "HTTP/") == 0) {
        response.statusLine = std::move(line);
        response.headers.clear();
    } else if (const std::size_t colon = line.find(':'); colon != std::string::npos && colon > 0) {
        // Leading blanks of the value are skipped: "Content-Type:  text/html" is stored as
        // ("Content-Type", "text/html"). The line end was already stripped above.
        std::size_t value = colon + 1;
        while (value < line.size() && (line[value] == ' ' || line[value] == '\t'))
            ++value;
        response.headers.emplace_back(line.substr(0, colon), line.substr(value));
    }
    return bytes;
}

// libcurl calls this periodically even while no data flows, so an abort is noticed without waiting
// for bytes. A non-zero return makes libcurl end the transfer. Upload counts are ignored, and
// downloadTotal is 0 when the size is unknown.
int OnProgress(void* context, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t, curl_off_t)
{
    auto& transfer = *static_cast<Transfer*>(context);
    if (transfer.aborted)
        return 1;
    if (transfer.request.progress)
        transfer.request.progress(downloaded, downloadTotal);
    return 0;
}

// Broken is also the starting value; it stays when the handle cannot be added or when multi
// perform or poll fails.
enum class LoopEnd { Done, Aborted, Deadline, Broken };

// Results reported as HttpFailure::Tls, with libcurl's own text attached.
bool IsTlsFailure(CURLcode code)
{
    switch (code) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_USE_SSL_FAILED: return true;
    default: return false;
    }
}

// What a SOCKS proxy said, in words.
std::string SocksReason(long proxyError, bool loginSet)
{
    // proxyError comes from CURLINFO_PROXY_ERROR. The REPLY codes relay what the SOCKS server said
    // about the site; the login codes are worded by whether a user name was set; anything else is
    // a plain refusal.
    switch (proxyError) {
    case CURLPX_REPLY_CONNECTION_REFUSED: return G("转告：站点拒绝连接");
    case CURLPX_REPLY_HOST_UNREACHABLE:
    case CURLPX_REPLY_NETWORK_UNREACHABLE: return G("转告：无法到达站点");
    case CURLPX_REPLY_GENERAL_SERVER_FAILURE: return G("转告：找不到站点或无法连接");
    case CURLPX_REPLY_NOT_ALLOWED: return G("不允许这个连接");
    case CURLPX_REPLY_TTL_EXPIRED: return G("转告：连接超时");
    case CURLPX_USER_REJECTED:
    case CURLPX_NO_AUTH:
    case CURLPX_LONG_USER:
    case CURLPX_LONG_PASSWD:
        return loginSet ? G("不接受所设用户名或密码") : G("要求登录，请设置用户名和密码");
    default: return G("拒绝了请求");
    }
}

// An HTTP proxy's "no" to the login, as opposed to the site's: 407 is the proxy's own answer;
// tinyproxy answers a wrong password with 401 in its own name.
bool IsProxyLoginRefusal(const HttpResponse& response)
{
    // Consulted only for HTTP proxies, and only after libcurl finished without error, when the
    // proxy's refusal arrives as the answer itself.
    if (response.status == 407)
        return true;
    return response.status == 401 && (!response.Header("Proxy-Authenticate").empty() ||
                                      response.Header("Server").starts_with("tinyproxy"));
}

}  // namespace

std::string PacingHost(const std::string& url)
{
    // HostOf returns its input when it cannot parse it, so equality means "no host" and the result
    // is "".
    const std::string wire = WireAddress(url);
    std::string host = HostOf(wire);
    if (host == wire)
        return {};
    std::transform(host.begin(), host.end(), host.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return host;
}

std::string HttpResponse::Header(const std::string& name) const
{
    // The four-iterator std::equal also requires equal lengths, so "Server" does not match
    // "Server-Timing". The first match wins, and "" is returned both for a missing header and for
    // one that is empty.
    for (const auto& [key, value] : headers)
        if (std::equal(key.begin(), key.end(), name.begin(), name.end(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            }))
            return value;
    return {};
}

struct HttpConnectionShare::State {
    ShareLocks locks;  // before the handle: its cleanup still takes them
    Share handle;
};

// InitCurlOnce must run before any other libcurl call. Only the connection cache and DNS answers
// are shared, never cookies. USERDATA points into the heap-held State, whose address stays fixed
// for the share's life. Throws when libcurl cannot make the handle.
HttpConnectionShare::HttpConnectionShare() : state_(std::make_unique<State>())
{
    InitCurlOnce();
    state_->handle.reset(curl_share_init());
    CURLSH* share = state_->handle.get();
    if (!share)
        throw std::runtime_error("libcurl cannot share connections");
    curl_share_setopt(share, CURLSHOPT_LOCKFUNC, LockShared);
    curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, UnlockShared);
    curl_share_setopt(share, CURLSHOPT_USERDATA, &state_->locks);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
}

HttpConnectionShare::~HttpConnectionShare() = default;

struct HttpTransport::Handles {
    Multi multi;  // before the easy handle, which goes first
    Easy easy;
};

// Options that hold for the transport's whole life are set here; those that depend on settings or
// the request are set by Perform each time, so changes to Settings() take effect on the next
// request.
HttpTransport::HttpTransport(HttpSettings settings, HttpConnectionShare* share, bool cookies)
    : settings_(std::move(settings)), handles_(std::make_unique<Handles>())
{
    InitCurlOnce();
    handles_->multi.reset(curl_multi_init());
    handles_->easy.reset(curl_easy_init());
    CURL* easy = handles_->easy.get();
    if (!easy || !handles_->multi)
        throw std::runtime_error("libcurl cannot be initialised");
    // The share is attached for the easy handle's whole life, so it must outlive this transport.
    if (share)
        curl_easy_setopt(easy, CURLOPT_SHARE, share->state_->handle.get());
    // A page, a redirect or a refresh page must never make the program read a local file or
    // talk another protocol.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // The status line must read "HTTP/1.1 ..." for "notfound" to mean what it says.
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    // The peer's certificate is verified, and its name must match the host.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // No signals are used for time-outs; requests run on worker threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Paired with CURLOPT_LOW_SPEED_TIME in Perform: under 1 byte a second for idleTimeout seconds
    // ends the transfer with a time-out.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // An empty file name turns on libcurl's in-memory cookie engine without reading any file.
    if (cookies)
        curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
    // The progress callback, and with it abort checks while no data flows, runs only with
    // NOPROGRESS off.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
}

HttpTransport::~HttpTransport() = default;

HttpResponse HttpTransport::Get(const std::string& url)
{
    HttpRequest request;
    request.url = url;
    return Perform(request);
}

// "ALL" erases every cookie held in memory; the cookie engine stays on.
void HttpTransport::ClearCookies()
{
    curl_easy_setopt(handles_->easy.get(), CURLOPT_COOKIELIST, "ALL");
}

// The flag is set before the wake-up, so the loop, woken from curl_multi_poll, sees it at once
// instead of at the next 1-second turn.
void HttpTransport::Abort()
{
    aborted_ = true;
    curl_multi_wakeup(handles_->multi.get());
}

// The grace counts from the start of each transfer, not from this call, so a transfer already
// older than `grace` ends on the loop's next turn. A negative grace becomes 0.
void HttpTransport::AbortAfter(std::chrono::milliseconds grace)
{
    graceMs_ = std::max<std::int64_t>(0, grace.count());
    curl_multi_wakeup(handles_->multi.get());
}

// Clears both the hard and the soft abort; -1 means no grace.
void HttpTransport::ResetAbort()
{
    aborted_ = false;
    graceMs_ = -1;
}

HttpResponse HttpTransport::Perform(const HttpRequest& request)
{
    using Clock = std::chrono::steady_clock;
    const HttpSettings& s = settings_;
    CURL* easy = handles_->easy.get();
    CURLM* multi = handles_->multi.get();
    const std::string wire = WireAddress(request.url);
    const std::string host = HostOf(wire);
    const bool viaProxy = s.proxy.InUse();

    HttpResponse response;
    // An abort already in force fails the request before any option is touched or any network use.
    if (aborted_) {
        response.failure = HttpFailure::Aborted;
        response.error = G("下载已停止");
        return response;
    }

    Slist headers;
    // curl_slist_append returns the head of the list, which includes the old nodes, or null on
    // failure, in which case the line is dropped and the list is kept. release() comes before
    // reset() so the nodes the new head still contains are not freed.
    auto addHeader = [&headers](const std::string& line) {
        if (curl_slist* list = curl_slist_append(headers.get(), line.c_str())) {
            headers.release();
            headers.reset(list);
        }
    };
    for (const std::string& line : s.headers)
        if (IsSendableHeader(line))
            addHeader(line);
    if (request.postBody) {
        // A long body would otherwise wait for "100 Continue" first.
        addHeader("Expect:");
        // A Content-Type with a line break in it is not sent at all.
        if (IsSendableHeader("Content-Type: " + request.contentType))
            addHeader("Content-Type: " + request.contentType);
        // The size must be set before COPYPOSTFIELDS; otherwise libcurl measures the body up to
        // its first zero byte.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.postBody->size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.postBody->c_str());
    } else {
        // Sets the method back to GET after a POST made earlier on the same handle.
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }

    char error[CURL_ERROR_SIZE] = {};
    // Transfer binds aborted_ by reference, so the callbacks see an Abort() made from another
    // thread.
    Transfer transfer{easy, request, response, aborted_, s.maxBodyBytes};
    curl_easy_setopt(easy, CURLOPT_URL, wire.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());
    // A user agent with a line break in it falls back to the default instead of being sent.
    curl_easy_setopt(easy, CURLOPT_USERAGENT,
                     s.userAgent.find_first_of("\r\n") == std::string::npos
                         ? s.userAgent.c_str()
                         : HttpSettings::kDefaultUserAgent);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, s.followRedirects ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, s.maxRedirects);
    // "" asks for every encoding libcurl can unpack; nullptr turns the request for compression
    // off.
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, s.compressed ? "" : nullptr);
    // This rejects an answer whose announced length is over the cap before its body arrives;
    // OnBody catches the answers that announce nothing or unpack to more.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(s.maxBodyBytes));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(s.connectTimeout.count()));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(s.idleTimeout.count()));
    // Never a proxy from the environment, and none bypassed by it either.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
    if (viaProxy) {
        curl_easy_setopt(easy, CURLOPT_PROXY, s.proxy.host.c_str());
        curl_easy_setopt(easy, CURLOPT_PROXYPORT, static_cast<long>(s.proxy.port));
        curl_easy_setopt(easy, CURLOPT_PROXYTYPE,
                         static_cast<long>(s.proxy.kind == ProxyKind::Socks5 ? CURLPROXY_SOCKS5_HOSTNAME
                                                                             : CURLPROXY_HTTP));
        const bool login = !s.proxy.user.empty();
        // nullptr clears a login left on the handle by an earlier request.
        curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, login ? s.proxy.user.c_str() : nullptr);
        curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, login ? s.proxy.password.c_str() : nullptr);
    } else {
        // An empty proxy turns proxy use off, including any from the environment.
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
    }
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);

    // The loop ends at the transfer's end, an abort, a soft abort's grace or the deadline,
    // whichever comes first; Abort() and AbortAfter() wake the wait.
    const Clock::time_point start = Clock::now();
    // A deadline of 0 means none: time_point::max() is never reached.
    const Clock::time_point deadline = s.deadline.count() > 0 ? start + s.deadline : Clock::time_point::max();
    LoopEnd end = LoopEnd::Broken;
    CURLcode result = CURLE_FAILED_INIT;
    // If the handle cannot be added, `end` stays Broken and `result` stays CURLE_FAILED_INIT.
    if (curl_multi_add_handle(multi, easy) == CURLM_OK) {
        for (;;) {
            const Clock::time_point now = Clock::now();
            // graceMs_ is read once per turn, so an AbortAfter() from another thread applies from
            // the turn its wake-up causes.
            const std::int64_t grace = graceMs_;
            const Clock::time_point graceEnd =
                grace >= 0 ? start + std::chrono::milliseconds(grace) : Clock::time_point::max();
            // The abort is checked before the deadline, so when both have passed, the request
            // counts as Aborted.
            if (aborted_ || now >= graceEnd) {
                end = LoopEnd::Aborted;
                break;
            }
            if (now >= deadline) {
                end = LoopEnd::Deadline;
                break;
            }
            int running = 0;
            if (curl_multi_perform(multi, &running) != CURLM_OK)
                break;
            // All queued messages are read; if none belongs to this handle, `result` stays
            // CURLE_FAILED_INIT and is reported as a failure.
            if (running == 0) {
                int queued = 0;
                while (const CURLMsg* message = curl_multi_info_read(multi, &queued))
                    if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
                        result = message->data.result;
                end = LoopEnd::Done;
                break;
            }
            // The wait is at most 1 second and never past the deadline or the grace. ceil rounds
            // 250.3 ms up to 251, so the loop does not wake just before either one.
            const auto wait = std::min({std::chrono::milliseconds(1000),
                                        std::chrono::ceil<std::chrono::milliseconds>(deadline - now),
                                        std::chrono::ceil<std::chrono::milliseconds>(graceEnd - now)});
            if (curl_multi_poll(multi, nullptr, 0, static_cast<int>(std::max<std::int64_t>(wait.count(), 0)),
                                nullptr) != CURLM_OK)
                break;
        }
        // The handle is removed even after an abort, so the same easy handle can run the next
        // request.
        curl_multi_remove_handle(multi, easy);
    }

    // The handle keeps no pointer into this frame.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, nullptr);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, nullptr);

    // The status comes from the last answer, and is 0 when none came.
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
    curl_easy_getinfo(easy, CURLINFO_REDIRECT_COUNT, &response.redirects);
    if (const char* effective = nullptr;
        curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
        response.effectiveUrl = effective;

    // detail is filled only when the transfer ran to its end with an error code.
    if (result != CURLE_OK && end == LoopEnd::Done)
        response.detail = error[0] ? error : curl_easy_strerror(result);
    const std::string proxy = viaProxy ? s.proxy.Describe() : std::string();
    auto fail = [&response](HttpFailure failure, std::string text) {
        response.failure = failure;
        response.error = std::move(text);
        return response;
    };

    // An abort during the transfer surfaces from libcurl as a callback or write error that would
    // otherwise read as Other. The deadline keeps its own message only when it is what ended the
    // loop.
    if (end == LoopEnd::Aborted || (aborted_ && end != LoopEnd::Deadline))
        return fail(HttpFailure::Aborted, G("下载已停止"));
    if (end == LoopEnd::Deadline)
        return fail(HttpFailure::Deadline, G("从站点 ") + host + G(" 下载超过 ") +
                                               DurationText(s.deadline.count()) + G(" 仍未完成"));
    if (end == LoopEnd::Broken)
        return fail(HttpFailure::Other, G("下载失败：网络库出错"));
    // Covers both the cap reached while receiving and libcurl's early rejection by announced
    // length.
    if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
        return fail(HttpFailure::TooLarge, G("回答超过上限（") + SizeText(s.maxBodyBytes) + G("）"));
    if (transfer.sinkRefused)
        return fail(HttpFailure::Sink, G("无法写入下载的内容"));

    // An HTTP proxy that would not open a tunnel (for https) said so in its answer to CONNECT.
    long connectCode = 0;
    curl_easy_getinfo(easy, CURLINFO_HTTP_CONNECTCODE, &connectCode);
    // connectCode is consulted only when libcurl failed, through a proxy, with a CONNECT answer of
    // 300 or above.
    if (result != CURLE_OK && viaProxy && connectCode >= 300) {
        if (connectCode == 407)
            return fail(HttpFailure::Proxy,
                        proxy + (s.proxy.user.empty() ? G(" 要求登录，请设置用户名和密码（407）")
                                                      : G(" 不接受所设用户名或密码（407）")));
        return fail(HttpFailure::Proxy,
                    proxy + G(" 拒绝转接到站点 ") + host + G("（") + std::to_string(connectCode) + G("）"));
    }
    switch (result) {
    case CURLE_OK: break;
    case CURLE_COULDNT_RESOLVE_PROXY: return fail(HttpFailure::Proxy, G("找不到 ") + proxy);
    case CURLE_COULDNT_RESOLVE_HOST: return fail(HttpFailure::Unresolved, G("找不到站点 ") + host);
    case CURLE_COULDNT_CONNECT:
        if (!viaProxy)
            return fail(HttpFailure::Refused, G("站点 ") + host + G(" 拒绝连接"));
        return fail(HttpFailure::Proxy, G("无法连接 ") + proxy);
    case CURLE_PROXY: {
        long proxyError = 0;
        curl_easy_getinfo(easy, CURLINFO_PROXY_ERROR, &proxyError);
        return fail(HttpFailure::Proxy, proxy + " " + SocksReason(proxyError, !s.proxy.user.empty()));
    }
    case CURLE_OPERATION_TIMEDOUT: {
        curl_off_t connected = 0;
        // A connect time of 0 means no connection was ever made, so the time-out was the connect
        // time-out and not the idle one.
        curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connected);
        if (connected == 0)
            return fail(HttpFailure::ConnectTimeout,
                        (viaProxy ? G("经 ") + proxy + G(" 连接站点 ") : G("连接站点 ")) + host +
                            G(" 超时（") + DurationText(s.connectTimeout.count()) + G("）"));
        return fail(
            HttpFailure::IdleTimeout,
            G("站点 ") + host + G(" 已 ") + DurationText(s.idleTimeout.count() * 1000) + G("没有传来数据"));
    }
    // Every way the connection can break off midway is reported as Reset.
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return fail(HttpFailure::Reset, G("与站点 ") + host + G(" 的连接中断（被重置或提前关闭）"));
    case CURLE_TOO_MANY_REDIRECTS:
        return fail(HttpFailure::Other, G("站点 ") + host + G(" 的重定向次数过多"));
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: return fail(HttpFailure::Other, G("地址无效：") + wire);
    default:
        if (IsTlsFailure(result))
            return fail(HttpFailure::Tls, G("与站点 ") + host + G(" 的安全连接失败：") +
                                              (error[0] ? error : curl_easy_strerror(result)));
        return fail(HttpFailure::Other, G("下载失败：") + (error[0] ? error : curl_easy_strerror(result)));
    }

    // Reached only after libcurl succeeded, so for plain http through an HTTP proxy the proxy's
    // 401/407 arrives here as the answer itself.
    if (viaProxy && s.proxy.kind == ProxyKind::Http && IsProxyLoginRefusal(response))
        return fail(HttpFailure::Proxy, proxy +
                                            (s.proxy.user.empty() ? G(" 要求登录，请设置用户名和密码（")
                                                                  : G(" 不接受所设用户名或密码（")) +
                                            response.statusLine + G("）"));
    // The status line is shown as sent; "HTTP <code>" stands in only when no status line was kept.
    if (!IsSuccess(response.status))
        return fail(HttpFailure::Status,
                    G("站点回答 ") + (response.statusLine.empty() ? "HTTP " + std::to_string(response.status)
                                                                  : response.statusLine));
    // Only a 2xx answer delivered in full, with no abort, cap or sink refusal, gets here.
    response.failure = HttpFailure::None;
    return response;
}

// Uses a fresh transport with default settings apart from the proxy and the deadline, with no
// share and no cookies. Its sink counts the body's bytes and discards them, so the count covers
// 2xx bodies only, and on success it returns the status line and that count.
std::string ProbeConnection(const ProxySettings& proxy, const std::string& url,
                            std::chrono::milliseconds deadline)
{
    HttpSettings settings;
    settings.proxy = proxy;
    settings.deadline = deadline;
    HttpTransport http(settings, nullptr, false);
    std::int64_t bytes = 0;
    HttpRequest request;
    request.url = url;
    request.sink = [&bytes](const char*, std::size_t size) {
        bytes += static_cast<std::int64_t>(size);
        return true;
    };
    const HttpResponse answer = http.Perform(request);
    if (!answer.Ok())
        return answer.error;
    return G("成功：") + answer.statusLine + G("（") + std::to_string(bytes) + G(" 字节）");
}

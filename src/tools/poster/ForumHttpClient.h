#pragma once
// The forum poster's HTTP client: one transport with its own cookie store in memory, kept for
// the whole session, so that the cookies of a login go with every later request until the
// next login clears them.
//
// Requests block the calling thread, so they run off the user-interface thread; Abort() may be
// called from any thread and ends the request in flight at once. Redirects are not followed.
// Fetch and Send hand back whatever the forum answered, redirects included, so that the caller
// can judge it; Get and Post fail on any status outside 2xx with the answer's status line as
// their text ("HTTP/1.1 302 Moved Temporarily"). A network failure fails with the transport's
// words, which name at most the site or the proxy. Nothing sent in a body ever appears in an error text.
//
// Only http and https are spoken, and an answer larger than the cap fails: a forum page is read
// whole into memory, so a hostile or broken server must not be able to fill it.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "net/ProxySettings.h"
#include "tools/poster/ForumForm.h"

class HttpTransport;

class ForumHttpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An answer as it came: its status, its status line as the server wrote it, the headers the
// poster reads and the body.
struct ForumAnswer {
    long status = 0;
    std::string statusLine;
    std::string location;     // "Location", as sent (often relative)
    std::string contentType;  // "Content-Type"
    std::string body;

    bool Succeeded() const { return status >= 200 && status <= 299; }
};

// The text of a request that Abort() ended: "连接已断开" in the 8-bit text.
std::string ForumAbortedText();

class ForumHttpClient {
public:
    ForumHttpClient();
    ~ForumHttpClient();
    ForumHttpClient(const ForumHttpClient&) = delete;
    ForumHttpClient& operator=(const ForumHttpClient&) = delete;

    // The answer's body as it came. Raise ForumHttpError, also for a status outside 2xx.
    std::string Get(const std::string& address);
    // A form post ("application/x-www-form-urlencoded") of the fields in their order.
    std::string Post(const std::string& address, const std::vector<FormField>& fields);

    // The same requests, answered whatever their status. Raise ForumHttpError for a network
    // failure, an abort, a protocol other than http or https, or an answer over the cap.
    ForumAnswer Fetch(const std::string& address);
    ForumAnswer Send(const std::string& address, const std::vector<FormField>& fields);

    void ClearCookies();

    // Any thread: the request in flight fails now, and so does every later one until
    // ResetAbort(), so that a stopped run sends nothing more.
    void Abort();
    void ResetAbort();

    // Defaults: 10 s to connect; a request fails when nothing arrives for 60 s.
    void SetTimeouts(long connectSeconds, long idleSeconds);

    // The engine's limit for a page; tests lower it.
    static constexpr std::int64_t kDefaultMaxAnswerBytes = 64LL << 20;
    void SetMaxAnswerBytes(std::int64_t bytes) { maxAnswerBytes_ = bytes; }

    // The user's proxy (none by default), from the next request on.
    void SetProxy(const ProxySettings& proxy);

private:
    ForumAnswer Perform(const std::string& address, const std::string* formBody);

    std::unique_ptr<HttpTransport> transport_;
    long connectSeconds_ = 10;
    long idleSeconds_ = 60;
    std::int64_t maxAnswerBytes_ = kDefaultMaxAnswerBytes;
};

// The answer's body; raises ForumHttpError with its status line unless it succeeded.
std::string SucceededBody(ForumAnswer answer);

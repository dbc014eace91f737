#pragma once
// The forum poster's HTTP client: one libcurl handle with its own cookie store in memory, kept
// for the whole session, so that the cookies of a login go with every later request until the
// next login clears them.
//
// Requests block the calling thread, so they run off the user-interface thread; Abort() may be
// called from any thread and ends the request in flight at once. Redirects are not followed:
// a redirect, like any status outside 2xx, fails with the answer's status line as its text
// ("HTTP/1.1 302 Moved Temporarily"); a network failure fails with libcurl's own text, which
// names at most the address. Nothing sent in a body ever appears in an error text.
#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/poster/ForumForm.h"

class ForumHttpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text of a request that Abort() ended: "连接已断开" in the 8-bit text.
std::string ForumAbortedText();

class ForumHttpClient {
public:
    ForumHttpClient();
    ~ForumHttpClient();
    ForumHttpClient(const ForumHttpClient&) = delete;
    ForumHttpClient& operator=(const ForumHttpClient&) = delete;

    // The answer's body as it came. Raise ForumHttpError.
    std::string Get(const std::string& address);
    // A form post ("application/x-www-form-urlencoded") of the fields in their order.
    std::string Post(const std::string& address, const std::vector<FormField>& fields);

    void ClearCookies();

    // Any thread: the request in flight fails now, and so does every later one until
    // ResetAbort(), so that a stopped run sends nothing more.
    void Abort();
    void ResetAbort();

    // Defaults: 10 s to connect; a request fails when nothing arrives for 60 s.
    void SetTimeouts(long connectSeconds, long idleSeconds);

private:
    std::string Perform(const std::string& address, const std::string* formBody);

    void* easy_ = nullptr;   // CURL*
    void* multi_ = nullptr;  // CURLM*, so that Abort() can wake a waiting request
    std::atomic<bool> aborted_{false};
    long connectSeconds_ = 10;
    long idleSeconds_ = 60;
};

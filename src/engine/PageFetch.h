#pragma once
// A page of text fetched as the engine fetches it: politely (pauses, retries of a busy site or
// a broken connection), through the user's proxy with the site's own options, refresh pages
// followed, valid UTF-8 turned into the program's 8-bit text. Blocks the calling thread; any
// thread ends it with fetch.Stop(). The download worker's text mode and the rule trial both
// come here, so that a trial sees a site as an update will.
//
//   HttpTransport http(EngineHttpSettings(site, proxy), &connections);
//   RealClock clock;
//   PoliteFetch fetch(http, nullptr, clock);
//   FetchedPage page = FetchPageText(url, fetch);
//   if (page.outcome == PageOutcome::Failed) log(page.reason);
#include <cstdint>
#include <functional>
#include <string>

#include "net/HttpTransport.h"
#include "net/PoliteFetch.h"
#include "net/SiteOptions.h"

enum class PageOutcome {
    Text,      // the page is in `text`
    NotFound,  // the answer's status line was exactly "HTTP/1.1 404 Not Found"
    Failed,    // anything else that went wrong, a stop included; `reason` says what
};

struct FetchedPage {
    PageOutcome outcome = PageOutcome::Failed;
    std::string text;    // 8-bit text
    std::string reason;  // 8-bit text, for the error list: "503 Service Unavailable", ...
    HttpFailure failure = HttpFailure::Other;
};

// The transport's settings for the engine's requests to a site: the site's agent and extra
// lines, the user's proxy, and the limits of a page (or of a picture).
HttpSettings EngineHttpSettings(const SiteOptions& site, const ProxySettings& proxy, bool picture = false);

// Bytes of the current answer so far and its announced size (0 when unknown).
using PageProgress = std::function<void(std::int64_t count, std::int64_t total)>;

// At most this many refresh pages are followed in a row; the last one is the answer.
inline constexpr int kMaxRefreshPages = 5;

FetchedPage FetchPageText(const std::string& url, PoliteFetch& fetch, const PageProgress& progress = {});

// What a failed answer says in the error list: a status answer by its status line without the
// protocol ("503 Service Unavailable"), any other failure by the transport's words.
std::string FailureReason(const HttpResponse& response);

#include "engine/PageFetch.h"

#include "engine/Downloader.h"
#include "toolkit/MyFunction.h"
#include "toolkit/TextCodec.h"

namespace {

const char* const kNotFoundStatusLine = "HTTP/1.1 404 Not Found";

// Pictures come from slower servers than pages.
const std::chrono::seconds kTextIdle{30};
const std::chrono::seconds kFileIdle{120};

}  // namespace

HttpSettings EngineHttpSettings(const SiteOptions& site, const ProxySettings& proxy, bool picture)
{
    HttpSettings settings;
    settings.maxRedirects = downloader::kMaxRedirects;
    settings.maxBodyBytes = picture ? downloader::kMaxFileBytes : downloader::kMaxTextBytes;
    settings.idleTimeout = picture ? kFileIdle : kTextIdle;
    settings.deadline = picture ? kPictureDeadline : kPageDeadline;
    settings.proxy = proxy;
    site.ApplyTo(settings);
    return settings;
}

std::string FailureReason(const HttpResponse& response)
{
    if (response.failure == HttpFailure::Status && !response.statusLine.empty()) {
        const std::size_t space = response.statusLine.find(' ');
        if (space != std::string::npos && response.statusLine.compare(0, 5, "HTTP/") == 0)
            return response.statusLine.substr(space + 1);
        return response.statusLine;
    }
    return response.error;
}

FetchedPage FetchPageText(const std::string& url, PoliteFetch& fetch, const PageProgress& progress)
{
    FetchedPage page;
    std::string address = url;
    for (int followed = 0;; ++followed) {
        HttpRequest request;
        request.url = address;
        request.progress = progress;
        HttpResponse answer = fetch.Perform(request);
        if (!answer.Ok()) {
            page.failure = answer.failure;
            if (answer.failure == HttpFailure::Status && answer.statusLine == kNotFoundStatusLine) {
                page.outcome = PageOutcome::NotFound;
                return page;
            }
            page.outcome = PageOutcome::Failed;
            page.reason = FailureReason(answer);
            return page;
        }
        std::string& body = answer.body;
        std::string text = !body.empty() && IsValidUtf8(body) ? Utf8ToGb(body) : std::move(body);
        // A page that refreshes to itself (or a ring of them) would be fetched for ever.
        const std::string target = followed == kMaxRefreshPages ? std::string() : RefreshPageTarget(text);
        if (target.empty()) {
            page.outcome = PageOutcome::Text;
            page.failure = HttpFailure::None;
            page.text = std::move(text);
            return page;
        }
        // Relative to the page that carried it, which is not the address asked for when a
        // redirect led there. A target that resolves to nothing is fetched as the empty
        // address, and fails.
        address = ResolveLink(
            target, answer.redirects > 0 && !answer.effectiveUrl.empty() ? answer.effectiveUrl : address);
    }
}

#include "rules/TrialFetch.h"

#include "engine/Downloader.h"
#include "toolkit/MyFunction.h"
#include "toolkit/TextCodec.h"

HttpPageSource::HttpPageSource(HttpSettings settings)
    : transport_([&] {
          settings.deadline = kPageDeadline;
          settings.maxBodyBytes = downloader::kMaxTextBytes;
          settings.maxRedirects = downloader::kMaxRedirects;
          return settings;
      }())
{
}

std::string HttpPageSource::Fetch(const std::string& address)
{
    std::string url = address;
    for (int followed = 0;; ++followed) {
        const HttpResponse answer = transport_.Get(url);
        if (answer.statusLine == "HTTP/1.1 404 Not Found")
            return kDownloadNotFound;
        if (!answer.Ok())
            return kDownloadFailed;
        std::string text = !answer.body.empty() && IsValidUtf8(answer.body) ? Utf8ToGb(answer.body) : answer.body;
        // A page that refreshes to itself (or a ring of them) would be fetched for ever.
        if (followed == downloader::kMaxRefreshPages)
            return text;
        const std::string target = RefreshPageTarget(text);
        if (target.empty())
            return text;
        url = ResolveLink(target, answer.effectiveUrl.empty() ? url : answer.effectiveUrl);
    }
}

void HttpPageSource::Abort()
{
    transport_.Abort();
}

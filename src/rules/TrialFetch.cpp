/*
 * Builds a paced page fetch over its own transport, clock and pacer, and turns each fetched page's
 * outcome into the page text or one of the two download marker texts.
 */
#include "rules/TrialFetch.h"

#include "engine/Downloader.h"
#include "engine/PageFetch.h"

HttpPageSource::HttpPageSource(HttpSettings settings, std::chrono::milliseconds interval)
    : transport_([&] {
        // The caller's agent, extra lines and proxy are kept, while the deadline, body cap and
        // redirect cap are always the engine's own.
        settings.deadline = kPageDeadline;
        settings.maxBodyBytes = downloader::kMaxTextBytes;
        settings.maxRedirects = downloader::kMaxRedirects;
        return settings;
    }())
    , fetch_(transport_, &pacer_, clock_)
{
    fetch_.SetInterval(interval);
}

std::string HttpPageSource::Fetch(const std::string& address)
{
    const FetchedPage page = FetchPageText(address, fetch_);
    switch (page.outcome) {
    case PageOutcome::Text: return page.text;
    case PageOutcome::NotFound: return kDownloadNotFound;
    // Any outcome other than text or not-found reads as a failed download.
    default: return kDownloadFailed;
    }
}

void HttpPageSource::Abort()
{
    fetch_.Stop();
}

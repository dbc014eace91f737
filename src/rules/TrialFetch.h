#pragma once
// Pages fetched for a trial of a rule through the engine's own page fetch (engine/PageFetch.h),
// so that a trial sees a site as an update does: the same outcome texts ("notfound", "downerr",
// or the page as 8-bit text), retries of a busy site, refresh pages followed, UTF-8 pages turned
// into the program's text, the site's pause kept between the trial's own requests. Blocking, on
// the caller's thread; Abort() from any other thread ends the transfer in flight and every
// later one.
#include <chrono>
#include <string>

#include "net/HttpTransport.h"
#include "net/PoliteFetch.h"
#include "net/Politeness.h"

class PageSource {
public:
    virtual ~PageSource() = default;
    // The page's text, kDownloadNotFound or kDownloadFailed.
    virtual std::string Fetch(const std::string& url) = 0;
    virtual void Abort() {}
};

class HttpPageSource : public PageSource {
public:
    // `settings` as the engine would send them to the site (agent, extra lines, proxy);
    // `interval` the site's pause between two requests.
    explicit HttpPageSource(HttpSettings settings, std::chrono::milliseconds interval = {});
    std::string Fetch(const std::string& url) override;
    void Abort() override;

private:
    HttpTransport transport_;
    RealClock clock_;
    HostPacer pacer_;
    PoliteFetch fetch_;
};

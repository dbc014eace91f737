#pragma once
// A request as a polite client makes it: after the pause the site asked for since the last
// request to its host ended, and again, after a wait, when the site says it is busy or the
// connection broke. Runs on the worker's thread; Stop() from any thread ends a wait at once and
// the transfer in flight (at once, or once it has run for a grace time).
//
//   PoliteFetch fetch(transport, &enginePacer, clock);
//   fetch.SetInterval(site.interval);
//   fetch.SetNoticeSink([](const WaitNotice& n) { post WaitNoticeText(n) to the status bar; });
//   HttpResponse answer = fetch.Perform(request);
#include <atomic>
#include <chrono>
#include <functional>
#include <string>

#include "net/HttpTransport.h"
#include "net/Politeness.h"

// A wait that is about to begin, for the status bar.
struct WaitNotice {
    std::chrono::milliseconds wait{0};
    // 0: the pause between two requests to the host; else the number of the retry to come.
    int retry = 0;
    HttpFailure failure = HttpFailure::None;  // what the last try came to (retries only)
    long status = 0;
    std::string host;
};

// "站点繁忙，30 秒后重试 (第 2 次)", "连接中断，2 秒后重试 (第 1 次)", "按站点间隔等待 2 秒"
// (8-bit text).
std::string WaitNoticeText(const WaitNotice& notice);

class PoliteFetch {
public:
    using NoticeSink = std::function<void(const WaitNotice&)>;

    // `pacer` may be null (no pause between requests). `transport`, `pacer` and `clock` must
    // outlive this object.
    PoliteFetch(HttpTransport& transport, HostPacer* pacer, WaitClock& clock, RetryPolicy policy = {});

    // The pause between two requests to the same host (0: none).
    void SetInterval(std::chrono::milliseconds interval) { interval_ = interval; }
    // Called on the fetching thread before every wait.
    void SetNoticeSink(NoticeSink sink) { notice_ = std::move(sink); }

    // Tries `request` as often as the policy allows. Before every try after the first,
    // `restart` (when set) must make the body's receiver start over; when it returns false the
    // last failure is the answer. A stop ends it with HttpFailure::Aborted.
    HttpResponse Perform(const HttpRequest& request, const std::function<bool()>& restart = {});
    // Tries the last Perform made.
    int Tries() const { return tries_; }

    // Any thread: a wait ends now, no other try begins, and the transfer in flight is aborted
    // once it has run for `grace` (at once with 0). Holds until Reset().
    void Stop(std::chrono::milliseconds grace = std::chrono::milliseconds(0));
    void Reset();
    bool Stopped() const { return stop_.Stopped(); }

private:
    HttpTransport& transport_;
    HostPacer* pacer_;
    WaitClock& clock_;
    RetryPolicy policy_;
    std::chrono::milliseconds interval_{0};
    NoticeSink notice_;
    StopSignal stop_;
    int tries_ = 0;
};

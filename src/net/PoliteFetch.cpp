/*
 * Runs one request through pacing, transfer and retries. Perform asks the shared pacer when the
 * host may next be contacted, waits on the clock under the stop signal, runs the transport, then
 * reports the end time back to the pacer. The retry policy then decides whether to wait and loop
 * again. Stop and Reset change the stop signal and the transport's abort state together, so a wait
 * and a transfer in flight end alike.
 */
#include "net/PoliteFetch.h"

#include "toolkit/TextCodec.h"

namespace {

// For example, 1001 ms gives (1001 + 999) / 1000 = 2 seconds.
std::string SecondsText(std::chrono::milliseconds wait)
{
    // Rounded up: a wait of 300 ms is "1 秒", never "0 秒".
    const long long seconds = (wait.count() + 999) / 1000;
    return std::to_string(seconds) + Utf8ToGb(" 秒");
}

// Only failure and error are overwritten, so a stop during a retry wait still returns the status
// and headers of the last try.
HttpResponse StoppedAnswer(HttpResponse response = {})
{
    response.failure = HttpFailure::Aborted;
    response.error = Utf8ToGb("下载已停止");
    return response;
}

}  // namespace

std::string WaitNoticeText(const WaitNotice& notice)
{
    // Retry 0 is the pacing pause, which has no failure to name.
    if (notice.retry == 0)
        return Utf8ToGb("按站点间隔等待 ") + SecondsText(notice.wait);
    // Any other failure, 429 and 503 statuses included, gets the busy-site text.
    const char* cause = "站点繁忙，";
    if (notice.failure == HttpFailure::Reset)
        cause = "连接中断，";
    else if (notice.failure == HttpFailure::ConnectTimeout || notice.failure == HttpFailure::IdleTimeout)
        cause = "连接超时，";
    return Utf8ToGb(cause) + SecondsText(notice.wait) + Utf8ToGb("后重试 (第 ") +
           std::to_string(notice.retry) + Utf8ToGb(" 次)");
}

PoliteFetch::PoliteFetch(HttpTransport& transport, HostPacer* pacer, WaitClock& clock, RetryPolicy policy)
    : transport_(transport), pacer_(pacer), clock_(clock), policy_(policy)
{}

void PoliteFetch::Stop(std::chrono::milliseconds grace)
{
    stop_.Stop();
    if (grace.count() > 0)
        transport_.AbortAfter(grace);
    else
        transport_.Abort();
}

void PoliteFetch::Reset()
{
    stop_.Reset();
    transport_.ResetAbort();
}

HttpResponse PoliteFetch::Perform(const HttpRequest& request, const std::function<bool()>& restart)
{
    const std::string host = PacingHost(request.url);
    const bool post = request.postBody.has_value();
    // Reset on each call, so Tries() counts only this Perform.
    tries_ = 0;
    for (;;) {
        if (pacer_) {
            // Pacing runs before every try, retries included, so a retry never shortens the host's
            // interval.
            const SteadyTime start = pacer_->NextStart(host, interval_);
            const SteadyTime now = clock_.Now();
            if (start > now) {
                if (notice_)
                    notice_({std::chrono::ceil<std::chrono::milliseconds>(start - now), 0, HttpFailure::None,
                             0, host});
                // A stop during the pause gives an empty aborted answer, since no try was made.
                if (!clock_.WaitUntil(start, stop_))
                    return StoppedAnswer();
            }
        }
        if (stop_.Stopped())
            return StoppedAnswer();
        ++tries_;
        HttpResponse response = transport_.Perform(request);
        // Recorded after every try, failed or not, so the host's next pause counts from this end.
        if (pacer_)
            pacer_->RequestEnded(host, clock_.Now());
        const auto delay = policy_.NextDelay(response, tries_, post, clock_.WallNow());
        // A stop during the transfer returns the transport's answer as it came.
        if (!delay || stop_.Stopped())
            return response;
        if (notice_)
            notice_({*delay, tries_, response.failure, response.status, host});
        if (!clock_.WaitUntil(clock_.Now() + *delay, stop_))
            return StoppedAnswer(std::move(response));
        // Runs after the wait, just before the next try; a false return gives back the failed
        // answer, not an aborted one.
        if (restart && !restart())
            return response;
    }
}

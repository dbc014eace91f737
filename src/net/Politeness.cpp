/*
 * Implements the waiting and retry rules. StopSignal guards a flag with a mutex and a condition
 * variable so that any thread can end a wait, and RealClock passes its waits to that signal.
 * HostPacer keeps the latest request end per host under its own lock. ParseRetryAfter feeds
 * RetryPolicy::NextDelay, which caps both the number of tries and the wait a site asks for.
 */
#include "net/Politeness.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>

#include "net/HttpTransport.h"

void StopSignal::Stop()
{
    std::lock_guard lock(mutex_);
    stopped_ = true;
    // Every thread blocked in WaitUntil wakes and rechecks stopped_ under the lock.
    woken_.notify_all();
}

void StopSignal::Reset()
{
    std::lock_guard lock(mutex_);
    stopped_ = false;
}

bool StopSignal::Stopped() const
{
    std::lock_guard lock(mutex_);
    return stopped_;
}

bool StopSignal::WaitUntil(SteadyTime until)
{
    std::unique_lock lock(mutex_);
    // A predicate wait returns the predicate's final value, so the negation is true only when the
    // full time passed without a stop; a stop set before the call returns false at once.
    return !woken_.wait_until(lock, until, [this] { return stopped_; });
}

SteadyTime RealClock::Now() const
{
    return std::chrono::steady_clock::now();
}

WallTime RealClock::WallNow() const
{
    return std::chrono::system_clock::now();
}

bool RealClock::WaitUntil(SteadyTime until, StopSignal& stop)
{
    return stop.WaitUntil(until);
}

SteadyTime HostPacer::NextStart(const std::string& host, std::chrono::milliseconds interval) const
{
    std::lock_guard lock(mutex_);
    const auto found = lastEnd_.find(host);
    if (found == lastEnd_.end() || interval.count() <= 0)
        return SteadyTime::min();
    return found->second + interval;
}

void HostPacer::RequestEnded(const std::string& host, SteadyTime at)
{
    std::lock_guard lock(mutex_);
    // A new host starts from a default time point that the max replaces; keeping the maximum means
    // a worker reporting an older end never moves the host's last end backwards.
    SteadyTime& last = lastEnd_[host];
    last = std::max(last, at);
}

std::optional<std::chrono::milliseconds> ParseRetryAfter(const std::string& value, WallTime now)
{
    std::size_t begin = value.find_first_not_of(" \t");
    std::size_t end = value.find_last_not_of(" \t");
    if (begin == std::string::npos)
        return std::nullopt;
    const std::string text = value.substr(begin, end - begin + 1);
    // Only all-digit text takes the seconds path; a sign, a decimal point or inner spaces send it
    // to the date parser instead.
    if (std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        long long seconds = 0;
        const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
        // A number too long for the type is a very long wait all the same.
        if (error == std::errc::result_out_of_range)
            return std::chrono::milliseconds(std::chrono::hours(24 * 365));
        if (error != std::errc() || stop != text.data() + text.size())
            return std::nullopt;
        // Capping at 2^40 seconds keeps the multiplication by 1000 inside long long; "120" gives
        // 120000 ms.
        return std::chrono::milliseconds(std::min<long long>(seconds, 1LL << 40) * 1000);
    }
    const time_t date = curl_getdate(text.c_str(), nullptr);
    if (date == -1)
        return std::nullopt;
    const auto wait =
        std::chrono::ceil<std::chrono::milliseconds>(std::chrono::system_clock::from_time_t(date) - now);
    // A date already past gives a negative difference, clamped to zero, so the retry comes at
    // once.
    return std::max(wait, std::chrono::milliseconds(0));
}

bool RetryPolicy::IsRetryable(const HttpResponse& response, bool post)
{
    switch (response.failure) {
    // Any other status failure ends the tries.
    case HttpFailure::Status: return response.status == 429 || response.status == 503;
    case HttpFailure::Reset:
    case HttpFailure::ConnectTimeout:
    case HttpFailure::IdleTimeout: return !post;
    default: return false;
    }
}

std::optional<std::chrono::milliseconds> RetryPolicy::NextDelay(const HttpResponse& response, int tries,
                                                                bool post, WallTime now) const
{
    // With maxTries 3, tries == 3 gives none, so at most three transfers run.
    if (tries >= maxTries || !IsRetryable(response, post))
        return std::nullopt;
    // Only status failures read the header; a value ParseRetryAfter rejects, such as an empty one,
    // falls through to the fixed delays.
    if (response.failure == HttpFailure::Status)
        if (const auto asked = ParseRetryAfter(response.Header("Retry-After"), now))
            return std::min(*asked, maxRetryAfter);
    // After try 1 the wait is firstDelay (2000 ms); after try 2 it is secondDelay (4000 ms).
    return tries <= 1 ? firstDelay : secondDelay;
}

/*
 * Tests, without a network, the parts PoliteFetch is built from: ParseRetryAfter,
 * RetryPolicy::NextDelay, HostPacer and StopSignal. A fixed wall time, kNow, is passed in so that
 * date values yield exact waits.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "net/HttpTransport.h"
#include "net/Politeness.h"

namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

// Adds the Retry-After header only when a value is given, so the plain cases carry no header
// rather than an empty one.
HttpResponse Failed(HttpFailure failure, long status = 0, std::string retryAfter = "")
{
    HttpResponse response;
    response.failure = failure;
    response.status = status;
    if (!retryAfter.empty())
        response.headers.emplace_back("Retry-After", retryAfter);
    return response;
}

// A fixed wall clock: Sun, 13 Dec 2026 06:00:00 GMT.
const WallTime kNow = std::chrono::system_clock::from_time_t(1797141600);

// A value is either a non-negative whole number of seconds, with surrounding spaces allowed, or an
// HTTP-date measured from the given wall time. A date already past gives 0. Empty, wordy, negative
// or fractional values give nullopt.
TEST(RetryAfter, SecondsAndDates)
{
    struct Case {
        std::string value;
        std::optional<milliseconds> wait;
    } cases[] = {
        {"2", 2000ms},
        {" 120 ", 120000ms},
        {"0", 0ms},
        {"Sun, 13 Dec 2026 06:00:30 GMT", 30000ms},
        {"Sun, 13 Dec 2026 05:59:00 GMT", 0ms},  // already past
        {"", std::nullopt},
        {"soon", std::nullopt},
        {"-5", std::nullopt},
        {"1.5", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseRetryAfter(c.value, kNow), c.wait) << c.value;
    // A count too large for long still gives a long wait rather than being rejected or wrapping
    // round.
    EXPECT_GT(*ParseRetryAfter("99999999999999999999999", kNow), 24h) << "too long for the type is long";
}

// NextDelay takes the response, the tries made so far, whether the request is a POST, and the wall
// time. It returns nullopt to mean give up. For example, tries=1 gives the first delay of 2000ms
// and tries=2 gives 4000ms. tries=3 gives nullopt even when Retry-After asks for 1 s. A readable
// Retry-After replaces the default and is capped at 300000ms, while an unreadable one falls back
// to the default. A POST is retried only after a busy refusal, since a cut-off POST may have been
// taken.
TEST(RetryPolicy, WaitsAsTheSiteAsksOrTwoThenFourSecondsAtMostThreeTries)
{
    const RetryPolicy policy;
    struct Case {
        const char* what;
        HttpResponse response;
        int tries;
        bool post;
        std::optional<milliseconds> wait;
    } cases[] = {
        {"429 asks for 2 s", Failed(HttpFailure::Status, 429, "2"), 1, false, 2000ms},
        {"503 asks by date", Failed(HttpFailure::Status, 503, "Sun, 13 Dec 2026 06:00:10 GMT"), 1, false,
         10000ms},
        {"capped at 5 minutes", Failed(HttpFailure::Status, 429, "100000"), 1, false, 300000ms},
        {"503 without a word", Failed(HttpFailure::Status, 503), 1, false, 2000ms},
        {"then 4 s", Failed(HttpFailure::Status, 503), 2, false, 4000ms},
        {"an unreadable Retry-After", Failed(HttpFailure::Status, 503, "later"), 2, false, 4000ms},
        {"three tries in all", Failed(HttpFailure::Status, 503, "1"), 3, false, std::nullopt},
        {"a reset", Failed(HttpFailure::Reset), 1, false, 2000ms},
        {"an idle time-out", Failed(HttpFailure::IdleTimeout), 2, false, 4000ms},
        {"a connect time-out", Failed(HttpFailure::ConnectTimeout), 1, false, 2000ms},
        {"the deadline is the end", Failed(HttpFailure::Deadline), 1, false, std::nullopt},
        {"500 is no request to wait", Failed(HttpFailure::Status, 500), 1, false, std::nullopt},
        {"404", Failed(HttpFailure::Status, 404), 1, false, std::nullopt},
        {"refused", Failed(HttpFailure::Refused), 1, false, std::nullopt},
        {"a proxy that is down", Failed(HttpFailure::Proxy), 1, false, std::nullopt},
        {"a stop", Failed(HttpFailure::Aborted), 1, false, std::nullopt},
        {"a POST refused as busy was not taken", Failed(HttpFailure::Status, 429, "1"), 1, true, 1000ms},
        {"a POST cut off may have been taken", Failed(HttpFailure::Reset), 1, true, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(policy.NextDelay(c.response, c.tries, c.post, kNow), c.wait) << c.what;

    // The delay and cap fields are public and replace the defaults. The 100ms cap here applies
    // even to a Retry-After of 2 s.
    RetryPolicy quick;
    quick.firstDelay = 20ms;
    quick.secondDelay = 40ms;
    quick.maxRetryAfter = 100ms;
    EXPECT_EQ(quick.NextDelay(Failed(HttpFailure::Status, 503), 2, false, kNow), 40ms);
    EXPECT_EQ(quick.NextDelay(Failed(HttpFailure::Status, 429, "2"), 1, false, kNow), 100ms);
}

// NextStart returns SteadyTime::min() when there is nothing to wait for: no request recorded, a
// zero interval, or another host. The late report of t0 + 1s is ignored because the later end, t0
// + 2s, is kept. That gives t0 + 2s + 500ms = t0 + 2500ms.
TEST(HostPacer, TheIntervalCountsFromTheEndOfTheLastRequestToTheSameHost)
{
    HostPacer pacer;
    // A fixed point an hour past the clock's epoch, so the pacer can be checked without real time
    // passing.
    const SteadyTime t0 = SteadyTime() + 1h;
    EXPECT_EQ(pacer.NextStart("a.com", 500ms), SteadyTime::min()) << "nothing asked yet";
    pacer.RequestEnded("a.com", t0);
    EXPECT_EQ(pacer.NextStart("a.com", 500ms), t0 + 500ms);
    EXPECT_EQ(pacer.NextStart("a.com", 0ms), SteadyTime::min());
    EXPECT_EQ(pacer.NextStart("b.com", 500ms), SteadyTime::min()) << "other hosts do not wait";
    pacer.RequestEnded("a.com", t0 + 2s);
    pacer.RequestEnded("a.com", t0 + 1s);  // a worker that ended earlier reports late
    EXPECT_EQ(pacer.NextStart("a.com", 500ms), t0 + 2500ms);
}

// WaitUntil returns true after a full wait when not stopped. Once stopped, it returns false at
// once even for an hour's deadline. Reset clears the stopped state.
TEST(StopSignal, EndsAWaitAtOnceAndStaysStopped)
{
    StopSignal stop;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(stop.WaitUntil(start + 30ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
    stop.Stop();
    EXPECT_FALSE(stop.WaitUntil(std::chrono::steady_clock::now() + 1h));
    stop.Reset();
    EXPECT_FALSE(stop.Stopped());
}

}  // namespace

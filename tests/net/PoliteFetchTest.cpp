/*
 * Tests PoliteFetch, which wraps an HttpTransport with retries after busy or broken answers,
 * per-host pacing through a HostPacer, wait notices and a stop. FakeNovelSite serves scripted
 * answer sequences, and SkippingClock records each back-off wait without spending the time. Most
 * checks compare three things with each case's expectations: the recorded waits, the requests the
 * site saw and PoliteFetch::Tries. The stop test and the pacing test use RealClock instead,
 * because they measure real elapsed time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/PoliteFetch.h"
#include "support/FakeNovelSite.h"
#include "toolkit/TextCodec.h"

namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using Page = FakeNovelSite::Page;

// The machine's clock, except that a wait only notes how long it was asked to be and moves the
// clock on by that much at once.
class SkippingClock : public WaitClock {
public:
    // Both clocks add the same skipped_ amount. A steady deadline and a Retry-After date read
    // against the wall clock therefore stay consistent after a skip.
    SteadyTime Now() const override { return std::chrono::steady_clock::now() + skipped_; }
    WallTime WallNow() const override { return std::chrono::system_clock::now() + skipped_; }
    bool WaitUntil(SteadyTime until, StopSignal& stop) override
    {
        // Rounds up to whole milliseconds, so a wait of 1999.4 ms is recorded as 2000ms and
        // matches the expectation tables. A deadline already past gives zero or less.
        const auto wait = std::chrono::ceil<milliseconds>(until - Now());
        // Every call is recorded, even one that would not wait. Comparing with a case's list
        // therefore also catches extra calls.
        waits.push_back(wait);
        // Only a positive wait moves the clock on, so a past deadline never moves time backwards.
        if (wait > 0ms)
            skipped_ += wait;
        // Nothing blocks here, so a stop is only checked, never waited for. The result is false
        // once a stop has been requested.
        return !stop.Stopped();
    }

    std::vector<milliseconds> waits;

private:
    // Total time skipped so far. It starts at zero, so the clock begins equal to the machine's
    // clock.
    std::chrono::steady_clock::duration skipped_{0};
};

// The "busy" body lets the failing cases check that the final body is not the success body.
Page Status(int status, std::vector<std::pair<std::string, std::string>> headers = {})
{
    Page page;
    page.status = status;
    page.body = "busy";
    page.headers = std::move(headers);
    return page;
}

// Leaves the status at the Page default, which every case here expects to be fetched as a success.
Page Ok()
{
    Page page;
    page.body = "<html>done</html>";
    return page;
}

Page Reset()
{
    Page page;
    page.reset = true;
    return page;
}

// Formats now plus ahead as an HTTP-date in GMT. It uses POSIX gmtime_r and has whole-second
// precision, so the wait derived from it can fall up to a second short.
std::string HttpDateIn(std::chrono::seconds ahead)
{
    const std::time_t at = std::time(nullptr) + ahead.count();
    char text[64];
    std::tm parts{};
    gmtime_r(&at, &parts);
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return text;
}

// Each case lists the site's answers in order, the waits expected between tries and the outcome.
// For example, "503 twice" waits 2000 then 4000 ms and gets the third answer. "three failures"
// gives up after the third 503, so its Ok is never requested. Retry-After 100000 s is cut to
// 300000 ms. A 500 gets no retry at all.
TEST(PoliteFetch, RetriesBusyAndBrokenAnswersAsThePolicySays)
{
    struct Case {
        const char* what;
        std::vector<Page> answers;
        std::vector<milliseconds> waits;
        bool ok;
    } cases[] = {
        {"429 with Retry-After: 2", {Status(429, {{"Retry-After", "2"}}), Ok()}, {2000ms}, true},
        {"Retry-After: 100000 is capped", {Status(429, {{"Retry-After", "100000"}}), Ok()}, {300000ms}, true},
        {"503 twice, then an answer", {Status(503), Status(503), Ok()}, {2000ms, 4000ms}, true},
        {"a reset connection, then an answer", {Reset(), Ok()}, {2000ms}, true},
        {"three failures", {Status(503), Status(503), Status(503), Ok()}, {2000ms, 4000ms}, false},
        {"500 is final at once", {Status(500), Ok()}, {}, false},
    };
    for (const Case& c : cases) {
        // Everything is built fresh per case, so no answer sequence, pacer record or try count
        // carries over.
        FakeNovelSite site;
        site.SetSequence("/page.htm", c.answers);
        HttpTransport http;
        SkippingClock clock;
        HostPacer pacer;
        PoliteFetch fetch(http, &pacer, clock);
        HttpRequest request;
        request.url = site.Address("/page.htm");
        const HttpResponse answer = fetch.Perform(request);
        EXPECT_EQ(answer.Ok(), c.ok) << c.what << ": " << GbToUtf8(answer.error);
        if (c.ok)
            EXPECT_EQ(answer.body, "<html>done</html>") << c.what;
        else
            EXPECT_TRUE(answer.body != "<html>done</html>" && !answer.error.empty()) << c.what;
        EXPECT_EQ(clock.waits, c.waits) << c.what;
        // One wait comes before every retry, so the site sees one request more than there were
        // waits.
        EXPECT_EQ(site.Requests().size(), c.waits.size() + 1) << c.what;
        // Tries counts the requests made by this Perform, including the first.
        EXPECT_EQ(fetch.Tries(), static_cast<int>(c.waits.size()) + 1) << c.what;
    }
}

// The first 503 asks for a wait by HTTP-date, about 3 s ahead. The second 503 gives no
// Retry-After, so the policy falls back to its second-try delay of 4000ms. A notice is expected
// for each of the two waits.
TEST(PoliteFetch, HonoursARetryAfterDateAndSaysWhatItWaitsFor)
{
    FakeNovelSite site;
    site.SetSequence("/page.htm", {Status(503, {{"Retry-After", HttpDateIn(3s)}}), Status(503), Ok()});
    HttpTransport http;
    SkippingClock clock;
    // With no pacer, the only waits recorded are the back-off waits.
    PoliteFetch fetch(http, nullptr, clock);
    std::vector<std::string> notices;
    fetch.SetNoticeSink(
        [&notices](const WaitNotice& notice) { notices.push_back(GbToUtf8(WaitNoticeText(notice))); });
    HttpRequest request;
    request.url = site.Address("/page.htm");
    ASSERT_TRUE(fetch.Perform(request).Ok());

    ASSERT_EQ(clock.waits.size(), 2u);
    // The lower bound allows for the date losing its fraction of a second and for time passing
    // between formatting and parsing.
    EXPECT_GE(clock.waits[0], 1900ms);  // the date has whole seconds
    EXPECT_LE(clock.waits[0], 3000ms);
    EXPECT_EQ(clock.waits[1], 4000ms);
    ASSERT_EQ(notices.size(), 2u);
    // The second notice states the 4-second delay and try number 2.
    EXPECT_EQ(notices[1], "站点繁忙，4 秒后重试 (第 2 次)");
}

// The request streams its body into a sink. The callback passed to Perform runs before a retry, so
// the receiver can start over. If the callback returns false, Perform gives up and returns the
// failed answer.
TEST(PoliteFetch, ARetryStartsTheReceiverOverOrGivesUpWhenItCannot)
{
    FakeNovelSite site;
    site.SetSequence("/pic.jpg", {Status(503), Ok()});
    HttpTransport http;
    SkippingClock clock;
    PoliteFetch fetch(http, nullptr, clock);
    std::string file;
    int restarts = 0;
    HttpRequest request;
    request.url = site.Address("/pic.jpg");
    request.sink = [&file](const char* data, std::size_t size) {
        file.append(data, size);
        return true;
    };
    EXPECT_TRUE(fetch
                    .Perform(request,
                             [&] {
                                 ++restarts;
                                 // Clearing keeps whatever the failed try wrote from staying in
                                 // front of the retried content.
                                 file.clear();
                                 return true;
                             })
                    .Ok());
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(file, "<html>done</html>");

    site.SetSequence("/pic.jpg", {Status(503), Ok()});
    // The refusal ends the fetch with the 503 and no retry. The site has now seen two requests
    // from the first Perform and one from this one.
    EXPECT_EQ(fetch.Perform(request, [] { return false; }).status, 503);
    EXPECT_EQ(site.Requests().size(), 3u);
}

// Uses RealClock because the point is that Stop, called from another thread, interrupts a real
// 30-second Retry-After wait.
TEST(PoliteFetch, AStopEndsABackOffWaitAtOnceAndNothingMoreIsFetched)
{
    FakeNovelSite site;
    site.SetSequence("/page.htm", {Status(503, {{"Retry-After", "30"}}), Ok()});
    HttpTransport http;
    RealClock clock;
    PoliteFetch fetch(http, nullptr, clock);
    bool waiting = false;
    std::mutex mutex;
    std::condition_variable noticed;
    // The notice sink runs on the fetching thread when the back-off wait begins. The mutex and
    // condition variable hand that moment over to the stopper thread.
    fetch.SetNoticeSink([&](const WaitNotice&) {
        std::lock_guard lock(mutex);
        waiting = true;
        noticed.notify_all();
    });
    std::chrono::steady_clock::time_point stoppedAt;
    std::thread stopper([&] {
        std::unique_lock lock(mutex);
        // The 10-second limit keeps the test from hanging if no notice ever arrives. The 100 ms
        // sleep after it places the stop inside the wait.
        noticed.wait_for(lock, 10s, [&] { return waiting; });
        std::this_thread::sleep_for(100ms);
        stoppedAt = std::chrono::steady_clock::now();
        fetch.Stop();
    });
    HttpRequest request;
    request.url = site.Address("/page.htm");
    const HttpResponse answer = fetch.Perform(request);
    const auto ended = std::chrono::steady_clock::now();
    stopper.join();

    EXPECT_EQ(answer.failure, HttpFailure::Aborted);
    // Ending within 300 ms of the stop shows the wait was cut short and did not run its 30 s.
    EXPECT_LT(ended - stoppedAt, 300ms);
    EXPECT_EQ(site.Requests().size(), 1u);
    // The stop persists: a later Perform is aborted and sends no request.
    EXPECT_EQ(fetch.Perform(request).failure, HttpFailure::Aborted) << "stays stopped";
    EXPECT_EQ(site.Requests().size(), 1u);
}

// Each loop pass builds a new transport and PoliteFetch, as separate downloads would. Only the
// pacer and the connection share carry over, so the interval can only come from the HostPacer. The
// gap is measured on the slow site's own record, from when it answered one request to when the
// next arrived, so transport time does not count.
TEST(PoliteFetch, KeepsTheIntervalPerHostOnTheSitesOwnClock)
{
    FakeNovelSite slow, other;
    for (const char* path : {"/1.htm", "/2.htm", "/3.htm"}) {
        slow.SetPage(path, "page");
        other.SetPage(path, "page");
    }
    HttpConnectionShare share;
    HostPacer pacer;
    RealClock clock;
    const auto interval = 300ms;
    std::vector<milliseconds> otherTook;
    for (const char* path : {"/1.htm", "/2.htm", "/3.htm"}) {
        // A transport per download, as the engine's workers have; the pacer is what they share.
        HttpTransport http({}, &share);
        PoliteFetch fetch(http, &pacer, clock);
        fetch.SetInterval(interval);
        HttpRequest request;
        request.url = slow.Address(path);
        ASSERT_TRUE(fetch.Perform(request).Ok());
        request.url = other.Address(path);
        // A zero interval for the other site. Its request must go at once, even right after a
        // paced request to the slow site.
        fetch.SetInterval(0ms);
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(fetch.Perform(request).Ok());
        otherTook.push_back(
            std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start));
    }
    const auto requests = slow.Requests();
    ASSERT_EQ(requests.size(), 3u);
    for (std::size_t i = 1; i < requests.size(); ++i)
        EXPECT_GE(requests[i].arrived - requests[i - 1].answered, interval) << i;
    for (const milliseconds took : otherTook)
        EXPECT_LT(took, 200ms) << "another host does not wait";
}

// Each notice holds the delay, the try number, the failure, the status and the host. A try of 0
// with HttpFailure::None is a pacing wait, not a retry. A delay of 1500 ms is shown as 2 seconds.
TEST(PoliteFetch, WaitNoticesSayWhatTheWaitIsFor)
{
    struct Case {
        WaitNotice notice;
        const char* text;
    } cases[] = {
        {{1500ms, 0, HttpFailure::None, 0, "a.com"}, "按站点间隔等待 2 秒"},
        {{30000ms, 2, HttpFailure::Status, 503, "a.com"}, "站点繁忙，30 秒后重试 (第 2 次)"},
        {{2000ms, 1, HttpFailure::Reset, 0, "a.com"}, "连接中断，2 秒后重试 (第 1 次)"},
        {{4000ms, 2, HttpFailure::IdleTimeout, 0, "a.com"}, "连接超时，4 秒后重试 (第 2 次)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GbToUtf8(WaitNoticeText(c.notice)), c.text);
}

}  // namespace

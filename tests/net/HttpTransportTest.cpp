/*
 * Drives HttpTransport against local fake servers and checks what each request reports back: the
 * final answer after redirects, the failure kind with its error text, time limits, and aborts from
 * another thread. It also checks which request headers are sent, bodies handed to a sink instead
 * of stored, connection reuse through a shared HttpConnectionShare, and form posts with session
 * cookies. Each test builds its own fake site or forum, so no requests, cookies or abort state
 * carry over between tests.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "net/HttpTransport.h"
#include "support/FakeForum.h"
#include "support/FakeNovelSite.h"
#include "support/ProxyServers.h"
#include "toolkit/TextCodec.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Error texts are GB-encoded, so UTF-8 literals are turned into GB before they are searched for.
std::string G(const char* utf8)
{
    return Utf8ToGb(utf8);
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Builds a fake page from a status, a body and extra response headers.
FakeNovelSite::Page Answer(int status, std::string body = "",
                           std::vector<std::pair<std::string, std::string>> headers = {})
{
    FakeNovelSite::Page page;
    page.status = status;
    page.body = std::move(body);
    page.headers = std::move(headers);
    return page;
}

TEST(HttpTransport, ReportsTheFinalAnswerAfterRedirects)
{
    FakeNovelSite site;
    site.SetRedirect("/old.htm", "/new.htm");
    site.Set("/new.htm", Answer(200, "<html>new</html>", {{"X-Site", "yes"}}));

    HttpTransport http;
    const HttpResponse answer = http.Get(site.Address("/old.htm"));

    EXPECT_TRUE(answer.Ok()) << GbToUtf8(answer.error);
    EXPECT_EQ(answer.body, "<html>new</html>");
    EXPECT_EQ(answer.statusLine, "HTTP/1.1 200 OK");
    // Header lookup ignores case: "x-site" finds the X-Site header.
    EXPECT_EQ(answer.Header("x-site"), "yes");
    EXPECT_EQ(answer.effectiveUrl, site.Address("/new.htm"));
    EXPECT_EQ(answer.redirects, 1);
    EXPECT_TRUE(answer.error.empty());

    // Without following, the redirect itself is the answer, and a failure that says so.
    http.Settings().followRedirects = false;
    const HttpResponse redirect = http.Get(site.Address("/old.htm"));
    EXPECT_EQ(redirect.failure, HttpFailure::Status);
    EXPECT_EQ(redirect.statusLine, "HTTP/1.1 302 Found");
    EXPECT_EQ(redirect.Header("Location"), "/new.htm");
}

TEST(HttpTransport, FailuresSayWhatHappened)
{
    FakeNovelSite site;
    site.SetStatus("/busy.htm", 503);
    // The custom reason phrase shows up verbatim in the error's status line.
    site.SetStatus("/teapot.htm", 404, "Nicht gefunden");
    FakeNovelSite::Page reset;
    reset.reset = true;
    site.Set("/reset.htm", reset);
    // The 5000-byte body is over the 1000-byte maxBodyBytes set below, so it gives TooLarge.
    site.SetPage("/big.htm", std::string(5000, 'x'));
    // A free port with no listener gives a refused connection.
    const std::string refused = "http://127.0.0.1:" + std::to_string(ProxyServer::FreePort()) + "/";

    struct Case {
        std::string url;
        HttpFailure failure;
        std::string mentions;
    } cases[] = {
        {site.Address("/busy.htm"), HttpFailure::Status, "HTTP/1.1 503 Service Unavailable"},
        {site.Address("/teapot.htm"), HttpFailure::Status, "HTTP/1.1 404 Nicht gefunden"},
        {site.Address("/reset.htm"), HttpFailure::Reset, G("连接中断")},
        {site.Address("/big.htm"), HttpFailure::TooLarge, G("上限")},
        {refused, HttpFailure::Refused, G("拒绝连接")},
        // A redirect, or a refresh page's target, must never read a local file.
        {"file:///etc/hostname", HttpFailure::Other, "file:///etc/hostname"},
    };
    HttpSettings settings;
    settings.maxBodyBytes = 1000;
    settings.compressed = false;
    for (const Case& c : cases) {
        // A new transport for each case keeps each case's outcome on its own.
        HttpTransport http(settings);
        const HttpResponse answer = http.Get(c.url);
        EXPECT_EQ(answer.failure, c.failure) << c.url;
        EXPECT_TRUE(Contains(answer.error, c.mentions)) << c.url << ": " << GbToUtf8(answer.error);
    }
    // The host names the site in a broken connection's text.
    HttpTransport http(settings);
    EXPECT_TRUE(Contains(http.Get(site.Address("/reset.htm")).error, site.Host()));
}

TEST(HttpTransport, ADeadlineEndsAnAnswerThatTrickles)
{
    FakeNovelSite site;
    FakeNovelSite::Page slow;
    // Sending 2 bytes every 100 ms, 1000 bytes would take 50 s. The 800 ms deadline ends the
    // transfer between 750 ms and 2 s, and its text gives the limit in milliseconds.
    slow.body = std::string(1000, 'x');
    slow.trickleBytes = 2;
    slow.trickleMs = 100;
    site.Set("/slow.htm", slow);

    HttpSettings settings;
    settings.deadline = 800ms;
    HttpTransport http(settings);
    const auto start = Clock::now();
    const HttpResponse answer = http.Get(site.Address("/slow.htm"));
    const auto took = Clock::now() - start;

    EXPECT_EQ(answer.failure, HttpFailure::Deadline);
    EXPECT_TRUE(Contains(answer.error, G("800 毫秒"))) << GbToUtf8(answer.error);
    EXPECT_GE(took, 750ms);
    EXPECT_LT(took, 2s);
}

TEST(HttpTransport, AnIdleAnswerTimesOut)
{
    FakeNovelSite site;
    FakeNovelSite::Page stalled;
    stalled.body = "xxxx";
    stalled.trickleBytes = 1;
    // One byte is sent and then nothing for 10 s, which is longer than the 1 s idle timeout.
    stalled.trickleMs = 10000;
    site.Set("/stalled.htm", stalled);

    HttpSettings settings;
    settings.idleTimeout = 1s;
    HttpTransport http(settings);
    const HttpResponse answer = http.Get(site.Address("/stalled.htm"));
    EXPECT_EQ(answer.failure, HttpFailure::IdleTimeout);
    EXPECT_TRUE(Contains(answer.error, G("1 秒没有传来数据"))) << GbToUtf8(answer.error);
}

TEST(HttpTransport, AbortEndsATransferAtOnceAndAbortAfterLetsAQuickOneFinish)
{
    FakeNovelSite site;
    site.SetPage("/page.htm", "<html>page</html>");
    site.Hold("/held.htm");
    HttpTransport http;

    // Abort is called from another thread only once the server holds the request, so it ends a
    // transfer already in progress. The transport then stays aborted, even for a quick page, until
    // ResetAbort is called.
    std::thread stopper([&] {
        site.WaitUntilHeld();
        http.Abort();
    });
    const auto start = Clock::now();
    const HttpResponse aborted = http.Get(site.Address("/held.htm"));
    stopper.join();
    EXPECT_EQ(aborted.failure, HttpFailure::Aborted);
    EXPECT_LT(Clock::now() - start, 2s);
    EXPECT_EQ(http.Get(site.Address("/page.htm")).failure, HttpFailure::Aborted) << "stays aborted";
    site.Release();

    http.ResetAbort();
    // AbortAfter lets the quick page finish within 1.5 s but ends the held request after about
    // that long (1400 ms to 3 s).
    http.AbortAfter(1500ms);
    EXPECT_TRUE(http.Get(site.Address("/page.htm")).Ok());
    site.Hold("/held.htm");
    const auto slowStart = Clock::now();
    EXPECT_EQ(http.Get(site.Address("/held.htm")).failure, HttpFailure::Aborted);
    const auto took = Clock::now() - slowStart;
    EXPECT_GE(took, 1400ms);
    EXPECT_LT(took, 3s);
    site.Release();
}

TEST(HttpTransport, SendsTheAgentAndHeadersItIsGivenAndNothingThatBreaksALine)
{
    FakeNovelSite site;
    site.SetPage("/page.htm", "<html>page</html>");

    HttpTransport defaults;
    ASSERT_TRUE(defaults.Get(site.Address("/page.htm")).Ok());

    HttpSettings settings;
    settings.userAgent = "Mozilla/5.0 Test";
    // The two well-formed headers are sent. The one holding CR LF and the one without a colon are
    // left out completely, so neither X-Bad nor X-Injected reaches the site.
    settings.headers = {"Cookie: session=abc", "Referer: http://example.com/", "X-Bad: a\r\nX-Injected: 1",
                        "no colon"};
    HttpTransport http(settings);
    ASSERT_TRUE(http.Get(site.Address("/page.htm")).Ok());

    const auto requests = site.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].userAgent, HttpSettings::kDefaultUserAgent);
    EXPECT_EQ(requests[0].Header("Cookie"), "");
    EXPECT_EQ(requests[1].userAgent, "Mozilla/5.0 Test");
    EXPECT_EQ(requests[1].Header("Cookie"), "session=abc");
    EXPECT_EQ(requests[1].Header("Referer"), "http://example.com/");
    EXPECT_EQ(requests[1].Header("X-Bad"), "");
    EXPECT_EQ(requests[1].Header("X-Injected"), "");
}

TEST(HttpTransport, ASinkGetsOnlyASuccessfulBodyAndCanRefuseIt)
{
    FakeNovelSite site;
    site.SetFile("/pic.jpg", std::string(3000, 'p'), "image/jpeg");
    site.SetStatus("/gone.jpg", 500);

    std::string received;
    std::int64_t lastCount = 0;
    HttpRequest request;
    // The sink receives the body in pieces, and the response's body stays empty.
    request.sink = [&received](const char* data, std::size_t size) {
        received.append(data, size);
        return true;
    };
    request.progress = [&lastCount](std::int64_t count, std::int64_t) { lastCount = count; };

    HttpTransport http;
    request.url = site.Address("/pic.jpg");
    const HttpResponse saved = http.Perform(request);
    EXPECT_TRUE(saved.Ok());
    EXPECT_EQ(received, std::string(3000, 'p'));
    EXPECT_TRUE(saved.body.empty());
    EXPECT_EQ(lastCount, 3000);

    received.clear();
    request.url = site.Address("/gone.jpg");
    // The 500 answer's body never reaches the sink.
    EXPECT_EQ(http.Perform(request).failure, HttpFailure::Status);
    EXPECT_EQ(received, "");

    request.url = site.Address("/pic.jpg");
    // A sink that returns false ends the transfer with a Sink failure.
    request.sink = [](const char*, std::size_t) { return false; };
    EXPECT_EQ(http.Perform(request).failure, HttpFailure::Sink);
}

TEST(HttpTransport, TransportsWithOneShareKeepOneConnection)
{
    FakeNovelSite site;
    site.SetPage("/a.htm", "a");
    site.SetPage("/b.htm", "b");
    HttpConnectionShare share;
    // Three transports created one after another with the same share reuse a single server
    // connection.
    for (const char* path : {"/a.htm", "/b.htm", "/a.htm"}) {
        HttpTransport http({}, &share);
        EXPECT_TRUE(http.Get(site.Address(path)).Ok());
    }
    EXPECT_EQ(site.ConnectionCount(), 1);
}

TEST(HttpTransport, PostsAFormAndKeepsTheSessionsCookiesUntilCleared)
{
    FakeForum forum;
    forum.SetAccount("reader", "secret");
    HttpTransport http;
    HttpRequest login;
    login.url = forum.LoginAddress() + "&loginsubmit=true";
    login.postBody = std::string("formhash=") + FakeForum::kFormHash + "&username=reader&password=secret";
    ASSERT_TRUE(http.Perform(login).Ok());
    // After the POST the next request is a GET again, and it sends the session cookie.
    // ClearCookies drops that cookie, so the third request sends none.
    EXPECT_TRUE(http.Get(forum.PostAddress()).Ok()) << "a GET after a POST is a GET again";
    http.ClearCookies();
    EXPECT_TRUE(http.Get(forum.PostAddress()).Ok());

    const auto requests = forum.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].Field("username"), "reader");
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_NE(requests[1].cookie, "");
    EXPECT_EQ(requests[2].cookie, "");
}

}  // namespace

// An update as a busy or particular site, and a proxy, see it.
#include "EngineFixture.h"

#include <algorithm>

#include "net/ProxySettings.h"
#include "net/SiteOptions.h"
#include "support/ProxyServers.h"
#include "toolkit/AppDir.h"
#include "toolkit/IniFile.h"

namespace {

// A page with the given status, the body "busy" and a Retry-After header.
FakeNovelSite::Page Busy(int status, const std::string& retryAfter)
{
    FakeNovelSite::Page page;
    page.status = status;
    page.body = "busy";
    page.headers = {{"Retry-After", retryAfter}};
    return page;
}

int CountRequests(const FakeNovelSite& site, const std::string& path)
{
    int count = 0;
    for (const std::string& requested : site.RequestedPaths())
        count += requested == path ? 1 : 0;
    return count;
}

}  // namespace

TEST_F(EngineTest, ABusySiteIsWaitedForAndAFailureIsListedWithItsReason)
{
    AddRule();
    const TMType book = AddBook("忙书", "/b/index.htm");
    site.SetPage("/b/index.htm", TocPage({{"1.htm", "一"}, {"2.htm", "二"}}));
    // The first answer is 429 with Retry-After 1, and the second is the page.
    site.SetSequence("/b/1.htm",
                     {Busy(429, "1"), {.status = 200, .body = ChapterPage("x<img src=\"p.jpg\">")}});
    site.Set("/b/p.jpg", {.status = 500, .body = "no"});
    site.Set("/b/2.htm", Busy(503, "0"));  // busy for good: three tries, then a failure

    ASSERT_TRUE(RunUpdate([&] { engine->QueueBooks({book}, false); }));

    // The wait stands only until the answer comes; then the step's own text is back.
    const auto wait =
        std::find(host.activities.begin(), host.activities.end(), "站点繁忙，1 秒后重试 (第 1 次)");
    ASSERT_NE(wait, host.activities.end());
    ASSERT_NE(wait + 1, host.activities.end());
    EXPECT_EQ(*(wait + 1), "正在下载章节 一");
    // Chapter 1 is requested twice (busy, then served), and chapter 2 three times before it fails.
    EXPECT_EQ(CountRequests(site, "/b/1.htm"), 2);
    EXPECT_EQ(CountRequests(site, "/b/2.htm"), 3);
    const std::string base = site.Address("/b/");
    // A failed picture only shows a message and leaves its chapter in state 2. The chapter that
    // could not be fetched stays in state 0 and is the single listed error, with its status text.
    EXPECT_TRUE(host.Shown("图片下载失败: " + base + "p.jpg (500 Internal Server Error)"));
    EXPECT_EQ(ChapterRows(book.id), "100001|一|" + base +
                                        "1.htm|2|0\n"
                                        "100002|二|" +
                                        base + "2.htm|0|0\n");
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].find("章节下载失败: " + base + "2.htm (503 Service Unavailable)"),
              std::string::npos)
        << host.errors[0];
}

TEST_F(EngineTest, StopEndsABackOffWaitAtOnceAndFetchesNothingMore)
{
    AddRule();
    const TMType book = AddBook("慢书", "/s/index.htm");
    site.SetPage("/s/index.htm", TocPage({{"1.htm", "一"}, {"2.htm", "二"}}));
    // Retry-After is 60 seconds, so a stop is the only thing that could end the wait quickly.
    site.Set("/s/1.htm", Busy(503, "60"));
    site.SetPage("/s/2.htm", ChapterPage("y"));
    QElapsedTimer sinceStop;
    host.onActivity = [&](const std::string& activity) {
        // Stops on the first busy message only. sinceStop is then valid, so later messages do
        // nothing.
        if (activity.starts_with("站点繁忙") && !sinceStop.isValid()) {
            sinceStop.start();
            engine->StopUpdate();
        }
    };

    ASSERT_TRUE(RunUpdate([&] { engine->QueueBooks({book}, false); }));

    ASSERT_TRUE(sinceStop.isValid());
    // The run must end within 500 ms of the stop, and chapter 2 is never requested.
    EXPECT_LT(sinceStop.elapsed(), 500);
    EXPECT_EQ(site.RequestedPaths(), std::vector<std::string>({"/s/index.htm", "/s/1.htm"}));
    EXPECT_TRUE(host.errors.empty()) << host.errors[0];  // a stop is no failure of the site's
}

TEST_F(EngineTest, TheSiteGetsItsPauseAgentAndExtraLines)
{
    AddRule();
    const TMType book = AddBook("书", "/o/index.htm");
    site.SetPage("/o/index.htm", TocPage({{"1.htm", "一"}, {"2.htm", "二"}}));
    site.SetPage("/o/1.htm", ChapterPage("1"));
    site.SetPage("/o/2.htm", ChapterPage("2"));
    SiteOptions options;
    options.interval = std::chrono::milliseconds(300);
    options.userAgent = "Reader/2.0";
    options.headers = {"Cookie: session=abc", "Referer: http://example.com/"};
    // The options are stored for the site's host. Every request should then carry the user agent
    // and both extra header lines, and keep the 300 ms interval.
    ASSERT_TRUE(SiteOptionsFile::InAppDir().Write(site.Host(), options));

    ASSERT_TRUE(RunUpdate([&] { engine->QueueBooks({book}, false); }));

    const auto requests = site.Requests();
    // Three requests: the contents page and two chapters.
    ASSERT_EQ(requests.size(), 3u);
    for (std::size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].userAgent, "Reader/2.0");
        EXPECT_EQ(requests[i].Header("Cookie"), "session=abc");
        EXPECT_EQ(requests[i].Header("Referer"), "http://example.com/");
        // The site notes its answer a moment after the last byte has left, when the client may
        // already have it: a few milliseconds of slack.
        if (i > 0) {
            // Measured from the previous answer to the next request's arrival: 300 ms less 5 ms of
            // slack.
            EXPECT_GE(requests[i].arrived - requests[i - 1].answered, std::chrono::milliseconds(295)) << i;
        }
    }
    EXPECT_TRUE(host.errors.empty());
}

TEST_F(EngineTest, AnUpdateGoesThroughTheUsersProxyAndADownProxyIsNamed)
{
    AddRule();
    // Each proxy kind gets its own book and folder, so the row check cannot see the other pass's
    // chapter.
    for (const ProxyKind kind : {ProxyKind::Http, ProxyKind::Socks5}) {
        const std::string folder = kind == ProxyKind::Http ? "/h/" : "/s/";
        const TMType book = AddBook("代理书", folder + "index.htm");
        site.SetPage(folder + "index.htm", TocPage({{"1.htm", "第一章"}}));
        site.SetPage(folder + "1.htm", ChapterPage("p"));
        ProxyServer proxy(kind);
        TIniFile settings(AppDir() + "sysset.ini");
        // The proxy is written into sysset.ini in the app folder before the update.
        ASSERT_TRUE(SaveProxySettings(settings, proxy.Settings()));

        ASSERT_TRUE(RunUpdate([&] { engine->QueueBooks({book}, false); }));

        EXPECT_TRUE(host.errors.empty()) << host.errors[0];
        EXPECT_EQ(ChapterRows(book.id), "100001|第一章|" + site.Address(folder) + "1.htm|1|0\n") << folder;
    }

    const TMType book = AddBook("无代理", "/d/index.htm");
    site.SetPage("/d/index.htm", TocPage({{"1.htm", "第一章"}}));
    // A port with no proxy on it. The contents page error has to name the HTTP proxy and its
    // address.
    const ProxySettings down{ProxyKind::Http, "127.0.0.1", ProxyServer::FreePort(), "", ""};
    TIniFile settings(AppDir() + "sysset.ini");
    ASSERT_TRUE(SaveProxySettings(settings, down));
    ASSERT_TRUE(RunUpdate([&] { engine->QueueBooks({book}, true); }));
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].find("目录页下载失败: " + book.address +
                                  " (无法连接 HTTP 代理 127.0.0.1:" + std::to_string(down.port) + ")"),
              std::string::npos)
        << host.errors[0];
}

/*
 * Tests the download worker against a local fake site, covering refresh-page targets, GB18030
 * output, redirects, failure kinds, saving to a file, progress, abort and connection sharing.
 * Worker wraps a downloader, a QObject receiver and two lambdas that record each callback into a
 * Reported. Callbacks are posted to the receiver, so they run only while this thread processes
 * events. Start must come before Finish, or Finish waits out the whole timeout. Finish waits for
 * an outcome, joins the thread, then drains events once more so that late or duplicate calls show
 * up.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Downloader.h"
#include "support/FakeNovelSite.h"
#include "toolkit/AtomicFile.h"
#include "toolkit/TextCodec.h"

namespace {

// Pumps the Qt event loop until done() holds, returning false once timeoutMs has passed. The
// condition is checked before the clock, so a condition that already holds returns true even when
// timeoutMs is 0.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    QTimer tick;  // so that the wait for events ends now and then, to look at the clock
    tick.start(50);
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// What reached the receiver of one worker, in the order it arrived.
struct Reported {
    // Each (count, total) pair in the order it arrived.
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    std::vector<std::string> outcomes;
    std::vector<int> kinds;
    // Progress calls recorded after an outcome; a correct run leaves this at 0.
    int progressAfterDone = 0;

    // The one outcome, or a text that says how many there were instead.
    std::string Outcome() const
    {
        // With two outcomes this returns "<2 outcomes>", so a comparison with one expected outcome
        // fails and shows the count.
        return outcomes.size() == 1 ? outcomes[0] : "<" + std::to_string(outcomes.size()) + " outcomes>";
    }
};

// A worker with its receiver; records every call that reaches the receiver.
class Worker {
public:
    // The downloader takes savePath before mode, unlike this constructor. The fixed 7 is returned
    // as the kind of each outcome, which the file test checks as {7}.
    Worker(const std::string& url, DownloadMode mode, const std::string& savePath, DownloadShare* share)
        : worker_(url, savePath, mode, 7, share)
    {}

    void Start()
    {
        worker_.Start(
            &receiver_,
            [this](std::int64_t count, std::int64_t total) {
                // Any progress that comes after the first outcome is counted, so
                // ProgressArrivesBeforeTheOneOutcome can detect it.
                if (!run_.outcomes.empty())
                    ++run_.progressAfterDone;
                run_.progress.emplace_back(count, total);
            },
            [this](const std::string& outcome, int kind) {
                run_.outcomes.push_back(outcome);
                run_.kinds.push_back(kind);
            });
    }

    // Waits for the outcome, then for the thread, then delivers anything posted after the outcome.
    const Reported& Finish()
    {
        WaitUntil([this] { return !run_.outcomes.empty(); });
        // Joining before the final processEvents ensures that everything the thread posted is
        // already queued when the queue is drained.
        worker_.Wait();
        QCoreApplication::processEvents();
        return run_;
    }

    // Gives tests direct access to the downloader so they can call Abort on a running transfer.
    downloader& Get() { return worker_; }

private:
    QObject receiver_;
    Reported run_;
    downloader worker_;  // destroyed first: joins before the receiver goes
};

// One-shot download that returns a copy of what was reported, because the Worker is destroyed on
// return.
Reported Download(const std::string& url, DownloadMode mode = DownloadMode::Text,
                  const std::string& savePath = {}, DownloadShare* share = nullptr)
{
    Worker worker(url, mode, savePath, share);
    worker.Start();
    return worker.Finish();
}

// In text mode the outcome is either the page body or a marker such as kDownloadFailed, so one
// string comparison checks both.
std::string FetchText(const std::string& url)
{
    return Download(url).Outcome();
}

std::string FileBytes(const std::string& path)
{
    std::string bytes;
    // "<missing>" makes a failed read distinct from an empty file in the test output.
    return ReadFileBytes(path, bytes) ? bytes : "<missing>";
}

std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    // The order of directory_iterator is unspecified. Every check compares against zero or one
    // entry, which also shows that no temporary file was left behind.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// A short page whose meta tag is written as `tag`.
std::string ShortPage(const std::string& tag)
{
    return "<html><head>" + tag + "</head><body>moved</body></html>";
}

// `tag` padded with "x" to exactly `characters` one-byte characters.
std::string PageOfLength(const std::string& tag, std::size_t characters)
{
    // characters must be at least tag.size(), because the subtraction is unsigned.
    return tag + std::string(characters - tag.size(), 'x');
}

// A target is read only after the unquoted http-equiv=refresh marker and a lower-case url=. A
// quoted value runs to its closing quote. An unquoted value ends at the first space or '>', and if
// neither follows, only one byte is taken. Only pages under 200 characters are examined, and
// multi-byte characters count as one each.
TEST(RefreshPageTargetTest, ReadsTheAddressByItsExactByteRules)
{
    const std::string meta = "<meta http-equiv=refresh content=0;";
    // 100 two-byte characters plus the 48-byte tag make 248 bytes but only 148 characters, so the
    // page is still under the 200-character limit.
    const std::string hundredChinese = [] {
        std::string text;
        for (int i = 0; i < 100; ++i)
            text += Utf8ToGb("章");
        return text;
    }();
    const struct {
        const char* name;
        std::string page;
        std::string target;
    } cases[] = {
        {"unquoted, ends at >", ShortPage(meta + "url=/b/2.htm>"), "/b/2.htm"},
        {"unquoted, ends at a space", ShortPage(meta + "url=/b/2.htm target=_top>"), "/b/2.htm"},
        {"unquoted, > before the space", "<p>x " + meta + "url=2.htm><p>y z", "2.htm"},
        {"single quotes", ShortPage(meta + "url='next.htm'>"), "next.htm"},
        {"double quotes", ShortPage(meta + "url=\"../c/3.htm\">"), "../c/3.htm"},
        {"quoted http-equiv is not a refresh page",
         ShortPage("<meta http-equiv=\"refresh\" content=\"0;url=/b/2.htm\">"), ""},
        {"upper-case URL is not an address", ShortPage(meta + "URL=/b/2.htm>"), ""},
        {"no closing quote", "<html>" + meta + "url='next.htm>", ""},
        {"empty quotes", "<html>" + meta + "url=''>", ""},
        {"nothing after url=", "<html>" + meta + "url=", ""},
        {"neither space nor > after it: one byte", "<html>" + meta + "url=abc", "a"},
        {"199 characters", PageOfLength(meta + "url=/b/2.htm ", 199), "/b/2.htm"},
        {"200 characters are never examined", PageOfLength(meta + "url=/b/2.htm ", 200), ""},
        {"a two-byte character counts as one", hundredChinese + meta + "url=/b/2.htm>", "/b/2.htm"},
        {"a four-byte character counts as one",
         [&] {
             std::string text;
             for (int i = 0; i < 40; ++i)
                 text += Utf8ToGb("\xF0\xA0\x80\x80");  // U+20000, four bytes in GB18030
             // 40 four-byte characters plus 48 bytes make 208 bytes and 88 characters.
             return text + meta + "url=/b/2.htm>";
         }(),
         "/b/2.htm"},
        {"no refresh marker", "<html><a href=url=/b/2.htm>next</a></html>", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RefreshPageTarget(c.page), c.target) << c.name;
}

TEST(DownloaderTextTest, GbAndUtf8PagesOfTheSameTextGiveTheSameBytes)
{
    FakeNovelSite site;
    const std::string text = "<html><body>第一章 风起云涌 \xF0\xA0\x80\x80 €</body></html>";
    site.SetPage("/gb.htm", Utf8ToGb(text));
    site.SetPage("/utf8.htm", text);

    EXPECT_EQ(FetchText(site.Address("/gb.htm")), Utf8ToGb(text));
    EXPECT_EQ(FetchText(site.Address("/utf8.htm")), Utf8ToGb(text));
}

// Relative targets resolve against /a/1.htm: 'next.htm' becomes /a/next.htm and ../c/3.htm becomes
// /c/3.htm. A page with a quoted http-equiv is returned as it is, after a single request.
TEST(DownloaderTextTest, FollowsRefreshPagesResolvedAgainstThePageAddress)
{
    const std::string meta = "<meta http-equiv=refresh content=0;";
    const struct {
        std::string tag;
        std::string followed;  // "" when the page is reported itself
    } cases[] = {
        {meta + "url=/b/2.htm>", "/b/2.htm"},
        {meta + "url='next.htm'>", "/a/next.htm"},
        {meta + "url=\"../c/3.htm\">", "/c/3.htm"},
        {"<meta http-equiv=\"refresh\" content=\"0;url=/b/2.htm\">", ""},
    };
    for (const auto& c : cases) {
        // A fresh site for each case, so RequestedPaths holds only that case's requests.
        FakeNovelSite site;
        const std::string refresh = Utf8ToGb(ShortPage(c.tag));
        site.SetPage("/a/1.htm", refresh);
        site.SetPage(c.followed, Utf8ToGb("<html>正文</html>"));

        const std::string outcome = FetchText(site.Address("/a/1.htm"));

        if (c.followed.empty()) {
            EXPECT_EQ(outcome, refresh) << c.tag;
            EXPECT_EQ(site.RequestedPaths(), std::vector<std::string>({"/a/1.htm"})) << c.tag;
        } else {
            EXPECT_EQ(outcome, Utf8ToGb("<html>正文</html>")) << c.tag;
            EXPECT_EQ(site.RequestedPaths(), std::vector<std::string>({"/a/1.htm", c.followed})) << c.tag;
        }
    }
}

// The page refreshes to itself. That gives the first request plus kMaxRefreshPages follows; for
// example, a limit of 5 gives 6 requests. The last page fetched is then returned as the outcome,
// not a failure.
TEST(DownloaderTextTest, RefreshChainsEndAfterTheLimitWithTheLastPage)
{
    FakeNovelSite site;
    const std::string loop = ShortPage("<meta http-equiv=refresh content=0;url=loop.htm>");
    site.SetPage("/loop.htm", loop);

    EXPECT_EQ(FetchText(site.Address("/loop.htm")), loop);
    EXPECT_EQ(site.RequestedPaths().size(), static_cast<std::size_t>(downloader::kMaxRefreshPages + 1));
}

// The first redirect gives a path and the second a full address with status 301; both are
// followed.
TEST(DownloaderTextTest, RedirectsAreFollowedToTheFinalPage)
{
    FakeNovelSite site;
    site.SetRedirect("/old/1.htm", "/new/1.htm");
    site.SetRedirect("/new/1.htm", site.Address("/final.htm"), 301);
    site.SetPage("/final.htm", "<html>final</html>");

    EXPECT_EQ(FetchText(site.Address("/old/1.htm")), "<html>final</html>");
    EXPECT_EQ(site.RequestedPaths(), std::vector<std::string>({"/old/1.htm", "/new/1.htm", "/final.htm"}));
}

// The refresh target '2.htm' resolves against the address after the redirect, so the request goes
// to /new/dir/2.htm rather than /old/2.htm.
TEST(DownloaderTextTest, ARefreshPageBehindARedirectIsResolvedAgainstWhereItCameFrom)
{
    FakeNovelSite site;
    site.SetRedirect("/old/1.htm", "/new/dir/1.htm");
    site.SetPage("/new/dir/1.htm", ShortPage("<meta http-equiv=refresh content=0;url='2.htm'>"));
    site.SetPage("/new/dir/2.htm", "<html>2</html>");

    EXPECT_EQ(FetchText(site.Address("/old/1.htm")), "<html>2</html>");
    EXPECT_EQ(site.RequestedPaths(),
              std::vector<std::string>({"/old/1.htm", "/new/dir/1.htm", "/new/dir/2.htm"}));
}

// Only an unset path, directly or through a redirect, gives kDownloadNotFound. A 404 with another
// reason phrase or an HTTP/1.0 status line counts as a plain failure, like other statuses, a
// redirect to itself, an unresolvable refresh target, a dead address, a file URL and an empty URL.
TEST(DownloaderTextTest, OnlyTheExactNotFoundStatusLineIsNotFound)
{
    FakeNovelSite site;
    site.SetStatus("/404-reason.htm", 404, "Nicht gefunden");
    site.SetStatus("/404-http10.htm", 404, "", "HTTP/1.0");
    site.SetStatus("/500.htm", 500);
    site.SetStatus("/403.htm", 403);
    site.SetRedirect("/redirect-to-missing.htm", "/missing.htm");
    site.SetRedirect("/ring.htm", "/ring.htm");
    site.SetPage("/to-site-root.htm",
                 ShortPage("<meta http-equiv=refresh content=0;url=http://example.com>"));
    std::string refused;
    {
        // The address outlives its site, which is destroyed when the block ends.
        FakeNovelSite gone;
        refused = gone.Address("/1.htm");
    }

    const struct {
        std::string url;
        std::string outcome;
    } cases[] = {
        {site.Address("/missing.htm"), kDownloadNotFound},
        {site.Address("/redirect-to-missing.htm"), kDownloadNotFound},
        {site.Address("/404-reason.htm"), kDownloadFailed},
        {site.Address("/404-http10.htm"), kDownloadFailed},
        {site.Address("/500.htm"), kDownloadFailed},
        {site.Address("/403.htm"), kDownloadFailed},
        {site.Address("/ring.htm"), kDownloadFailed},
        {site.Address("/to-site-root.htm"), kDownloadFailed},  // the target resolves to nothing
        {refused, kDownloadFailed},
        {"file:///etc/hostname", kDownloadFailed},
        {"", kDownloadFailed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FetchText(c.url), c.outcome) << c.url;
}

// A single request is expected, carrying this fixed user agent and an Accept-Encoding header that
// names gzip, and the body comes back unchanged.
TEST(DownloaderTextTest, SendsItsUserAgentAndAcceptsCompression)
{
    FakeNovelSite site;
    const std::string page = "<html>" + std::string(5000, 'z') + "</html>";
    site.SetPage("/1.htm", page);

    EXPECT_EQ(FetchText(site.Address("/1.htm")), page);
    const auto requests = site.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].userAgent, "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; .NET CLR 1.0.3705)");
    EXPECT_NE(requests[0].acceptEncoding.find("gzip"), std::string::npos);
}

// With compression off, the body is sent as kMaxTextBytes + 1 bytes, one byte over the limit.
TEST(DownloaderTextTest, ATextBodyOverTheLimitFails)
{
    FakeNovelSite site;
    site.SetCompression(false);
    site.SetPage("/huge.htm", std::string(downloader::kMaxTextBytes + 1, 'x'));

    EXPECT_EQ(FetchText(site.Address("/huge.htm")), kDownloadFailed);
}

// Each test gets a fresh site and its own temporary folder.
class DownloaderFileTest : public ::testing::Test {
protected:
    std::string PathOf(const std::string& name) const
    {
        return folder_.filePath(QString::fromStdString(name)).toStdString();
    }
    std::string Folder() const { return folder_.path().toStdString(); }

    FakeNovelSite site_;
    QTemporaryDir folder_;
};

// The earlier 400000-byte file is longer than the 300000-byte download, so any leftover tail or
// stray temporary file would make the test fail.
TEST_F(DownloaderFileTest, TheFileHoldsExactlyTheBodyAlsoOverALongerFile)
{
    // The length is given explicitly so that the embedded NUL bytes are kept; filler bytes are
    // then added up to 300000.
    std::string picture("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
    for (int i = 0; picture.size() < 300000; ++i)
        picture += static_cast<char>(i * 7);
    site_.SetFile("/pic/1.png", picture, "image/png");
    const std::string path = PathOf("1.png");
    ASSERT_TRUE(WriteFileAtomically(path, std::string(400000, 'o')));

    const Reported run = Download(site_.Address("/pic/1.png"), DownloadMode::File, path);

    EXPECT_EQ(run.Outcome(), kDownloadSaved);
    EXPECT_EQ(run.kinds, std::vector<int>({7}));
    EXPECT_EQ(FileBytes(path), picture);
    EXPECT_EQ(FolderEntries(Folder()), std::vector<std::string>({"1.png"}));
}

// Neither a server error nor a not-found replaces the earlier file or leaves an extra file behind.
TEST_F(DownloaderFileTest, AFailedDownloadLeavesTheEarlierFileAlone)
{
    site_.SetStatus("/pic/500.png", 500);
    const struct {
        std::string path;
        std::string outcome;
    } cases[] = {
        {"/pic/500.png", kDownloadFailed},
        {"/pic/missing.png", kDownloadNotFound},
    };
    for (const auto& c : cases) {
        const std::string path = PathOf("old.png");
        ASSERT_TRUE(WriteFileAtomically(path, "earlier picture"));

        EXPECT_EQ(Download(site_.Address(c.path), DownloadMode::File, path).Outcome(), c.outcome) << c.path;

        EXPECT_EQ(FileBytes(path), "earlier picture") << c.path;
        EXPECT_EQ(FolderEntries(Folder()), std::vector<std::string>({"old.png"})) << c.path;
    }
}

// For a path in a missing folder, the folder path and an empty path, the outcome is a failure and
// the site receives no request, so the file is opened before any fetch.
TEST_F(DownloaderFileTest, AFileThatCannotBeCreatedFailsWithoutAFetch)
{
    site_.SetFile("/pic/1.png", "png", "image/png");

    for (const std::string& path : {PathOf("no such folder/1.png"), PathOf(""), std::string()}) {
        const Reported run = Download(site_.Address("/pic/1.png"), DownloadMode::File, path);
        EXPECT_EQ(run.Outcome(), kDownloadFailed) << path;
    }
    EXPECT_TRUE(site_.Requests().empty());
    EXPECT_TRUE(FolderEntries(Folder()).empty());
}

TEST_F(DownloaderFileTest, ProgressArrivesBeforeTheOneOutcome)
{
    site_.SetCompression(false);
    // 3 << 20 is 3145728 bytes.
    const std::string picture(3 << 20, 'p');
    site_.SetFile("/big.png", picture, "image/png");

    const Reported run = Download(site_.Address("/big.png"), DownloadMode::File, PathOf("big.png"));

    EXPECT_EQ(run.Outcome(), kDownloadSaved);
    EXPECT_EQ(run.progressAfterDone, 0);
    ASSERT_FALSE(run.progress.empty());
    const auto size = static_cast<std::int64_t>(picture.size());
    EXPECT_EQ(run.progress.back(), std::make_pair(size, size));
    // Counts never go backwards, and the last pair reports the full size as both count and total.
    for (std::size_t i = 1; i < run.progress.size(); ++i)
        EXPECT_GE(run.progress[i].first, run.progress[i - 1].first);
    // A few calls at most, not one per block received.
    EXPECT_LT(run.progress.size(), 40u);
}

// In both modes, an abort during a held response yields exactly one failure within 1 s. The
// earlier file is checked in text mode too, where no path is given.
TEST(DownloaderAbortTest, AnAbortEndsAHeldTransferWithOneFailure)
{
    for (const DownloadMode mode : {DownloadMode::Text, DownloadMode::File}) {
        FakeNovelSite site;
        QTemporaryDir folder;
        const std::string path = folder.filePath("held.png").toStdString();
        ASSERT_TRUE(WriteFileAtomically(path, "earlier picture"));
        site.SetPage("/held.htm", "<html>late</html>");
        site.Hold("/held.htm");
        Worker worker(site.Address("/held.htm"), mode, mode == DownloadMode::File ? path : "", nullptr);
        worker.Start();
        // Waiting for the hold ensures that Abort hits a transfer that is in flight.
        ASSERT_TRUE(site.WaitUntilHeld());

        QElapsedTimer clock;
        clock.start();
        worker.Get().Abort();
        const Reported& run = worker.Finish();

        EXPECT_LT(clock.elapsed(), 1000);
        EXPECT_EQ(run.Outcome(), kDownloadFailed);
        EXPECT_EQ(FileBytes(path), "earlier picture");
        EXPECT_EQ(FolderEntries(folder.path().toStdString()), std::vector<std::string>({"held.png"}));
    }
}

// Leaving the block destroys the downloader first, which joins its thread; this must finish within
// 1 s while the site is still holding the response.
TEST(DownloaderAbortTest, DestroyingAWorkerEndsItsTransferPromptly)
{
    FakeNovelSite site;
    site.SetPage("/held.htm", "<html>late</html>");
    site.Hold("/held.htm");
    QElapsedTimer clock;
    {
        Worker worker(site.Address("/held.htm"), DownloadMode::Text, "", nullptr);
        worker.Start();
        ASSERT_TRUE(site.WaitUntilHeld());
        // The clock starts after the hold, so only the destruction is timed.
        clock.start();
    }
    EXPECT_LT(clock.elapsed(), 1000);
}

// Two downloads in a row through one share need one connection; without a share, they need two.
TEST(DownloaderShareTest, WorkersSharingOneShareUseOneConnection)
{
    for (const bool shared : {true, false}) {
        FakeNovelSite site;
        site.SetPage("/1.htm", "<html>1</html>");
        site.SetPage("/2.htm", "<html>2</html>");
        DownloadShare share;
        DownloadShare* const used = shared ? &share : nullptr;

        EXPECT_EQ(Download(site.Address("/1.htm"), DownloadMode::Text, "", used).Outcome(), "<html>1</html>");
        EXPECT_EQ(Download(site.Address("/2.htm"), DownloadMode::Text, "", used).Outcome(), "<html>2</html>");

        EXPECT_EQ(site.ConnectionCount(), shared ? 1 : 2) << (shared ? "shared" : "not shared");
    }
}

}  // namespace

/*
 * Tests RuleTrial against a fake book site reached through an HttpPageSource. A trial runs a rule
 * on a contents page and returns a TrialReport: the kept links, the dropped links with a reason,
 * one chapter's address, text and pictures, or a failure kind with a message and a piece of page
 * text as context. TrialReportText turns that report into the text of the result pane. Propose
 * builds a rule from the contents page alone and tries it at once. The fake site records each
 * request's arrival and answer times and can hold a path or fail it, which is how pauses,
 * cancellation and skipped chapters are observed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "net/HttpTransport.h"
#include "rules/RuleTrial.h"
#include "rules/TrialFetch.h"
#include "support/FakeBookSite.h"
#include "support/FakeNovelSite.h"
#include "support/TempAppDir.h"
#include "toolkit/TextCodec.h"

using namespace fakebook;

TEST(RuleTrialTest, AGoodRuleShowsTheListAndTheChapterAsAnUpdateStoresThem)
{
    Book book;
    HttpPageSource source{HttpSettings{}};
    RuleTrial trial(source);
    // The last argument picks a listed link by zero-based index: the first link is 1001.html, so 2
    // gives the third chapter, 1003.html.
    const TrialReport report = trial.Run(GoodRule(), book.Toc(), 2);
    ASSERT_TRUE(report.Ok()) << G(report.message);
    ASSERT_EQ(report.links.size(), 12u);
    EXPECT_EQ(G(report.links.front().title), "第1章 标题");
    EXPECT_EQ(report.links.back().address, book.site.Address("/book/12/1012.html"));
    // The good rule's dellink drops exactly one link from the page, and the report lists it with
    // its reason.
    ASSERT_EQ(report.dropped.size(), 1u);
    EXPECT_EQ(report.dropped[0].reason, DroppedBecause::MatchedDellink);

    EXPECT_EQ(report.chapterAddress, book.site.Address("/book/12/1003.html"));
    const std::string text = G(report.chapterText);
    EXPECT_NE(text.find("第3章正文开始。"), std::string::npos) << text;
    EXPECT_NE(text.find("正文结束。"), std::string::npos) << text;
    // Both the ad word and the previous-chapter link text must be gone from the chapter text.
    EXPECT_EQ(text.find("广告词"), std::string::npos) << text;
    EXPECT_EQ(text.find("上一章"), std::string::npos) << text;
    ASSERT_EQ(report.pictures.size(), 1u);
    EXPECT_EQ(report.pictures[0], book.site.Address("/pic/3.jpg"));

    const std::string pane = G(TrialReportText(report));
    EXPECT_NE(pane.find("列出章节链接 12 个"), std::string::npos) << pane;
    EXPECT_NE(pane.find("第12章 标题"), std::string::npos) << pane;
    // With 12 links the pane keeps both ends of the list and leaves out its middle, so chapter 12
    // appears but chapter 7 does not.
    EXPECT_EQ(pane.find("第7章 标题"), std::string::npos) << "the middle of a long list is left out";
}

TEST(RuleTrialTest, FailuresSayWhatToChange)
{
    Book book;
    struct Case {
        const char* name;
        std::function<void(TMGzin&)> change;
        TrialFailure failure;
        const char* message;  // part of it
        const char* context;  // part of the page's text shown, "" when none
    };
    // Each case breaks one field of GoodRule and gives the expected failure, part of its message
    // and part of the context. An empty context checks nothing, because find("") matches at
    // position 0.
    const Case cases[] = {
        {"start marker not on the page", [](TMGzin& r) { r.mlstart = "<dl id=\"lists\">"; },
         TrialFailure::StartMarkerMissing, "没有找到目录开始标志", "<dl id=\"list\">"},
        {"end marker not after the start", [](TMGzin& r) { r.mlend = "</ul>"; },
         TrialFailure::EndMarkerMissing, "没有找到目录结束标志", "第1章 标题"},
        {"markers around no links",
         [](TMGzin& r) {
             r.mlstart = "<div id=\"footer\">";
             r.mlend = "</div>";
         },
         TrialFailure::NoLinks, "没有章节链接", ""},
        {"word pattern rejected", [](TMGzin& r) { r.delword = "ab(c"; }, TrialFailure::RejectedPattern,
         "需去除字符串", ""},
        {"link pattern rejected", [](TMGzin& r) { r.dellink = "[x"; }, TrialFailure::RejectedPattern,
         "offset", ""},
        {"content start marker not on the chapter", [](TMGzin& r) { r.nrstart = "<div id=\"text\">"; },
         TrialFailure::ContentMarkersMissing, "没有找到内容开始标志", "<div id=\"content\">"},
        {"content end marker not after the start", [](TMGzin& r) { r.nrend = "</article>"; },
         TrialFailure::ContentMarkersMissing, "没有找到内容结束标志", "第1章正文开始"},
    };
    for (const Case& c : cases) {
        TMGzin rule = GoodRule();
        c.change(rule);
        HttpPageSource source{HttpSettings{}};
        // No chapter index is passed here; the content-marker cases expect 第1章 text as context, so
        // the chapter they reach is the first one.
        const TrialReport report = RuleTrial(source).Run(rule, book.Toc());
        EXPECT_EQ(report.failure, c.failure) << c.name << ": " << G(report.message);
        EXPECT_NE(G(report.message).find(c.message), std::string::npos)
            << c.name << ": " << G(report.message);
        EXPECT_NE(G(report.context).find(c.context), std::string::npos)
            << c.name << ": " << G(report.context);
        // Every failure kind puts 试采失败 in the pane text.
        EXPECT_NE(G(TrialReportText(report)).find("试采失败"), std::string::npos) << c.name;
    }
}

TEST(RuleTrialTest, AChapterOverSeveralPagesIsJoinedAsAnUpdateJoinsIt)
{
    Book book(3);
    // The first page names its further page; the site numbers them from 2.
    book.site.SetPage("/book/12/1001.html", ChapterPage(U("第一页的字。<a href=\"1001_2.html\">下一页</a>")));
    book.site.SetPage("/book/12/1001_2.html", ChapterPage(U("第二页的字。<img src=\"/pic/p2.jpg\"><br>")));
    HttpPageSource source{HttpSettings{}};
    const TrialReport report = RuleTrial(source).Run(GoodRule(), book.Toc());
    ASSERT_TRUE(report.Ok()) << G(report.message);
    const std::string text = G(report.chapterText);
    const std::size_t first = text.find("第一页的字。"), second = text.find("第二页的字。");
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_LT(first, second);
    // The joined text marks where the second page begins with 页面[2].
    EXPECT_NE(text.find("页面[2]"), std::string::npos) << text;
    // The test replaces the chapter's pages, so the only picture is the one on page two.
    ASSERT_EQ(report.pictures.size(), 1u) << text;
    EXPECT_EQ(report.pictures[0], book.site.Address("/pic/p2.jpg"));
}

TEST(RuleTrialTest, ATrialKeepsTheSitesPauseBetweenItsRequests)
{
    Book book;
    // The 300 ms pause is given to the page source. Each request must then arrive at least 295 ms
    // after the previous answer, allowing 5 ms of slack.
    HttpPageSource source{HttpSettings{}, std::chrono::milliseconds(300)};
    ASSERT_TRUE(RuleTrial(source).Run(GoodRule(), book.Toc()).Ok());
    const auto requests = book.site.Requests();
    ASSERT_GE(requests.size(), 2u);
    // The site notes its answer a moment after the last byte has left: a few ms of slack.
    for (std::size_t i = 1; i < requests.size(); ++i)
        EXPECT_GE(requests[i].arrived - requests[i - 1].answered, std::chrono::milliseconds(295)) << i;
}

TEST(RuleTrialTest, ACancelledTrialEndsAtOnceAndNothingIsWritten)
{
    TempAppDir app(false);
    Book book;
    // The site holds the first chapter's request, so Run stays blocked on the network until Cancel
    // is called.
    book.site.Hold("/book/12/1001.html");
    HttpPageSource source{HttpSettings{}};
    RuleTrial trial(source);
    TrialReport report;
    std::thread run([&] { report = trial.Run(GoodRule(), book.Toc()); });
    // Cancel is called only once the request is held, so it reaches Run mid-fetch rather than
    // before the fetch starts.
    ASSERT_TRUE(book.site.WaitUntilHeld());
    const auto asked = std::chrono::steady_clock::now();
    trial.Cancel();
    run.join();
    // Cancel must end Run within 2 s even though the held request never gets its answer.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(2));
    EXPECT_EQ(report.failure, TrialFailure::Cancelled);
    // The site is released only after join, which proves Run returned without the held answer.
    book.site.Release();

    // A whole trial and a proposal leave the application's folder as they found it.
    HttpPageSource again{HttpSettings{}};
    ASSERT_TRUE(RuleTrial(again).Run(GoodRule(), book.Toc()).Ok());
    ASSERT_TRUE(RuleTrial(again).Propose(book.Toc()).proposed);
    // TempAppDir starts empty, and after a trial and a proposal it is still empty.
    EXPECT_TRUE(std::filesystem::is_empty(app.Path())) << app.Path();
}

TEST(RuleTrialTest, AProposalIsTriedAtOnceAndSkipsChaptersThatDoNotAnswer)
{
    Book book;
    // The first chapter answers 500, so the proposal must skip it and use the chapters that do
    // answer.
    book.site.SetStatus("/book/12/1001.html", 500);
    HttpPageSource source{HttpSettings{}};
    const ProposalReport proposal = RuleTrial(source).Propose(book.Toc());
    ASSERT_TRUE(proposal.proposed) << G(proposal.reason);
    EXPECT_TRUE(proposal.rule.delword.empty() && proposal.rule.dellink.empty());
    ASSERT_TRUE(proposal.trial.Ok()) << G(proposal.trial.message);
    EXPECT_EQ(proposal.trial.links.size(), 12u);
    // Because 1001 failed, the trial that follows the proposal samples 1002.
    EXPECT_EQ(proposal.trial.chapterAddress, book.site.Address("/book/12/1002.html"));
    const std::vector<std::string> paths = book.site.RequestedPaths();
    // The path 1004.html is fetched exactly once. It is one of the three answering chapters the
    // proposal reads, and the trial after it fetches 1002, not 1004.
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/book/12/1004.html"), 1)
        << "three chapters that answered";

    FakeNovelSite empty;
    // A page with no list of chapter links gives no proposal. The trial reports NothingProposed
    // and the reason is not empty.
    empty.SetPage("/book/1/", U("<html><body><p>没有目录</p><a href=\"/\">首页</a></body></html>"));
    const ProposalReport none = RuleTrial(source).Propose(empty.Address("/book/1/"));
    EXPECT_FALSE(none.proposed);
    EXPECT_EQ(none.trial.failure, TrialFailure::NothingProposed);
    EXPECT_FALSE(none.reason.empty());
}

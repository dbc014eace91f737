// The poster against a Discuz! 7.2 forum served on 127.0.0.1: login, topics, what arrives.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <functional>

#include "support/FakeForum.h"
#include "support/TempAppDir.h"
#include "toolkit/TextCodec.h"
#include "toolkit/html/DxHtmlParser.h"
#include "tools/poster/ForumDiscuz.h"
#include "tools/poster/ForumHttpClient.h"
#include "tools/poster/PosterRun.h"
#include "tools/poster/PosterSession.h"

namespace {

// G turns a UTF-8 literal into the GB bytes that Utf8ToGb produces, so every expected text in
// these tests is compared byte for byte in that encoding.
std::string G(const char* utf8)
{
    return Utf8ToGb(utf8);
}

// Every byte the form encoding must protect, and Chinese text.
const std::string kAwkward = G("a&b+c%d=e 中文");

// A stored chapter page as the engine writes it: the template with the text in "content".
void StoreChapter(const TempAppDir& dir, const std::string& key, const std::string& number,
                  const std::string& title, const std::string& html)
{
    // The template must contain [[Content]], and only its first occurrence takes the chapter html,
    // 11 being the marker's length.
    std::string page = ReadFileBytes(dir.File("Model/article.htm"));
    page.replace(page.find("[[Content]]"), 11, html);
    // Unlike the content marker, each [[title]] is replaced (9 is its length), and the search
    // starts again from the top after every replacement.
    for (size_t at; (at = page.find("[[title]]")) != std::string::npos;)
        page.replace(at, 9, title);
    // The page goes where the poster looks for a chapter: Book/<key>/<number>.htm, so test 164 can
    // leave a number out and get no page for it.
    WriteFileBytes(dir.File("Book/" + key + "/" + number + ".htm"), page);
}

// Runs the Qt event loop in 20 ms slices so that queued signals from PosterSession can arrive, and
// gives up after 20 seconds; the last call to done() reports whether the condition held, not
// whether the time ran out.
bool WaitFor(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Each test gets a fresh temporary app folder, a fake forum whose account is 读者 with the awkward
// password, and one client and parser shared by login and posting, so the login's cookie carries
// over to later posts.
class ForumTest : public ::testing::Test {
protected:
    void SetUp() override { forum.SetAccount(G("读者"), kAwkward); }

    // Logs in through the fixture's client, so a successful login leaves its cookie in place for
    // the topics that follow.
    DiscuzLoginOutcome Login(const std::string& password)
    {
        return DiscuzLogin(client, html, forum.LoginAddress(), G("读者"), password);
    }

    // Runs the poster synchronously on book key "7" against the fake forum's post address,
    // collecting each log line; the stop flag stays false, so the run ends only after every
    // chapter is handled.
    std::vector<std::string> Run(const std::vector<PosterChapter>& chapters, const std::string& patterns = "",
                                 const std::string& replacements = "")
    {
        PosterRunSettings settings{"7", chapters, forum.PostAddress(), patterns, replacements, true};
        std::vector<std::string> log;
        std::atomic<bool> stopped{false};
        RunPoster(client, settings, stopped, [&](const std::string& line) { log.push_back(line); });
        return log;
    }

    TempAppDir dir;
    FakeForum forum;
    ForumHttpClient client;
    TDxHtmlParser html;
};

}  // namespace

TEST_F(ForumTest, LoginPostsTheForumsFieldsInItsOrder)
{
    ASSERT_EQ(Login(kAwkward), DiscuzLoginOutcome::Succeeded);

    const auto requests = forum.Requests();
    // Exactly two requests are expected: the GET that fetches the form with its formhash, then the
    // POST that submits it.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/logging.php?action=login");
    const FakeForum::Request& post = requests[1];
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.target, "/logging.php?action=login&loginsubmit=true");
    // FieldNames is compared in order, so the body must list the fields exactly as the forum's
    // form does.
    EXPECT_EQ(post.FieldNames(), (std::vector<std::string>{"formhash", "cookietime", "loginfield", "username",
                                                           "password", "questionid", "answer", "userlogin"}));
    EXPECT_EQ(post.Field("formhash"), FakeForum::kFormHash);
    EXPECT_EQ(post.Field("cookietime"), "2592000");
    EXPECT_EQ(post.Field("loginfield"), "username");
    EXPECT_EQ(post.Field("username"), G("读者"));
    EXPECT_EQ(post.Field("password"), kAwkward);  // unchanged, "&", "+", "%", "=" and all
    EXPECT_EQ(post.Field("questionid"), "0");
    EXPECT_EQ(post.Field("userlogin"), "true");
    // The answer box's own text goes out with each of its percent signs encoded.
    EXPECT_NE(post.body.find("&answer=%25C7%25EB%25CA%25E4%25C8%25EB%25B4%25F0%25B0%25B8&"),
              std::string::npos);
    // Every request, GET and POST alike, must send the same User-Agent and Accept values.
    for (const auto& request : requests) {
        EXPECT_EQ(request.userAgent, "Mozilla/3.0 (compatible; Indy Library)");
        EXPECT_EQ(request.accept, "text/html, */*");
    }
    EXPECT_EQ(post.contentType, "application/x-www-form-urlencoded");
}

TEST_F(ForumTest, LoginFailsOrErrsWithoutGivingAwayThePassword)
{
    // A wrong password is an ordinary Failed outcome, not an exception.
    EXPECT_EQ(Login(G("wrong")), DiscuzLoginOutcome::Failed);

    const std::string secret = G("s3cret-密码");
    // When the login page lacks its cookietime field, DiscuzLogin throws a runtime_error naming
    // the missing element instead of posting an incomplete form.
    forum.SetLoginPageComplete(false);
    try {
        Login(secret);
        ADD_FAILURE() << "a login page without cookietime must fail";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), G("页面中没有找到元素 cookietime"));
    }

    // A forum that is not there: libcurl's text, naming the address at most.
    try {
        // Nothing listens on port 1 of the loopback address, so the client raises ForumHttpError;
        // its text must not be empty and must never contain the password.
        DiscuzLogin(client, html, "http://127.0.0.1:1/logging.php?action=login", "u", secret);
        ADD_FAILURE() << "nothing listens on port 1";
    } catch (const ForumHttpError& e) {
        EXPECT_FALSE(std::string(e.what()).empty());
        EXPECT_EQ(std::string(e.what()).find(secret), std::string::npos);
    }
}

TEST_F(ForumTest, EachLoginStartsWithoutTheCookiesOfTheLastOne)
{
    ASSERT_EQ(Login(kAwkward), DiscuzLoginOutcome::Succeeded);
    // The successful login's cookie lets this first topic through.
    DiscuzPostTopic(client, html, forum.PostAddress(), "one", "text");
    ASSERT_EQ(forum.Topics().size(), 1u);

    // A later login, even a failed one, must start with no cookies, so the earlier session can no
    // longer post.
    ASSERT_EQ(Login(G("wrong")), DiscuzLoginOutcome::Failed);
    // Without the cookie the posting page has no form.
    EXPECT_THROW(DiscuzPostTopic(client, html, forum.PostAddress(), "two", "text"), std::runtime_error);
    EXPECT_EQ(forum.Topics().size(), 1u);
    // The last request went out with an empty cookie.
    EXPECT_EQ(forum.Requests().back().cookie, "");
}

TEST_F(ForumTest, TopicsArriveAsTheyWereWrittenInTheForumsFieldOrder)
{
    // The stored body mixes an HTML entity, the form's special characters and three line breaks
    // between paragraphs, so decoding, encoding and blank-line removal are checked together.
    StoreChapter(dir, "7", "100001", kAwkward, G("第一段&amp;+%=<br><br><br>第二段"));
    ASSERT_EQ(Login(kAwkward), DiscuzLoginOutcome::Succeeded);

    // One rule turns 第二段 into 第2段, followed by \n and 完, and that \n arrives as CR LF in the
    // posted message.
    const auto log = Run({{"100001", kAwkward}}, G("第二段"), G("第2段\\n完"));

    // Each posted chapter gives two log lines: the processing line, then the completion line with
    // the title in brackets.
    EXPECT_EQ(log, (std::vector<std::string>{G("正在处理 ") + kAwkward, G("发帖完成[") + kAwkward + "]"}));
    const auto topics = forum.Topics();
    ASSERT_EQ(topics.size(), 1u);
    EXPECT_EQ(topics[0].subject, kAwkward);
    // The blank lines went ("去除多余回车"), the rule made its change.
    EXPECT_EQ(topics[0].message, G("第一段&+%=\r\n第2段\r\n完"));
    const FakeForum::Request post = forum.Requests().back();
    EXPECT_EQ(post.target, "/post.php?action=newthread&fid=2&extra=&topicsubmit=yes");
    // The topic form's fields are checked in order as well.
    EXPECT_EQ(post.FieldNames(),
              (std::vector<std::string>{"formhash", "posttime", "wysiwyg", "subject", "message"}));
    EXPECT_EQ(post.Field("wysiwyg"), "1");
    EXPECT_EQ(post.Field("posttime"), "1712345678");
}

TEST_F(ForumTest, RunLogsEachChapterAndGoesOnAfterFailures)
{
    StoreChapter(dir, "7", "100001", G("一"), "one");
    // 100002 was never fetched: no page, no line.
    WriteFileBytes(dir.File("Book/7/100003.htm"), "<html><body><p>no content element</p></body></html>");
    StoreChapter(dir, "7", "100004", G("四"), "four");
    ASSERT_EQ(Login(kAwkward), DiscuzLoginOutcome::Succeeded);
    const std::vector<PosterChapter> chapters{
        {"100001", G("一")}, {"100002", G("二")}, {"100003", G("三")}, {"100004", G("四")}};

    // A 302 answer still counts as posted. Chapter 100002 has no file and so gets no line at all,
    // while 100003 is skipped with its reason.
    forum.SetTopicAnswer(FakeForum::TopicAnswer::MovedTemporarily);
    EXPECT_EQ(Run(chapters), (std::vector<std::string>{
                                 G("正在处理 一"),
                                 G("发帖完成[一]"),
                                 G("跳过[三]: 章节页中没有正文(content)"),
                                 G("正在处理 四"),
                                 G("发帖完成[四]"),
                             }));

    // A 404 answer logs its status line in place of the completion line, and the run moves on to
    // the next chapter.
    forum.SetTopicAnswer(FakeForum::TopicAnswer::NotFound);
    EXPECT_EQ(Run({chapters[0], chapters[3]}), (std::vector<std::string>{
                                                   G("正在处理 一"),
                                                   "HTTP/1.1 404 Not Found",
                                                   G("正在处理 四"),
                                                   "HTTP/1.1 404 Not Found",
                                               }));
    // The fake forum kept all four topics, two per run, so a 404 answer did not keep a topic from
    // being recorded.
    EXPECT_EQ(forum.Topics().size(), 4u);
}

TEST_F(ForumTest, AForumThatStopsAnsweringCannotHangARun)
{
    StoreChapter(dir, "7", "100001", G("一"), "one");
    StoreChapter(dir, "7", "100002", G("二"), "two");
    ASSERT_EQ(Login(kAwkward), DiscuzLoginOutcome::Succeeded);
    // The forum takes each topic and never answers; one quiet second ends the request here,
    // as a quiet minute does in the program.
    client.SetTimeouts(10, 1);
    forum.HoldTopics(true);
    QElapsedTimer timer;
    timer.start();
    const auto log = Run({{"100001", G("一")}, {"100002", G("二")}});
    // Each held topic times out on its own, so the whole run ends long before it could wait on the
    // silent forum.
    EXPECT_LT(timer.elapsed(), 15000);

    // Each chapter yields its processing line and one failure line; PrintToString shows the whole
    // log if the count is off.
    ASSERT_EQ(log.size(), 4u) << ::testing::PrintToString(log);
    EXPECT_EQ(log[0], G("正在处理 一"));
    EXPECT_EQ(log[2], G("正在处理 二"));
    for (const std::string& failure : {log[1], log[3]}) {
        EXPECT_NE(failure.find("too slow"), std::string::npos) << failure;  // libcurl's own text
        EXPECT_EQ(failure.find(G("发帖完成")), std::string::npos) << failure;
    }
}

TEST_F(ForumTest, StopAbortsTheRequestInFlightAndEndsTheRun)
{
    StoreChapter(dir, "7", "100001", G("一"), "one");
    StoreChapter(dir, "7", "100002", G("二"), "two");
    // PosterSession reports through Qt signals, so lambdas collect the results and WaitFor lets
    // the event loop deliver them.
    PosterSession session;
    std::vector<int> logins;
    std::vector<std::string> log;
    bool finished = false;
    QObject::connect(&session, &PosterSession::LoginFinished,
                     [&](int result, const QByteArray&) { logins.push_back(result); });
    QObject::connect(&session, &PosterSession::RunLog,
                     [&](const QByteArray& line) { log.push_back(line.toStdString()); });
    QObject::connect(&session, &PosterSession::RunFinished, [&] { finished = true; });

    // StartLogin returns true when it takes the job; the outcome arrives later through
    // LoginFinished.
    ASSERT_TRUE(session.StartLogin(forum.LoginAddress(), G("读者"), kAwkward));
    ASSERT_TRUE(WaitFor([&] { return !logins.empty(); }));
    EXPECT_EQ(logins, std::vector<int>{PosterSession::LoginSucceeded});

    // Holding topics makes the first post hang, so Stop finds a request in flight.
    forum.HoldTopics(true);
    ASSERT_TRUE(session.StartRun(
        {"7", {{"100001", G("一")}, {"100002", G("二")}}, forum.PostAddress(), "", "", true}));
    EXPECT_FALSE(session.StartLogin(forum.LoginAddress(), "u", "p"));  // one job at a time
    // Stop is called only once the forum holds the first topic, so the abort hits that request and
    // not a gap between chapters.
    ASSERT_TRUE(forum.WaitUntilTopicHeld());
    session.Stop();
    ASSERT_TRUE(WaitFor([&] { return finished; }));

    // The run logs the first chapter, then the abort text, and never starts the second chapter.
    EXPECT_EQ(log, (std::vector<std::string>{G("正在处理 一"), ForumAbortedText()}));
    // The held topic was still recorded by the forum; only its reply was cut off.
    EXPECT_EQ(forum.Topics().size(), 1u);
    // Once RunFinished has fired, the session is free to take another job.
    EXPECT_FALSE(session.Busy());
}

// The poster against a forum that answers as a real Discuz! 7.2 installation does: what each
// answer means, the forum's limits, its charset, and the client's own limits.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <atomic>
#include <functional>

#include "support/ChapterPages.h"
#include "support/FakeForum.h"
#include "support/TempAppDir.h"
#include "toolkit/TextCodec.h"
#include "toolkit/html/DxHtmlParser.h"
#include "tools/poster/ForumDiscuz.h"
#include "tools/poster/ForumForm.h"
#include "tools/poster/ForumHttpClient.h"
#include "tools/poster/PosterRun.h"

namespace {

// Test data is written in UTF-8 and converted here to the program's 8-bit text, which the account,
// titles and expected log lines all use.
std::string G(const char* utf8)
{
    return Utf8ToGb(utf8);
}

// A count of zero or less gives an empty string.
std::string Repeated(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// Each test gets a fresh temporary app directory, a FakeForum with one member account, and one
// client and HTML parser shared by the login and posting calls. It also gets two chapter pages
// stored under book key "7".
class DiscuzForumTest : public ::testing::Test {
protected:
    // The password holds "&", so a login succeeds only if that character reaches the forum intact.
    // The stored pages supply each chapter's message, looked up by book key and chapter number.
    void SetUp() override
    {
        forum.SetAccount(G("读者"), G("密码&1"));
        chapterpages::StoreChapterPage("7", "100001", "一", "第一章的正文");
        chapterpages::StoreChapterPage("7", "100002", "二", "第二章的正文");
    }

    // Logs in under the fixture's member name with a chosen password; the client keeps the session
    // for later posts. details, when given, receives the forum's message and charset.
    DiscuzLoginOutcome Login(const std::string& password = G("密码&1"), DiscuzLoginDetails* details = nullptr)
    {
        return DiscuzLogin(client, html, forum.LoginAddress(), G("读者"), password, details);
    }

    // Runs over the chapters and keeps the log; `onLine` sees each line as it is logged.
    std::vector<std::string> Run(std::vector<PosterChapter> chapters, PosterRunSettings settings = {},
                                 const std::function<void(const std::string&)>& onLine = {})
    {
        // Book key, chapter list and post address are always set here, over anything the caller
        // set, so only the other settings vary between tests. counts keeps the run's totals for
        // the checks that follow.
        settings.bookKey = "7";
        settings.chapters = std::move(chapters);
        settings.postAddress = forum.PostAddress();
        std::vector<std::string> log;
        // stopped is passed by reference, so an onLine callback can set it while the run is still
        // going, as the flood-wait stop test does.
        counts = RunPoster(client, settings, stopped, [&](const std::string& line) {
            log.push_back(line);
            if (onLine)
                onLine(line);
        });
        return log;
    }

    // The chapter numbers match the pages stored in SetUp, and the titles are 8-bit text.
    const PosterChapter one{"100001", G("一")};
    const PosterChapter two{"100002", G("二")};
    TempAppDir dir;
    FakeForum forum;
    ForumHttpClient client;
    TDxHtmlParser html;
    // Starts false and is only set by a test's log callback; RunPoster reads it during the run.
    std::atomic<bool> stopped{false};
    PosterRunCounts counts;
};

}  // namespace

// Each case is checked twice. DiscuzPostTopic alone must give the verdict and the status line,
// then a full RunPoster of chapter one must count the chapter as posted or not. Redirects and
// pages with a success message count as posted, and so does a moderation notice, as AwaitsReview.
// A redirect elsewhere, a page without a message and a 404 do not count, and for those the log
// ends with the raw status line.
TEST_F(DiscuzForumTest, EveryFormOfSuccessCountsAsPostedAndNothingElseDoes)
{
    using A = FakeForum::TopicAnswer;
    struct Case {
        const char* name;
        std::function<void(FakeForum&)> setUp;
        TopicVerdict verdict;
        std::string statusLine;
    };
    const std::vector<Case> cases{
        {"302 Moved Temporarily", [](FakeForum& f) { f.SetTopicAnswer(A::MovedTemporarily); },
         TopicVerdict::Posted, "HTTP/1.1 302 Moved Temporarily"},
        {"302 Found, absolute", [](FakeForum& f) { f.SetTopicAnswer(A::Found); }, TopicVerdict::Posted,
         "HTTP/1.1 302 Found"},
        {"303 See Other", [](FakeForum& f) { f.SetTopicAnswer(A::SeeOther); }, TopicVerdict::Posted,
         "HTTP/1.1 303 See Other"},
        {"bare page", [](FakeForum& f) { f.SetTopicAnswer(A::Page); }, TopicVerdict::Posted,
         "HTTP/1.1 200 OK"},
        {"message page", [](FakeForum& f) { f.SetTopicAnswer(A::SuccessPage); }, TopicVerdict::Posted,
         "HTTP/1.1 200 OK"},
        {"member formhash", [](FakeForum& f) { f.SetMemberFormHash(true); }, TopicVerdict::Posted,
         "HTTP/1.1 200 OK"},
        {"moderation", [](FakeForum& f) { f.SetModeration(true); }, TopicVerdict::AwaitsReview,
         "HTTP/1.1 200 OK"},
        {"redirect elsewhere", [](FakeForum& f) { f.SetTopicAnswer(A::RedirectElsewhere); },
         TopicVerdict::NotPosted, "HTTP/1.1 302 Moved Temporarily"},
        {"page without a message", [](FakeForum& f) { f.SetTopicAnswer(A::UnknownPage); },
         TopicVerdict::NotPosted, "HTTP/1.1 200 OK"},
        {"404", [](FakeForum& f) { f.SetTopicAnswer(A::NotFound); }, TopicVerdict::NotPosted,
         "HTTP/1.1 404 Not Found"},
    };
    ASSERT_EQ(Login(), DiscuzLoginOutcome::Succeeded);
    // One forum and one login serve every case, so its answer settings are reset before each case.
    for (const Case& c : cases) {
        forum.SetTopicAnswer(A::Page);
        forum.SetMemberFormHash(false);
        forum.SetModeration(false);
        c.setUp(forum);
        const DiscuzTopicAnswer answer =
            DiscuzPostTopic(client, html, forum.PostAddress(), G("一"), G("正文"));
        EXPECT_EQ(answer.verdict, c.verdict) << c.name;
        EXPECT_EQ(answer.statusLine, c.statusLine) << c.name;

        // The fake forum records every topic it receives, whatever it answers, so each case adds
        // two topics: one from the direct call and one from the run.
        const auto log = Run({one});
        const bool posted = c.verdict != TopicVerdict::NotPosted;
        EXPECT_EQ(counts.posted, posted ? 1 : 0) << c.name;
        // The first log line announces the chapter, so a success shows up as the second line.
        EXPECT_EQ(log.size() > 1 && log[1] == G("发帖完成[一]"), posted)
            << c.name << ::testing::PrintToString(log);
        if (!posted) {
            EXPECT_EQ(log.back(), c.statusLine) << c.name;
        }
        if (c.verdict == TopicVerdict::AwaitsReview) {
            EXPECT_EQ(log.back(),
                      G("等待审核[一]: 管理员设置了对新主题进行审核，您的帖子通过审核后才会显示。"));
        }
        if (std::string(c.name) == "member formhash") {  // read from the posting page, not the login page's
            EXPECT_EQ(forum.Requests().back().Field("formhash"), FakeForum::kMemberFormHash);
        }
    }
    EXPECT_EQ(forum.Topics().size(), 2 * cases.size());
}

// Each refusal gets a fresh forum, so one case's settings cannot leak into the next. The log must
// show both chapters refused with the forum's message, so a refusal does not end the run. Nothing
// may be counted as posted and no topic may be stored.
TEST_F(DiscuzForumTest, RefusalsAreLoggedWithTheForumsMessage)
{
    struct Case {
        std::function<void(FakeForum&)> setUp;
        const char* message;
    };
    const std::vector<Case> cases{
        {[](FakeForum& f) { f.ForgetSessions(); }, "您无权进行当前操作，请先 登录"},
        {[](FakeForum& f) {
             f.SetMemberFormHash(true);
             f.SetPostPageFormHash(FakeForum::kFormHash);
         },
         "您的请求来路不正确，无法提交。"},
        {[](FakeForum& f) { f.SetMaxMessageBytes(8); }, "对不起，您的帖子超过 8 个字符的限制，请返回修改。"},
        {[](FakeForum& f) { f.SetThreadTypeRequired(true); }, "您没有选择主题的类别，请返回修改。"},
    };
    for (const Case& c : cases) {
        FakeForum fresh;
        fresh.SetAccount(G("读者"), G("密码&1"));
        c.setUp(fresh);
        ASSERT_EQ(DiscuzLogin(client, html, fresh.LoginAddress(), G("读者"), G("密码&1")),
                  DiscuzLoginOutcome::Succeeded);
        c.setUp(fresh);  // again, for what only counts after the login
        PosterRunSettings settings;
        settings.bookKey = "7";
        settings.chapters = {one, two};
        settings.postAddress = fresh.PostAddress();
        std::vector<std::string> log;
        counts = RunPoster(client, settings, stopped, [&](const std::string& line) { log.push_back(line); });

        // A refusal line is the refusal prefix and chapter title, then "]: " and the message
        // exactly as the forum gave it.
        const std::string refused = G("]: ") + G(c.message);
        EXPECT_EQ(log, (std::vector<std::string>{G("正在处理 一"), G("发帖被拒绝[一") + refused,
                                                 G("正在处理 二"), G("发帖被拒绝[二") + refused}))
            << c.message;
        EXPECT_EQ(counts.posted, 0);
        EXPECT_EQ(counts.notPosted, 2);
        EXPECT_TRUE(fresh.Topics().empty());
    }
}

// With a one-second flood limit the second topic is refused at first. The run logs the forum's
// message with the wait, sleeps that long and posts again, so the run takes at least a second and
// each topic is stored once.
TEST_F(DiscuzForumTest, AFloodRefusalIsWaitedOutAndTheTopicPostedOnceMore)
{
    forum.SetFloodControl(1);
    ASSERT_EQ(Login(), DiscuzLoginOutcome::Succeeded);
    QElapsedTimer timer;
    timer.start();
    const auto log = Run({one, two});

    EXPECT_GE(timer.elapsed(), 1000);
    EXPECT_EQ(
        log, (std::vector<std::string>{G("正在处理 一"), G("发帖完成[一]"), G("正在处理 二"),
                                       G("对不起，您两次发表间隔少于 1 秒，请不要灌水！ 等待 1 秒后重发[二]"),
                                       G("发帖完成[二]")}));
    EXPECT_EQ(forum.Topics().size(), 2u);
    EXPECT_EQ(counts.posted, 2);
}

// postIntervalSeconds makes the poster wait between topics itself, so the same one-second limit is
// never hit and no wait line appears.
TEST_F(DiscuzForumTest, TopicsSpacedOutAsTheForumWantsAreNotRefused)
{
    forum.SetFloodControl(1);
    ASSERT_EQ(Login(), DiscuzLoginOutcome::Succeeded);
    PosterRunSettings spaced;
    spaced.postIntervalSeconds = 1;
    QElapsedTimer timer;
    timer.start();
    const auto log = Run({one, two}, spaced);
    EXPECT_GE(timer.elapsed(), 1000);
    EXPECT_EQ(log, (std::vector<std::string>{G("正在处理 一"), G("发帖完成[一]"), G("正在处理 二"),
                                             G("发帖完成[二]")}));
}

// Setting stopped as soon as the 60-second wait is logged must end that wait at once. The run must
// end within five seconds after four lines (start, done, start, wait), with only the first topic
// posted.
TEST_F(DiscuzForumTest, StopEndsTheFloodWaitAtOnce)
{
    forum.SetFloodControl(60);
    ASSERT_EQ(Login(), DiscuzLoginOutcome::Succeeded);
    QElapsedTimer timer;
    timer.start();
    const auto log = Run({one, two}, {}, [&](const std::string& line) {
        if (line.find(G("等待 60 秒")) != std::string::npos)
            stopped = true;
    });

    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_EQ(log.size(), 4u) << ::testing::PrintToString(log);
    EXPECT_EQ(forum.Topics().size(), 1u);
    EXPECT_EQ(counts.posted, 1);
}

// The forum measures the subject after escaping, so "&" costs five bytes, and the limit is 80
// bytes. In the 8-bit charset each double-byte character costs 2, so 7 + 36 × 2 = 79 and one more
// would make 81. In the UTF-8 edition each costs 3, so 7 + 24 × 3 = 79 and one more would make 82.
// The cut falls between whole characters, and the log shows the shortened title.
TEST_F(DiscuzForumTest, ALongTitleIsShortenedAtACharacterBoundaryInTheForumsCharset)
{
    // 100 bytes of 8-bit text; "&" counts as the 5 bytes of "&amp;".
    const std::string title = G("A&B") + Repeated(G("中"), 48) + "x";
    ASSERT_EQ(title.size(), 100u);
    struct Case {
        bool utf8;
        std::string expected;  // 79 bytes either way: one more character would not fit
    };
    for (const Case& c :
         {Case{false, G("A&B") + Repeated(G("中"), 36)}, Case{true, G("A&B") + Repeated(G("中"), 24)}}) {
        FakeForum fresh;
        fresh.SetAccount(G("读者"), G("密码&1"));
        fresh.SetUtf8Edition(c.utf8);
        DiscuzLoginDetails details;
        ASSERT_EQ(DiscuzLogin(client, html, fresh.LoginAddress(), G("读者"), G("密码&1"), &details),
                  DiscuzLoginOutcome::Succeeded);
        PosterRunSettings settings;
        settings.bookKey = "7";
        settings.chapters = {{"100001", title}};
        settings.postAddress = fresh.PostAddress();
        // The charset found at login is passed on, so the poster measures and encodes the title in
        // the forum's charset.
        settings.charset = details.charset;
        std::vector<std::string> log;
        RunPoster(client, settings, stopped, [&](const std::string& line) { log.push_back(line); });

        EXPECT_EQ(log,
                  (std::vector<std::string>{G("正在处理 ") + title,
                                            G("标题超过论坛的 80 字节上限, 已截短为[") + c.expected + "]",
                                            G("发帖完成[") + c.expected + "]"}))
            << c.utf8;
        ASSERT_EQ(fresh.Topics().size(), 1u);
        // The forum stores the subject in its own charset, so the expected title is converted with
        // InForumCharset before comparing.
        EXPECT_EQ(fresh.Topics()[0].subject, InForumCharset(c.expected, details.charset));
    }
}

// Surrounding whitespace is not counted, and "&", "<", ">" and the quote count at their escaped
// lengths. So "<\">" is 4 + 6 + 4 = 14 and "a&b" is 1 + 5 + 1 = 7. "&#12345;" and "&#x4e2d;" count
// as written, while "&#12;" counts as 5 + 4 = 9. Double-byte characters cost 2 in the 8-bit
// charset and 3 in UTF-8.
TEST(ForumSubject, IsMeasuredAsTheForumMeasuresIt)
{
    const std::string emoji = Utf8ToGb("😀");  // four bytes in either charset
    struct Case {
        std::string subject;
        ForumCharset charset;
        size_t bytes;
    } const cases[] = {
        {" \t ab \r\n", ForumCharset::Gbk, 2},
        {"a&b", ForumCharset::Gbk, 7},
        {"&#12345;&#x4e2d;", ForumCharset::Gbk, 16},  // entities stay as they are
        {"&#12;", ForumCharset::Gbk, 9},
        {"<\">", ForumCharset::Gbk, 14},
        {G("中文"), ForumCharset::Gbk, 4},
        {G("中文"), ForumCharset::Utf8, 6},
        {emoji, ForumCharset::Gbk, 4},
        {emoji, ForumCharset::Utf8, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ForumSubjectBytes(c.subject, c.charset), c.bytes) << c.subject;

    // Twenty-one emoji at 4 bytes each make 84, so FitForumSubject keeps whole characters up to 20
    // (80 bytes). The 80 "x" plus two spaces fit because the spaces are not counted, and the title
    // comes back unchanged, spaces included.
    EXPECT_EQ(FitForumSubject(Repeated(emoji, 21), ForumCharset::Gbk), Repeated(emoji, 20));
    EXPECT_EQ(FitForumSubject(" " + Repeated("x", 80) + " ", ForumCharset::Gbk),
              " " + Repeated("x", 80) + " ");
}

// A charset in the Content-Type header decides over the page. Without one, a meta tag's charset or
// content attribute decides. "UTF-8", "utf-8" and "utf8" mean UTF-8; anything else, no charset at
// all, or one outside a meta tag means the 8-bit charset.
TEST(ForumCharset, IsTakenFromTheAnswerElseFromThePage)
{
    struct Case {
        const char* contentType;
        const char* page;
        ForumCharset charset;
    } const cases[] = {
        {"text/html; charset=UTF-8", "", ForumCharset::Utf8},
        {"text/html", "<head><META charset=\"utf-8\"></head>", ForumCharset::Utf8},
        {"text/html", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf8\" />",
         ForumCharset::Utf8},
        {"", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">", ForumCharset::Gbk},
        {"text/html; charset=gbk", "<meta charset=\"utf-8\">", ForumCharset::Gbk},
        {"text/html; charset=GB18030", "", ForumCharset::Gbk},
        {"", "<p>charset=utf-8 outside any meta</p>", ForumCharset::Gbk},
        {"", "", ForumCharset::Gbk},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ForumCharsetOf(c.contentType, c.page), c.charset) << c.contentType << " | " << c.page;
}

// First the login form is posted straight in 8-bit text to a UTF-8 forum. The answer still points
// at the login page, so the member was not recognised. A real login then detects UTF-8, and
// subject, message and user name must arrive as UTF-8.
TEST_F(DiscuzForumTest, AUtf8ForumReceivesTheRightCharacters)
{
    forum.SetUtf8Edition(true);
    // Sent as 8-bit text, the user name is not the member's.
    const std::string answer =
        client.Post(forum.LoginAddress() + "&loginsubmit=true",
                    {{"formhash", FakeForum::kFormHash}, {"username", G("读者")}, {"password", G("密码&1")}});
    EXPECT_NE(answer.find("logging.php?action=login"), std::string::npos);

    DiscuzLoginDetails details;
    ASSERT_EQ(Login(G("密码&1"), &details), DiscuzLoginOutcome::Succeeded);
    EXPECT_EQ(details.charset, ForumCharset::Utf8);
    PosterRunSettings settings;
    settings.charset = details.charset;
    // The message holds curly quotes, "&" and an emoji, so it arrives intact only if it is
    // converted and sent as UTF-8.
    chapterpages::StoreChapterPage("7", "100003", "三", "“引号”与&符号 😀");
    EXPECT_EQ(Run({{"100003", G("第三章 😀")}}, settings).back(), G("发帖完成[第三章 😀]"));

    ASSERT_EQ(forum.Topics().size(), 1u);
    EXPECT_EQ(forum.Topics()[0].subject, "第三章 😀");
    EXPECT_EQ(forum.Topics()[0].message, "“引号”与&符号 😀");
    EXPECT_EQ(forum.Requests()[2].Field("username"), "读者");
}

// After four wrong passwords the forum refuses even the right one. DiscuzLogin must report
// LockedOut rather than Failed and pass the forum's message back through details.
TEST_F(DiscuzForumTest, ALockedOutLoginIsToldApartFromAWrongPassword)
{
    forum.SetLoginStrikes(4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Login(G("wrong")), DiscuzLoginOutcome::Failed) << i;
    DiscuzLoginDetails details;
    EXPECT_EQ(Login(G("密码&1"), &details), DiscuzLoginOutcome::LockedOut);
    EXPECT_EQ(details.message, G("密码错误次数过多，请 15 分钟后重新登录"));
}

TEST_F(DiscuzForumTest, TheClientTakesHttpOnlyAndAnswersUpToItsCap)
{
    client.SetMaxAnswerBytes(64 << 10);
    forum.SetLoginPagePadding(1 << 20);
    try {
        Login();
        ADD_FAILURE() << "a login page of 1 MB must not be read whole";
    } catch (const ForumHttpError& e) {
        EXPECT_EQ(std::string(e.what()), G("论坛的回答超过 65536 字节, 已放弃"));
    }
    forum.SetLoginPagePadding(32 << 10);
    EXPECT_EQ(Login(), DiscuzLoginOutcome::Succeeded);

    const std::string local = dir.File("local.txt");
    WriteFileBytes(local, "a local file");
    EXPECT_THROW(client.Fetch("file://" + local), ForumHttpError);
}

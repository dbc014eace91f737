// What the window holds of the engine's reports between two paints.
#include <gtest/gtest.h>

#include "app/EngineReports.h"

using namespace std::chrono_literals;

// Per panel only the last status survives: panel 0 ends at b and panel 1 at 57%. Unread deltas add
// up per book in first-seen order, giving book 7 3+2=5 and book 8 1.
TEST(EngineReportsTest, ABatchHoldsTheLatestTextsTheSummedCountsAndEachChangedRowOnce)
{
    EngineReports reports;
    EXPECT_TRUE(reports.Empty());
    reports.Status(0, "a");
    reports.Status(1, "0%");
    reports.Status(1, "57%");
    reports.Status(0, "b");
    reports.Unread("7", 3);
    reports.Unread("8", 1);
    reports.Unread("7", 2);
    reports.ChapterChanged("7", "http://x/1.htm");
    reports.ChapterChanged("7", "http://x/2.htm");
    reports.ChapterChanged("7", "http://x/1.htm");
    reports.ChapterChanged("8", "http://x/9.htm");
    reports.ChaptersChanged("8");
    reports.ChaptersChanged("8");
    EXPECT_FALSE(reports.Empty());

    // A default time_point serves as now here. Take empties the reports and records the showing
    // time that Wait measures from.
    const EngineReports::Batch batch = reports.Take(EngineReports::Clock::time_point{});
    EXPECT_EQ(batch.statuses, (std::map<int, std::string>{{0, "b"}, {1, "57%"}}));
    EXPECT_EQ(batch.unread, (std::vector<std::pair<std::string, int>>{{"7", 5}, {"8", 1}}));
    // Two ChaptersChanged calls for book 8 still give one reload.
    EXPECT_EQ(batch.reloads, (std::vector<std::string>{"8"}));
    // Book 8 is read anew whole; its row needs nothing of its own.
    EXPECT_EQ(batch.rows, (std::vector<std::pair<std::string, std::string>>{{"7", "http://x/1.htm"},
                                                                            {"7", "http://x/2.htm"}}));
    EXPECT_TRUE(reports.Empty());
    // A row shown once is reported again after the batch.
    reports.ChapterChanged("7", "http://x/1.htm");
    EXPECT_EQ(reports.Take(EngineReports::Clock::time_point{}).rows.size(), 1u);
}

// ForgetUnread drops the +4 held for book 7, so the batch carries only book 8's +1.
TEST(EngineReportsTest, ARecountedBookDropsItsHeldDelta)
{
    EngineReports reports;
    reports.Unread("7", 4);
    reports.Unread("8", 1);
    reports.ForgetUnread("7");
    EXPECT_EQ(reports.Take({}).unread, (std::vector<std::pair<std::string, int>>{{"8", 1}}));
}

// After a Take at start, Wait returns the 100 ms interval minus the time elapsed, and never less
// than zero. For example, 60 ms later it returns 100-60=40 ms, and 5000 ms later it returns 0.
TEST(EngineReportsTest, ReportsWaitForTheRestOfTheIntervalSinceTheLastShowing)
{
    const EngineReports::Clock::time_point start{std::chrono::seconds(50)};
    EngineReports reports;
    // Nothing shown yet: at once.
    EXPECT_EQ(reports.Wait(start), EngineReports::Clock::duration::zero());
    reports.Status(0, "a");
    reports.Take(start);
    struct Case {
        std::chrono::milliseconds after;
        std::chrono::milliseconds wait;
    };
    for (const Case& c :
         {Case{0ms, 100ms}, Case{1ms, 99ms}, Case{60ms, 40ms}, Case{100ms, 0ms}, Case{5000ms, 0ms}})
        EXPECT_EQ(reports.Wait(start + c.after), c.wait) << c.after.count();
}

// The interval is twenty times a smoothed paint time, kept between 100 ms and 1 s. Paints of 2 ms
// give 40 ms, which stays at 100 ms; repeated 30 ms paints give about 600 ms; 500 ms paints would
// give 10 s, which is cut to 1 s.
TEST(EngineReportsTest, SlowRepaintsLengthenTheIntervalToATwentiethOfTheTime)
{
    EngineReports reports;
    EXPECT_EQ(reports.Interval(), 100ms);
    for (int i = 0; i < 50; ++i)
        reports.NotePaint(2ms);
    EXPECT_EQ(reports.Interval(), 100ms);
    // One slow repaint among fast ones moves it little.
    reports.NotePaint(40ms);
    EXPECT_LT(reports.Interval(), 250ms);
    for (int i = 0; i < 50; ++i)
        reports.NotePaint(30ms);
    const double interval = std::chrono::duration<double, std::milli>(reports.Interval()).count();
    EXPECT_NEAR(interval, 600, 5);
    const EngineReports::Clock::time_point start{std::chrono::seconds(50)};
    reports.Status(0, "a");
    reports.Take(start);
    // With an interval near 600 ms, 400 ms after the Take about 200 ms still remain, which is more
    // than 150 ms.
    EXPECT_GT(reports.Wait(start + 400ms), 150ms);
    for (int i = 0; i < 50; ++i)
        reports.NotePaint(500ms);
    EXPECT_EQ(reports.Interval(), 1s);
}

// Unattended updates with a clock that the test moves, and the texts shown after an update.
#include <gtest/gtest.h>

#include "engine/UpdateScheduler.h"
#include "engine/UpdateTexts.h"
#include "toolkit/TextCodec.h"

namespace {

struct Harness {
    std::chrono::steady_clock::time_point now{};
    bool busy = false;
    int started = 0;
    UpdateScheduler scheduler{[this] { return now; }, [this] { return busy; }, [this] { ++started; }};
    void Pass(std::chrono::minutes minutes)
    {
        // The window looks every minute.
        for (int i = 0; i < minutes.count(); ++i) {
            now += std::chrono::minutes(1);
            scheduler.Tick();
        }
    }
};

}  // namespace

TEST(UpdateScheduler, StartUpUpdateOnlyWhenAskedAndAfterOneThatRuns)
{
    Harness off;
    off.scheduler.ProgramStarted();
    off.Pass(std::chrono::hours(30));
    EXPECT_EQ(off.started, 0);  // both off by default

    Harness on;
    on.scheduler.SetSchedule({.atStartup = true});
    on.busy = true;  // an update already runs: no second one
    on.scheduler.ProgramStarted();
    on.Pass(std::chrono::minutes(5));
    EXPECT_EQ(on.started, 0);
    on.busy = false;
    on.Pass(std::chrono::minutes(1));
    EXPECT_EQ(on.started, 1);
    on.Pass(std::chrono::hours(48));
    EXPECT_EQ(on.started, 1);
}

TEST(UpdateScheduler, IntervalCountsFromTheLastStartAndWaitsForARunningUpdate)
{
    Harness h;
    h.scheduler.SetSchedule({.everyHours = 2});
    h.scheduler.ProgramStarted();
    EXPECT_EQ(h.started, 0);
    h.Pass(std::chrono::minutes(119));
    EXPECT_EQ(h.started, 0);
    h.Pass(std::chrono::minutes(1));
    EXPECT_EQ(h.started, 1);

    // An update started by hand an hour later moves the next one.
    h.Pass(std::chrono::minutes(60));
    h.scheduler.UpdateStarted();
    h.Pass(std::chrono::minutes(119));
    EXPECT_EQ(h.started, 1);
    // Due while another update runs: it waits, and starts once that one has ended.
    h.busy = true;
    h.Pass(std::chrono::minutes(30));
    EXPECT_EQ(h.started, 1);
    h.busy = false;
    h.Pass(std::chrono::minutes(1));
    EXPECT_EQ(h.started, 2);

    // Out of range is clamped to 1..24 hours (0 is off).
    h.scheduler.SetSchedule({.everyHours = 99});
    EXPECT_EQ(h.scheduler.Schedule().everyHours, 24);
    h.scheduler.SetSchedule({.everyHours = 0});
    h.Pass(std::chrono::hours(30));
    EXPECT_EQ(h.started, 2);
}

TEST(UpdateTexts, NewChaptersFailuresAndClipboard)
{
    UpdateSummary summary{.newChapters = 12, .booksWithNewChapters = 3};
    EXPECT_EQ(GbToUtf8(NewChaptersText(summary)), "3 本书有 12 个新章节");
    EXPECT_EQ(FailureLinkText(summary), "");
    EXPECT_EQ(NewChaptersText(UpdateSummary{}), "");
    EXPECT_EQ(GbToUtf8(UnreadTooltip(7)), "Taloran - 7 个未读章节");

    summary.failures = {
        {.time = "t", .book = Utf8ToGb("书"), .chapter = "a\tb", .address = "u", .reason = "r\r\n"},
        {.time = "t2", .reason = "x"}};
    EXPECT_EQ(GbToUtf8(FailureLinkText(summary)), "2 处出错");
    summary.everythingFailed = true;
    EXPECT_EQ(GbToUtf8(FailureLinkText(summary)), "更新全部失败: 2 处出错");
    EXPECT_EQ(GbToUtf8(FailuresAsText(summary.failures)), "t\t书\ta b\tu\tr  \r\nt2\t\t\t\tx\r\n");
}

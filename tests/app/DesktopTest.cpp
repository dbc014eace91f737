// The window after an update: no box, a link to the update log, the log kept over a restart
// and its retry; the tray's tooltip and notification; the start-up update from the settings.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

#include "AppTestSupport.h"
#include "app/StatusPanels.h"
#include "app/TForm1.h"
#include "app/TrayIcon.h"
#include "app/UpdateLogWindow.h"
#include "engine/CollectionEngine.h"
#include "engine/UpdateScheduler.h"
#include "support/FakeNovelSite.h"

// Every test here starts from two seeded books, where only 新书 points at the fake site. Its index
// lists two chapters: the first one serves and the second answers 503, so one update of it ends
// with exactly one failure.
class DesktopTest : public AppTest {
protected:
    void SetUp() override
    {
        keys = SeedLibrary({{"新书", 0, 0, 0, 0, site.Address("/b/index.htm")}, {"旧书", 0, 1}});
        SeedSiteRule(site.Host());
        site.SetPage("/b/index.htm",
                     G("<ul><li><a href=1.htm>第一章</a><li><a href=2.htm>第二章</a>\n</ul>"));
        site.SetPage("/b/1.htm", G("<div id=t>一\n</div>"));
        // This 503 is the only failure in the fixture; the retry test later replaces it with a
        // real page, so that chapter can be fetched.
        site.Set("/b/2.htm", {.status = 503, .body = "busy"});
        Start();
    }
    // Opens the tree menu on 新书 with a right click, hides it, and starts the update through N2. It
    // then waits up to 10000 ms for UpdateState to return to 0, and the ASSERT ends the calling
    // test if it does not.
    void UpdateBook()
    {
        ClickNode(form, BookNamed("新书"), Qt::RightButton);
        form->PopupMenu1->hide();
        form->N2->trigger();
        ASSERT_TRUE(WaitFor([&] { return form->Engine->UpdateState == 0; }, 10000));
    }
    // The panel holds GB text; converting it lets it compare with the UTF-8 literals in the tests.
    std::string Panel(int index) const { return GbToUtf8(form->StatusBar1->PanelText(index)); }

    FakeNovelSite site;
    std::vector<std::string> keys;
};

TEST_F(DesktopTest, FailuresGoToTheLogNotToABoxAndTheRetryFetchesThem)
{
    UpdateBook();
    EXPECT_TRUE(prompts.shown.empty());  // no box at the end
    EXPECT_EQ(Panel(0), "全部更新完成");
    ASSERT_TRUE(form->FailureLink->isVisible());
    // The link only has to contain the count; the streamed text shows the whole link on a
    // mismatch.
    EXPECT_NE(form->FailureLink->text().indexOf(Q("1 处出错")), -1)
        << form->FailureLink->text().toStdString();
    // The tray tells of the new chapters and counts the unread ones of the whole library.
    EXPECT_EQ(form->Tray()->LastMessage(), Q("1 本书有 2 个新章节"));
    // The 3 is the 2 new chapters of 新书 plus the 1 unread seeded for 旧书.
    EXPECT_EQ(form->Tray()->ToolTip(), Q("Taloran - 3 个未读章节"));

    // The log is read only after a restart, so the failure has to outlive the window that recorded
    // it.
    form = Restart();
    form->UpdateLogItem->trigger();
    UpdateLogWindow* log = form->LogWindow();
    ASSERT_TRUE(log->isVisible());
    // The single row is the failed second chapter. Columns 1 to 3 hold the book, the chapter title
    // and the chapter's address.
    ASSERT_EQ(log->Table()->rowCount(), 1);
    EXPECT_EQ(log->Table()->item(0, 1)->text(), Q("新书"));
    EXPECT_EQ(log->Table()->item(0, 2)->text(), Q("第二章"));
    EXPECT_EQ(log->Table()->item(0, 3)->text(), QString::fromStdString(site.Address("/b/2.htm")));
    log->BookFilter()->setCurrentIndex(log->BookFilter()->findText(Q("新书")));
    EXPECT_EQ(log->Table()->rowCount(), 1);

    site.SetPage("/b/2.htm", G("<div id=t>二\n</div>"));
    site.ClearRequests();
    log->RetryButton()->click();
    // Idle alone is not enough, because UpdateState can still be 0 before the retry has begun. The
    // wait therefore also needs a recorded request.
    ASSERT_TRUE(
        WaitFor([&] { return form->Engine->UpdateState == 0 && !site.RequestedPaths().empty(); }, 10000));
    // The retry fetches only the failed chapter, not the index or the first chapter.
    EXPECT_EQ(site.RequestedPaths(), (std::vector<std::string>{"/b/2.htm"}));
    EXPECT_FALSE(form->FailureLink->isVisible());
    // Both chapter rows of the book, ordered by address, carry type 1 once the second chapter is
    // stored.
    EXPECT_EQ(QueryColumn("select type from booktit where name=? order by address", {keys[0]}),
              (std::vector<std::string>{"1", "1"}));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(DesktopTest, TheStartUpUpdateIsKeptInTheSettingsAndRunsOnTheNextStart)
{
    EXPECT_FALSE(form->Scheduler().Schedule().atStartup);  // off by default
    // The schedule is set before the restart and must be read back from the settings after it.
    form->ApplyUpdateSettings({.atStartup = true, .everyHours = 3}, false);
    site.ClearRequests();
    form = Restart();
    EXPECT_TRUE(form->Scheduler().Schedule().atStartup);
    EXPECT_EQ(form->Scheduler().Schedule().everyHours, 3);
    ASSERT_TRUE(
        WaitFor([&] { return !site.RequestedPaths().empty() && form->Engine->UpdateState == 0; }, 10000));
    // No action starts this update, so the first request comes from the start-up run, and that
    // request is the book's index.
    EXPECT_EQ(site.RequestedPaths().front(), "/b/index.htm");
    EXPECT_EQ(Panel(0), "全部更新完成");
}

TEST_F(DesktopTest, TheTrayUpdatesTheWholeLibraryOnceAndStopsIt)
{
    // Holding the index request keeps the update running while the tray actions are inspected.
    site.Hold("/b/index.htm");
    form->Tray()->UpdateAction()->trigger();
    ASSERT_TRUE(WaitFor([&] { return site.WaitUntilHeld(std::chrono::milliseconds(0)); }, 10000));
    EXPECT_FALSE(form->Tray()->UpdateAction()->isEnabled());
    EXPECT_TRUE(form->Tray()->StopAction()->isEnabled());
    form->UpdateWholeLibrary();  // the interval coming due meanwhile starts nothing
    form->Tray()->StopAction()->trigger();
    // The held request is released only after the stop, so no chapter request may follow it.
    site.Release();
    ASSERT_TRUE(WaitFor([&] { return form->Engine->UpdateState == 0; }, 10000));
    EXPECT_EQ(Panel(0), "已经停止更新");
    // Only the index was requested, so neither the extra UpdateWholeLibrary call nor the stopped
    // update fetched anything more.
    EXPECT_EQ(site.RequestedPaths(), (std::vector<std::string>{"/b/index.htm"}));
    EXPECT_TRUE(form->Tray()->UpdateAction()->isEnabled());
}

// Updates from the main window: the tree menu starts them, the window shows their progress and
// keeps its commands in step, "停止更新" stops them, and deleting the book or closing the window
// in the middle is safe.
#include <QAction>
#include <QElapsedTimer>
#include <QFont>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <filesystem>

#include "AppTestSupport.h"
#include "app/AppIcons.h"
#include "app/LibraryTree.h"
#include "app/StatusPanels.h"
#include "app/TForm1.h"
#include "db/LibraryFiles.h"
#include "engine/CollectionEngine.h"
#include "reader/ChapterMenu.h"
#include "reader/TReaderView.h"
#include "support/FakeNovelSite.h"

namespace {

std::string Page(const std::string& utf8)
{
    return Utf8ToGb(utf8);
}

}  // namespace

class EngineWindowTest : public AppTest {
protected:
    void SetUp() override
    {
        keys = SeedLibrary({{"新书", 0, 0, 0, 0, site.Address("/b/index.htm")}, {"旧书", 0, 1}});
        SeedSiteRule(site.Host());
        site.SetPage("/b/index.htm",
                     Page("<ul><li><a href=1.htm>第一章 开端</a><li><a href=2.htm>第二章 远行</a>\n</ul>"));
        site.SetPage("/b/1.htm", Page("<div id=t>第一章的正文，很长很长。\n</div>"));
        site.SetPage("/b/2.htm", Page("<div id=t>第二章的正文，也很长。\n</div>"));
        Start();
    }

    // Right-clicks the book and chooses "更新全部" in the tree menu.
    void UpdateFromMenu(const char* book)
    {
        ClickNode(form, BookNamed(book), Qt::RightButton);
        ASSERT_TRUE(form->PopupMenu1->isVisible());
        form->PopupMenu1->hide();
        form->N2->trigger();
    }
    // The engine works on this thread: events go on while the site's request is awaited.
    bool Held()
    {
        return WaitFor([&] { return site.WaitUntilHeld(std::chrono::milliseconds(0)); }, 10000);
    }
    bool Idle()
    {
        return WaitFor([&] { return form->Engine->UpdateState == 0; }, 10000);
    }
    std::string Panel(int index) const { return GbToUtf8(form->StatusBar1->PanelText(index)); }

    FakeNovelSite site;
    std::vector<std::string> keys;
};

TEST_F(EngineWindowTest, AnUpdateFromTheTreeMenuShowsItsProgressAndItsResult)
{
    QTreeWidgetItem* book = BookNamed("新书");
    ClickNode(form, book);  // the grid shows the book while it is updated
    site.Hold("/b/index.htm");
    UpdateFromMenu("新书");
    ASSERT_TRUE(Held());
    EXPECT_EQ(NodeImage(book), PictureUpdating);
    EXPECT_EQ(NodeImage(book->parent()), PictureUpdating);
    EXPECT_TRUE(form->ToolButton7->isEnabled());
    EXPECT_FALSE(form->N1->menuAction()->isEnabled());
    EXPECT_FALSE(form->ReaderView->Menu()->refetch->menuAction()->isEnabled());
    EXPECT_EQ(Panel(0), "正在下载 新书 目录");
    // The menus stay shut while the engine works.
    ClickNode(form, book, Qt::RightButton);
    EXPECT_FALSE(form->PopupMenu1->isVisible());
    site.Release();
    ASSERT_TRUE(Idle());

    EXPECT_EQ(Panel(0), "全部更新完成");
    EXPECT_EQ(Panel(1), "DONE");
    EXPECT_EQ(book->text(0), Q("新书(2)"));
    EXPECT_TRUE(book->font(0).bold());
    EXPECT_EQ(NodeImage(book), PictureClosedBook);
    EXPECT_EQ(NodeSelectedImage(book), PictureOpenBook);
    EXPECT_EQ(NodeImage(book->parent()), PictureClosedFolder);
    EXPECT_FALSE(form->ToolButton7->isEnabled());
    EXPECT_TRUE(form->N1->menuAction()->isEnabled());
    EXPECT_TRUE(form->ReaderView->Menu()->refetch->menuAction()->isEnabled());
    EXPECT_TRUE(std::filesystem::exists(ChapterPagePath(keys[0], "100002")));
    // The grid caught up with the stored chapters.
    ASSERT_TRUE(WaitFor([&] { return form->ADODataSet1.Active() && form->ADODataSet1.RecordCount() == 2; }));
    EXPECT_EQ(form->ADODataSet1.Value(1, form->ADODataSet1.FieldIndex("type")), "1");
    EXPECT_TRUE(Errors().empty());
}

TEST_F(EngineWindowTest, StopUpdateEndsTheUpdateAfterTheChapterInFlight)
{
    site.Hold("/b/1.htm");
    UpdateFromMenu("新书");
    ASSERT_TRUE(Held());
    form->ToolButton7->click();
    EXPECT_EQ(Panel(0), "正在停止更新...");
    EXPECT_FALSE(form->ToolButton7->isEnabled());
    site.Release();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Panel(0), "已经停止更新");
    EXPECT_EQ(Panel(1), "停止");
    EXPECT_TRUE(std::filesystem::exists(ChapterPagePath(keys[0], "100001")));
    EXPECT_FALSE(std::filesystem::exists(ChapterPagePath(keys[0], "100002")));
    EXPECT_EQ(site.RequestedPaths(), (std::vector<std::string>{"/b/index.htm", "/b/1.htm"}));
}

TEST_F(EngineWindowTest, DeletingTheBookBeingUpdatedStopsTheUpdateAndLeavesNothingOfIt)
{
    site.Hold("/b/1.htm");
    UpdateFromMenu("新书");
    ASSERT_TRUE(Held());
    ClickNode(form, BookNamed("新书"));
    prompts.yesNoAnswers = {true};
    form->ToolButton3->click();
    site.Release();
    ASSERT_TRUE(Idle());
    QTest::qWait(100);
    EXPECT_EQ(BookNamed("新书"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(BookFolder(keys[0])));
    EXPECT_TRUE(QueryColumn("select name from booktit where name=?", {keys[0]}).empty());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(EngineWindowTest, ClosingTheWindowDuringAnUpdateEndsItAtOnce)
{
    site.Hold("/b/1.htm");
    UpdateFromMenu("新书");
    ASSERT_TRUE(Held());
    QElapsedTimer clock;
    clock.start();
    form->close();
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_EQ(form->Engine->UpdateState, 0);
    site.Release();
    QTest::qWait(100);
    EXPECT_EQ(site.RequestedPaths(), (std::vector<std::string>{"/b/index.htm", "/b/1.htm"}));
    // The library was closed and compacted with the listed chapters in it.
    EXPECT_EQ(QueryColumn("select address from booktit where name=? order by address", {keys[0]}),
              (std::vector<std::string>{"100001", "100002"}));
}

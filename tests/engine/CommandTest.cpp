// Stopping, re-downloads, the contents page rebuilt, and a book or window going away while an
// update runs.
#include "EngineFixture.h"

#include <chrono>

class CommandTest : public EngineTest {
protected:
    // A book of three stored chapters.
    TMType StoredBook()
    {
        AddRule();
        const TMType book = AddBook("书", "/c/index.htm");
        site.SetPage("/c/index.htm", TocPage({{"1.htm", "一"}, {"2.htm", "二"}, {"3.htm", "三"}}));
        for (const char* path : {"/c/1.htm", "/c/2.htm", "/c/3.htm"})
            site.SetPage(path, ChapterPage("旧"));
        EXPECT_TRUE(RunUpdate([&] { engine->QueueBooks({book}, false); }));
        site.ClearRequests();
        // Requests and activities from building the book are cleared, so each test sees only its
        // own.
        host.activities.clear();
        return book;
    }
    // "空白章节" over chapters 1 and 2, the site holding the first one's page.
    bool RefetchTwoBlankChaptersHoldingTheFirst(const TMType& book)
    {
        // Type 0 makes both chapters blank. Holding the first page keeps the worker in the middle
        // of that chapter.
        SetChapterType(book.id, "100001", 0);
        SetChapterType(book.id, "100002", 0);
        site.Hold("/c/1.htm");
        engine->RefetchBlankChapters(book);
        // The result is whether the fetch actually reached the held page.
        return site.WaitUntilHeld();
    }
    ChapterRow Row(const TMType& book, const std::string& number, const std::string& file,
                   const std::string& title)
    {
        // The row mirrors a grid row: name holds the book id and nameb holds the book name.
        ChapterRow row;
        row.address = number;
        row.addressb = site.Address("/c/" + file);
        row.namec = Utf8ToGb(title);
        row.nameb = book.name;
        row.name = book.id;
        return row;
    }
};

TEST_F(CommandTest, StopDuringAChapterStoresItAndEndsTheUpdate)
{
    const TMType book = StoredBook();
    ASSERT_TRUE(RefetchTwoBlankChaptersHoldingTheFirst(book));
    engine->StopUpdate();
    // While stopping, UpdateState is 2 and the stop control is disabled. The test then waits for
    // 0.
    EXPECT_EQ(engine->UpdateState, 2);
    EXPECT_FALSE(host.stopEnabled);
    EXPECT_EQ(host.activities.back(), "正在停止更新...");
    site.Release();
    ASSERT_TRUE(WaitFor([&] { return engine->UpdateState == 0; }));

    // Only the held page was fetched. The second blank chapter was never requested.
    EXPECT_EQ(site.RequestedPaths(), (std::vector<std::string>{"/c/1.htm"}));
    EXPECT_EQ(ChapterRows(book.id).substr(0, 7), "100001|");
    // Chapter 1's row changed once its page was stored, while chapter 2's row still shows 0.
    EXPECT_NE(ChapterRows(book.id).find("1.htm|1|0"), std::string::npos);
    EXPECT_NE(ChapterRows(book.id).find("2.htm|0|0"), std::string::npos);
    EXPECT_EQ(host.activities.back(), "已经停止更新");
    EXPECT_EQ(host.states.back(), "停止");
    EXPECT_TRUE(engine->ChapterQueue.empty());
    EXPECT_TRUE(engine->TocQueue.empty());
}

TEST_F(CommandTest, RefetchCommandsQueueTheirChaptersAndLeaveReadMarks)
{
    const TMType book = StoredBook();
    site.SetPage("/c/2.htm", ChapterPage("新"));
    site.SetPage("/c/3.htm", ChapterPage("新"));
    DbQuery writer(connection);
    // Chapter 3 is marked read before the refetch so the test can check that the mark survives it.
    writer.Execute(Sql::MarkChapterRead(book.id, site.Address("/c/3.htm")));

    // "章节内容": the selected rows, in the grid's order.
    ASSERT_TRUE(RunUpdate([&] {
        engine->RefetchChapters(book,
                                {Row(book, "100003", "3.htm", "三"), Row(book, "100002", "2.htm", "二")});
    }));
    // Chapters are fetched in the order given, 3 before 2, not in numeric order.
    EXPECT_EQ(site.RequestedPaths(), (std::vector<std::string>{"/c/3.htm", "/c/2.htm"}));
    EXPECT_NE(StoredText(ChapterPagePath(book.id, "100003")).find("新"), std::string::npos);
    EXPECT_NE(ChapterRows(book.id).find("3.htm|1|1"), std::string::npos);

    // "空白章节" and "缺图章节" with nothing to do say so and start nothing.
    engine->RefetchBlankChapters(book);
    engine->RefetchChaptersMissingPictures(book);
    EXPECT_EQ(host.informed, (std::vector<std::string>{"没有找到空白章节", "没有找到缺图章节"}));
    EXPECT_EQ(engine->UpdateState, 0);

    // "缺图章节" takes blank chapters and those missing pictures.
    SetChapterType(book.id, "100001", 2);
    SetChapterType(book.id, "100003", 0);
    site.ClearRequests();
    ASSERT_TRUE(RunUpdate([&] { engine->RefetchChaptersMissingPictures(book); }));
    std::vector<std::string> paths = site.RequestedPaths();
    std::sort(paths.begin(), paths.end());
    // Fetch order is not fixed here, so the paths are sorted. Chapter 1 (type 2) and chapter 3
    // (type 0) are fetched, but stored chapter 2 is not.
    EXPECT_EQ(paths, (std::vector<std::string>{"/c/1.htm", "/c/3.htm"}));
}

TEST_F(CommandTest, ARefetchWhileAnUpdateRunsDoesNothing)
{
    const TMType book = StoredBook();
    site.Hold("/c/index.htm");
    engine->QueueBooks({book}, true);
    ASSERT_TRUE(site.WaitUntilHeld());
    engine->RefetchChapters(book, {Row(book, "100001", "1.htm", "一")});
    // A refetch requested while an update runs queues nothing.
    EXPECT_EQ(engine->ChapterQueue.size(), 0u);
    site.Release();
    ASSERT_TRUE(WaitFor([&] { return engine->UpdateState == 0; }));
    // Only the contents page was fetched, so the ignored refetch left no trace.
    EXPECT_EQ(site.RequestedPaths(), (std::vector<std::string>{"/c/index.htm"}));
}

TEST_F(CommandTest, RebuildListsTheChaptersLeftAndShowsThePage)
{
    const TMType book = StoredBook();
    SetChapterType(book.id, "100002", -1);
    engine->RebuildTocPage(book.id);
    const std::string list = StoredText(BookListPagePath(book.id));
    // Chapters are laid out two per table row, and the removed chapter 2 leaves 1 and 3 side by
    // side.
    EXPECT_NE(list.find("<tr><td width=50% align=left>&nbsp;<a href=\"100001.htm\">一</a></td>"
                        "<td width=50% align=left>&nbsp;<a href=\"100003.htm\">三</a></td></tr>\r\n</table>"),
              std::string::npos)
        << list;
    EXPECT_EQ(list.find("100002"), std::string::npos);
    EXPECT_EQ(host.pages, (std::vector<std::string>{BookListPagePath(book.id)}));
    EXPECT_EQ(host.activities, (std::vector<std::string>{"重新生成 书 目录", "目录生成完成"}));
}

TEST_F(CommandTest, DeletingTheBookBeingUpdatedStopsAndWritesNothingMoreForIt)
{
    const TMType book = StoredBook();
    ASSERT_TRUE(RefetchTwoBlankChaptersHoldingTheFirst(book));
    // The chapter file is removed first, so its absence after Release shows the worker wrote
    // nothing more for the forgotten book.
    std::filesystem::remove(ChapterPagePath(book.id, "100001"));
    engine->ForgetBook(book.id);
    ASSERT_TRUE(WaitFor([&] { return engine->UpdateState == 0; }, 5000));
    site.Release();
    EXPECT_FALSE(std::filesystem::exists(ChapterPagePath(book.id, "100001")));
    EXPECT_EQ(host.activities.back(), "已经停止更新");
}

TEST_F(CommandTest, ShutdownAbortsTheDownloadInFlightAtOnce)
{
    const TMType book = StoredBook();
    site.Hold("/c/index.htm");
    engine->QueueBooks({book}, false);
    ASSERT_TRUE(site.WaitUntilHeld());
    const auto start = std::chrono::steady_clock::now();
    engine->Shutdown();
    // Shutdown must return within 3 seconds even though the held download never completed.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(engine->UpdateState, 0);
    site.Release();
    // Whatever the aborted worker reported is dropped: nothing more is fetched.
    QCoreApplication::processEvents();
    EXPECT_EQ(site.RequestedPaths(), (std::vector<std::string>{"/c/index.htm"}));
}

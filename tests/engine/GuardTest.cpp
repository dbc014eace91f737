// What the engine must not do: reach a closed window, write rows outside a transaction, leave a
// download writing into a book's folder that goes, keep the leftovers of a killed download, or
// report a chapter done whose state was not saved.
#include "EngineFixture.h"

#include <thread>

// Two books are queued and the window is shut down while the second book's contents are being
// analysed. From then on no message, finish count, error list or chapter row may reach the host.
TEST_F(EngineTest, ClosingDuringAStepTouchesTheWindowNoMore)
{
    AddRule();
    // This book is queued first and its contents page answers 500, so it leaves an error behind.
    // The test expects that error never to be shown, because the run ends before its final report.
    const TMType broken = AddBook("坏书", "/broken/index.htm");  // an error the end would show
    const TMType book = AddBook("书", "/s/index.htm");
    site.SetStatus("/broken/index.htm", 500);
    site.SetPage("/s/index.htm", TocPage({{"1.htm", "一"}, {"2.htm", "二"}}));
    // The window closes while the contents are analysed (the engine lets it process its events).
    host.onActivity = [&](const std::string& text) {
        if (text == "正在分析 书 目录")
            QTimer::singleShot(0, [&] { engine->Shutdown(); });
    };
    engine->QueueBooks({broken, book}, false);
    // An UpdateState of 0 is what every test here waits for to know that the run has ended.
    ASSERT_TRUE(WaitFor([&] { return engine->UpdateState == 0; }));
    // Copies the messages shown so far, so that anything arriving later can be compared against
    // them.
    const std::vector<std::string> shown = host.activities;
    // The condition never holds, so this only lets about 300 ms of events run, giving any late
    // message time to arrive.
    WaitFor([] { return false; }, 300);

    EXPECT_EQ(shown.back(), "正在分析 书 目录");
    EXPECT_EQ(host.activities, shown);
    EXPECT_EQ(host.finishedUpdates, 0);
    EXPECT_TRUE(host.errors.empty());
    EXPECT_EQ(ChapterRows(book.id), "");
}

TEST_F(EngineTest, ALockedLibraryGivesUpTheAnalysisWhole)
{
    AddRule();
    const TMType book = AddBook("书", "/l/index.htm");
    site.SetPage("/l/index.htm", TocPage({{"1.htm", "一"}, {"2.htm", "二"}}));
    // Another program holds the write lock a little longer than the engine waits for it, so
    // that rows written one by one after the wait would go in.
    DbConnection other;
    ASSERT_TRUE(other.Open(dir.File(kDatabaseFileName), kDatabasePassword));
    std::thread holder;
    {
        // The batch on the second connection takes the write lock. The thread gets its own copy of
        // the shared_ptr, so when this block ends the thread holds the last reference. Resetting
        // it after 5600 ms ends the batch and frees the lock.
        auto lock = std::make_shared<DbConnection::Batch>(other);
        ASSERT_TRUE(lock->Started());
        holder = std::thread([lock]() mutable {
            std::this_thread::sleep_for(std::chrono::milliseconds(5600));
            lock.reset();
        });
    }
    const bool ended = RunUpdate([&] { engine->QueueBooks({book}, true); });
    // Joined before the assertion below, so that a failed assertion cannot leave the thread
    // running.
    holder.join();
    ASSERT_TRUE(ended);

    // The analysis is given up entirely: no chapter row and no list page are written, the run
    // still finishes, and exactly one error reports that new chapters could not be saved.
    EXPECT_EQ(ChapterRows(book.id), "");
    EXPECT_FALSE(std::filesystem::exists(BookListPagePath(book.id)));
    EXPECT_EQ(host.activities.back(), "全部更新完成");
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].find("无法保存新章节"), std::string::npos) << host.errors[0];
}

TEST_F(EngineTest, DeletingABookWaitsForThePictureBeingWrittenIntoItsFolder)
{
    AddRule();
    const TMType book = AddBook("书", "/d/index.htm");
    site.SetPage("/d/index.htm", TocPage({{"1.htm", "一"}}));
    site.SetPage("/d/1.htm", ChapterPage("<img src=\"p.jpg\">"));
    // The site keeps back its answer for the picture, so the download stays in flight.
    site.Hold("/d/p.jpg");
    engine->QueueBooks({book}, false);
    // Waits until the picture request has actually reached the site and is being held.
    ASSERT_TRUE(WaitFor([&] { return site.WaitUntilHeld(std::chrono::milliseconds(1)); }));

    // ForgetBook is called while the picture is still downloading. The listing below checks that
    // only the chapter page and List.htm are in the folder at this point.
    engine->ForgetBook(book.id);
    // The download is over: nothing of it is left in the folder or can still arrive there.
    std::vector<std::string> files;
    for (const auto& item : std::filesystem::directory_iterator(BookFolder(book.id)))
        files.push_back(item.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"100001.htm", "List.htm"}));
    // Releasing the held answer lets the picture arrive, but only after the book was forgotten.
    // Once the run ends, no picture file may have been written.
    site.Release();
    ASSERT_TRUE(WaitFor([&] { return engine->UpdateState == 0; }));
    EXPECT_FALSE(std::filesystem::exists(BookFilePath(book.id, "100001_1.jpg")));
}

TEST_F(EngineTest, AnUpdateRemovesTheLeftoversOfKilledDownloadsOfItsBook)
{
    AddRule();
    const TMType book = AddBook("书", "/k/index.htm");
    site.SetPage("/k/index.htm", TocPage({{"1.htm", "一"}}));
    site.SetPage("/k/1.htm", ChapterPage("x"));
    std::filesystem::create_directories(BookFolder(book.id));
    // The names that are removed have a leading dot, a file name and a six-character suffix of
    // letters and digits. Each name that is kept breaks one part of that pattern: no suffix, no
    // leading dot, a five-character suffix, or a hyphen in the suffix.
    const std::vector<std::string> stale = {".100012_1.jpg.KxUoTF", ".List.htm.a1B2c3"};
    const std::vector<std::string> kept = {".hidden", "notes.txt.KxUoTF", ".x.jpg.KxUoT", ".x.jpg.Kx-oTF"};
    for (const std::string& name : stale)
        WriteFileBytes(BookFilePath(book.id, name), "part");
    for (const std::string& name : kept)
        WriteFileBytes(BookFilePath(book.id, name), "mine");

    ASSERT_TRUE(RunUpdate([&] { engine->QueueBooks({book}, true); }));
    for (const std::string& name : stale)
        EXPECT_FALSE(std::filesystem::exists(BookFilePath(book.id, name))) << name;
    for (const std::string& name : kept)
        EXPECT_TRUE(std::filesystem::exists(BookFilePath(book.id, name))) << name;

    // A re-download run tidies too.
    WriteFileBytes(BookFilePath(book.id, stale[0]), "part");
    ASSERT_TRUE(RunUpdate([&] { engine->RefetchBlankChapters(book); }));
    EXPECT_FALSE(std::filesystem::exists(BookFilePath(book.id, stale[0])));
}

TEST_F(EngineTest, AChapterWhoseStateCannotBeSavedIsListedAndNotShownDone)
{
    AddRule();
    const TMType book = AddBook("书", "/f/index.htm");
    site.SetPage("/f/index.htm", TocPage({{"1.htm", "一"}, {"2.htm", "二"}, {"3.htm", "三"}}));
    site.SetPage("/f/1.htm", ChapterPage("x"));
    site.SetPage("/f/2.htm", ChapterPage("y"));
    site.SetPage("/f/3.htm", ChapterPage("z<img src=\"p.jpg\">"));
    site.SetPage("/f/p.jpg", "JPEG");
    // The library refuses the final state of chapters 2 and 3 (3 after its picture).
    DbQuery writer(connection);
    // The trigger aborts any update that sets type to 1 for addresses 100002 and 100003, and its
    // message is 'refused'. Chapter 1 can still be marked done.
    ASSERT_TRUE(ExecSql(writer, {"create trigger refuse before update of type on booktit "
                                 "when new.type = 1 and new.address in ('100002', '100003') "
                                 "begin select raise(abort, 'refused'); end",
                                 {}}));

    ASSERT_TRUE(RunUpdate([&] { engine->QueueBooks({book}, false); }));

    // A refused save does not stop fetching, since chapter 3's picture is still requested. The
    // single error counts two failures, names both chapters and carries the library's message.
    EXPECT_TRUE(host.Shown("一更新完成"));
    EXPECT_FALSE(host.Shown("二更新完成"));
    EXPECT_EQ(host.activities.back(), "全部更新完成");
    EXPECT_EQ(site.RequestedPaths(),
              (std::vector<std::string>{"/f/index.htm", "/f/1.htm", "/f/2.htm", "/f/3.htm", "/f/p.jpg"}));
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].find("2 处出错"), std::string::npos) << host.errors[0];
    EXPECT_NE(host.errors[0].find("二"), std::string::npos) << host.errors[0];
    EXPECT_NE(host.errors[0].find("三"), std::string::npos) << host.errors[0];
    EXPECT_NE(host.errors[0].find("refused"), std::string::npos) << host.errors[0];
}

TEST_F(EngineTest, TextASiteShowsAsMarkupIsStoredAsThatText)
{
    AddRule();
    const TMType book = AddBook("书", "/h/index.htm");
    site.SetPage("/h/index.htm", TocPage({{"1.htm", "一"}}));
    // The site shows markup only as entity-escaped text, next to one real picture tag.
    site.SetPage("/h/1.htm", ChapterPage("&lt;script&gt;alert(5)&lt;/script&gt;<img src=\"p.jpg\">"
                                         "&lt;img src=x onerror=alert(1)&gt;"));
    site.SetPage("/h/p.jpg", "JPEG");

    ASSERT_TRUE(RunUpdate([&] { engine->QueueBooks({book}, false); }));

    const std::string page = StoredText(ChapterPagePath(book.id, "100001"));
    // The escaped text stays escaped, and the real tag points at the local file 100001_1.jpg. The
    // second escaped tag starts a new indented paragraph, with its spaces turned into &nbsp;.
    EXPECT_NE(page.find("&lt;script&gt;alert(5)&lt;/script&gt;<img src=\"100001_1.jpg\"><br><br>"
                        "&nbsp;&nbsp;&nbsp;&nbsp;&lt;img&nbsp;src=x&nbsp;onerror=alert(1)&gt;"),
              std::string::npos)
        << page;
    EXPECT_EQ(page.find("<script>"), std::string::npos) << page;
    EXPECT_EQ(ReadFileBytes(BookFilePath(book.id, "100001_1.jpg")), "JPEG");
}

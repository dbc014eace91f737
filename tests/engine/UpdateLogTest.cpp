// The update log: every failure of an update with what it concerned, kept in the library for
// the last updates, and fetched again on request.
#include "EngineFixture.h"

#include "engine/FailureRetry.h"
#include "engine/UpdateLog.h"

namespace {

// "kind|book|chapter|address" of each failure, UTF-8; the reason separately.
std::vector<std::string> Rows(const UpdateLogEntries& entries, const std::string& base)
{
    // Builds one row per entry as kind, book, chapter and address joined by '|'. Book and chapter
    // are turned from GB into UTF-8 so they compare with the literals. rfind(base, 0) only looks
    // for base at position 0, so it tests for a prefix. An address under the site's root loses
    // that root, for example root + "b/2.htm" becomes "b/2.htm", which keeps the expected rows
    // free of the fake site's port. Any other address stays whole.
    std::vector<std::string> rows;
    for (const UpdateLogEntry& e : entries) {
        std::string address = e.address;
        if (address.rfind(base, 0) == 0)
            address = address.substr(base.size());
        rows.push_back(std::to_string(e.kind) + "|" + GbToUtf8(e.book) + "|" + GbToUtf8(e.chapter) + "|" +
                       address);
    }
    return rows;
}

}  // namespace

// One update over two books produces each kind the log records. Kind 3 is for pictures, kind 2 for
// chapters and kind 1 for a contents page, which has an empty chapter field. The expected rows
// follow the order in which the engine met the failures.
TEST_F(EngineTest, EveryFailureOfAnUpdateIsRecordedWithWhatItConcerned)
{
    AddRule();
    const TMType book = AddBook("书", "/b/index.htm");
    const TMType empty = AddBook("空书", "/e/index.htm");
    site.SetPage("/b/index.htm", TocPage({{"1.htm", "一"}, {"2.htm", "二"}, {"3.htm", "三"}}));
    // gone.jpg has no page on the fake site, and bad.jpg answers 500. So the first row's reason is
    // checked below for "404".
    site.SetPage("/b/1.htm", ChapterPage("a<img src=\"gone.jpg\">b<img src=\"bad.jpg\">"));
    site.Set("/b/bad.jpg", {.status = 500, .body = "no"});
    site.Set("/b/2.htm", {.status = 503, .body = "busy"});
    // This page answers 200 but has no text markers, so it still fails as a chapter (kind 2) and
    // is logged with its own address.
    site.SetPage("/b/3.htm", Utf8ToGb("<html>no markers</html>"));
    site.SetPage("/e/index.htm", TocPage({}));  // markers, but no chapter between them

    ASSERT_TRUE(RunUpdate([&] { engine->QueueBooks({book, empty}, false); }));

    ASSERT_EQ(host.summaries.size(), 1u);
    const UpdateSummary& summary = host.summaries[0];
    EXPECT_EQ(Rows(summary.failures, site.Address("/")),
              (std::vector<std::string>{"3|书|一|b/gone.jpg", "3|书|一|b/bad.jpg", "2|书|二|b/2.htm",
                                        "2|书|三|b/3.htm", "1|空书||e/index.htm"}));
    for (const UpdateLogEntry& e : summary.failures) {
        // Every entry carries a time text exactly 19 characters long and a reason that is never
        // empty.
        EXPECT_EQ(e.time.size(), 19u) << e.time;
        EXPECT_FALSE(e.reason.empty());
    }
    EXPECT_EQ(summary.failures[0].bookKey, book.id);
    EXPECT_EQ(summary.failures[0].chapterAddress, site.Address("/b/1.htm"));
    EXPECT_NE(GbToUtf8(summary.failures[0].reason).find("404"), std::string::npos);
    // All three chapters of 书 count as new even though two of them failed. The empty book adds
    // none, so only one book has new chapters, and not every item failed.
    EXPECT_EQ(summary.newChapters, 3);
    EXPECT_EQ(summary.booksWithNewChapters, 1);
    EXPECT_FALSE(summary.everythingFailed);
    EXPECT_FALSE(summary.stopped);
    EXPECT_EQ(host.activities.back(), "全部更新完成");
}

TEST_F(EngineTest, AnUpdateWhoseEveryItemFailedSaysSo)
{
    AddRule();
    const TMType book = AddBook("书", "/x/index.htm");
    // The contents page is the book's only item and it fails, so this single failure is every item
    // of the update.
    site.Set("/x/index.htm", {.status = 500, .body = "oops"});
    ASSERT_TRUE(RunUpdate([&] { engine->QueueBooks({book}, false); }));
    ASSERT_EQ(host.summaries.size(), 1u);
    EXPECT_TRUE(host.summaries[0].everythingFailed);
    EXPECT_EQ(host.summaries[0].newChapters, 0);
}

TEST_F(EngineTest, TheLogKeepsTheLastTenUpdatesAcrossARestart)
{
    {
        // The log and its failures live in an inner scope, so they are gone before the connection
        // closes. Runs 3, 6, 9 and 12 record an empty list and still count as updates. Keeping the
        // last ten therefore drops runs 1 and 2, and the failures left are those of runs 4, 5, 7,
        // 8, 10 and 11.
        UpdateLog log(connection);
        for (int run = 1; run <= 12; ++run) {
            UpdateLogEntries failures;
            // Every third update went through without a failure: it still counts as an update.
            if (run % 3 != 0)
                failures.push_back({.book = Utf8ToGb("书"),
                                    .bookKey = "7",
                                    .chapter = std::to_string(run),
                                    .chapterAddress = "c" + std::to_string(run),
                                    .address = "a",
                                    .kind = 2,
                                    .reason = Utf8ToGb("出错")});
            ASSERT_TRUE(log.Record(failures));
        }
    }
    // Closing and reopening the same file with the same password proves the entries came from
    // disk, not from memory.
    connection.Close();
    DbConnection reopened;
    ASSERT_TRUE(reopened.Open(dir.File(kDatabaseFileName), kDatabasePassword));
    UpdateLog log(reopened);
    std::vector<std::string> chapters;
    for (const UpdateLogEntry& e : log.Load())
        chapters.push_back(e.chapter);
    // Updates 3 to 12 are kept, newest first.
    EXPECT_EQ(chapters, (std::vector<std::string>{"11", "10", "8", "7", "5", "4"}));
    const UpdateLogEntry first = log.Load().front();
    EXPECT_EQ(GbToUtf8(first.book), "书");
    EXPECT_EQ(first.bookKey, "7");
    EXPECT_EQ(first.chapterAddress, "c11");
    EXPECT_EQ(first.kind, 2);
    EXPECT_EQ(GbToUtf8(first.reason), "出错");
    // Reopens the fixture's connection so it is open again, as it was when the test began.
    ASSERT_TRUE(connection.Open(dir.File(kDatabaseFileName), kDatabasePassword));
}

// The first update fails on chapter 2 (500) and on the picture of chapter 3, while chapter 3's own
// text is stored. So the retry must fetch chapter 2 again, and chapter 3's page to reach its
// picture, but neither the contents page nor chapter 1.
TEST_F(EngineTest, RetryFetchesExactlyTheFailedChaptersAndPictures)
{
    AddRule();
    const TMType book = AddBook("书", "/r/index.htm");
    site.SetPage("/r/index.htm", TocPage({{"1.htm", "一"}, {"2.htm", "二"}, {"3.htm", "三"}}));
    site.SetPage("/r/1.htm", ChapterPage("a"));
    site.Set("/r/2.htm", {.status = 500, .body = "no"});
    site.SetPage("/r/3.htm", ChapterPage("c<img src=\"p.jpg\">"));
    site.Set("/r/p.jpg", {.status = 500, .body = "no"});
    ASSERT_TRUE(RunUpdate([&] { engine->QueueBooks({book}, false); }));
    ASSERT_EQ(host.summaries.size(), 1u);
    const UpdateLogEntries failures = host.summaries[0].failures;
    ASSERT_EQ(failures.size(), 2u);

    site.SetPage("/r/2.htm", ChapterPage("b"));
    site.SetPage("/r/p.jpg", "JPEG");
    site.ClearRequests();
    // The lookup turns an entry's bookKey back into its book; any other key yields nullopt.
    FailureRetry retry(*engine, connection, [&](const std::string& key) -> std::optional<TMType> {
        if (key == book.id)
            return book;
        return std::nullopt;
    });
    // Start is called inside RunUpdate, like QueueBooks elsewhere, so the update it starts is run
    // to its end before the checks below.
    ASSERT_TRUE(RunUpdate([&] { ASSERT_TRUE(retry.Start(failures)); }));
    EXPECT_FALSE(retry.Continue());

    EXPECT_EQ(site.RequestedPaths(), (std::vector<std::string>{"/r/2.htm", "/r/3.htm", "/r/p.jpg"}));
    const std::string base = site.Address("/r/");
    EXPECT_EQ(ChapterRows(book.id), "100001|一|" + base +
                                        "1.htm|1|0\n"
                                        "100002|二|" +
                                        base +
                                        "2.htm|1|0\n"
                                        "100003|三|" +
                                        base + "3.htm|1|0\n");
    // The retry's own update produced a summary with no failures left.
    EXPECT_TRUE(host.summaries.back().failures.empty());

    // A failed contents page updates its book again; nothing left to fetch starts nothing.
    EXPECT_EQ(PlanRetry({{.bookKey = "9", .address = "toc", .kind = 1}}).at(0).contents, true);
    EXPECT_FALSE(retry.Start(failures));
}

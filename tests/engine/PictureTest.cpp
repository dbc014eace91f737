// Pictures and script text files of a chapter: named, fetched one by one into the book's
// folder, and the chapter's final state after the last of them.
#include "EngineFixture.h"

TEST_F(EngineTest, PicturesAreFetchedAfterTheirChapterAndDecideItsState)
{
    AddRule();
    const TMType book = AddBook("图书", "/g/index.htm");
    site.SetPage("/g/index.htm", TocPage({{"1.htm", "一"}, {"2.htm", "二"}}));
    // Three pictures take numbers 1 to 3 in tag order. The second has a space in its name, which
    // goes out encoded, and it fails with 500.
    site.SetPage("/g/1.htm", ChapterPage("a<img src=\"/img/a.jpg\">b<IMG src='pic b.PNG' alt='x'>c"
                                         "<img src=/img/c.gif>"));
    site.SetPage("/g/2.htm", ChapterPage("<img src=\"gone.jpg\"><script src=\"s.TXT\"></script>"
                                         "<script src=\"s.js\"></script>"));
    site.SetPage("/img/a.jpg", "JPEG");
    site.Set("/g/pic%20b.PNG", {.status = 500, .body = "no"});  // downerr; the space encoded on the wire
    site.SetPage("/img/c.gif", "GIF");
    site.SetPage("/g/s.TXT", "document.write('x')");
    // gone.jpg: 404, counts as fetched.

    ASSERT_TRUE(RunUpdate([&] { engine->QueueBooks({book}, false); }));

    // Each chapter's pictures are fetched right after its page and before the next chapter is
    // fetched. s.js is never requested.
    EXPECT_EQ(site.RequestedPaths(),
              (std::vector<std::string>{"/g/index.htm", "/g/1.htm", "/img/a.jpg", "/g/pic%20b.PNG",
                                        "/img/c.gif", "/g/2.htm", "/g/gone.jpg", "/g/s.TXT"}));
    const std::string base = site.Address("/g/");
    // Rows read number|title|address|state|0. Chapter 1 ends in state 2 because one picture
    // failed. Chapter 2 ends in state 1, since a 404 counts as fetched.
    EXPECT_EQ(ChapterRows(book.id), "100001|一|" + base +
                                        "1.htm|2|0\n"
                                        "100002|二|" +
                                        base + "2.htm|1|0\n");
    EXPECT_EQ(ChapterDay(book.id, "100001"), TodayText());
    EXPECT_EQ(ReadFileBytes(BookFilePath(book.id, "100001_1.jpg")), "JPEG");
    EXPECT_FALSE(std::filesystem::exists(BookFilePath(book.id, "100001_2.PNG")));
    EXPECT_EQ(ReadFileBytes(BookFilePath(book.id, "100001_3.gif")), "GIF");
    // gone.jpg took number 1 in chapter 2, so the script file is number 2.
    EXPECT_EQ(ReadFileBytes(BookFilePath(book.id, "100002_2.TXT")), "document.write('x')");

    const std::string first = StoredText(ChapterPagePath(book.id, "100001"));
    EXPECT_NE(first.find("a<img src=\"100001_1.jpg\"><br><br>&nbsp;&nbsp;&nbsp;&nbsp;b"), std::string::npos)
        << first;
    // The tag for the failed picture still points at its local name, although no file was written.
    EXPECT_NE(first.find("<img src=\"100001_2.PNG\">"), std::string::npos) << first;
    EXPECT_NE(first.find("<img src=\"100001_3.gif\">"), std::string::npos) << first;
    const std::string second = StoredText(ChapterPagePath(book.id, "100002"));
    EXPECT_NE(second.find("<script src=\"100002_2.TXT\"></script>"), std::string::npos) << second;
    EXPECT_EQ(second.find("s.js"), std::string::npos) << second;
    EXPECT_TRUE(host.errors.empty());
}

TEST_F(EngineTest, WithPicturesOffTheyStayAddressesAndNothingIsFetched)
{
    AddRule();
    // The third argument gives the book the picture flag "0".
    const TMType book = AddBook("书", "/o/index.htm", "0");
    site.SetPage("/o/index.htm", TocPage({{"1.htm", "第一章"}}));
    site.SetPage("/o/1.htm", ChapterPage("x<img src=\"p.jpg\">y"));

    ASSERT_TRUE(RunUpdate([&] { engine->QueueBooks({book}, false); }));

    // Only the contents page and the chapter are fetched. The picture stays in the text as
    // [IMG]absolute address[/IMG].
    EXPECT_EQ(site.RequestedPaths(), (std::vector<std::string>{"/o/index.htm", "/o/1.htm"}));
    EXPECT_EQ(ChapterRows(book.id), "100001|第一章|" + site.Address("/o/1.htm") + "|1|0\n");
    EXPECT_NE(
        StoredText(ChapterPagePath(book.id, "100001")).find("[IMG]" + site.Address("/o/p.jpg") + "[/IMG]"),
        std::string::npos);
}

TEST_F(EngineTest, MultiPageChaptersGatherTheirPagesWithSeparators)
{
    AddRule();
    const TMType book = AddBook("书", "/m/index.htm");
    site.SetPage("/m/index.htm", TocPage({{"7.htm", "长章"}, {"8.htm", "从二开始"}}));
    // Pages 0, 1 (failing, skipped), 2 with a picture, then 3 missing.
    site.SetPage("/m/7.htm", ChapterPage("甲<a href=\"7_1.htm\">下一页</a>"));
    site.Set("/m/7_1.htm", {.status = 500, .body = "x"});
    site.SetPage("/m/7_2.htm", ChapterPage("丙<img src=\"p.jpg\">"));
    site.SetPage("/m/p.jpg", "P");
    // Numbered from 2: page 1 is missing and skipped.
    site.SetPage("/m/8.htm", ChapterPage("一<a href=\"8_2.htm\">下一页</a>"));
    site.SetPage("/m/8_2.htm", ChapterPage("二"));

    ASSERT_TRUE(RunUpdate([&] { engine->QueueBooks({book}, false); }));

    // All pages of a chapter are fetched before its pictures: p.jpg comes after 7_3.htm.
    EXPECT_EQ(site.RequestedPaths(),
              (std::vector<std::string>{"/m/index.htm", "/m/7.htm", "/m/7_1.htm", "/m/7_2.htm", "/m/7_3.htm",
                                        "/m/p.jpg", "/m/8.htm", "/m/8_1.htm", "/m/8_2.htm", "/m/8_3.htm"}));
    // Each separator is a paragraph of its own; every break is kept.
    auto separator = [](int page) {
        return "----------------------页面[" + std::to_string(page) + "]-------------------";
    };
    const std::string seven = StoredText(ChapterPagePath(book.id, "100001"));
    // The link text 下一页 stays in the text. The failing page 1 of chapter 7 leaves no separator.
    // The absent pages, 3 of chapter 7 and 1 of chapter 8, each leave one.
    EXPECT_EQ(seven, "<title>长章</title><div id=content>甲下一页<br><br>" + separator(2) +
                         "<br><br>丙<img src=\"100001_2_1.jpg\"><br><br>" + separator(3) + "</div>")
        << seven;
    EXPECT_EQ(ReadFileBytes(BookFilePath(book.id, "100001_2_1.jpg")), "P");
    const std::string eight = StoredText(ChapterPagePath(book.id, "100002"));
    EXPECT_NE(eight.find("一下一页<br><br>" + separator(1) + "<br><br>" + separator(2) + "<br><br>二"),
              std::string::npos)
        << eight;
    const std::string base = site.Address("/m/");
    EXPECT_EQ(ChapterRows(book.id), "100001|长章|" + base +
                                        "7.htm|1|0\n"
                                        "100002|从二开始|" +
                                        base + "8.htm|1|0\n");
}

// Whole updates against the fake site: contents, chapters, pages and rows as they are stored.
#include "EngineFixture.h"

namespace {

// This is the fixed volume heading row that opens each stored contents table; it is compared byte
// for byte.
const std::string kVolumeRow =
    "<tr><td bgcolor=#F6F6F6 align=center colspan=2 class=volumestyle>正文</td></tr>";

// Builds one cell as the stored contents page writes it: a half-width cell linking number.htm,
// with the title after a &nbsp;.
std::string Cell(const std::string& number, const std::string& title)
{
    return "<td width=50% align=left>&nbsp;<a href=\"" + number + ".htm\">" + title + "</a></td>";
}

}  // namespace

TEST_F(EngineTest, FirstUpdateStoresEveryChapterItsPageAndTheContentsPage)
{
    AddRule();
    const TMType book = AddBook("斗破苍穹", "/book/1/index.htm");
    // The three links use an absolute path, a relative path and a full address. All of them
    // resolve to the same base, as the rows below show.
    site.SetPage("/book/1/index.htm", TocPage({{"/book/1/101.htm", "第一章 陨落"},
                                               {"102.htm", "第二章"},
                                               {site.Address("/book/1/103.htm"), "第三章"}}));
    site.SetPage("/book/1/101.htm", ChapterPage("第一行<br>第二行"));
    // The same text in UTF-8 is stored as the same bytes.
    site.SetPage("/book/1/102.htm", "<html><!--text-->第一行<br>第二行\n<!--/text--></html>");
    site.SetPage("/book/1/103.htm", ChapterPage("只有一行"));

    ASSERT_TRUE(RunUpdate([&] { engine->QueueBooks({book}, false); }));

    const std::string base = site.Address("/book/1/");
    // Each row reads id|title|address|type|last column. Ids start at 100001 and count up in
    // contents order, and type 1 marks a chapter whose text was stored.
    EXPECT_EQ(ChapterRows(book.id), "100001|第一章 陨落|" + base +
                                        "101.htm|1|0\n"
                                        "100002|第二章|" +
                                        base +
                                        "102.htm|1|0\n"
                                        "100003|第三章|" +
                                        base + "103.htm|1|0\n");
    EXPECT_EQ(ChapterDay(book.id, "100001"), TodayText());
    // Each source line becomes four &nbsp; plus its text, and lines are joined by two <br>. The
    // trailing newline of the UTF-8 page adds no extra line, so both pages store the same text.
    const std::string text = "&nbsp;&nbsp;&nbsp;&nbsp;第一行<br><br>&nbsp;&nbsp;&nbsp;&nbsp;第二行";
    EXPECT_EQ(StoredText(ChapterPagePath(book.id, "100001")),
              "<title>第一章&nbsp;陨落</title><div id=content>" + text + "</div>");
    EXPECT_EQ(StoredText(ChapterPagePath(book.id, "100002")),
              "<title>第二章</title><div id=content>" + text + "</div>");
    // The stored contents page puts two cells in each row and ends rows with \r\n. Three chapters
    // therefore give rows [100001, 100002] and [100003].
    EXPECT_EQ(StoredText(BookListPagePath(book.id)), "<h1>斗破苍穹</h1><table id=t_body>" + kVolumeRow +
                                                         "\r\n<tr>" + Cell("100001", "第一章&nbsp;陨落") +
                                                         Cell("100002", "第二章") + "</tr>\r\n<tr>" +
                                                         Cell("100003", "第三章") + "</tr>\r\n</table>");

    EXPECT_EQ(host.unread[book.id], 3);
    // The contents page comes first, then each chapter in contents order, each fetched once.
    EXPECT_EQ(site.RequestedPaths(), (std::vector<std::string>{"/book/1/index.htm", "/book/1/101.htm",
                                                               "/book/1/102.htm", "/book/1/103.htm"}));
    EXPECT_TRUE(host.Shown("正在下载 斗破苍穹 目录"));
    EXPECT_TRUE(host.Shown("目录更新完成"));
    EXPECT_TRUE(host.Shown("正在下载章节 第一章 陨落"));
    EXPECT_TRUE(host.Shown("第三章更新完成"));
    EXPECT_EQ(host.activities.back(), "全部更新完成");
    EXPECT_EQ(host.states.back(), "DONE");
    // busy names the book being updated, then an empty id once the update has ended.
    EXPECT_EQ(host.busy, (std::vector<std::string>{book.id, ""}));
    EXPECT_TRUE(host.errors.empty());
    EXPECT_FALSE(host.running);
}

// After the first update, chapter 100001 is marked -1 and 100002 is marked 0. The second update
// lists only the new chapter 4. It fetches 4 and the type 0 chapter 2, but neither the stored
// chapter 3 nor the -1 chapter 1.
TEST_F(EngineTest, SecondUpdateListsOnlyNewChaptersAndFetchesTheBlankOnesAgain)
{
    AddRule();
    const TMType book = AddBook("书", "/b/index.htm");
    site.SetPage("/b/index.htm", TocPage({{"1.htm", "一"}, {"2.htm", "二"}, {"3.htm", "三"}}));
    for (const char* path : {"/b/1.htm", "/b/2.htm", "/b/3.htm"})
        site.SetPage(path, ChapterPage("正文"));
    ASSERT_TRUE(RunUpdate([&] { engine->QueueBooks({book}, false); }));

    SetChapterType(book.id, "100001", -1);  // removed by the user
    SetChapterType(book.id, "100002", 0);   // never stored
    site.SetPage("/b/index.htm",
                 TocPage({{"1.htm", "一"}, {"2.htm", "二"}, {"3.htm", "三"}, {"4.htm", "四"}}));
    site.SetPage("/b/4.htm", ChapterPage("正文"));
    site.ClearRequests();
    host.unread.clear();
    ASSERT_TRUE(RunUpdate([&] { engine->QueueBooks({book}, false); }));

    EXPECT_EQ(site.RequestedPaths(), (std::vector<std::string>{"/b/index.htm", "/b/2.htm", "/b/4.htm"}));
    const std::string base = site.Address("/b/");
    EXPECT_EQ(ChapterRows(book.id), "100002|二|" + base +
                                        "2.htm|1|0\n"
                                        "100003|三|" +
                                        base +
                                        "3.htm|1|0\n"
                                        "100004|四|" +
                                        base + "4.htm|1|0\n");
    // Only the newly listed chapter 4 counts as unread; fetching chapter 2 again does not add to
    // the count.
    EXPECT_EQ(host.unread[book.id], 1);
    // The earlier rows are carried over, the new one follows them.
    const std::string list = StoredText(BookListPagePath(book.id));
    // The -1 chapter 100001 is still in the carried-over contents page. The new cell opens a row
    // of its own just before the table's end, after rows [1, 2] and [3].
    const size_t first = list.find("100001.htm"), third = list.find("100003.htm");
    const size_t fourth = list.find("<tr>" + Cell("100004", "四") + "</tr>\r\n</table>");
    EXPECT_NE(first, std::string::npos);
    EXPECT_LT(first, third);
    EXPECT_LT(third, fourth);
    EXPECT_NE(fourth, std::string::npos);
    EXPECT_NE(list.find("正文"), std::string::npos);
}

TEST_F(EngineTest, ContentsLinksAreFilteredAndTitlesStayInertInPages)
{
    // The rule text "skip" drops the link to "SKIP/2.htm", so the match ignores case. The
    // picture-only link and the link to the site's root give no row either.
    AddRule("skip");
    const TMType book = AddBook("书", "/t/index.htm", "1");
    site.SetPage("/t/index.htm",
                 Utf8ToGb("<!--list--><a href=\"1.htm\">A|B \"q\" &lt;b&gt;x&lt;/b&gt; &amp; y</a>"
                          "<a href=\"SKIP/2.htm\">dropped by the rule</a>"
                          "<a href=\"3.htm\"><img src=\"c.jpg\"></a>"
                          "<a href=\"" +
                          site.Address("/") +
                          "\">home page</a>"
                          "<a href=\"1.htm\">again</a>\n<!--/list-->"));
    site.SetPage("/t/1.htm", ChapterPage("text"));

    ASSERT_TRUE(RunUpdate([&] { engine->QueueBooks({book}, false); }));

    // One row; the same address twice is fetched twice; the rest never.
    EXPECT_EQ(ChapterRows(book.id), "100001|A|B \"q\" <b>x</b> & y|" + site.Address("/t/1.htm") + "|1|0\n");
    EXPECT_EQ(site.RequestedPaths(), (std::vector<std::string>{"/t/index.htm", "/t/1.htm", "/t/1.htm"}));
    // Fetched last as a chapter known from the database, whose title keeps its spaces.
    const std::string page = StoredText(ChapterPagePath(book.id, "100001"));
    // The chapter page escapes the title again but keeps its spaces as plain spaces.
    EXPECT_EQ(page.substr(0, page.find("<div")), "<title>A|B \"q\" &lt;b&gt;x&lt;/b&gt; &amp; y</title>");
    // In the contents cell the same title is escaped and each space becomes &nbsp;.
    EXPECT_NE(StoredText(BookListPagePath(book.id))
                  .find(Cell("100001", "A|B&nbsp;\"q\"&nbsp;&lt;b&gt;x&lt;/b&gt;&nbsp;&amp;&nbsp;y")),
              std::string::npos);
}

TEST_F(EngineTest, ContentsOnlyUpdateListsChaptersWithoutFetchingThem)
{
    AddRule();
    const TMType first = AddBook("甲", "/a/index.htm");
    const TMType second = AddBook("乙", "/b/index.htm");
    site.SetPage("/a/index.htm", TocPage({{"1.htm", "一"}}));
    site.SetPage("/b/index.htm", TocPage({{"1.htm", "一"}, {"2.htm", "二"}}));

    // The second argument true lists chapters without fetching their pages. Their rows keep type
    // 0, yet every listed chapter counts as unread.
    ASSERT_TRUE(RunUpdate([&] { engine->QueueBooks({first, second}, true); }));

    EXPECT_EQ(site.RequestedPaths(), (std::vector<std::string>{"/a/index.htm", "/b/index.htm"}));
    EXPECT_EQ(ChapterRows(second.id), "100001|一|" + site.Address("/b/1.htm") +
                                          "|0|0\n"
                                          "100002|二|" +
                                          site.Address("/b/2.htm") + "|0|0\n");
    EXPECT_EQ(host.unread[first.id], 1);
    EXPECT_EQ(host.unread[second.id], 2);
    EXPECT_EQ(host.busy, (std::vector<std::string>{first.id, second.id, ""}));
}

TEST_F(EngineTest, PagedContentsAreFetchedPageByPage)
{
    AddRule();
    // The '*' in the address is replaced by each number from startadr to endadr. The chapters of
    // one page are fetched before the next page is read, and the empty page 2 adds nothing. The
    // ids stay continuous: 100001, then 100002.
    TMType book = AddBook("书", "/p/list_*.htm");
    book.startadr = "1";
    book.endadr = "3";
    site.SetPage("/p/list_1.htm", TocPage({{"1.htm", "第一章"}}));
    site.SetPage("/p/list_2.htm", TocPage({}));
    site.SetPage("/p/list_3.htm", TocPage({{"3.htm", "第三章"}}));
    site.SetPage("/p/1.htm", ChapterPage("x"));
    site.SetPage("/p/3.htm", ChapterPage("y"));

    ASSERT_TRUE(RunUpdate([&] { engine->QueueBooks({book}, false); }));

    EXPECT_EQ(site.RequestedPaths(), (std::vector<std::string>{"/p/list_1.htm", "/p/1.htm", "/p/list_2.htm",
                                                               "/p/list_3.htm", "/p/3.htm"}));
    EXPECT_EQ(ChapterRows(book.id), "100001|第一章|" + site.Address("/p/1.htm") +
                                        "|1|0\n"
                                        "100002|第三章|" +
                                        site.Address("/p/3.htm") + "|1|0\n");
}

TEST_F(EngineTest, NothingToUpdateEndsAtOnce)
{
    engine->QueueBooks({}, false);
    // With an empty queue the update ends before QueueBooks returns, so the state is already 0 and
    // "DONE" has been reported once.
    EXPECT_EQ(engine->UpdateState, 0);
    EXPECT_EQ(host.activities, (std::vector<std::string>{"全部更新完成"}));
    EXPECT_EQ(host.states, (std::vector<std::string>{"DONE"}));
}

TEST_F(EngineTest, LinksOfARefreshedContentsPageResolveAgainstTheBooksAddress)
{
    AddRule();
    const TMType book = AddBook("书", "/r/index.htm");
    // The contents page only refreshes to /moved/list.htm. Yet the relative link "1.htm" resolves
    // against the book's own /r/ address, giving /r/1.htm and not /moved/1.htm.
    site.SetPage("/r/index.htm", "<meta http-equiv=refresh content=0;url=/moved/list.htm>");
    site.SetPage("/moved/list.htm", TocPage({{"1.htm", "第一章"}}));
    site.SetPage("/r/1.htm", ChapterPage("x"));

    ASSERT_TRUE(RunUpdate([&] { engine->QueueBooks({book}, true); }));

    EXPECT_EQ(ChapterRows(book.id), "100001|第一章|" + site.Address("/r/1.htm") + "|0|0\n");
}

TEST_F(EngineTest, TheSiteWithChapterIdsGetsItsChapterAddressesBuilt)
{
    AddRule();
    // For this host, a link with a chapterId attribute gets its address built from the book number
    // in the book's address (12345) and the chapterId (678); the href is ignored. The link without
    // a chapterId gives no row.
    engine->ChapterIdHost = site.Host();
    const TMType book = AddBook("书", "/book/12345.html");
    site.SetPage("/book/12345.html",
                 Utf8ToGb("<!--list--><a chapterId=\"678\" href=\"ignored.htm\">第一章</a><a "
                          "href=\"x.htm\">无编号</a>\n<!--/list-->"));

    ASSERT_TRUE(RunUpdate([&] { engine->QueueBooks({book}, true); }));

    EXPECT_EQ(ChapterRows(book.id), "100001|第一章|http://" + site.Host() + "/chapter/12345/678.html|0|0\n");
}

// The engine's cutting of a page without an engine, a library or a window: what a trial of a
// rule on a fetched page gets is what an update stores.
#include <gtest/gtest.h>

#include "db/LibraryFiles.h"
#include "engine/PageCuts.h"
#include "engine/PageWork.h"
#include "support/TempAppDir.h"
#include "toolkit/RegExp.h"
#include "toolkit/TextCodec.h"
#include "toolkit/html/DxHtmlParser.h"

namespace {

// Builds a rule whose contents and text markers match the pages built below. It can take an
// optional dellink pattern and an optional delword.
TMGzin Rule(const std::string& dellink = "", const std::string& delword = "")
{
    return TMGzin{.cid = 1,
                  .mlstart = "<!--list-->",
                  .mlend = "<!--/list-->",
                  .nrstart = "<!--text-->",
                  .nrend = "<!--/text-->",
                  .delword = delword,
                  .dellink = dellink,
                  .yuming = "s.test"};
}

// A chapter numbered 100001 under book key "3" with the picture flag "1". Its pictures are
// therefore named 100001_n and stored in book 3's folder.
ChapterEntry Chapter(const std::string& address = "http://s.test/b/7.htm")
{
    return ChapterEntry{.address = address,
                        .title = "T",
                        .titleSpacesAsNbsp = false,
                        .bookName = "B",
                        .bookKey = "3",
                        .number = "100001",
                        .ddimg = "1"};
}

std::string ChapterPage(const std::string& utf8Body)
{
    // The "\n" before the end marker is the byte that CutChapterBody drops.
    return Utf8ToGb("<html><body><div><!--text-->" + utf8Body + "\n<!--/text--></div></body></html>");
}

const char* const kIndent = "&nbsp;&nbsp;&nbsp;&nbsp;";

}  // namespace

TEST(PageWork, ContentsPageListsItsLinksAndSaysWhyOthersWereDropped)
{
    TDxHtmlParser html;
    TRegExp regexp;
    const std::string page = Utf8ToGb(
        "<a href=\"/x.htm\">outside</a><!--list--><a href=\"1.htm\">第一章</a><a name=\"top\">顶</a>"
        "<a href=\"2.htm\"></a><a href=\"ad.htm\">广告</a><a href=\"/b/3.htm\">第三章</a>\n<!--/list-->");
    // The link before the contents marker is never seen. The remaining dropped links give one
    // reason each: an anchor with only a name has NoAddress, an empty link text has NoTitle, and
    // ad.htm matches the dellink pattern. /b/3.htm is resolved against the host.
    const TocListing listing =
        ListTocLinks(page, Rule("ad\\.htm"), "http://s.test/b/index.htm", "", html, regexp);
    ASSERT_TRUE(listing.listed);
    ASSERT_EQ(listing.links.size(), 2u);
    EXPECT_EQ(listing.links[0].address, "http://s.test/b/1.htm");
    EXPECT_EQ(GbToUtf8(listing.links[0].title), "第一章");
    EXPECT_EQ(listing.links[1].address, "http://s.test/b/3.htm");
    ASSERT_EQ(listing.dropped.size(), 3u);
    EXPECT_EQ(listing.dropped[0].reason, DroppedBecause::NoAddress);
    EXPECT_EQ(listing.dropped[1].reason, DroppedBecause::NoTitle);
    EXPECT_EQ(listing.dropped[1].address, "http://s.test/b/2.htm");
    EXPECT_EQ(listing.dropped[2].reason, DroppedBecause::MatchedDellink);
    EXPECT_EQ(GbToUtf8(listing.dropped[2].title), "广告");

    // The site whose links carry chapter ids.
    const TocListing ids = ListTocLinks("<!--list--><a chapterId=\"55\">x</a>\n<!--/list-->", Rule(),
                                        "http://s.test/book/9.htm", "s.test", html, regexp);
    ASSERT_EQ(ids.links.size(), 1u);
    EXPECT_EQ(ids.links[0].address, "http://s.test/chapter/9/55.html");

    // A missing page or markers: nothing listed, and why.
    const TocListing missing =
        ListTocLinks("notfound", Rule(), "http://s.test/b/index.htm", "", html, regexp);
    EXPECT_FALSE(missing.listed);
    EXPECT_NE(GbToUtf8(missing.failure).find("404"), std::string::npos);
    const TocListing unmarked =
        ListTocLinks("<a href=1.htm>x</a>", Rule(), "http://s.test/b/index.htm", "", html, regexp);
    EXPECT_FALSE(unmarked.listed);
    EXPECT_NE(GbToUtf8(unmarked.failure).find("没有找到目录开始和结束标志"), std::string::npos);

    // Giving up between links.
    const TocListing stopped = ListTocLinks(page, Rule(), "http://s.test/b/index.htm", "", html, regexp,
                                            [](int, int) { return false; });
    EXPECT_TRUE(stopped.abandoned);
}

TEST(PageWork, TextThatLooksLikeMarkupStaysTextAndOnlyTheEnginesTagsAreTags)
{
    TempAppDir dir(false);
    TDxHtmlParser html;
    TRegExp regexp;
    const std::string page = ChapterPage(
        "a &lt;script&gt;alert(5)&lt;/script&gt; b<br>&lt;img src=x onerror=alert(1)&gt;<br>"
        "<img src=\"p.jpg\">&lt;img src=&quot;100001_1.jpg&quot;&gt; R&amp;D &amp;nbsp; 广告"
        "<script src=\"s.txt\"></script>");
    // Escaped text stays escaped, and &quot; becomes a plain quote. Only the real img and script
    // tags become numbered local files, and the delword 广告 is removed. Each <br> in the page
    // starts a new indented paragraph.
    const ChapterWork work = WorkChapterPage(page, Rule("", Utf8ToGb("广告")), Chapter(), html, regexp);
    ASSERT_EQ(work.outcome, ChapterOutcome::Body);
    EXPECT_EQ(work.content, std::string(kIndent) +
                                "a&nbsp;&lt;script&gt;alert(5)&lt;/script&gt;&nbsp;b<br><br>" + kIndent +
                                "&lt;img&nbsp;src=x&nbsp;onerror=alert(1)&gt;<br><br>" + kIndent +
                                "<img src=\"100001_1.jpg\"><br><br>" + kIndent +
                                "&lt;img&nbsp;src=\"100001_1.jpg\"&gt;&nbsp;R&amp;D&nbsp;&amp;nbsp;&nbsp;"
                                "<script src=\"100001_2.txt\"></script>");
    // Each picture entry records its absolute address, a path in book 3's folder and the book's
    // name.
    ASSERT_EQ(work.pictures.size(), 2u);
    EXPECT_EQ(work.pictures[0].address, "http://s.test/b/p.jpg");
    EXPECT_EQ(work.pictures[0].path, BookFilePath("3", "100001_1.jpg"));
    EXPECT_EQ(work.pictures[0].bookName, "B");
    EXPECT_EQ(work.pictures[1].address, "http://s.test/b/s.txt");

    // Ordinary text is stored as it always was.
    const ChapterWork plain =
        WorkChapterPage(ChapterPage("第一段<br>第二段&nbsp;x"), Rule(), Chapter(), html, regexp);
    EXPECT_EQ(GbToUtf8(plain.content), std::string(kIndent) + "第一段<br><br>" + kIndent + "第二段&nbsp;x");
}

TEST(PageWork, ChapterPagesThatContinueOrHoldNoBody)
{
    TDxHtmlParser html;
    TRegExp regexp;
    const ChapterEntry chapter = Chapter();
    // A link to 7_2.htm shows that the chapter continues on further pages.
    EXPECT_EQ(
        WorkChapterPage(ChapterPage("x <a href=7_2.htm>next</a>"), Rule(), chapter, html, regexp).outcome,
        ChapterOutcome::FurtherPages);
    const ChapterWork missing = WorkChapterPage("notfound", Rule(), chapter, html, regexp);
    EXPECT_EQ(missing.outcome, ChapterOutcome::NoBody);
    EXPECT_NE(GbToUtf8(missing.failure).find("404"), std::string::npos);
    const ChapterWork unmarked = WorkChapterPage("<p>text</p>", Rule(), chapter, html, regexp);
    EXPECT_EQ(unmarked.outcome, ChapterOutcome::NoBody);
    EXPECT_NE(GbToUtf8(unmarked.failure).find("没有找到内容开始和结束标志"), std::string::npos);
    // The callback refuses to go on while the picture is being handled, so the chapter is
    // abandoned rather than given a body.
    EXPECT_EQ(
        WorkChapterPage(ChapterPage("<img src=a.jpg>"), Rule(), chapter, html, regexp, [] { return false; })
            .outcome,
        ChapterOutcome::Abandoned);
}

TEST(PageWork, PagesOfAChapterAreJoinedWithTheirPictures)
{
    TempAppDir dir(false);
    TDxHtmlParser html;
    TRegExp regexp;
    TMFypage chapter = StartFurtherPages(Chapter("http://s.test/b/7.htm"));
    // Page n's address inserts _n before the extension of the first page's address.
    EXPECT_EQ(FurtherPageAddress(chapter, 2), "http://s.test/b/7_2.htm");

    chapter.pageNumber = 2;
    const PagePart second =
        WorkFurtherPage(ChapterPage("b &lt;i&gt;<img src=\"q.gif\">"), Rule(), chapter, regexp);
    ASSERT_TRUE(second.hasBody);
    ASSERT_EQ(second.pictures.size(), 1u);
    // Pictures on a later page carry the page number in their name, as 100001_2_1.gif. They keep
    // the first page's address as their chapter address.
    EXPECT_EQ(second.pictures[0].path, BookFilePath("3", "100001_2_1.gif"));
    EXPECT_EQ(second.pictures[0].chapterAddress, "http://s.test/b/7.htm");
    // A page whose text part is empty has no body.
    EXPECT_FALSE(WorkFurtherPage(ChapterPage(""), Rule(), chapter, regexp).hasBody);

    const std::string gathered = "a" + PageSeparator(2) + second.body;
    // The separator is written as its own paragraph, with <br><br> on each side.
    EXPECT_EQ(GbToUtf8(JoinedChapterBody(gathered, Rule(), html, regexp)),
              "a<br><br>----------------------页面[2]-------------------<br><br>b&nbsp;&lt;i&gt;"
              "<img src=\"100001_2_1.gif\"><br>");
}

TEST(PageCuts, ACutKeepsWholeCharacters)
{
    // "完！" before the end marker: the byte before it ends a two-byte character; "\x81\x30\x81\x30"
    // is a four-byte one. Single-byte text still loses its last byte.
    const std::string two = Utf8ToGb("完！");
    const std::string four = "\x81\x30\x81\x30";
    struct Case {
        std::string page;
        std::string body;
    } cases[] = {
        {"<t>" + two + "E", two},           {"<t>" + four + "E", four},
        {"<t>" + two + "x\nE", two + "x"},  {"<t>a" + two + "E", "a" + two},
        {"<t>" + four + "abE", four + "a"},
    };
    for (const Case& c : cases) {
        std::string body;
        EXPECT_TRUE(CutChapterBody(c.page, "<t>", "E", body));
        EXPECT_EQ(body, c.body) << c.page;
        // The contents cut keeps its start marker and follows the same rule.
        EXPECT_EQ(CutTocFragment(c.page, "<t>", "E"), "<t>" + c.body) << c.page;
    }
    // Without a start marker nothing is left out, so nothing is added either.
    std::string body;
    EXPECT_TRUE(CutChapterBody(two + "E", "", "E", body));
    EXPECT_EQ(body, two);
    EXPECT_EQ(CutTocFragment(two + "E", "<t>", "E"), two);
}

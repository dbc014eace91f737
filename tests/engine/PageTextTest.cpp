// The byte rules by which pages are cut, tags rewritten, text marked up and contents listed.
#include <gtest/gtest.h>

#include "engine/ChapterMarkup.h"
#include "engine/PageCuts.h"
#include "engine/PageRange.h"
#include "engine/TagScan.h"
#include "engine/TocPage.h"
#include "engine/UpdateErrors.h"
#include "support/TempAppDir.h"
#include "toolkit/RegExp.h"
#include "toolkit/TextCodec.h"

TEST(PageCuts, ContentsFragment)
{
    struct Case {
        const char* page;
        const char* start;
        const char* end;
        const char* fragment;
    } cases[] = {
        {"xx[START]abc\nEND yy", "[START]", "END", "[START]abc"},
        {"abc\nEND", "[START]", "END", "abc\n"},   // no start: everything before the end
        {"ENDx[START]abc", "[START]", "END", ""},  // the end only before the start
        {"[START]abc", "[START]", "END", ""},
        {"[START]abcEND", "", "END", "[START]abc"},  // an empty start counts as missing
        {"[START]abcEND", "[START]", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CutTocFragment(c.page, c.start, c.end), c.fragment) << c.page;
}

// The body is overwritten even when nothing is found; it starts as "junk" and comes back empty. In
// "XXSabcE" the body starts after S, and the c before E is dropped, leaving "ab".
TEST(PageCuts, ChapterBody)
{
    struct Case {
        const char* page;
        const char* start;
        const char* end;
        bool found;
        const char* body;
    } cases[] = {
        {"XXSabcE", "S", "E", true, "ab"},  // the byte before the end marker is dropped
        {"<t>line\n</t>", "<t>", "</t>", true, "line"},
        {"<t></t>", "<t>", "</t>", true, ""},
        {"E...<t>abc", "<t>", "E", false, ""},  // end marker only before the start
        {"abcdE", "<t>", "E", true, "c"},       // no start: from the byte at its length
        {"abcdE", "", "E", true, "abcd"},
        {"abc", "<t>", "E", false, ""},
    };
    for (const Case& c : cases) {
        std::string body = "junk";
        EXPECT_EQ(CutChapterBody(c.page, c.start, c.end, body), c.found) << c.page;
        EXPECT_EQ(body, c.body) << c.page;
    }
}

TEST(TagScan, SourceAddressOfATag)
{
    struct Case {
        const char* tag;
        const char* address;
    } cases[] = {
        {"<img src=\"a b.jpg\">", "a b.jpg"},
        {"<img src='a.jpg' alt=1>", "a.jpg"},
        {"<img src=a.jpg alt=1>", "a.jpg"},
        {"<img src=a.jpg>", "a.jpg"},
        {"<img src=a>", "a"},       // nothing after the first address byte
        {"<img src=\"a.jpg>", ""},  // no closing quote
        {"<img SRC=a.jpg>", ""},    // "src" is looked for as written
        {"<img alt=x>", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TagSourceAddress(c.tag), c.address) << c.tag;
}

TEST(TagScan, TagsBecomeLocalFilesOrStayAsTheyAre)
{
    TempAppDir dir(false);
    TRegExp regexp;
    // The two copies of the same tag, the uppercase IMG, the script naming a .TXT file, the tag
    // naming SKIP.gif, the .js script and an address with no file part show, between them, every
    // way a tag can be handled.
    std::string body =
        "<img src=\"p q.jpg\"> <img src=\"p q.jpg\"> <IMG src=x/y.PNG alt=\"1\"> <img src=\"SKIP.gif\">"
        "<script src=\"t.TXT\"></script><script src=\"j.js\"></script><img src=\"http://h.test/\">";
    std::vector<PictureEntry> pictures;
    const TagScanSetup setup{"http://h.test/b/1.htm", "1", "7", "100001", "", "skip", "T"};
    ASSERT_TRUE(RewriteTags(body, setup, regexp, pictures));

    // Each rewritten tag comes out as entity-escaped text, with &nbsp; for its space and a <br>
    // after it. Numbers follow the order of the tags that were queued: the copies take 1 and 2,
    // IMG takes 3 and the script takes 4. The tags left alone get no number.
    EXPECT_EQ(body,
              "&lt;img&nbsp;src=\"100001_1.jpg\"&gt;<br> &lt;img&nbsp;src=\"100001_1.jpg\"&gt;<br> "
              "&lt;img&nbsp;src=\"100001_3.PNG\"&gt;<br> <img src=\"SKIP.gif\">"
              "&lt;script&nbsp;src=\"100001_4.TXT\"&gt;&lt;/script&gt;<script></script>"
              "<script src=\"j.js\"></script><img src=\"http://h.test/\">");
    // The second copy of a tag still queues its picture, under a number no tag refers to.
    ASSERT_EQ(pictures.size(), 4u);
    EXPECT_EQ(pictures[0].address, "http://h.test/b/p q.jpg");
    // A picture is stored under Book/<book key>/ and named <chapter number>_<tag
    // number>.<extension>. Relative addresses are resolved against the chapter's folder.
    EXPECT_EQ(pictures[0].path, dir.File("Book/7/100001_1.jpg"));
    EXPECT_EQ(pictures[1].path, dir.File("Book/7/100001_2.jpg"));
    EXPECT_EQ(pictures[2].address, "http://h.test/b/x/y.PNG");
    EXPECT_EQ(pictures[3].path, dir.File("Book/7/100001_4.TXT"));
    EXPECT_EQ(pictures[3].chapterAddress, "http://h.test/b/1.htm");
    EXPECT_EQ(pictures[3].chapterTitle, "T");

    std::string off = "<img src=\"a.jpg\">";
    std::vector<PictureEntry> none;
    TagScanSetup pictureOff = setup;
    // With the picture flag set to "0", a tag becomes its absolute address wrapped in
    // [IMG]...[/IMG], and nothing is queued.
    pictureOff.pictureFlag = "0";
    pictureOff.pagePart = "2_";
    ASSERT_TRUE(RewriteTags(off, pictureOff, regexp, none));
    EXPECT_EQ(off, "[IMG]http://h.test/b/a.jpg[/IMG]<br>");
    EXPECT_TRUE(none.empty());
}

TEST(TagScan, ExtensionsThatCannotEndAFileNameAreMadeSafe)
{
    EXPECT_EQ(PictureFileExtension("http://h.test/a.jpg"), "jpg");
    // The extension is the text after the last dot, with '?', '&' and '/' turned into '_'. The
    // query string becomes php_id=3_s=1, and an address with no dotted file name gives
    // test_pic_view.
    EXPECT_EQ(PictureFileExtension("http://h.test/img.php?id=3&s=1"), "php_id=3_s=1");
    EXPECT_EQ(PictureFileExtension("http://h.test/pic/view"), "test_pic_view");
}

TEST(Markup, OnePageChapters)
{
    struct Case {
        const char* text;
        const char* html;
    } cases[] = {
        {"a\r\nb", "&nbsp;&nbsp;&nbsp;&nbsp;a<br><br>&nbsp;&nbsp;&nbsp;&nbsp;b"},
        {"a\r\n\r\n\r\nb", "&nbsp;&nbsp;&nbsp;&nbsp;a<br><br>&nbsp;&nbsp;&nbsp;&nbsp;b"},  // runs joined
        {"<br><br>a\r\nb", "&nbsp;&nbsp;&nbsp;&nbsp;<br><br>a<br>&nbsp;&nbsp;&nbsp;&nbsp;b"},
        {"x <img src=\"1_1.jpg\">", "&nbsp;&nbsp;&nbsp;&nbsp;x&nbsp;<img src=\"1_1.jpg\">"},
        {"a & <b>", "&nbsp;&nbsp;&nbsp;&nbsp;a&nbsp;&&nbsp;<b>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MarkUpChapterText(c.text), c.html) << c.text;
    // Gathered text gets the same break and space handling, but no indent.
    EXPECT_EQ(MarkUpGatheredText("a\r\n\r\nb <script src=\"x\">"), "a<br><br>b&nbsp;<script src=\"x\">");
}

TEST(Markup, TemplateAndTitles)
{
    // The content is inserted for each [[Content]], and [[title]] is replaced everywhere,
    // including inside the inserted content.
    EXPECT_EQ(FillArticleTemplate("<t>[[title]]</t>[[Content]][[Content]]", "x [[title]]", "T"),
              "<t>T</t>x Tx T");
    // When the flag is true, spaces become &nbsp; and &, < and > are escaped. When it is false,
    // the title is returned unchanged, quotes included.
    EXPECT_EQ(TitleForPage("第一章 A&B <i>", true), "第一章&nbsp;A&amp;B&nbsp;&lt;i&gt;");
    EXPECT_EQ(TitleForPage("a \"b\"", false), "a \"b\"");
}

TEST(TocPage, RowsPairCells)
{
    EXPECT_EQ(TocPageRows({}), "");
    // Cells are paired two to a row, and an odd last cell gets a row of its own. Each row ends
    // with CRLF.
    EXPECT_EQ(TocPageRows({"1", "2", "3", "4", "5"}), "<tr>12</tr>\r\n<tr>34</tr>\r\n<tr>5</tr>\r\n");
    EXPECT_EQ(TocPageCell("100001", "第一章 开始"),
              "<td width=50% align=left>&nbsp;<a href=\"100001.htm\">第一章&nbsp;开始</a></td>");
    // Both [[BookName]] slots take the name, and [[author]], [[BookImg]] and [[brief]] are
    // emptied.
    EXPECT_EQ(FillBookListTemplate("[[BookName]]|[[Content]]|[[author]][[BookImg]][[brief]]|[[BookName]]",
                                   "rows", "N"),
              "N|rows||N");
}

TEST(PageRange, ContentsAddressesOfABook)
{
    TMType book;
    book.address = "http://s.test/list_*.htm";
    book.startadr = "1";
    book.endadr = "3";
    // The '*' in the address is replaced by each number from startadr to endadr.
    EXPECT_EQ(TocAddresses(book),
              (std::vector<std::string>{"http://s.test/list_1.htm", "http://s.test/list_2.htm",
                                        "http://s.test/list_3.htm"}));
    book.startadr = "09";
    book.endadr = "10";
    // Bounds written with two digits give numbers padded with a space to two characters, so 9
    // comes out as " 9".
    EXPECT_EQ(TocAddresses(book),
              (std::vector<std::string>{"http://s.test/list_ 9.htm", "http://s.test/list_10.htm"}));
    // A range that runs backwards gives no address. A bound that is not a number, or a range as
    // large as 1 to 99999999, throws.
    book.endadr = "8";
    EXPECT_TRUE(TocAddresses(book).empty());
    book.endadr = "abc";
    EXPECT_THROW(TocAddresses(book), std::runtime_error);
    book.startadr = "1";
    book.endadr = "99999999";
    EXPECT_THROW(TocAddresses(book), std::runtime_error);
    // An address with no '*' is used as it is, once.
    book.address = "http://s.test/list.htm";
    EXPECT_EQ(TocAddresses(book), (std::vector<std::string>{"http://s.test/list.htm"}));
}

TEST(UpdateErrors, ShowsTwentyLinesAndCountsTheRest)
{
    UpdateErrors errors;
    // Twenty-five errors are added, but the text shows only c0 to c19 and then a GB-encoded line
    // counting the other five. Count still returns all 25.
    for (int i = 0; i < 25; ++i)
        errors.Add("b", "c" + std::to_string(i), "r");
    const std::string text = errors.Text();
    EXPECT_NE(text.find("c19: r"), std::string::npos);
    EXPECT_EQ(text.find("c20"), std::string::npos);
    EXPECT_EQ(errors.Count(), 25);
    EXPECT_NE(text.find(Utf8ToGb("另有 5 处")), std::string::npos);
}

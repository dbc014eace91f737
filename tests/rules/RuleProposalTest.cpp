/*
 * Tests ProposeTocMarkers and ProposeTextMarkers by what the engine extracts with the proposed
 * markers, not by the markers' text. Synthetic pages are built from pieces in the program's 8-bit
 * encoding: ContentsPage puts a list between a navigation bar and a box of other books, Chapters
 * and Addresses give chapter links and the absolute addresses they resolve to, and ChapterPage and
 * Prose put numbered paragraphs between chapter bars and a comment block. EngineList cuts with
 * CutTocFragment and keeps the links TDxHtmlParser finds, and the text tests cut with
 * CutChapterBody and read the result through EngineText. Saved pages of real sites come from a
 * folder fixed at build time, and that test is skipped when the folder is missing.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/PageCuts.h"
#include "rules/RuleProposal.h"
#include "support/TempAppDir.h"
#include "toolkit/MyFunction.h"
#include "toolkit/TextCodec.h"
#include "toolkit/html/DxHtmlParser.h"

namespace {

// Cuts the fragment between start and end and parses it. It keeps, in document order, each A
// element with a non-empty href whose resolved address and inner text are both non-empty; an empty
// fragment gives no links.
std::vector<ProposedLink> EngineList(const std::string& page, const std::string& start,
                                     const std::string& end, const std::string& address)
{
    std::vector<ProposedLink> links;
    const std::string fragment = CutTocFragment(page, start, end);
    if (fragment.empty())
        return links;
    TDxHtmlParser html;
    html.LoadHtml(fragment);
    for (int i = 0; i < html.Elements().Count(); ++i) {
        const TDxHtmlElement* element = html.Elements().ItemByIndex(i);
        if (!element || element->tagName() != "A")
            continue;
        const std::string href = element->getAttribute("href");
        if (href.empty())
            continue;
        std::string link = ResolveLink(href, address);
        // The title is read only for links that resolved.
        std::string title = link.empty() ? std::string() : element->innerText();
        if (!link.empty() && !title.empty())
            links.push_back({link, title});
    }
    return links;
}

// The first element in the parser's list is taken as covering the whole markup. Its inner text is
// what a reader sees, and the result is empty when the parser found no element.
std::string EngineText(const std::string& markup)
{
    TDxHtmlParser html;
    html.LoadHtml(markup);
    const TDxHtmlElement* all = html.Elements().ItemByIndex(0);
    return all ? all->innerText() : std::string();
}

const std::string kRealPages = TALORAN_REAL_PAGES_DIR;

std::string RealPage(const std::string& file, bool utf8)
{
    // Pages saved as UTF-8 are converted, so every page reaches the proposal code in the 8-bit
    // encoding.
    const std::string bytes = ReadFileBytes(kRealPages + "/" + file);
    return utf8 ? Utf8ToGb(bytes) : bytes;
}

}  // namespace

// A site's page: its navigation, a recommendation box, the book's list in `list`, a footer.
std::string ContentsPage(const std::string& list, const std::string& before = "")
{
    // Both the navigation bar and the box of other books hold several links, before and after the
    // list, so a proposal that takes the first or last group of links fails. before puts extra
    // markup between the book's info and the list.
    return Utf8ToGb(
               "<html><head><title>测试之书最新章节列表</title></head><body>"
               "<div class=\"nav\"><a href=\"/\">首页</a> <a href=\"/sort/1.html\">玄幻</a> "
               "<a href=\"/sort/2.html\">武侠</a> <a href=\"/sort/3.html\">都市</a></div>"
               "<div id=\"info\"><h1>测试之书</h1><p>作者：某人</p></div>") +
           before + list +
           Utf8ToGb(
               "<div class=\"tuijian\"><a href=\"/book/77/\">别的书</a> <a href=\"/book/78/\">另一本</a> "
               "<a href=\"/book/79/\">第三本</a></div><div id=\"footer\">版权所有</div></body></html>");
}

// For each n in from..to, the link is /book/12/(1000+n).html and its title is formatted from title
// with n passed twice; a format with one %d, such as "%d", ignores the second. For example, n = 3
// gives /book/12/1003.html. The 96-byte buffer cuts longer titles short.
std::string Chapters(int from, int to, const std::string& open, const std::string& close,
                     const char* title = "第%d章 标题%d")
{
    std::string out;
    for (int n = from; n <= to; ++n) {
        char name[96];
        std::snprintf(name, sizeof name, title, n, n);
        out += open + "<a href=\"/book/12/" + std::to_string(1000 + n) + ".html\">" + Utf8ToGb(name) +
               "</a>" + close;
    }
    return out;
}

std::vector<std::string> Addresses(int from, int to)
{
    std::vector<std::string> out;
    for (int n = from; n <= to; ++n)
        out.push_back("http://site.test/book/12/" + std::to_string(1000 + n) + ".html");
    return out;
}

std::vector<std::string> AddressesOf(const std::vector<ProposedLink>& links)
{
    std::vector<std::string> out;
    for (const ProposedLink& link : links)
        out.push_back(link.address);
    return out;
}

TEST(RuleProposalTest, ContentsLayoutsAsSitesWriteThem)
{
    // Forty chapters are laid out as ten table rows of four cells. Row r holds chapters 4r+1 to
    // 4r+4, so document order matches chapter order.
    const std::string address = "http://site.test/book/12/";
    std::string fourColumns = "<table id=\"list\">";
    for (int row = 0; row < 10; ++row)
        fourColumns += "<tr>" + Chapters(row * 4 + 1, row * 4 + 4, "<td>", "</td>") + "</tr>";
    fourColumns += "</table>";
    struct Case {
        const char* name;
        std::string page;
        std::vector<std::string> expected;
    };
    // Two cases put a group of recent chapters (28 to 30, or 26 to 30) ahead of the full list. The
    // expected addresses list each chapter once from 1, so the proposal must start at the full
    // list. The navigation case links chapter 1 before the list as well.
    const Case cases[] = {
        {"dl/dd", ContentsPage("<div id=\"list\"><dl>" + Chapters(1, 30, "<dd>", "</dd>") + "</dl></div>"),
         Addresses(1, 30)},
        {"ul/li", ContentsPage("<ul class=\"chapters\">" + Chapters(1, 12, "<li>", "</li>") + "</ul>"),
         Addresses(1, 12)},
        {"four columns", ContentsPage(fourColumns), Addresses(1, 40)},
        {"latest box before the list",
         ContentsPage(Utf8ToGb("<div class=\"box\"><h2>最新章节</h2><ul>") +
                      Chapters(28, 30, "<li>", "</li>") + "</ul></div><div class=\"box\"><h2>" +
                      Utf8ToGb("正文") + "</h2><ul>" + Chapters(1, 30, "<li>", "</li>") + "</ul></div>"),
         Addresses(1, 30)},
        {"latest in the same list",
         ContentsPage(Utf8ToGb("<dl><dt>最新章节</dt>") + Chapters(26, 30, "<dd>", "</dd>") +
                      Utf8ToGb("<dt>正文</dt>") + Chapters(1, 30, "<dd>", "</dd>") + "</dl>"),
         Addresses(1, 30)},
        {"volume headings",
         ContentsPage("<div id=\"dir\"><h3>" + Utf8ToGb("第一卷") + "</h3><ul>" +
                      Chapters(1, 5, "<li>", "</li>") + "</ul><h3>" + Utf8ToGb("第二卷") + "</h3><ul>" +
                      Chapters(6, 30, "<li>", "</li>") + "</ul></div>"),
         Addresses(1, 30)},
        {"navigation repeating chapter links",
         ContentsPage("<div id=\"list\"><ul>" + Chapters(1, 20, "<li>", "</li>") + "</ul></div>",
                      Utf8ToGb("<div class=\"read\"><a href=\"/book/12/1001.html\">开始阅读</a> <a "
                               "href=\"/add/12\">加入书架</a></div>")),
         Addresses(1, 20)},
        {"titles without numbers",
         ContentsPage("<ul id=\"eps\">" + Chapters(1, 8, "<li>", "</li>", "%d") + "</ul>"), Addresses(1, 8)},
    };
    for (const Case& c : cases) {
        const TocMarkerProposal p = ProposeTocMarkers(c.page, address);
        ASSERT_TRUE(p.found) << c.name << ": " << GbToUtf8(p.reason);
        // Only addresses are compared here; titles are checked on the real pages.
        EXPECT_EQ(AddressesOf(EngineList(c.page, p.start, p.end, address)), c.expected) << c.name;
        // The start marker must not include an href, so it is not tied to one link's address.
        EXPECT_EQ(p.start.find("href"), std::string::npos) << c.name << ": " << GbToUtf8(p.start);
    }
}

TEST(RuleProposalTest, APageWithoutAChapterListProposesNothing)
{
    // A page with no list, one with a box of four book links, one without links and empty input
    // must all give found false with a non-empty reason.
    const std::string pages[] = {
        ContentsPage(""),
        ContentsPage(
            Utf8ToGb("<div class=\"hot\"><a href=\"/book/31/\">书一</a><a href=\"/book/32/\">书二</a>"
                     "<a href=\"/book/33/\">书三</a><a href=\"/book/34/\">书四</a></div>")),
        Utf8ToGb("<html><body><p>没有链接的页面</p></body></html>"),
        "",
    };
    for (const std::string& page : pages) {
        const TocMarkerProposal p = ProposeTocMarkers(page, "http://site.test/book/12/");
        EXPECT_FALSE(p.found) << GbToUtf8(page);
        EXPECT_FALSE(p.reason.empty());
    }
}

// Builds surroundings that repeat on every page: a title and heading carrying n, a bar linking the
// previous and next chapter files (999+n and 1001+n, the numbering Chapters uses), the body, a
// second bar and a comment block.
std::string ChapterPage(int n, const std::string& body, bool utf8Site = false)
{
    (void)utf8Site;
    return Utf8ToGb("<html><head><title>第" + std::to_string(n) +
                    "章 标题 - 测试之书</title></head><body>"
                    "<div class=\"nav\"><a href=\"/\">首页</a> &gt; <a href=\"/book/12/\">测试之书</a></div>"
                    "<h1>第" +
                    std::to_string(n) +
                    "章 标题</h1>"
                    "<div class=\"bottem\"><a href=\"/book/12/" +
                    std::to_string(999 + n) +
                    ".html\">上一章</a> "
                    "<a href=\"/book/12/\">目录</a> <a href=\"/book/12/" +
                    std::to_string(1001 + n) + ".html\">下一章</a></div>") +
           body +
           Utf8ToGb(
               "<div class=\"bottem\"><a href=\"/book/12/\">目录</a></div><div "
               "id=\"comments\"><p>读者评论：写得好！"
               "</p></div></body></html>");
}

// Writes twelve paragraphs, each naming its chapter and line, wrapped in open and close. The first
// and twelfth are what the checks search for.
std::string Prose(int n, const std::string& open, const std::string& close)
{
    std::string out;
    for (int line = 1; line <= 12; ++line)
        out += open +
               Utf8ToGb("第" + std::to_string(n) + "章的第" + std::to_string(line) +
                        "段：他走过长长的街道，看见灯火一盏一盏亮起来。") +
               close;
    return out;
}

TEST(RuleProposalTest, ChapterTextLayoutsAsSitesWriteThem)
{
    struct Case {
        const char* name;
        std::function<std::string(int)> body;
    };
    const Case cases[] = {
        {"div#content with br",
         [](int n) {
             return "<div id=\"content\">" + Prose(n, "&nbsp;&nbsp;&nbsp;&nbsp;", "<br><br>") + "</div>";
         }},
        {"paragraphs",
         [](int n) { return "<div class=\"read-content\">" + Prose(n, "<p>", "</p>") + "</div>"; }},
        {"ads and scripts inside",
         [](int n) {
             // A script and an ad div split the text into runs numbered n, n+100 and n+200; the
             // checks below look only for the run numbered n.
             return "<div id=\"txt\">" + Prose(n, "", "<br>") + "<script>ad(" + std::to_string(n) +
                    ");</script>" + Prose(n + 100, "", "<br>") + Utf8ToGb("<div class=\"ad\">广告</div>") +
                    Prose(n + 200, "", "<br>") + "</div>";
         }},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> pages = {ChapterPage(1, c.body(1)), ChapterPage(2, c.body(2)),
                                                ChapterPage(3, c.body(3))};
        // Three pages with the same layout are passed together; the chapter texts differ while the
        // surroundings repeat.
        const TextMarkerProposal p = ProposeTextMarkers(pages);
        ASSERT_TRUE(p.found) << c.name << ": " << GbToUtf8(p.reason);
        for (int k = 0; k < 3; ++k) {
            std::string body;
            // Each page is cut with the same markers. The parsed text must hold its own chapter's
            // first and twelfth paragraphs, but neither the previous-chapter link text from the
            // top bar nor the comment block after the body.
            ASSERT_TRUE(CutChapterBody(pages[static_cast<std::size_t>(k)], p.start, p.end, body)) << c.name;
            const std::string text = GbToUtf8(EngineText(body));
            EXPECT_NE(text.find("第" + std::to_string(k + 1) + "章的第1段"), std::string::npos) << c.name;
            EXPECT_NE(text.find("第" + std::to_string(k + 1) + "章的第12段"), std::string::npos) << c.name;
            EXPECT_EQ(text.find("上一章"), std::string::npos) << c.name;
            EXPECT_EQ(text.find("读者评论"), std::string::npos) << c.name;
        }
    }
}

// Saved pages of real sites: the list a reader sees on each, and a chapter's text from its first
// to its last sentence.
TEST(RuleProposalTest, SavedPagesOfRealSites)
{
    if (!std::filesystem::exists(kRealPages))
        GTEST_SKIP() << "no saved pages of real sites at " << kRealPages;
    struct Contents {
        const char* file;
        bool utf8;
        const char* address;
        std::size_t chapters;
        const char* firstTitle;
        const char* lastTitle;
    };
    // Each entry gives the file under kRealPages, whether it was saved as UTF-8, the address its
    // links resolve against, the number of chapter links a reader sees, and the first and last
    // titles.
    const Contents contents[] = {
        {"www.wenku8.net/novel/2/2835/index.htm", false, "https://www.wenku8.net/novel/2/2835/index.htm", 25,
         "1章 流放厨师", "插图"},
        {"www.biquge.info/74_74132/index.html", true, "http://www.biquge.info/74_74132/", 687,
         "第一章 小小灵娥", "【阅后迟焚】请假一天"},
        {"m.axrss.com/book/566244.html", true, "https://m.axrss.com/book/566244.html", 20,
         "第1章 天狗食日，穿越万历", "第19章 坊间传闻，异苔同岑"},
        {"www.01xs.com/xiaoshuo/106642/index.html", true, "https://www.01xs.com/xiaoshuo/106642/", 799,
         "001【工程狗是什么品种？】", "新书《朕》已发布！"},
        {"syosetu.org/novel/375522/index.html", true, "https://syosetu.org/novel/375522/", 23, "転生",
         "本当のこと"},
        {"ncode.syosetu.com/n2032iz/index.html", true, "https://ncode.syosetu.com/n2032iz/", 100,
         "１話　女の子として勘違いされたらしい、ユニコーンとの出会い", "１００話　初めての２５階層攻略！１"},
    };
    for (const Contents& c : contents) {
        const std::string page = RealPage(c.file, c.utf8);
        const TocMarkerProposal p = ProposeTocMarkers(page, c.address);
        ASSERT_TRUE(p.found) << c.file << ": " << GbToUtf8(p.reason);
        const std::vector<ProposedLink> listed = EngineList(page, p.start, p.end, c.address);
        // The size must match before front() and back() are read, so an empty list stops here.
        ASSERT_EQ(listed.size(), c.chapters) << c.file;
        EXPECT_EQ(GbToUtf8(listed.front().title), c.firstTitle) << c.file;
        EXPECT_EQ(GbToUtf8(listed.back().title), c.lastTitle) << c.file;
    }

    struct Chapter {
        const char* file;
        bool utf8;
        const char* firstWords;
        const char* lastWords;
    };
    const Chapter chapters[] = {
        {"www.wenku8.net/novel/2/2835/113354.htm", false, "本文来自 轻小说文库", "为你一网打尽！"},
        {"www.biquge.info/74_74132/14482860.html", true, "噹——", "英武的大师兄！"},
        {"syosetu.org/novel/375522/1.html", true, "俺はどうやら死んだらしい",
         "この決定を後に死ぬほど後悔することになる。"},
        {"ncode.syosetu.com/n2032iz/1/index.html", true, "「ありがとうございましたー……ふぅ」",
         "見初められるきっかけだった。"},
    };
    for (const Chapter& c : chapters) {
        const std::string page = RealPage(c.file, c.utf8);
        // A single saved page is given for each real chapter.
        const TextMarkerProposal p = ProposeTextMarkers({page});
        ASSERT_TRUE(p.found) << c.file << ": " << GbToUtf8(p.reason);
        std::string body;
        ASSERT_TRUE(CutChapterBody(page, p.start, p.end, body)) << c.file;
        std::string text = GbToUtf8(EngineText(body));
        // Trailing white space is dropped so that ends_with compares against the last words.
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
            text.pop_back();
        // Nothing but white space (an ideographic one too) before the first words.
        std::string before = text.substr(0, text.find(c.firstWords));
        // U+3000 is erased as its three UTF-8 bytes. What remains before the first words must be
        // only spaces, CR, LF or tabs. If the first words are missing, find gives npos, substr
        // takes the whole text, and the check fails unless that text is all white space.
        for (std::size_t at; (at = before.find("\u3000")) != std::string::npos;)
            before.erase(at, 3);
        EXPECT_EQ(before.find_first_not_of(" \r\n\t"), std::string::npos)
            << c.file << ": " << text.substr(0, 80);
        EXPECT_TRUE(text.ends_with(c.lastWords))
            << c.file << ": " << text.substr(text.size() > 80 ? text.size() - 80 : 0);
    }
}

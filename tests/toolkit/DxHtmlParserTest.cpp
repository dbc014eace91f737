/*
 * Tests TDxHtmlParser, a facade that takes 8-bit GB text, builds a tree from it and answers
 * element and table queries in the manner of a browser DOM. Tests write their HTML in UTF-8,
 * convert it with Gb and compare innerText or innerHTML after GbToUtf8. LoadHtml reparses only
 * when the text differs from the last load, and ParseCount counts the parses that actually happen.
 * Later tests feed page templates from the model folder and huge or deeply nested markup, checking
 * that text still comes out right and that tree depth stays near kMaxHtmlNesting.
 */
#include <gtest/gtest.h>

#include "support/TempAppDir.h"
#include "toolkit/TextCodec.h"
#include "toolkit/html/DxHtmlParser.h"
#include "toolkit/html/HtmlNesting.h"
#include "toolkit/html/HtmlTree.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The tests write their HTML in UTF-8; the facade speaks 8-bit text.
std::string Gb(const std::string& utf8)
{
    return Utf8ToGb(utf8);
}

std::string RootText(TDxHtmlParser& parser, const std::string& utf8Html)
{
    parser.LoadHtml(Gb(utf8Html));
    // Index 0 of Elements is the HTML root; if it is missing, the test fails and an empty string
    // is returned.
    TDxHtmlElement* root = parser.Elements().ItemByIndex(0);
    EXPECT_NE(root, nullptr) << utf8Html;
    return root != nullptr ? GbToUtf8(root->innerText()) : std::string();
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    // The next search starts at at + to.size(), past the inserted text, so a replacement that
    // itself contains from is not replaced again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The href of every link with a text, in document order. (The tree builder repeats an unclosed
// link as an empty copy where the next paragraph starts, as browsers do.)
std::vector<std::string> Links(TDxHtmlParser& parser)
{
    std::vector<std::string> links;
    TDxWebElementCollection& all = parser.Elements();
    for (int i = 0; i < all.Count(); ++i)
        if (all.ItemByIndex(i)->tagName() == "A" && !all.ItemByIndex(i)->innerText().empty())
            links.push_back(all.ItemByIndex(i)->getAttribute("href"));
    return links;
}

}  // namespace

TEST(DxHtmlParser, ParsesOnlyWhenTheTextChanges)
{
    TDxHtmlParser parser;
    // Before any load the collections are empty, and out-of-range or missing lookups return null
    // rather than throwing.
    EXPECT_EQ(parser.Elements().Count(), 0);
    EXPECT_EQ(parser.Elements().ItemByIndex(0), nullptr);
    EXPECT_EQ(parser.Tables().TableByName("t_body"), nullptr);

    parser.LoadHtml("<p id=a>A</p>");
    TDxHtmlElement* first = parser.Elements().ItemByName("a");
    // The same text again does not trigger a parse: ParseCount stays 1 and element pointers from
    // the first parse stay valid.
    parser.LoadHtml("<p id=a>A</p>");
    EXPECT_EQ(parser.ParseCount(), 1);
    EXPECT_EQ(parser.Elements().ItemByName("a"), first);  // same tree, same element
    EXPECT_EQ(first->innerText(), "A");

    parser.LoadHtml("<p id=a>B</p>");
    // Going to B and back to A parses both times, because only the last text is compared: 1 + 2 =
    // 3 parses.
    parser.LoadHtml("<p id=a>A</p>");
    EXPECT_EQ(parser.ParseCount(), 3);
    EXPECT_EQ(parser.Elements().ItemByName("a")->innerText(), "A");
}

TEST(DxHtmlParser, FirstLoadOfEmptyTextStillGivesARoot)
{
    TDxHtmlParser parser;
    // Empty text on a fresh parser must still be parsed, so the first load is never skipped by
    // matching the parser's initial state.
    parser.LoadHtml("");
    ASSERT_NE(parser.Elements().ItemByIndex(0), nullptr);
    EXPECT_EQ(parser.Elements().ItemByIndex(0)->tagName(), "HTML");
    EXPECT_EQ(parser.Elements().ItemByIndex(0)->innerText(), "");
}

TEST(DxHtmlParser, FragmentCutFromAPageLoads)
{
    TDxHtmlParser parser;
    // Stray closing tags are ignored and the cut-off tag at the end is dropped, so the text before
    // the first closing a is plain text and only one link survives.
    EXPECT_EQ(RootText(parser, "ter 1</a></li></div>\r\n<li><a href=\"2.htm\">Chap 2</a><li><a hr"),
              "ter 1\r\nChap 2");
    EXPECT_EQ(Links(parser), std::vector<std::string>{"2.htm"});
    // Unclosed div, b, p and table are closed at the end of the input; the paragraph adds a blank
    // line and the cell puts its text on its own line.
    EXPECT_EQ(RootText(parser, "text first <div>open <b>bold<p>para<table><tr><td>cell"),
              "text first\r\nopen bold\r\n\r\npara\r\ncell");
}

TEST(DxHtmlParser, EscapedPictureTagsComeOutAsTags)
{
    // The form chapter extraction writes for a picture and for a text script it keeps.
    TDxHtmlParser parser;
    // Escaped angle brackets and the &nbsp; inside them decode to a literal tag in the text, with
    // a plain space.
    EXPECT_EQ(RootText(parser, "第一段<br>&lt;img&nbsp;src=\"100001_1.jpg\"&gt;<br>第二段"),
              "第一段\r\n<img src=\"100001_1.jpg\">\r\n第二段");
    EXPECT_EQ(RootText(parser, "&lt;img&nbsp;src=\"100001_1.jpg\"&gt;<br>"),
              "<img src=\"100001_1.jpg\">\r\n");
    // The escaped script tag stays in the text, while the real script element contributes nothing.
    EXPECT_EQ(RootText(parser,
                       "a&lt;script&nbsp;src=\"100001_2.txt\"&gt;&lt;/script&gt;"
                       "<script>document.write('x')</script>b"),
              "a<script src=\"100001_2.txt\"></script>b");
}

TEST(DxHtmlParser, InnerTextRendersLikeABrowser)
{
    // Each case pairs HTML with the root's expected innerText. Blocks are separated by CR LF,
    // paragraphs by a blank line, table cells by a tab and rows by CR LF. Runs of white space
    // outside pre collapse to one space, and leading and trailing space is dropped.
    struct Case {
        const char* html;
        const char* text;
    } cases[] = {
        {"a<br>b<br><br>c<br>", "a\r\nb\r\n\r\nc\r\n"},
        {"<br>a", "\r\na"},
        {"<p>one</p><p>two</p>three", "one\r\n\r\ntwo\r\n\r\nthree"},
        {"<div>a</div><div>b</div>", "a\r\nb"},
        {"<div><div><p>deep</p></div></div><div>next</div>", "deep\r\n\r\nnext"},
        {"<div>a<br></div><div>b</div>", "a\r\nb"},  // the <br> already ends the line
        {"<h1>T</h1><ul><li>x<li>y</ul><blockquote>q</blockquote>", "T\r\nx\r\ny\r\nq"},
        {"  lots \r\n of\t space  <b> bold </b> ", "lots of space bold"},
        {"<pre>  two\n   lines</pre>", "  two\r\n   lines"},
        {"&lt;b&gt; &amp;amp; &#20013;&#x6587; &quot;q&quot;", "<b> &amp; 中文 \"q\""},
        {"&nbsp;&nbsp;in&nbsp; &nbsp;x", "  in   x"},  // no-break spaces are never collapsed
        {"<script>var s='<p>x</p>';</script><style>p{color:red}</style>kept", "kept"},
        {"<!-- note -->shown<noscript>off</noscript>", "shown"},
        {"<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>", "a\tb\r\nc"},
        {"中文<br>第二行", "中文\r\n第二行"},
        // Ruby's fallback parentheses are for plain text like this.
        {"性能<rp>(</rp><rt>ビルド</rt><rp>)</rp>", "性能(ビルド)"},
        {"<ruby>漢<rp>（</rp><rt>かん</rt><rp>）</rp></ruby>字", "漢（かん）字"},
    };
    // One parser serves every case; since no two cases have the same text, every load parses anew.
    TDxHtmlParser parser;
    for (const Case& c : cases)
        EXPECT_EQ(RootText(parser, c.html), c.text) << c.html;
}

TEST(DxHtmlParser, NoBreakSpaceBecomesByte32AndChineseRoundTrips)
{
    TDxHtmlParser parser;
    // "第一章 开始", with the space written as &nbsp;, comes back as GB bytes with a plain space.
    parser.LoadHtml("\xB5\xDA\xD2\xBB\xD5\xC2&nbsp;\xBF\xAA\xCA\xBC");
    EXPECT_EQ(parser.Elements().ItemByIndex(0)->innerText(), "\xB5\xDA\xD2\xBB\xD5\xC2 \xBF\xAA\xCA\xBC");
}

TEST(DxHtmlParser, ElementQueries)
{
    TDxHtmlParser parser;
    parser.LoadHtml(
        Gb("<a href=\"../2.htm\" title=\"x&amp;y\" data-t=\"中\" nowrap>第二章</a>"
           "<Custom-Tag id=c>z</Custom-Tag><INPUT name=formhash value=\"ab12\">"));
    // ItemByIndex is bounds-checked at both ends: Count() and -1 both give null.
    TDxWebElementCollection& all = parser.Elements();
    EXPECT_EQ(all.ItemByIndex(0)->tagName(), "HTML");
    EXPECT_EQ(all.ItemByIndex(all.Count()), nullptr);
    EXPECT_EQ(all.ItemByIndex(-1), nullptr);

    std::vector<std::string> tags;
    for (int i = 0; i < all.Count(); ++i)
        tags.push_back(all.ItemByIndex(i)->tagName());
    // Elements come in document order, with HEAD and BODY added by the tree builder and every tag
    // name upper-cased, custom tags included.
    EXPECT_EQ(tags, (std::vector<std::string>{"HTML", "HEAD", "BODY", "A", "CUSTOM-TAG", "INPUT"}));

    TDxHtmlElement* link = all.ItemByIndex(3);
    EXPECT_EQ(link->getAttribute("href"), "../2.htm");  // literal, not resolved
    EXPECT_EQ(link->getAttribute("HREF"), "../2.htm");
    // Attribute values come back entity-decoded, and attribute names match in any case. A
    // valueless attribute and an absent one both give the empty string.
    EXPECT_EQ(link->getAttribute("title"), "x&y");
    EXPECT_EQ(GbToUtf8(link->getAttribute("data-t")), "中");
    EXPECT_EQ(link->getAttribute("nowrap"), "");
    EXPECT_EQ(link->getAttribute("chapterId"), "");
    EXPECT_EQ(GbToUtf8(link->innerText()), "第二章");
    // ItemByName matches the name attribute as well as id.
    EXPECT_EQ(all.ItemByName("formhash")->getAttribute("value"), "ab12");
}

TEST(DxHtmlParser, ItemByNameFindsOneElementOrSaysThereIsNone)
{
    TDxHtmlParser parser;
    parser.LoadHtml(
        Gb("<div id=content>正文<p>二</p></div><input name=cookietime value=1>"
           "<b id=twice name=twice>once</b><i name=dup>1</i><u id=dup>2</u>"));
    TDxWebElementCollection& all = parser.Elements();
    ASSERT_NE(all.ItemByName("content"), nullptr);
    // The nested paragraph puts a blank line inside the element's own text.
    EXPECT_EQ(GbToUtf8(all.ItemByName("content")->innerText()), "正文\r\n\r\n二");
    EXPECT_EQ(all.ItemByName("cookietime")->tagName(), "INPUT");
    // One element whose id and name are equal counts once, so it is not a duplicate.
    EXPECT_EQ(all.ItemByName("twice")->tagName(), "B");  // id and name of one element
    EXPECT_EQ(all.ItemByName("posttime"), nullptr);
    // Name lookup is case-sensitive, unlike attribute names.
    EXPECT_EQ(all.ItemByName("Content"), nullptr);
    // Two different elements sharing a value, one by name and one by id, make ItemByName throw
    // instead of picking one.
    try {
        all.ItemByName("dup");
        ADD_FAILURE() << "several elements named dup";
    } catch (const std::runtime_error& e) {
        // The message is the GB text of kNoSingleElementError with the queried name appended.
        EXPECT_EQ(e.what(), std::string(kNoSingleElementError) + "dup");
        EXPECT_EQ(GbToUtf8(e.what()), "找不到唯一的元素: dup");
    }
}

TEST(DxHtmlParser, ErrorTextsAreTheProgramsOwn)
{
    // The constant holds GB bytes; converting it shows its text.
    EXPECT_EQ(GbToUtf8(kHtmlDocumentCreateError), "构建HTMLDocument接口失败");
}

TEST(DxHtmlParser, StoredChapterPageGivesItsText)
{
    // A chapter page as chapter extraction stores it, read back as the TXT export does.
    std::string page = ReadFileBytes(std::string(TALORAN_MODEL_DIR) + "/article.htm");
    // Without the placeholder, the replacement below would change nothing and the bare template
    // would be tested.
    ASSERT_NE(page.find("[[Content]]"), std::string::npos);
    // Four &nbsp; per indent come back as four spaces, two br tags make one blank line, and the
    // escaped angle brackets return as literal characters.
    page =
        ReplaceAll(page, "[[Content]]",
                   Gb("&nbsp;&nbsp;&nbsp;&nbsp;第一行<br><br>&nbsp;&nbsp;&nbsp;&nbsp;第二行 &lt;文字&gt;"));
    page = ReplaceAll(page, "[[title]]", Gb("第一章"));
    TDxHtmlParser parser;
    parser.LoadHtml(page);
    ASSERT_NE(parser.Elements().ItemByName("content"), nullptr);
    EXPECT_EQ(GbToUtf8(parser.Elements().ItemByName("content")->innerText()),
              "    第一行\r\n\r\n    第二行 <文字>");
}

TEST(DxHtmlParser, InnerHtmlKeepsPicturesAndEscapedTextOfAnElement)
{
    TDxHtmlParser parser;
    parser.LoadHtml(Gb("<div id=content>&nbsp;甲 &lt;b&gt;&amp;<br><IMG SRC='1_1.jpg'>𠀀</div><p>后</p>"));
    ASSERT_NE(parser.Elements().ItemByName("content"), nullptr);
    const TDxHtmlElement* content = parser.Elements().ItemByName("content");
    // innerHTML re-serializes rather than copying the source. Tag and attribute names are
    // lower-cased, quotes become double, the no-break space is written back as &nbsp; and the
    // escapes for angle brackets and ampersand are kept, while the four-byte character passes
    // through.
    EXPECT_EQ(GbToUtf8(content->innerHTML()), "&nbsp;甲 &lt;b&gt;&amp;<br><img src=\"1_1.jpg\">𠀀");
    // innerHtmlUtf8 gives the same markup, already in UTF-8.
    EXPECT_EQ(content->innerHtmlUtf8(), GbToUtf8(content->innerHTML()));
}

TEST(DxHtmlParser, TableLookupSharesOneWrapper)
{
    TDxHtmlParser parser;
    parser.LoadHtml("<table id=t_body><tr><td>x</td></tr></table><table name=other></table>");
    // TableByName reuses one wrapper object. Each lookup points it at the table found, or at
    // nothing, so a pointer kept from earlier sees the latest result.
    TDxWebTable* table = parser.Tables().TableByName("t_body");
    ASSERT_NE(table, nullptr);
    // The output includes the TBODY added by the tree builder, written in upper case, while the
    // parsed rows are in lower case.
    EXPECT_EQ(table->InnerHtml(), "<TBODY><tr><td>x</td></tr></TBODY>");
    EXPECT_EQ(parser.Tables().TableByName("other"), table);
    EXPECT_EQ(table->InnerHtml(), "");

    EXPECT_EQ(parser.Tables().TableByName("missing"), nullptr);
    EXPECT_EQ(table->InnerHtml(), "");  // the wrapper now holds nothing

    parser.LoadHtml("<div id=t_body></div>");
    // Only table elements match, so an id on a div is not found.
    EXPECT_EQ(parser.Tables().TableByName("t_body"), nullptr);  // a div is not a table
}

TEST(DxHtmlParser, InnerHtmlParsesBackToTheSameTable)
{
    // The table mixes a caption, colgroup, entities in attributes and text, a comment, a pre with
    // leading newlines and script text that looks like markup. InnerHtml must write each back so
    // that parsing again gives the same text.
    const std::string html =
        Gb("<table id=t>\r\n<caption>c</caption><colgroup><col span=2></colgroup>"
           "<tbody><tr><td title='say \"hi\" &amp; go'>a &lt; b &amp; c</td>"
           "<td>&nbsp;<a href=\"100001.htm\">第一章&nbsp;开始</a><br><img src=1.jpg></td></tr>"
           "<!-- kept --><tr><td><pre>\n\nx</pre><script>if (a < b) x = '</td>';</script></td></tr>"
           "</tbody><tbody class=second><tr><th>h</th></tr></tbody></table>");
    TDxHtmlParser parser;
    parser.LoadHtml(html);
    const std::string inner = parser.Tables().TableByName("t")->InnerHtml();
    // The first row group comes out as <TBODY> and the second, with its attribute, as lower-case
    // tbody; a double quote inside an attribute is written as &quot;.
    EXPECT_NE(inner.find("<TBODY><tr><td title=\"say &quot;hi&quot; &amp; go\">a &lt; b &amp; c"),
              std::string::npos)
        << inner;
    EXPECT_NE(inner.find("<tbody class=\"second\">"), std::string::npos) << inner;
    EXPECT_NE(inner.find(Gb("&nbsp;<a href=\"100001.htm\">第一章&nbsp;开始</a><br><img src=\"1.jpg\"></td>")),
              std::string::npos)
        << inner;
    EXPECT_NE(inner.find("<!-- kept -->"), std::string::npos) << inner;
    // Script text is written raw, not escaped, so the </td> inside it survives.
    EXPECT_NE(inner.find("<script>if (a < b) x = '</td>';</script>"), std::string::npos) << inner;
    // Void elements such as img and br get no closing tag.
    EXPECT_EQ(inner.find("</img>"), std::string::npos);
    EXPECT_EQ(inner.find("</br>"), std::string::npos);

    // Wrapping the output in a table and parsing it again must give the identical InnerHtml:
    // serializing and parsing reach a fixed point.
    parser.LoadHtml("<table id=t>" + inner + "</table>");
    EXPECT_EQ(parser.Tables().TableByName("t")->InnerHtml(), inner);
}

TEST(DxHtmlParser, ContentsPageKeepsEveryRowWhenExtended)
{
    // What the contents page does with List.htm: read the rows back, drop the row group, add rows.
    const std::string templ = ReadFileBytes(std::string(TALORAN_MODEL_DIR) + "/booklist.htm");
    ASSERT_NE(templ.find("[[Content]]"), std::string::npos);
    // Builds one contents cell linking to number.htm, with spaces in the title written as &nbsp;.
    auto cell = [](int number, const std::string& title) {
        return "<td width=50% align=left>&nbsp;<a href=\"" + std::to_string(number) + ".htm\">" +
               ReplaceAll(Gb(title), " ", "&nbsp;") + "</a></td>";
    };
    const std::string volumeRow =
        Gb("<tr><td bgcolor=#F6F6F6 align=center colspan=2 class=volumestyle>正文</td></tr>");
    std::string content = volumeRow + "\r\n" + "<tr>" + cell(100001, "第一章 开始") + cell(100002, "第二章") +
                          "</tr>\r\n<tr>" + cell(100003, "第三章") + "</tr>\r\n";

    TDxHtmlParser parser;
    std::vector<std::string> expected = {"100001.htm", "100002.htm", "100003.htm"};
    // Two rounds each load the page, read the rows back, strip the TBODY wrapper and add one row,
    // so rows from earlier rounds must survive every re-serialization.
    for (int added = 100004; added <= 100005; ++added) {
        parser.LoadHtml(ReplaceAll(templ, "[[Content]]", content));
        TDxWebTable* table = parser.Tables().TableByName("t_body");
        ASSERT_NE(table, nullptr);
        // Both upper-case TBODY tags are removed. The next check fails if a lower-case tbody
        // remained, which would nest row groups on the next load.
        std::string earlier = ReplaceAll(ReplaceAll(table->InnerHtml(), "<TBODY>", ""), "</TBODY>", "");
        EXPECT_EQ(earlier.find("tbody"), std::string::npos) << earlier;
        content = earlier + "\r\n" + "<tr>" + cell(added, "新 章") + "</tr>\r\n";
        expected.push_back(std::to_string(added) + ".htm");
    }
    parser.LoadHtml(ReplaceAll(templ, "[[Content]]", content));
    EXPECT_EQ(Links(parser), expected);
    const std::string text = GbToUtf8(parser.Elements().ItemByName("t_body")->innerText());
    // Each cell's leading &nbsp; gives a space before the title, and the two cells of one row are
    // joined by a tab.
    EXPECT_EQ(text, "正文\r\n 第一章 开始\t 第二章\r\n 第三章\r\n 新 章\r\n 新 章") << text;
}

// Concatenates times copies of piece with every # replaced by the copy's index; for example,
// Repeat("<b id=#>", 2) gives <b id=0><b id=1>.
std::string Repeat(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += ReplaceAll(piece, "#", std::to_string(i));
    return text;
}

TEST(DxHtmlParser, HostileMarkupLoadsQuickly)
{
    // Each would take minutes or gigabytes in the tree builder as it stands, or overflow a
    // recursive walk of the tree.
    struct Case {
        std::string html;
        std::string text;
    } cases[] = {
        {Repeat("<div>", 100000) + "inside" + Repeat("</div>", 100000) + "after", "inside\r\nafter"},
        {Repeat("<span><div>", 50000) + "x", "x"},
        // Formatting closed by the end of a block is reopened in every later block.
        {Repeat("<div><b id=#></div>", 30000) + "end", "end"},
        {Repeat("<b><div></b>", 30000) + "end", "end"},
    };
    TDxHtmlParser parser;
    // The cases run to hundreds of kilobytes, so only their first 40 characters go into a failure
    // message.
    for (const Case& c : cases)
        EXPECT_EQ(RootText(parser, c.html), c.text) << c.html.substr(0, 40);
    // The last tree loaded holds no table, so the lookup gives null.
    EXPECT_EQ(parser.Tables().TableByName("x"), nullptr);
}

TEST(DxHtmlParser, ElementsPastTheDepthLimitStayBesideEachOther)
{
    // A contents list under 100,000 unclosed blocks: every link keeps its address and title,
    // inline markup inside a link included.
    const std::string list =
        "<ul><li><a href=\"1.htm\">第一章</a></li>"
        "<li><a href=\"2.htm\"><b>第</b>二<font>章</font></a>"
        "<li><span><a href=\"3.htm\">第三章</a></span>"
        "<a href=\"4.htm\">第四章<a href=\"5.htm\">第五章</a></ul>";
    TDxHtmlParser parser;
    // 100,000 unclosed divs push the list far past the nesting limit, and the trailing paragraph
    // checks the text after the list.
    parser.LoadHtml(Gb(Repeat("<div>", 100000) + list + "<p>after"));
    TDxWebElementCollection& all = parser.Elements();
    std::vector<std::string> links;
    for (int i = 0; i < all.Count(); ++i)
        if (all.ItemByIndex(i)->tagName() == "A")
            links.push_back(all.ItemByIndex(i)->getAttribute("href") + " " +
                            GbToUtf8(all.ItemByIndex(i)->innerText()));
    EXPECT_EQ(links, (std::vector<std::string>{"1.htm 第一章", "2.htm 第二章", "3.htm 第三章", "4.htm 第四章",
                                               "5.htm 第五章"}));
    const std::string text = GbToUtf8(all.ItemByIndex(0)->innerText());
    // Only the list and the final paragraph carry text, so the root's text starts at the first
    // link and ends with the paragraph after a blank line.
    EXPECT_TRUE(text.starts_with("第一章\r\n第二章")) << text.substr(0, 60);
    EXPECT_TRUE(text.ends_with("第五章\r\n\r\nafter"))
        << text.substr(text.size() - std::min<size_t>(60, text.size()));

    // However deep the markup goes, the tree stays within the limit (no walk of it goes
    // 100,000 deep).
    const HtmlTree tree(Repeat("<div>", 100000) + list);
    size_t deepest = 0;
    for (const GumboNode* element : tree.Elements()) {
        size_t depth = 0;
        // Counts parent links up to the document node, whose parent is null.
        for (const GumboNode* e = element; e->parent != nullptr; e = e->parent)
            ++depth;
        deepest = std::max(deepest, depth);
    }
    EXPECT_LE(deepest, size_t(kMaxHtmlNesting) + 4);
}

TEST(DxHtmlParser, OrdinaryNestingIsKept)
{
    TDxHtmlParser parser;
    std::string expected;
    // The expected text is 0 to 399 joined by CR LF, since each div puts its number on its own
    // line.
    for (int i = 0; i < 400; ++i)
        expected += (i ? "\r\n" : "") + std::to_string(i);
    EXPECT_EQ(RootText(parser, Repeat("<div>#", 400)), expected);

    // Unclosed paragraphs, fonts and links, common on old pages, do not count as nesting.
    parser.LoadHtml(Repeat("<p><font color=red><a href=\"#.htm\">#", 3000));
    const std::vector<std::string> links = Links(parser);
    ASSERT_EQ(links.size(), 3000u);
    EXPECT_EQ(links.back(), "2999.htm");
    // Each new row closes the previous cell and its font, so exactly 2000 fonts are counted, none
    // lost or duplicated by being reopened.
    parser.LoadHtml("<table>" + Repeat("<tr><td><font color=blue>#", 2000) + "</table>");
    int fonts = 0;
    for (int i = 0; i < parser.Elements().Count(); ++i)
        fonts += parser.Elements().ItemByIndex(i)->tagName() == "FONT";
    EXPECT_EQ(fonts, 2000);
}

TEST(DxHtmlParser, MegabyteInputLoads)
{
    TDxHtmlParser parser;
    std::string big;
    // Builds at least 2u << 20 = 2,097,152 bytes of repeated lines.
    while (big.size() < (2u << 20))
        big += Gb("<span>这是一行很长的正文</span>&nbsp;text<br>\r\n");
    parser.LoadHtml(big);
    const std::string text = parser.Elements().ItemByIndex(0)->innerText();
    // 25 bytes: nine two-byte characters (18), the space from &nbsp; and four letters (5), then CR
    // LF from the br (2). The source CR LF after the br collapses away.
    EXPECT_EQ(text.substr(0, 25), Gb("这是一行很长的正文 text\r\n"));
    // More than 1 MiB of text shows that the output is not cut short.
    EXPECT_GT(text.size(), 1u << 20);
}

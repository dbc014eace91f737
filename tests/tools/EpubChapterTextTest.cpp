// A stored chapter's element "content" made into an e-book's paragraphs.
#include <gtest/gtest.h>

#include "toolkit/TextCodec.h"
#include "toolkit/html/DxHtmlParser.h"
#include "tools/epub/EpubChapterText.h"

namespace {

// The paragraphs of a content element (UTF-8 markup), read through the HTML facade as the
// export reads it: "|" between paragraphs, pictures as [name].
std::string Paragraphs(const std::string& content, bool withPictures = true)
{
    TDxHtmlParser html;
    // The fragment is wrapped in a div whose id is "content" so the parser can find it by name; it
    // is loaded as GB text and read back with innerHtmlUtf8, so the expected strings can stay
    // UTF-8.
    html.LoadHtml(Utf8ToGb("<div id=\"content\">" + content + "</div>"));
    const TDxHtmlElement* element = html.Elements().ItemByName("content");
    std::string out;
    for (const EpubParagraph& paragraph : ChapterParagraphs(element->innerHtmlUtf8(), withPictures)) {
        // A "|" goes only between paragraphs, never before the first, so content that yields no
        // paragraph at all, like "&nbsp;&nbsp;<br><br>", gives "".
        out += out.empty() ? "" : "|";
        // Spans are joined without separators, and a picture span shows its name in brackets: "字",
        // then [100001_2.png], then "字" read as 字[100001_2.png]字.
        for (const EpubSpan& span : paragraph)
            out += span.picture ? "[" + span.text + "]" : span.text;
    }
    return out;
}

// Each case has a label printed on failure, the inner markup of the content element, and the
// expected paragraphs joined with "|".
struct Case {
    const char* what;
    const char* content;
    const char* paragraphs;
};

}  // namespace

TEST(EpubChapterText, StoredPagesBecomeParagraphs)
{
    // For example, "甲<br>乙<br><br><br>丙" becomes "甲|乙|丙": a run of three breaks ends one paragraph
    // and leaves no empty one behind.
    const Case cases[] = {
        {"stored chapter: indented lines, doubled breaks",
         "&nbsp;&nbsp;&nbsp;&nbsp;第一行<br><br>&nbsp;&nbsp;&nbsp;&nbsp;第二行<br><br>", "第一行|第二行"},
        {"single breaks, a run of breaks", "甲<br>乙<br><br><br>丙", "甲|乙|丙"},
        {"full-width indentation, inner spaces kept", "\u3000\u3000夜色 渐深&nbsp;\u3000<br>", "夜色 渐深"},
        {"block edges", "<p>一</p><div>二<b>粗</b></div>三", "一|二粗|三"},
        {"multi-page separator line",
         "上页<br><p>----------------------页面[1]-------------------<p><br>下页",
         "上页|----------------------页面[1]-------------------|下页"},
        {"markup-like text stays text", "&lt;b&gt;第九章&lt;/b&gt; A&amp;B &quot;引&quot;",
         "<b>第九章</b> A&B \"引\""},
        {"outside GBK", "𠀀𪚥", "𠀀𪚥"},
        {"pictures: own line, inline, two in a row",
         "<img src=\"100001_1.jpg\"><br>字<img src=\"100001_2.png\">字<br>"
         "<img src=\"100001_0_1.gif\"><img src=\"100001_0_2.gif\">",
         "[100001_1.jpg]|字[100001_2.png]字|[100001_0_1.gif][100001_0_2.gif]"},
        {"picture switch off: the address stays text", "[IMG]http://127.0.0.1/a.jpg[/IMG]<br>正文",
         "[IMG]http://127.0.0.1/a.jpg[/IMG]|正文"},
        {"script elements go with their content",
         "前<script src=\"100001_1.txt\"></script>中<script>document.write('x')</script>后", "前中后"},
        {"escaped script markers go, any case, with what a pair encloses",
         "&lt;script&nbsp;src=\"100001_1.txt\"&gt;&lt;/script&gt;正文<br>"
         "&lt;SCRIPT&gt;alert(1)&lt;/Script &gt;留下<br>&lt;/script&gt;尾&lt;scripts&gt;",
         "正文|留下|尾<scripts>"},
        {"hidden content and comments", "<style>p{}</style><!-- 注 -->文<noscript>请开启</noscript>", "文"},
        {"empty content", "&nbsp;&nbsp;<br><br>", ""},
    };
    // Every case runs with pictures on, the default of Paragraphs.
    for (const Case& c : cases)
        EXPECT_EQ(Paragraphs(c.content), c.paragraphs) << c.what;
}

TEST(EpubChapterText, PicturesOffLeavesThemOut)
{
    // With pictures off, the picture spans drop out, and the second line, which held only a
    // picture, produces no paragraph at all: two paragraphs would have shown a "|".
    EXPECT_EQ(Paragraphs("字<img src=\"100001_1.jpg\">字<br><img src=\"100001_2.jpg\">", false), "字字");
}

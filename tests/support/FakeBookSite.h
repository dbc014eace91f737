#pragma once
// A small book on a fake site as many novel sites lay it out, for the trials of a rule and its
// proposal: navigation, the list in <dl id="list"> with one advertisement link, chapters in
// <div id="content"> with a picture each, title and navigation around them.
#include <string>

#include "db/Records.h"
#include "support/FakeNovelSite.h"
#include "toolkit/TextCodec.h"

namespace fakebook {

inline std::string U(const std::string& utf8)
{
    return Utf8ToGb(utf8);
}

inline std::string G(const std::string& gb)
{
    return GbToUtf8(gb);
}

// A small book: navigation, a list of `chapters` links in <dl id="list"> with one ad link in it,
// a footer. Chapter n lives at /book/12/100n.html.
inline std::string Contents(int chapters)
{
    std::string list;
    for (int n = 1; n <= chapters; ++n)
        list += "<dd><a href=\"/book/12/" + std::to_string(1000 + n) + ".html\">" +
                U("第" + std::to_string(n) + "章 标题") + "</a></dd>\n";
    list += "<dd><a href=\"/ad/buy.html\">" + U("充值") + "</a></dd>\n";
    return U("<html><body><div class=\"nav\"><a href=\"/\">首页</a></div>\n<div "
             "id=\"info\"><h1>测试之书</h1></div>\n"
             "<dl id=\"list\">\n") +
           list + U("</dl>\n<div id=\"footer\">版权所有</div></body></html>");
}

inline std::string ChapterPage(const std::string& body)
{
    return U("<html><body><div class=\"bookname\"><h1>章节</h1><a href=\"/\">上一章</a></div>\n<div "
             "id=\"content\">") +
           body + U("</div>\n<div class=\"bottem\">读者评论</div></body></html>");
}

inline TMGzin GoodRule()
{
    TMGzin rule;
    rule.mlstart = "<dl id=\"list\">";
    rule.mlend = "</dl>";
    rule.nrstart = "<div id=\"content\">";
    rule.nrend = "</div>\n<div class=\"bottem\">";
    rule.delword = U("广告词");
    rule.dellink = "/ad/";
    return rule;
}

// A book of `chapters` chapters on a fake site, its contents page at /book/12/.
struct Book {
    FakeNovelSite site;
    explicit Book(int chapters = 12)
    {
        site.SetPage("/book/12/", Contents(chapters));
        for (int n = 1; n <= chapters; ++n) {
            std::string body = U("第" + std::to_string(n) + "章正文开始。广告词<br>");
            for (int line = 1; line <= 12; ++line)
                body += U("第" + std::to_string(line) + "段：他走过长长的街道，看见灯火一盏一盏亮起来。<br>");
            body += "<img src=\"/pic/" + std::to_string(n) + ".jpg\"><br>" + U("正文结束。<br>");
            site.SetPage("/book/12/" + std::to_string(1000 + n) + ".html", ChapterPage(body));
        }
    }
    std::string Toc() const { return site.Address("/book/12/"); }
};

}  // namespace fakebook

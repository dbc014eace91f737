// Rules proposed from a site's pages: a contents page of 5,000 chapter links (with the site's
// navigation, a "latest chapters" box and recommendations around it) and three chapter pages of
// about 12 KB of text each. Our own work only: the pages are in memory.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "rules/RuleProposal.h"
#include "toolkit/TextCodec.h"

namespace {

// One list entry. For n = 7 it links to /book/12/100007.html.
std::string ChapterLink(int n)
{
    return "<dd><a href=\"/book/12/" + std::to_string(100000 + n) + ".html\">" +
           Utf8ToGb("第" + std::to_string(n) + "章 夜色渐深的城门") + "</a></dd>\n";
}

std::string ContentsPage()
{
    std::string page = Utf8ToGb(
        "<html><head><title>某书最新章节列表</title></head><body>"
        "<div class=\"nav\"><a href=\"/\">首页</a> <a href=\"/sort/1.html\">玄幻</a> "
        "<a href=\"/sort/2.html\">武侠</a></div><div id=\"info\"><h1>某书</h1></div>"
        "<div class=\"box\"><h2>最新章节</h2><dl>");
    // The "latest chapters" box repeats chapters 5000 to 4989, twelve links, ahead of the main
    // list.
    for (int n = 5000; n > 4988; --n)
        page += ChapterLink(n);
    page += Utf8ToGb("</dl></div><div class=\"box\"><h2>正文</h2><dl id=\"list\">");
    // The main list of 5,000 links; the benchmark requires the proposal to find exactly these, not
    // the box's repeats.
    for (int n = 1; n <= 5000; ++n)
        page += ChapterLink(n);
    page += Utf8ToGb(
        "</dl></div><div class=\"tuijian\"><a href=\"/book/77/\">别的书</a> "
        "<a href=\"/book/78/\">另一本</a></div><div id=\"footer\">版权所有</div></body></html>");
    return page;
}

// About 12 KB in 120 paragraphs. The chapter and paragraph numbers make the text differ between
// pages while the navigation around it stays the same.
std::string ChapterPage(int n)
{
    std::string body;
    for (int line = 1; line <= 120; ++line)
        body += Utf8ToGb("&nbsp;&nbsp;&nbsp;&nbsp;第" + std::to_string(n) + "章第" + std::to_string(line) +
                         "段：他走过长长的街道，看见灯火一盏一盏亮起来。<br><br>");
    return Utf8ToGb(
               "<html><body><div class=\"nav\"><a href=\"/\">首页</a></div><div class=\"bookname\"><h1>第") +
           std::to_string(n) + Utf8ToGb("章</h1><a href=\"/book/12/\">目录</a></div><div id=\"content\">") +
           body +
           Utf8ToGb(
               "</div><div class=\"bottem\"><a href=\"/book/12/\">上一章</a> 读者评论</div></body></html>");
}

void BM_ProposeRuleFromPages(benchmark::State& state)
{
    const std::string contents = ContentsPage();
    const std::vector<std::string> chapters = {ChapterPage(1), ChapterPage(2), ChapterPage(3)};
    for (auto _ : state) {
        // The contents page's own address, against which its relative links are read.
        const TocMarkerProposal toc = ProposeTocMarkers(contents, "http://www.site.test/book/12/");
        const TextMarkerProposal text = ProposeTextMarkers(chapters);
        // Any failed or short proposal marks the run as an error and leaves the loop, so a fast
        // failure isn't reported as a timing.
        if (!toc.found || toc.links.size() != 5000 || !text.found) {
            state.SkipWithError("no proposal");
            break;
        }
        benchmark::DoNotOptimize(text.start);
    }
}
BENCHMARK(BM_ProposeRuleFromPages)->Unit(benchmark::kMillisecond);

}  // namespace

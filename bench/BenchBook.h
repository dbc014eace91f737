#pragma once
// The book the engine's and the window's benchmarks update, page for page the same, so that
// their figures compare: a contents page (between "<!--list-->" and "<!--/list-->") and
// chapter pages (text between "<!--text-->" and "<!--/text-->"), in 8-bit text.
#include <string>

#include "toolkit/TextCodec.h"

namespace benchbook {

// `links` chapter links, 100000.htm on, four to a table row.
inline std::string TocPage(int links)
{
    std::string page = "<html><body><div class=nav><a href=/>home</a></div><!--list--><table>";
    for (int i = 0; i < links; ++i) {
        if (i % 4 == 0)
            page += "<tr>";
        page += "<td><a href=\"" + std::to_string(100000 + i) + ".htm\">" +
                Utf8ToGb("第" + std::to_string(i + 1) + "章 风起云涌") + "</a></td>";
    }
    return page + "</table>\n<!--/list--></body></html>";
}

// About `bytes` of 8-bit prose in paragraphs, with `pictures` picture tags spread through it.
inline std::string ChapterPage(size_t bytes, int pictures = 0)
{
    const std::string paragraph =
        Utf8ToGb("　　萧炎站在山崖之上，望着远处连绵的群山，心中涌起一股说不出的豪情。广告<br><br>");
    std::string body;
    int placed = 0;
    while (body.size() < bytes) {
        body += paragraph;
        if (placed < pictures &&
            body.size() >= bytes * static_cast<size_t>(placed + 1) / static_cast<size_t>(pictures + 1))
            body += "<img src=\"/pic/" + std::to_string(placed++) + ".jpg\" border=\"0\">";
    }
    return "<html><head><title>t</title></head><body><div id=text><!--text-->" + body +
           "\n<!--/text--></div></body></html>";
}

}  // namespace benchbook

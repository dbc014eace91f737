#include "engine/ChapterMarkup.h"

#include "toolkit/TextReplace.h"

std::string MarkUpChapterText(std::string text)
{
    const std::string indent = "&nbsp;&nbsp;&nbsp;&nbsp;";
    text.insert(0, indent);
    ReplaceAll(text, "\n\r", "");
    ReplaceAll(text, "\r\n", "<br>" + indent);
    ReplaceAll(text, " ", "&nbsp;");
    ReplaceAll(text, "<img&nbsp;", "<img ");
    ReplaceAll(text, "<script&nbsp;", "<script ");
    if (text.find("<br><br>") == std::string::npos)
        ReplaceAll(text, "<br>", "<br><br>");
    return text;
}

std::string MarkUpGatheredText(std::string text)
{
    ReplaceAll(text, "\r\n", "<br>");
    ReplaceAll(text, " ", "&nbsp;");
    ReplaceAll(text, "<img&nbsp;", "<img ");
    ReplaceAll(text, "<script&nbsp;", "<script ");
    return text;
}

std::string FillArticleTemplate(const std::string& articleTemplate, const std::string& content,
                                const std::string& pageTitle)
{
    std::string page = articleTemplate;
    ReplaceAll(page, "[[Content]]", content);
    ReplaceAll(page, "[[title]]", pageTitle);
    return page;
}

std::string TitleForPage(const std::string& title, bool spacesAsNbsp)
{
    std::string text = title;
    ReplaceAll(text, "&", "&amp;");
    ReplaceAll(text, "<", "&lt;");
    ReplaceAll(text, ">", "&gt;");
    if (spacesAsNbsp)
        ReplaceAll(text, " ", "&nbsp;");
    return text;
}

/*
 * Turns a chapter's plain text into the HTML of a stored page and fills the page template with it.
 * The markup passes rewrite spaces as "&nbsp;", then put back the space after "<img" and "<script"
 * that this rewrite also changed. RestoreMarkedTags turns spans between two markers back into real
 * picture or script tags, and only when a span matches a fixed shape with a plain file name.
 * Titles and site text are escaped separately by TitleForPage and EscapeSiteText.
 */
#include "engine/ChapterMarkup.h"

#include <string_view>

#include "toolkit/TextReplace.h"

std::string MarkUpChapterText(std::string text)
{
    const std::string indent = "&nbsp;&nbsp;&nbsp;&nbsp;";
    // Example: "a\r\n\r\nb" loses its inner "\n\r" and becomes "a\r\nb". The break then becomes
    // "<br>" plus an indent, and because no "<br><br>" exists, it is doubled.
    text.insert(0, indent);
    ReplaceAll(text, "\n\r", "");
    ReplaceAll(text, "\r\n", "<br>" + indent);
    ReplaceAll(text, " ", "&nbsp;");
    // The space rewrite above also changed the space inside these tag openings, so it is restored.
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

std::string EscapeSiteText(std::string text)
{
    ReplaceAll(text, "&", "&amp;");
    ReplaceAll(text, "<", "&lt;");
    ReplaceAll(text, ">", "&gt;");
    return text;
}

namespace {

// A file name the tag rewrite gave: nothing that could close the attribute or start markup.
bool PlainFileName(std::string_view name)
{
    // Quotes, angle brackets, the ampersand and the space are refused, as is an empty name.
    return !name.empty() && name.find_first_of("\"'<>& ") == std::string_view::npos;
}

// The tag an escaped and marked-up span stood for, or "" when it is not one the rewrite makes.
std::string TagOfSpan(std::string span)
{
    ReplaceAll(span, "&lt;", "<");
    ReplaceAll(span, "&gt;", ">");
    ReplaceAll(span, "&nbsp;", " ");
    // "&nbsp;" turns back into a space so the span reads as the tag it came from.
    for (const std::string_view open :
         {std::string_view("<img src=\""), std::string_view("<script src=\"")}) {
        // open[1] tells the two openings apart: 'i' for img and 's' for script.
        const std::string_view close = open[1] == 'i' ? "\">" : "\"></script>";
        const std::string_view whole(span);
        // The length test keeps the file name between the opening and closing parts from being
        // empty. On a match the unescaped span is returned as the tag.
        if (whole.size() > open.size() + close.size() && whole.starts_with(open) && whole.ends_with(close) &&
            PlainFileName(whole.substr(open.size(), whole.size() - open.size() - close.size())))
            return span;
    }
    return {};
}

}  // namespace

std::string RestoreMarkedTags(const std::string& html, const std::string& marker)
{
    // With no marker given, or none present, the input comes back unchanged.
    if (marker.empty() || html.find(marker) == std::string::npos)
        return html;
    std::string out;
    out.reserve(html.size());
    size_t from = 0;
    for (;;) {
        const size_t open = html.find(marker, from);
        if (open == std::string::npos)
            break;
        // Text before each marker is copied as it is.
        out.append(html, from, open - from);
        const size_t inner = open + marker.size();
        const size_t close = html.find(marker, inner);
        const std::string tag =
            close == std::string::npos ? std::string() : TagOfSpan(html.substr(inner, close - inner));
        if (tag.empty()) {
            // A marker without its partner (the rule's word pattern took a piece): what follows
            // stays escaped text.
            from = inner;
            continue;
        }
        out += tag;
        // Both markers are dropped and the search resumes after the closing one.
        from = close + marker.size();
    }
    // The text after the last marker is copied whole.
    out.append(html, from, std::string::npos);
    return out;
}

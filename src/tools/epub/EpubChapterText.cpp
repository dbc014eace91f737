#include "tools/epub/EpubChapterText.h"

#include <algorithm>
#include <array>
#include <string_view>

// The markup comes from our own serialiser, so its shape is known: lower-case tag names,
// attribute values in double quotes with '"', '<' and '>' escaped, every non-void element
// closed and properly nested, and only the entities &amp; &lt; &gt; &quot; &nbsp; &#10;.
// UTF-8 has no ASCII byte inside a multi-byte character, so it can be scanned byte by byte.

namespace {

constexpr std::string_view kFullWidthSpace = "\xE3\x80\x80";  // U+3000

bool OneOf(std::string_view name, const auto& names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool IsVoid(std::string_view tag)
{
    static constexpr std::array<std::string_view, 20> kVoid = {
        "area",  "base",  "basefont", "bgsound", "br",   "col",   "embed",  "frame", "hr",  "img",
        "image", "input", "keygen",   "link",    "meta", "param", "source", "track", "wbr", "menuitem"};
    return OneOf(tag, kVoid);
}

// Elements whose text the serialiser writes raw: they end at the first "</name>".
bool HoldsRawText(std::string_view tag)
{
    static constexpr std::array<std::string_view, 7> kRaw = {"style",   "script",   "xmp",      "iframe",
                                                             "noembed", "noframes", "plaintext"};
    return OneOf(tag, kRaw);
}

// Elements whose content a reader never shows as text of the chapter.
bool IsHidden(std::string_view tag)
{
    static constexpr std::array<std::string_view, 8> kHidden = {"head",   "title",  "template", "noscript",
                                                                "select", "object", "svg",      "math"};
    return OneOf(tag, kHidden);
}

bool IsBlock(std::string_view tag)
{
    static constexpr std::array<std::string_view, 39> kBlock = {
        "address", "article", "aside", "blockquote", "caption", "center",   "dd",         "details",
        "dialog",  "dir",     "div",   "dl",         "dt",      "fieldset", "figcaption", "figure",
        "footer",  "form",    "h1",    "h2",         "h3",      "h4",       "h5",         "h6",
        "header",  "hr",      "li",    "main",       "menu",    "nav",      "ol",         "p",
        "pre",     "section", "table", "td",         "th",      "tr",       "ul"};
    return OneOf(tag, kBlock);
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == ':' || c == '_';
}

// Appends `text` with its entities decoded; a no-break space and any white space become a
// plain space.
void AppendDecoded(std::string& out, std::string_view text)
{
    static constexpr std::array<std::pair<std::string_view, char>, 6> kEntities = {
        {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&nbsp;", ' '}, {"&#10;", ' '}}};
    for (size_t i = 0; i < text.size(); ++i) {
        // Runs of plain text go in one piece.
        const size_t special = std::min(text.find_first_of("&\r\n\t\f", i), text.size());
        out.append(text.substr(i, special - i));
        i = special;
        if (i == text.size())
            break;
        const char c = text[i];
        if (c == '&') {
            bool decoded = false;
            for (const auto& [entity, value] : kEntities) {
                if (text.substr(i, entity.size()) == entity) {
                    out += value;
                    i += entity.size() - 1;
                    decoded = true;
                    break;
                }
            }
            if (!decoded)
                out += c;
        } else if (c == '\r' || c == '\n' || c == '\t' || c == '\f') {
            out += ' ';
        } else {
            out += c;
        }
    }
}

// The value of attribute `name` in the text of a start tag ("<img src=\"a.jpg\" alt=\"\">").
std::string AttributeValue(std::string_view tag, std::string_view name)
{
    size_t at = 0;
    while ((at = tag.find(name, at)) != std::string_view::npos) {
        const bool starts = at > 0 && tag[at - 1] == ' ';
        const size_t open = at + name.size();
        if (starts && tag.substr(open, 2) == "=\"") {
            const size_t close = tag.find('"', open + 2);
            if (close == std::string_view::npos)
                return {};
            std::string value;
            AppendDecoded(value, tag.substr(open + 2, close - open - 2));
            return value;
        }
        at = open;
    }
    return {};
}

// Length of the script marker that starts at `at` ("<script ...>" or "</script>", spaces
// allowed after "<" and "/"), or 0 when none starts there. `closing` tells which it was.
size_t ScriptMarkerAt(const std::string& text, size_t at, bool& closing)
{
    size_t k = at + 1;
    auto skipSpaces = [&] {
        while (k < text.size() && text[k] == ' ')
            ++k;
    };
    skipSpaces();
    closing = k < text.size() && text[k] == '/';
    if (closing) {
        ++k;
        skipSpaces();
    }
    static constexpr std::string_view kScript = "script";
    if (text.size() - k < kScript.size())
        return 0;
    for (size_t n = 0; n < kScript.size(); ++n)
        if (Lower(text[k + n]) != kScript[n])
            return 0;
    k += kScript.size();
    if (k < text.size() && IsNameChar(text[k]))
        return 0;
    const size_t end = text.find('>', k);
    return end == std::string::npos ? 0 : end + 1 - at;
}

// `text` without the script markers ("<script ...>", "</script>", and whatever a pair of them
// encloses). Letter case does not matter.
std::string WithoutScriptMarkers(const std::string& text)
{
    if (text.find('<') == std::string::npos)
        return text;
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const size_t lt = text.find('<', i);
        if (lt == std::string::npos) {
            out.append(text, i);
            break;
        }
        out.append(text, i, lt - i);
        bool closing = false;
        const size_t length = ScriptMarkerAt(text, lt, closing);
        if (length == 0) {
            out += '<';
            i = lt + 1;
            continue;
        }
        i = lt + length;
        if (closing)
            continue;
        // An opening marker takes everything up to its closing one with it, when there is one.
        for (size_t next = text.find('<', i); next != std::string::npos; next = text.find('<', next + 1)) {
            bool isClosing = false;
            const size_t n = ScriptMarkerAt(text, next, isClosing);
            if (n > 0 && isClosing) {
                i = next + n;
                break;
            }
        }
    }
    return out;
}

class ParagraphBuilder {
public:
    void Text(std::string_view markupText)
    {
        if (current_.empty() || current_.back().picture)
            current_.push_back({false, {}});
        AppendDecoded(current_.back().text, markupText);
    }

    void Picture(std::string name)
    {
        if (!name.empty())
            current_.push_back({true, std::move(name)});
    }

    void Break()
    {
        for (EpubSpan& span : current_)
            if (!span.picture)
                span.text = WithoutScriptMarkers(span.text);
        TrimStart();
        TrimEnd();
        std::erase_if(current_, [](const EpubSpan& span) { return span.text.empty(); });
        if (!current_.empty())
            paragraphs_.push_back(std::move(current_));
        current_.clear();
    }

    std::vector<EpubParagraph> Take()
    {
        Break();
        return std::move(paragraphs_);
    }

private:
    void TrimStart()
    {
        if (current_.empty() || current_.front().picture)
            return;
        std::string& text = current_.front().text;
        size_t at = 0;
        for (;;) {
            if (at < text.size() && text[at] == ' ')
                ++at;
            else if (std::string_view(text).substr(at, kFullWidthSpace.size()) == kFullWidthSpace)
                at += kFullWidthSpace.size();
            else
                break;
        }
        text.erase(0, at);
    }

    // Spaces before a picture and at the end.
    void TrimEnd()
    {
        for (EpubSpan& span : current_) {
            if (span.picture)
                continue;
            std::string& text = span.text;
            for (;;) {
                if (!text.empty() && text.back() == ' ')
                    text.pop_back();
                else if (text.ends_with(kFullWidthSpace))
                    text.resize(text.size() - kFullWidthSpace.size());
                else
                    break;
            }
        }
    }

    EpubParagraph current_;
    std::vector<EpubParagraph> paragraphs_;
};

}  // namespace

std::vector<EpubParagraph> ChapterParagraphs(const std::string& markup, bool withPictures)
{
    ParagraphBuilder builder;
    int hiddenDepth = 0;  // > 0 inside an element whose content is dropped
    size_t i = 0;
    while (i < markup.size()) {
        if (markup[i] != '<') {
            const size_t next = std::min(markup.find('<', i), markup.size());
            if (hiddenDepth == 0)
                builder.Text(std::string_view(markup).substr(i, next - i));
            i = next;
            continue;
        }
        if (markup.compare(i, 4, "<!--") == 0) {
            const size_t end = markup.find("-->", i + 4);
            i = end == std::string::npos ? markup.size() : end + 3;
            continue;
        }
        if (markup.compare(i, 9, "<![CDATA[") == 0) {
            const size_t end = markup.find("]]>", i + 9);
            i = end == std::string::npos ? markup.size() : end + 3;
            continue;
        }
        const size_t close = markup.find('>', i);
        if (close == std::string::npos)
            break;
        const std::string_view tag = std::string_view(markup).substr(i, close + 1 - i);
        i = close + 1;
        const bool endTag = tag.size() > 1 && tag[1] == '/';
        std::string name;
        for (size_t k = endTag ? 2 : 1; k < tag.size() && IsNameChar(tag[k]); ++k)
            name += Lower(tag[k]);

        if (endTag) {
            if (hiddenDepth > 0)
                --hiddenDepth;
            else if (IsBlock(name))
                builder.Break();
            continue;
        }
        if (HoldsRawText(name)) {
            const size_t end = markup.find("</" + name + ">", i);
            i = end == std::string::npos ? markup.size() : end + name.size() + 3;
            continue;
        }
        if (IsVoid(name)) {
            if (hiddenDepth > 0)
                continue;
            if (name == "br" || name == "hr")
                builder.Break();
            else if (name == "img" && withPictures)
                builder.Picture(AttributeValue(tag, "src"));
            continue;
        }
        if (hiddenDepth > 0 || IsHidden(name))
            ++hiddenDepth;
        else if (IsBlock(name))
            builder.Break();
    }
    return builder.Take();
}

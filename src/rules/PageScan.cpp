/*
 * Reads a page in one left-to-right pass into tags, elements and links, all with byte positions.
 * Read finds each tag and the text between tags, sending start tags to Open and end tags to Close.
 * Both may close inner elements implicitly through PopTo, which keeps open_ as the stack of
 * elements still open and openLink_ as the link being read. AddText credits each text run's
 * visible length to the open elements as the scan passes. At the end of Read every element still
 * open is closed at the page's end, so every recorded element gets both close positions.
 */
#include "rules/PageScan.h"

#include "toolkit/Gb18030.h"

#include <algorithm>
#include <initializer_list>

namespace {

// "&amp;" is the only reference an address commonly carries.
std::string AmpersandsDecoded(const std::string& href)
{
    // Only the five-byte sequence is replaced, so "a?x=1&amp;y=2" becomes "a?x=1&y=2" and every
    // other reference stays as written.
    std::string decoded;
    decoded.reserve(href.size());
    for (std::size_t at = 0; at < href.size();) {
        if (href.compare(at, 5, "&amp;") == 0) {
            decoded += '&';
            at += 5;
        } else {
            decoded += href[at++];
        }
    }
    return decoded;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool IsAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool OneOf(const std::string& name, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (name == n)
            return true;
    return false;
}

// Elements that never get an end tag: their start tag is recorded in tags_ but opens no element.
bool IsVoid(const std::string& name)
{
    return OneOf(name, {"br", "img", "hr", "input", "meta", "link", "area", "base", "col", "embed", "param",
                        "source", "track", "wbr", "keygen"});
}

// Elements whose text counts for the element around them: a paragraph's text is its
// container's, as a chapter written in <p> paragraphs is one body.
bool IsInline(const std::string& name)
{
    return OneOf(name,
                 {"a",    "p",    "span", "font",   "b",   "strong", "em",     "i",     "u",    "s", "small",
                  "big",  "sup",  "sub",  "ruby",   "rt",  "rp",     "rb",     "label", "code", "q", "cite",
                  "abbr", "mark", "tt",   "strike", "del", "ins",    "center", "bdi",   "bdo"});
}

// Start tags that close an open paragraph before them, but only when the paragraph is the
// innermost open element.
bool ClosesParagraph(const std::string& name)
{
    return OneOf(name, {"p",      "div",    "ul",  "ol",   "dl",  "table",      "h1",      "h2",
                        "h3",     "h4",     "h5",  "h6",   "pre", "blockquote", "section", "article",
                        "header", "footer", "nav", "form", "hr",  "aside",      "main"});
}

// The deepest nesting recorded; start tags beyond it open no element, which keeps open_ bounded on
// deeply broken markup.
constexpr std::size_t kMaxOpen = 2000;

}  // namespace

// Leading and trailing whitespace count nothing, and a run between characters counts once, so "
// ab  c " gives 4. A reference is an "&" followed by one to nine letters, digits or "#" and then a
// ";". "&nbsp;" counts as whitespace, any other reference as one character, and a bare "&" as one.
// Other bytes advance by the GB18030 length of the character there.
std::size_t VisibleLength(std::string_view text)
{
    std::size_t count = 0;
    bool pendingSpace = false;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (IsSpace(static_cast<char>(c))) {
            // The space is counted only when a visible character follows, and never before the
            // first one.
            pendingSpace = count > 0;
            ++i;
            continue;
        }
        if (pendingSpace) {
            ++count;
            pendingSpace = false;
        }
        if (c == '&') {
            std::size_t j = i + 1;
            while (j < text.size() && j - i < 10 &&
                   (IsAlpha(text[j]) || text[j] == '#' || (text[j] >= '0' && text[j] <= '9')))
                ++j;
            if (j < text.size() && text[j] == ';' && j > i + 1) {
                const std::string_view entity = text.substr(i, j + 1 - i);
                if (entity == "&nbsp;")
                    pendingSpace = count > 0;
                else
                    ++count;
                i = j + 1;
                continue;
            }
        }
        ++count;
        i += Gb18030CharLength(text, i);
    }
    return count;
}

PageScan::PageScan(std::string_view page)
{
    Read(page);
}

// A binary search that relies on tags_ being in ascending begin order, as Read appends them while
// moving forward.
std::size_t PageScan::TagAtOrAfter(std::size_t at) const
{
    const auto it = std::lower_bound(tags_.begin(), tags_.end(), at,
                                     [](const ScannedTag& tag, std::size_t pos) { return tag.begin < pos; });
    return static_cast<std::size_t>(it - tags_.begin());
}

void PageScan::Read(std::string_view page)
{
    const std::size_t n = page.size();
    std::size_t i = 0;
    std::size_t textStart = 0;
    auto flushText = [&](std::size_t to) {
        if (to > textStart)
            AddText(page.substr(textStart, to - textStart));
    };
    while (i < n) {
        const std::size_t lt = page.find('<', i);
        if (lt == std::string_view::npos)
            break;
        i = lt;
        // A comment is skipped to its "-->", or to the page's end when unclosed; its bytes count
        // as no text.
        if (page.substr(i, 4) == "<!--") {
            flushText(i);
            const std::size_t close = page.find("-->", i + 4);
            i = close == std::string_view::npos ? n : close + 3;
            textStart = i;
            continue;
        }
        // Declarations and processing instructions ("<!DOCTYPE", "<?xml") are skipped to the next
        // ">".
        if (i + 1 < n && (page[i + 1] == '!' || page[i + 1] == '?')) {
            flushText(i);
            const std::size_t close = page.find('>', i);
            i = close == std::string_view::npos ? n : close + 1;
            textStart = i;
            continue;
        }
        const bool closing = i + 1 < n && page[i + 1] == '/';
        const std::size_t nameAt = i + (closing ? 2 : 1);
        // A "<" not followed by a letter (after an optional "/") is text: the scan moves one byte
        // on and the text run continues.
        if (nameAt >= n || !IsAlpha(page[nameAt])) {
            ++i;
            continue;
        }
        flushText(i);
        ScannedTag tag;
        tag.closing = closing;
        tag.begin = i;
        std::size_t j = nameAt;
        // The name runs to whitespace, ">" or "/" and is lower-cased, so later comparisons need no
        // case folding.
        while (j < n && !IsSpace(page[j]) && page[j] != '>' && page[j] != '/')
            tag.name += Lower(page[j++]);
        // Attributes up to the ">" that is not inside quotes.
        while (j < n && page[j] != '>') {
            if (IsSpace(page[j]) || page[j] == '/') {
                ++j;
                continue;
            }
            std::string attribute;
            while (j < n && !IsSpace(page[j]) && page[j] != '=' && page[j] != '>' && page[j] != '/')
                attribute += Lower(page[j++]);
            while (j < n && IsSpace(page[j]))
                ++j;
            std::string value;
            if (j < n && page[j] == '=') {
                ++j;
                while (j < n && IsSpace(page[j]))
                    ++j;
                // A quoted value runs to the matching quote, which may lie past any ">"; an
                // unclosed quote takes the rest of the page. An unquoted value stops at whitespace
                // or ">".
                if (j < n && (page[j] == '"' || page[j] == '\'')) {
                    const char quote = page[j++];
                    const std::size_t close = page.find(quote, j);
                    const std::size_t stop = close == std::string_view::npos ? n : close;
                    value = std::string(page.substr(j, stop - j));
                    j = stop == n ? n : stop + 1;
                } else {
                    while (j < n && !IsSpace(page[j]) && page[j] != '>')
                        value += page[j++];
                }
            }
            // Of the attributes only id, class and href are kept; a repeated attribute keeps its
            // last value.
            if (attribute == "id")
                tag.id = value;
            else if (attribute == "class")
                tag.cls = value;
            else if (attribute == "href")
                tag.href = value;
            if (attribute.empty() && j < n && page[j] != '>')
                ++j;
        }
        // A tag with no ">" ends at the page's end.
        tag.end = j < n ? j + 1 : n;
        tags_.push_back(tag);
        if (closing)
            Close(tag.name, tag.begin, tag.end);
        else
            Open(tag);
        i = tag.end;
        textStart = i;
        // The content of these elements is neither scanned for tags nor counted as text; the end
        // tag itself is read as a tag on the next round.
        if (!closing &&
            OneOf(tag.name, {"script", "style", "textarea", "title", "xmp", "iframe", "noembed"})) {
            // Raw text up to the element's own end tag: nothing in it is markup or shown text.
            std::size_t at = i;
            std::size_t end = n;
            while ((at = page.find("</", at)) != std::string_view::npos) {
                std::size_t k = 0;
                // The end tag's name is compared byte by byte without case. With no matching end
                // tag, the rest of the page is raw text and the scan stops.
                while (k < tag.name.size() && at + 2 + k < n && Lower(page[at + 2 + k]) == tag.name[k])
                    ++k;
                if (k == tag.name.size()) {
                    end = at;
                    break;
                }
                at += 2;
            }
            i = end;
            textStart = i;
        }
    }
    // Text after the last tag is counted before everything still open is closed at the page's end.
    flushText(n);
    PopTo(0, n);
}

// Every open element gets the length in allText. Inside a link the text also goes to the link's
// own text, with whitespace collapsed to single spaces and none leading, and to every open
// element's linkText, but to no element's text. Otherwise only the innermost open element that is
// not inline gets it in text; when every open element is inline, or none is open, no element does.
void PageScan::AddText(std::string_view text)
{
    const std::size_t length = VisibleLength(text);
    if (length == 0)
        return;
    for (int index : open_)
        elements_[static_cast<std::size_t>(index)].allText += length;
    if (openLink_ >= 0) {
        ScannedLink& link = links_[static_cast<std::size_t>(openLink_)];
        for (char c : text) {
            const bool space = IsSpace(c);
            // A space is added only after a non-space, so whitespace runs split over several calls
            // still collapse.
            if (space && (link.text.empty() || link.text.back() == ' '))
                continue;
            link.text += space ? ' ' : c;
        }
        for (int index : open_)
            elements_[static_cast<std::size_t>(index)].linkText += length;
        return;
    }
    for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
        ScannedElement& element = elements_[static_cast<std::size_t>(*it)];
        if (!IsInline(element.name)) {
            element.text += length;
            return;
        }
    }
}

// First closes what the new tag ends implicitly, then pushes the new element unless it is void or
// the nesting is at kMaxOpen. A start tag for "a" with an href also opens a link, whose end is set
// when the element closes.
void PageScan::Open(const ScannedTag& tag)
{
    if (IsVoid(tag.name))
        return;
    // Returns the index in open_ of the innermost element named in names, searching outward. It
    // returns -1 when an element named in stops comes first, or when none matches. For a new "li",
    // an open "li" counts only when no "ul" or "ol" lies between them.
    auto nearest = [&](std::initializer_list<const char*> names, std::initializer_list<const char*> stops) {
        for (std::size_t k = open_.size(); k-- > 0;) {
            const std::string& name = elements_[static_cast<std::size_t>(open_[k])].name;
            if (OneOf(name, names))
                return static_cast<long>(k);
            if (OneOf(name, stops))
                return -1L;
        }
        return -1L;
    };
    long implied = -1;
    if (ClosesParagraph(tag.name) && !open_.empty() &&
        elements_[static_cast<std::size_t>(open_.back())].name == "p")
        implied = static_cast<long>(open_.size()) - 1;
    else if (tag.name == "li")
        implied = nearest({"li"}, {"ul", "ol"});
    else if (tag.name == "dd" || tag.name == "dt")
        implied = nearest({"dd", "dt"}, {"dl"});
    else if (tag.name == "tr")
        implied = nearest({"tr"}, {"table", "tbody", "thead", "tfoot"});
    else if (tag.name == "td" || tag.name == "th")
        implied = nearest({"td", "th"}, {"tr", "table"});
    else if (tag.name == "option")
        implied = nearest({"option"}, {"select"});
    else if (tag.name == "a")
        implied = nearest({"a"}, {});
    // Everything from the implied element up is closed at the new tag's "<", so a "<p>" after an
    // unclosed "<p>" makes two sibling paragraphs rather than nested ones.
    if (implied >= 0)
        PopTo(static_cast<std::size_t>(implied), tag.begin);
    // Past the cap no element, and so no link, is recorded for this tag.
    if (open_.size() >= kMaxOpen)
        return;

    ScannedElement element;
    element.name = tag.name;
    element.id = tag.id;
    element.cls = tag.cls;
    element.tagBegin = tag.begin;
    element.tagEnd = tag.end;
    // These are placeholders: Close or PopTo sets both positions before Read returns.
    element.closeBegin = element.closeEnd = std::string::npos;
    element.parent = open_.empty() ? -1 : open_.back();
    element.depth = static_cast<int>(open_.size());
    elements_.push_back(element);
    open_.push_back(static_cast<int>(elements_.size()) - 1);
    if (tag.name == "a" && !tag.href.empty()) {
        ScannedLink link;
        link.element = open_.back();
        link.begin = tag.begin;
        link.end = tag.end;
        link.href = AmpersandsDecoded(tag.href);
        links_.push_back(link);
        openLink_ = static_cast<int>(links_.size()) - 1;
    }
}

// Matches the innermost open element of the same name. Elements opened inside it are closed
// implicitly at the end tag's "<", and then it gets the end tag's own positions. An end tag with
// no open element of that name changes nothing.
void PageScan::Close(const std::string& name, std::size_t begin, std::size_t end)
{
    for (std::size_t k = open_.size(); k-- > 0;) {
        if (elements_[static_cast<std::size_t>(open_[k])].name != name)
            continue;
        PopTo(k + 1, begin);
        ScannedElement& element = elements_[static_cast<std::size_t>(open_[k])];
        element.closeBegin = begin;
        element.closeEnd = end;
        if (name == "a" && openLink_ >= 0) {
            links_[static_cast<std::size_t>(openLink_)].end = end;
            openLink_ = -1;
        }
        // The element itself leaves the stack here rather than in PopTo, so its explicit close
        // positions are not overwritten.
        open_.resize(k);
        return;
    }
}

// Closes open elements from the innermost until count remain, giving each both close positions at
// `at`, and ends the open link there when an "a" is among them.
void PageScan::PopTo(std::size_t count, std::size_t at)
{
    while (open_.size() > count) {
        ScannedElement& element = elements_[static_cast<std::size_t>(open_.back())];
        element.closeBegin = element.closeEnd = at;
        if (element.name == "a" && openLink_ >= 0) {
            links_[static_cast<std::size_t>(openLink_)].end = at;
            openLink_ = -1;
        }
        open_.pop_back();
    }
}

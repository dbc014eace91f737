/*
 * Proposes and ranks markers: short pieces of a page whose first occurrence, from a search start,
 * is exactly at a chosen place. MarkersStartingIn and MarkersEndingAt build candidates on the tag
 * bounds PageScan supplies and keep only strings that occur first where they stand. Add drops
 * repeats, and SortByCost orders the result by MarkerCost, then by length. MarkerCost starts from
 * the byte length and adds or subtracts for features such as digit runs, 8-bit text, title words,
 * links and the first tag's id or class. PageTitleText supplies the title text that the cost
 * checks against.
 */
#include "rules/MarkerSearch.h"

#include "toolkit/Gb18030.h"

#include <algorithm>
#include <set>

namespace {

// A marker longer than this many bytes is not offered.
constexpr std::size_t kMaxMarkerBytes = 160;
// At most this many consecutive tags, the first one included, are joined into one marker.
constexpr std::size_t kMaxTagsGrown = 4;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

void Add(std::vector<MarkerCandidate>& out, std::set<std::string>& seen, const std::string& text,
         std::size_t at, const std::string& pageTitle)
{
    // The first occurrence of a text wins, and later copies with another position are dropped.
    if (text.empty() || !seen.insert(text).second)
        return;
    out.push_back({text, at, MarkerCost(text, pageTitle)});
}

void SortByCost(std::vector<MarkerCandidate>& candidates)
{
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const MarkerCandidate& a, const MarkerCandidate& b) {
                         // Equal cost puts the shorter text first, and the stable sort keeps
                         // discovery order among texts of equal length.
                         return a.cost != b.cost ? a.cost < b.cost : a.text.size() < b.text.size();
                     });
}

// The value of an attribute of the tag that starts at `tag`, "" when it has none.
std::string AttributeValue(const std::string& marker, std::size_t tag, const std::string& name)
{
    const std::size_t close = marker.find('>', tag);
    const std::string text = marker.substr(tag, close == std::string::npos ? std::string::npos : close - tag);
    for (std::size_t at = text.find(name + "="); at != std::string::npos;
         at = text.find(name + "=", at + 1)) {
        if (at == 0 || (text[at - 1] != ' ' && text[at - 1] != '\t' && text[at - 1] != '\n'))
            continue;
        std::size_t i = at + name.size() + 1;
        if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
            const char quote = text[i++];
            const std::size_t end = text.find(quote, i);
            return text.substr(i, end == std::string::npos ? std::string::npos : end - i);
        }
        const std::size_t end = text.find_first_of(" \t\n>", i);
        return text.substr(i, end == std::string::npos ? std::string::npos : end - i);
    }
    return {};
}

}  // namespace

int MarkerCost(const std::string& marker, const std::string& pageTitle)
{
    int cost = static_cast<int>(marker.size());
    int digits = 0;
    bool longDigits = false;
    bool text8bit = false;
    for (char c : marker) {
        digits = IsDigit(c) ? digits + 1 : 0;
        // Three digits in a row anywhere add 400 once.
        longDigits = longDigits || digits >= 3;
        // Any byte at or above 0x80 adds 40 once.
        text8bit = text8bit || static_cast<unsigned char>(c) >= 0x80;
    }
    if (longDigits)
        cost += 400;
    if (text8bit)
        cost += 40;
    // Words of the book's own title change from book to book of the site.
    for (std::size_t i = 0; i + 4 <= marker.size(); i += Gb18030CharLength(marker, i)) {
        if (Gb18030CharLength(marker, i) > 1 && !pageTitle.empty() &&
            pageTitle.find(marker.substr(i, 4)) != std::string::npos) {
            cost += 400;
            break;
        }
    }
    // The first tag's own name for itself: an id or class made of words is what a site keeps
    // from page to page; one with digits numbers a chapter or an advertisement.
    const std::size_t tag = marker.find('<');
    // A marker whose first tag closes an element costs 30 more.
    if (tag != std::string::npos && tag + 1 < marker.size() && marker[tag + 1] == '/') {
        cost += 30;
    } else if (tag != std::string::npos && tag + 1 < marker.size()) {
        const std::string id = AttributeValue(marker, tag, "id");
        const std::string cls = AttributeValue(marker, tag, "class");
        const bool idDigits = id.find_first_of("0123456789") != std::string::npos;
        const bool clsDigits = cls.find_first_of("0123456789") != std::string::npos;
        // Example: `<div id="content">` is 18 bytes and its id has no digit, so it costs 18 - 40 =
        // -22.
        if (!id.empty() && !idDigits)
            cost -= 40;
        else if (!cls.empty() && !clsDigits)
            cost -= 20;
        else
            cost += 30;
    }
    // A link or source address anywhere in the marker adds 200.
    if (marker.find("href=") != std::string::npos || marker.find("src=") != std::string::npos)
        cost += 200;
    return cost;
}

// Takes the first opening title tag and returns the raw bytes up to the next "</" after it, or to
// the page end.
std::string PageTitleText(const std::string& page, const PageScan& scan)
{
    for (const ScannedTag& tag : scan.Tags()) {
        if (tag.name == "title" && !tag.closing) {
            const std::size_t close = page.find("</", tag.end);
            return page.substr(tag.end, (close == std::string::npos ? page.size() : close) - tag.end);
        }
    }
    return {};
}

std::vector<MarkerCandidate> MarkersStartingIn(const std::string& page, const PageScan& scan,
                                               std::size_t from, std::size_t to, std::size_t searchFrom,
                                               const std::string& pageTitle)
{
    std::vector<MarkerCandidate> out;
    std::set<std::string> seen;
    const std::vector<ScannedTag>& tags = scan.Tags();
    // Only tags that begin between `from` and `to` start candidates.
    for (std::size_t t = scan.TagAtOrAfter(from); t < tags.size() && tags[t].begin <= to; ++t) {
        const std::size_t at = tags[t].begin;
        // The tag alone, then with the tags after it, until its first occurrence is here.
        for (std::size_t grown = 0; grown < kMaxTagsGrown && t + grown < tags.size(); ++grown) {
            const std::size_t end = tags[t + grown].end;
            if (end - at > kMaxMarkerBytes)
                break;
            const std::string marker = page.substr(at, end - at);
            // Since the search starts at searchFrom, a tag before searchFrom can never qualify.
            if (page.find(marker, searchFrom) == at) {
                Add(out, seen, marker, at, pageTitle);
                break;
            }
        }
        // A few characters of the text before the tag with the tag: "正文</dt>".
        if (t > 0 && tags[t - 1].end < at && tags[t - 1].end >= from) {
            std::vector<std::size_t> starts;
            // Character starts ensure a marker never begins inside a multi-byte character.
            for (std::size_t i = tags[t - 1].end; i < at; i += Gb18030CharLength(page, i))
                starts.push_back(i);
            // Tries one to eight characters back, shortest first, each time running to the end of
            // this tag.
            for (std::size_t back = 1; back <= 8 && back <= starts.size(); ++back) {
                const std::size_t begin = starts[starts.size() - back];
                const std::string marker = page.substr(begin, tags[t].end - begin);
                if (marker.size() > kMaxMarkerBytes)
                    break;
                if (page.find(marker, searchFrom) == begin) {
                    Add(out, seen, marker, begin, pageTitle);
                    break;
                }
            }
        }
    }
    SortByCost(out);
    return out;
}

std::vector<MarkerCandidate> MarkersEndingAt(const std::string& page, const PageScan& scan, std::size_t end,
                                             std::size_t limit, const std::string& pageTitle)
{
    std::vector<MarkerCandidate> out;
    std::set<std::string> seen;
    const std::vector<ScannedTag>& tags = scan.Tags();
    // Tags that end exactly at `end`, and the tags before them, whole.
    std::size_t t = scan.TagAtOrAfter(end);
    // Moves back to the first tag ending after `end`, so the tag before it is the last one ending
    // at or before `end`. No candidate exists unless that tag ends exactly at `end`.
    while (t > 0 && tags[t - 1].end > end)
        --t;
    if (t == 0 || tags[t - 1].end != end)
        return out;
    // Widens backward from that tag, one earlier tag at a time, up to four tags. It stops at
    // `limit` or at the byte cap.
    for (std::size_t first = t; first-- > 0 && t - first <= kMaxTagsGrown;) {
        const std::size_t begin = tags[first].begin;
        if (begin < limit || end - begin > kMaxMarkerBytes)
            break;
        const std::string marker = page.substr(begin, end - begin);
        // Uniqueness is checked from the page start here, not from a search start.
        if (page.find(marker) == begin) {
            Add(out, seen, marker, begin, pageTitle);
            break;
        }
    }
    // At most one candidate reaches this point, because the loop stops at the first match.
    SortByCost(out);
    return out;
}

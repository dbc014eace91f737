/*
 * Proposes the start and end markers of a table-of-contents rule and of a chapter-text rule from
 * sample pages, and proves each proposal by running the engine's own listing or cutting on it. For
 * a table of contents, the page's links are grouped into runs of one host and address shape,
 * trimmed of repeated or latest-chapter boxes, then judged and scored. Markers are sought around
 * the best run until a pair makes the lister return exactly that run's addresses. For chapter
 * text, the body is the first page's best element, kept only when its signature is on every page,
 * and markers around it on the first page must cut every page to its own body's text. Both return
 * a GB-encoded reason when nothing is found.
 */
#include "rules/RuleProposal.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <set>
#include <unordered_set>

#include "engine/PageCuts.h"
#include "engine/PageWork.h"
#include "rules/MarkerSearch.h"
#include "rules/PageScan.h"
#include "toolkit/MyFunction.h"
#include "toolkit/RegExp.h"
#include "toolkit/TextCodec.h"
#include "toolkit/html/DxHtmlParser.h"

namespace {

// Marker pairs tried, cheapest first, before a page is given up on.
constexpr std::size_t kTriedMarkers = 8;

// A scanned link kept for proposals: the resolved address, the trimmed title, its scan element and
// byte span, and the host and shape used to group links into runs.
struct PageLink {
    int element = -1;
    std::string address;
    std::string title;
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string host;
    std::string shape;
};

// The path and query of an address with every run of digits as "#": the links of one book's
// chapters share it.
std::string PathShape(const std::string& address)
{
    std::size_t at = address.find("://");
    at = address.find('/', at == std::string::npos ? 0 : at + 3);
    if (at == std::string::npos)
        return "/";
    std::string shape;
    for (std::size_t i = at; i < address.size() && address[i] != '#'; ++i) {
        const bool digit = address[i] >= '0' && address[i] <= '9';
        if (!digit)
            shape += address[i];
        else if (shape.empty() || shape.back() != '#')
            shape += '#';
    }
    return shape;
}

// The folder of an address's path: "http://h/a/b/index.html" gives "/a/b/".
std::string PathFolder(const std::string& address)
{
    std::size_t at = address.find("://");
    at = address.find('/', at == std::string::npos ? 0 : at + 3);
    if (at == std::string::npos)
        return "/";
    // The query and fragment are cut off first, so a "/" inside them does not move the folder.
    std::string path = address.substr(at);
    path = path.substr(0, path.find_first_of("?#"));
    return path.substr(0, path.rfind('/') + 1);
}

// The path together with its query, or "/" when the address has no path.
std::string PathOf(const std::string& address)
{
    std::size_t at = address.find("://");
    at = address.find('/', at == std::string::npos ? 0 : at + 3);
    return at == std::string::npos ? std::string("/") : address.substr(at);
}

// Recognizes chapter-like titles without regard to case: numbered headings in Chinese or Latin
// forms, bare numbers, and the usual names of prologues, epilogues and side stories.
class ChapterTitles {
public:
    ChapterTitles()
    {
        regexp_.SetIgnoreCase(true);
        regexp_.SetPattern(
            Utf8ToGb("第\\s*[0-9０-９零〇一二三四五六七八九十百千万两壹贰叁肆伍陆柒捌玖拾佰仟]+\\s*["
                     "章回节節話话卷集篇部幕]"
                     "|^\\s*(chapter|ch\\.|episode|ep\\.|part)\\s*[0-9]+|^\\s*[0-9０-９]+\\s*[\\.、:：．\\s]"
                     "|^\\s*[0-9０-９]+\\s*$|序章|楔子|引子|尾声|终章|后记|後記|番外|プロローグ|エピローグ|"
                     "間章|閑話|幕間"));
    }
    bool Matches(const std::string& title) { return regexp_.Execute(title).Count() > 0; }

private:
    TRegExp regexp_;
};

struct Run {
    std::size_t first = 0;  // indexes into the listed links
    std::size_t last = 0;   // inclusive
    double score = 0;
    bool valid = false;
};

// A short "latest chapters" box often stands right before the full list with links of the same
// shape: the run then repeats addresses. The later, complete block wins.
void DropRepeatedBox(const std::vector<PageLink>& links, Run& run)
{
    // Scanning back from the end finds the longest tail free of repeats, and scanning forward
    // finds the longest such head; the longer one is kept, and the head is dropped on a tie.
    // Example: 10 box links at the front that repeat the last 10 of 300 chapter links give a head
    // and a tail of 300 each. The 10 box links go, since 10 is at most max(30, 310/3). A run with
    // no repeat, or whose cut would be larger than that, stays as it is.
    const std::size_t count = run.last - run.first + 1;
    std::unordered_set<std::string> seen;
    std::size_t keepFrom = run.first;
    for (std::size_t i = run.last + 1; i-- > run.first;) {
        if (!seen.insert(links[i].address).second) {
            keepFrom = i + 1;
            break;
        }
    }
    seen.clear();
    std::size_t keepTo = run.last;
    for (std::size_t i = run.first; i <= run.last; ++i) {
        if (!seen.insert(links[i].address).second) {
            keepTo = i - 1;
            break;
        }
    }
    const std::size_t withoutHead = run.last + 1 - keepFrom;
    const std::size_t withoutTail = keepTo + 1 - run.first;
    const std::size_t kept = std::max(withoutHead, withoutTail);
    const std::size_t dropped = count - kept;
    if (dropped == 0 || dropped > std::max<std::size_t>(30, count / 3))
        return;
    if (withoutHead >= withoutTail)
        run.first = keepFrom;
    else
        run.last = keepTo;
}

// The chapter number a title names ("第199章", "第十二回", "12. ..."), -1 when none.
long long ChapterNumber(const std::string& title8bit)
{
    // Decodes the UTF-8 by its lead byte without checking continuation bytes, so that each code
    // point can be compared with the Chinese numerals.
    const std::u32string title = [&] {
        std::u32string out;
        const std::string utf8 = GbToUtf8(title8bit);
        for (std::size_t i = 0; i < utf8.size();) {
            const auto c = static_cast<unsigned char>(utf8[i]);
            const std::size_t width = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            char32_t code = width == 1 ? c : width == 2 ? (c & 0x1F) : width == 3 ? (c & 0x0F) : (c & 0x07);
            for (std::size_t k = 1; k < width && i + k < utf8.size(); ++k)
                code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
            out += code;
            i += width;
        }
        return out;
    }();
    auto digit = [](char32_t c) -> int {
        if (c >= U'0' && c <= U'9')
            return static_cast<int>(c - U'0');
        if (c >= U'０' && c <= U'９')
            return static_cast<int>(c - U'０');
        static const std::u32string chinese = U"零一二三四五六七八九";
        const std::size_t at = chinese.find(c);
        if (at != std::u32string::npos)
            return static_cast<int>(at);
        return c == U'〇' ? 0 : c == U'两' ? 2 : -1;
    };
    // Reading starts after the first "第", or at the beginning when there is none, and skips half-
    // and full-width spaces.
    std::size_t at = title.find(U'第');
    at = at == std::u32string::npos ? 0 : at + 1;
    while (at < title.size() && (title[at] == U' ' || title[at] == U'　'))
        ++at;
    // Arabic digits build a number by tens. A Chinese digit replaces it, and a following 十, 百 or 千
    // multiplies it into section, a bare unit counting as one of it; 万 carries everything into
    // total. For "第一百二十三章": 一, then 百 gives 100, 二, then 十 gives 120, 三 makes 123, and 章 stops the
    // scan. "12. x" gives 12.
    long long total = 0, section = 0, number = 0;
    bool any = false;
    for (; at < title.size(); ++at) {
        const char32_t c = title[at];
        const int d = digit(c);
        if (d >= 0) {
            number = (c >= U'0' && c <= U'9') || (c >= U'０' && c <= U'９') ? number * 10 + d : d;
            any = true;
        } else if (c == U'十' || c == U'百' || c == U'千') {
            const long long unit = c == U'十' ? 10 : c == U'百' ? 100 : 1000;
            section += (number == 0 ? 1 : number) * unit;
            number = 0;
            any = true;
        } else if (c == U'万') {
            total += (section + number) * 10000;
            section = number = 0;
        } else {
            break;
        }
        // Values past a hundred million are taken as no chapter number.
        if (total + section + number > 100000000)
            return -1;
    }
    return any ? total + section + number : -1;
}

// A short block of the newest chapters that stands before the full list in a container of its
// own ("最新章节"): the run is split at the containers its links sit in, and a leading block that
// is small, names later chapters than the rest or repeats them, or is headed as the newest, is
// left out. A first volume, by contrast, names the earliest chapters and stays.
void DropLatestBox(const std::vector<PageLink>& links, const PageScan& scan, const std::string& page,
                   Run& run)
{
    const std::vector<ScannedElement>& elements = scan.Elements();
    auto ancestors = [&](int element) {
        std::vector<int> chain;
        for (int e = element; e >= 0; e = elements[static_cast<std::size_t>(e)].parent)
            chain.push_back(e);
        std::reverse(chain.begin(), chain.end());
        return chain;
    };
    // At most two leading blocks are removed, and only while the run holds two or more links.
    for (int round = 0; round < 2 && run.last > run.first; ++round) {
        // The deepest element holding every link of the run.
        std::vector<int> common = ancestors(links[run.first].element);
        for (std::size_t i = run.first + 1; i <= run.last; ++i) {
            const std::vector<int> chain = ancestors(links[i].element);
            std::size_t same = 0;
            while (same < common.size() && same < chain.size() && common[same] == chain[same])
                ++same;
            common.resize(same);
        }
        const std::size_t depth = common.size();
        // The child of the common ancestor that contains link i; -1 when the link's element is
        // that ancestor itself.
        auto groupOf = [&](std::size_t i) {
            const std::vector<int> chain = ancestors(links[i].element);
            return depth < chain.size() ? chain[depth] : -1;
        };
        std::size_t firstGroupEnd = run.first;
        while (firstGroupEnd + 1 <= run.last && groupOf(firstGroupEnd + 1) == groupOf(run.first))
            ++firstGroupEnd;
        // A run that sits in one container throughout has no leading box.
        if (firstGroupEnd >= run.last)
            return;
        const std::size_t boxSize = firstGroupEnd + 1 - run.first;
        const std::size_t total = run.last + 1 - run.first;
        // A box of more than two fifths of the run is kept. With 100 links, a box of 40 may go
        // (200 is not above 200), but one of 41 may not (205).
        if (boxSize * 5 > total * 2)
            return;
        std::set<std::string> rest;
        long long restLowest = -1;
        long long restHighest = -1;
        for (std::size_t i = firstGroupEnd + 1; i <= run.last; ++i) {
            rest.insert(links[i].address);
            const long long n = ChapterNumber(links[i].title);
            if (n >= 0 && (restLowest < 0 || n < restLowest))
                restLowest = n;
            restHighest = std::max(restHighest, n);
        }
        bool repeated = true;
        long long boxHighest = -1;
        for (std::size_t i = run.first; i <= firstGroupEnd; ++i) {
            repeated = repeated && rest.count(links[i].address) != 0;
            boxHighest = std::max(boxHighest, ChapterNumber(links[i].title));
        }
        // Later means the box's highest number exceeds the rest's lowest and reaches at least the
        // rest's highest; a first volume's numbers do not.
        const bool later =
            boxHighest >= 0 && restLowest >= 0 && boxHighest > restLowest && boxHighest >= restHighest;
        // The heading is looked for in the bytes between the previous link and the run's first
        // link.
        const std::size_t before = run.first > 0 ? links[run.first - 1].end : 0;
        const bool headedNewest =
            page.substr(before, links[run.first].begin - before).find(Utf8ToGb("最新")) != std::string::npos;
        if (!repeated && !later && !headedNewest)
            return;
        run.first = firstGroupEnd + 1;
    }
}

void JudgeRun(const std::vector<PageLink>& links, const std::string& pageAddress, ChapterTitles& titles,
              Run& run)
{
    // A run is valid with three distinct addresses when at least 30% of its titles look like
    // chapters, or 80% of its paths lie under the page's folder in a shape other than the page's.
    // With two addresses, half the titles must look like chapters. The score grows with the number
    // of distinct addresses: 100 addresses, all chapter-like and 90% in the folder, score 100 × 2
    // × 1.5 = 300.
    const std::string folder = PathFolder(pageAddress);
    const std::string ownShape = PathShape(pageAddress);
    std::set<std::string> distinct;
    std::size_t chapterLike = 0;
    std::size_t inFolder = 0;
    for (std::size_t i = run.first; i <= run.last; ++i) {
        distinct.insert(links[i].address);
        if (titles.Matches(links[i].title))
            ++chapterLike;
        const std::string path = PathOf(links[i].address);
        // Links with the page's own shape, such as other pages of the same listing, do not count
        // as in the folder.
        if (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
            links[i].shape != ownShape)
            ++inFolder;
    }
    const double count = static_cast<double>(distinct.size());
    const double titleShare = static_cast<double>(chapterLike) / count;
    const double folderShare = static_cast<double>(inFolder) / count;
    run.valid =
        (count >= 3 && (titleShare >= 0.3 || folderShare >= 0.8)) || (count >= 2 && titleShare >= 0.5);
    run.score = count * (1 + titleShare) * (folderShare >= 0.8 ? 1.5 : 1.0);
}

std::vector<PageLink> PageLinks(const PageScan& scan, const std::string& pageAddress)
{
    std::vector<PageLink> links;
    for (const ScannedLink& scanned : scan.Links()) {
        std::string title = scanned.text;
        // Leading whitespace was already dropped by the scan; trailing space is trimmed here.
        while (!title.empty() && title.back() == ' ')
            title.pop_back();
        if (title.empty())
            continue;  // the engine lists no link without a title
        std::string address = ResolveLink(scanned.href, pageAddress);
        if (address.empty())
            continue;
        PageLink link;
        link.host = UrlHost(address);
        link.shape = PathShape(address);
        link.address = std::move(address);
        link.title = std::move(title);
        link.element = scanned.element;
        link.begin = scanned.begin;
        link.end = scanned.end;
        links.push_back(std::move(link));
    }
    return links;
}

bool SameAddresses(const std::vector<ProposedLink>& listed, const std::vector<PageLink>& links,
                   const Run& run)
{
    // The listing must give the run's addresses in the same order, no more and no fewer.
    if (listed.size() != run.last - run.first + 1)
        return false;
    for (std::size_t i = 0; i < listed.size(); ++i)
        if (listed[i].address != links[run.first + i].address)
            return false;
    return true;
}

}  // namespace

TocMarkerProposal ProposeTocMarkers(const std::string& page, const std::string& pageAddress,
                                    const TocLister& given)
{
    // An empty lister argument means the engine's own lister is used.
    const TocLister lister = given ? given : EngineTocLister();
    TocMarkerProposal proposal;
    const PageScan scan(page);
    const std::vector<PageLink> links = PageLinks(scan, pageAddress);
    const std::string host = UrlHost(pageAddress);
    ChapterTitles titles;

    std::vector<Run> runs;
    // Consecutive links of one shape and host form a run. Runs on other hosts are passed over, but
    // the loop still advances past their links.
    for (std::size_t i = 0; i < links.size();) {
        std::size_t j = i;
        while (j + 1 < links.size() && links[j + 1].shape == links[i].shape &&
               links[j + 1].host == links[i].host)
            ++j;
        if (links[i].host == host) {
            Run run{i, j};
            DropRepeatedBox(links, run);
            DropLatestBox(links, scan, page, run);
            JudgeRun(links, pageAddress, titles, run);
            if (run.valid)
                runs.push_back(run);
        }
        i = j + 1;
    }
    if (runs.empty()) {
        proposal.reason = Utf8ToGb("页面中没有找到章节列表");
        return proposal;
    }
    // The stable sort keeps page order among equal scores, so the earlier run wins a tie.
    std::stable_sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.score > b.score; });
    const Run& best = runs.front();
    // A runner-up within 80% of the best score and of a different shape makes the page ambiguous;
    // a runner-up of the same shape does not.
    if (runs.size() > 1 && runs[1].score >= 0.8 * best.score &&
        links[runs[1].first].shape != links[best.first].shape) {
        proposal.reason = Utf8ToGb("页面中有两处相似的链接列表，无法判断哪一处是章节列表");
        return proposal;
    }

    const std::string title = PageTitleText(page, scan);
    // Start markers begin in the gap from the end of the previous link up to the run's first link.
    // End markers begin between one byte past the run's last link and the next link, or the page's
    // end, and are searched from just after the start marker's position.
    const std::size_t startFrom = best.first > 0 ? links[best.first - 1].end : 0;
    const std::size_t startTo = links[best.first].begin;
    const std::size_t endFrom = links[best.last].end + 1;
    const std::size_t endTo = best.last + 1 < links.size() ? links[best.last + 1].begin : page.size();
    std::vector<MarkerCandidate> starts = MarkersStartingIn(page, scan, startFrom, startTo, 0, title);
    if (starts.size() > kTriedMarkers)
        starts.resize(kTriedMarkers);
    for (const MarkerCandidate& start : starts) {
        std::vector<MarkerCandidate> ends =
            MarkersStartingIn(page, scan, endFrom, endTo, start.at + 1, title);
        if (ends.size() > kTriedMarkers)
            ends.resize(kTriedMarkers);
        // At most 8 × 8 pairs reach the lister; the first pair whose listing matches the run is
        // returned.
        for (const MarkerCandidate& end : ends) {
            std::vector<ProposedLink> listed = lister(page, start.text, end.text, pageAddress);
            if (SameAddresses(listed, links, best)) {
                proposal.found = true;
                proposal.start = start.text;
                proposal.end = end.text;
                proposal.links = std::move(listed);
                return proposal;
            }
        }
    }
    proposal.reason = Utf8ToGb("找到了章节列表，但无法为它选出可靠的开始和结束标志");
    return proposal;
}

namespace {

struct BodyCandidate {
    std::string signature;
    double score = 0;
    std::size_t element = 0;
};

bool CanHoldBody(const ScannedElement& element)
{
    static const std::set<std::string> kinds = {"div",  "td",  "article",    "section", "main",
                                                "dd",   "pre", "blockquote", "li",      "font",
                                                "span", "p",   "center"};
    return kinds.count(element.name) != 0;
}

// Elements with equal name, id and class count as the same element across pages; empty parts still
// leave their separators in place.
std::string Signature(const ScannedElement& element)
{
    return element.name + "#" + element.id + "." + element.cls;
}

// Elements that may hold a chapter's text, best first: much text of their own (a paragraph's
// counts for the element around it), few links.
std::vector<BodyCandidate> BodyCandidates(const PageScan& scan)
{
    // fromChildren sums the direct text of each element's child elements.
    const std::vector<ScannedElement>& elements = scan.Elements();
    std::vector<double> fromChildren(elements.size(), 0);
    for (const ScannedElement& element : elements)
        if (element.parent >= 0)
            fromChildren[static_cast<std::size_t>(element.parent)] += static_cast<double>(element.text);
    std::vector<BodyCandidate> candidates;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const ScannedElement& element = elements[i];
        // Elements with fewer than 20 characters, or with more than a quarter of their text in
        // links, are left out. The score is the element's own text plus half of its children's.
        // Example: 3000 own and 200 in children gives 3100.
        if (!CanHoldBody(element) || element.allText < 20)
            continue;
        if (static_cast<double>(element.linkText) > 0.25 * static_cast<double>(element.allText))
            continue;
        const double score = static_cast<double>(element.text) + 0.5 * fromChildren[i];
        candidates.push_back({Signature(element), score, i});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const BodyCandidate& a, const BodyCandidate& b) { return a.score > b.score; });
    return candidates;
}

// Whitespace runs become one space and leading and trailing spaces are dropped, so texts compare
// without layout differences.
std::string Normalized(const std::string& text)
{
    std::string out;
    for (char c : text) {
        const bool space = c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
        if (space) {
            if (!out.empty() && out.back() != ' ')
                out += ' ';
        } else {
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

struct Sample {
    // Points into chapterPages, which outlives the samples for the whole call.
    const std::string* page = nullptr;
    PageScan scan;
    std::size_t element = 0;
    std::string expected;  // the body's text, normalized
};

}  // namespace

TextMarkerProposal ProposeTextMarkers(const std::vector<std::string>& chapterPages,
                                      const ChapterCutter& givenCutter,
                                      const std::function<std::string(const std::string&)>& givenTextOf)
{
    const ChapterCutter cutter = givenCutter ? givenCutter : EngineChapterCutter();
    const auto textOf = givenTextOf ? givenTextOf : EngineTextOf();
    TextMarkerProposal proposal;
    if (chapterPages.empty()) {
        proposal.reason = Utf8ToGb("没有可以分析的章节页面");
        return proposal;
    }
    std::vector<Sample> samples;
    samples.reserve(chapterPages.size());
    for (const std::string& page : chapterPages)
        samples.push_back({&page, PageScan(page), 0, {}});

    // The body is the element every page has, with the most text.
    std::vector<std::map<std::string, BodyCandidate>> bySignature(samples.size());
    std::vector<BodyCandidate> firstCandidates;
    for (std::size_t k = 0; k < samples.size(); ++k) {
        const std::vector<BodyCandidate> candidates = BodyCandidates(samples[k].scan);
        for (const BodyCandidate& candidate : candidates)
            bySignature[k].emplace(candidate.signature, candidate);
        if (k == 0)
            firstCandidates = candidates;
    }
    std::string chosen;
    // Only the first page's best candidate is ever examined, and only when it scores 50 or more.
    for (const BodyCandidate& candidate : firstCandidates) {
        if (candidate.score < 50)
            break;
        bool everywhere = true;
        for (std::size_t k = 1; k < samples.size() && everywhere; ++k)
            everywhere = bySignature[k].count(candidate.signature) != 0;
        if (everywhere) {
            chosen = candidate.signature;
            break;
        }
        // The first page's best element must be the body on the others too.
        break;
    }
    if (chosen.empty()) {
        proposal.reason = Utf8ToGb("章节页面中没有找到各页共有的正文");
        return proposal;
    }
    for (std::size_t k = 0; k < samples.size(); ++k) {
        Sample& sample = samples[k];
        sample.element = bySignature[k].at(chosen).element;
        const ScannedElement& element = sample.scan.Elements()[sample.element];
        // The expected text is what textOf gives for the markup between the body's start tag and
        // its end tag, or its implied close.
        sample.expected =
            Normalized(textOf(sample.page->substr(element.tagEnd, element.closeBegin - element.tagEnd)));
    }

    const Sample& first = samples.front();
    const std::string& page = *first.page;
    const ScannedElement& body = first.scan.Elements()[first.element];
    const std::string title = PageTitleText(page, first.scan);
    // Start markers end exactly at the body's start tag and reach back at most 300 bytes.
    std::vector<MarkerCandidate> starts =
        MarkersEndingAt(page, first.scan, body.tagEnd, body.tagEnd > 300 ? body.tagEnd - 300 : 0, title);
    if (starts.size() > kTriedMarkers)
        starts.resize(kTriedMarkers);
    // The cut leaves out the byte before the end marker: the marker may start right at the end
    // tag only when that byte is not text.
    const std::size_t closeAt = body.closeBegin;
    const bool quietByteBefore =
        closeAt > 0 && std::string(" \t\r\n>").find(page[closeAt - 1]) != std::string::npos;
    const std::size_t endFrom = quietByteBefore ? closeAt : closeAt + 1;
    // End markers may begin up to 400 bytes past the body's end tag.
    const std::size_t endTo = std::min(page.size(), body.closeEnd + 400);
    for (const MarkerCandidate& start : starts) {
        std::vector<MarkerCandidate> ends =
            MarkersStartingIn(page, first.scan, endFrom, endTo, start.at + 1, title);
        if (ends.size() > kTriedMarkers)
            ends.resize(kTriedMarkers);
        for (const MarkerCandidate& end : ends) {
            // A pair holds only when the cutter succeeds on every page and yields that page's body
            // text after normalizing.
            bool holds = true;
            for (const Sample& sample : samples) {
                std::string cut;
                if (!cutter(*sample.page, start.text, end.text, cut) ||
                    Normalized(textOf(cut)) != sample.expected) {
                    holds = false;
                    break;
                }
            }
            if (holds) {
                proposal.found = true;
                proposal.start = start.text;
                proposal.end = end.text;
                return proposal;
            }
        }
    }
    proposal.reason = Utf8ToGb("找到了正文，但无法为它选出在各章节页面都可靠的开始和结束标志");
    return proposal;
}

TocLister EngineTocLister()
{
    return [](const std::string& page, const std::string& start, const std::string& end,
              const std::string& pageAddress) {
        // A rule with only the two table-of-contents markers set, so the listing is the engine's
        // own for those markers.
        TMGzin rule;
        rule.mlstart = start;
        rule.mlend = end;
        TDxHtmlParser html;
        TRegExp regexp;
        TocListing listing = ListTocLinks(page, rule, pageAddress, "", html, regexp);
        std::vector<ProposedLink> links;
        links.reserve(listing.links.size());
        for (ListedLink& link : listing.links)
            links.push_back({std::move(link.address), std::move(link.title)});
        return links;
    };
}

ChapterCutter EngineChapterCutter()
{
    return [](const std::string& page, const std::string& start, const std::string& end, std::string& text) {
        return CutChapterBody(page, start, end, text);
    };
}

// The text of the parsed markup's first element, or empty when the parser finds none.
std::function<std::string(const std::string&)> EngineTextOf()
{
    return [](const std::string& markup) {
        TDxHtmlParser html;
        html.LoadHtml(markup);
        const TDxHtmlElement* all = html.Elements().ItemByIndex(0);
        return all ? all->innerText() : std::string();
    };
}

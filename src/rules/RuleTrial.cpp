/*
 * Tries a collection rule against a live site the way an update would, and can propose a rule from
 * the site's own pages. Run checks the two removal patterns, then fetches the contents page,
 * checks its markers, and lists links with ListTocLinks. It then fetches one chapter and cuts its
 * text through WorkChapter, which follows a chapter split over pages. Propose fetches the contents
 * page and sample chapters, asks RuleProposal for markers, then runs the trial on the proposed
 * rule. Cancel sets a flag that Fetch and the engine's goOn callbacks read, and TrialReportText
 * renders any report as 8-bit lines.
 */
#include "rules/RuleTrial.h"

#include <algorithm>
#include <cstddef>

#include "engine/Downloader.h"
#include "rules/RuleProposal.h"
#include "rules/TrialFetch.h"
#include "toolkit/MyFunction.h"
#include "toolkit/RegExp.h"
#include "toolkit/TextCodec.h"
#include "toolkit/html/DxHtmlParser.h"

namespace {

// As an update gives a chapter split over pages up: after this many pages in a row without a
// body, or this many pages in all.
constexpr int kMaxBarrenPages = 5;
constexpr int kMaxChapterPages = 300;
// Bytes of page text shown either side of the place a marker was looked for.
constexpr std::size_t kContextBytes = 160;
// Links shown from each end of the list.
constexpr std::size_t kShownLinks = 5;

// Byte length of the character starting at `i`, read as GB18030. A lead byte of 0x81–0xFE followed
// by a digit makes 4 bytes, or else 2; anything else is 1. For example, 0xB0 0xA1 gives 2, and
// 0x81 0x30 0x81 0x30 gives 4. A lead byte whose later bytes are not all on the page counts as 1,
// so the walk never runs past the end.
std::size_t CharacterLength(const std::string& text, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x81 || lead > 0xFE || i + 1 >= text.size())
        return 1;
    const auto second = static_cast<unsigned char>(text[i + 1]);
    return (second >= 0x30 && second <= 0x39 && i + 3 < text.size()) ? 4 : 2;
}

// The page's bytes around `at`, cut at whole characters, line breaks as spaces.
std::string TextAround(const std::string& page, std::size_t at)
{
    // The window is clamped to the page: at 100 gives 0..260, and at 500 on a 600-byte page gives
    // 340..600.
    const std::size_t from = at > kContextBytes ? at - kContextBytes : 0;
    const std::size_t to = std::min(page.size(), at + kContextBytes);
    std::size_t begin = std::string::npos, end = page.size();
    // Walking from the page's start by whole characters makes `begin` the first character boundary
    // at or after `from`, and `end` the first at or after `to`. The cut therefore never splits a
    // two- or four-byte character. When `to` is the page's size the loop ends without a break and
    // `end` stays there.
    for (std::size_t i = 0; i < page.size(); i += CharacterLength(page, i)) {
        if (begin == std::string::npos && i >= from)
            begin = i;
        if (i >= to) {
            end = i;
            break;
        }
    }
    std::string text = begin == std::string::npos ? std::string() : page.substr(begin, end - begin);
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\t'; }, ' ');
    return text;
}

// Where a marker that is not on the page was most likely meant: the longest beginning of it
// (or else the longest end of it) that the page has; the page's start when nothing fits.
std::size_t LikeliestPlace(const std::string& page, const std::string& marker)
{
    // Shortening one byte at a time, a beginning is tried before an end of the same length.
    // Fragments under three bytes are never tried, so a marker shorter than three bytes, or an
    // empty one, falls straight to the `<body` fallback.
    for (std::size_t length = marker.size(); length >= 3; --length) {
        if (std::size_t at = page.find(marker.substr(0, length)); at != std::string::npos)
            return at;
        if (std::size_t at = page.find(marker.substr(marker.size() - length)); at != std::string::npos)
            return at;
    }
    const std::size_t body = page.find("<body");
    return body == std::string::npos ? 0 : body;
}

// Empty when the engine takes `pattern`, else what it said (with the position).
std::string PatternRejection(const std::string& pattern)
{
    // An empty pattern counts as accepted, since there is nothing to compile.
    if (pattern.empty())
        return {};
    try {
        // Any TRegExpError thrown while setting or running the pattern on empty text is returned
        // as the rejection text.
        TRegExp regexp;
        regexp.SetIgnoreCase(true);
        regexp.SetGlobal(true);
        regexp.SetPattern(pattern);
        regexp.Execute("");
    } catch (const TRegExpError& e) {
        return e.what();
    }
    return {};
}

// The downloader reports failure through these two whole-page sentinel values, not through an
// error.
bool IsFetchFailure(const std::string& page)
{
    return page == kDownloadFailed || page == kDownloadNotFound;
}

// `what` is UTF-8 and is converted; the address is appended unchanged.
std::string FetchFailureText(const std::string& page, const std::string& what, const std::string& address)
{
    return Utf8ToGb(what) +
           (page == kDownloadNotFound ? Utf8ToGb("不存在 (404): ") : Utf8ToGb("下载失败: ")) + address;
}

}  // namespace

// `source_` is held by reference, so the PageSource must outlive the trial.
RuleTrial::RuleTrial(PageSource& source, std::string chapterIdHost)
    : source_(source), chapterIdHost_(std::move(chapterIdHost))
{}

void RuleTrial::Cancel()
{
    cancelled_ = true;
    source_.Abort();
}

// Once cancelled, no request reaches the source. The failure sentinel sends callers down their
// fetch-failure path, and `fail` or `stop` then turns it into a cancellation.
std::string RuleTrial::Fetch(const std::string& url)
{
    if (cancelled_)
        return kDownloadFailed;
    return source_.Fetch(url);
}

// Stops at the first failure. Whatever the report already holds, such as links or context, is kept
// and shown alongside the message.
TrialReport RuleTrial::Run(const TMGzin& rule, const std::string& contentsAddress, int chapter)
{
    TrialReport report;
    // Whenever the flag is set, the given failure and message are replaced by Cancelled, so errors
    // caused by the aborted source read as a cancellation.
    auto fail = [&](TrialFailure failure, std::string message) {
        report.failure = cancelled_ ? TrialFailure::Cancelled : failure;
        report.message = cancelled_ ? Utf8ToGb("试采已取消") : std::move(message);
        return report;
    };
    // Both removal patterns are compiled before anything is fetched, so a bad pattern costs no
    // download.
    for (const auto& [pattern, name] :
         {std::pair{&rule.delword, "需去除字符串"}, std::pair{&rule.dellink, "需去除的链接"}})
        if (std::string rejected = PatternRejection(*pattern); !rejected.empty())
            return fail(TrialFailure::RejectedPattern,
                        Utf8ToGb(std::string("“") + name + "”不是引擎接受的正则表达式 (") + rejected + ")");

    const std::string page = Fetch(contentsAddress);
    if (IsFetchFailure(page))
        return fail(TrialFailure::ContentsNotFetched, FetchFailureText(page, "目录页", contentsAddress));
    // Catches a cancel that arrived while a page was still delivered.
    if (cancelled_)
        return fail(TrialFailure::Cancelled, "");

    // An empty start marker means the list starts at the page's top.
    const std::size_t start = rule.mlstart.empty() ? 0 : page.find(rule.mlstart);
    if (start == std::string::npos) {
        report.context = TextAround(page, LikeliestPlace(page, rule.mlstart));
        return fail(TrialFailure::StartMarkerMissing,
                    Utf8ToGb("目录页中没有找到目录开始标志，请从页面原文中复制它。最接近的位置："));
    }
    // The end is searched one byte past the start, so an end marker equal to the start marker is
    // not found at the start itself. For example, "<dl>" at 1000 gives a search from 1001. An
    // empty end marker is always reported as missing.
    if (rule.mlend.empty() ||
        page.find(rule.mlend, start + (rule.mlstart.empty() ? 0 : 1)) == std::string::npos) {
        report.context = TextAround(page, start + rule.mlstart.size());
        return fail(
            TrialFailure::EndMarkerMissing,
            Utf8ToGb("目录开始标志之后没有找到目录结束标志，请改为开始标志之后出现的文字。开始标志之后："));
    }

    TDxHtmlParser html;
    TRegExp regexp;
    TocListing listing;
    // The goOn callback stops the listing as soon as the trial is cancelled. A dellink pattern the
    // engine rejects surfaces here as TRegExpError.
    try {
        listing = ListTocLinks(page, rule, contentsAddress, chapterIdHost_, html, regexp,
                               [this](int, int) { return !cancelled_.load(); });
    } catch (const TRegExpError& e) {
        return fail(TrialFailure::RejectedPattern,
                    Utf8ToGb("需去除的链接不是引擎接受的正则表达式 (") + e.what() + ")");
    }
    if (listing.abandoned || cancelled_)
        return fail(TrialFailure::Cancelled, "");
    // The engine's own failure text is passed on unchanged.
    if (!listing.listed)
        return fail(TrialFailure::EndMarkerMissing, listing.failure);
    report.links = std::move(listing.links);
    report.dropped = std::move(listing.dropped);
    if (report.links.empty()) {
        report.context = TextAround(page, start + rule.mlstart.size());
        return fail(
            TrialFailure::NoLinks,
            Utf8ToGb("目录开始和结束标志之间没有章节链接，请把标志放在章节列表的两端。开始标志之后："));
    }

    // A negative or too-large index falls back to the first link: chapter 7 with 5 links picks
    // index 0.
    const std::size_t picked = chapter >= 0 && static_cast<std::size_t>(chapter) < report.links.size()
                                   ? static_cast<std::size_t>(chapter)
                                   : 0;
    const ListedLink link = report.links[picked];
    const std::string first = Fetch(link.address);
    if (IsFetchFailure(first))
        return fail(TrialFailure::ChapterNotFetched, FetchFailureText(first, "章节页", link.address));
    // The rule's other patterns are compiled only while the chapter is worked, so rejections can
    // still arrive here.
    try {
        WorkChapter(rule, link, first, report);
    } catch (const TRegExpError& e) {
        return fail(TrialFailure::RejectedPattern,
                    Utf8ToGb("规则中的正则表达式不被引擎接受 (") + e.what() + ")");
    }
    if (cancelled_)
        return fail(TrialFailure::Cancelled, "");
    return report;
}

// Fills the chapter part of `report`. A failure is written into the report directly and the
// function returns; Run then returns that report as it is.
void RuleTrial::WorkChapter(const TMGzin& rule, const ListedLink& link, const std::string& firstPage,
                            TrialReport& report)
{
    report.chapterAddress = link.address;
    report.chapterTitle = link.title;
    report.chapterPages = 1;
    // Nothing of the trial reaches the library: the book and chapter fields only shape the
    // pictures' file names, which are never written.
    const ChapterEntry entry{.address = link.address,
                             .title = link.title,
                             .titleSpacesAsNbsp = false,
                             .bookName = "",
                             .bookKey = "",
                             .number = "000000",
                             .ddimg = "1"};
    TDxHtmlParser html;
    TRegExp regexp;
    const BetweenTags goOn = [this] { return !cancelled_.load(); };
    // Without its start marker the engine cuts from the page's top: the menus would be stored.
    const std::size_t start = rule.nrstart.empty() ? 0 : firstPage.find(rule.nrstart);
    if (start == std::string::npos) {
        report.failure = TrialFailure::ContentMarkersMissing;
        report.message = Utf8ToGb("章节页中没有找到内容开始标志，请从章节页原文中复制它: ") + link.address;
        report.context = TextAround(firstPage, LikeliestPlace(firstPage, rule.nrstart));
        return;
    }
    // Abandoned means goOn returned false. No failure is set here, and Run's later cancel check
    // reports it.
    ChapterWork work = WorkChapterPage(firstPage, rule, entry, html, regexp, goOn);
    auto takePictures = [&](std::vector<PictureEntry>& pictures) {
        for (PictureEntry& picture : pictures)
            report.pictures.push_back(std::move(picture.address));
    };
    switch (work.outcome) {
    case ChapterOutcome::Abandoned: return;
    case ChapterOutcome::NoBody:
        report.failure = TrialFailure::ContentMarkersMissing;
        report.message =
            Utf8ToGb("章节页中内容开始标志之后没有找到内容结束标志，请从章节页原文中复制它: ") + link.address;
        report.context = TextAround(firstPage, start + rule.nrstart.size());
        return;
    case ChapterOutcome::Body:
        report.chapterText = std::move(work.content);
        takePictures(work.pictures);
        return;
    case ChapterOutcome::FurtherPages: break;
    }

    // A chapter split over pages, page by page as an update fetches it.
    TMFypage chapter = StartFurtherPages(entry);
    // The first page is worked again, now as part of the split chapter, before any further page is
    // fetched.
    std::string page = firstPage;
    bool fetched = true;
    bool anyBody = false;
    for (;;) {
        if (cancelled_)
            return;
        // A download failure adds no separator and no body, but counts as a barren page.
        if (fetched) {
            if (!chapter.content.empty())
                chapter.content += PageSeparator(chapter.pageNumber);
            if (page == kDownloadNotFound) {
                // Some sites number the further pages from 2.
                if (chapter.pageNumber != 1)
                    break;
            } else {
                // A 404 on the first further page is tolerated and the loop goes on to the next
                // number.
                PagePart part = WorkFurtherPage(page, rule, chapter, regexp, goOn);
                if (part.abandoned)
                    return;
                if (part.hasBody) {
                    chapter.content += part.body;
                    takePictures(part.pictures);
                    chapter.barrenPages = 0;
                    anyBody = true;
                } else {
                    ++chapter.barrenPages;
                }
            }
        } else {
            ++chapter.barrenPages;
        }
        // With bodies on pages 1–3 and none on 4–8, barrenPages reaches 5 at page 8 and the loop
        // stops. A body resets the count.
        if (chapter.barrenPages >= kMaxBarrenPages || chapter.pageNumber >= kMaxChapterPages)
            break;
        ++chapter.pageNumber;
        page = Fetch(FurtherPageAddress(chapter, chapter.pageNumber));
        // chapterPages counts every page that answered, including 404 pages and pages without a
        // body.
        fetched = page != kDownloadFailed;
        if (fetched)
            ++report.chapterPages;
    }
    if (!anyBody) {
        report.failure = TrialFailure::ContentMarkersMissing;
        report.message =
            Utf8ToGb("章节的各页中都没有找到内容开始和结束标志，请从章节页原文中复制它们: ") + link.address;
        // Context is placed around the start marker, or around the end marker when there is no
        // start marker.
        report.context = TextAround(
            firstPage, LikeliestPlace(firstPage, rule.nrstart.empty() ? rule.nrend : rule.nrstart));
        return;
    }
    // The pages' parts are joined by the engine as an update stores them.
    report.chapterText = JoinedChapterBody(chapter.content, rule, html, regexp);
}

// Proposes markers from the contents page and from the first chapters that answer, then tries the
// proposed rule.
ProposalReport RuleTrial::Propose(const std::string& contentsAddress)
{
    ProposalReport report;
    // The reason is written both as the proposal's reason and as the trial's message, so either
    // display shows it.
    auto stop = [&](std::string reason) {
        report.reason = cancelled_ ? Utf8ToGb("自动识别已取消") : std::move(reason);
        report.trial.failure = cancelled_ ? TrialFailure::Cancelled : TrialFailure::NothingProposed;
        report.trial.message = report.reason;
        return report;
    };
    const std::string page = Fetch(contentsAddress);
    if (IsFetchFailure(page))
        return stop(FetchFailureText(page, "目录页", contentsAddress));
    const TocMarkerProposal toc = ProposeTocMarkers(page, contentsAddress);
    if (!toc.found)
        return stop(Utf8ToGb("无法识别目录: ") + toc.reason);

    std::vector<std::string> samples;
    int firstAnswered = 0;
    // At most kMaxTriedChapters links are fetched in order to gather up to kSampledChapters pages.
    // Links that fail are skipped, and `firstAnswered` keeps the index of the first one that
    // answered.
    for (std::size_t i = 0; i < toc.links.size() && i < static_cast<std::size_t>(kMaxTriedChapters) &&
                            samples.size() < static_cast<std::size_t>(kSampledChapters);
         ++i) {
        if (cancelled_)
            return stop("");
        std::string chapter = Fetch(toc.links[i].address);
        if (IsFetchFailure(chapter))
            continue;
        if (samples.empty())
            firstAnswered = static_cast<int>(i);
        samples.push_back(std::move(chapter));
    }
    if (cancelled_)
        return stop("");
    if (samples.empty())
        return stop(Utf8ToGb("目录已识别，但前几个章节页都无法下载，无法识别正文"));
    const TextMarkerProposal text = ProposeTextMarkers(samples);
    if (!text.found)
        return stop(Utf8ToGb("目录已识别，但无法识别正文: ") + text.reason);

    report.proposed = true;
    report.rule.mlstart = toc.start;
    report.rule.mlend = toc.end;
    report.rule.nrstart = text.start;
    report.rule.nrend = text.end;
    // The rule's host is taken from the contents address.
    report.rule.yuming = UrlHost(contentsAddress);
    // The trial shows a chapter that answered, not one the site failed on a moment ago.
    report.trial = Run(report.rule, contentsAddress, firstAnswered);
    return report;
}

// Failure and context come first, then the links, the dropped links, and, only on success, the
// chapter with its pictures and text.
std::string TrialReportText(const TrialReport& report)
{
    std::string out;
    const std::string nl = "\r\n";
    if (!report.Ok()) {
        out += Utf8ToGb("试采失败: ") + report.message + nl;
        if (!report.context.empty())
            out += report.context + nl;
    }
    // Links are also listed when a later step failed, so a partly working rule still shows what it
    // listed.
    if (!report.links.empty() || report.Ok()) {
        out += Utf8ToGb("列出章节链接 ") + std::to_string(report.links.size()) + Utf8ToGb(" 个") + nl;
        const std::size_t n = report.links.size();
        for (std::size_t i = 0; i < n; ++i) {
            // When there are more than twice kShownLinks links, the middle is elided. With 12
            // links, 1–5 are printed, then "......", then `i` jumps to 7 and 8–12 follow. With 10
            // links, all are shown.
            if (i == kShownLinks && n > 2 * kShownLinks) {
                out += "......" + nl;
                i = n - kShownLinks;
            }
            out += std::to_string(i + 1) + ". " + report.links[i].title + "  " + report.links[i].address + nl;
        }
    }
    if (!report.dropped.empty()) {
        out += Utf8ToGb("去除的链接 ") + std::to_string(report.dropped.size()) + Utf8ToGb(" 个:") + nl;
        for (const DroppedLink& link : report.dropped) {
            // Any reason other than a missing address or title is taken to be a match of the
            // removal pattern.
            const char* why = link.reason == DroppedBecause::NoAddress ? "没有地址"
                              : link.reason == DroppedBecause::NoTitle ? "没有标题"
                                                                       : "符合需去除的链接";
            out += "  " + link.title + "  " + link.address + " (" + Utf8ToGb(why) + ")" + nl;
        }
    }
    if (!report.chapterAddress.empty() && report.Ok()) {
        out += nl + Utf8ToGb("章节: ") + report.chapterTitle + "  " + report.chapterAddress;
        if (report.chapterPages > 1)
            out += Utf8ToGb(" (共 ") + std::to_string(report.chapterPages) + Utf8ToGb(" 页)");
        out += nl;
        if (!report.pictures.empty()) {
            out += Utf8ToGb("将下载的图片 ") + std::to_string(report.pictures.size()) + Utf8ToGb(" 个:") + nl;
            for (const std::string& picture : report.pictures)
                out += "  " + picture + nl;
        }
        out += Utf8ToGb("正文:") + nl + report.chapterText + nl;
    }
    return out;
}

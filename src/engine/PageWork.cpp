/*
 * A chapter page goes through a fixed chain: the further-pages test, the cut between the rule's
 * body marks, the tag rewrite that queues pictures and marks the engine's own tags, the parse to
 * plain text without the word pattern, the markup, and the restore of the marked tags. A further
 * page gets only the cut and the rewrite, and the gathered bodies take the last three steps once
 * in JoinedChapterBody.
 */
#include "engine/PageWork.h"

#include "engine/ChapterMarkup.h"
#include "engine/Downloader.h"
#include "engine/PageCuts.h"
#include "engine/TagScan.h"
#include "toolkit/MyFunction.h"
#include "toolkit/RegExp.h"
#include "toolkit/TextCodec.h"
#include "toolkit/html/DxHtmlParser.h"

namespace {

std::string NoBodyReason(const std::string& page, const std::string& address)
{
    // A page equal to kDownloadNotFound stands for a 404, not for missing body marks.
    if (page == kDownloadNotFound)
        return Utf8ToGb("章节页面不存在 (404): ") + address;
    return Utf8ToGb("页面中没有找到内容开始和结束标志: ") + address;
}

// The text of a body whose tags were rewritten, after the rule's word pattern.
std::string PlainText(const std::string& body, const TMGzin& rule, TDxHtmlParser& html, TRegExp& regexp)
{
    // Only element 0 is read, and its innerText stands for the whole body; a parse with no
    // elements gives empty text.
    html.LoadHtml(body);
    const TDxHtmlElement* all = html.Elements().ItemByIndex(0);
    std::string text = all ? all->innerText() : std::string();
    // An empty word pattern skips the step; otherwise matches are removed regardless of case.
    if (!rule.delword.empty()) {
        regexp.SetIgnoreCase(true);
        regexp.SetGlobal(true);
        regexp.SetPattern(rule.delword);
        text = regexp.Replace(text, "");
    }
    // What the site showed as text stays text; only the tags the rewrite marked become tags.
    return EscapeSiteText(std::move(text));
}

bool MatchesDellink(TRegExp& regexp, const std::string& dellink, const std::string& address)
{
    // An empty link pattern drops nothing; the case and global flags are whatever the caller set.
    if (dellink.empty())
        return false;
    regexp.SetPattern(dellink);
    return regexp.Execute(address).Count() > 0;
}

}  // namespace

TocListing ListTocLinks(const std::string& page, const TMGzin& rule, const std::string& bookAddress,
                        const std::string& chapterIdHost, TDxHtmlParser& html, TRegExp& regexp,
                        const WorkProgress& progress)
{
    TocListing listing;
    // A 404 returns before any cutting with listed still false, so it reads as a failure and not
    // as an empty contents.
    if (page == kDownloadNotFound) {
        listing.failure = Utf8ToGb("目录页不存在 (404): ") + bookAddress;
        return listing;
    }
    const std::string fragment = CutTocFragment(page, rule.mlstart, rule.mlend);
    if (fragment.empty()) {
        listing.failure = Utf8ToGb("目录页中没有找到目录开始和结束标志: ") + bookAddress;
        return listing;
    }
    // From here the listing counts as made, even with no links or when it is abandoned below.
    listing.listed = true;

    html.LoadHtml(fragment);
    regexp.SetIgnoreCase(true);
    regexp.SetGlobal(true);
    const bool byChapterId = !chapterIdHost.empty() && rule.yuming == chapterIdHost;
    const std::string attribute = byChapterId ? "chapterId" : "href";
    const std::string siteId = byChapterId ? UrlFileStem(bookAddress) : std::string();
    TDxWebElementCollection& elements = html.Elements();
    const int count = elements.Count();
    for (int i = 0; i < count; ++i) {
        const TDxHtmlElement* element = elements.ItemByIndex(i);
        if (element && element->tagName() == "A") {
            std::string link = element->getAttribute(attribute);
            if (!link.empty())
                link = byChapterId ? "http://" + chapterIdHost + "/chapter/" + siteId + "/" + link + ".html"
                                   : ResolveLink(link, bookAddress);
            std::string title = element->innerText();
            using enum DroppedBecause;
            // The checks run in this order, so each dropped link carries one reason: no address
            // first, then no title, then the link pattern.
            if (link.empty())
                listing.dropped.push_back({.address = "", .title = std::move(title), .reason = NoAddress});
            else if (title.empty())
                listing.dropped.push_back({.address = std::move(link), .title = "", .reason = NoTitle});
            else if (MatchesDellink(regexp, rule.dellink, link))
                listing.dropped.push_back(
                    {.address = std::move(link), .title = std::move(title), .reason = MatchedDellink});
            else
                listing.links.push_back({.address = std::move(link), .title = std::move(title)});
        }
        // Runs after every element, A or not; false returns the links gathered so far with
        // abandoned set.
        if (progress && !progress(i, count)) {
            listing.abandoned = true;
            return listing;
        }
    }
    return listing;
}

bool ContinuesOnFurtherPages(const std::string& page, const std::string& chapterAddress)
{
    // Only <stem>_1.<ext> or <stem>_2.<ext> anywhere in the page counts: with stem 88 and
    // extension html, "88_1.html" makes the page continue.
    const std::string stem = UrlFileStem(chapterAddress);
    const std::string extension = UrlExtension(chapterAddress);
    return page.find(stem + "_1." + extension) != std::string::npos ||
           page.find(stem + "_2." + extension) != std::string::npos;
}

ChapterWork WorkChapterPage(const std::string& page, const TMGzin& rule, const ChapterEntry& chapter,
                            TDxHtmlParser& html, TRegExp& regexp, const BetweenTags& betweenTags)
{
    ChapterWork work;
    // Tested before the cut, so a page that names its further pages is never stored alone.
    if (ContinuesOnFurtherPages(page, chapter.address)) {
        work.outcome = ChapterOutcome::FurtherPages;
        return work;
    }
    std::string body;
    if (!CutChapterBody(page, rule.nrstart, rule.nrend, body)) {
        work.outcome = ChapterOutcome::NoBody;
        work.failure = NoBodyReason(page, chapter.address);
        return work;
    }
    const TagScanSetup setup{.chapterAddress = chapter.address,
                             .pictureFlag = chapter.ddimg,
                             .bookKey = chapter.bookKey,
                             .number = chapter.number,
                             .pagePart = "",
                             .dellink = rule.dellink,
                             .chapterTitle = chapter.title,
                             .bookName = chapter.bookName,
                             .marker = EngineTagMarker()};
    // A give-up drops the pictures queued so far, so an abandoned chapter asks for no downloads.
    if (!RewriteTags(body, setup, regexp, work.pictures, betweenTags)) {
        work.outcome = ChapterOutcome::Abandoned;
        work.pictures.clear();
        return work;
    }
    // The engine's tags travel through the parse and the markup as marked, escaped text; only the
    // final restore makes them tags again.
    work.content =
        RestoreMarkedTags(MarkUpChapterText(PlainText(body, rule, html, regexp)), EngineTagMarker());
    work.outcome = ChapterOutcome::Body;
    return work;
}

TMFypage StartFurtherPages(const ChapterEntry& chapter)
{
    // Starts at page 0 with empty content; the first page's address is kept so that further pages
    // name their pictures under it.
    return TMFypage{.title = chapter.title,
                    .titleSpacesAsNbsp = chapter.titleSpacesAsNbsp,
                    .pagePrefix = UrlPagePrefix(chapter.address),
                    .firstPageAddress = chapter.address,
                    .extension = UrlExtension(chapter.address),
                    .pageNumber = 0,
                    .bookKey = chapter.bookKey,
                    .number = chapter.number,
                    .pictureFlag = chapter.ddimg,
                    .content = "",
                    .barrenPages = 0,
                    .bookName = chapter.bookName};
}

std::string FurtherPageAddress(const TMFypage& chapter, int pageNumber)
{
    // For example, pagePrefix "x/88_" and extension "html" give "x/88_2.html" for page 2.
    return chapter.pagePrefix + std::to_string(pageNumber) + "." + chapter.extension;
}

PagePart WorkFurtherPage(const std::string& page, const TMGzin& rule, const TMFypage& chapter,
                         TRegExp& regexp, const BetweenTags& betweenTags)
{
    PagePart part;
    // An empty cut counts as no body, so marks with nothing between them add nothing.
    if (!CutChapterBody(page, rule.nrstart, rule.nrend, part.body) || part.body.empty())
        return part;
    // pagePart "<pageNumber>_" keeps the file names apart: picture 1 of page 2 of chapter 7 is
    // 7_2_1.<ext>, while the first page's is 7_1.<ext>.
    const TagScanSetup setup{.chapterAddress = chapter.firstPageAddress,
                             .pictureFlag = chapter.pictureFlag,
                             .bookKey = chapter.bookKey,
                             .number = chapter.number,
                             .pagePart = std::to_string(chapter.pageNumber) + "_",
                             .dellink = rule.dellink,
                             .chapterTitle = chapter.title,
                             .bookName = chapter.bookName,
                             .marker = EngineTagMarker()};
    // The half-rewritten body and its pictures are cleared, so an abandoned part carries nothing
    // to gather.
    if (!RewriteTags(part.body, setup, regexp, part.pictures, betweenTags)) {
        part.abandoned = true;
        part.body.clear();
        part.pictures.clear();
        return part;
    }
    part.hasBody = true;
    return part;
}

std::string PageSeparator(int pageNumber)
{
    return "\r\n<p>----------------------" + Utf8ToGb("页面[") + std::to_string(pageNumber) +
           "]-------------------<p>\r\n";
}

std::string JoinedChapterBody(const std::string& gathered, const TMGzin& rule, TDxHtmlParser& html,
                              TRegExp& regexp)
{
    // Runs the same steps as the end of WorkChapterPage but through MarkUpGatheredText, so all
    // pages and separators are marked up together.
    return RestoreMarkedTags(MarkUpGatheredText(PlainText(gathered, rule, html, regexp)), EngineTagMarker());
}

std::string ChapterPageText(const std::string& articleTemplate, const std::string& content,
                            const std::string& title, bool titleSpacesAsNbsp)
{
    // The title is first shaped by TitleForPage with the chapter's titleSpacesAsNbsp flag.
    return FillArticleTemplate(articleTemplate, content, TitleForPage(title, titleSpacesAsNbsp));
}

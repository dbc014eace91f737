#pragma once
// The engine's work on a fetched page, apart from any update: a contents page becomes its list
// of chapter links, a chapter page becomes the body that is stored and the pictures to fetch,
// the pages of a chapter split over several become one body. Nothing here touches the engine,
// the library or a window, so whatever cuts a page the way an update would (a trial of a rule
// on a page, say) calls these and gets exactly what an update stores.
//
// Pages, rules and results are the program's 8-bit text. The HTML parser and the pattern object
// are the caller's, so that a long run reuses them; their state between calls does not matter.
#include <functional>
#include <string>
#include <vector>

#include "db/Records.h"
#include "engine/EngineRecords.h"

class TDxHtmlParser;
class TRegExp;

// Runs between pieces of a long piece of work (`done` of `count` pieces); returning false gives
// the work up, which then reports itself abandoned.
using WorkProgress = std::function<bool(int done, int count)>;
// Runs after every picture or script tag of a page; returning false gives the work up.
using BetweenTags = std::function<bool()>;

// --- contents pages ---

struct ListedLink {
    std::string address;  // absolute
    std::string title;
};

enum class DroppedBecause {
    NoAddress,       // the link names no address (or none that resolves)
    NoTitle,         // the link shows no text
    MatchedDellink,  // the rule's link pattern matched the address
};

struct DroppedLink {
    std::string address;  // as resolved ("" when there was none)
    std::string title;
    DroppedBecause reason;
};

struct TocListing {
    bool listed = false;     // false: `failure` says why nothing could be listed
    bool abandoned = false;  // the progress call gave the work up
    std::string failure;
    std::vector<ListedLink> links;  // in page order
    std::vector<DroppedLink> dropped;
};

// The chapter links of a contents page fetched from `bookAddress`. `chapterIdHost` is the one
// site whose links carry the chapter's id in "chapterId" instead of an address ("" none).
// Raises TRegExpError when the rule's link pattern is rejected.
TocListing ListTocLinks(const std::string& page, const TMGzin& rule, const std::string& bookAddress,
                        const std::string& chapterIdHost, TDxHtmlParser& html, TRegExp& regexp,
                        const WorkProgress& progress = {});

// --- chapter pages ---

enum class ChapterOutcome {
    Body,          // `content` and `pictures` hold the chapter
    FurtherPages,  // the page names its own further pages ("_1" or "_2" after its file stem)
    NoBody,        // `failure` says why; the chapter stays as it was
    Abandoned,     // the call between tags gave the work up
};

struct ChapterWork {
    ChapterOutcome outcome = ChapterOutcome::NoBody;
    std::string failure;
    // The body as the chapter page holds it: the text after the rule's word pattern, marked up,
    // with the engine's own picture and script tags; it fills the page template's [[Content]].
    std::string content;
    std::vector<PictureEntry> pictures;  // to fetch into the book's folder, in order
};

// A chapter's first (or only) page. Raises TRegExpError when a rule pattern is rejected.
ChapterWork WorkChapterPage(const std::string& page, const TMGzin& rule, const ChapterEntry& chapter,
                            TDxHtmlParser& html, TRegExp& regexp, const BetweenTags& betweenTags = {});

// Whether the page of the chapter at `chapterAddress` names its own further pages.
bool ContinuesOnFurtherPages(const std::string& page, const std::string& chapterAddress);

// The multi-page chapter that starts with `chapter`'s page, before its first further page.
TMFypage StartFurtherPages(const ChapterEntry& chapter);

// The address of page `pageNumber` of a multi-page chapter.
std::string FurtherPageAddress(const TMFypage& chapter, int pageNumber);

struct PagePart {
    bool hasBody = false;  // false: the page held no body (or an empty one)
    bool abandoned = false;
    std::string body;  // cut, its tags rewritten; gathered as it is
    std::vector<PictureEntry> pictures;
};

// Page `chapter.pageNumber` of a multi-page chapter. Raises TRegExpError as WorkChapterPage.
PagePart WorkFurtherPage(const std::string& page, const TMGzin& rule, const TMFypage& chapter,
                         TRegExp& regexp, const BetweenTags& betweenTags = {});

// The line that goes between the gathered pages before page `pageNumber`.
std::string PageSeparator(int pageNumber);

// The gathered pages (bodies with separators) as the chapter page holds them, as `content` of
// WorkChapterPage. Raises TRegExpError when the rule's word pattern is rejected.
std::string JoinedChapterBody(const std::string& gathered, const TMGzin& rule, TDxHtmlParser& html,
                              TRegExp& regexp);

// The whole chapter page: the template filled with `content` and the chapter's title.
std::string ChapterPageText(const std::string& articleTemplate, const std::string& content,
                            const std::string& title, bool titleSpacesAsNbsp);

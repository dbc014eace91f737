#pragma once
// Collection rules proposed from a site's own pages ("自动识别"): the two markers around the
// chapter list of a contents page, and the two around a chapter's text. Pages are the program's
// 8-bit text as the download worker hands them over. Every proposal is checked with the engine's
// own cutting before it is offered: the list markers must list exactly the chapter links found,
// the text markers must cut exactly the chapter's text on every sample. When the pages give no
// clear answer nothing is proposed, and the reason says why.
#include <functional>
#include <string>
#include <vector>

struct ProposedLink {
    std::string address;  // absolute, as the engine resolves it
    std::string title;
};

struct TocMarkerProposal {
    bool found = false;
    std::string start;                // mlstart
    std::string end;                  // mlend
    std::vector<ProposedLink> links;  // what the engine lists with these markers
    std::string reason;               // 8-bit text, when nothing was found
};

struct TextMarkerProposal {
    bool found = false;
    std::string start;  // nrstart
    std::string end;    // nrend
    std::string reason;
};

// The links the engine lists from a contents page with the given markers (the engine's own
// cutting and link listing); the proposal checks its markers with it.
using TocLister =
    std::function<std::vector<ProposedLink>(const std::string& page, const std::string& start,
                                            const std::string& end, const std::string& pageAddress)>;
// The text the engine stores of a chapter page with the given markers, or false when it finds
// no body.
using ChapterCutter = std::function<bool(const std::string& page, const std::string& start,
                                         const std::string& end, std::string& text)>;

// The engine's own: ListTocLinks with the markers and no patterns, CutChapterBody, and the text
// of markup as the engine's HTML facade gives it.
TocLister EngineTocLister();
ChapterCutter EngineChapterCutter();
std::function<std::string(const std::string&)> EngineTextOf();

// The chapter list of a contents page at `pageAddress`; without a lister, the engine's.
TocMarkerProposal ProposeTocMarkers(const std::string& page, const std::string& pageAddress,
                                    const TocLister& lister = {});

// The chapter text of one or more chapter pages of the same site (two or three give markers
// that hold for the site, not only for one page). `textOf` gives the text of a piece of markup
// as the engine converts it.
// Without a cutter or `textOf`, the engine's.
TextMarkerProposal ProposeTextMarkers(const std::vector<std::string>& chapterPages,
                                      const ChapterCutter& cutter = {},
                                      const std::function<std::string(const std::string&)>& textOf = {});

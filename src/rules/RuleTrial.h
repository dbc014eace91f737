#pragma once
// A trial of a collection rule ("试采"): the rule as it stands in the editor, saved or not, on a
// contents page and one of its chapters, worked by the engine's own functions, so that what it
// shows is exactly what an update would list and store. And the rule proposed from a contents
// page alone ("自动识别"), followed by its trial.
//
// Runs on the caller's thread (never the window's: the pages are fetched); Cancel() from any
// other thread ends it soon. It writes nothing: no rows, no files.
#include <atomic>
#include <string>
#include <vector>

#include "db/Records.h"
#include "engine/PageWork.h"

class PageSource;

enum class TrialFailure {
    None,
    Cancelled,
    ContentsNotFetched,  // the contents page could not be fetched (or was not found)
    StartMarkerMissing,  // mlstart is not on the contents page
    EndMarkerMissing,    // mlend is not after mlstart
    NoLinks,             // nothing listed between the markers
    RejectedPattern,     // delword or dellink is not a pattern the engine takes
    ChapterNotFetched,
    ContentMarkersMissing,  // nrstart/nrend do not cut the chapter page
    NothingProposed,        // the pages gave no clear rule
};

struct TrialReport {
    TrialFailure failure = TrialFailure::None;
    std::string message;  // what went wrong and what to change (8-bit text)
    std::string context;  // the page's text around the likeliest place, for a missing marker

    std::vector<ListedLink> links;  // every chapter link the rule lists, in page order
    std::vector<DroppedLink> dropped;

    std::string chapterAddress;  // the chapter that was worked
    std::string chapterTitle;
    int chapterPages = 0;               // pages fetched for it (1, or more for a chapter split over pages)
    std::string chapterText;            // the body as the chapter page holds it, after delword
    std::vector<std::string> pictures;  // addresses, in order

    bool Ok() const { return failure == TrialFailure::None; }
};

struct ProposalReport {
    bool proposed = false;
    TMGzin rule;         // the four markers, when proposed; no patterns
    std::string reason;  // why nothing was proposed
    TrialReport trial;   // the trial of the proposal (or the failure that stopped it)
};

class RuleTrial {
public:
    // `source` must outlive this object. `chapterIdHost` as the engine's setting.
    explicit RuleTrial(PageSource& source, std::string chapterIdHost = "");

    // `chapter`: the index of the listed link to work (the first when out of range).
    TrialReport Run(const TMGzin& rule, const std::string& contentsAddress, int chapter = 0);
    ProposalReport Propose(const std::string& contentsAddress);

    void Cancel();
    bool Cancelled() const { return cancelled_; }

    // Chapters the proposal tries at most, and how many answered ones it works from.
    static constexpr int kMaxTriedChapters = 5;
    static constexpr int kSampledChapters = 3;

private:
    std::string Fetch(const std::string& url);
    void WorkChapter(const TMGzin& rule, const ListedLink& link, const std::string& firstPage,
                     TrialReport& report);

    PageSource& source_;
    std::string chapterIdHost_;
    std::atomic<bool> cancelled_{false};
};

// The report as lines for the result pane (8-bit text): the count, the first and last few links,
// the dropped ones, the chapter's text and pictures; or the failure.
std::string TrialReportText(const TrialReport& report);

#pragma once
// The engine's reports to the window, held between two paints. Chapters can arrive faster than
// the window can be composed (the reading pane makes every repaint a composition of the whole
// window), so the window shows the latest state a few times a second instead of every step.
// Nothing here touches a widget: the window takes a batch and presents it.
#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class EngineReports {
public:
    using Clock = std::chrono::steady_clock;

    struct Batch {
        // Latest text of each status panel, by panel.
        std::map<int, std::string> statuses;
        // Sum of the unread deltas of each book, in the order the books were first reported.
        std::vector<std::pair<std::string, int>> unread;
        // Books whose chapter rows must be read anew (new rows may have come).
        std::vector<std::string> reloads;
        // Chapters (book key, source address) whose own row changed, books to be reloaded left out.
        std::vector<std::pair<std::string, std::string>> rows;

        bool Empty() const { return statuses.empty() && unread.empty() && reloads.empty() && rows.empty(); }
    };

    void Status(int panel, const std::string& text);
    void Unread(const std::string& bookKey, int delta);
    // The book's count was taken afresh from the database, which includes what is held here.
    void ForgetUnread(const std::string& bookKey);
    void ChaptersChanged(const std::string& bookKey);
    void ChapterChanged(const std::string& bookKey, const std::string& chapterAddress);

    bool Empty() const { return held_.Empty(); }
    // Hands over everything held and starts empty; `now` is when the window shows it.
    Batch Take(Clock::time_point now);
    // How long what is held waits before it is shown: none when the window showed nothing for a
    // whole interval (the first report after a quiet time appears at once), else the rest of it.
    Clock::duration Wait(Clock::time_point now) const;

    // How long one repaint of the window took. Where the window is composed by a software
    // renderer a repaint can take tens of milliseconds of the thread the update runs on; the
    // interval then grows so that repaints take at most a twentieth of the time.
    void NotePaint(Clock::duration cost);
    Clock::duration Interval() const;

    static constexpr Clock::duration kInterval = std::chrono::milliseconds(100);
    static constexpr Clock::duration kLongestInterval = std::chrono::seconds(1);
    static constexpr int kPaintShare = 20;

private:
    std::optional<Clock::time_point> lastShown_;
    // Smoothed over the last few repaints: one slow repaint (a page laid out) says little.
    Clock::duration paintCost_{};
    Batch held_;
    std::set<std::pair<std::string, std::string>> heldRows_;
};

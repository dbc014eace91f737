/*
 * Collects engine reports between two window repaints and hands them over as one batch. How long
 * reports are held depends on smoothed paint costs. Reports merge as they arrive: the latest text
 * per panel, summed unread deltas per book, each reload once and each changed row once.
 */
#include "app/EngineReports.h"

#include <algorithm>

void EngineReports::Status(int panel, const std::string& text)
{
    held_.statuses[panel] = text;
}

void EngineReports::Unread(const std::string& bookKey, int delta)
{
    // A linear search keeps books in the order they were first reported; a later report for the
    // same book adds to its sum.
    for (auto& [key, sum] : held_.unread) {
        if (key == bookKey) {
            sum += delta;
            return;
        }
    }
    held_.unread.emplace_back(bookKey, delta);
}

void EngineReports::ForgetUnread(const std::string& bookKey)
{
    std::erase_if(held_.unread, [&](const auto& entry) { return entry.first == bookKey; });
}

void EngineReports::ChaptersChanged(const std::string& bookKey)
{
    if (std::find(held_.reloads.begin(), held_.reloads.end(), bookKey) == held_.reloads.end())
        held_.reloads.push_back(bookKey);
}

void EngineReports::ChapterChanged(const std::string& bookKey, const std::string& chapterAddress)
{
    // heldRows_ mirrors held_.rows, so a chapter reported twice is queued once.
    if (heldRows_.emplace(bookKey, chapterAddress).second)
        held_.rows.emplace_back(bookKey, chapterAddress);
}

EngineReports::Clock::duration EngineReports::Wait(Clock::time_point now) const
{
    const Clock::duration interval = Interval();
    if (!lastShown_ || now - *lastShown_ >= interval)
        return Clock::duration::zero();
    return interval - (now - *lastShown_);
}

void EngineReports::NotePaint(Clock::duration cost)
{
    // Each paint weighs a quarter: starting from 0, one 40 ms paint makes the cost 10 ms.
    paintCost_ = (3 * paintCost_ + cost) / 4;
}

EngineReports::Clock::duration EngineReports::Interval() const
{
    // The interval is twenty times the smoothed cost, kept between 100 ms and 1 s; a 12 ms cost
    // gives 240 ms.
    return std::clamp<Clock::duration>(kPaintShare * paintCost_, kInterval, kLongestInterval);
}

EngineReports::Batch EngineReports::Take(Clock::time_point now)
{
    lastShown_ = now;
    Batch batch = std::move(held_);
    held_ = Batch();
    heldRows_.clear();
    // A book read anew shows its changed rows with the rest.
    std::erase_if(batch.rows, [&](const auto& row) {
        return std::find(batch.reloads.begin(), batch.reloads.end(), row.first) != batch.reloads.end();
    });
    return batch;
}

/*
 * Collects what one update met: its failures, the new chapters per book and a count of successes.
 * Each failure gets its time when added. The failures are then turned into the text of one box, or
 * into the summary the window receives. Clear resets all three records before the next update.
 */
#include "engine/UpdateErrors.h"

#include <QDateTime>

#include <algorithm>

#include "toolkit/TextCodec.h"

std::string UpdateLogTime()
{
    // Local time, in the same form as the entry's time field.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

void UpdateErrors::Add(const std::string& book, const std::string& chapter, const std::string& reason)
{
    Add(UpdateLogEntry{.book = book, .chapter = chapter, .reason = reason});
}

void UpdateErrors::Add(UpdateLogEntry entry)
{
    // An entry that already carries a time keeps it.
    if (entry.time.empty())
        entry.time = UpdateLogTime();
    entries_.push_back(std::move(entry));
}

std::string UpdateErrors::Text() const
{
    return TextOf(entries_);
}

std::string UpdateErrors::TextOf(const UpdateLogEntries& entries_)
{
    const int count = static_cast<int>(entries_.size());
    // Each line puts the book between title marks, then the chapter after a space and the reason
    // after ": "; an entry with only a reason gives just the reason.
    std::string text = Utf8ToGb("本次更新有 ") + std::to_string(count) + Utf8ToGb(" 处出错:");
    // With 25 entries, 20 lines are listed and a last line counts the 5 left out.
    const int shown = std::min(count, kShownLines);
    for (int i = 0; i < shown; ++i) {
        const UpdateLogEntry& entry = entries_[static_cast<size_t>(i)];
        std::string line;
        if (!entry.book.empty())
            line += Utf8ToGb("《") + entry.book + Utf8ToGb("》");
        if (!entry.chapter.empty())
            line += (line.empty() ? "" : " ") + entry.chapter;
        line += (line.empty() ? "" : ": ") + entry.reason;
        text += "\r\n" + line;
    }
    if (count > shown)
        text += "\r\n" + Utf8ToGb("另有 ") + std::to_string(count - shown) + Utf8ToGb(" 处出错未列出。");
    return text;
}

void UpdateErrors::Clear()
{
    entries_.clear();
    newChapters_.clear();
    successes_ = 0;
}

void UpdateErrors::NoteNewChapters(const std::string& bookKey, int count)
{
    // A zero or negative count adds nothing, so a book with no new chapters never becomes a key
    // and is not counted as a book with new chapters.
    if (count > 0)
        newChapters_[bookKey] += count;
}

UpdateSummary UpdateErrors::Summary() const
{
    UpdateSummary summary;
    summary.failures = entries_;
    // The box of a host without a log lists what it always listed: pictures were never in it.
    UpdateLogEntries boxed;
    for (const UpdateLogEntry& entry : entries_)
        if (entry.kind != kPictureKind)
            boxed.push_back(entry);
    if (!boxed.empty())
        summary.failureText = TextOf(boxed);
    // Every key was added with a positive count, so each key counts as one book with new chapters.
    for (const auto& [book, count] : newChapters_) {
        summary.newChapters += count;
        ++summary.booksWithNewChapters;
    }
    // True only with at least one failure and no NoteSuccess since the last Clear.
    summary.everythingFailed = !entries_.empty() && successes_ == 0;
    return summary;
}

#pragma once
// What one update met. The update goes on past each failure; every failure is kept with what
// it concerned (book, chapter, address) so that it can be listed, kept and fetched again.
#include <map>
#include <string>
#include <vector>

// One failure of an update. Texts are the program's 8-bit text.
struct UpdateLogEntry {
    std::string time{};            // "yyyy-MM-dd HH:mm:ss"
    std::string book{};            // book name; may be empty
    std::string bookKey{};         // may be empty (an error not tied to a book)
    std::string chapter{};         // chapter title; empty for a book's contents
    std::string chapterAddress{};  // the chapter's source address (its key), also for its pictures
    std::string address{};         // what was being fetched when it failed
    int kind = 0;                  // 1 contents, 2 chapter, 3 picture, 4 further page; 0 other
    std::string reason{};          // what happened
};
using UpdateLogEntries = std::vector<UpdateLogEntry>;

// What the window hears when an update has ended.
struct UpdateSummary {
    UpdateLogEntries failures{};
    // The failures as one box would show them (pictures left out); empty: no box.
    std::string failureText{};
    int newChapters = 0;
    int booksWithNewChapters = 0;
    // Something failed and nothing at all went through (no contents listed, no chapter stored).
    bool everythingFailed = false;
    bool stopped = false;  // ended by "停止更新" (or an error nobody expected)
};

class UpdateErrors {
public:
    // `book` and `chapter` may be empty.
    void Add(const std::string& book, const std::string& chapter, const std::string& reason);
    // The entry's time is filled in when empty.
    void Add(UpdateLogEntry entry);
    bool Empty() const { return entries_.empty(); }
    int Count() const { return static_cast<int>(entries_.size()); }
    const UpdateLogEntries& Entries() const { return entries_; }
    // One line per error (book, chapter, reason), at most kShownLines, then the count of the rest.
    std::string Text() const;
    void Clear();

    // What went through, for the summary.
    void NoteNewChapters(const std::string& bookKey, int count);
    void NoteSuccess() { ++successes_; }
    UpdateSummary Summary() const;

    static constexpr int kShownLines = 20;

private:
    static constexpr int kPictureKind = 3;
    static std::string TextOf(const UpdateLogEntries& entries);

    UpdateLogEntries entries_;
    std::map<std::string, int> newChapters_;
    int successes_ = 0;
};

// Now as an entry's time.
std::string UpdateLogTime();

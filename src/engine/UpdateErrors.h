#pragma once
// The errors one update met. The update goes on past each of them; when it ends they are shown
// together, once, instead of one box per chapter.
#include <string>
#include <vector>

class UpdateErrors {
public:
    // `book` and `chapter` may be empty.
    void Add(const std::string& book, const std::string& chapter, const std::string& reason);
    bool Empty() const { return lines_.empty(); }
    int Count() const { return count_; }
    // One line per error (book, chapter, reason), at most kShownLines, then the count of the rest.
    std::string Text() const;
    void Clear();

    static constexpr int kShownLines = 20;

private:
    std::vector<std::string> lines_;
    int count_ = 0;
};

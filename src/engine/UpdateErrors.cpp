#include "engine/UpdateErrors.h"

#include "toolkit/TextCodec.h"

void UpdateErrors::Add(const std::string& book, const std::string& chapter, const std::string& reason)
{
    ++count_;
    if (static_cast<int>(lines_.size()) >= kShownLines)
        return;
    std::string line;
    if (!book.empty())
        line += Utf8ToGb("《") + book + Utf8ToGb("》");
    if (!chapter.empty())
        line += (line.empty() ? "" : " ") + chapter;
    line += (line.empty() ? "" : ": ") + reason;
    lines_.push_back(std::move(line));
}

std::string UpdateErrors::Text() const
{
    std::string text = Utf8ToGb("本次更新有 ") + std::to_string(count_) + Utf8ToGb(" 处出错:");
    for (const std::string& line : lines_)
        text += "\r\n" + line;
    if (count_ > static_cast<int>(lines_.size()))
        text += "\r\n" + Utf8ToGb("另有 ") + std::to_string(count_ - static_cast<int>(lines_.size())) +
                Utf8ToGb(" 处出错未列出。");
    return text;
}

void UpdateErrors::Clear()
{
    lines_.clear();
    count_ = 0;
}

/*
 * Turns an update's outcome into the window's texts: the count of new chapters, the unread
 * tooltip, the failure link, and the failures as tab-separated lines for pasting into a table.
 */
#include "engine/UpdateTexts.h"

#include "toolkit/TextCodec.h"

std::string NewChaptersText(const UpdateSummary& summary)
{
    // No new chapters gives "", so nothing is shown.
    if (summary.newChapters <= 0)
        return {};
    return std::to_string(summary.booksWithNewChapters) + Utf8ToGb(" 本书有 ") +
           std::to_string(summary.newChapters) + Utf8ToGb(" 个新章节");
}

std::string UnreadTooltip(int unread)
{
    return "Taloran - " + std::to_string(unread) + Utf8ToGb(" 个未读章节");
}

std::string FailureLinkText(const UpdateSummary& summary)
{
    if (summary.failures.empty())
        return {};
    // This counts every failure, pictures included, unlike the summary's box text.
    const std::string count = std::to_string(summary.failures.size()) + Utf8ToGb(" 处出错");
    if (summary.everythingFailed)
        return Utf8ToGb("更新全部失败: ") + count;
    return count;
}

std::string FailuresAsText(const UpdateLogEntries& entries)
{
    std::string text;
    for (const UpdateLogEntry& e : entries) {
        // A tab or line break inside a field would shift the columns of a pasted table.
        std::string line;
        // Five columns, always in this order; bookKey, chapterAddress and kind are not written.
        for (const std::string* field : {&e.time, &e.book, &e.chapter, &e.address, &e.reason}) {
            std::string clean = *field;
            for (char& c : clean)
                if (c == '\t' || c == '\r' || c == '\n')
                    c = ' ';
            line += (line.empty() ? "" : "\t") + clean;
        }
        // Every line ends with CR LF, the last one included.
        text += line + "\r\n";
    }
    return text;
}

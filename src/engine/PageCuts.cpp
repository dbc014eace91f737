#include "engine/PageCuts.h"

#include "toolkit/Gb18030.h"
#include "toolkit/MyFunction.h"

namespace {

// `count` bytes from the 1-based `index`: an index below 1 counts as 1, a count that is not
// positive gives nothing, and the text's end cuts the rest.
std::string CopyBytes(const std::string& text, long long index, long long count)
{
    if (index < 1)
        index = 1;
    if (count <= 0 || index > static_cast<long long>(text.size()))
        return {};
    return text.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count));
}

// 1-based position of the first `needle`, 0 when it is missing or empty.
int FirstPosition(const std::string& text, const std::string& needle)
{
    if (needle.empty())
        return 0;
    const size_t at = text.find(needle);
    return at == std::string::npos ? 0 : static_cast<int>(at + 1);
}

// Whether the byte just before 0-based `marker` ends a character of two or four bytes, the
// characters counted from 0-based `from`. Such a byte is kept with its character: the cut
// leaves out the byte before an end marker only when that byte is a character of its own.
bool WideCharacterEndsAt(const std::string& text, size_t from, size_t marker)
{
    size_t i = from;
    while (i < marker) {
        const size_t length = Gb18030CharLength(text, i);
        if (i + length == marker)
            return length > 1;
        i += length;
    }
    return false;
}

}  // namespace

std::string CutTocFragment(const std::string& page, const std::string& start, const std::string& end)
{
    const int from = FirstPosition(page, start);
    const int to = PosAfter(from, page, end);
    long long count = static_cast<long long>(to) - from - 1;
    // Without a start marker nothing is left out before the end marker.
    if (from >= 1 && count > 0 &&
        WideCharacterEndsAt(page, static_cast<size_t>(from - 1), static_cast<size_t>(to - 1)))
        ++count;
    return CopyBytes(page, from, count);
}

bool CutChapterBody(const std::string& page, const std::string& start, const std::string& end,
                    std::string& body)
{
    const int p = FirstPosition(page, start);
    const int e = PosAfter(p, page, end);
    if (e <= p) {
        body.clear();
        return false;
    }
    const long long startLength = static_cast<long long>(start.size());
    long long from = p + startLength;
    if (from == 0)
        from = 1;
    long long count = e - p - startLength - 1;
    // Without a start marker the cut may take everything up to the end marker: nothing left out.
    const bool leavesOneOut = from - 1 + count == e - 2;
    if (count > 0 && leavesOneOut &&
        WideCharacterEndsAt(page, static_cast<size_t>(from - 1), static_cast<size_t>(e - 1)))
        ++count;
    body = CopyBytes(page, from, count);
    return true;
}

#include "engine/PageCuts.h"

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

}  // namespace

std::string CutTocFragment(const std::string& page, const std::string& start, const std::string& end)
{
    const int from = FirstPosition(page, start);
    const int to = PosAfter(from, page, end);
    return CopyBytes(page, from, static_cast<long long>(to) - from - 1);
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
    body = CopyBytes(page, from, e - p - startLength - 1);
    return true;
}
